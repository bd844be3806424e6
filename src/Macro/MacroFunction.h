#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Macro/MacroSymbol.h"
#include "Macro/MacroType.h"
#include "Macro/SyntaxTree.h"
#include "Macro/ValueStack.h"
#include "Platform/Exception.h"

class CMacroEnvironment;
class CMacroRuntimeContext;
class CMacroSlotBody;
class MList;

// The native side of a built-in: reads its arguments from the run context's
// value stack and writes its value into result (null for a void built-in).
// It fails only by raising.
using SystemFunctionHandler = void (*)(CMacroRuntimeContext& context, MList* result);
// Replaces the ordinary argument check of a call of a built-in that accepts
// lists of any element type: answers whether the call is valid and sets its
// result type (preset to the declared return type). It may convert arguments.
using SystemFunctionCheck = bool (*)(CMacroEnvironment& environment, CNodeList& arguments,
                                     CMacroType& result);

// Raised by running a function whose check failed; the call that reached it
// answers false. It has no text of its own.
class CMacroTerminateException : public CException
{
};

// A user function of an environment: its declaring symbol, its local symbol
// table (shared with the parser while it builds the function), its parameters
// and its body. Used by one thread at a time, like its environment.
class CMacroSystemFunction;

class CMacroFunction
{
public:
    CMacroFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr locals,
                   std::unique_ptr<CMacroParameterList> parameters);
    CMacroFunction(const CMacroFunction&) = delete;
    CMacroFunction& operator=(const CMacroFunction&) = delete;
    virtual ~CMacroFunction();

    virtual bool IsSystemFunction() const { return false; }
    // Checks the locals and then the body's statements; decides whether the
    // function may run.
    virtual bool Check(CMacroEnvironment& environment);
    // Whether the argument nodes fit the parameters, converting those that
    // differ only by an implicit conversion.
    virtual bool CheckArguments(CMacroEnvironment& environment, CNodeList& arguments);
    // Runs the body on the run context; the caller has bound the parameters.
    virtual bool Execute(CMacroRuntimeContext& context);
    // Execute for a call whose own mark holds the parameters: the locals go
    // with that mark, so the body opens none of its own.
    void ExecuteInCall(CMacroRuntimeContext& context);

    // A definition takes over a prototype's object with its own declaration.
    void ReplaceDeclaration(CMacroSymbolTablePtr locals,
                            std::unique_ptr<CMacroParameterList> parameters);
    void SetBody(CNodeListPtr body);

    CMacroSymbol& Symbol() const { return *m_symbol; }
    const CMacroSymbolTable& Locals() const { return *m_locals; }
    const CMacroParameterList& Parameters() const { return *m_parameters; }
    const CNodeList* Body() const { return m_body.get(); }  // null for prototypes and built-ins
    bool IsCompiled() const { return m_compiled; }
    // The body on slots, or null where the tree runs it.
    const CMacroSlotBody* SlotBody() const { return m_slotBody.get(); }
    // This function as a built-in, or null for a function of macro code.
    CMacroSystemFunction* Native() const { return m_native; }
    // How a call binds each parameter, resolved from the declaration once,
    // so that a call reads one array and no symbol but to name its entries.
    struct SParameterSlot
    {
        CMacroSymbol* symbol;
        std::uint32_t code;
        bool reference;
        bool constant;
    };
    const std::vector<SParameterSlot>& ParameterSlots() const { return m_parameterSlots; }

protected:
    void RunStatements(CMacroRuntimeContext& context);
    void ResolveParameterSlots();

    CMacroSystemFunction* m_native = nullptr;
    std::vector<SParameterSlot> m_parameterSlots;
    CMacroSymbol* m_symbol;  // in the environment's global table
    CMacroSymbolTablePtr m_locals;
    std::unique_ptr<CMacroParameterList> m_parameters;
    CNodeListPtr m_body;
    // The locals of the function's own scope, in the table's order, made by
    // the check that lets the function run.
    std::vector<CMacroSymbol*> m_scopeLocals;
    bool m_compiled = false;
    // The body on slots, made by the check that lets the function run when
    // the body is of the kind it takes; null otherwise, and the tree runs.
    std::unique_ptr<CMacroSlotBody> m_slotBody;
};

// A built-in function: a declaration parsed from the built-in table with its
// native handler and optional argument check.
class CMacroSystemFunction : public CMacroFunction
{
public:
    CMacroSystemFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr locals,
                         std::unique_ptr<CMacroParameterList> parameters,
                         SystemFunctionHandler handler, SystemFunctionCheck checkHook);

    bool IsSystemFunction() const override { return true; }
    // Calls the handler with the caller's result list, which lies below the
    // arguments and the parameter entries on the value stack.
    bool Execute(CMacroRuntimeContext& context) override;

    SystemFunctionHandler Handler() const { return m_handler; }
    SystemFunctionCheck CheckHook() const { return m_checkHook; }

    // Whether the handler can read the arguments in the caller's entries,
    // first to first + parameter count, with no parameter entries above
    // them: every parameter is a reference the handler may use as it is, or
    // a value the handler only reads. A non-constant reference given a
    // literal's own list still needs the copy that keeps the literal.
    bool ArgumentsServeInPlace(CMacroValueStack& stack, std::int64_t first) const
    {
        if (m_inPlace == EInPlace::kAlways)
            return true;
        if (m_inPlace == EInPlace::kNever)
            return false;
        for (const std::size_t i : m_writableReferences)
            if (stack.Entry(first + static_cast<std::int64_t>(i)).constant)
                return false;
        return true;
    }
    // The handler with the result list (null for none).
    void CallHandler(CMacroRuntimeContext& context, MList* result) const;

private:
    enum class EInPlace : std::uint8_t
    {
        kAlways,
        kUnlessLiteral,  // a literal's list given to m_writableReferences
        kNever,
    };
    EInPlace m_inPlace = EInPlace::kNever;
    std::vector<std::size_t> m_writableReferences;

    SystemFunctionHandler m_handler;  // null until the built-in's handler exists
    SystemFunctionCheck m_checkHook;  // null for most built-ins
};
