#include "Macro/MacroSlotBody.h"

#include <array>
#include <cmath>
#include <map>
#include <type_traits>
#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroOperators.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Macro/SyntaxTree.h"

using namespace MacroOperators;

namespace MacroSlots {
// One variable's storage. A variable that was never assigned, or was
// assigned an empty value, holds nothing: set is false, as its list would
// be empty.
struct SSlot
{
    std::int32_t i = 0;
    double r = 0.0;
    bool b = false;
    bool set = false;
};

struct SFrame
{
    SSlot* slots;
    CMacroRuntimeContext& context;
};

template <class T> T& SlotValue(SSlot& slot)
{
    if constexpr (std::is_same_v<T, bool>)
        return slot.b;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return slot.i;
    else
        return slot.r;
}

// Where a run-time error at a node is reported.
struct SLocation
{
    const char* sourceName = nullptr;
    std::int32_t line = 0;

    explicit SLocation(const CMacroNode& node)
        : sourceName(node.SourceName()), line(node.SourceLine())
    {
    }
    [[noreturn]] void Raise() const { ThrowMacroRuntimeException(sourceName, line); }
};

// The single-value rule of operands, without a location.
[[noreturn]] void RaiseNotSingle()
{
    ThrowMacroRuntimeException(nullptr, 0);
}

// An expression of a bool, int or real value. set answers whether there is
// a value: a variable that holds none, or a branch or conversion of one,
// passes that on to whatever reads it, which decides, as the tree walk's
// reader of the list would, whether that is an error. Operators always make
// a value or raise.
class CExpression
{
public:
    virtual ~CExpression() = default;
    virtual std::int32_t Int(SFrame& frame, bool& set) const;
    virtual double Real(SFrame& frame, bool& set) const;
    virtual bool Bool(SFrame& frame, bool& set) const;
};

std::int32_t CExpression::Int(SFrame&, bool&) const
{
    RaiseNotSingle();
}

double CExpression::Real(SFrame&, bool&) const
{
    RaiseNotSingle();
}

bool CExpression::Bool(SFrame&, bool&) const
{
    RaiseNotSingle();
}

template <class T> T Evaluate(const CExpression& expression, SFrame& frame, bool& set)
{
    if constexpr (std::is_same_v<T, bool>)
        return expression.Bool(frame, set);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return expression.Int(frame, set);
    else
        return expression.Real(frame, set);
}

// An operand: a slot and a constant are read in place, with no call; only
// a computed operand runs its expression.
template <class T> struct SOperand
{
    using TValue = T;
    enum class EKind : std::uint8_t
    {
        kSlot,
        kConstant,
        kExpression,
    };
    EKind kind = EKind::kConstant;
    std::uint32_t slot = 0;
    T constant{};
    std::unique_ptr<CExpression> expression;

    [[gnu::always_inline]] T Read(SFrame& frame, bool& set) const
    {
        switch (kind) {
        case EKind::kSlot: {
            SSlot& s = frame.slots[slot];
            set = s.set;
            return SlotValue<T>(s);
        }
        case EKind::kConstant:
            set = true;
            return constant;
        default:
            return Evaluate<T>(*expression, frame, set);
        }
    }
    // The value an operator reads: there must be one.
    [[gnu::always_inline]] T Value(SFrame& frame) const
    {
        bool set = false;
        const T value = Read(frame, set);
        if (!set)
            RaiseNotSingle();
        return value;
    }
};

// An expression of one type; the computation, TDerived::Value, is called
// directly, so an expression costs one virtual call.
template <class TDerived, class T> class CTypedExpression : public CExpression
{
public:
    std::int32_t Int(SFrame& frame, bool& set) const final
    {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return static_cast<const TDerived*>(this)->Value(frame, set);
        else
            return CExpression::Int(frame, set);
    }
    double Real(SFrame& frame, bool& set) const final
    {
        if constexpr (std::is_same_v<T, double>)
            return static_cast<const TDerived*>(this)->Value(frame, set);
        else
            return CExpression::Real(frame, set);
    }
    bool Bool(SFrame& frame, bool& set) const final
    {
        if constexpr (std::is_same_v<T, bool>)
            return static_cast<const TDerived*>(this)->Value(frame, set);
        else
            return CExpression::Bool(frame, set);
    }
};

// Both operands run, left first, before either is read, as the tree walk
// reads its operand lists only once both are on the stack.
template <class TOp, class T>
[[gnu::always_inline]] inline T Arithmetic(const SOperand<T>& a, const SOperand<T>& b,
                                           SFrame& frame, const SLocation& at)
{
    bool setA = false;
    bool setB = false;
    const T x = a.Read(frame, setA);
    const T y = b.Read(frame, setB);
    if (!setA || !setB)
        RaiseNotSingle();
    T result{};
    if (!TOp::Apply(x, y, result))
        at.Raise();
    return result;
}

template <class TOp, class T>
class CArithmetic final : public CTypedExpression<CArithmetic<TOp, T>, T>
{
public:
    CArithmetic(SOperand<T> a, SOperand<T> b, const CMacroNode& node)
        : m_a(std::move(a)), m_b(std::move(b)), m_at(node)
    {
    }

