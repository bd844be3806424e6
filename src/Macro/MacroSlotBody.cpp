#include "Macro/RuntimeErrorPlace.h"
#include "Macro/MacroSlotBody.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <new>
#include <type_traits>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroOperators.h"
#include "Macro/MacroValues.h"
#include "Macro/OperationFailure.h"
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

// Storage of one run of a body: the lists of its list slots, kept from run
// to run. A parameter's slot may point at the list the context bound.
struct SStorage
{
    std::vector<std::unique_ptr<MList>> owned;
    std::vector<MList*> lists;
};

struct SFrame
{
    SSlot* slots;
    MList** lists;
    CMacroRuntimeContext& context;
    MList* result;          // the call's value list; null where there is none
    bool returned = false;  // a return wrote into result
};

// A statement: true to go on, false after a return.
class CStatement
{
public:
    virtual ~CStatement() = default;
    virtual bool Run(SFrame& frame) const = 0;
};

using CStatementPtr = std::unique_ptr<CStatement>;

// What the rest of this form is made of is this file's alone, so that its
// calls bind here, never through the library's exported names.
namespace {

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

// A global variable's list, looked up on every use by its id: the run's
// store of globals is an array, and a global declared after the run
// started, which the run has no list for, raises as the tree walk does.
inline MList* GlobalList(SFrame& frame, const CMacroSymbol& symbol)
{
    if (symbol.kind != MACRO_SYMBOL_GLOBAL)
        RaiseNotSingle();
    return frame.context.GetGlobalList(symbol.id);
}

template <class T> struct SListOf;
template <> struct SListOf<bool>
{
    using Type = BoolList;
};
template <> struct SListOf<std::int32_t>
{
    using Type = IntList;
};
template <> struct SListOf<double>
{
    using Type = RealList;
};

// A singlet bool, int or real held in a list (a global, a call's value):
// an empty list is none, more than one value or a list of another class the
// error without location.
template <class T> [[gnu::always_inline]] inline T ReadScalar(const MList* list, bool& set)
{
    const auto* typed = ExactList<typename SListOf<T>::Type>(list);
    if (!typed || typed->Elements().size() > 1)
        RaiseNotSingle();
    set = typed->Elements().size() == 1;
    return set ? T(typed->Elements().front()) : T{};
}

// A list takes one value, or holds none.
template <class TList, class T> void SetOrClear(TList* list, bool set, const T& value)
{
    if (set)
        list->SetSingle(value);
    else
        list->Clear();
}

// An operand: a slot, a constant and a global are read in place, with no
// call; only a computed operand runs its expression.
template <class T> struct SOperand
{
    using TValue = T;
    enum class EKind : std::uint8_t
    {
        kSlot,
        kConstant,
        kGlobal,
        kExpression,
    };
    EKind kind = EKind::kConstant;
    std::uint32_t slot = 0;
    T constant{};
    // A global's symbol, or a slot's variable: read when it holds no value,
    // to name it.
    const CMacroSymbol* variable = nullptr;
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
        case EKind::kGlobal:
            return ReadScalar<T>(GlobalList(frame, *variable), set);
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
            RaiseNoValue(variable);
        return value;
    }
};

// How an operator reads an operand, fixed when the statement is built for
// the operands of arithmetic and comparisons: a slot or a constant is then
// one load, with no test of its kind, and a constant int divisor other than
// -1, 0 and 1 divides by a multiplication.
enum class EReads : std::uint8_t
{
    kSlot,
    kConstant,
    kDivisor,
    kAny,
};

template <EReads TReads, class T>
[[gnu::always_inline]] inline T ReadBy(const SOperand<T>& operand, SFrame& frame, bool& set)
{
    if constexpr (TReads == EReads::kSlot) {
        SSlot& slot = frame.slots[operand.slot];
        set = slot.set;
        return SlotValue<T>(slot);
    } else if constexpr (TReads == EReads::kConstant || TReads == EReads::kDivisor) {
        set = true;
        return operand.constant;
    } else {
        return operand.Read(frame, set);
    }
}

// Both operands of an operator: a variable on the left is read once the
// right ran, as the tree walk reads a variable's list only when both
// operands are on the stack (the right may be a call that changes it).
template <EReads TA, EReads TB, class T>
[[gnu::always_inline]] inline void ReadBoth(const SOperand<T>& a, const SOperand<T>& b,
                                            SFrame& frame, T& x, bool& setA, T& y, bool& setB)
{
    using EKind = typename SOperand<T>::EKind;
    if (TA == EReads::kSlot || (TA == EReads::kAny && a.kind == EKind::kSlot)) {
        y = ReadBy<TB>(b, frame, setB);
        x = ReadBy<EReads::kSlot>(a, frame, setA);
    } else if (TA == EReads::kAny && a.kind == EKind::kGlobal) {
        const MList* list = GlobalList(frame, *a.variable);
        y = ReadBy<TB>(b, frame, setB);
        x = ReadScalar<T>(list, setA);
    } else {
        x = ReadBy<TA>(a, frame, setA);
        y = ReadBy<TB>(b, frame, setB);
    }
}

// How an operator built now reads its operands: a slot or any operand on
// the left, a slot, a constant, a divisor or any operand on the right.
// make(reads of a, reads of b) is called with the two as constants.
template <bool TDivides, class T, class TMake>
auto WithReads(const SOperand<T>& a, const SOperand<T>& b, TMake make)
{
    using EKind = typename SOperand<T>::EKind;
    using Slot = std::integral_constant<EReads, EReads::kSlot>;
    using Any = std::integral_constant<EReads, EReads::kAny>;
    const auto right = [&](auto left) {
        switch (b.kind) {
        case EKind::kSlot:
            return make(left, Slot{});
        case EKind::kConstant:
            if constexpr (TDivides && std::is_same_v<T, std::int32_t>)
                if (CIntDivisor::Usable(b.constant))
                    return make(left, std::integral_constant<EReads, EReads::kDivisor>{});
            return make(left, std::integral_constant<EReads, EReads::kConstant>{});
        default:
            return make(left, Any{});
        }
    };
    return a.kind == EKind::kSlot ? right(Slot{}) : right(Any{});
}

// The divisor an operator divides by when it reads its right operand as
// one: none for any other reading.
template <EReads TB> struct SDivisor
{
    template <class T> explicit SDivisor(T) {}
};

template <> struct SDivisor<EReads::kDivisor>
{
    explicit SDivisor(std::int32_t divisor) : divisor(divisor) {}
    CIntDivisor divisor;
};

template <class TOp>
constexpr bool kDivides = std::is_same_v<TOp, SDivide> || std::is_same_v<TOp, SModulus>;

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
template <class TOp, EReads TA, EReads TB, class T>
[[gnu::always_inline]] inline T Arithmetic(const SOperand<T>& a, const SOperand<T>& b,
                                           const SDivisor<TB>& divisor, SFrame& frame,
                                           const SLocation& at)
{
    bool setA = false;
    bool setB = false;
    T x{};
    T y{};
    ReadBoth<TA, TB>(a, b, frame, x, setA, y, setB);
    if (!setA || !setB)
        RaiseNoValue(setA ? b.variable : a.variable);
    if constexpr (TB == EReads::kDivisor) {
        return TOp::By(divisor.divisor, x);
    } else {
        T result{};
        if (!TOp::Apply(x, y, result))
            RaiseOperationFailure<TOp>(at.sourceName, at.line, y);
        return result;
    }
}

template <class TOp, class T, EReads TA, EReads TB>
class CArithmetic final : public CTypedExpression<CArithmetic<TOp, T, TA, TB>, T>
{
public:
    CArithmetic(SOperand<T> a, SOperand<T> b, const CMacroNode& node)
        : m_a(std::move(a)), m_b(std::move(b)), m_divisor(m_b.constant), m_at(node)
    {
    }

    T Value(SFrame& frame, bool& set) const
    {
        set = true;
        return Arithmetic<TOp, TA, TB>(m_a, m_b, m_divisor, frame, m_at);
    }

private:
    SOperand<T> m_a;
    SOperand<T> m_b;
    SDivisor<TB> m_divisor;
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
        return Negate(x);
    }

private:
    SOperand<T> m_operand;
};

template <ECompare TCompare, EReads TA, EReads TB, class T>
[[gnu::always_inline]] inline bool Compare(const SOperand<T>& a, const SOperand<T>& b,
                                           SFrame& frame)
{
    bool setA = false;
    bool setB = false;
    T x{};
    T y{};
    ReadBoth<TA, TB>(a, b, frame, x, setA, y, setB);
    if (!setA || !setB)
        RaiseNoValue(setA ? b.variable : a.variable);
    return MacroOperators::Compare(TCompare, x, y);
}

template <ECompare TCompare, class T, EReads TA, EReads TB>
class CComparison final : public CTypedExpression<CComparison<TCompare, T, TA, TB>, bool>
{
public:
    CComparison(SOperand<T> a, SOperand<T> b) : m_a(std::move(a)), m_b(std::move(b)) {}

