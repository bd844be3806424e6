// Evaluation of the syntax-tree nodes on a run context's value stack; the
// checks live beside the node classes in SyntaxTree.cpp.
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Macro/RuntimeErrorPlace.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroOperators.h"
#include "Macro/MacroValues.h"
#include "Macro/OperationFailure.h"
#include "Macro/RuntimeContext.h"
#include "Macro/SyntaxTree.h"

namespace {
using namespace MacroOperators;
using Point = Cxyz<double>;

double RealValue(const MList* list)
{
    return SingleValue<RealList>(list);
}

// The variable an operand node reads, named where it holds no value.
const CMacroSymbol* VariableOf(const CMacroNode& node)
{
    return node.Kind() == CMacroNode::ENodeKind::kVariable
               ? static_cast<const CMacroVariableNode&>(node).Symbol()
               : nullptr;
}

// SingleReference for the list an operand node gave: a variable that holds
// no value is named, only once the read has failed.
template <class TList>
[[gnu::always_inline]] inline decltype(auto) OperandReference(const MList* list,
                                                              const CMacroNode& node)
{
    const TList* typed = SingleList(ExactList<TList>(list));
    if (!typed) [[unlikely]]
        RaiseNotOneValue(list, VariableOf(node));
    return typed->Elements().front();
}

MList* StackOperand(CMacroRuntimeContext& context, std::int64_t index)
{
    CMacroValueStack& stack = context.Stack();
    return stack.Entry(stack.Base() + index).list;
}

[[gnu::always_inline]] inline MList* VariableList(CMacroVariableNode& node,
                                                  CMacroRuntimeContext& context)
{
    return context.GetVariableList(node.Symbol(), node.BindingHint());
}

// An operand's value list, inside the caller's mark: a variable's or a
// literal's own list is read where it is, with no entry pushed and popped;
// any other operand is evaluated and leaves its value on top of the stack.
// The list is the one the entry would have held, so aliasing is as before.
MList* OperandValue(CMacroNode& operand, CMacroRuntimeContext& context)
{
    if (operand.Kind() == CMacroNode::ENodeKind::kVariable)
        return VariableList(static_cast<CMacroVariableNode&>(operand), context);
    if (MList* list = operand.ValueInPlace(context))
        return list;
    CMacroValueStack& stack = context.Stack();
    const std::int64_t before = stack.EntryCount();
    operand.Evaluate(context);
    // A value that left no entry (a void call the check let through) has none.
    if (stack.EntryCount() == before)
        ThrowMacroRuntimeException(operand.SourceName(), operand.SourceLine());
    return stack.Entry(stack.EntryCount() - 1).list;
}

MList* OperandValue(CMacroNodePtr& operand, CMacroRuntimeContext& context)
{
    return OperandValue(*operand, context);
}

// The list an assignment writes into: its target is a variable, found in place.
MList* TargetList(CMacroNodePtr& target, CMacroRuntimeContext& context)
{
    if (target->Kind() == CMacroNode::ENodeKind::kVariable)
        return VariableList(static_cast<CMacroVariableNode&>(*target), context);
    return OperandValue(*target, context);
}

// A literal's one value, read at once: nothing writes into a literal's list.
template <class TList, class T>
const MList* LiteralValue(const TList* typed, const MList* list, T& value)
{
    if (!SingleList(typed))
        return list;
    value = typed->Elements().front();
    return nullptr;
}

const IntList* LiteralList(const CMacroLiteralNode& literal, std::int32_t)
{
    return literal.Ints();
}

const RealList* LiteralList(const CMacroLiteralNode& literal, double)
{
    return literal.Reals();
}

const BoolList* LiteralList(const CMacroLiteralNode& literal, bool)
{
    return literal.Bools();
}

const MList* EvaluateNode(CMacroNode& node, CMacroRuntimeContext& context, std::int32_t& value)
{
    return node.EvaluateInt(context, value);
}

const MList* EvaluateNode(CMacroNode& node, CMacroRuntimeContext& context, double& value)
{
    return node.EvaluateReal(context, value);
}

const MList* EvaluateNode(CMacroNode& node, CMacroRuntimeContext& context, bool& value)
{
    return node.EvaluateBool(context, value);
}

// The node as an operand read as one T (see CMacroNode::EvaluateInt); the
// leaves, the most frequent operands, without a virtual call. Inlined into
// every reader: a call per operand costs as much as finding a variable.
template <class T>
[[gnu::always_inline]] inline const MList* EvaluateAs(CMacroNode& node,
                                                      CMacroRuntimeContext& context, T& value)
{
    switch (node.Kind()) {
    case CMacroNode::ENodeKind::kVariable:
        return VariableList(static_cast<CMacroVariableNode&>(node), context);
    case CMacroNode::ENodeKind::kLiteral: {
        auto& literal = static_cast<CMacroLiteralNode&>(node);
        return LiteralValue(LiteralList(literal, T{}), &literal.Value(), value);
    }
    default:
        return EvaluateNode(node, context, value);
    }
}

// An operand read as the one value of a list of class TList. Singlet
// arithmetic and conditions pass numbers, not lists, between their nodes:
// a value its node made itself is kept as it is, and a list that holds it
// is read only by Get, once every operand of the reader has run.
template <class TList, class T> class CScalarOperand
{
public:
    // Both inlined into every reader, as operands are read everywhere.
    [[gnu::always_inline]] CScalarOperand(CMacroNodePtr& operand, CMacroRuntimeContext& context)
        : m_node(*operand)
    {
        m_list = EvaluateAs(*operand, context, m_value);
    }
    [[gnu::always_inline]] T Get() const
    {
        if (!m_list)
            return m_value;
        return OperandReference<TList>(m_list, m_node);
    }

private:
    T m_value{};
    const MList* m_list = nullptr;
    const CMacroNode& m_node;  // read only to name a variable that holds no value
};

// A variable's own list, marked constant where the variable is a constant.
// Inlined where a call pushes its arguments, as Evaluate would be called.
[[gnu::always_inline]] inline void PushVariable(CMacroVariableNode& node,
                                                CMacroRuntimeContext& context)
{
    bool constant = false;
    MList* list = context.GetVariableList(node.Symbol(), node.BindingHint(), constant);
    if (constant)
        context.Stack().PushConstant(list);
    else
        context.Stack().PushList(list, false);
}

// The literal's own list, marked constant: a call that binds it to a
// reference it may write gets a copy, so the literal keeps its value.
[[gnu::always_inline]] inline void PushLiteral(CMacroLiteralNode& node,
                                               CMacroRuntimeContext& context)
{
    context.Stack().PushConstant(&node.Value());
}

using CIntOperand = CScalarOperand<IntList, std::int32_t>;
using CRealOperand = CScalarOperand<RealList, double>;
using CBoolOperand = CScalarOperand<BoolList, bool>;
}  // namespace