    T Value(SFrame& frame, bool& set) const
    {
        set = true;
        return Arithmetic<TOp>(m_a, m_b, frame, m_at);
    }

private:
    SOperand<T> m_a;
    SOperand<T> m_b;
    SLocation m_at;
};

template <class T> class CNegation final : public CTypedExpression<CNegation<T>, T>
{
public:
    explicit CNegation(SOperand<T> operand) : m_operand(std::move(operand)) {}

    T Value(SFrame& frame, bool& set) const
    {
        const T x = m_operand.Value(frame);
        set = true;
        if constexpr (std::is_same_v<T, std::int32_t>)
            return Wrap(0u - static_cast<std::uint32_t>(x));
        else
            return -x;
    }

private:
    SOperand<T> m_operand;
};

enum class ECompare : std::uint8_t
{
    kEqual,
    kNotEqual,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
};

template <ECompare TCompare> bool Holds(int order)
{
    switch (TCompare) {
    case ECompare::kEqual:
        return order == 0;
    case ECompare::kNotEqual:
        return order != 0;
    case ECompare::kLess:
        return order < 0;
    case ECompare::kLessEqual:
        return order <= 0;
    case ECompare::kGreater:
        return order > 0;
    default:
        return order >= 0;
    }
}

template <ECompare TCompare, class T>
[[gnu::always_inline]] inline bool Compare(const SOperand<T>& a, const SOperand<T>& b,
                                           SFrame& frame)
{
    bool setA = false;
    bool setB = false;
    const T x = a.Read(frame, setA);
    const T y = b.Read(frame, setB);
    if (!setA || !setB)
        RaiseNotSingle();
    if constexpr (std::is_same_v<T, double>) {
        // Exact, and a NaN is unordered: only != holds.
        if (std::isnan(x) || std::isnan(y))
            return TCompare == ECompare::kNotEqual;
        return Holds<TCompare>(Order(x, y));
    } else {
        return Holds<TCompare>(Order(static_cast<int>(x), static_cast<int>(y)));
    }
}

template <ECompare TCompare, class T>
class CComparison final : public CTypedExpression<CComparison<TCompare, T>, bool>
{
public:
    CComparison(SOperand<T> a, SOperand<T> b) : m_a(std::move(a)), m_b(std::move(b)) {}

    bool Value(SFrame& frame, bool& set) const
    {
        set = true;
        return Compare<TCompare>(m_a, m_b, frame);
    }

private:
    SOperand<T> m_a;
    SOperand<T> m_b;
};

class CNot final : public CTypedExpression<CNot, bool>
{
public:
    explicit CNot(SOperand<bool> operand) : m_operand(std::move(operand)) {}

    bool Value(SFrame& frame, bool& set) const
    {
        set = true;
        return !m_operand.Value(frame);
    }

private:
    SOperand<bool> m_operand;
};

// The right operand runs only when the left does not decide.
template <bool TIsAnd> class CLogical final : public CTypedExpression<CLogical<TIsAnd>, bool>
{
public:
    CLogical(SOperand<bool> a, SOperand<bool> b) : m_a(std::move(a)), m_b(std::move(b)) {}

    bool Value(SFrame& frame, bool& set) const
    {
        set = true;
        const bool value = m_a.Value(frame);
        if (value != TIsAnd)
            return value;
        return m_b.Value(frame);
    }

private:
    SOperand<bool> m_a;
    SOperand<bool> m_b;
};

// Only the chosen value runs; whether it holds a value passes on.
template <class T> class CConditional final : public CTypedExpression<CConditional<T>, T>
{
public:
    CConditional(SOperand<bool> condition, SOperand<T> a, SOperand<T> b)
        : m_condition(std::move(condition)), m_a(std::move(a)), m_b(std::move(b))
    {
    }

    T Value(SFrame& frame, bool& set) const
    {
        return m_condition.Value(frame) ? m_a.Read(frame, set) : m_b.Read(frame, set);
    }

private:
    SOperand<bool> m_condition;
    SOperand<T> m_a;
    SOperand<T> m_b;
};

// An operand without a value converts into none; a real with no int value
// raises at the conversion.
template <class TFrom, class TTo>
class CConversion final : public CTypedExpression<CConversion<TFrom, TTo>, TTo>
{
public:
    CConversion(SOperand<TFrom> operand, const CMacroNode& node)
        : m_operand(std::move(operand)), m_at(node)
    {
    }

