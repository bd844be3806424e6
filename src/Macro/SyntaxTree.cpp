#include "Macro/SyntaxTree.h"

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroMessages.h"

namespace {
constexpr CMacroType kConstantSingletBool{MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};

// The implicit conversions between codes: only among bool, int and real.
bool IsConvertibleCode(std::uint32_t from, std::uint32_t to)
{
    switch (to) {
    case MACRO_TYPE_BOOL:
        return from == MACRO_TYPE_INT || from == MACRO_TYPE_REAL;
    case MACRO_TYPE_INT:
        return from == MACRO_TYPE_REAL || from == MACRO_TYPE_BOOL;
    case MACRO_TYPE_REAL:
        return from == MACRO_TYPE_INT || from == MACRO_TYPE_BOOL;
    default:
        return false;
    }
}
}  // namespace

bool CMacroNode::DeclareAsLocal(const CMacroType&)
{
    return false;
}

bool CMacroNode::DeclareAsGlobal(const CMacroType&)
{
    return false;
}

bool CMacroNode::Check(CMacroEnvironment&, const CMacroType&)
{
    return true;
}

bool CMacroNode::Evaluate(CMacroRuntimeContext&)
{
    ThrowMacroRuntimeException(m_sourceName, m_sourceLine);
}

bool CMacroNode::ConvertOperand(CMacroEnvironment& environment, CMacroNodePtr& operand,
                                const CMacroType& target)
{
    const CMacroType source = operand->Type();
    if (source == target)
        return true;
    bool convertible = true;
    if (source.code != target.code) {
        convertible = IsConvertibleCode(source.code, target.code);
        if (convertible && source.code == MACRO_TYPE_REAL && target.code == MACRO_TYPE_INT)
            environment.WarnRealToInt(m_sourceName, m_sourceLine);
    }
    // A list cannot become one value, nor an unsorted value a sorted list.
    if (convertible && !source.Has(MACRO_FLAG_SINGLET) && target.Has(MACRO_FLAG_SINGLET))
        convertible = false;
    if (convertible && !source.Has(MACRO_FLAG_SORTED) && target.Has(MACRO_FLAG_SORTED))
        convertible = false;
    if (!convertible) {
        ReportError(environment, MessageText(kMsgCannotConvert, GetTypeDescription(source).c_str(),
                                             GetTypeDescription(target).c_str()));
        return false;
    }
    if (source.code != target.code) {
        auto conversion = std::make_unique<CMacroConversionNode>(std::move(operand), target);
        conversion->SetLocation(m_sourceName, m_sourceLine);
        operand = std::move(conversion);
    }
    return true;
}

void CMacroNode::ReportError(CMacroEnvironment& environment, const CString& text) const
{
    environment.Report(FormatMacroMessageLine(kMsgErrorLine, m_sourceName, m_sourceLine, text));
}

void CMacroNode::SetLocation(const char* sourceName, std::int32_t line)
{
    m_sourceName = sourceName;
    m_sourceLine = line;
}

void CNodeList::Append(CMacroNodePtr node)
{
    m_nodes.push_back(std::move(node));
}

CMacroVariableNode::CMacroVariableNode(CMacroSymbol* symbol) : m_symbol(symbol)
{
    m_type = symbol->type;
}

bool CMacroVariableNode::DeclareAsLocal(const CMacroType& type)
{
    return Declare(MACRO_SYMBOL_LOCAL, type);
}

bool CMacroVariableNode::DeclareAsGlobal(const CMacroType& type)
{
    return Declare(MACRO_SYMBOL_GLOBAL, type);
}

bool CMacroVariableNode::Declare(std::int32_t kind, const CMacroType& type)
{
    if (m_symbol->kind == MACRO_SYMBOL_UNDEFINED) {
        m_symbol->kind = kind;
        m_symbol->type = type;
    }
    m_type = type;
    return true;
}

CMacroLiteralNode::CMacroLiteralNode(std::unique_ptr<MList> value) : m_value(std::move(value))
{
    m_type = {MACRO_FLAG_CONST | MACRO_FLAG_SINGLET, m_value->Kind()};
}