    bool Value(SFrame& frame, bool& set) const
    {
        set = true;
        return Compare<TCompare, TA, TB>(m_a, m_b, frame);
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

// A parameter's list as its slot: false for one that holds more than one
// value, which a slot cannot keep.
template <class TList> bool BindParameter(const MList* list, SSlot& slot)
{
    const TList* typed = ExactList<TList>(list);
    if (!typed || typed->Elements().size() > 1)
        return false;
    slot.set = typed->Elements().size() == 1;
    if (slot.set)
        SlotValue<std::remove_cvref_t<decltype(typed->Elements().front())>>(slot) =
            typed->Elements().front();
    return true;
}

// A value slot takes a parameter's list: false for one that is not of the
// slot's class or holds more than one value.
inline bool BindValue(std::uint32_t code, const MList* list, SSlot& slot)
{
    switch (code) {
    case MACRO_TYPE_BOOL:
        return BindParameter<BoolList>(list, slot);
    case MACRO_TYPE_INT:
        return BindParameter<IntList>(list, slot);
    default:
        return BindParameter<RealList>(list, slot);
    }
}
// A value held in a list: computed into a list slot of its own, read from
// a variable's or a literal's list, or from a global's.
class CListExpression
{
public:
    virtual ~CListExpression() = default;
    virtual MList* List(SFrame& frame) const = 0;
};

struct SListOperand
{
    enum class EKind : std::uint8_t
    {
        kSlot,
        kLiteral,
        kGlobal,
        // A bool, int or real variable kept in a value slot: read, its
        // value goes into the list slot list.
        kValueSlot,
        kExpression,
    };
    EKind kind = EKind::kLiteral;
    std::uint32_t slot = 0;
    std::uint32_t list = 0;  // of a value slot's variable
    std::uint32_t code = 0;  // of a value slot's variable
    MList* literal = nullptr;
    const CMacroSymbol* variable = nullptr;  // as an operand's
    std::unique_ptr<CListExpression> expression;

    // A literal's own list, which nothing may write.
    bool IsConstant() const { return kind == EKind::kLiteral; }
    [[gnu::always_inline]] MList* Get(SFrame& frame) const
    {
        switch (kind) {
        case EKind::kSlot:
            return frame.lists[slot];
        case EKind::kLiteral:
            return literal;
        case EKind::kGlobal:
            return GlobalList(frame, *variable);
        case EKind::kValueSlot:
            return ValueSlotList(frame);
        default:
            return expression->List(frame);
        }
    }
    MList* ValueSlotList(SFrame& frame) const
    {
        const SSlot& value = frame.slots[slot];
        MList* to = frame.lists[list];
        switch (code) {
        case MACRO_TYPE_BOOL:
            SetOrClear(static_cast<BoolList*>(to), value.set, value.b);
            break;
        case MACRO_TYPE_INT:
            SetOrClear(static_cast<IntList*>(to), value.set, value.i);
            break;
        default:
            SetOrClear(static_cast<RealList*>(to), value.set, value.r);
            break;
        }
        return to;
    }
};

// A string operand's one value; a variable that holds none is named.
[[gnu::always_inline]] inline const CString& StringOf(const SListOperand& operand,
                                                      const MList* list)
{
    const StringList* typed = SingleList(ExactList<StringList>(list));
    if (!typed) [[unlikely]]
        RaiseNotOneValue(list, operand.variable);
    return typed->Elements().front();
}

// One value of class TList copied over the target's, when both are lists
// of that class: the storage that was there is kept.
template <class TList>
[[gnu::always_inline]] inline bool CopySingle(MList& target, const MList& value)
{
    TList* to = ExactList<TList>(&target);
    const TList* from = to ? ExactList<TList>(&value) : nullptr;
    if (!from || from->Elements().size() != 1)
        return false;
    to->SetSingle(from->Elements().front());
    return true;
}

// Copies a value list as Assign does; a single string or point goes over
// the one that was there, so that its storage is kept.
inline void CopyList(MList& target, const MList& value)
{
    if (&target == &value)
        return target.Assign(value);
    if (CopySingle<StringList>(target, value) || CopySingle<PointList>(target, value))
        return;
    target.Assign(value);
}

// As CopyList, for a value whose owner reads it no more and overwrites it
// before its next use: a single string that the target's storage cannot
// hold trades places with the target's, so that nothing is allocated, and
// the value is left holding the target's old text. A text that fits is
// copied: that costs less than the trade of two short texts.
inline void HandOver(MList& target, MList& value)
{
    if (&target != &value) {
        StringList* to = ExactList<StringList>(&target);
        StringList* from = to ? ExactList<StringList>(&value) : nullptr;
        if (from && from->Elements().size() == 1 && to->Elements().size() == 1) {
            CString& text = to->SingleElement();
            CString& taken = from->SingleElement();
            if (taken.size() <= text.capacity())
                text.assign(taken);
            else
                text.swap(taken);
            return;
        }
    }
    CopyList(target, value);
}

// A singlet bool, int or real held in a list (a global, a call's value):
// an empty list is none, more than one value or a list of another class the
// error without location.
template <class T> class CListScalar final : public CTypedExpression<CListScalar<T>, T>
{
public:
    explicit CListScalar(SListOperand list) : m_list(std::move(list)) {}

    T Value(SFrame& frame, bool& set) const { return ReadScalar<T>(m_list.Get(frame), set); }

private:
    SListOperand m_list;
};

// A singlet bool, int or real given where a list is read (an argument, a
// list's value): its list slot takes the value, or holds none.
template <class T> class CScalarList final : public CListExpression
{
public:
    CScalarList(SOperand<T> value, std::uint32_t slot) : m_value(std::move(value)), m_slot(slot) {}
    MList* List(SFrame& frame) const override
    {
        bool set = false;
        const T value = m_value.Read(frame, set);
        auto* list = static_cast<typename SListOf<T>::Type*>(frame.lists[m_slot]);
        SetOrClear(list, set, value);
        return list;
    }

private:
    SOperand<T> m_value;
    std::uint32_t m_slot;
};

// a + b + ... on strings, joined into the node's own list. Each part is read
// once the part after it ran, as the tree walk reads the operands of each
// addition once both are on the stack.
class CJoin final : public CListExpression
{
public:
    CJoin(std::vector<SListOperand> parts, std::uint32_t slot)
        : m_parts(std::move(parts)), m_slot(slot)
    {
    }
    MList* List(SFrame& frame) const override
    {
        auto* out = static_cast<StringList*>(frame.lists[m_slot]);
        // The list's one string is this node's alone: no part is this list.
        CString& text = out->SingleElement();
        const MList* a = m_parts[0].Get(frame);
        const MList* b = m_parts[1].Get(frame);
        const CString& first = StringOf(m_parts[0], a);
        const CString& second = StringOf(m_parts[1], b);
        text.assign(first);
        text.append(second);
        for (std::size_t i = 2; i < m_parts.size(); ++i)
            text.append(StringOf(m_parts[i], m_parts[i].Get(frame)));
        return out;
    }

private:
    std::vector<SListOperand> m_parts;
    std::uint32_t m_slot;
};

// == and != on two strings.
template <bool TEqual>
class CStringEquality final : public CTypedExpression<CStringEquality<TEqual>, bool>
{
public:
    CStringEquality(SListOperand a, SListOperand b) : m_a(std::move(a)), m_b(std::move(b)) {}

    bool Value(SFrame& frame, bool& set) const
    {
        const MList* a = m_a.Get(frame);
        const MList* b = m_b.Get(frame);
        set = true;
        const CString& x = StringOf(m_a, a);
        return CompareStrings(TEqual ? ECompare::kEqual : ECompare::kNotEqual, x, StringOf(m_b, b));
    }

private:
    SListOperand m_a;
    SListOperand m_b;
};

constexpr std::size_t kMaxArguments = 16;

// Ends a call's count of the depth on every way out.
struct SCallDepth
{
    CMacroRuntimeContext& context;
    ~SCallDepth() { context.LeaveCall(); }
};

// Removes the entries a call pushed, on every way out.
struct SPushedEntries
{
    CMacroRuntimeContext& context;
    std::int64_t height;
    std::int64_t savedBase;
    ~SPushedEntries() { context.CloseBlock(height, savedBase); }
};

// A call of a function by its symbol, which names whatever function the
// environment holds under it when the call runs. The arguments run in
// order, each leaving its list where the tree walk's entry would point; then
// a callee in this form gets them in its slots, a built-in gets them at the
// base as its calling frame, and any other callee is called as the tree walk
// calls it.
class CCall
{
public:
    CCall(const CMacroSymbol& function, std::vector<SListOperand> arguments, const CMacroNode& node)
        : m_function(function), m_arguments(std::move(arguments)), m_at(node)
    {
        for (std::size_t i = 0; i < m_arguments.size(); ++i) {
            if (m_arguments[i].kind == SListOperand::EKind::kValueSlot) {
                m_valueSlotArguments.push_back(static_cast<std::uint32_t>(i));
                m_ownLists |= 1u << i;
            }
            // A computed argument is this call's alone: the callee may have
            // its storage, since the next evaluation writes it anew.
            if (m_arguments[i].kind == SListOperand::EKind::kExpression)
                m_temporaries |= 1u << i;
        }
        m_ownLists |= m_temporaries;
        m_valueSlots = !m_valueSlotArguments.empty();
    }

    // result is the call's value list (null for a void call).
    void Run(SFrame& frame, MList* result) const
    {
        const std::size_t count = m_arguments.size();
        MList* lists[kMaxArguments];
        // A variable's list is read when the callee binds it, after every
        // argument ran; only value slots need reading, and they are read last.
        for (std::size_t i = 0; i < count; ++i)
            if (m_arguments[i].kind != SListOperand::EKind::kValueSlot)
                lists[i] = m_arguments[i].Get(frame);
        if (m_valueSlots)
            for (std::size_t i = 0; i < count; ++i)
                if (m_arguments[i].kind == SListOperand::EKind::kValueSlot)
                    lists[i] = m_arguments[i].ValueSlotList(frame);
        CMacroFunction* function = m_function.function;
        if (!function)
            m_at.Raise();
        CMacroRuntimeContext& context = frame.context;
        context.SetCallSite(m_at.sourceName, m_at.line);
        try {
            if (Dispatch(frame, *function, lists, result))
                return;
        } catch (CMacroRuntimeException& error) {
            LeaveMacroCall(error, m_at.sourceName, m_at.line, function->Native() != nullptr);
            throw;
        }
        if (m_valueSlots)
            WriteBack(frame, *function, lists);
    }

    // Runs the call; true when it ran in place of a call and nothing is to
    // be written back.
    bool Dispatch(SFrame& frame, CMacroFunction& function, MList** lists, MList* result) const
    {
        CMacroRuntimeContext& context = frame.context;
        const std::size_t count = m_arguments.size();
        // Only user functions have slot bodies.
        if (const CMacroSlotBody* body = function.SlotBody(); body && function.IsCompiled()) {
            if (m_inline && body->Serial() == m_inline->serial &&
                RunInline(frame, function, lists, result))
                return true;
            if (body->RunCall(context, function.Symbol().name.c_str(), lists, count, result,
                              m_temporaries))
                return true;
            RunOnStack(context, lists, result);
        } else if (const CMacroSystemFunction* native = function.Native()) {
            if (!RunBuiltin(context, *native, lists, result))
                RunOnStack(context, lists, result);
        } else {
            RunOnStack(context, lists, result);
        }
        return false;
    }

    // The body of the function the call named when it was compiled, in slots
    // of the caller's own: run while that function, with that body, is the
    // one the call names, in place of a call of it.
    struct SInline
    {
        std::uint64_t serial = 0;  // of the function's slot body
        // The parameters' type codes: one serial is one declaration.
        std::vector<std::uint32_t> parameterCodes;
        std::vector<std::uint32_t> parameterSlots;
        std::vector<bool> parameterInList;
        std::vector<std::uint32_t> valueLocals;  // of the function's own scope
        std::vector<std::uint32_t> listLocals;
        std::vector<CStatementPtr> statements;
    };
    std::unique_ptr<SInline> m_inline;

private:
    // As the call of the function's slot body: its parameters copied in, its
    // locals holding nothing, its returns into the call's value list. False,
    // with nothing counted, for arguments the slots cannot hold.
    bool RunInline(SFrame& frame, const CMacroFunction& function, MList* const* lists,
                   MList* result) const
    {
        const SInline& body = *m_inline;
        const std::size_t count = m_arguments.size();
        if (body.parameterCodes.size() != count)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t code = body.parameterCodes[i];
            if (body.parameterInList[i]
                    ? !IsListOfCode(lists[i], code)
                    : !BindValue(code, lists[i], frame.slots[body.parameterSlots[i]]))
                return false;
        }
        CMacroRuntimeContext& context = frame.context;
        context.EnterCall(function.Symbol().name.c_str());
        const SCallDepth depth{context};
        for (std::size_t i = 0; i < count; ++i) {
            if (!body.parameterInList[i])
                continue;
            if (m_temporaries & (1u << i))
                HandOver(*frame.lists[body.parameterSlots[i]], *lists[i]);
            else
                CopyList(*frame.lists[body.parameterSlots[i]], *lists[i]);
        }
        for (const std::uint32_t slot : body.valueLocals)
            frame.slots[slot].set = false;
        for (const std::uint32_t slot : body.listLocals)
            frame.lists[slot]->Clear();
        struct SOuterResult
        {
            SFrame& frame;
            MList* result;
            bool returned;
            ~SOuterResult()
            {
                frame.result = result;
                frame.returned = returned;
            }
        } outer{frame, frame.result, frame.returned};
        frame.result = result;
        frame.returned = false;
        for (const CStatementPtr& statement : body.statements)
            if (!statement->Run(frame))
                break;
        if (!frame.returned && result)
            result->Clear();
        return true;
    }

    // A variable given to a reference the callee may write holds what the
    // callee left in it.
    void WriteBack(SFrame& frame, const CMacroFunction& function, MList* const* lists) const
    {
        const std::vector<CMacroFunction::SParameterSlot>& parameters = function.ParameterSlots();
        for (const std::uint32_t i : m_valueSlotArguments) {
            if (i >= parameters.size() || !parameters[i].reference || parameters[i].constant)
                continue;
            const SListOperand& argument = m_arguments[i];
            if (!BindValue(argument.code, lists[i], frame.slots[argument.slot]))
                RaiseNotSingle();
        }
    }

    // As the tree walk calls: the result entry and the arguments pushed,
    // then the context's call.
    void RunOnStack(CMacroRuntimeContext& context, MList* const* lists, MList* result) const
    {
        CMacroValueStack& stack = context.Stack();
        const SPushedEntries pushed{context, stack.EntryCount(), stack.Base()};
        if (result) {
            result->Clear();
            stack.PushList(result, false);
        }
        for (std::size_t i = 0; i < m_arguments.size(); ++i) {
            if (m_arguments[i].IsConstant())
                stack.PushConstant(lists[i]);
            else
                stack.PushList(lists[i], false);
        }
        if (!context.CallSymbolFunction(m_function))
            m_at.Raise();
    }

    // A built-in's handler reads its arguments from the base up, each bound
    // as the context binds a parameter: the list itself for a reference it
    // may not write, else a copy. False, with nothing done, for a built-in
    // the context must call (one without a handler, or whose value list
    // would not be this call's).
    bool RunBuiltin(CMacroRuntimeContext& context, const CMacroSystemFunction& function,
                    MList* const* lists, MList* result) const
    {
        const std::vector<CMacroFunction::SParameterSlot>& parameters = function.ParameterSlots();
        const bool isVoid = function.Symbol().type.code == MACRO_TYPE_VOID;
        if (!function.Handler() || parameters.size() != m_arguments.size() || (!isVoid && !result))
            return false;
        context.EnterCall(function.Symbol().name.c_str());
        const SCallDepth depth{context};
        CMacroValueStack& stack = context.Stack();
        const SPushedEntries pushed{context, stack.EntryCount(), stack.Base()};
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const CMacroFunction::SParameterSlot& parameter = parameters[i];
            const bool constant = m_arguments[i].IsConstant();
            if (parameter.reference && (!constant || parameter.constant)) {
                if (constant)
                    stack.PushConstant(lists[i]);
                else
                    stack.PushList(lists[i], false);
            } else if ((m_ownLists & (1u << i)) && IsListOfCode(lists[i], parameter.code)) {
                // A list of this call's own is the handler's to change, as
                // its copy would be: the next evaluation writes it anew.
                stack.PushList(lists[i], false);
            } else {
                MList* copy = stack.Take(parameter.code, false);
                if (!copy)
                    ThrowMacroRuntimeException(nullptr, 0);
                stack.PushList(copy, true);
                copy->Assign(*lists[i]);
            }
        }
        stack.SetBase(pushed.height);
        if (result)
            result->Clear();
        function.Handler()(context, isVoid ? nullptr : result);
        return true;
    }

