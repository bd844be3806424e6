// Evaluation of the syntax-tree nodes on a run context's value stack; the
// checks live beside the node classes in SyntaxTree.cpp.
#include <climits>
#include <cmath>
#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Macro/SyntaxTree.h"
#include "Platform/Utf16.h"

namespace {
using Point = Cxyz<double>;

bool BoolValue(const MList* list)
{
    return SingleValue<BoolList>(list);
}

std::int32_t IntValue(const MList* list)
{
    return SingleValue<IntList>(list);
}

double RealValue(const MList* list)
{
    return SingleValue<RealList>(list);
}

MList* StackOperand(CMacroRuntimeContext& context, std::int64_t index)
{
    CMacroValueStack& stack = context.Stack();
    return stack.Entry(stack.Base() + index).list;
}

// An operand's value list, inside the caller's mark: a variable's or a
// literal's own list is read where it is, with no entry pushed and popped;
// any other operand is evaluated and leaves its value on top of the stack.
// The list is the one the entry would have held, so aliasing is as before.
MList* OperandValue(CMacroNodePtr& operand, CMacroRuntimeContext& context)
{
    if (MList* list = operand->ValueInPlace(context))
        return list;
    CMacroValueStack& stack = context.Stack();
    const std::int64_t before = stack.EntryCount();
    operand->Evaluate(context);
    // A value that left no entry (a void call the check let through) has none.
    if (stack.EntryCount() == before)
        ThrowMacroRuntimeException(operand->SourceName(), operand->SourceLine());
    return stack.Entry(stack.EntryCount() - 1).list;
}

// Ints wrap around on overflow: the arithmetic is done unsigned.
std::int32_t Wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

template <class T> int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Strings order by their UTF-16 code units, as the stored text does.
int StringOrder(const CString& a, const CString& b)
{
    return Order(ToUtf16(a), ToUtf16(b));
}

// A checked conversion of a real to an int: truncated toward zero, and the
// run-time error at the node for NaN or a value outside the int range.
bool RealToInt(double value, std::int32_t& result)
{
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
        return false;
    result = static_cast<std::int32_t>(value);
    return true;
}
}  // namespace

// The result entry of an expression: a fresh list of the node's own code.
static MList* PushResult(CMacroRuntimeContext& context, const CMacroType& type,
                         const CMacroNode& node)
{
    CMacroValueStack& stack = context.Stack();
    MList* list = stack.Take(type.code, false);
    if (!list)
        ThrowMacroRuntimeException(node.SourceName(), node.SourceLine());
    stack.PushList(list, true);
    return list;
}

MList* CMacroNode::ValueInPlace(CMacroRuntimeContext&)
{
    return nullptr;
}

MList* CMacroVariableNode::ValueInPlace(CMacroRuntimeContext& context)
{
    return context.GetVariableList(m_symbol);
}

MList* CMacroLiteralNode::ValueInPlace(CMacroRuntimeContext&)
{
    return m_value.get();
}

bool CMacroVariableNode::Evaluate(CMacroRuntimeContext& context)
{
    bool constant = false;
    MList* list = context.GetVariableList(m_symbol, constant);
    if (constant)
        context.Stack().PushConstant(list);
    else
        context.Stack().PushList(list, false);
    return true;
}

// The literal's own list, marked constant: a call that binds it to a
// reference it may write gets a copy, so the literal keeps its value.
bool CMacroLiteralNode::Evaluate(CMacroRuntimeContext& context)
{
    context.Stack().PushConstant(m_value.get());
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
    CMacroMarkScope arguments(context);
    for (CMacroNodePtr& argument : *m_arguments)
        argument->Evaluate(context);
    CMacroMarkScope call(context);
    if (!context.CallFunctionById(m_function->id))
        RaiseAtNode();
    return true;
}

bool CMacroUnaryOperationNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    const MList* operand = OperandValue(m_operand, context);
    switch (m_type.code) {
    case MACRO_TYPE_INT:
        SetSingleValue<IntList>(result, IntOp(IntValue(operand)));
        break;
    case MACRO_TYPE_REAL:
        SetSingleValue<RealList>(result, RealOp(RealValue(operand)));
        break;
    default:
        RaiseAtNode();
    }
    return true;
}

double CMacroMinusNode::RealOp(double a) const
{
    return -a;
}

