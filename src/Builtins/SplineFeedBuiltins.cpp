// The vertical-arc spline and variable feed-rate built-ins of post programs:
// a cubic spline in place of an arc in a vertical plane, how far it leaves the
// arc, and the factors by which feed rates are scaled on curved moves.
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cmath>

#include "Core/Cxyz.h"
#include "Machining/Toolpath/VariableFeed.h"
#include "Macro/BuiltinFailure.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
using Point = Cxyz<double>;

// The spline meets the circle at this parameter, a third of the way from the end.
constexpr double kOnCircleParameter = 0.33333333;
// Arc moves whose chord squared is no more than this are too short to judge.
constexpr double kShortArcSquared = 1e-6;  // mm^2

// A point in the vertical plane of the arc: along the horizontal direction
// and up, both from the centre.
struct SPlanePoint
{
    double h, v;
};

SPlanePoint operator+(SPlanePoint a, SPlanePoint b)
{
    return {a.h + b.h, a.v + b.v};
}

SPlanePoint operator*(double s, SPlanePoint a)
{
    return {s * a.h, s * a.v};
}

double Dot(SPlanePoint a, SPlanePoint b)
{
    return a.h * b.h + a.v * b.v;
}

struct SSplineCoefficients
{
    Point k3, k2, k1;
};

// P(s) = E + k1 s + k2 s^2 + k3 s^3 from the end (s = 0) to the start (s = 1):
// the cubic Hermite curve whose end tangents are the radius vectors turned a
// quarter turn, scaled by one factor u that puts P(1/3) on the circle.
SSplineCoefficients DeriveSpline(const Point& start, const Point& end, const Point& centre,
                                 double radius)
{
    const double a = start.z - centre.z;
    const double b = end.z - centre.z;
    double hx = (start.x - centre.x) * b - a * (end.x - centre.x);
    double hy = (start.y - centre.y) * b - a * (end.y - centre.y);
    const double length = std::sqrt(hx * hx + hy * hy);
    if (length != 0) {
        hx /= length;
        hy /= length;
    }
    const double m = (start.x - centre.x) * hx + (start.y - centre.y) * hy;
    const double o = (end.x - centre.x) * hx + (end.y - centre.y) * hy;
    const SPlanePoint s{m, a};
    const SPlanePoint e{o, b};

    // |D + u W| = R at tau, the larger root.
    const double t = kOnCircleParameter;
    const SPlanePoint d = e + (3 * t * t) * (s + -1 * e) + (2 * t * t * t) * (e + -1 * s);
    const SPlanePoint w = t * SPlanePoint{b, -o} + (t * t) * SPlanePoint{-2 * b - a, 2 * o + m} +
                          (t * t * t) * SPlanePoint{a + b, -o - m};
    const double dw = Dot(d, w);
    const double ww = Dot(w, w);
    const double u =
        (std::sqrt(std::max(0.0, dw * dw - ww * (Dot(d, d) - radius * radius))) - dw) / ww;

    const SPlanePoint k1{u * b, -u * o};
    const SPlanePoint k2{3 * (m - o) - u * (2 * b + a), 3 * (a - b) + u * (2 * o + m)};
    const SPlanePoint k3{2 * (o - m) + u * (a + b), 2 * (b - a) - u * (o + m)};
    const auto toSpace = [hx, hy](SPlanePoint p) { return Point{p.h * hx, p.h * hy, p.v}; };
    return {toSpace(k3), toSpace(k2), toSpace(k1)};
}

void SetPoint(MList* list, const Point& value)
{
    SetSingleValue<PointList>(list, value);
}

void DeriveVArcSpline(CMacroRuntimeContext& context, MList*)
{
    const Point start = context.GetPointArgument(0);
    const Point end = context.GetPointArgument(1);
    const Point centre = context.GetPointArgument(2);
    const double radius = context.GetRealArgument(3);
    context.GetBoolArgument(4);  // the larger root is always the one wanted
    const SSplineCoefficients spline = DeriveSpline(start, end, centre, radius);
    SetPoint(context.GetArgument(5), spline.k3);
    SetPoint(context.GetArgument(6), spline.k2);
    SetPoint(context.GetArgument(7), spline.k1);
}

// The largest distance of the spline outside the circle at n + 1 equal steps
// from the start to the end; with linearise each point also goes to the post
// program's "ppGoto". Zero steps are refused: there is no step size.
void CalcSplineError(CMacroRuntimeContext& context, MList* result)
{
    const Point k3 = context.GetPointArgument(0);
    const Point k2 = context.GetPointArgument(1);
    const Point k1 = context.GetPointArgument(2);
    context.GetPointArgument(3);  // the start is the spline's own value at 1
    const Point end = context.GetPointArgument(4);
    const Point centre = context.GetPointArgument(5);
    const double radius = context.GetRealArgument(6);
    const std::int32_t steps = context.GetIntArgument(7);
    const bool linearise = context.GetBoolArgument(8);
    if (steps == 0)
        ThrowBuiltinFailure(kMsgIterationsZero);
    double error = 0;
    PointList point;
    for (std::int32_t j = steps; j >= 0; --j) {
        const double s = static_cast<double>(j) / steps;
        const Point p = ((k3 * s + k2) * s + k1) * s + end;
        error = std::max(error, Length(p - centre) - radius);
        if (linearise) {
            point.Clear();
            point.Add(p);
            context.CallFunction("ppGoto", nullptr, {&point});
        }
    }
    SetSingleValue<RealList>(result, error);
}

void GetVarFeedrateLinear(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t planType = context.GetIntArgument(0);
    const double cutterRadius = context.GetRealArgument(1);
    const Point previous2 = context.GetPointArgument(2);
    const Point previous1 = context.GetPointArgument(3);
    const Point current = context.GetPointArgument(4);
    const bool toggle = context.GetBoolArgument(5);
    const double scale = context.GetRealArgument(6);
    SetSingleValue<RealList>(result, LinearFeedFactor(planType, cutterRadius, previous2, previous1,
                                                      current, toggle, scale));
}

// A counter-clockwise arc is inside, as a left turn is for straight moves.
void GetVarFeedrateArc(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t planType = context.GetIntArgument(0);
    const double cutterRadius = context.GetRealArgument(1);
    const Point start = context.GetPointArgument(2);
    const Point end = context.GetPointArgument(4);
    const double arcRadius = context.GetRealArgument(5);
    const bool clockwise = context.GetBoolArgument(6);
    const bool toggle = context.GetBoolArgument(7);
    const double scale = context.GetRealArgument(8);
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    double factor = kDegenerateFeedFactor;
    if (dx * dx + dy * dy > kShortArcSquared) {
        const bool inside = toggle ? clockwise : !clockwise;
        factor = ComputeVariableFeedFactor(planType, cutterRadius, arcRadius, inside, scale);
    }
    SetSingleValue<RealList>(result, factor);
}

const SSystemFunctionBinding kSplineFeedBuiltins[] = {
    {"DeriveVArcSpline", DeriveVArcSpline, nullptr},
    {"CalcSplineError", CalcSplineError, nullptr},
    {"GetVarFeedrateLinear", GetVarFeedrateLinear, nullptr},
    {"GetVarFeedrateArc", GetVarFeedrateArc, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> SplineFeedBuiltinBindings()
{
    return kSplineFeedBuiltins;
}