// The result entry of an expression: a fresh list of the node's own code.
static MList* PushResult(CMacroRuntimeContext& context, const CMacroType& type,
                         const CMacroNode& node)
{
    MList* list = context.Stack().PushTaken(type.code);
    if (!list)
        ThrowMacroRuntimeException(node.SourceName(), node.SourceLine());
    return list;
}

MList* CMacroNode::ValueInPlace(CMacroRuntimeContext&)
{
    return nullptr;
}

MList* CMacroVariableNode::ValueInPlace(CMacroRuntimeContext& context)
{
    return VariableList(*this, context);
}

MList* CMacroLiteralNode::ValueInPlace(CMacroRuntimeContext&)
{
    return m_value.get();
}

const MList* CMacroNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t&)
{
    return OperandValue(*this, context);
}

const MList* CMacroNode::EvaluateReal(CMacroRuntimeContext& context, double&)
{
    return OperandValue(*this, context);
}

const MList* CMacroNode::EvaluateBool(CMacroRuntimeContext& context, bool&)
{
    return OperandValue(*this, context);
}

bool CMacroVariableNode::Evaluate(CMacroRuntimeContext& context)
{
    PushVariable(*this, context);
    return true;
}

bool CMacroLiteralNode::Evaluate(CMacroRuntimeContext& context)
{
    PushLiteral(*this, context);
    return true;
}

bool CMacroLiteralListNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    for (CMacroNodePtr& element : *m_elements) {
        CMacroMarkScope elementMark(context);
        element->Evaluate(context);
        result->Unite(*StackOperand(context, 0));
    }
    return true;
}

bool CMacroFunctionCallNode::Evaluate(CMacroRuntimeContext& context)
{
    if (m_type.code != MACRO_TYPE_VOID)
        PushResult(context, m_type, *this);
    // The call opens its own mark above the arguments, where built-ins read
    // them: the arguments only need to go when it returns.
    CMacroHeightScope arguments(context);
    for (CMacroNodePtr& argument : *m_arguments) {
        // Variables and literals, most arguments, push their own lists as
        // their Evaluate does, without the virtual call.
        switch (argument->Kind()) {
        case ENodeKind::kVariable:
            PushVariable(static_cast<CMacroVariableNode&>(*argument), context);
            break;
        case ENodeKind::kLiteral:
            PushLiteral(static_cast<CMacroLiteralNode&>(*argument), context);
            break;
        default:
            argument->Evaluate(context);
        }
    }
    context.SetCallSite(SourceName(), SourceLine());
    bool called = false;
    try {
        called = context.CallSymbolFunction(*m_function);
    } catch (CMacroRuntimeException& error) {
        LeaveMacroCall(error, SourceName(), SourceLine(),
                       m_function->function && m_function->function->IsSystemFunction());
        throw;
    }
    if (!called)
        RaiseAtNode();
    return true;
}