std::int32_t CMacroMinusNode::IntOp(std::int32_t a) const
{
    return Wrap(0u - static_cast<std::uint32_t>(a));
}

bool CMacroNotNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    SetSingleValue<BoolList>(result, !BoolValue(OperandValue(m_operand, context)));
    return true;
}

namespace {
// And and or: the right operand runs only when the left does not decide.
bool EvaluateLogical(CMacroNode& node, CMacroOperands& operands, CMacroRuntimeContext& context,
                     bool isAnd)
{
    MList* result = PushResult(context, node.Type(), node);
    CMacroMarkScope mark(context);
    bool value = false;
    {
        CMacroMarkScope left(context);
        value = BoolValue(OperandValue(operands.Left(), context));
    }
    if (value == isAnd) {
        CMacroMarkScope right(context);
        value = BoolValue(OperandValue(operands.Right(), context));
    }
    SetSingleValue<BoolList>(result, value);
    return true;
}
}  // namespace

bool CMacroAndNode::Evaluate(CMacroRuntimeContext& context)
{
    return EvaluateLogical(*this, *this, context, true);
}

bool CMacroOrNode::Evaluate(CMacroRuntimeContext& context)
{
    return EvaluateLogical(*this, *this, context, false);
}

bool CMacroBinaryConditionNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    const MList* a = OperandValue(m_left, context);
    const MList* b = OperandValue(m_right, context);
    bool holds = false;
    switch (m_left->Type().code) {
    case MACRO_TYPE_BOOL:
        holds = Holds(Order<int>(BoolValue(a), BoolValue(b)));
        break;
    case MACRO_TYPE_INT:
        holds = Holds(Order(IntValue(a), IntValue(b)));
        break;
    case MACRO_TYPE_REAL: {
        // Exact, and a NaN is unordered: only != holds.
        const double x = RealValue(a);
        const double y = RealValue(b);
        if (std::isnan(x) || std::isnan(y))
            holds = IsEquality() && Holds(1);
        else
            holds = Holds(Order(x, y));
        break;
    }
    case MACRO_TYPE_ENTITY:
        holds = Holds(Order(SingleValue<EntityList>(a), SingleValue<EntityList>(b)));
        break;
    case MACRO_TYPE_STRING:
        holds = Holds(StringOrder(SingleValue<StringList>(a), SingleValue<StringList>(b)));
        break;
    case MACRO_TYPE_POINT: {
        const Point p = SingleValue<PointList>(a);
        const Point q = SingleValue<PointList>(b);
        holds = IsEquality() && Holds(p == q ? 0 : 1);
        break;
    }
    default:
        RaiseAtNode();
    }
    SetSingleValue<BoolList>(result, holds);
    return true;
}

bool CMacroBinaryOperationNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    const MList* a = OperandValue(m_left, context);
    const MList* b = OperandValue(m_right, context);
    switch (m_type.code) {
    case MACRO_TYPE_INT:
        SetSingleValue<IntList>(result, IntOp(IntValue(a), IntValue(b)));
        break;
    case MACRO_TYPE_REAL:
        SetSingleValue<RealList>(result, RealOp(RealValue(a), RealValue(b)));
        break;
    case MACRO_TYPE_STRING:
        SetSingleValue<StringList>(
            result, StringOp(SingleValue<StringList>(a), SingleValue<StringList>(b)));
        break;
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
    return a + b;
}

std::int32_t CMacroAddNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

Point CMacroSubtractNode::PointOp(const Point& a, const Point& b) const
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double CMacroSubtractNode::RealOp(double a, double b) const
{
    return a - b;
}

