// The maths built-ins: the C library's elementary functions, rounding and the
// trigonometric functions in degrees, each one of the numeric wrappers given
// a plain function.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "Core/MathConstants.h"
#include "Core/NumberText.h"
#include "Macro/Builtins/CallingFrame.h"
#include "Macro/Builtins/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
// The absolute value of the most negative int does not exist; like the
// processor's negation it stays itself instead of being undefined.
std::int32_t AbsoluteInt(std::int32_t i)
{
    return i == INT_MIN ? INT_MIN : std::abs(i);
}

double Square(double r)
{
    return r * r;
}

double Cube(double r)
{
    return r * r * r;
}

double Fabs(double r)
{
    return std::fabs(r);
}

double Log(double r)
{
    return std::log(r);
}

double Log10(double r)
{
    return std::log10(r);
}

double Floor(double r)
{
    return std::floor(r);
}

double Ceil(double r)
{
    return std::ceil(r);
}

double Pow(double x, double y)
{
    return std::pow(x, y);
}

double Sin(double angle)
{
    return std::sin(angle);
}

double Asin(double x)
{
    return std::asin(x);
}

double Tan(double angle)
{
    return std::tan(angle);
}

double Atan(double x)
{
    return std::atan(x);
}

double Cos(double angle)
{
    return std::cos(angle);
}

double Acos(double x)
{
    return std::acos(x);
}

// Degrees from radians, despite the name: macros rely on it.
double RadiansToDegrees(double radians)
{
    return radians * DegreesPerRadian();
}

void AbsHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyIntFunction(context, result, AbsoluteInt);
}

void FabsHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Fabs);
}

void SquareHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Square);
}

void CubeHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Cube);
}

// 0 for a negative argument or one that is not a number.
void SqrtHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, SqrtOrZero);
}

void LogHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Log);
}

void Log10Handler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Log10);
}

void FloorHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Floor);
}

// ceil and RoundUp.
void CeilHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, Ceil);
}

void PowHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction2(context, result, Pow);
}

void RoundHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRoundFunction(context, result);
}

// radians(x) takes x in radians and answers degrees: the name says the
// opposite, but macros written against it expect exactly this.
void RadiansHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyRealFunction(context, result, RadiansToDegrees);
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

void SinHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyAngleFunction(context, result, Sin);
}

void AsinHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyInverseAngleFunction(context, result, Asin);
}

void TanHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyAngleFunction(context, result, Tan);
}

void AtanHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyInverseAngleFunction(context, result, Atan);
}

void CosHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyAngleFunction(context, result, Cos);
}

void AcosHandler(CMacroRuntimeContext& context, MList* result)
{
    ApplyInverseAngleFunction(context, result, Acos);
}

const SSystemFunctionBinding kMathsBuiltins[] = {
    {"abs", AbsHandler, nullptr},
    {"fabs", FabsHandler, nullptr},
    {"square", SquareHandler, nullptr},
    {"cube", CubeHandler, nullptr},
    {"sqrt", SqrtHandler, nullptr},
    {"log", LogHandler, nullptr},
    {"log10", Log10Handler, nullptr},
    {"floor", FloorHandler, nullptr},
    {"ceil", CeilHandler, nullptr},
    {"pow", PowHandler, nullptr},
    {"round", RoundHandler, nullptr},
    {"radians", RadiansHandler, nullptr},
    {"arg", ArgHandler, nullptr},
    {"integer", IntegerHandler, nullptr},
    {"RoundUp", CeilHandler, nullptr},
    {"sin", SinHandler, nullptr},
    {"asin", AsinHandler, nullptr},
    {"tan", TanHandler, nullptr},
    {"atan", AtanHandler, nullptr},
    {"cos", CosHandler, nullptr},
    {"acos", AcosHandler, nullptr},
};

const CSystemFunctionRegistration kRegistration(kMathsBuiltins, std::size(kMathsBuiltins));
}  // namespace