    TTo Value(SFrame& frame, bool& set) const
    {
        const TFrom value = m_operand.Read(frame, set);
        if (!set)
            return TTo{};
        TTo converted{};
        if (!ConvertValue(value, converted))
            m_at.Raise();
        return converted;
    }

private:
    SOperand<TFrom> m_operand;
    SLocation m_at;
};

// A statement: true to go on, false after a return.
class CStatement
{
public:
    virtual ~CStatement() = default;
    virtual bool Run(SFrame& frame) const = 0;
};

using CStatementPtr = std::unique_ptr<CStatement>;

// target "=" value: the target takes the value, or holds none when the
// value has none. With TAdd, target "+=" value on a singlet int or real:
// the target is read after the value ran, and both must hold one.
template <class T, bool TAdd> class CAssignment final : public CStatement
{
public:
    CAssignment(std::uint32_t target, SOperand<T> value)
        : m_target(target), m_value(std::move(value))
    {
    }
    bool Run(SFrame& frame) const override
    {
        bool set = false;
        const T value = m_value.Read(frame, set);
        SSlot& target = frame.slots[m_target];
        if constexpr (TAdd) {
            if (!target.set || !set)
                RaiseNotSingle();
            SAdd::Apply(SlotValue<T>(target), value, SlotValue<T>(target));
        } else {
            SlotValue<T>(target) = value;
            target.set = set;
        }
        return true;
    }

private:
    std::uint32_t m_target;
    SOperand<T> m_value;
};

// target "=" a op b, the most frequent statement of a loop, in one step.
template <class TOp, class T> class CArithmeticAssignment final : public CStatement
{
public:
    CArithmeticAssignment(std::uint32_t target, SOperand<T> a, SOperand<T> b,
                          const CMacroNode& node)
        : m_target(target), m_a(std::move(a)), m_b(std::move(b)), m_at(node)
    {
    }
    bool Run(SFrame& frame) const override
    {
        const T value = Arithmetic<TOp>(m_a, m_b, frame, m_at);
        SSlot& target = frame.slots[m_target];
        SlotValue<T>(target) = value;
        target.set = true;
        return true;
    }

private:
    std::uint32_t m_target;
    SOperand<T> m_a;
    SOperand<T> m_b;
    SLocation m_at;
};

// An expression evaluated for what it may raise; its value is dropped.
template <class T> class CExpressionStatement final : public CStatement
{
public:
    explicit CExpressionStatement(SOperand<T> value) : m_value(std::move(value)) {}
    bool Run(SFrame& frame) const override
    {
        bool set = false;
        m_value.Read(frame, set);
        return true;
    }

private:
    SOperand<T> m_value;
};

// The statements in order, up to the first that returns. A block's locals
// hold nothing at every entry.
class CSequence final : public CStatement
{
public:
    bool Run(SFrame& frame) const override
    {
        for (const std::uint32_t slot : m_locals)
            frame.slots[slot].set = false;
        for (const CStatementPtr& statement : m_statements)
            if (!statement->Run(frame))
                return false;
        return true;
    }