bool CMacroUnaryOperationNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    switch (m_type.code) {
    case MACRO_TYPE_INT: {
        std::int32_t value = 0;
        CMacroUnaryOperationNode::EvaluateInt(context, value);
        SetSingleValue<IntList>(result, value);
        break;
    }
    case MACRO_TYPE_REAL: {
        double value = 0;
        CMacroUnaryOperationNode::EvaluateReal(context, value);
        SetSingleValue<RealList>(result, value);
        break;
    }
    default: {
        CMacroMarkScope mark(context);
        OperandValue(m_operand, context);
        RaiseAtNode();
    }
    }
    return true;
}

const MList* CMacroUnaryOperationNode::EvaluateInt(CMacroRuntimeContext& context,
                                                   std::int32_t& value)
{
    if (m_type.code != MACRO_TYPE_INT)
        return CMacroNode::EvaluateInt(context, value);
    CMacroHeightScope mark(context);
    const CIntOperand operand(m_operand, context);
    value = IntOp(operand.Get());
    return nullptr;
}

const MList* CMacroUnaryOperationNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    if (m_type.code != MACRO_TYPE_REAL)
        return CMacroNode::EvaluateReal(context, value);
    CMacroHeightScope mark(context);
    const CRealOperand operand(m_operand, context);
    value = RealOp(operand.Get());
    return nullptr;
}

double CMacroMinusNode::RealOp(double a) const
{
    return Negate(a);
}

std::int32_t CMacroMinusNode::IntOp(std::int32_t a) const
{
    return Negate(a);
}

bool CMacroNotNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    bool value = false;
    CMacroNotNode::EvaluateBool(context, value);
    SetSingleValue<BoolList>(result, value);
    return true;
}

const MList* CMacroNotNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    CMacroHeightScope mark(context);
    const CBoolOperand operand(m_operand, context);
    value = !operand.Get();
    return nullptr;
}

namespace {
// And and or: the right operand runs only when the left does not decide.
bool LogicalValue(CMacroOperands& operands, CMacroRuntimeContext& context, bool isAnd)
{
    bool value = false;
    {
        CMacroHeightScope left(context);
        value = CBoolOperand(operands.Left(), context).Get();
    }
    if (value == isAnd) {
        CMacroHeightScope right(context);
        value = CBoolOperand(operands.Right(), context).Get();
    }
    return value;
}

bool EvaluateLogical(CMacroNode& node, CMacroOperands& operands, CMacroRuntimeContext& context,
                     bool isAnd)
{
    MList* result = PushResult(context, node.Type(), node);
    SetSingleValue<BoolList>(result, LogicalValue(operands, context, isAnd));
    return true;
}
}  // namespace

bool CMacroAndNode::Evaluate(CMacroRuntimeContext& context)
{
    return EvaluateLogical(*this, *this, context, true);
}

const MList* CMacroAndNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    value = LogicalValue(*this, context, true);
    return nullptr;
}

bool CMacroOrNode::Evaluate(CMacroRuntimeContext& context)
{
    return EvaluateLogical(*this, *this, context, false);
}

const MList* CMacroOrNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    value = LogicalValue(*this, context, false);
    return nullptr;
}

bool CMacroBinaryConditionNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    bool holds = false;
    EvaluateBool(context, holds);
    SetSingleValue<BoolList>(result, holds);
    return true;
}

template <class TNode>
const MList* CMacroBinaryConditionNode::EvaluateBoolAs(CMacroRuntimeContext& context, bool& value)
{
    CMacroHeightScope mark(context);
    switch (m_left->Type().code) {
    case MACRO_TYPE_BOOL: {
        const CBoolOperand a(m_left, context);
        const CBoolOperand b(m_right, context);
        const bool x = a.Get();
        value = Compare(TNode::kCompare, x, b.Get());
        return nullptr;
    }
    case MACRO_TYPE_INT: {
        const CIntOperand a(m_left, context);
        const CIntOperand b(m_right, context);
        const std::int32_t x = a.Get();
        value = Compare(TNode::kCompare, x, b.Get());
        return nullptr;
    }
    case MACRO_TYPE_REAL: {
        const CRealOperand a(m_left, context);
        const CRealOperand b(m_right, context);
        const double x = a.Get();
        value = Compare(TNode::kCompare, x, b.Get());
        return nullptr;
    }
    default:
        return CompareLists(context, value);
    }
}

