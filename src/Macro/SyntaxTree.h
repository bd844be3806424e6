#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Macro/MacroOperators.h"
#include "Macro/MacroSymbol.h"
#include "Macro/MacroType.h"
#include "Platform/CString.h"

class CMacroEnvironment;
class BoolList;
class CMacroRuntimeContext;
class IntList;
class MList;
class RealList;

// Syntax-tree nodes of the macro language. The parser builds them bottom-up and
// stamps each with its source name and line; every child is owned by its
// parent, symbols and source names are not owned. A tree is used by the one
// thread that compiles or runs it.
class CMacroNode
{
public:
    CMacroNode(const CMacroNode&) = delete;
    CMacroNode& operator=(const CMacroNode&) = delete;
    virtual ~CMacroNode() = default;

    // Declarators and loop variables answer these; every other node answers false.
    virtual bool DeclareAsLocal(const CMacroType& type);
    virtual bool DeclareAsGlobal(const CMacroType& type);
    // Whether the node is an assignment (or a += one): a declarator that
    // has an initialiser to run.
    virtual bool IsAssignment() const { return false; }
    // Whether the subtree is well typed; reports what is not, may put
    // conversion nodes in place of children and fixes the node's type.
    // returnType is the declared type of the function being checked.
    virtual bool Check(CMacroEnvironment& environment, const CMacroType& returnType) = 0;
    // True to go on, false after a return statement. Expressions leave one
    // entry on the value stack, statements none.
    virtual bool Evaluate(CMacroRuntimeContext& context);
    // The list that holds the node's value when the node has one of its own
    // (a variable's, a literal's), to be read or written in place with no
    // stack entry; null for the nodes that compute their value.
    virtual MList* ValueInPlace(CMacroRuntimeContext& context);
    // The node evaluated as an operand that is read as one int, real or
    // bool. Null when the node made that one value itself, straight into
    // value, with no result list (arithmetic, comparisons, logic, a
    // conversion of one value); otherwise the list that holds the value: a
    // variable's or a literal's own, or the node's entry pushed on top of
    // the stack inside the caller's mark. A list is read when the caller reads
    // its operands, after the later operands ran, as an entry on the stack
    // would be.
    virtual const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value);
    virtual const MList* EvaluateReal(CMacroRuntimeContext& context, double& value);
    virtual const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value);

    // Replaces operand by a conversion to target where the language converts
    // implicitly, reporting at this node's location what cannot be converted.
    bool ConvertOperand(CMacroEnvironment& environment, std::unique_ptr<CMacroNode>& operand,
                        const CMacroType& target);
    // An error line at this node's location.
    void ReportError(CMacroEnvironment& environment, const CString& text) const;

    // What the node is, one kind for each concrete node class: the readers of
    // operands tell the leaves apart by it with no virtual call, and the slot
    // form of function bodies chooses what to build for each node by it.
    enum class ENodeKind : std::uint8_t
    {
        kVariable,
        kLiteral,
        kLiteralList,
        kFunctionCall,
        kMinus,
        kNot,
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kModulus,
        kEqualTo,
        kNotEqualTo,
        kLessThan,
        kLessThanEqualTo,
        kGreaterThan,
        kGreaterThanEqualTo,
        kAnd,
        kOr,
        kConditional,
        kConversion,
        kAssignment,
        kDripAssignment,
        kVariableDeclaration,
        kBlock,
        kIf,
        kWhile,
        kDo,
        kFor,
        kReturn,
    };
    ENodeKind Kind() const { return m_kind; }
    // A variable or a literal: a node that holds its value in a list of its own.
    bool IsLeaf() const { return m_kind == ENodeKind::kVariable || m_kind == ENodeKind::kLiteral; }

    const CMacroType& Type() const { return m_type; }
    void SetType(const CMacroType& type) { m_type = type; }
    const char* SourceName() const { return m_sourceName; }  // interned in the environment
    std::int32_t SourceLine() const { return m_sourceLine; }
    void SetLocation(const char* sourceName, std::int32_t line);