    std::vector<std::uint32_t> m_locals;
    std::vector<CStatementPtr> m_statements;
};

class CIf final : public CStatement
{
public:
    CIf(SOperand<bool> condition, CStatementPtr then, CStatementPtr otherwise)
        : m_condition(std::move(condition)), m_then(std::move(then)), m_else(std::move(otherwise))
    {
    }
    bool Run(SFrame& frame) const override
    {
        if (m_condition.Value(frame))
            return m_then->Run(frame);
        if (m_else)
            return m_else->Run(frame);
        return true;
    }

private:
    SOperand<bool> m_condition;
    CStatementPtr m_then;
    CStatementPtr m_else;  // null without else
};

// A loop's condition: a bool operand, or a comparison tested in place.
struct SBoolCondition
{
    SOperand<bool> operand;
    bool Holds(SFrame& frame) const { return operand.Value(frame); }
};

template <ECompare TCompare, class T> struct SComparisonCondition
{
    SOperand<T> a;
    SOperand<T> b;
    bool Holds(SFrame& frame) const { return Compare<TCompare>(a, b, frame); }
};

// while and do; a do loop runs its body before the first test. Each pass is
// a cancellation point for the host. A block body runs in place, as a
// sequence of its own.
template <class TCondition> class CLoop final : public CStatement
{
public:
    CLoop(TCondition condition, CStatementPtr body, bool testFirst)
        : m_condition(std::move(condition)), m_testFirst(testFirst)
    {
        if (auto* sequence = dynamic_cast<CSequence*>(body.get())) {
            m_body.m_locals = std::move(sequence->m_locals);
            m_body.m_statements = std::move(sequence->m_statements);
        } else
            m_body.m_statements.push_back(std::move(body));
    }
    bool Run(SFrame& frame) const override
    {
        bool result = true;
        bool holds = !m_testFirst || m_condition.Holds(frame);
        while (holds && result) {
            frame.context.CheckCancelled();
            result = m_body.CSequence::Run(frame);
            if (result)
                holds = m_condition.Holds(frame);
        }
        return result;
    }

private:
    TCondition m_condition;
    CSequence m_body;
    bool m_testFirst;
};

// return [value]: the value goes into the call's result list.
template <class T, class TList> class CReturn final : public CStatement
{
public:
    CReturn(SOperand<T> value, std::uint32_t code, const CMacroNode& node)
        : m_value(std::move(value)), m_code(code), m_at(node)
    {
    }
    bool Run(SFrame& frame) const override
    {
        bool set = false;
        const T value = m_value.Read(frame, set);
        CMacroValueStack& stack = frame.context.Stack();
        if (stack.ResultIndices().empty())
            m_at.Raise();
        MList* result = stack.Entry(stack.ResultIndices().back()).list;
        if (!IsListOfCode(result, m_code))
            m_at.Raise();
        TList* typed = ExactList<TList>(result);
        if (set)
            typed->SetSingle(value);
        else
            typed->Clear();
        return false;
    }

private:
    SOperand<T> m_value;
    std::uint32_t m_code;
    SLocation m_at;
};

// return ";", and a value returned from a void function, which is only
// evaluated.
template <class T> class CReturnNothing final : public CStatement
{
public:
    CReturnNothing() = default;
    explicit CReturnNothing(SOperand<T> value) : m_value(std::move(value)), m_hasValue(true) {}
    bool Run(SFrame& frame) const override
    {
        if (m_hasValue) {
            bool set = false;
            m_value.Read(frame, set);
        }
        return false;
    }

private:
    SOperand<T> m_value;
    bool m_hasValue = false;
};

// Turns the checked tree of one function into statements on slots; every
// method answers null (or false) for a construct it does not take.
class CCompiler
{
public:
    // A slot for a singlet bool, int or real variable; false for any other.
    bool AddSlot(const CMacroSymbol& symbol)
    {
        if (!IsSlotType(symbol.type) || symbol.type.Has(MACRO_FLAG_REFERENCE))
            return false;
        m_slots[&symbol] = {m_slotCount++, symbol.type.code};
        return true;
    }
    std::uint32_t SlotCount() const { return m_slotCount; }
    std::uint32_t SlotOf(const CMacroSymbol& symbol) const { return m_slots.at(&symbol).slot; }

    CStatementPtr Statement(const CMacroNode& node);

private:
    struct SSlotInfo
    {
        std::uint32_t slot;
        std::uint32_t code;
    };

    static bool IsSlotCode(std::uint32_t code)
    {
        return code == MACRO_TYPE_BOOL || code == MACRO_TYPE_INT || code == MACRO_TYPE_REAL;
    }
    static bool IsSlotType(const CMacroType& type)
    {
        return IsSlotCode(type.code) && type.Has(MACRO_FLAG_SINGLET);
    }

    template <class T> static constexpr std::uint32_t CodeOf()
    {
        if constexpr (std::is_same_v<T, bool>)
            return MACRO_TYPE_BOOL;
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return MACRO_TYPE_INT;
        else
            return MACRO_TYPE_REAL;
    }

    template <class T> bool Operand(const CMacroNode& node, SOperand<T>& operand);
    template <class T> std::unique_ptr<CExpression> Expression(const CMacroNode& node);
    // make(operator, a, b) for an arithmetic node of T; null for another node.
    template <class T, class TResult, class TMake>
    TResult WithArithmetic(const CMacroNode& node, TMake make);
    // make(comparison tag, a, b) for a comparison of bool, int or real
    // operands; null for another node.
    template <class TResult, class TMake>
    TResult WithComparison(const CMacroNode& node, TMake make);
    template <class T> std::unique_ptr<CExpression> Conversion(const CMacroConversionNode& node);
    template <class T> CStatementPtr TypedStatement(const CMacroNode& node);
    CStatementPtr Loop(const CMacroLoop& node, bool testFirst);
    CStatementPtr Assignment(const CMacroAssignmentNode& node);
    CStatementPtr Block(const CMacroBlockNode& node);
    CStatementPtr Return(const CMacroReturnNode& node);

