#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Platform/CString.h"
#include "Platform/Utf16.h"

// The int, real and bool arithmetic and the comparisons of the macro
// language on plain values, shared by the tree walk and the slot-addressed
// form of function bodies so that both compute, and refuse, exactly the same
// things.
namespace MacroOperators {
// Ints wrap around on overflow: the arithmetic is done unsigned.
inline std::int32_t Wrap(std::uint32_t value)
{
    return static_cast<std::int32_t>(value);
}

template <class T> int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The six comparisons of the language. Each holds for an order of its two
// operands, given as a sign (a before b: negative).
enum class ECompare : std::uint8_t
{
    kEqual,
    kNotEqual,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
};

constexpr bool Holds(ECompare compare, int order)
{
    switch (compare) {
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

// A comparison of two bool, int or real values: bools as 0 and 1, reals
// exactly, and a NaN is unordered: only != holds.
template <class T> bool Compare(ECompare compare, T a, T b)
{
    if constexpr (std::is_same_v<T, double>) {
        if (std::isnan(a) || std::isnan(b))
            return compare == ECompare::kNotEqual;
        return Holds(compare, Order(a, b));
    } else {
        return Holds(compare, Order(static_cast<int>(a), static_cast<int>(b)));
    }
}

inline bool IsAscii(const CString& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Strings order by their UTF-16 code units, as the stored text does. ASCII
// text is its own code units, so two such order as they stand.
inline int StringOrder(const CString& a, const CString& b)
{
    if (IsAscii(a) && IsAscii(b))
        return Order(a, b);
    return Order(ToUtf16(a), ToUtf16(b));
}

// A comparison of two strings by that order. Equal text is equal code units,
// the frequent answer of == and !=; unequal text may still be: a malformed
// sequence reads as U+FFFD, whatever its bytes.
inline bool CompareStrings(ECompare compare, const CString& a, const CString& b)
{
    return Holds(compare, a == b ? 0 : StringOrder(a, b));
}

// Points have no order: only == and != hold, on all three coordinates.
inline bool ComparePoints(ECompare compare, bool equal)
{
    return (compare == ECompare::kEqual || compare == ECompare::kNotEqual) &&
           Holds(compare, equal ? 0 : 1);
}

// Unary minus; ints wrap around, as the smallest int's negation is itself.
inline std::int32_t Negate(std::int32_t a)
{
    return Wrap(0u - static_cast<std::uint32_t>(a));
}

inline double Negate(double a)
{
    return -a;
}

// A checked conversion of a real to an int: truncated toward zero; false
// for NaN or a value outside the int range.
inline bool RealToInt(double value, std::int32_t& result)
{
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
        return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

// An int divisor known before the divisions by it run, other than -1, 0
// and 1: the quotient and remainder of every int by it exactly as / and %
// give them (truncated toward zero, the remainder with the sign of the
// dividend), by a multiplication with a magic number and a shift in place
// of a division, which costs as much as a dozen other instructions. The
// magic number is the one of the classic construction (Granlund and
// Montgomery): M / 2^(32 + shift) a little above 1 / divisor.
class CIntDivisor
{
public:
    static bool Usable(std::int32_t divisor) { return divisor < -1 || divisor > 1; }

    explicit CIntDivisor(std::int32_t divisor) : m_divisor(divisor)
    {
        constexpr std::uint32_t kTwo31 = 0x80000000u;
        const std::uint32_t ad = divisor < 0 ? 0u - static_cast<std::uint32_t>(divisor)
                                             : static_cast<std::uint32_t>(divisor);
        const std::uint32_t t = kTwo31 + (static_cast<std::uint32_t>(divisor) >> 31);
        const std::uint32_t anc =
            t - 1 - t % ad;  // |nc|, the largest dividend not yet rounded wrong
        int p = 31;
        std::uint32_t q1 = kTwo31 / anc;
        std::uint32_t r1 = kTwo31 - q1 * anc;
        std::uint32_t q2 = kTwo31 / ad;
        std::uint32_t r2 = kTwo31 - q2 * ad;
        std::uint32_t delta = 0;
        do {
            ++p;
            q1 *= 2;
            r1 *= 2;
            if (r1 >= anc) {
                ++q1;
                r1 -= anc;
            }
            q2 *= 2;
            r2 *= 2;
            if (r2 >= ad) {
                ++q2;
                r2 -= ad;
            }
            delta = ad - r2;
        } while (q1 < delta || (q1 == delta && r1 == 0));
        std::uint32_t magic = q2 + 1;
        if (divisor < 0)
            magic = 0u - magic;
        m_magic = static_cast<std::int32_t>(magic);
        m_shift = p - 32;
        // The product's high word is off by the dividend where the magic
        // number's sign differs from the divisor's.
        m_correction = divisor > 0 && m_magic < 0 ? 1 : (divisor < 0 && m_magic > 0 ? -1 : 0);
    }

    std::int32_t Quotient(std::int32_t n) const
    {
        const auto high = static_cast<std::int32_t>((static_cast<std::int64_t>(m_magic) * n) >> 32);
        const std::int32_t q =
            Wrap(static_cast<std::uint32_t>(high) +
                 static_cast<std::uint32_t>(m_correction) * static_cast<std::uint32_t>(n)) >>
            m_shift;
        // The floor of a negative quotient, one below its truncation.
        return q + static_cast<std::int32_t>(static_cast<std::uint32_t>(q) >> 31);
    }
    // |quotient * divisor| is at most |n|: no overflow.
    std::int32_t Remainder(std::int32_t n) const { return n - Quotient(n) * m_divisor; }

private:
    std::int32_t m_divisor;
    std::int32_t m_magic = 0;
    int m_shift = 0;
    std::int32_t m_correction = 0;  // -1, 0 or 1
};

// The int and real operators, each false for a pair it has no value for.
// The smallest int divided by -1 has no int quotient and is refused like a
// division by 0.
struct SAdd
{
    static bool Apply(std::int32_t a, std::int32_t b, std::int32_t& r)
    {
        r = Wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
        return true;
    }
    static bool Apply(double a, double b, double& r)
    {
        r = a + b;
        return true;
    }
};

struct SSubtract
{
    static bool Apply(std::int32_t a, std::int32_t b, std::int32_t& r)
    {
        r = Wrap(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
        return true;
    }
    static bool Apply(double a, double b, double& r)
    {
        r = a - b;
        return true;
    }
};

struct SMultiply
{
    static bool Apply(std::int32_t a, std::int32_t b, std::int32_t& r)
    {
        r = Wrap(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
        return true;
    }
    static bool Apply(double a, double b, double& r)
    {
        r = a * b;
        return true;
    }
};

struct SDivide
{
    static std::int32_t By(const CIntDivisor& divisor, std::int32_t a)
    {
        return divisor.Quotient(a);
    }
    static bool Apply(std::int32_t a, std::int32_t b, std::int32_t& r)
    {
        if (b == 0 || (a == INT_MIN && b == -1))
            return false;
        r = a / b;
        return true;
    }
    static bool Apply(double a, double b, double& r)
    {
        if (b == 0.0 || std::isnan(b))
            return false;
        r = a / b;
        return true;
    }
};

struct SModulus
{
    static std::int32_t By(const CIntDivisor& divisor, std::int32_t a)
    {
        return divisor.Remainder(a);
    }
    static bool Apply(std::int32_t a, std::int32_t b, std::int32_t& r)
    {
        if (b == 0 || (a == INT_MIN && b == -1))
            return false;
        r = a % b;
        return true;
    }
    static bool Apply(double, double, double&) { return false; }
};

// One element converted as the element table of conversions has it; false
// for a real that has no int value.
template <class T> bool ConvertValue(bool v, T& out)
{
    out = static_cast<T>(v ? 1 : 0);
    return true;
}

template <class T> bool ConvertValue(std::int32_t v, T& out)
{
    if constexpr (std::is_same_v<T, bool>)
        out = v != 0;
    else
        out = static_cast<T>(v);
    return true;
}

// NaN compares unequal to 0.0 but converts to false.
template <class T> bool ConvertValue(double v, T& out)
{
    if constexpr (std::is_same_v<T, bool>) {
        out = v != 0.0 && !std::isnan(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return RealToInt(v, out);
    } else {
        out = v;
        return true;
    }
}
}  // namespace MacroOperators
