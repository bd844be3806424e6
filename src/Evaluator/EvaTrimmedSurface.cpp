/*
 * Narrows a surface's cylinder or cone answer to the part that its trimming boundaries enclose.
 * The underlying surface first supplies an axis and two diameters; each measured boundary is then
 * reduced to a stretch of that axis, from its parameter box if it has one and otherwise by
 * sampling its points. The stretches are merged as fractions of the axis, from which the final
 * ends and diameters are interpolated. Along the way the answer can change from a full turn to a
 * partial one, but never back.
 */
#include "Evaluator/EvaTrimmedSurface.h"

#include <algorithm>
#include <cmath>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/Segment3D.h"

namespace {
// The IGES cylinder and cone: their straight range reaches 2.5 beyond the
// trimmed part on each side.
constexpr double kStraightRangeMargin = 2.5;  // mm
// The start of a search for the smallest and largest fraction: 2^52 / 10.
constexpr double kFarFraction = 450359962737049.6;
constexpr int kAxisSamplesPerSpan = 11;
// A step around the axis shorter than this (as a unit perpendicular) does not
// wind round it.
constexpr double kMinWindingStep = 0.001;

// Maps 1 to 3 and 2 to 4 and leaves 3 and 4 as they are, so it may be applied once per boundary.
// The result must not be 0, which would become 4.
std::int32_t PartialTurn(std::int32_t result)
{
    return result == 1 || result == 3 ? 3 : 4;
}

// An axis of zero length has no direction to project on, so every point gets the middle fraction.
double FractionOnAxis(const SAxisSegment& axis, const Cxyz<double>& p)
{
    if (axis.start == axis.end)
        return 0.5;
    return SegmentProjectionParameter(MakeSegment3D(axis.start, axis.end), p);
}

Cxyz<double> PointOnAxis(const SAxisSegment& axis, double fraction)
{
    if (axis.start == axis.end)
        return axis.start;
    return axis.start + (axis.end - axis.start) * fraction;
}

// A box wholly outside the range shrinks to the nearer range end: 12 to 15 against 0 to 10 gives
// 10 to 10. std::clamp requires that range.low does not exceed range.high.
SInterval Clipped(const SInterval& box, const SInterval& range)
{
    const double low = std::clamp(std::max(box.low, range.low), range.low, range.high);
    const double high = std::clamp(std::min(box.high, range.high), range.low, range.high);
    return {low, high};
}
}  // namespace

EvaTrimmedSurface::EvaTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                     const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaGeometryBase(database, key, workPlaneKey, depth, kNoEntity)
{
}

EvaTrimmedSurface::~EvaTrimmedSurface() = default;

// Measures how far the boundary reaches along n from a, and returns true when it does not keep
// winding one way round the axis. n has to be a unit vector, both for the distances to be lengths
// and for the axial part of a step to cancel. The boundary must have at least one breakpoint.
bool SampleBoundaryAlongAxis(EvaCurve& boundary, const Cxyz<double>& a, const Cxyz<double>& n,
                             double& smallest, double& largest)
{
    smallest = kFarFraction;
    largest = -kFarFraction;
    const TArray<double> breakpoints = boundary.Breakpoints();
    bool partial = false;
    bool havePrevious = false;
    bool haveStep = false;
    Cxyz<double> previous;
    Cxyz<double> previousStep;
    const auto sample = [&](double t) {
        const Cxyz<double> p = boundary.TransformToOutput(boundary.Position(t));
        const double along = Dot(p - a, n);
        smallest = std::min(smallest, along);
        largest = std::max(largest, along);
        // The first step only sets a direction to compare with. Later steps must stay within 90
        // degrees of the one before: a circle covered by one span turns about 33 degrees per step
        // and passes, while a boundary that doubles back fails. Once partial is set this is
        // skipped, but the extremes above are still collected.
        if (havePrevious && !partial) {
            const Cxyz<double> step = p - previous;
            const Cxyz<double> around = UnitVector(step - n * Dot(step, n));
            if (haveStep && (Length(around) < kMinWindingStep || Dot(around, previousStep) < 0))
                partial = true;
            previousStep = around;
            haveStep = true;
        }
        previous = p;
        havePrevious = true;
    };
    sample(breakpoints[0]);
    // k starts at 1 because the start of each span was already sampled as the end of the one
    // before.
    for (std::size_t i = 1; i < breakpoints.size(); ++i)
        for (int k = 1; k <= kAxisSamplesPerSpan; ++k)
            sample(LerpParameter(breakpoints[i - 1], breakpoints[i],
                                 static_cast<double>(k) / kAxisSamplesPerSpan));
    return partial;
}