    std::map<const CMacroSymbol*, SSlotInfo> m_slots;
    std::uint32_t m_slotCount = 0;
};

template <class T> bool CCompiler::Operand(const CMacroNode& node, SOperand<T>& operand)
{
    constexpr std::uint32_t code = CodeOf<T>();
    if (node.Type().code != code)
        return false;
    if (const auto* variable = dynamic_cast<const CMacroVariableNode*>(&node)) {
        const auto found = m_slots.find(variable->Symbol());
        if (found == m_slots.end() || found->second.code != code)
            return false;
        operand.kind = SOperand<T>::EKind::kSlot;
        operand.slot = found->second.slot;
        return true;
    }
    if (const auto* literal = dynamic_cast<const CMacroLiteralNode*>(&node)) {
        const MList* value = &literal->Value();
        if constexpr (std::is_same_v<T, bool>)
            value = literal->Bools();
        else if constexpr (std::is_same_v<T, std::int32_t>)
            value = literal->Ints();
        else
            value = literal->Reals();
        using TList = std::conditional_t<
            std::is_same_v<T, bool>, BoolList,
            std::conditional_t<std::is_same_v<T, std::int32_t>, IntList, RealList>>;
        const TList* typed = ExactList<TList>(value);
        if (!typed || typed->Size() != 1)
            return false;
        operand.kind = SOperand<T>::EKind::kConstant;
        operand.constant = typed->Elements().front();
        return true;
    }
    operand.expression = Expression<T>(node);
    operand.kind = SOperand<T>::EKind::kExpression;
    return operand.expression != nullptr;
}

template <class T, class TResult, class TMake>
TResult CCompiler::WithArithmetic(const CMacroNode& node, TMake make)
{
    const auto* operands = dynamic_cast<const CMacroBinaryOperationNode*>(&node);
    if (!operands || !IsSlotType(node.Type()) || node.Type().code != CodeOf<T>())
        return nullptr;
    SOperand<T> a;
    SOperand<T> b;
    if (!Operand(operands->Left(), a) || !Operand(operands->Right(), b))
        return nullptr;
    if (dynamic_cast<const CMacroAddNode*>(&node))
        return make(SAdd{}, std::move(a), std::move(b));
    if (dynamic_cast<const CMacroSubtractNode*>(&node))
        return make(SSubtract{}, std::move(a), std::move(b));
    if (dynamic_cast<const CMacroMultiplyNode*>(&node))
        return make(SMultiply{}, std::move(a), std::move(b));
    if (dynamic_cast<const CMacroDivideNode*>(&node))
        return make(SDivide{}, std::move(a), std::move(b));
    if (dynamic_cast<const CMacroModulusNode*>(&node))
        return make(SModulus{}, std::move(a), std::move(b));
    return nullptr;
}

template <class TResult, class TMake>
TResult CCompiler::WithComparison(const CMacroNode& node, TMake make)
{
    const auto* comparison = dynamic_cast<const CMacroBinaryConditionNode*>(&node);
    if (!comparison || comparison->Left().Type().code != comparison->Right().Type().code)
        return nullptr;
    const auto typed = [&](auto type) -> TResult {
        using T = decltype(type);
        SOperand<T> a;
        SOperand<T> b;
        if (!Operand(comparison->Left(), a) || !Operand(comparison->Right(), b))
            return nullptr;
        const auto as = [&](auto compare) -> TResult {
            return make(compare, std::move(a), std::move(b));
        };
        using E = ECompare;
        if (dynamic_cast<const CMacroEqualToNode*>(&node))
            return as(std::integral_constant<E, E::kEqual>{});
        if (dynamic_cast<const CMacroNotEqualToNode*>(&node))
            return as(std::integral_constant<E, E::kNotEqual>{});
        if (dynamic_cast<const CMacroLessThanNode*>(&node))
            return as(std::integral_constant<E, E::kLess>{});
        if (dynamic_cast<const CMacroLessThanEqualToNode*>(&node))
            return as(std::integral_constant<E, E::kLessEqual>{});
        if (dynamic_cast<const CMacroGreaterThanNode*>(&node))
            return as(std::integral_constant<E, E::kGreater>{});
        if (dynamic_cast<const CMacroGreaterThanEqualToNode*>(&node))
            return as(std::integral_constant<E, E::kGreaterEqual>{});
        return nullptr;
    };
    switch (comparison->Left().Type().code) {
    case MACRO_TYPE_BOOL:
        return typed(bool{});
    case MACRO_TYPE_INT:
        return typed(std::int32_t{});
    case MACRO_TYPE_REAL:
        return typed(double{});
    default:
        return nullptr;
    }
}

template <class T>
std::unique_ptr<CExpression> CCompiler::Conversion(const CMacroConversionNode& node)
{
    if (!IsSlotType(node.Target()))
        return nullptr;
    const auto from = [&](auto source) -> std::unique_ptr<CExpression> {
        using TFrom = decltype(source);
        SOperand<TFrom> operand;
        if (!Operand(node.Operand(), operand))
            return nullptr;
        return std::make_unique<CConversion<TFrom, T>>(std::move(operand), node);
    };
    switch (node.Operand().Type().code) {
    case MACRO_TYPE_BOOL:
        return from(bool{});
    case MACRO_TYPE_INT:
        return from(std::int32_t{});
    case MACRO_TYPE_REAL:
        return from(double{});
    default:
        return nullptr;
    }
}

template <class T> std::unique_ptr<CExpression> CCompiler::Expression(const CMacroNode& node)
{
    if (!IsSlotType(node.Type()) || node.Type().code != CodeOf<T>())
        return nullptr;
    using CExpressionPtr = std::unique_ptr<CExpression>;
    if constexpr (!std::is_same_v<T, bool>) {
        if (dynamic_cast<const CMacroBinaryOperationNode*>(&node))
            return WithArithmetic<T, CExpressionPtr>(
                node, [&](auto op, SOperand<T> a, SOperand<T> b) -> CExpressionPtr {
                    return std::make_unique<CArithmetic<decltype(op), T>>(std::move(a),
                                                                          std::move(b), node);
                });
        if (const auto* minus = dynamic_cast<const CMacroMinusNode*>(&node)) {
            SOperand<T> operand;
            if (!Operand(minus->Operand(), operand))
                return nullptr;
            return std::make_unique<CNegation<T>>(std::move(operand));
        }
    } else {
        if (dynamic_cast<const CMacroBinaryConditionNode*>(&node))
            return WithComparison<CExpressionPtr>(
                node, [](auto compare, auto a, auto b) -> CExpressionPtr {
                    using TOperand = typename decltype(a)::TValue;
                    return std::make_unique<CComparison<decltype(compare)::value, TOperand>>(
                        std::move(a), std::move(b));
                });
        if (const auto* negation = dynamic_cast<const CMacroNotNode*>(&node)) {
            SOperand<bool> operand;
            if (!Operand(negation->Operand(), operand))
                return nullptr;
            return std::make_unique<CNot>(std::move(operand));
        }
        const auto logical = [&](const CMacroOperands& operands,
                                 auto isAnd) -> std::unique_ptr<CExpression> {
            SOperand<bool> a;
            SOperand<bool> b;
            if (!Operand(operands.Left(), a) || !Operand(operands.Right(), b))
                return nullptr;
            return std::make_unique<CLogical<decltype(isAnd)::value>>(std::move(a), std::move(b));
        };
        if (const auto* conjunction = dynamic_cast<const CMacroAndNode*>(&node))
            return logical(*conjunction, std::true_type{});
        if (const auto* disjunction = dynamic_cast<const CMacroOrNode*>(&node))
            return logical(*disjunction, std::false_type{});
    }
    if (const auto* conditional = dynamic_cast<const CMacroConditionalNode*>(&node)) {
        SOperand<bool> condition;
        SOperand<T> a;
        SOperand<T> b;
        if (!Operand(conditional->Condition(), condition) ||
            !Operand(conditional->ThenValue(), a) || !Operand(conditional->ElseValue(), b))
            return nullptr;
        return std::make_unique<CConditional<T>>(std::move(condition), std::move(a), std::move(b));
    }
    if (const auto* conversion = dynamic_cast<const CMacroConversionNode*>(&node))
        return Conversion<T>(*conversion);
    return nullptr;
}

template <class T> CStatementPtr CCompiler::TypedStatement(const CMacroNode& node)
{
    SOperand<T> value;
    if (!Operand(node, value))
        return nullptr;
    return std::make_unique<CExpressionStatement<T>>(std::move(value));
}

CStatementPtr CCompiler::Assignment(const CMacroAssignmentNode& node)
{
    const auto* target = dynamic_cast<const CMacroVariableNode*>(&node.Target());
    if (!target)
        return nullptr;
    const auto found = m_slots.find(target->Symbol());
    if (found == m_slots.end() || node.Value().Type().code != found->second.code)
        return nullptr;
    const std::uint32_t slot = found->second.slot;
    const bool add = dynamic_cast<const CMacroDripAssignmentNode*>(&node) != nullptr;
    if (add && !(IsSlotType(node.Type()) && node.Type().code == found->second.code))
        return nullptr;
    const auto make = [&](auto type) -> CStatementPtr {
        using T = decltype(type);
        if constexpr (!std::is_same_v<T, bool>) {
            if (!add && dynamic_cast<const CMacroBinaryOperationNode*>(&node.Value()))
                return WithArithmetic<T, CStatementPtr>(
                    node.Value(), [&](auto op, SOperand<T> a, SOperand<T> b) -> CStatementPtr {
                        return std::make_unique<CArithmeticAssignment<decltype(op), T>>(
                            slot, std::move(a), std::move(b), node.Value());
                    });
        }
        SOperand<T> value;
        if (!Operand(node.Value(), value))
            return nullptr;
        if (!add)
            return std::make_unique<CAssignment<T, false>>(slot, std::move(value));
        if constexpr (std::is_same_v<T, bool>)
            return nullptr;
        else
            return std::make_unique<CAssignment<T, true>>(slot, std::move(value));
    };
    switch (found->second.code) {
    case MACRO_TYPE_BOOL:
        return make(bool{});
    case MACRO_TYPE_INT:
        return make(std::int32_t{});
    default:
        return make(double{});
    }
}

CStatementPtr CCompiler::Block(const CMacroBlockNode& node)
{
    auto block = std::make_unique<CSequence>();
    for (const auto& [name, symbol] : node.Scope()) {
        if (symbol.kind != MACRO_SYMBOL_LOCAL)
            continue;
        if (!AddSlot(symbol))
            return nullptr;
        block->m_locals.push_back(SlotOf(symbol));
    }
    for (const CMacroNodePtr& statement : node.Statements()) {
        CStatementPtr compiled = Statement(*statement);
        if (!compiled)
            return nullptr;
        block->m_statements.push_back(std::move(compiled));
    }
    return block;
}

CStatementPtr CCompiler::Return(const CMacroReturnNode& node)
{
    const CMacroNode* value = node.Value();
    if (!value)
        return std::make_unique<CReturnNothing<bool>>();
    const std::uint32_t code = node.Type().code;
    const auto make = [&](auto type, auto list) -> CStatementPtr {
        using T = decltype(type);
        using TList = decltype(list);
        SOperand<T> operand;
        if (!Operand(*value, operand))
            return nullptr;
        if (code == MACRO_TYPE_VOID)
            return std::make_unique<CReturnNothing<T>>(std::move(operand));
        if (code != CodeOf<T>())
            return nullptr;
        return std::make_unique<CReturn<T, TList>>(std::move(operand), code, node);
    };
    switch (value->Type().code) {
    case MACRO_TYPE_BOOL:
        return make(bool{}, BoolList(false));
    case MACRO_TYPE_INT:
        return make(std::int32_t{}, IntList(false));
    case MACRO_TYPE_REAL:
        return make(double{}, RealList(false));
    default:
        return nullptr;
    }
}

CStatementPtr CCompiler::Loop(const CMacroLoop& node, bool testFirst)
{
    CStatementPtr body = Statement(node.Body());
    if (!body)
        return nullptr;
    const CMacroNode& condition = node.Condition();
    if (dynamic_cast<const CMacroBinaryConditionNode*>(&condition) && IsSlotType(condition.Type()))
        return WithComparison<CStatementPtr>(
            condition, [&](auto compare, auto a, auto b) -> CStatementPtr {
                using TOperand = typename decltype(a)::TValue;
                using TCondition = SComparisonCondition<decltype(compare)::value, TOperand>;
                return std::make_unique<CLoop<TCondition>>(TCondition{std::move(a), std::move(b)},
                                                           std::move(body), testFirst);
            });
    SOperand<bool> operand;
    if (!Operand(condition, operand))
        return nullptr;
    return std::make_unique<CLoop<SBoolCondition>>(SBoolCondition{std::move(operand)},
                                                   std::move(body), testFirst);
}

CStatementPtr CCompiler::Statement(const CMacroNode& node)
{
    if (const auto* assignment = dynamic_cast<const CMacroAssignmentNode*>(&node))
        return Assignment(*assignment);
    if (const auto* declaration = dynamic_cast<const CMacroVariableDeclarationNode*>(&node)) {
        auto sequence = std::make_unique<CSequence>();
        // A bare declarator has nothing to run.
        for (const CMacroNodePtr& declarator : declaration->Declarators()) {
            if (!declarator->IsAssignment())
                continue;
            CStatementPtr compiled = Statement(*declarator);
            if (!compiled)
                return nullptr;
            sequence->m_statements.push_back(std::move(compiled));
        }
        return sequence;
    }
    if (const auto* block = dynamic_cast<const CMacroBlockNode*>(&node))
        return Block(*block);
    if (const auto* branch = dynamic_cast<const CMacroIfNode*>(&node)) {
        SOperand<bool> condition;
        if (!Operand(branch->Condition(), condition))
            return nullptr;
        CStatementPtr then = Statement(branch->ThenStatement());
        if (!then)
            return nullptr;
        CStatementPtr otherwise;
        if (branch->ElseStatement()) {
            otherwise = Statement(*branch->ElseStatement());
            if (!otherwise)
                return nullptr;
        }
        return std::make_unique<CIf>(std::move(condition), std::move(then), std::move(otherwise));
    }
    if (const auto* whileLoop = dynamic_cast<const CMacroWhileNode*>(&node))
        return Loop(*whileLoop, true);
    if (const auto* doLoop = dynamic_cast<const CMacroDoNode*>(&node))
        return Loop(*doLoop, false);
    if (const auto* ret = dynamic_cast<const CMacroReturnNode*>(&node))
        return Return(*ret);
    switch (node.Type().code) {
    case MACRO_TYPE_BOOL:
        return TypedStatement<bool>(node);
    case MACRO_TYPE_INT:
        return TypedStatement<std::int32_t>(node);
    case MACRO_TYPE_REAL:
        return TypedStatement<double>(node);
    default:
        return nullptr;
    }
}

// A parameter's list as its slot: false for one that holds more than one
// value, which a slot cannot keep.
template <class TList> bool BindParameter(const MList* list, SSlot& slot)
{
    const TList* typed = ExactList<TList>(list);
    if (!typed || typed->Size() > 1)
        return false;
    slot.set = typed->Size() == 1;
    if (slot.set)
        SlotValue<std::remove_cvref_t<decltype(typed->Elements().front())>>(slot) =
            typed->Elements().front();
    return true;
}
}  // namespace MacroSlots

