#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

// The int, real and bool arithmetic of the macro language on plain values,
// shared by the tree walk and the slot-addressed form of function bodies so
// that both compute, and refuse, exactly the same things.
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

// A checked conversion of a real to an int: truncated toward zero; false
// for NaN or a value outside the int range.
inline bool RealToInt(double value, std::int32_t& result)
{
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
        return false;
    result = static_cast<std::int32_t>(value);
    return true;
}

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