protected:
    // The first type a node is given stays: checking a node again changes nothing.
    void TakeType(const CMacroType& type);
    // The run-time error at this node.
    [[noreturn]] void RaiseAtNode() const;

    explicit CMacroNode(ENodeKind kind) : m_kind(kind) {}

    CMacroType m_type;  // unset ({0; 0}) for statements
    const char* m_sourceName = nullptr;
    std::int32_t m_sourceLine = 0;

private:
    ENodeKind m_kind;
};

using CMacroNodePtr = std::unique_ptr<CMacroNode>;

// An ordered list of owned nodes. Elements are handed out as owning slots, so
// a check can put a conversion node in an element's place.
class CNodeList
{
public:
    void Append(CMacroNodePtr node);
    std::size_t Size() const { return m_nodes.size(); }
    bool Empty() const { return m_nodes.empty(); }
    CMacroNodePtr& operator[](std::size_t index) { return m_nodes[index]; }
    const CMacroNodePtr& operator[](std::size_t index) const { return m_nodes[index]; }

    auto begin() { return m_nodes.begin(); }
    auto end() { return m_nodes.end(); }
    auto begin() const { return m_nodes.begin(); }
    auto end() const { return m_nodes.end(); }

private:
    std::vector<CMacroNodePtr> m_nodes;
};

using CNodeListPtr = std::unique_ptr<CNodeList>;

// identifier: a local, parameter or global variable. Its symbol decides its type.
class CMacroVariableNode : public CMacroNode
{
public:
    explicit CMacroVariableNode(CMacroSymbol* symbol);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    MList* ValueInPlace(CMacroRuntimeContext& context) override;
    // A symbol that has no kind yet becomes a variable of the type; one that
    // has a kind keeps it (the parser reports redefinitions).
    bool DeclareAsLocal(const CMacroType& type) override;
    bool DeclareAsGlobal(const CMacroType& type) override;

    CMacroSymbol* Symbol() const { return m_symbol; }
    std::atomic<std::int64_t>& BindingHint() { return m_bindingHint; }

private:
    bool Declare(std::int32_t kind, const CMacroType& type);

    CMacroSymbol* m_symbol;
    // The stack entry that held the variable when last found, counted from
    // the start of its frame: only a hint, checked before use. Atomic so that
    // runs on other threads may share the tree.
    std::atomic<std::int64_t> m_bindingHint{-1};
};

// literal: a constant int, real, string or bool held as a list of one value.
class CMacroLiteralNode : public CMacroNode
{
public:
    explicit CMacroLiteralNode(std::unique_ptr<MList> value);
    ~CMacroLiteralNode() override;
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    // Only read: no node writes into an operand it reads.
    MList* ValueInPlace(CMacroRuntimeContext& context) override;

    const MList& Value() const { return *m_value; }
    // The same list, as the value stack holds it: pushed marked constant, so
    // that nothing writes into it.
    MList& Value() { return *m_value; }
    // The value list as the class operands read, null for another class.
    const IntList* Ints() const { return m_ints; }
    const RealList* Reals() const { return m_reals; }
    const BoolList* Bools() const { return m_bools; }

private:
    std::unique_ptr<MList> m_value;
    const IntList* m_ints = nullptr;
    const RealList* m_reals = nullptr;
    const BoolList* m_bools = nullptr;
};

// list_open list_items "]": a list literal of one element type.
class CMacroLiteralListNode : public CMacroNode
{
public:
    explicit CMacroLiteralListNode(CNodeListPtr elements);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    CNodeList& Elements() { return *m_elements; }
    const CNodeList& Elements() const { return *m_elements; }

private:
    CNodeListPtr m_elements;
};

// identifier "(" arguments ")": a call of a user or built-in function.
class CMacroFunctionCallNode : public CMacroNode
{
public:
    CMacroFunctionCallNode(CMacroSymbol* function, CNodeListPtr arguments);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    CMacroSymbol* Function() const { return m_function; }
    CNodeList& Arguments() { return *m_arguments; }
    const CNodeList& Arguments() const { return *m_arguments; }

private:
    CMacroSymbol* m_function;
    CNodeListPtr m_arguments;
};