using namespace MacroSlots;

CMacroSlotBody::CMacroSlotBody() = default;
CMacroSlotBody::~CMacroSlotBody() = default;

std::unique_ptr<CMacroSlotBody> CMacroSlotBody::Compile(const CMacroFunction& function)
{
    const CNodeList* body = function.Body();
    if (!body)
        return nullptr;
    CCompiler compiler;
    std::unique_ptr<CMacroSlotBody> compiled(new CMacroSlotBody());
    for (const CMacroSymbol* parameter : function.Parameters()) {
        if (!compiler.AddSlot(*parameter))
            return nullptr;
        compiled->m_parameters.push_back(parameter);
    }
    // The locals of the function's own scope are new slots, holding nothing.
    for (const auto& [name, symbol] : function.Locals())
        if (symbol.kind != MACRO_SYMBOL_PARAMETER && !compiler.AddSlot(symbol))
            return nullptr;
    for (const CMacroNodePtr& statement : *body) {
        CStatementPtr run = compiler.Statement(*statement);
        if (!run)
            return nullptr;
        compiled->m_statements.push_back(std::move(run));
    }
    compiled->m_slotCount = compiler.SlotCount();
    return compiled;
}

namespace {
constexpr std::size_t kSlotsInPlace = 32;  // slots kept on the native stack
}  // namespace

