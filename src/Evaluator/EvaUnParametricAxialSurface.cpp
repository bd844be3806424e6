#include "Evaluator/EvaUnParametricAxialSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/GridC.h"
#include "Evaluator/TrimmingCurveSource.h"

namespace {
// Without trimming curves: a linear direction spans 500 about 0, an angular
// one a full turn about 180 degrees.
constexpr double kDefaultLinearWidth = 500.0;
constexpr double kDefaultAngularMid = 180.0;
constexpr double kDefaultAngularWidth = 180.0;
// Added to the width before halving: a linear range gets 2.5 on each side.
constexpr double kRangeMargin = 5.0;
constexpr double kHalfTurn = 180.0;  // degrees
constexpr double kTurn = 360.0;
// An axis this steep takes X as its reference: the float 0.95.
constexpr double kSteepAxis = 0.949999988079071;

// Distance from x to [lo, hi], 0 inside.
double DistanceTo(const SInterval& interval, double x)
{
    if (x < interval.low)
        return interval.low - x;
    if (x > interval.high)
        return x - interval.high;
    return 0;
}

SInterval Shifted(const SInterval& interval, double by)
{
    return {interval.low + by, interval.high + by};
}

// The farther of the interval's ends from [first, last].
double EndsDistance(const SInterval& span, const SInterval& interval)
{
    return std::max(DistanceTo(span, interval.low), DistanceTo(span, interval.high));
}

void RangeFromIntervals(const IntervalList& list, bool periodic, double& start, double& end)
{
    double mid = periodic ? kDefaultAngularMid : 0;
    double width = periodic ? kDefaultAngularWidth : kDefaultLinearWidth;
    if (!list.empty()) {
        const double first = list.front().low;
        const double last = list.back().high;
        mid = first == last ? first : (first + last) / 2;
        width = last - first;
    }
    double half = width + kRangeMargin;
    if (periodic && half > kHalfTurn)
        half = kHalfTurn;
    if (!periodic)
        half = half / 2;
    start = mid - half;
    end = mid + half;
}

// The polar angle in degrees, in [0, 360).
double PolarDegrees(const Cxy<double>& p)
{
    double a = std::atan2(p.y, p.x) * (kHalfTurn / Pi);
    if (a < 0)
        a += kTurn;
    return a >= kTurn ? a - kTurn : a;
}

}  // namespace

void LogNoTrimmingCurves()
{
    CLogFilePtr(kLogWarning, GetThreadLogContext())
        .AppendText("No trimming curves found.  Using arbitrary parameterisation for surface.");
}

Cxyz<double> UnitOrZero(const Cxyz<double>& v)
{
    const double length = Length(v);
    return length == 0 ? v : v / length;
}

Cxyz<double> DefaultAxialReference(const Cxyz<double>& unitAxis)
{
    return std::abs(unitAxis.z) > kSteepAxis ? Cxyz<double>{1, 0, 0} : Cxyz<double>{0, 0, 1};
}

double UnwrapAngle(const Cxy<double>& previous, std::int32_t& turns, const Cxy<double>& p)
{
    const double a1 = PolarDegrees(previous);
    const double a2 = PolarDegrees(p);
    const bool anticlockwise = previous.x * p.y - previous.y * p.x >= 0;
    const double d = a2 - a1;
    // A candidate step in the sense p lies in counts half its size.
    const auto weight = [&](double step) {
        const double size = std::abs(step);
        return (step > 0) == anticlockwise ? size * 0.5 : size;
    };
    const double down = weight(d - kTurn);
    const double up = weight(d + kTurn);
    const double stay = weight(d);
    if (down >= up) {
        if (up <= stay)
            ++turns;
    } else if (down <= stay) {
        --turns;
    }
    return kTurn * turns + a2;
}

Cxyz<double> AngleDirection(const Cxyz<double>& x, const Cxyz<double>& y, double degrees)
{
    const double a = degrees * (Pi / kHalfTurn);
    return x * std::cos(a) + y * std::sin(a);
}

Cxyz<double> AngleTangent(const Cxyz<double>& x, const Cxyz<double>& y, double degrees)
{
    const double a = degrees * (Pi / kHalfTurn);
    return y * std::cos(a) - x * std::sin(a);
}

Cxy<double> FrameCoordinates(const Cxyz<double>& p, const Cxyz<double>& origin,
                             const Cxyz<double>& x, const Cxyz<double>& y)
{
    return {Dot(p - origin, x), Dot(p - origin, y)};
}