std::int32_t CMacroSubtractNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Wrap(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

Point CMacroMultiplyNode::PointScalarOp(const Point& a, double s) const
{
    return {a.x * s, a.y * s, a.z * s};
}

double CMacroMultiplyNode::RealOp(double a, double b) const
{
    return a * b;
}

std::int32_t CMacroMultiplyNode::IntOp(std::int32_t a, std::int32_t b) const
{
    return Wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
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
    if (b == 0.0 || std::isnan(b))
        RaiseAtNode();
    return a / b;
}

// The smallest int divided by -1 has no int quotient: it is refused like a
// division by 0.
std::int32_t CMacroDivideNode::IntOp(std::int32_t a, std::int32_t b) const
{
    if (b == 0 || (a == INT_MIN && b == -1))
        RaiseAtNode();
    return a / b;
}

std::int32_t CMacroModulusNode::IntOp(std::int32_t a, std::int32_t b) const
{
    if (b == 0 || (a == INT_MIN && b == -1))
        RaiseAtNode();
    return a % b;
}

bool CMacroConditionalNode::Evaluate(CMacroRuntimeContext& context)
{
    MList* result = PushResult(context, m_type, *this);
    CMacroMarkScope mark(context);
    CMacroNodePtr& chosen = BoolValue(OperandValue(m_condition, context)) ? m_then : m_else;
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
    const MList* source = StackOperand(context, 0);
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
    return true;
}

// Assigning a list to itself keeps it: the list operations see the alias.
bool CMacroAssignmentNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    MList* target = OperandValue(m_target, context);
    target->Assign(*OperandValue(m_value, context));
    return true;
}

bool CMacroDripAssignmentNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    MList* target = OperandValue(Target(), context);
    const MList* value = OperandValue(Value(), context);
    if (!m_type.Has(MACRO_FLAG_SINGLET)) {
        target->Unite(*value);
        return true;
    }
    switch (m_type.code) {
    case MACRO_TYPE_INT: {
        const std::int32_t sum = Wrap(static_cast<std::uint32_t>(IntValue(target)) +
                                      static_cast<std::uint32_t>(IntValue(value)));
        SetSingleValue<IntList>(target, sum);
        break;
    }
    case MACRO_TYPE_REAL: {
        const double sum = RealValue(target) + RealValue(value);
        SetSingleValue<RealList>(target, sum);
        break;
    }
    case MACRO_TYPE_STRING: {
        const CString text = SingleValue<StringList>(target) + SingleValue<StringList>(value);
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

bool CMacroVariableDeclarationNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    for (CMacroNodePtr& declarator : *m_declarators) {
        CMacroMarkScope declaratorMark(context);
        // A bare variable would only push its list: it needs nothing.
        if (dynamic_cast<CMacroAssignmentNode*>(declarator.get()))
            declarator->Evaluate(context);
    }
    return true;
}

bool CMacroBlockNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    for (auto& [name, symbol] : *m_scope)
        if (symbol.kind == MACRO_SYMBOL_LOCAL)
            context.DeclareLocal(&symbol);
    bool result = true;
    for (CMacroNodePtr& statement : *m_statements) {
        CMacroMarkScope statementMark(context);
        result = statement->Evaluate(context);
        if (!result)
            break;
    }
    return result;
}

bool CMacroIfNode::Evaluate(CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    if (BoolValue(OperandValue(m_condition, context)))
        return m_then->Evaluate(context);
    if (m_else)
        return m_else->Evaluate(context);
    return true;
}

namespace {
bool ConditionHolds(CMacroNodePtr& condition, CMacroRuntimeContext& context)
{
    CMacroMarkScope mark(context);
    return BoolValue(OperandValue(condition, context));
}
}  // namespace

namespace {
// The passes of while and do; a do loop runs its body before the first test.
// Each pass is a cancellation point for the host.
bool RunLoop(CMacroNodePtr& condition, CMacroNodePtr& body, CMacroRuntimeContext& context,
             bool testFirst)
{
    CMacroMarkScope mark(context);
    bool result = true;
    bool holds = !testFirst || ConditionHolds(condition, context);
    while (holds && result) {
        context.CheckCancelled();
        CMacroMarkScope pass(context);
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
        CMacroMarkScope body(context);
        result = m_body->Evaluate(context);
    }
    return result;
}

bool CMacroReturnNode::Evaluate(CMacroRuntimeContext& context)
{
    if (!m_value)
        return false;
    m_value->Evaluate(context);
    if (m_type.code != MACRO_TYPE_VOID) {
        CMacroValueStack& stack = context.Stack();
        if (stack.ResultIndices().empty())
            RaiseAtNode();
        MList* result = stack.Entry(stack.ResultIndices().back()).list;
        if (!IsListOfCode(result, m_type.code))
            RaiseAtNode();
        result->Assign(*stack.Entry(stack.EntryCount() - 1).list);
    }
    return false;
}
