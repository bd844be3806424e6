// Built-ins that make, compare and compute with points. A point argument is a
// point list holding one point; every argument obeys the singlet rule.
#include "Builtins/BuiltinFamilies.h"

#include <cmath>
#include <vector>

#include "Core/Cxyz.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
using Point = Cxyz<double>;

// Two positions closer than 1e-6 mm are the same place.
constexpr double kCoincidentSquared = 1e-12;  // mm²

// The ordinate of a point by its number, 0 x, 1 y, 2 z; null for any other.
double* Ordinate(Point& point, std::int32_t number)
{
    switch (number) {
    case 0:
        return &point.x;
    case 1:
        return &point.y;
    case 2:
        return &point.z;
    default:
        return nullptr;
    }
}

void PushReal(MList* result, double value)
{
    SetSingleValue<RealList>(result, value);
}

void PushPoint(MList* result, const Point& value)
{
    SetSingleValue<PointList>(result, value);
}

void MakePoint(CMacroRuntimeContext& context, MList* result)
{
    const double x = context.GetRealArgument(0);
    const double y = context.GetRealArgument(1);
    const double z = context.GetRealArgument(2);
    PushPoint(result, {x, y, z});
}

void IsCoincidentTo(CMacroRuntimeContext& context, MList* result)
{
    const Point a = context.GetPointArgument(0);
    const Point b = context.GetPointArgument(1);
    SetSingleValue<BoolList>(result, LengthSquared(a - b) < kCoincidentSquared);
}

void GetOrdinateValue(CMacroRuntimeContext& context, MList* result)
{
    Point point = context.GetPointArgument(0);
    const double* ordinate = Ordinate(point, context.GetIntArgument(1));
    PushReal(result, ordinate ? *ordinate : 0.0);
}

template <std::int32_t Number> void GetPosition(CMacroRuntimeContext& context, MList* result)
{
    Point point = context.GetPointArgument(0);
    PushReal(result, *Ordinate(point, Number));
}

// Writes through the point argument: the declaration's "const point&" is not
// enforced, and macros rely on the caller's variable changing. Of a list of
// several points the first changes (a sorted list then puts it in its
// place); an empty list raises.
template <std::int32_t Number> void SetPosition(CMacroRuntimeContext& context, MList*)
{
    auto* points = AsPointList(context.GetArgument(0));
    if (!points || points->IsEmpty())
        ThrowMacroRuntimeException(nullptr, 0);
    const double value = context.GetRealArgument(1);
    std::vector<Point> elements = points->Elements();
    *Ordinate(elements.front(), Number) = value;
    points->Clear();
    for (const Point& point : elements)
        points->Add(point);
}

void Distance(CMacroRuntimeContext& context, MList* result)
{
    const Point a = context.GetPointArgument(0);
    const Point b = context.GetPointArgument(1);
    PushReal(result, Length(a - b));
}

// The ordinate numbered iConstOrd is left out; any other number keeps all three.
void Distance2D(CMacroRuntimeContext& context, MList* result)
{
    Point a = context.GetPointArgument(0);
    Point b = context.GetPointArgument(1);
    const std::int32_t dropped = context.GetIntArgument(2);
    if (double* ordinate = Ordinate(a, dropped)) {
        *ordinate = 0;
        *Ordinate(b, dropped) = 0;
    }
    PushReal(result, Length(a - b));
}

void Midpoint(CMacroRuntimeContext& context, MList* result)
{
    const Point a = context.GetPointArgument(0);
    const Point b = context.GetPointArgument(1);
    PushPoint(result, (a + b) * 0.5);
}

// The ordinate numbered iConstOrd comes from pt1 (iPtChoice 0) or pt2 (any
// other choice); the other two are averaged.
void Midpoint2D(CMacroRuntimeContext& context, MList* result)
{
    Point a = context.GetPointArgument(0);
    Point b = context.GetPointArgument(1);
    const std::int32_t kept = context.GetIntArgument(2);
    const std::int32_t choice = context.GetIntArgument(3);
    if (double* ordinateOfA = Ordinate(a, kept)) {
        double* ordinateOfB = Ordinate(b, kept);
        if (choice == 0)
            *ordinateOfB = *ordinateOfA;
        else
            *ordinateOfA = *ordinateOfB;
    }
    PushPoint(result, (a + b) * 0.5);
}

// The same amount goes onto all three ordinates.
void Offset(CMacroRuntimeContext& context, MList* result)
{
    const Point point = context.GetPointArgument(0);
    const double d = context.GetRealArgument(1);
    PushPoint(result, {point.x + d, point.y + d, point.z + d});
}

void DotProd(CMacroRuntimeContext& context, MList* result)
{
    const Point a = context.GetPointArgument(0);
    const Point b = context.GetPointArgument(1);
    PushReal(result, Dot(a, b));
}

void CrossProd(CMacroRuntimeContext& context, MList* result)
{
    const Point a = context.GetPointArgument(0);
    const Point b = context.GetPointArgument(1);
    PushPoint(result, Cross(a, b));
}

const SSystemFunctionBinding kPointBuiltins[] = {
    {"MakePoint", MakePoint, nullptr},
    {"IsCoincidentTo", IsCoincidentTo, nullptr},
    {"GetOrdinateValue", GetOrdinateValue, nullptr},
    {"GetXPosition", GetPosition<0>, nullptr},
    {"SetXPosition", SetPosition<0>, nullptr},
    {"GetYPosition", GetPosition<1>, nullptr},
    {"SetYPosition", SetPosition<1>, nullptr},
    {"GetZPosition", GetPosition<2>, nullptr},
    {"SetZPosition", SetPosition<2>, nullptr},
    {"Distance", Distance, nullptr},
    {"Distance2D", Distance2D, nullptr},
    {"Midpoint", Midpoint, nullptr},
    {"Midpoint2D", Midpoint2D, nullptr},
    {"Offset", Offset, nullptr},
    {"DotProd", DotProd, nullptr},
    {"CrossProd", CrossProd, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> PointBuiltinBindings()
{
    return kPointBuiltins;
}