const MList* CMacroBinaryConditionNode::CompareLists(CMacroRuntimeContext& context, bool& value)
{
    const MList* a = OperandValue(m_left, context);
    const MList* b = OperandValue(m_right, context);
    bool holds = false;
    switch (m_left->Type().code) {
    case MACRO_TYPE_ENTITY:
        holds = MacroOperators::Holds(
            Comparison(), Order(SingleValue<EntityList>(a), SingleValue<EntityList>(b)));
        break;
    case MACRO_TYPE_STRING: {
        const CString& x = OperandReference<StringList>(a, *m_left);
        holds = CompareStrings(Comparison(), x, OperandReference<StringList>(b, *m_right));
    } break;
    case MACRO_TYPE_POINT: {
        const Point p = SingleValue<PointList>(a);
        const Point q = SingleValue<PointList>(b);
        holds = ComparePoints(Comparison(), p == q);
        break;
    }
    default:
        RaiseAtNode();
    }
    value = holds;
    return nullptr;
}

const MList* CMacroEqualToNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    return EvaluateBoolAs<CMacroEqualToNode>(context, value);
}

const MList* CMacroNotEqualToNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    return EvaluateBoolAs<CMacroNotEqualToNode>(context, value);
}

const MList* CMacroLessThanNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    return EvaluateBoolAs<CMacroLessThanNode>(context, value);
}

const MList* CMacroLessThanEqualToNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    return EvaluateBoolAs<CMacroLessThanEqualToNode>(context, value);
}

const MList* CMacroGreaterThanNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    return EvaluateBoolAs<CMacroGreaterThanNode>(context, value);
}

const MList* CMacroGreaterThanEqualToNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    return EvaluateBoolAs<CMacroGreaterThanEqualToNode>(context, value);
}

bool CMacroBinaryOperationNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    if (m_type.code == MACRO_TYPE_INT) {
        std::int32_t value = 0;
        EvaluateInt(context, value);
        SetSingleValue<IntList>(result, value);
        return true;
    }
    if (m_type.code == MACRO_TYPE_REAL) {
        double value = 0;
        EvaluateReal(context, value);
        SetSingleValue<RealList>(result, value);
        return true;
    }
    CMacroMarkScope mark(context);
    const MList* a = OperandValue(m_left, context);
    const MList* b = OperandValue(m_right, context);
    switch (m_type.code) {
    case MACRO_TYPE_STRING: {
        // Read left first, so that of two without a value the left is named.
        const CString& x = OperandReference<StringList>(a, *m_left);
        SetSingleValue<StringList>(result, StringOp(x, OperandReference<StringList>(b, *m_right)));
    } break;
    case MACRO_TYPE_POINT:
        if (ExactList<PointList>(b))
            SetSingleValue<PointList>(
                result, PointOp(SingleValue<PointList>(a), SingleValue<PointList>(b)));
        else
            SetSingleValue<PointList>(result,
                                      PointScalarOp(SingleValue<PointList>(a), RealValue(b)));
        break;
    default:
        RaiseAtNode();
    }
    return true;
}

template <class TOp, class T> T CMacroBinaryOperationNode::Apply(T a, T b) const
{
    T result{};
    if (!TOp::Apply(a, b, result))
        RaiseOperationFailure<TOp>(SourceName(), SourceLine(), b);
    return result;
}

template <class TOp>
const MList* CMacroBinaryOperationNode::EvaluateIntBy(CMacroRuntimeContext& context,
                                                      std::int32_t& value)
{
    if (m_type.code != MACRO_TYPE_INT)
        return CMacroNode::EvaluateInt(context, value);
    CMacroHeightScope mark(context);
    const CIntOperand a(m_left, context);
    const CIntOperand b(m_right, context);
    const std::int32_t x = a.Get();
    value = Apply<TOp>(x, b.Get());
    return nullptr;
}

template <class TOp>
const MList* CMacroBinaryOperationNode::EvaluateRealBy(CMacroRuntimeContext& context, double& value)
{
    if (m_type.code != MACRO_TYPE_REAL)
        return CMacroNode::EvaluateReal(context, value);
    CMacroHeightScope mark(context);
    const CRealOperand a(m_left, context);
    const CRealOperand b(m_right, context);
    const double x = a.Get();
    value = Apply<TOp>(x, b.Get());
    return nullptr;
}

Point CMacroBinaryOperationNode::PointScalarOp(const Point&, double) const
{
    RaiseAtNode();
}

Point CMacroBinaryOperationNode::PointOp(const Point&, const Point&) const
{
    RaiseAtNode();
}

CString CMacroBinaryOperationNode::StringOp(const CString&, const CString&) const
{
    RaiseAtNode();
}

double CMacroBinaryOperationNode::RealOp(double, double) const
{
    RaiseAtNode();
}

const MList* CMacroAddNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value)
{
    return EvaluateIntBy<SAdd>(context, value);
}