void MergeParameterInterval(IntervalList& list, const SInterval& interval, bool periodic)
{
    if (!periodic) {
        list.Add(interval);
        return;
    }
    if (list.empty()) {
        if (DistanceTo(interval, -kHalfTurn) < DistanceTo(interval, kHalfTurn))
            list.Add(Shifted(interval, kTurn));
        else if (DistanceTo(interval, kHalfTurn + kTurn) < DistanceTo(interval, kHalfTurn))
            list.Add(Shifted(interval, -kTurn));
        else
            list.Add(interval);
        return;
    }
    const SInterval span{list.front().low, list.back().high};
    const double here = EndsDistance(span, interval);
    if (EndsDistance(span, Shifted(interval, -kTurn)) < here)
        list.Add(Shifted(interval, -kTurn));
    else if (EndsDistance(span, Shifted(interval, kTurn)) < here)
        list.Add(Shifted(interval, kTurn));
    else
        list.Add(interval);
}

bool EvaUnParametricAxialSurface::ScanTrimmingCurves(bool periodicU, bool periodicV,
                                                     Cxyz<double>* centroid)
{
    const TrimmingCurveSource source = InstalledTrimmingCurveSource();
    CEntityDatabase& database = GetDatabase();
    std::vector<CEntityKey> modelCurves;
    if (!source || !source(database, *GetEntity(), GetEntityKey(), modelCurves))
        return false;
    bool found = false;
    IntervalList uIntervals;
    IntervalList vIntervals;
    Cxyz<double> sum;
    std::int64_t counted = 0;
    for (CEntityKey modelCurveKey : modelCurves) {
        found = true;
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        EvaluatorHolder<EvaCurve> curve;
        // At this evaluator's depth: a trimming curve that lies on this very
        // surface would otherwise build it again without end.
        curve.Assign(CreateGeometryEvaluator(database, modelCurveKey, noWorkPlane, GetDepth(),
                                             false, noSurface, -1, noPlacement));
        TArray<Cxyz<double>> points;
        CGrid grid;
        curve->AppendSamplesToGrid(points, grid);
        const auto pointOf = [&](std::size_t j) { return points[grid.codes[j].PointIndex()]; };
        if (centroid) {
            // From the second value on: a closed curve's repeated start counts once.
            for (std::size_t j = 1; j < grid.codes.size(); ++j) {
                sum = sum + pointOf(j);
                ++counted;
            }
            continue;
        }
        std::int32_t turnsU = 0;
        std::int32_t turnsV = 0;
        SInterval uRange{0, 0};
        SInterval vRange{0, 0};
        for (std::size_t j = 1; j < grid.codes.size(); ++j) {
            const double u = UOfPoint(pointOf(j - 1), turnsU, pointOf(j));
            const double v = VOfPoint(pointOf(j - 1), turnsV, pointOf(j));
            if (j == 1) {
                uRange = {u, u};
                vRange = {v, v};
                continue;
            }
            uRange = {std::min(uRange.low, u), std::max(uRange.high, u)};
            vRange = {std::min(vRange.low, v), std::max(vRange.high, v)};
        }
        if (grid.codes.size() < 2)
            continue;
        MergeParameterInterval(uIntervals, uRange, periodicU);
        MergeParameterInterval(vIntervals, vRange, periodicV);
    }
    if (centroid) {
        if (counted > 0)
            *centroid = *centroid + sum / static_cast<double>(counted);
        return found;
    }
    double start = 0;
    double end = 0;
    RangeFromIntervals(uIntervals, periodicU, start, end);
    SetURange(start, end);
    RangeFromIntervals(vIntervals, periodicV, start, end);
    SetVRange(start, end);
    return found;
}

std::int32_t EvaPlaneCommon::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaPlaneCommon::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaPlaneCommon::DerivativeU(double, double)
{
    return TransformVector(uDirection);
}

Cxyz<double> EvaPlaneCommon::DerivativeV(double, double)
{
    return TransformVector(vDirection);
}

Cxyz<double> EvaPlaneCommon::Position(double u, double v)
{
    return TransformPoint(origin + uDirection * u + vDirection * v);
}

double EvaPlaneCommon::UOfPoint(const Cxyz<double>&, std::int32_t&, const Cxyz<double>& p)
{
    return Dot(p - origin, uDirection);
}

double EvaPlaneCommon::VOfPoint(const Cxyz<double>&, std::int32_t&, const Cxyz<double>& p)
{
    return Dot(p - origin, vDirection);
}

EvaPoint::EvaPoint(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                   std::int32_t depth, const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
    SetRange(0, 0);
}

std::int64_t EvaPoint::GetBreakpoints(TArray<double>& list)
{
    list.clear();
    list.push_back(0);
    return 1;
}

Cxyz<double> EvaPoint::Position(double)
{
    return TransformPoint(point);
}

Cxyz<double> EvaPoint::Derivative(double, std::int32_t)
{
    return TransformVector({0, 0, 0});
}

bool EvaPoint::GetArcData(double, Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}