    const CMacroSymbol& m_function;
    std::vector<SListOperand> m_arguments;
    SLocation m_at;
    bool m_valueSlots = false;  // some argument is a value slot's variable
    std::vector<std::uint32_t> m_valueSlotArguments;
    std::uint32_t m_temporaries = 0;  // bit i: argument i is computed
    // Bit i: argument i is computed, or a value slot's variable put into a
    // list of this call's own for it; no pool list need be taken to copy it.
    std::uint32_t m_ownLists = 0;
};

// A call's value in the call's own list slot.
class CListCall final : public CListExpression
{
public:
    CListCall(CCall call, std::uint32_t slot) : m_call(std::move(call)), m_slot(slot) {}
    MList* List(SFrame& frame) const override
    {
        MList* result = frame.lists[m_slot];
        m_call.Run(frame, result);
        return result;
    }

private:
    CCall m_call;
    std::uint32_t m_slot;
};

// target "=" value: the target takes the value, or holds none when the
// value has none. With TAdd, target "+=" value on a singlet int or real:
// the target is read after the value ran, and both must hold one.
template <class T, bool TAdd> class CAssignment final : public CStatement
{
public:
    CAssignment(std::uint32_t target, const CMacroSymbol& variable, SOperand<T> value)
        : m_target(target), m_variable(variable), m_value(std::move(value))
    {
    }
    bool Run(SFrame& frame) const override
    {
        bool set = false;
        const T value = m_value.Read(frame, set);
        SSlot& target = frame.slots[m_target];
        if constexpr (TAdd) {
            if (!target.set || !set)
                RaiseNoValue(target.set ? m_value.variable : &m_variable);
            SAdd::Apply(SlotValue<T>(target), value, SlotValue<T>(target));
        } else {
            SlotValue<T>(target) = value;
            target.set = set;
        }
        return true;
    }

private:
    std::uint32_t m_target;
    const CMacroSymbol& m_variable;  // the target's, named when it holds no value
    SOperand<T> m_value;
};