CMacroLiteralNode::~CMacroLiteralNode() = default;

CMacroLiteralListNode::CMacroLiteralListNode(CNodeListPtr elements)
    : m_elements(std::move(elements))
{
}

CMacroFunctionCallNode::CMacroFunctionCallNode(CMacroSymbol* function, CNodeListPtr arguments)
    : m_function(function), m_arguments(std::move(arguments))
{
}

CMacroUnaryOperationNode::CMacroUnaryOperationNode(CMacroNodePtr operand)
    : CMacroOperand(std::move(operand))
{
}

CMacroNotNode::CMacroNotNode(CMacroNodePtr operand) : CMacroOperand(std::move(operand))
{
}

CMacroBinaryOperationNode::CMacroBinaryOperationNode(CMacroNodePtr left, CMacroNodePtr right)
    : CMacroOperands(std::move(left), std::move(right))
{
}

CMacroBinaryConditionNode::CMacroBinaryConditionNode(CMacroNodePtr left, CMacroNodePtr right)
    : CMacroOperands(std::move(left), std::move(right))
{
    m_type = kConstantSingletBool;
}

CMacroAndNode::CMacroAndNode(CMacroNodePtr left, CMacroNodePtr right)
    : CMacroOperands(std::move(left), std::move(right))
{
}

CMacroOrNode::CMacroOrNode(CMacroNodePtr left, CMacroNodePtr right)
    : CMacroOperands(std::move(left), std::move(right))
{
}

CMacroConditionalNode::CMacroConditionalNode(CMacroNodePtr condition, CMacroNodePtr thenValue,
                                             CMacroNodePtr elseValue)
    : m_condition(std::move(condition)), m_then(std::move(thenValue)),
      m_else(std::move(elseValue))
{
}

CMacroConversionNode::CMacroConversionNode(CMacroNodePtr operand, const CMacroType& target)
    : CMacroOperand(std::move(operand)), m_target(target)
{
    m_type = target;
}

bool CMacroConversionNode::DeclareAsLocal(const CMacroType& type)
{
    return m_operand->DeclareAsLocal(type);
}

bool CMacroConversionNode::DeclareAsGlobal(const CMacroType& type)
{
    return m_operand->DeclareAsGlobal(type);
}

CMacroAssignmentNode::CMacroAssignmentNode(CMacroNodePtr target, CMacroNodePtr value)
    : m_target(std::move(target)), m_value(std::move(value))
{
}

bool CMacroAssignmentNode::DeclareAsLocal(const CMacroType& type)
{
    return m_target->DeclareAsLocal(type);
}

bool CMacroAssignmentNode::DeclareAsGlobal(const CMacroType& type)
{
    return m_target->DeclareAsGlobal(type);
}

CMacroVariableDeclarationNode::CMacroVariableDeclarationNode(CNodeListPtr declarators)
    : m_declarators(std::move(declarators))
{
}

CMacroBlockNode::CMacroBlockNode(CNodeListPtr statements, CMacroSymbolTablePtr scope)
    : m_statements(std::move(statements)), m_scope(std::move(scope))
{
}

CMacroIfNode::CMacroIfNode(CMacroNodePtr condition, CMacroNodePtr thenStatement,
                           CMacroNodePtr elseStatement)
    : m_condition(std::move(condition)), m_then(std::move(thenStatement)),
      m_else(std::move(elseStatement))
{
}

CMacroWhileNode::CMacroWhileNode(CMacroNodePtr condition, CMacroNodePtr body)
    : CMacroLoop(std::move(condition), std::move(body))
{
}

CMacroDoNode::CMacroDoNode(CMacroNodePtr condition, CMacroNodePtr body)
    : CMacroLoop(std::move(condition), std::move(body))
{
}

CMacroForNode::CMacroForNode(CMacroNodePtr variable, CMacroNodePtr list, CMacroNodePtr body)
    : m_variable(std::move(variable)), m_list(std::move(list)), m_body(std::move(body))
{
}

CMacroReturnNode::CMacroReturnNode(CMacroNodePtr value) : m_value(std::move(value))
{
}
