#include "Macro/MacroFunction.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroSlotBody.h"
#include "Macro/RuntimeContext.h"

CMacroFunction::CMacroFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr locals,
                               std::unique_ptr<CMacroParameterList> parameters)
    : m_symbol(symbol)
{
    ReplaceDeclaration(std::move(locals), std::move(parameters));
}

CMacroFunction::~CMacroFunction() = default;

bool CMacroFunction::Check(CMacroEnvironment& environment)
{
    m_scopeLocals.clear();
    for (auto& [name, symbol] : *m_locals)
        if (symbol.kind != MACRO_SYMBOL_PARAMETER)
            m_scopeLocals.push_back(&symbol);
    m_compiled = ReportUndeclaredSymbols(
        environment, *m_locals, [&](const CString& text, const CMacroSymbol& symbol) {
            environment.ErrorAt(text, symbol.sourceName, symbol.sourceLine);
        });
    if (m_compiled && m_body)
        for (CMacroNodePtr& statement : *m_body) {
            m_compiled = statement->Check(environment, m_symbol->type);
            if (!m_compiled)
                break;
        }
    // The parameters' types are final once the definition is checked.
    ResolveParameterSlots();
    m_slotBody = m_compiled ? CMacroSlotBody::Compile(*this) : nullptr;
    return m_compiled;
}

bool CMacroFunction::CheckArguments(CMacroEnvironment& environment, CNodeList& arguments)
{
    if (m_parameters->size() != arguments.Size())
        return false;
    bool result = true;
    for (std::size_t i = 0; i < arguments.Size(); ++i) {
        const CMacroType& parameter = (*m_parameters)[i]->type;
        const CMacroType expected{parameter.flags & ~MACRO_FLAG_REFERENCE, parameter.code};
        CMacroNodePtr& argument = arguments[i];
        if (result && !(argument->Type() == expected))
            result = argument->ConvertOperand(environment, argument, expected);
    }
    return result;
}

bool CMacroFunction::Execute(CMacroRuntimeContext& context)
{
    if (!m_compiled)
        throw CMacroTerminateException();
    if (m_slotBody && m_slotBody->Run(context))
        return true;
    CMacroMarkScope function(context);
    RunStatements(context);
    return true;
}

void CMacroFunction::ExecuteInCall(CMacroRuntimeContext& context)
{
    if (!m_compiled)
        throw CMacroTerminateException();
    if (m_slotBody && m_slotBody->Run(context))
        return;
    RunStatements(context);
}

void CMacroFunction::RunStatements(CMacroRuntimeContext& context)
{
    // The locals of the function's own scope exist from its entry on; those of
    // nested blocks are declared when their block runs.
    for (CMacroSymbol* symbol : m_scopeLocals)
        context.DeclareLocal(symbol);
    if (m_body)
        for (CMacroNodePtr& statement : *m_body) {
            // As in a block: a statement that reads operands by their place
            // opens a full mark of its own.
            CMacroHeightScope mark(context);
            try {
                // A return statement answers false and ends the function.
                if (!statement->Evaluate(context))
                    break;
            } catch (CMacroRuntimeException& error) {
                // An error raised with no place of its own (a variable read
                // before it holds a value) takes its statement's.
                error.Locate(statement->SourceName(), statement->SourceLine());
                throw;
            }
        }
}

void CMacroFunction::ReplaceDeclaration(CMacroSymbolTablePtr locals,
                                        std::unique_ptr<CMacroParameterList> parameters)
{
    m_locals = locals ? std::move(locals) : std::make_shared<CMacroSymbolTable>();
    m_scopeLocals.clear();
    m_slotBody.reset();
    m_parameters = parameters ? std::move(parameters) : std::make_unique<CMacroParameterList>();
    ResolveParameterSlots();
}

void CMacroFunction::ResolveParameterSlots()
{
    m_parameterSlots.clear();
    for (CMacroSymbol* parameter : *m_parameters)
        m_parameterSlots.push_back({parameter, parameter->type.code,
                                    parameter->type.Has(MACRO_FLAG_REFERENCE),
                                    parameter->type.Has(MACRO_FLAG_CONST)});
}

void CMacroFunction::SetBody(CNodeListPtr body)
{
    m_body = std::move(body);
    m_slotBody.reset();
}

namespace {
// The built-ins with parameters passed by value whose handlers only read
// their arguments, each confirmed by reading its handler: their arguments
// need no copy. A built-in named nowhere here gets its copies, so a handler
// that writes a value parameter works on its own list.
constexpr std::string_view kReadOnlyValueParameters[] = {
    "Left",
    "Right",
    "Mid",
    "Find",
    "GetDrillingCycleDepth",
    "GetDrillingCycleShankDiameter",
    "GetDrillingCycleHighestDiameter",
    "GetDrillingDataDepth",
    "GetDrillingDataDiameter",
    "GetCutterTypeName",
    "GetBodyLengthFromDefinition",
    "ppOpenTapeFile",
    "GetDroppedPassesCuspHeight",
    "GetDroppedPassesStepOver",
    "GetZProfileCuspHeight",
    "GetZProfileStepDown",
    "GetToolTipDescription",
    "GetToolHolderDescription",
};

bool ReadsValueParametersOnly(const CString& name)
{
    return std::find(std::begin(kReadOnlyValueParameters), std::end(kReadOnlyValueParameters),
                     name) != std::end(kReadOnlyValueParameters);
}
}  // namespace

CMacroSystemFunction::CMacroSystemFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr locals,
                                           std::unique_ptr<CMacroParameterList> parameters,
                                           SystemFunctionHandler handler,
                                           SystemFunctionCheck checkHook)
    : CMacroFunction(symbol, std::move(locals), std::move(parameters)), m_handler(handler),
      m_checkHook(checkHook)
{
    m_compiled = true;
    m_native = this;
    const bool readsValues = ReadsValueParametersOnly(symbol->name);
    m_inPlace = EInPlace::kAlways;
    for (std::size_t i = 0; i < m_parameters->size(); ++i) {
        const CMacroType& type = (*m_parameters)[i]->type;
        if (!type.Has(MACRO_FLAG_REFERENCE)) {
            if (!readsValues) {
                m_inPlace = EInPlace::kNever;
                break;
            }
        } else if (!type.Has(MACRO_FLAG_CONST)) {
            m_writableReferences.push_back(i);
            m_inPlace = EInPlace::kUnlessLiteral;
        }
    }
}

bool CMacroSystemFunction::Execute(CMacroRuntimeContext& context)
{
    MList* result = nullptr;
    if (m_symbol->type.code != MACRO_TYPE_VOID) {
        // Below the callee's parameter entries lie the arguments and, below
        // them, the caller's result entry.
        CMacroValueStack& stack = context.Stack();
        const auto count = static_cast<std::int64_t>(m_parameters->size());
        // A built-in whose argument check made the call void (SetSinglet)
        // has no result entry; its handler never writes one.
        const std::int64_t index = stack.EntryCount() - 2 * count - 1;
        if (index >= 0)
            result = stack.Entry(index).list;
    }
    CallHandler(context, result);
    return true;
}

void CMacroSystemFunction::CallHandler(CMacroRuntimeContext& context, MList* result) const
{
    // Placeholder: a built-in whose native handler is not written yet.
    if (!m_handler)
        ThrowSourceLocationException(kMsgNoNativeHandler);
    m_handler(context, result);
}