const MList* CMacroAddNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    return EvaluateRealBy<SAdd>(context, value);
}

Point CMacroAddNode::PointOp(const Point& a, const Point& b) const
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

CString CMacroAddNode::StringOp(const CString& a, const CString& b) const
{
    return a + b;
}

double CMacroAddNode::RealOp(double a, double b) const
{
    return Apply<SAdd>(a, b);
}

std::int32_t CMacroAddNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Apply<SAdd>(a, b);
}

const MList* CMacroSubtractNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value)
{
    return EvaluateIntBy<SSubtract>(context, value);
}

const MList* CMacroSubtractNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    return EvaluateRealBy<SSubtract>(context, value);
}

Point CMacroSubtractNode::PointOp(const Point& a, const Point& b) const
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double CMacroSubtractNode::RealOp(double a, double b) const
{
    return Apply<SSubtract>(a, b);
}

std::int32_t CMacroSubtractNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Apply<SSubtract>(a, b);
}

const MList* CMacroMultiplyNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value)
{
    return EvaluateIntBy<SMultiply>(context, value);
}

const MList* CMacroMultiplyNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    return EvaluateRealBy<SMultiply>(context, value);
}

Point CMacroMultiplyNode::PointScalarOp(const Point& a, double s) const
{
    return {a.x * s, a.y * s, a.z * s};
}

double CMacroMultiplyNode::RealOp(double a, double b) const
{
    return Apply<SMultiply>(a, b);
}

std::int32_t CMacroMultiplyNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Apply<SMultiply>(a, b);
}

const MList* CMacroDivideNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value)
{
    return EvaluateIntBy<SDivide>(context, value);
}

const MList* CMacroDivideNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    return EvaluateRealBy<SDivide>(context, value);
}

Point CMacroDivideNode::PointScalarOp(const Point& a, double s) const
{
    if (s == 0.0 || std::isnan(s))
        RaiseAtNode();
    const double r = 1.0 / s;
    return {a.x * r, a.y * r, a.z * r};
}

double CMacroDivideNode::RealOp(double a, double b) const
{
    return Apply<SDivide>(a, b);
}

std::int32_t CMacroDivideNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Apply<SDivide>(a, b);
}

const MList* CMacroModulusNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value)
{
    return EvaluateIntBy<SModulus>(context, value);
}

const MList* CMacroModulusNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    return EvaluateRealBy<SModulus>(context, value);
}

std::int32_t CMacroModulusNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Apply<SModulus>(a, b);
}

bool CMacroConditionalNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    CMacroNodePtr& chosen = CBoolOperand(m_condition, context).Get() ? m_then : m_else;
    result->Unite(*OperandValue(chosen, context));
    return true;
}

namespace {
template <class TSource, class TTarget, class F>
void ConvertElements(const MList* source, MList* target, F convert)
{
    auto* to = static_cast<TTarget*>(target);
    for (const auto& element : static_cast<const TSource*>(source)->Elements())
        to->Add(convert(element));
}
}  // namespace

bool CMacroConversionNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroValueStack& stack = context.Stack();
    MList* result = stack.Take(m_target.code, m_target.Has(MACRO_FLAG_SORTED));
    if (!result)
        RaiseAtNode();
    stack.PushList(result, true);
    CMacroMarkScope mark(context);
    m_operand->Evaluate(context);
    ConvertInto(StackOperand(context, 0), result);
    return true;
}

namespace {
// The operand read as one TSource and converted to T when its node made the
// value itself; otherwise the list that holds it.
template <class TSource, class T>
const MList* ConvertedOperand(CMacroNode& operand, CMacroRuntimeContext& context, bool& converted,
                              T& value)
{
    TSource v{};
    const MList* source = EvaluateAs(operand, context, v);
    if (!source)
        converted = ConvertValue(v, value);
    return source;
}

// The one element of a list of class TList converted to T, when the list
// is of that class and holds one element.
template <class TList, class T> bool ConvertSingle(const MList* list, bool& converted, T& out)
{
    const TList* typed = ExactList<TList>(list);
    if (!typed)
        return false;
    const auto element = typed->Elements().front();
    converted = ConvertValue(element, out);
    return true;
}
}  // namespace