bool CMacroSlotBody::Run(CMacroRuntimeContext& context) const
{
    std::array<SSlot, kSlotsInPlace> inPlace;
    std::vector<SSlot> onHeap;
    SSlot* slots = inPlace.data();
    if (m_slotCount > kSlotsInPlace) {
        onHeap.resize(m_slotCount);
        slots = onHeap.data();
    }
    // The call bound the parameters' copies at the base, in order, each
    // entry naming its parameter.
    CMacroValueStack& stack = context.Stack();
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const std::int64_t index = stack.Base() + static_cast<std::int64_t>(i);
        if (index >= stack.EntryCount() || stack.Entry(index).symbol != m_parameters[i])
            return false;
        const MList* list = stack.Entry(index).list;
        bool bound = false;
        switch (m_parameters[i]->type.code) {
        case MACRO_TYPE_BOOL:
            bound = BindParameter<BoolList>(list, slots[i]);
            break;
        case MACRO_TYPE_INT:
            bound = BindParameter<IntList>(list, slots[i]);
            break;
        default:
            bound = BindParameter<RealList>(list, slots[i]);
            break;
        }
        if (!bound)
            return false;
    }
    SFrame frame{slots, context};
    for (const CStatementPtr& statement : m_statements)
        if (!statement->Run(frame))
            break;
    return true;
}