// target "=" a op b, the most frequent statement of a loop, in one step.
template <class TOp, class T, EReads TA, EReads TB>
class CArithmeticAssignment final : public CStatement
{
public:
    CArithmeticAssignment(std::uint32_t target, SOperand<T> a, SOperand<T> b,
                          const CMacroNode& node)
        : m_target(target), m_a(std::move(a)), m_b(std::move(b)), m_divisor(m_b.constant),
          m_at(node)
    {
    }
    bool Run(SFrame& frame) const override
    {
        const T value = Arithmetic<TOp, TA, TB>(m_a, m_b, m_divisor, frame, m_at);
        SSlot& target = frame.slots[m_target];
        SlotValue<T>(target) = value;
        target.set = true;
        return true;
    }

private:
    std::uint32_t m_target;
    SOperand<T> m_a;
    SOperand<T> m_b;
    SDivisor<TB> m_divisor;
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
        for (const std::uint32_t slot : m_listLocals)
            frame.lists[slot]->Clear();
        for (const CStatementPtr& statement : m_statements)
            if (!statement->Run(frame))
                return false;
        return true;
    }

    std::vector<std::uint32_t> m_locals;
    std::vector<std::uint32_t> m_listLocals;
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

template <ECompare TCompare, class T, EReads TA, EReads TB> struct SComparisonCondition
{
    SOperand<T> a;
    SOperand<T> b;
    // Inlined into the loop that tests it: out of line, the call costs a
    // tight loop a tenth of its time.
    [[gnu::always_inline]] bool Holds(SFrame& frame) const
    {
        return Compare<TCompare, TA, TB>(a, b, frame);
    }
};