// The one owned operand of a prefix operator or conversion.
class CMacroOperand
{
public:
    CMacroNodePtr& Operand() { return m_operand; }
    const CMacroNode& Operand() const { return *m_operand; }

protected:
    explicit CMacroOperand(CMacroNodePtr operand) : m_operand(std::move(operand)) {}

    CMacroNodePtr m_operand;
};

// The two owned operands of an infix operator.
class CMacroOperands
{
public:
    CMacroNodePtr& Left() { return m_left; }
    CMacroNodePtr& Right() { return m_right; }
    const CMacroNode& Left() const { return *m_left; }
    const CMacroNode& Right() const { return *m_right; }

protected:
    CMacroOperands(CMacroNodePtr left, CMacroNodePtr right)
        : m_left(std::move(left)), m_right(std::move(right))
    {
    }

    CMacroNodePtr m_left;
    CMacroNodePtr m_right;
};

// A prefix operator on numbers.
class CMacroUnaryOperationNode : public CMacroNode, public CMacroOperand
{
public:
    CMacroUnaryOperationNode(ENodeKind kind, CMacroNodePtr operand);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    virtual double RealOp(double a) const = 0;
    virtual std::int32_t IntOp(std::int32_t a) const = 0;
};

// "-" expression
class CMacroMinusNode : public CMacroUnaryOperationNode
{
public:
    explicit CMacroMinusNode(CMacroNodePtr operand)
        : CMacroUnaryOperationNode(ENodeKind::kMinus, std::move(operand))
    {
    }
    double RealOp(double a) const override;
    std::int32_t IntOp(std::int32_t a) const override;
};

// "!" expression
class CMacroNotNode : public CMacroNode, public CMacroOperand
{
public:
    explicit CMacroNotNode(CMacroNodePtr operand);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
};

// expression op expression, for the arithmetic operators.
class CMacroBinaryOperationNode : public CMacroNode, public CMacroOperands
{
public:
    CMacroBinaryOperationNode(ENodeKind kind, CMacroNodePtr left, CMacroNodePtr right);
    bool Evaluate(CMacroRuntimeContext& context) override;

    // The operator on values of each code; an operator a code lacks raises
    // the run-time error at the node.
    virtual Cxyz<double> PointScalarOp(const Cxyz<double>& a, double s) const;
    virtual Cxyz<double> PointOp(const Cxyz<double>& a, const Cxyz<double>& b) const;
    virtual CString StringOp(const CString& a, const CString& b) const;
    virtual double RealOp(double a, double b) const;
    virtual std::int32_t IntOp(std::int32_t a, std::int32_t b) const = 0;

protected:
    // The check all arithmetic operators share; operatorIndex is one of kAdd ... kModulus.
    bool CheckOperation(CMacroEnvironment& environment, const CMacroType& returnType,
                        int operatorIndex);
    // The singlet readers with the operator TOp applied where it is, with no
    // virtual call between: each operator node reads its operands with these.
    template <class TOp>
    const MList* EvaluateIntBy(CMacroRuntimeContext& context, std::int32_t& value);
    template <class TOp> const MList* EvaluateRealBy(CMacroRuntimeContext& context, double& value);
    // TOp on two values; a pair it has no value for raises at the node.
    template <class TOp, class T> T Apply(T a, T b) const;

public:
    static constexpr int kAdd = 0;
    static constexpr int kSubtract = 1;
    static constexpr int kMultiply = 2;
    static constexpr int kDivide = 3;
    static constexpr int kModulus = 4;
};

