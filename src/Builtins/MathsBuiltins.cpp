// The maths built-ins: the C library's elementary functions, rounding and the
// trigonometric functions in degrees, each one of the numeric wrappers given
// a plain function.
#include "Builtins/BuiltinFamilies.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "Core/MathConstants.h"
#include "Core/NumberText.h"
#include "Macro/CallingFrame.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
// The absolute value of the most negative int does not exist; like the
// processor's negation it stays itself instead of being undefined.
std::int32_t AbsoluteInt(std::int32_t i)
{
    return i == INT_MIN ? INT_MIN : std::abs(i);
}

// The plain functions the wrappers are given.
constexpr double (*kSquare)(double) = [](double r) { return r * r; };
constexpr double (*kCube)(double) = [](double r) { return r * r * r; };
constexpr double (*kFabs)(double) = [](double r) { return std::fabs(r); };
constexpr double (*kLog)(double) = [](double r) { return std::log(r); };
constexpr double (*kLog10)(double) = [](double r) { return std::log10(r); };
constexpr double (*kFloor)(double) = [](double r) { return std::floor(r); };
constexpr double (*kCeil)(double) = [](double r) { return std::ceil(r); };
constexpr double (*kPow)(double, double) = [](double x, double y) { return std::pow(x, y); };
constexpr double (*kSin)(double) = [](double a) { return std::sin(a); };
constexpr double (*kAsin)(double) = [](double x) { return std::asin(x); };
constexpr double (*kTan)(double) = [](double a) { return std::tan(a); };
constexpr double (*kAtan)(double) = [](double x) { return std::atan(x); };
constexpr double (*kCos)(double) = [](double a) { return std::cos(a); };
constexpr double (*kAcos)(double) = [](double x) { return std::acos(x); };

// Degrees from radians, despite the name: macros rely on it.
double RadiansToDegrees(double radians)
{
    return radians * DegreesPerRadian();
}

void AbsHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyIntFunction(context, result, AbsoluteInt);
}

template <double (*F)(double)> void RealHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, F);
}

void PowHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction2(context, result, kPow);
}

void RoundHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRoundFunction(context, result);
}

template <double (*F)(double)> void AngleHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyAngleFunction(context, result, F);
}

template <double (*F)(double)>
void InverseAngleHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyInverseAngleFunction(context, result, F);
}

// The direction of (x, y) in degrees, in [0, 360).
void ArgHandler(CMacroRuntimeContext& context, MList* result)
{
    const double x = context.GetRealArgument(0);
    const double y = context.GetRealArgument(1);
    double angle = std::atan2(y, x);
    if (std::isless(angle, 0.0))
        angle += TwoPi;
    if (std::isgreaterequal(angle, TwoPi))
        angle -= TwoPi;
    SetSingleValue<RealList>(result, angle * DegreesPerRadian());
}

// Truncation toward zero; NaN and values outside the int range give the
// processor's integer-indefinite value rather than undefined behaviour.
void IntegerHandler(CMacroRuntimeContext& context, MList* result)
{
    const double r = context.GetRealArgument(0);
    // Quiet comparisons: a NaN must not raise the invalid-operation trap.
    const bool inRange = std::isgreater(r, static_cast<double>(INT_MIN) - 1.0) &&
                         std::isless(r, static_cast<double>(INT_MAX) + 1.0);
    SetSingleValue<IntList>(result, inRange ? static_cast<std::int32_t>(r) : INT_MIN);
}

const SSystemFunctionBinding kMathsBuiltins[] = {
    {"abs", AbsHandler, nullptr},
    {"fabs", RealHandler<kFabs>, nullptr},
    {"square", RealHandler<kSquare>, nullptr},
    {"cube", RealHandler<kCube>, nullptr},
    // 0 for a negative argument or one that is not a number.
    {"sqrt", RealHandler<SqrtOrZero>, nullptr},
    {"log", RealHandler<kLog>, nullptr},
    {"log10", RealHandler<kLog10>, nullptr},
    {"floor", RealHandler<kFloor>, nullptr},
    {"ceil", RealHandler<kCeil>, nullptr},
    {"pow", PowHandler, nullptr},
    {"round", RoundHandler, nullptr},
    // radians(x) takes x in radians and answers degrees: the name says the
    // opposite, but macros written against it expect exactly this.
    {"radians", RealHandler<RadiansToDegrees>, nullptr},
    {"arg", ArgHandler, nullptr},
    {"integer", IntegerHandler, nullptr},
    {"RoundUp", RealHandler<kCeil>, nullptr},
    {"sin", AngleHandler<kSin>, nullptr},
    {"asin", InverseAngleHandler<kAsin>, nullptr},
    {"tan", AngleHandler<kTan>, nullptr},
    {"atan", InverseAngleHandler<kAtan>, nullptr},
    {"cos", AngleHandler<kCos>, nullptr},
    {"acos", InverseAngleHandler<kAcos>, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> MathsBuiltinBindings()
{
    return kMathsBuiltins;
}