// The operand's value converted at once, as the result list would receive it
// at this point; a list of another length than one is converted whole into a
// result entry, which the reader then finds not single.
template <class T>
const MList* CMacroConversionNode::EvaluateConverted(CMacroRuntimeContext& context, T& value)
{
    const MList* source = nullptr;
    bool converted = true;
    switch (m_operand->Type().code) {
    case MACRO_TYPE_BOOL:
        source = ConvertedOperand<bool>(*m_operand, context, converted, value);
        break;
    case MACRO_TYPE_INT:
        source = ConvertedOperand<std::int32_t>(*m_operand, context, converted, value);
        break;
    case MACRO_TYPE_REAL:
        source = ConvertedOperand<double>(*m_operand, context, converted, value);
        break;
    default:
        source = OperandValue(m_operand, context);
    }
    if (source && source->Size() == 1 &&
        (ConvertSingle<BoolList>(source, converted, value) ||
         ConvertSingle<IntList>(source, converted, value) ||
         ConvertSingle<RealList>(source, converted, value)))
        source = nullptr;
    if (!converted)
        RaiseAtNode();
    if (!source)
        return nullptr;
    CMacroValueStack& stack = context.Stack();
    MList* result = stack.Take(m_target.code, m_target.Has(MACRO_FLAG_SORTED));
    if (!result)
        RaiseAtNode();
    stack.PushList(result, true);
    ConvertInto(source, result);
    return result;
}

const MList* CMacroConversionNode::EvaluateInt(CMacroRuntimeContext& context, std::int32_t& value)
{
    if (m_target.code != MACRO_TYPE_INT)
        return CMacroNode::EvaluateInt(context, value);
    return EvaluateConverted(context, value);
}

const MList* CMacroConversionNode::EvaluateReal(CMacroRuntimeContext& context, double& value)
{
    if (m_target.code != MACRO_TYPE_REAL)
        return CMacroNode::EvaluateReal(context, value);
    return EvaluateConverted(context, value);
}

const MList* CMacroConversionNode::EvaluateBool(CMacroRuntimeContext& context, bool& value)
{
    if (m_target.code != MACRO_TYPE_BOOL)
        return CMacroNode::EvaluateBool(context, value);
    return EvaluateConverted(context, value);
}

void CMacroConversionNode::ConvertInto(const MList* source, MList* result) const
{
    const auto real = [this](double value) {
        std::int32_t converted = 0;
        if (!RealToInt(value, converted))
            RaiseAtNode();
        return converted;
    };
    if (ExactList<BoolList>(source)) {
        if (ExactList<IntList>(result))
            ConvertElements<BoolList, IntList>(source, result, [](bool v) { return v ? 1 : 0; });
        else if (ExactList<RealList>(result))
            ConvertElements<BoolList, RealList>(source, result,
                                                [](bool v) { return v ? 1.0 : 0.0; });
        else if (ExactList<BoolList>(result))
            result->Unite(*source);
        else
            RaiseAtNode();
    } else if (ExactList<IntList>(source)) {
        if (ExactList<BoolList>(result))
            ConvertElements<IntList, BoolList>(source, result, [](int v) { return v != 0; });
        else if (ExactList<RealList>(result))
            ConvertElements<IntList, RealList>(source, result,
                                               [](int v) { return static_cast<double>(v); });
        else if (ExactList<IntList>(result))
            result->Unite(*source);
        else
            RaiseAtNode();
    } else if (ExactList<RealList>(source)) {
        // NaN compares unequal to 0.0 but converts to false.
        if (ExactList<BoolList>(result))
            ConvertElements<RealList, BoolList>(
                source, result, [](double v) { return v != 0.0 && !std::isnan(v); });
        else if (ExactList<IntList>(result))
            ConvertElements<RealList, IntList>(source, result, real);
        else if (ExactList<RealList>(result))
            result->Unite(*source);
        else
            RaiseAtNode();
    } else {
        RaiseAtNode();
    }
}

namespace {
// A value read as one element of class TList becomes the target's only
// element with no result list between; false, with nothing evaluated, for
// a target of another class.
template <class TList, class T>
bool AssignScalar(MList* target, CMacroNode& value, CMacroRuntimeContext& context)
{
    TList* typed = ExactList<TList>(target);
    if (!typed)
        return false;
    T v{};
    if (const MList* list = EvaluateAs(value, context, v)) {
        typed->Assign(*list);
    } else {
        typed->SetSingle(v);
    }
    return true;
}

bool AssignScalar(MList* target, CMacroNode& value, CMacroRuntimeContext& context)
{
    switch (value.Type().code) {
    case MACRO_TYPE_INT:
        return AssignScalar<IntList, std::int32_t>(target, value, context);
    case MACRO_TYPE_REAL:
        return AssignScalar<RealList, double>(target, value, context);
    case MACRO_TYPE_BOOL:
        return AssignScalar<BoolList, bool>(target, value, context);
    default:
        return false;
    }
}
}  // namespace

// Assigning a list to itself keeps it: the list operations see the alias.
bool CMacroAssignmentNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroHeightScope mark(context);
    MList* target = TargetList(m_target, context);
    if (!AssignScalar(target, *m_value, context))
        target->Assign(*OperandValue(m_value, context));
    return true;
}