// expression "+" expression
class CMacroAddNode : public CMacroBinaryOperationNode
{
public:
    CMacroAddNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryOperationNode(ENodeKind::kAdd, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override
    {
        return CheckOperation(environment, returnType, kAdd);
    }
    Cxyz<double> PointOp(const Cxyz<double>& a, const Cxyz<double>& b) const override;
    CString StringOp(const CString& a, const CString& b) const override;
    double RealOp(double a, double b) const override;
    std::int32_t IntOp(std::int32_t a, std::int32_t b) const override;
};

// expression "-" expression
class CMacroSubtractNode : public CMacroBinaryOperationNode
{
public:
    CMacroSubtractNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryOperationNode(ENodeKind::kSubtract, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override
    {
        return CheckOperation(environment, returnType, kSubtract);
    }
    Cxyz<double> PointOp(const Cxyz<double>& a, const Cxyz<double>& b) const override;
    double RealOp(double a, double b) const override;
    std::int32_t IntOp(std::int32_t a, std::int32_t b) const override;
};

// expression "*" expression
class CMacroMultiplyNode : public CMacroBinaryOperationNode
{
public:
    CMacroMultiplyNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryOperationNode(ENodeKind::kMultiply, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override
    {
        return CheckOperation(environment, returnType, kMultiply);
    }
    Cxyz<double> PointScalarOp(const Cxyz<double>& a, double s) const override;
    double RealOp(double a, double b) const override;
    std::int32_t IntOp(std::int32_t a, std::int32_t b) const override;
};

// expression "/" expression
class CMacroDivideNode : public CMacroBinaryOperationNode
{
public:
    CMacroDivideNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryOperationNode(ENodeKind::kDivide, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override
    {
        return CheckOperation(environment, returnType, kDivide);
    }
    Cxyz<double> PointScalarOp(const Cxyz<double>& a, double s) const override;
    double RealOp(double a, double b) const override;
    std::int32_t IntOp(std::int32_t a, std::int32_t b) const override;
};

// expression "%" expression
class CMacroModulusNode : public CMacroBinaryOperationNode
{
public:
    CMacroModulusNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryOperationNode(ENodeKind::kModulus, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override
    {
        return CheckOperation(environment, returnType, kModulus);
    }
    std::int32_t IntOp(std::int32_t a, std::int32_t b) const override;
};

// expression op expression, for the comparisons; a constant singlet bool.
class CMacroBinaryConditionNode : public CMacroNode, public CMacroOperands
{
public:
    CMacroBinaryConditionNode(ENodeKind kind, CMacroNodePtr left, CMacroNodePtr right);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;