// Takes the quick way through the parameter box when the boundary has one, and otherwise samples
// the boundary in output space. Only the turn part of result is changed, and only towards a
// partial turn.
SAxialExtent BoundaryAxialExtent(EvaSurface& surface, std::int32_t& result,
                                 double distanceTolerance, EvaPCurve& boundary,
                                 const SAxisSegment& axis, const SInterval& uRange,
                                 const SInterval& vRange, bool straightIsU)
{
    SInterval uBox{};
    SInterval vBox{};
    if (boundary.GetRepresentation() == EvaPCurve::kParameterSpace &&
        boundary.GetParameterSpaceExtents(uBox, vBox, false)) {
        const SInterval u = Clipped(uBox, uRange);
        const SInterval v = Clipped(vBox, vRange);
        const auto at = [&](double a, double b) {
            return surface.TransformToOutput(surface.Position(a, b));
        };
        // p0 and p1 differ along the straight direction and give the axial stretch; p0 and p2
        // differ around the axis. On a cylinder of radius 10, a box of 0 to 360 degrees brings p2
        // back onto p0, while 0 to 90 leaves them about 14.1 apart, which means a partial turn.
        const Cxyz<double> p0 = at(u.low, v.low);
        const Cxyz<double> p1 = straightIsU ? at(u.high, v.low) : at(u.low, v.high);
        const Cxyz<double> p2 = straightIsU ? at(u.low, v.high) : at(u.high, v.low);
        if (LengthSquared(p2 - p0) > distanceTolerance * distanceTolerance)
            result = PartialTurn(result);
        SAxialExtent extent{FractionOnAxis(axis, p0), FractionOnAxis(axis, p1), {}, {}};
        extent.startPoint = PointOnAxis(axis, extent.startFraction);
        extent.endPoint = PointOnAxis(axis, extent.endFraction);
        return extent;
    }
    const Cxyz<double> direction = axis.end - axis.start;
    const double length = Length(direction);
    // For an axis of zero length n becomes the zero vector instead of a division by 0; both points
    // then stay at the axis start and both fractions are 0.5.
    const Cxyz<double> n = direction / (length == 0 ? 1.0 : length);
    double smallest = 0;
    double largest = 0;
    if (SampleBoundaryAlongAxis(boundary, axis.start, n, smallest, largest))
        result = PartialTurn(result);
    SAxialExtent extent{};
    extent.startPoint = axis.start + n * smallest;
    extent.endPoint = axis.start + n * largest;
    extent.startFraction = FractionOnAxis(axis, extent.startPoint);
    extent.endFraction = FractionOnAxis(axis, extent.endPoint);
    return extent;
}

std::int32_t EvaTrimmedSurface::DetectCylinderOrCone(const double& distanceTolerance,
                                                     const double& angleTolerance,
                                                     const bool& allowCone, SAxisSegment& axis,
                                                     double& firstDiameter, double& secondDiameter,
                                                     bool& straightIsU, bool& exact)
{
    exact = false;
    std::int32_t result =
        surface->DetectCylinderOrCone(distanceTolerance, angleTolerance, allowCone, axis,
                                      firstDiameter, secondDiameter, straightIsU, exact);
    if (result == 0)
        return 0;
    SInterval uRange{surface->GetUStart(), surface->GetUEnd()};
    SInterval vRange{surface->GetVStart(), surface->GetVEnd()};
    const std::int32_t type = GetDatabase().GetEntityStore().GetEntityType(surface->GetEntityKey());
    if (type == kTypeIGESRightCircularCylindricalSurface ||
        type == kTypeIGESRightCircularConicalSurface) {
        // Takes the margin off again, so that clipping a boundary's box limits it to the trimmed
        // part and not to the widened range.
        SInterval& straight = straightIsU ? uRange : vRange;
        straight = {straight.low + kStraightRangeMargin, straight.high - kStraightRangeMargin};
    }
    // Without boundaries the surface's own answer stands, including its value of exact.
    if (outerCount == 0 && otherCount == 0)
        return result;
    exact = true;
    double fmin = kFarFraction;
    double fmax = -kFarFraction;
    Cxyz<double> pointMin;
    Cxyz<double> pointMax;
    // Widens the merged stretch by one boundary. result is captured by reference, so a single
    // boundary that covers a partial turn settles it for the whole surface.
    const auto measure = [&](EvaPCurve& boundary) {
        const SAxialExtent extent = BoundaryAxialExtent(
            *surface.Get(), result, distanceTolerance, boundary, axis, uRange, vRange, straightIsU);
        if (extent.startFraction < fmin) {
            fmin = extent.startFraction;
            pointMin = extent.startPoint;
        }
        if (extent.endFraction > fmax) {
            fmax = extent.endFraction;
            pointMax = extent.endPoint;
        }
    };
    // When there is an outer boundary it alone decides the extent; the others are measured only in
    // its absence.
    if (outerCount >= 1)
        measure(*outer.Get());
    else
        for (const EvaluatorHolder<EvaPCurve>& boundary : boundaries)
            measure(*boundary.Get());
    const double axisLength = Length(axis.end - axis.start);
    // Diameters vary linearly along the axis. With 20 and 40 at its ends and fractions 0.25 and
    // 0.75, d1 is 25 and d2 is 35, so the branch below puts 35 first and turns the axis round to
    // start at pointMax. Equal diameters keep the direction.
    const double d1 = firstDiameter + (secondDiameter - firstDiameter) * fmin;
    const double d2 = firstDiameter + (secondDiameter - firstDiameter) * fmax;
    if (d2 > d1) {
        firstDiameter = d2;
        secondDiameter = d1;
        axis = {pointMax, pointMin};
    } else {
        firstDiameter = d1;
        secondDiameter = d2;
        axis = {pointMin, pointMax};
    }
    // The trimmed part's length along the axis against the distance
    // tolerance: the fractions themselves are not lengths.
    if (std::abs(fmin - fmax) * axisLength < distanceTolerance)
        return 0;
    return result;
}