bool CMacroDripAssignmentNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroHeightScope mark(context);
    MList* target = TargetList(Target(), context);
    const bool singlet = m_type.Has(MACRO_FLAG_SINGLET);
    // The target is read after the value ran, as its entry would be.
    if (singlet && m_type.code == MACRO_TYPE_INT) {
        const CIntOperand value(Value(), context);
        const std::int32_t x = OperandReference<IntList>(target, *Target());
        const std::int32_t sum =
            Wrap(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(value.Get()));
        SetSingleValue<IntList>(target, sum);
        return true;
    }
    if (singlet && m_type.code == MACRO_TYPE_REAL) {
        const CRealOperand value(Value(), context);
        const double x = OperandReference<RealList>(target, *Target());
        const double sum = x + value.Get();
        SetSingleValue<RealList>(target, sum);
        return true;
    }
    const MList* value = OperandValue(Value(), context);
    if (!singlet) {
        target->Unite(*value);
        return true;
    }
    switch (m_type.code) {
    case MACRO_TYPE_STRING: {
        CString text = OperandReference<StringList>(target, *Target());
        text += OperandReference<StringList>(value, *Value());
        SetSingleValue<StringList>(target, text);
        break;
    }
    case MACRO_TYPE_POINT: {
        const Point sum = SingleValue<PointList>(target) + SingleValue<PointList>(value);
        SetSingleValue<PointList>(target, sum);
        break;
    }
    default:
        RaiseAtNode();
    }
    return true;
}

namespace {
// A local's initial value computed into a temporary: the temporary's list
// becomes the local's, in place of a copy, where the two may trade. The
// local was made by its block and nothing holds its list yet. False, with
// nothing evaluated, for any other declarator; the caller assigns it.
bool InitialiseLocal(CMacroNode& declarator, CMacroRuntimeContext& context)
{
    if (declarator.Kind() != CMacroNode::ENodeKind::kAssignment)
        return false;
    auto& assignment = static_cast<CMacroAssignmentNode&>(declarator);
    CMacroNode& target = *assignment.Target();
    CMacroNode& value = *assignment.Value();
    // Single numbers are set in place by the assignment itself.
    const std::uint32_t code = value.Type().code;
    if (target.Kind() != CMacroNode::ENodeKind::kVariable || value.IsLeaf() ||
        code == MACRO_TYPE_INT || code == MACRO_TYPE_REAL || code == MACRO_TYPE_BOOL)
        return false;
    auto& variable = static_cast<CMacroVariableNode&>(target);
    CMacroValueStack& stack = context.Stack();
    const CMacroStackEntry* local =
        context.VariableEntry(variable.Symbol(), variable.BindingHint());
    if (!local)
        return false;
    // By index: the entries may move while the value runs.
    const std::int64_t at = local - &stack.Entry(0);
    const std::int64_t before = stack.EntryCount();
    value.Evaluate(context);
    if (stack.EntryCount() == before)
        ThrowMacroRuntimeException(value.SourceName(), value.SourceLine());
    CMacroStackEntry& storage = stack.Entry(at);
    CMacroStackEntry& temporary = stack.Entry(stack.EntryCount() - 1);
    if (CMacroValueStack::Movable(storage, temporary))
        std::swap(storage.list, temporary.list);
    else
        storage.list->Assign(*temporary.list);
    return true;
}
}  // namespace

bool CMacroVariableDeclarationNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroHeightScope mark(context);
    for (CMacroNodePtr& declarator : *m_declarators) {
        CMacroHeightScope declaratorMark(context);
        // A bare variable would only push its list: it needs nothing.
        if (declarator->IsAssignment() && !InitialiseLocal(*declarator, context))
            declarator->Evaluate(context);
    }
    return true;
}

bool CMacroBlockNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroHeightScope mark(context);
    if (m_localsKnown) {
        for (CMacroSymbol* symbol : m_locals)
            context.DeclareLocal(symbol);
    } else {
        for (auto& [name, symbol] : *m_scope)
            if (symbol.kind == MACRO_SYMBOL_LOCAL)
                context.DeclareLocal(&symbol);
    }
    bool result = true;
    for (CMacroNodePtr& statement : *m_statements) {
        CMacroHeightScope statementMark(context);
        result = statement->Evaluate(context);
        if (!result)
            break;
    }
    return result;
}

bool CMacroIfNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroHeightScope mark(context);
    if (CBoolOperand(m_condition, context).Get())
        return m_then->Evaluate(context);
    if (m_else)
        return m_else->Evaluate(context);
    return true;
}

namespace {
bool ConditionHolds(CMacroNodePtr& condition, CMacroRuntimeContext& context)
{
    CMacroHeightScope mark(context);
    return CBoolOperand(condition, context).Get();
}
}  // namespace