    // Which comparison the node is, by its kind; the comparison nodes list
    // theirs in the order of the comparisons.
    MacroOperators::ECompare Comparison() const
    {
        return static_cast<MacroOperators::ECompare>(static_cast<int>(Kind()) -
                                                     static_cast<int>(ENodeKind::kEqualTo));
    }

protected:
    // EvaluateBool with the Holds of TNode, the comparison node it serves,
    // called directly: each comparison node reads its operands with it.
    template <class TNode> const MList* EvaluateBoolAs(CMacroRuntimeContext& context, bool& value);

private:
    // The comparisons of entities, strings and points.
    const MList* CompareLists(CMacroRuntimeContext& context, bool& value);
};

// expression "==" expression
class CMacroEqualToNode : public CMacroBinaryConditionNode
{
public:
    CMacroEqualToNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryConditionNode(ENodeKind::kEqualTo, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    static constexpr MacroOperators::ECompare kCompare = MacroOperators::ECompare::kEqual;
};

// expression "!=" expression
class CMacroNotEqualToNode : public CMacroBinaryConditionNode
{
public:
    CMacroNotEqualToNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryConditionNode(ENodeKind::kNotEqualTo, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    static constexpr MacroOperators::ECompare kCompare = MacroOperators::ECompare::kNotEqual;
};

// expression "<" expression
class CMacroLessThanNode : public CMacroBinaryConditionNode
{
public:
    CMacroLessThanNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryConditionNode(ENodeKind::kLessThan, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    static constexpr MacroOperators::ECompare kCompare = MacroOperators::ECompare::kLess;
};

// expression "<=" expression
class CMacroLessThanEqualToNode : public CMacroBinaryConditionNode
{
public:
    CMacroLessThanEqualToNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryConditionNode(ENodeKind::kLessThanEqualTo, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    static constexpr MacroOperators::ECompare kCompare = MacroOperators::ECompare::kLessEqual;
};

// expression ">" expression
class CMacroGreaterThanNode : public CMacroBinaryConditionNode
{
public:
    CMacroGreaterThanNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryConditionNode(ENodeKind::kGreaterThan, std::move(left), std::move(right))
    {
    }
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    static constexpr MacroOperators::ECompare kCompare = MacroOperators::ECompare::kGreater;
};

// expression ">=" expression
class CMacroGreaterThanEqualToNode : public CMacroBinaryConditionNode
{
public:
    CMacroGreaterThanEqualToNode(CMacroNodePtr left, CMacroNodePtr right)
        : CMacroBinaryConditionNode(ENodeKind::kGreaterThanEqualTo, std::move(left),
                                    std::move(right))
    {
    }
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    static constexpr MacroOperators::ECompare kCompare = MacroOperators::ECompare::kGreaterEqual;
};

// expression "&&" expression
class CMacroAndNode : public CMacroNode, public CMacroOperands
{
public:
    CMacroAndNode(CMacroNodePtr left, CMacroNodePtr right);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
};

// expression "||" expression
class CMacroOrNode : public CMacroNode, public CMacroOperands
{
public:
    CMacroOrNode(CMacroNodePtr left, CMacroNodePtr right);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
};

// expression "?" expression ":" expression
class CMacroConditionalNode : public CMacroNode
{
public:
    CMacroConditionalNode(CMacroNodePtr condition, CMacroNodePtr thenValue,
                          CMacroNodePtr elseValue);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    CMacroNodePtr& Condition() { return m_condition; }
    CMacroNodePtr& ThenValue() { return m_then; }
    CMacroNodePtr& ElseValue() { return m_else; }
    const CMacroNode& Condition() const { return *m_condition; }
    const CMacroNode& ThenValue() const { return *m_then; }
    const CMacroNode& ElseValue() const { return *m_else; }

private:
    CMacroNodePtr m_condition;
    CMacroNodePtr m_then;
    CMacroNodePtr m_else;
};

// An implicit conversion a check put in place of its operand; typed as its target.
class CMacroConversionNode : public CMacroNode, public CMacroOperand
{
public:
    CMacroConversionNode(CMacroNodePtr operand, const CMacroType& target);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const MList* EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value) override;
    const MList* EvaluateReal(CMacroRuntimeContext& context, double& value) override;
    const MList* EvaluateBool(CMacroRuntimeContext& context, bool& value) override;
    bool DeclareAsLocal(const CMacroType& type) override;
    bool DeclareAsGlobal(const CMacroType& type) override;
    const CMacroType& Target() const { return m_target; }

private:
    // The operand's one value converted now, or its converted list pushed.
    template <class T> const MList* EvaluateConverted(CMacroRuntimeContext& context, T& value);
    // Converts every element of source into result; raises at the node for
    // a pair of classes it does not convert.
    void ConvertInto(const MList* source, MList* result) const;

    CMacroType m_target;
};

// identifier "=" expression, also a declarator with an initialiser.
class CMacroAssignmentNode : public CMacroNode
{
public:
    CMacroAssignmentNode(CMacroNodePtr target, CMacroNodePtr value)
        : CMacroAssignmentNode(ENodeKind::kAssignment, std::move(target), std::move(value))
    {
    }
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    bool DeclareAsLocal(const CMacroType& type) override;
    bool DeclareAsGlobal(const CMacroType& type) override;
    bool IsAssignment() const override { return true; }