// while and do; a do loop runs its body before the first test. Each pass is
// a cancellation point for the host. A block body runs in place, as a
// sequence of its own.
template <class TCondition> class CLoop final : public CStatement
{
public:
    CLoop(TCondition condition, CSequence body, bool testFirst)
        : m_condition(std::move(condition)), m_body(std::move(body)), m_testFirst(testFirst)
    {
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
        MList* result = frame.result;
        if (!result || !IsListOfCode(result, m_code))
            m_at.Raise();
        SetOrClear(ExactList<TList>(result), set, value);
        frame.returned = true;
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

// A call whose value, if any, is dropped.
class CCallStatement final : public CStatement
{
public:
    CCallStatement(CCall call, std::int64_t slot) : m_call(std::move(call)), m_slot(slot) {}
    bool Run(SFrame& frame) const override
    {
        m_call.Run(frame, m_slot < 0 ? nullptr : frame.lists[m_slot]);
        return true;
    }

private:
    CCall m_call;
    std::int64_t m_slot;  // the value's list slot, -1 for a void call
};

// A list expression evaluated for what it may raise; its value is dropped.
class CListStatement final : public CStatement
{
public:
    explicit CListStatement(SListOperand value) : m_value(std::move(value)) {}
    bool Run(SFrame& frame) const override
    {
        m_value.Get(frame);
        return true;
    }

private:
    SListOperand m_value;
};

// target "=" value on a list slot or a global kept in a list: the global's
// list is found before the value runs, as the tree walk reads its target
// first.
class CListAssignment final : public CStatement
{
public:
    CListAssignment(SListOperand target, SListOperand value)
        : m_target(std::move(target)), m_value(std::move(value))
    {
    }
    bool Run(SFrame& frame) const override
    {
        MList* target = m_target.Get(frame);
        CopyList(*target, *m_value.Get(frame));
        return true;
    }

private:
    SListOperand m_target;
    SListOperand m_value;
};

// A singlet bool, int or real global "=" value.
template <class T> class CGlobalAssignment final : public CStatement
{
public:
    CGlobalAssignment(const CMacroSymbol& global, SOperand<T> value)
        : m_global(global), m_value(std::move(value))
    {
    }
    bool Run(SFrame& frame) const override
    {
        auto* target = ExactList<typename SListOf<T>::Type>(GlobalList(frame, m_global));
        if (!target)
            RaiseNotSingle();
        bool set = false;
        const T value = m_value.Read(frame, set);
        SetOrClear(target, set, value);
        return true;
    }

private:
    const CMacroSymbol& m_global;
    SOperand<T> m_value;
};

// return value, for a value kept in a list.
class CListReturn final : public CStatement
{
public:
    CListReturn(SListOperand value, std::uint32_t code, const CMacroNode& node)
        : m_value(std::move(value)), m_code(code), m_at(node),
          m_take(m_value.kind == SListOperand::EKind::kSlot ||
                 m_value.kind == SListOperand::EKind::kExpression)
    {
    }
    bool Run(SFrame& frame) const override
    {
        MList* value = m_value.Get(frame);
        if (m_code == MACRO_TYPE_VOID)
            return false;
        if (!frame.result || !IsListOfCode(frame.result, m_code))
            m_at.Raise();
        if (m_take)
            HandOver(*frame.result, *value);
        else
            CopyList(*frame.result, *value);
        frame.returned = true;
        return false;
    }

private:
    SListOperand m_value;
    std::uint32_t m_code;
    SLocation m_at;
    // The value is this function's own: a variable, which nothing reads once
    // the function returns and which holds nothing at the next entry, or a
    // value computed into a slot that its next use overwrites.
    bool m_take;
};

using ENodeKind = CMacroNode::ENodeKind;

// Whether a node of the kind is a TNode: one kind for each node class, a
// range of kinds for the bases of the operators and assignments.
template <class TNode> constexpr bool IsKindOf(ENodeKind kind)
{
    if constexpr (std::is_same_v<TNode, CMacroBinaryOperationNode>)
        return kind >= ENodeKind::kAdd && kind <= ENodeKind::kModulus;
    else if constexpr (std::is_same_v<TNode, CMacroBinaryConditionNode>)
        return kind >= ENodeKind::kEqualTo && kind <= ENodeKind::kGreaterThanEqualTo;
    else if constexpr (std::is_same_v<TNode, CMacroAssignmentNode>)
        return kind == ENodeKind::kAssignment || kind == ENodeKind::kDripAssignment;
    else if constexpr (std::is_same_v<TNode, CMacroVariableNode>)
        return kind == ENodeKind::kVariable;
    else if constexpr (std::is_same_v<TNode, CMacroLiteralNode>)
        return kind == ENodeKind::kLiteral;
    else if constexpr (std::is_same_v<TNode, CMacroFunctionCallNode>)
        return kind == ENodeKind::kFunctionCall;
    else if constexpr (std::is_same_v<TNode, CMacroAddNode>)
        return kind == ENodeKind::kAdd;
    else if constexpr (std::is_same_v<TNode, CMacroMinusNode>)
        return kind == ENodeKind::kMinus;
    else if constexpr (std::is_same_v<TNode, CMacroNotNode>)
        return kind == ENodeKind::kNot;
    else if constexpr (std::is_same_v<TNode, CMacroAndNode>)
        return kind == ENodeKind::kAnd;
    else if constexpr (std::is_same_v<TNode, CMacroOrNode>)
        return kind == ENodeKind::kOr;
    else if constexpr (std::is_same_v<TNode, CMacroConditionalNode>)
        return kind == ENodeKind::kConditional;
    else if constexpr (std::is_same_v<TNode, CMacroConversionNode>)
        return kind == ENodeKind::kConversion;
    else
        static_assert(!sizeof(TNode), "a node class the slot form does not read by kind");
}

// The node as a TNode when it is one, else null.
template <class TNode> const TNode* NodeAs(const CMacroNode& node)
{
    return IsKindOf<TNode>(node.Kind()) ? static_cast<const TNode*>(&node) : nullptr;
}

// Turns the checked tree of one function into statements on slots; every
// method answers null (or false) for a construct it does not take.
class CCompiler
{
public:
    // A value slot for a singlet bool, int or real variable, a list slot for
    // a variable of any other type; false for a reference, and for a sorted
    // list, which this form does not keep.
    bool AddSlot(const CMacroSymbol& symbol)
    {
        if (symbol.type.Has(MACRO_FLAG_REFERENCE))
            return false;
        if (IsSlotType(symbol.type)) {
            m_slots[&symbol] = {m_slotCount++, symbol.type.code};
            return true;
        }
        if (!IsListCode(symbol.type.code) || symbol.type.Has(MACRO_FLAG_SORTED))
            return false;
        m_lists[&symbol] = {NewList(symbol.type.code), symbol.type.code};
        return true;
    }
    std::uint32_t SlotCount() const { return m_slotCount; }
    // The slot of a variable, and whether it is a list slot.
    std::uint32_t SlotOf(const CMacroSymbol& symbol, bool& inList) const
    {
        const auto found = m_slots.find(&symbol);
        inList = found == m_slots.end();
        return inList ? m_lists.at(&symbol).slot : found->second.slot;
    }
    std::vector<std::uint32_t> TakeListCodes() { return std::move(m_listCodes); }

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
    static bool IsListCode(std::uint32_t code)
    {
        return code >= MACRO_TYPE_BOOL && code <= MACRO_TYPE_POINT;
    }
    std::uint32_t NewList(std::uint32_t code)
    {
        m_listCodes.push_back(code);
        return static_cast<std::uint32_t>(m_listCodes.size() - 1);
    }
    bool ListOperand(const CMacroNode& node, SListOperand& operand);
    std::unique_ptr<CCall> Call(const CMacroNode& node);
    std::unique_ptr<CCall::SInline> Inline(const CMacroFunction& callee);
    bool Join(const CMacroNode& node, std::vector<SListOperand>& parts);
    CStatementPtr GlobalAssignment(const CMacroSymbol& global, const CMacroNode& value);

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
    // The expressions of a value of type T, one step for each kind of node.
    template <class T> std::unique_ptr<CExpression> Expression(const CMacroNode& node);
    template <class T> std::unique_ptr<CExpression> CallValue(const CMacroNode& node);
    template <class T> std::unique_ptr<CExpression> ArithmeticValue(const CMacroNode& node);
    template <class T> std::unique_ptr<CExpression> NegationValue(const CMacroMinusNode& node);
    std::unique_ptr<CExpression> ComparisonValue(const CMacroBinaryConditionNode& node);
    std::unique_ptr<CExpression> NotValue(const CMacroNotNode& node);
    template <bool TIsAnd>
    std::unique_ptr<CExpression> LogicalValue(const CMacroOperands& operands);
    template <class T>
    std::unique_ptr<CExpression> ConditionalValue(const CMacroConditionalNode& node);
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
    CStatementPtr Declaration(const CMacroVariableDeclarationNode& node);
    CStatementPtr Block(const CMacroBlockNode& node);
    std::unique_ptr<CSequence> Sequence(const CMacroBlockNode& node);
    std::unique_ptr<CSequence> LoopBody(const CMacroNode& node);
    CStatementPtr If(const CMacroIfNode& node);
    CStatementPtr Return(const CMacroReturnNode& node);
    CStatementPtr CallStatement(const CMacroNode& node);
    CStatementPtr ExpressionStatement(const CMacroNode& node);

    std::map<const CMacroSymbol*, SSlotInfo> m_slots;
    std::uint32_t m_slotCount = 0;
    std::map<const CMacroSymbol*, SSlotInfo> m_lists;
    std::vector<std::uint32_t> m_listCodes;
    // The callees whose bodies are being taken in, outermost first.
    std::vector<const CMacroFunction*> m_inlining;

public:
    const CMacroFunction* m_function = nullptr;  // the function being built
    static constexpr std::size_t kInlineStatements = 4;
    static constexpr std::size_t kInlineDepth = 2;
};

bool CCompiler::ListOperand(const CMacroNode& node, SListOperand& operand)
{
    const std::uint32_t code = node.Type().code;
    if (!IsListCode(code))
        return false;
    using EKind = SListOperand::EKind;
    if (const auto* variable = NodeAs<CMacroVariableNode>(node)) {
        const CMacroSymbol* symbol = variable->Symbol();
        if (const auto found = m_lists.find(symbol); found != m_lists.end()) {
            operand.kind = EKind::kSlot;
            operand.slot = found->second.slot;
            operand.variable = symbol;
            return found->second.code == code;
        }
        const auto value = m_slots.find(symbol);
        if (value == m_slots.end()) {
            if (symbol->kind != MACRO_SYMBOL_GLOBAL)
                return false;
            operand.kind = EKind::kGlobal;
            operand.variable = symbol;
            return true;
        }
        if (value->second.code != code)
            return false;
        operand.kind = EKind::kValueSlot;
        operand.slot = value->second.slot;
        operand.variable = symbol;
        operand.code = code;
        operand.list = NewList(code);
        return true;
    } else if (const auto* literal = NodeAs<CMacroLiteralNode>(node)) {
        operand.kind = EKind::kLiteral;
        // The compiler reads the tree as it stands, but an argument list goes
        // onto the value stack and into callees' bindings, which hold writable
        // lists and keep a literal's constness as the entry's flag: the list
        // is never written through this pointer, as IsConstant marks it.
        operand.literal = const_cast<MList*>(&literal->Value());
        return true;
    }
    operand.kind = EKind::kExpression;
    if (NodeAs<CMacroFunctionCallNode>(node)) {
        std::unique_ptr<CCall> call = Call(node);
        if (!call)
            return false;
        operand.expression = std::make_unique<CListCall>(std::move(*call), NewList(code));
        return true;
    }
    if (IsSlotType(node.Type())) {
        const auto scalar = [&](auto type) -> bool {
            using T = decltype(type);
            SOperand<T> value;
            if (!Operand(node, value))
                return false;
            operand.expression = std::make_unique<CScalarList<T>>(std::move(value), NewList(code));
            return true;
        };
        switch (code) {
        case MACRO_TYPE_BOOL:
            return scalar(bool{});
        case MACRO_TYPE_INT:
            return scalar(std::int32_t{});
        default:
            return scalar(double{});
        }
    }
    if (code == MACRO_TYPE_STRING && NodeAs<CMacroAddNode>(node)) {
        std::vector<SListOperand> parts;
        if (!Join(node, parts))
            return false;
        operand.expression = std::make_unique<CJoin>(std::move(parts), NewList(code));
        return true;
    }
    return false;
}

// The parts of a string addition and of the additions on its left.
bool CCompiler::Join(const CMacroNode& node, std::vector<SListOperand>& parts)
{
    const auto* add = NodeAs<CMacroAddNode>(node);
    if (add && node.Type().code == MACRO_TYPE_STRING) {
        if (!node.Type().Has(MACRO_FLAG_SINGLET) || add->Left().Type().code != MACRO_TYPE_STRING ||
            add->Right().Type().code != MACRO_TYPE_STRING || !Join(add->Left(), parts))
            return false;
        parts.emplace_back();
        return ListOperand(add->Right(), parts.back());
    }
    parts.emplace_back();
    return ListOperand(node, parts.back());
}

std::unique_ptr<CCall> CCompiler::Call(const CMacroNode& node)
{
    const auto* call = NodeAs<CMacroFunctionCallNode>(node);
    if (!call || !call->Function() || call->Arguments().Size() > kMaxArguments)
        return nullptr;
    std::vector<SListOperand> arguments(call->Arguments().Size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (!ListOperand(*call->Arguments()[i], arguments[i]))
            return nullptr;
    auto made = std::make_unique<CCall>(*call->Function(), std::move(arguments), node);
    if (const CMacroFunction* callee = call->Function()->function)
        made->m_inline = Inline(*callee);
    return made;
}

std::unique_ptr<CCall::SInline> CCompiler::Inline(const CMacroFunction& callee)
{
    // Short bodies only, not the function being built, nor one whose body is
    // being taken in already, and not too deep: a call keeps its own frame
    // there.
    const CNodeList* statements = callee.Body();
    if (callee.IsSystemFunction() || !callee.IsCompiled() || !callee.SlotBody() || !statements ||
        statements->Size() > kInlineStatements || m_inlining.size() >= kInlineDepth ||
        &callee == m_function ||
        std::find(m_inlining.begin(), m_inlining.end(), &callee) != m_inlining.end())
        return nullptr;
    m_inlining.push_back(&callee);
    struct SPop
    {
        std::vector<const CMacroFunction*>& inlining;
        ~SPop() { inlining.pop_back(); }
    } pop{m_inlining};
    auto body = std::make_unique<CCall::SInline>();
    body->serial = callee.SlotBody()->Serial();
    for (const CMacroSymbol* parameter : callee.Parameters()) {
        if (!AddSlot(*parameter))
            return nullptr;
        body->parameterCodes.push_back(parameter->type.code);
        bool inList = false;
        body->parameterSlots.push_back(SlotOf(*parameter, inList));
        body->parameterInList.push_back(inList);
    }
    for (const auto& [name, symbol] : callee.Locals()) {
        if (symbol.kind == MACRO_SYMBOL_PARAMETER)
            continue;
        if (!AddSlot(symbol))
            return nullptr;
        bool inList = false;
        const std::uint32_t slot = SlotOf(symbol, inList);
        (inList ? body->listLocals : body->valueLocals).push_back(slot);
    }
    for (const CMacroNodePtr& statement : *statements) {
        CStatementPtr run = Statement(*statement);
        if (!run)
            return nullptr;
        body->statements.push_back(std::move(run));
    }
    return body;
}

CStatementPtr CCompiler::GlobalAssignment(const CMacroSymbol& global, const CMacroNode& value)
{
    if (value.Type().code != global.type.code)
        return nullptr;
    if (IsSlotType(global.type) && IsSlotType(value.Type())) {
        const auto make = [&](auto type) -> CStatementPtr {
            using T = decltype(type);
            SOperand<T> operand;
            if (!Operand(value, operand))
                return nullptr;
            return std::make_unique<CGlobalAssignment<T>>(global, std::move(operand));
        };
        switch (global.type.code) {
        case MACRO_TYPE_BOOL:
            return make(bool{});
        case MACRO_TYPE_INT:
            return make(std::int32_t{});
        default:
            return make(double{});
        }
    }
    SListOperand target;
    target.kind = SListOperand::EKind::kGlobal;
    target.variable = &global;
    SListOperand operand;
    if (!ListOperand(value, operand))
        return nullptr;
    return std::make_unique<CListAssignment>(std::move(target), std::move(operand));
}

template <class T> bool CCompiler::Operand(const CMacroNode& node, SOperand<T>& operand)
{
    constexpr std::uint32_t code = CodeOf<T>();
    if (node.Type().code != code)
        return false;
    if (const auto* variable = NodeAs<CMacroVariableNode>(node)) {
        const auto found = m_slots.find(variable->Symbol());
        if (found == m_slots.end()) {
            // A singlet global is read where the run keeps it.
            const CMacroSymbol* symbol = variable->Symbol();
            if (symbol->kind != MACRO_SYMBOL_GLOBAL || !IsSlotType(node.Type()))
                return false;
            operand.kind = SOperand<T>::EKind::kGlobal;
            operand.variable = symbol;
            return true;
        }
        if (found->second.code != code)
            return false;
        operand.kind = SOperand<T>::EKind::kSlot;
        operand.slot = found->second.slot;
        operand.variable = variable->Symbol();
        return true;
    }
    if (const auto* literal = NodeAs<CMacroLiteralNode>(node)) {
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
        const TList* typed = SingleList(ExactList<TList>(value));
        if (!typed)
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
    const auto* operands = NodeAs<CMacroBinaryOperationNode>(node);
    if (!operands || !IsSlotType(node.Type()) || node.Type().code != CodeOf<T>())
        return nullptr;
    SOperand<T> a;
    SOperand<T> b;
    if (!Operand(operands->Left(), a) || !Operand(operands->Right(), b))
        return nullptr;
    switch (node.Kind()) {
    case ENodeKind::kAdd:
        return make(SAdd{}, std::move(a), std::move(b));
    case ENodeKind::kSubtract:
        return make(SSubtract{}, std::move(a), std::move(b));
    case ENodeKind::kMultiply:
        return make(SMultiply{}, std::move(a), std::move(b));
    case ENodeKind::kDivide:
        return make(SDivide{}, std::move(a), std::move(b));
    default:
        return make(SModulus{}, std::move(a), std::move(b));
    }
}

template <class TResult, class TMake>
TResult CCompiler::WithComparison(const CMacroNode& node, TMake make)
{
    const auto* comparison = NodeAs<CMacroBinaryConditionNode>(node);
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
        switch (node.Kind()) {
        case ENodeKind::kEqualTo:
            return as(std::integral_constant<E, E::kEqual>{});
        case ENodeKind::kNotEqualTo:
            return as(std::integral_constant<E, E::kNotEqual>{});
        case ENodeKind::kLessThan:
            return as(std::integral_constant<E, E::kLess>{});
        case ENodeKind::kLessThanEqualTo:
            return as(std::integral_constant<E, E::kLessEqual>{});
        case ENodeKind::kGreaterThan:
            return as(std::integral_constant<E, E::kGreater>{});
        default:
            return as(std::integral_constant<E, E::kGreaterEqual>{});
        }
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
    constexpr bool kBool = std::is_same_v<T, bool>;
    switch (node.Kind()) {
    case ENodeKind::kFunctionCall:
        return CallValue<T>(node);
    case ENodeKind::kAdd:
    case ENodeKind::kSubtract:
    case ENodeKind::kMultiply:
    case ENodeKind::kDivide:
    case ENodeKind::kModulus:
        if constexpr (!kBool)
            return ArithmeticValue<T>(node);
        return nullptr;
    case ENodeKind::kMinus:
        if constexpr (!kBool)
            return NegationValue<T>(static_cast<const CMacroMinusNode&>(node));
        return nullptr;
    case ENodeKind::kEqualTo:
    case ENodeKind::kNotEqualTo:
    case ENodeKind::kLessThan:
    case ENodeKind::kLessThanEqualTo:
    case ENodeKind::kGreaterThan:
    case ENodeKind::kGreaterThanEqualTo:
        if constexpr (kBool)
            return ComparisonValue(static_cast<const CMacroBinaryConditionNode&>(node));
        return nullptr;
    case ENodeKind::kNot:
        if constexpr (kBool)
            return NotValue(static_cast<const CMacroNotNode&>(node));
        return nullptr;
    case ENodeKind::kAnd:
        if constexpr (kBool)
            return LogicalValue<true>(static_cast<const CMacroAndNode&>(node));
        return nullptr;
    case ENodeKind::kOr:
        if constexpr (kBool)
            return LogicalValue<false>(static_cast<const CMacroOrNode&>(node));
        return nullptr;
    case ENodeKind::kConditional:
        return ConditionalValue<T>(static_cast<const CMacroConditionalNode&>(node));
    case ENodeKind::kConversion:
        return Conversion<T>(static_cast<const CMacroConversionNode&>(node));
    default:
        return nullptr;
    }
}

// A call's value, read from the list the call fills.
template <class T> std::unique_ptr<CExpression> CCompiler::CallValue(const CMacroNode& node)
{
    SListOperand value;
    if (!ListOperand(node, value))
        return nullptr;
    return std::make_unique<CListScalar<T>>(std::move(value));
}

template <class T> std::unique_ptr<CExpression> CCompiler::ArithmeticValue(const CMacroNode& node)
{
    using CExpressionPtr = std::unique_ptr<CExpression>;
    return WithArithmetic<T, CExpressionPtr>(
        node, [&](auto op, SOperand<T> a, SOperand<T> b) -> CExpressionPtr {
            using TOp = decltype(op);
            return WithReads<kDivides<TOp>>(a, b, [&](auto ta, auto tb) -> CExpressionPtr {
                return std::make_unique<CArithmetic<TOp, T, ta, tb>>(std::move(a), std::move(b),
                                                                     node);
            });
        });
}

template <class T>
std::unique_ptr<CExpression> CCompiler::NegationValue(const CMacroMinusNode& node)
{
    SOperand<T> operand;
    if (!Operand(node.Operand(), operand))
        return nullptr;
    return std::make_unique<CNegation<T>>(std::move(operand));
}

// Two strings compare for equality here; any other comparison of them is
// left to the tree walk.
std::unique_ptr<CExpression> CCompiler::ComparisonValue(const CMacroBinaryConditionNode& node)
{
    using CExpressionPtr = std::unique_ptr<CExpression>;
    if (node.Left().Type().code == MACRO_TYPE_STRING &&
        node.Right().Type().code == MACRO_TYPE_STRING) {
        const bool equal = node.Kind() == ENodeKind::kEqualTo;
        if (!equal && node.Kind() != ENodeKind::kNotEqualTo)
            return nullptr;
        SListOperand a;
        SListOperand b;
        if (!ListOperand(node.Left(), a) || !ListOperand(node.Right(), b))
            return nullptr;
        if (equal)
            return std::make_unique<CStringEquality<true>>(std::move(a), std::move(b));
        return std::make_unique<CStringEquality<false>>(std::move(a), std::move(b));
    }
    return WithComparison<CExpressionPtr>(node, [](auto compare, auto a, auto b) -> CExpressionPtr {
        using TOperand = typename decltype(a)::TValue;
        return WithReads<false>(a, b, [&](auto ta, auto tb) -> CExpressionPtr {
            return std::make_unique<CComparison<decltype(compare)::value, TOperand, ta, tb>>(
                std::move(a), std::move(b));
        });
    });
}

std::unique_ptr<CExpression> CCompiler::NotValue(const CMacroNotNode& node)
{
    SOperand<bool> operand;
    if (!Operand(node.Operand(), operand))
        return nullptr;
    return std::make_unique<CNot>(std::move(operand));
}

template <bool TIsAnd>
std::unique_ptr<CExpression> CCompiler::LogicalValue(const CMacroOperands& operands)
{
    SOperand<bool> a;
    SOperand<bool> b;
    if (!Operand(operands.Left(), a) || !Operand(operands.Right(), b))
        return nullptr;
    return std::make_unique<CLogical<TIsAnd>>(std::move(a), std::move(b));
}

template <class T>
std::unique_ptr<CExpression> CCompiler::ConditionalValue(const CMacroConditionalNode& node)
{
    SOperand<bool> condition;
    SOperand<T> a;
    SOperand<T> b;
    if (!Operand(node.Condition(), condition) || !Operand(node.ThenValue(), a) ||
        !Operand(node.ElseValue(), b))
        return nullptr;
    return std::make_unique<CConditional<T>>(std::move(condition), std::move(a), std::move(b));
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
    const auto* target = NodeAs<CMacroVariableNode>(node.Target());
    if (!target)
        return nullptr;
    const bool add = node.Kind() == ENodeKind::kDripAssignment;
    const auto found = m_slots.find(target->Symbol());
    if (found == m_slots.end()) {
        if (add)
            return nullptr;
        const CMacroSymbol& symbol = *target->Symbol();
        if (const auto list = m_lists.find(&symbol); list != m_lists.end()) {
            if (node.Value().Type().code != list->second.code)
                return nullptr;
            SListOperand to;
            to.kind = SListOperand::EKind::kSlot;
            to.slot = list->second.slot;
            SListOperand value;
            if (!ListOperand(node.Value(), value))
                return nullptr;
            return std::make_unique<CListAssignment>(std::move(to), std::move(value));
        }
        if (symbol.kind != MACRO_SYMBOL_GLOBAL)
            return nullptr;
        return GlobalAssignment(symbol, node.Value());
    }
    if (node.Value().Type().code != found->second.code)
        return nullptr;
    const std::uint32_t slot = found->second.slot;
    if (add && !(IsSlotType(node.Type()) && node.Type().code == found->second.code))
        return nullptr;
    const auto make = [&](auto type) -> CStatementPtr {
        using T = decltype(type);
        if constexpr (!std::is_same_v<T, bool>) {
            if (!add && NodeAs<CMacroBinaryOperationNode>(node.Value()))
                return WithArithmetic<T, CStatementPtr>(
                    node.Value(), [&](auto op, SOperand<T> a, SOperand<T> b) -> CStatementPtr {
                        using TOp = decltype(op);
                        return WithReads<kDivides<TOp>>(
                            a, b, [&](auto ta, auto tb) -> CStatementPtr {
                                return std::make_unique<CArithmeticAssignment<TOp, T, ta, tb>>(
                                    slot, std::move(a), std::move(b), node.Value());
                            });
                    });
        }
        SOperand<T> value;
        if (!Operand(node.Value(), value))
            return nullptr;
        if (!add)
            return std::make_unique<CAssignment<T, false>>(slot, *target->Symbol(),
                                                           std::move(value));
        if constexpr (std::is_same_v<T, bool>)
            return nullptr;
        else
            return std::make_unique<CAssignment<T, true>>(slot, *target->Symbol(),
                                                          std::move(value));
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
    return Sequence(node);
}

std::unique_ptr<CSequence> CCompiler::Sequence(const CMacroBlockNode& node)
{
    auto block = std::make_unique<CSequence>();
    for (const auto& [name, symbol] : node.Scope()) {
        if (symbol.kind != MACRO_SYMBOL_LOCAL)
            continue;
        if (!AddSlot(symbol))
            return nullptr;
        bool inList = false;
        const std::uint32_t slot = SlotOf(symbol, inList);
        (inList ? block->m_listLocals : block->m_locals).push_back(slot);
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
    if (!IsSlotType(value->Type())) {
        if (code != MACRO_TYPE_VOID && code != value->Type().code)
            return nullptr;
        SListOperand operand;
        if (!ListOperand(*value, operand))
            return nullptr;
        return std::make_unique<CListReturn>(std::move(operand), code, node);
    }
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

// A block body runs in place, as the loop's own sequence.
std::unique_ptr<CSequence> CCompiler::LoopBody(const CMacroNode& node)
{
    if (node.Kind() == ENodeKind::kBlock)
        return Sequence(static_cast<const CMacroBlockNode&>(node));
    CStatementPtr statement = Statement(node);
    if (!statement)
        return nullptr;
    auto body = std::make_unique<CSequence>();
    body->m_statements.push_back(std::move(statement));
    return body;
}

CStatementPtr CCompiler::Loop(const CMacroLoop& node, bool testFirst)
{
    std::unique_ptr<CSequence> made = LoopBody(node.Body());
    if (!made)
        return nullptr;
    CSequence& body = *made;
    const CMacroNode& condition = node.Condition();
    if (NodeAs<CMacroBinaryConditionNode>(condition) && IsSlotType(condition.Type()))
        return WithComparison<CStatementPtr>(
            condition, [&](auto compare, auto a, auto b) -> CStatementPtr {
                using TOperand = typename decltype(a)::TValue;
                return WithReads<false>(a, b, [&](auto ta, auto tb) -> CStatementPtr {
                    using TCondition =
                        SComparisonCondition<decltype(compare)::value, TOperand, ta, tb>;
                    return std::make_unique<CLoop<TCondition>>(
                        TCondition{std::move(a), std::move(b)}, std::move(body), testFirst);
                });
            });
    SOperand<bool> operand;
    if (!Operand(condition, operand))
        return nullptr;
    return std::make_unique<CLoop<SBoolCondition>>(SBoolCondition{std::move(operand)},
                                                   std::move(body), testFirst);
}

CStatementPtr CCompiler::Statement(const CMacroNode& node)
{
    switch (node.Kind()) {
    case ENodeKind::kAssignment:
    case ENodeKind::kDripAssignment:
        return Assignment(static_cast<const CMacroAssignmentNode&>(node));
    case ENodeKind::kVariableDeclaration:
        return Declaration(static_cast<const CMacroVariableDeclarationNode&>(node));
    case ENodeKind::kBlock:
        return Block(static_cast<const CMacroBlockNode&>(node));
    case ENodeKind::kIf:
        return If(static_cast<const CMacroIfNode&>(node));
    case ENodeKind::kWhile:
        return Loop(static_cast<const CMacroWhileNode&>(node), true);
    case ENodeKind::kDo:
        return Loop(static_cast<const CMacroDoNode&>(node), false);
    case ENodeKind::kReturn:
        return Return(static_cast<const CMacroReturnNode&>(node));
    case ENodeKind::kFunctionCall:
        return CallStatement(node);
    default:
        return ExpressionStatement(node);
    }
}

CStatementPtr CCompiler::Declaration(const CMacroVariableDeclarationNode& node)
{
    auto sequence = std::make_unique<CSequence>();
    // A bare declarator has nothing to run.
    for (const CMacroNodePtr& declarator : node.Declarators()) {
        if (!declarator->IsAssignment())
            continue;
        CStatementPtr compiled = Statement(*declarator);
        if (!compiled)
            return nullptr;
        sequence->m_statements.push_back(std::move(compiled));
    }
    return sequence;
}

CStatementPtr CCompiler::If(const CMacroIfNode& node)
{
    SOperand<bool> condition;
    if (!Operand(node.Condition(), condition))
        return nullptr;
    CStatementPtr then = Statement(node.ThenStatement());
    if (!then)
        return nullptr;
    CStatementPtr otherwise;
    if (node.ElseStatement()) {
        otherwise = Statement(*node.ElseStatement());
        if (!otherwise)
            return nullptr;
    }
    return std::make_unique<CIf>(std::move(condition), std::move(then), std::move(otherwise));
}

CStatementPtr CCompiler::CallStatement(const CMacroNode& node)
{
    std::unique_ptr<CCall> call = Call(node);
    if (!call)
        return nullptr;
    const std::uint32_t code = node.Type().code;
    if (code != MACRO_TYPE_VOID && !IsListCode(code))
        return nullptr;
    return std::make_unique<CCallStatement>(
        std::move(*call), code == MACRO_TYPE_VOID ? -1 : std::int64_t{NewList(code)});
}

// An expression whose value is dropped; a construct this form does not run
// (a for loop) has no type it takes, and answers null.
CStatementPtr CCompiler::ExpressionStatement(const CMacroNode& node)
{
    if (!IsSlotType(node.Type())) {
        SListOperand value;
        if (!ListOperand(node, value))
            return nullptr;
        return std::make_unique<CListStatement>(std::move(value));
    }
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

}  // namespace
}  // namespace MacroSlots

using namespace MacroSlots;

namespace {
constexpr std::size_t kSlotsInPlace = 32;  // value slots kept on the native stack

std::unique_ptr<MList> NewListOfCode(std::uint32_t code)
{
    switch (code) {
    case MACRO_TYPE_BOOL:
        return std::make_unique<BoolList>();
    case MACRO_TYPE_INT:
        return std::make_unique<IntList>();
    case MACRO_TYPE_REAL:
        return std::make_unique<RealList>();
    case MACRO_TYPE_ENTITY:
        return std::make_unique<EntityList>();
    case MACRO_TYPE_STRING:
        return std::make_unique<StringList>();
    default:
        return std::make_unique<PointList>();
    }
}

// A run's value slots, each holding nothing: on the native stack unless
// there are many. Only the body's own slots are made, since a call may
// make them many times over.
class CValueSlots
{
public:
    explicit CValueSlots(std::uint32_t count)
    {
        static_assert(std::is_trivially_destructible_v<SSlot>);
        if (count > kSlotsInPlace) {
            m_onHeap = std::make_unique<SSlot[]>(count);
            m_slots = m_onHeap.get();
            return;
        }
        m_slots = reinterpret_cast<SSlot*>(m_inPlace);
        for (std::uint32_t i = 0; i < count; ++i)
            new (&m_slots[i]) SSlot();
    }
    SSlot* Slots() { return m_slots; }

private:
    alignas(SSlot) unsigned char m_inPlace[kSlotsInPlace * sizeof(SSlot)];
    std::unique_ptr<SSlot[]> m_onHeap;
    SSlot* m_slots;
};

}  // namespace

// Gives a run's storage back on every way out.
class CMacroSlotBody::CStorageScope
{
public:
    explicit CStorageScope(const CMacroSlotBody& body) : m_body(body), m_storage(body.Acquire()) {}
    ~CStorageScope() { m_body.Release(m_storage); }
    CStorageScope(const CStorageScope&) = delete;
    CStorageScope& operator=(const CStorageScope&) = delete;
    MList** Lists() const { return m_storage ? m_storage->lists.data() : nullptr; }
    SStorage* Storage() const { return m_storage; }

private:
    const CMacroSlotBody& m_body;
    SStorage* m_storage;
};

CMacroSlotBody::CMacroSlotBody() = default;

CMacroSlotBody::~CMacroSlotBody()
{
    for (SStorage* storage : m_idle)
        delete storage;
}

SStorage* CMacroSlotBody::Acquire() const
{
    if (m_listCodes.empty())
        return nullptr;
    // A run that is not nested in another of the same body, on the one
    // thread that uses the environment, takes the first storage.
    if (m_first && !m_firstBusy.exchange(true, std::memory_order_acquire))
        return m_first.get();
    SStorage* storage = nullptr;
    while (m_idleLock.test_and_set(std::memory_order_acquire)) {
    }
    if (!m_idle.empty()) {
        storage = m_idle.back();
        m_idle.pop_back();
    }
    m_idleLock.clear(std::memory_order_release);
    if (storage)
        return storage;
    return MakeStorage().release();
}

std::unique_ptr<SStorage> CMacroSlotBody::MakeStorage() const
{
    auto made = std::make_unique<SStorage>();
    for (const std::uint32_t code : m_listCodes) {
        made->owned.push_back(NewListOfCode(code));
        made->lists.push_back(made->owned.back().get());
    }
    return made;
}

void CMacroSlotBody::Release(SStorage* storage) const noexcept
{
    if (!storage)
        return;
    if (storage == m_first.get()) {
        m_firstBusy.store(false, std::memory_order_release);
        return;
    }
    while (m_idleLock.test_and_set(std::memory_order_acquire)) {
    }
    try {
        m_idle.push_back(storage);
    } catch (...) {
        delete storage;
    }
    m_idleLock.clear(std::memory_order_release);
}

namespace {
std::atomic<bool> g_enabled{true};
}  // namespace

void CMacroSlotBody::SetEnabled(bool enabled)
{
    g_enabled.store(enabled, std::memory_order_relaxed);
}

bool CMacroSlotBody::Enabled()
{
    return g_enabled.load(std::memory_order_relaxed);
}

std::unique_ptr<CMacroSlotBody> CMacroSlotBody::Compile(const CMacroFunction& function)
{
    const CNodeList* body = function.Body();
    if (!body || !g_enabled.load(std::memory_order_relaxed))
        return nullptr;
    CCompiler compiler;
    compiler.m_function = &function;
    const bool returnsValue = function.Symbol().type.code != MACRO_TYPE_VOID;
    std::unique_ptr<CMacroSlotBody> compiled(new CMacroSlotBody());
    static std::atomic<std::uint64_t> serials{0};
    compiled->m_serial = ++serials;
    compiled->m_returnsValue = returnsValue;
    for (const CMacroSymbol* parameter : function.Parameters()) {
        if (!compiler.AddSlot(*parameter))
            return nullptr;
        bool inList = false;
        compiled->m_parameterSlots.push_back(compiler.SlotOf(*parameter, inList));
        compiled->m_parameterInList.push_back(inList);
        compiled->m_parameters.push_back(parameter);
    }
    // The locals of the function's own scope are new slots, holding nothing.
    for (const auto& [name, symbol] : function.Locals()) {
        if (symbol.kind == MACRO_SYMBOL_PARAMETER)
            continue;
        if (!compiler.AddSlot(symbol))
            return nullptr;
        bool inList = false;
        const std::uint32_t slot = compiler.SlotOf(symbol, inList);
        if (inList)
            compiled->m_listLocals.push_back(slot);
    }
    for (const CMacroNodePtr& statement : *body) {
        CStatementPtr run = compiler.Statement(*statement);
        if (!run)
            return nullptr;
        compiled->m_statements.push_back(std::move(run));
        compiled->m_statementPlaces.emplace_back(statement->SourceName(), statement->SourceLine());
    }
    compiled->m_slotCount = compiler.SlotCount();
    compiled->m_listCodes = compiler.TakeListCodes();
    if (!compiled->m_listCodes.empty())
        compiled->m_first = compiled->MakeStorage();
    return compiled;
}

bool CMacroSlotBody::Run(CMacroRuntimeContext& context) const
{
    CValueSlots values(m_slotCount);
    SSlot* slots = values.Slots();
    CStorageScope storage(*this);
    // The call bound the parameters' copies at the base, in order, each
    // entry naming its parameter; a list slot works on the copy itself.
    CMacroValueStack& stack = context.Stack();
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const std::int64_t index = stack.Base() + static_cast<std::int64_t>(i);
        if (index >= stack.EntryCount() || stack.Entry(index).symbol != m_parameters[i])
            return false;
        MList* list = stack.Entry(index).list;
        const std::uint32_t slot = m_parameterSlots[i];
        if (m_parameterInList[i]) {
            if (!IsListOfCode(list, m_parameters[i]->type.code))
                return false;
            storage.Lists()[slot] = list;
        } else if (!BindValue(m_parameters[i]->type.code, list, slots[slot])) {
            return false;
        }
    }
    // A void call's result index names whatever lies below its arguments.
    const std::vector<std::int64_t>& results = stack.ResultIndices();
    MList* result = nullptr;
    if (m_returnsValue && !results.empty() && results.back() >= 0 &&
        results.back() < stack.EntryCount())
        result = stack.Entry(results.back()).list;
    RunBody(context, storage.Lists(), slots, result);
    return true;
}

bool CMacroSlotBody::RunCall(CMacroRuntimeContext& context, const char* name,
                             MList* const* arguments, std::size_t count, MList* result,
                             std::uint32_t temporaries) const
{
    return Call(context, name, arguments, count, result, temporaries, true);
}

bool CMacroSlotBody::RunNativeCall(CMacroRuntimeContext& context, const char* name,
                                   MList* const* arguments, std::size_t count, MList* result) const
{
    return Call(context, name, arguments, count, result, 0, false);
}

bool CMacroSlotBody::Call(CMacroRuntimeContext& context, const char* name, MList* const* arguments,
                          std::size_t count, MList* result, std::uint32_t temporaries,
                          bool clearUnreturned) const
{
    if (count != m_parameters.size())
        return false;
    CValueSlots values(m_slotCount);
    SSlot* slots = values.Slots();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t code = m_parameters[i]->type.code;
        if (m_parameterInList[i] ? !IsListOfCode(arguments[i], code)
                                 : !BindValue(code, arguments[i], slots[m_parameterSlots[i]]))
            return false;
    }
    context.EnterCall(name);
    const SCallDepth depth{context};
    CStorageScope storage(*this);
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_parameterInList[i])
            continue;
        const std::uint32_t slot = m_parameterSlots[i];
        MList* copy = storage.Storage()->owned[slot].get();
        storage.Lists()[slot] = copy;
        if (temporaries & (1u << i))
            HandOver(*copy, *arguments[i]);
        else
            CopyList(*copy, *arguments[i]);
    }
    // The value list the tree walk would give a call from this form is
    // fresh and empty: one that the body does not return into is emptied.
    if (!RunBody(context, storage.Lists(), slots, result) && result && clearUnreturned)
        result->Clear();
    return true;
}

bool CMacroSlotBody::RunBody(CMacroRuntimeContext& context, MList** lists, SSlot* slots,
                             MList* result) const
{
    for (const std::uint32_t slot : m_listLocals)
        lists[slot]->Clear();
    SFrame frame{slots, lists, context, result};
    for (std::size_t i = 0; i < m_statements.size(); ++i) {
        try {
            if (!m_statements[i]->Run(frame))
                break;
        } catch (CMacroRuntimeException& error) {
            // As the tree walk: an error of no place takes its statement's.
            error.Locate(m_statementPlaces[i].first, m_statementPlaces[i].second);
            throw;
        }
    }
    return frame.returned;
}