namespace {
// The passes of while and do; a do loop runs its body before the first test.
// Each pass is a cancellation point for the host.
bool RunLoop(CMacroNodePtr& condition, CMacroNodePtr& body, CMacroRuntimeContext& context,
             bool testFirst)
{
    CMacroHeightScope mark(context);
    bool result = true;
    bool holds = !testFirst || ConditionHolds(condition, context);
    while (holds && result) {
        context.CheckCancelled();
        CMacroHeightScope pass(context);
        result = body->Evaluate(context);
        if (result)
            holds = ConditionHolds(condition, context);
    }
    return result;
}
}  // namespace

bool CMacroWhileNode::Evaluate(CMacroRuntimeContext& context)
{
    return RunLoop(m_condition, m_body, context, true);
}

bool CMacroDoNode::Evaluate(CMacroRuntimeContext& context)
{
    return RunLoop(m_condition, m_body, context, false);
}

namespace {
template <class TList> void SetToElement(const MList* list, std::uint64_t index, MList* variable)
{
    SetSingleValue<TList>(variable, dynamic_cast<const TList&>(*list).Elements()[index]);
}
}  // namespace

bool CMacroForNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    m_list->Evaluate(context);
    m_variable->Evaluate(context);
    const MList* list = StackOperand(context, 0);
    MList* variable = StackOperand(context, 1);
    // The list object stays the same for the whole loop: its class is checked once.
    if (!list->IsEmpty() && !IsListOfCode(list, m_list->Type().code))
        RaiseAtNode();
    bool result = true;
    // The count is read after every pass: a body that grows the list walks on.
    for (std::uint64_t i = 0; result && i < list->Size(); ++i) {
        context.CheckCancelled();
        switch (m_list->Type().code) {
        case MACRO_TYPE_BOOL:
            SetToElement<BoolList>(list, i, variable);
            break;
        case MACRO_TYPE_INT:
            SetToElement<IntList>(list, i, variable);
            break;
        case MACRO_TYPE_REAL:
            SetToElement<RealList>(list, i, variable);
            break;
        case MACRO_TYPE_ENTITY:
            SetToElement<EntityList>(list, i, variable);
            break;
        case MACRO_TYPE_STRING:
            SetToElement<StringList>(list, i, variable);
            break;
        case MACRO_TYPE_POINT:
            SetToElement<PointList>(list, i, variable);
            break;
        default:
            RaiseAtNode();
        }
        CMacroHeightScope body(context);
        result = m_body->Evaluate(context);
    }
    return result;
}

namespace {
// Whether the entry's list is of the class of the code; a list from the
// code's pool is, without a look at the list.
bool HoldsListOfCode(const CMacroStackEntry& entry, std::uint32_t code)
{
    return (entry.pool != 0 && entry.pool == code) || IsListOfCode(entry.list, code);
}

// A function returning one of its own locals or value parameters: that
// storage goes with the call, so its list can become the result instead of
// being copied into it. False, with nothing done, where it cannot.
bool ReturnLocalList(CMacroNode& value, CMacroRuntimeContext& context,
                     CMacroStackEntry& resultEntry)
{
    if (value.Kind() != CMacroNode::ENodeKind::kVariable)
        return false;
    auto& variable = static_cast<CMacroVariableNode&>(value);
    CMacroStackEntry* local = context.VariableEntry(variable.Symbol(), variable.BindingHint());
    if (!local || !CMacroValueStack::Movable(*local, resultEntry))
        return false;
    std::swap(resultEntry.list, local->list);
    return true;
}
}  // namespace

bool CMacroReturnNode::Evaluate(CMacroRuntimeContext& context)
{
    if (!m_value)
        return false;
    CMacroValueStack& stack = context.Stack();
    if (m_type.code != MACRO_TYPE_VOID && m_value->Kind() == ENodeKind::kVariable &&
        !stack.ResultIndices().empty()) {
        CMacroStackEntry& resultEntry = stack.Entry(stack.ResultIndices().back());
        if (HoldsListOfCode(resultEntry, m_type.code) &&
            ReturnLocalList(*m_value, context, resultEntry))
            return false;
    }
    m_value->Evaluate(context);
    if (m_type.code != MACRO_TYPE_VOID) {
        if (stack.ResultIndices().empty())
            RaiseAtNode();
        CMacroStackEntry& resultEntry = stack.Entry(stack.ResultIndices().back());
        MList* result = resultEntry.list;
        if (!HoldsListOfCode(resultEntry, m_type.code))
            RaiseAtNode();
        CMacroStackEntry& value = stack.Entry(stack.EntryCount() - 1);
        // A computed value goes back to its pool with the statement: its
        // list can become the result instead of being copied into it.
        if (CMacroValueStack::Exchangeable(value, resultEntry))
            std::swap(resultEntry.list, value.list);
        else
            result->Assign(*value.list);
    }
    return false;
}