    CMacroNodePtr& Target() { return m_target; }
    CMacroNodePtr& Value() { return m_value; }
    const CMacroNode& Target() const { return *m_target; }
    const CMacroNode& Value() const { return *m_value; }

protected:
    CMacroAssignmentNode(ENodeKind kind, CMacroNodePtr target, CMacroNodePtr value);

private:
    CMacroNodePtr m_target;  // a CMacroVariableNode
    CMacroNodePtr m_value;
};

// identifier "+=" expression
class CMacroDripAssignmentNode : public CMacroAssignmentNode
{
public:
    CMacroDripAssignmentNode(CMacroNodePtr target, CMacroNodePtr value)
        : CMacroAssignmentNode(ENodeKind::kDripAssignment, std::move(target), std::move(value))
    {
    }
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
};

// type declarators ";" inside a function.
class CMacroVariableDeclarationNode : public CMacroNode
{
public:
    explicit CMacroVariableDeclarationNode(CNodeListPtr declarators);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    CNodeList& Declarators() { return *m_declarators; }
    const CNodeList& Declarators() const { return *m_declarators; }

private:
    CNodeListPtr m_declarators;  // variable nodes and assignment nodes
};

// "{" statements "}" with the scope of the block's own locals.
class CMacroBlockNode : public CMacroNode
{
public:
    CMacroBlockNode(CNodeListPtr statements, CMacroSymbolTablePtr scope);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    CNodeList& Statements() { return *m_statements; }
    const CNodeList& Statements() const { return *m_statements; }
    const CMacroSymbolTable& Scope() const { return *m_scope; }

private:
    CNodeListPtr m_statements;
    CMacroSymbolTablePtr m_scope;
    // The scope's locals in the table's order, as the check found them.
    std::vector<CMacroSymbol*> m_locals;
    bool m_localsKnown = false;
};

// if "(" expression ")" statement [else statement]
class CMacroIfNode : public CMacroNode
{
public:
    CMacroIfNode(CMacroNodePtr condition, CMacroNodePtr thenStatement, CMacroNodePtr elseStatement);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    CMacroNodePtr& Condition() { return m_condition; }
    const CMacroNode& Condition() const { return *m_condition; }
    const CMacroNode& ThenStatement() const { return *m_then; }
    const CMacroNode* ElseStatement() const { return m_else.get(); }  // null without else

private:
    CMacroNodePtr m_condition;
    CMacroNodePtr m_then;
    CMacroNodePtr m_else;
};

// The condition and body of a loop.
class CMacroLoop
{
public:
    CMacroNodePtr& Condition() { return m_condition; }
    const CMacroNode& Condition() const { return *m_condition; }
    const CMacroNode& Body() const { return *m_body; }

protected:
    CMacroLoop(CMacroNodePtr condition, CMacroNodePtr body)
        : m_condition(std::move(condition)), m_body(std::move(body))
    {
    }

    CMacroNodePtr m_condition;
    CMacroNodePtr m_body;
};

// while "(" expression ")" statement
class CMacroWhileNode : public CMacroNode, public CMacroLoop
{
public:
    CMacroWhileNode(CMacroNodePtr condition, CMacroNodePtr body);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
};

// do statement while "(" expression ")" ";"
class CMacroDoNode : public CMacroNode, public CMacroLoop
{
public:
    CMacroDoNode(CMacroNodePtr condition, CMacroNodePtr body);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
};

// for "(" [type] identifier in expression ")" statement
class CMacroForNode : public CMacroNode
{
public:
    CMacroForNode(CMacroNodePtr variable, CMacroNodePtr list, CMacroNodePtr body);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const CMacroNode& Variable() const { return *m_variable; }
    CMacroNodePtr& List() { return m_list; }
    const CMacroNode& List() const { return *m_list; }
    const CMacroNode& Body() const { return *m_body; }

private:
    CMacroNodePtr m_variable;  // a CMacroVariableNode
    CMacroNodePtr m_list;
    CMacroNodePtr m_body;
};

// return [expression] ";"
class CMacroReturnNode : public CMacroNode
{
public:
    explicit CMacroReturnNode(CMacroNodePtr value);
    bool Check(CMacroEnvironment& environment, const CMacroType& returnType) override;
    bool Evaluate(CMacroRuntimeContext& context) override;
    const CMacroNode* Value() const { return m_value.get(); }  // null without a value
    CMacroNodePtr& ValueSlot() { return m_value; }

private:
    CMacroNodePtr m_value;
};
