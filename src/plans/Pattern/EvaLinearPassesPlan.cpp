/*
 * Lays out straight pattern passes, either parallel lines across the boundaries or a fan of spokes
 * about a focal point, and hands them on as pattern polylines. BuildPattern drives the run:
 * GeneratePassLines reads the parameters and fills an SLinePattern, the base class clips those
 * lines to the boundaries, and the surviving pieces become polylines. ExtendPasses lengthens the
 * clipped pieces and can move an end no further than the end of its generated line, so the
 * generators must draw their lines long enough for the extension. LinkPass then chains the written
 * passes in order.
 */
#include "plans/Pattern/EvaLinearPassesPlan.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "Core/Exceptions.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Pattern/PatternMessages.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamRasterAngle = 6872;
constexpr std::int32_t kParamPassesExtension = 6871;
constexpr std::int32_t kParamStaggerPassesBetweenLevels = 8039;
constexpr std::int32_t kParamRadialStartAngle = 6891;
constexpr std::int32_t kParamRadialEndAngle = 6892;

// A sweep this near a whole turn is the full circle the defaults 0 and 360
// give, whatever the rounding of the degrees on the way to radians.
constexpr double kFullCircleTolerance = 1e-9;  // radians

constexpr double kTwoPi = 2 * std::numbers::pi;

// NaN and infinity are both refused here, because later comparisons and integer casts would not
// stop them reliably.
void RequireFinite(std::initializer_list<double> values)
{
    for (const double v : values)
        if (!std::isfinite(v))
            throw CPlanAbortException(kMsgPatternValueNotFinite);
}

// Every line takes two points: a pattern past what the polylines can index
// is refused before anything is made.
void RequireLineCount(double lines)
{
    // Written as a negated comparison so that a NaN count is refused too. At two points a line the
    // limit is 524288 lines. The count stays a double until it has passed, so the later cast to an
    // integer cannot overflow.
    if (!(lines * 2 <= static_cast<double>(kMaxPatternPoints)))
        throw CPlanAbortException(kMsgPatternTooManyPoints);
}

Cxy<double> Along(const Cxy<double>& a, double s, const Cxy<double>& b, double t)
{
    return {a.x * s + b.x * t, a.y * s + b.y * t};
}

void Widen(SExtent& extent, double v)
{
    extent.lo = std::min(extent.lo, v);
    extent.hi = std::max(extent.hi, v);
}

// A generated line has a single segment, so the segment index is always 1.
FragPosition OnLine(const Cxy<double>& p, std::int32_t code)
{
    return {1, {p.x, p.y, 0}, code};
}

Cxy<double> PlanOf(const FragPosition& p)
{
    return {p.point.x, p.point.y};
}

double PlanDistance(const Cxy<double>& a, const Cxy<double>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// Projects the boundaries onto d, which must be a unit vector for the arc extremes to be right.
// With nothing loaded the extent stays inverted, lo at +infinity and hi at -infinity.
SExtent MeasureBoundaryExtent(EvaToolBoxFrags& set, const Cxy<double>& d)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    SExtent extent{inf, -inf};
    for (SToolBoxFragElement& element : set.frags) {
        CFragIterator walk(*element.frag.Get(), false);
        do {
            // In a do-while, continue still evaluates the condition, so the walk moves on to the
            // next element.
            if (!walk.loaded)
                continue;
            Widen(extent, walk.start.x * d.x + walk.start.y * d.y);
            Widen(extent, walk.end.x * d.x + walk.end.y * d.y);
            if (!IsHelicalKind(walk.kind) || !(walk.radius > 0))
                continue;
            const ArcSpan2D arc{walk.centre.x, walk.centre.y, walk.radius, walk.start.x,
                                walk.start.y,  walk.end.x,    walk.end.y,  walk.IsHelixSegment()};
            // An arc can bulge past both its ends, and its extremes along d lie one radius either
            // side of the centre. They count only when the arc passes through them: for the upper
            // half circle of radius 5 about the origin and d = (0, 1), the ends give 0, the top
            // gives 5 and the bottom is skipped.
            for (const double side : {1.0, -1.0}) {
                const Cxy<double> p{walk.centre.x + side * walk.radius * d.x,
                                    walk.centre.y + side * walk.radius * d.y};
                const double t = arc.ParameterOfPoint(p);
                if (t >= 0 && t <= 1)
                    Widen(extent, p.x * d.x + p.y * d.y);
            }
        } while (walk.Next());
    }
    return extent;
}

// Points, grids and lines grow together, so lines[i] describes grids[i]. The points are rounded to
// float, while the line keeps its doubles.
void SLinePattern::AddLine(const Cxy<double>& from, const Cxy<double>& to, const PassLine& line)
{
    const std::size_t first = points.PointCount();
    points.AppendPoint({static_cast<float>(from.x), static_cast<float>(from.y), 0});
    points.AppendPoint({static_cast<float>(to.x), static_cast<float>(to.y), 0});
    TGridC& grid = grids.emplace_back();
    grid.Append(CGridVal(first));
    grid.Append(CGridVal(first + 1));
    lines.push_back(line);
}

void MakeRasterLines(const SRasterSpec& spec, SLinePattern& out)
{
    RequireFinite({spec.angle, spec.stepover, spec.extension});
    if (!(spec.stepover > 0))
        throw CPlanAbortException(kMsgPatternStepoverNotPositive);
    // Must come before the finite check below: an empty extent holds infinities and means no
    // lines, not a failure.
    if (spec.along.IsEmpty() || spec.across.IsEmpty())
        return;
    RequireFinite({spec.along.lo, spec.along.hi, spec.across.lo, spec.across.hi});
    // The passes run along u and are stepped along w, its perpendicular. The extents in the spec
    // must have been measured along these same two directions.
    const Cxy<double> u{-std::cos(spec.angle), -std::sin(spec.angle)};
    const Cxy<double> w{-std::sin(spec.angle), std::cos(spec.angle)};
    // The extra unit carries each line beyond the boundaries by more than the extension, so a
    // piece clipped at the outermost edge still has room to grow by the full amount.
    const double x = std::max(spec.extension, 0.0) + 1;
    const double s = spec.stepover;
    const double R = (spec.across.hi - spec.across.lo) / s;
    RequireLineCount(R + 3);
    double n = std::trunc(R) + 1;
    // Half the remainder goes to each side, which centres the lines. For a width of 10 and a
    // stepover of 3, b is 0.5 and the four lines lie at 0.5, 3.5, 6.5 and 9.5.
    double b = (R - std::trunc(R)) * s * 0.5;
    // Shifts the lines half a stepover, midway between the unstaggered ones, and adds lines so the
    // far side stays covered. In the same example they start at -1, 2, 5; those outside the
    // boundaries are left to the clip.
    if (spec.staggered) {
        b -= 0.5 * s;
        n += 2;
    }
    const auto count = static_cast<std::int64_t>(n);
    for (std::int64_t i = 0; i < count; ++i) {
        const double I = spec.across.lo + b + static_cast<double>(i) * s;
        out.AddLine(Along(u, spec.along.lo - x, w, I), Along(u, spec.along.hi + x, w, I),
                    {w.x, w.y, I});
    }
}

// Returns whether the spokes make a full circle. The sweep runs from the start angle up to the end
// angle.
bool MakeRadialLines(const SRadialSpec& spec, SLinePattern& out)
{
    RequireFinite({spec.focal.x, spec.focal.y, spec.closeRadius, spec.farRadius, spec.startAngle,
                   spec.endAngle, spec.stepover, spec.extension});
    if (!(spec.stepover > 0))
        throw CPlanAbortException(kMsgPatternStepoverNotPositive);
    const double e = std::max(spec.extension, 0.0);
    const double r0 = spec.closeRadius >= e ? spec.closeRadius - e : 0;
    const double r1 = spec.farRadius + e;
    double phi0 = spec.startAngle;
    double phi1 = spec.endAngle;
    const auto unwrap = [&] {
        if (phi0 >= 0)
            phi0 -= kTwoPi;
        else
            phi1 += kTwoPi;
    };
    // An end below the start means the sweep crosses zero: 350 to 10 degrees becomes -10 to 10.
    if (phi1 < phi0)
        unwrap();
    // Equal angles mean a whole turn. This has to follow the step above, which can itself make
    // them equal: 360 to 0 first becomes 0 to 0, then -360 to 0.
    if (phi1 == phi0)
        unwrap();
    const double S = phi1 - phi0;
    const bool full = std::abs(S - kTwoPi) <= kFullCircleTolerance;
    // No fan without an outer radius to step the angle at.
    if (!(r1 > 0))
        return false;
    // The spokes are furthest apart at the outer radius, so the angle is chosen there to keep
    // neighbours within the stepover.
    const double delta = 2 * std::atan(spec.stepover * 0.5 / r1);
    const double ratio = S / delta;
    RequireLineCount(ratio + 2);
    double k = std::trunc(ratio);
    double step = delta;
    // The step shrinks until a whole number of them fills the sweep, so the last spoke lands on
    // the end angle. With a delta of 25 degrees, a sweep of 90 gives a ratio of 3.6, hence four
    // steps of 22.5 and five spokes.
    if (ratio != k) {
        k += 1;
        step = S / k;
    }
    // On a full circle the last spoke would repeat the first, so it is dropped.
    if (full)
        k -= 1;
    if (k < 0)
        return full;
    const auto last = static_cast<std::int64_t>(k);
    const Cxy<double>& F = spec.focal;
    for (std::int64_t i = 0; i <= last; ++i) {
        const double phi = phi0 + static_cast<double>(i) * step;
        const double c = std::cos(phi);
        const double s = std::sin(phi);
        out.AddLine({F.x + r0 * c, F.y + r0 * s}, {F.x + r1 * c, F.y + r1 * s},
                    {-s, c, c * F.y - s * F.x});
    }
    return full;
}

void EvaLinearPassesPlan::BuildPattern()
{
    SLinePattern pattern;
    GeneratePassLines(pattern);
    std::vector<FGridC> views;
    views.reserve(pattern.grids.size());
    for (const TGridC& grid : pattern.grids)
        views.emplace_back(grid);
    // Starting from an empty list at index 0 keeps pieces[i], views[i] and pattern.lines[i] about
    // the same line, which the polylines rely on.
    PatternPieces pieces;
    const FMsArray points(pattern.points);
    ClipPassesToBoundaries(pieces, points, views, 0);
    BuildPassPolylines(pieces, pattern.lines, points, views);
}

// Lengthens each piece by the extension at both ends, merging pieces that would then overlap.
// Pieces must be in order along the pass.
void EvaLinearPassesPlan::ExtendPasses(PatternPieces& pieces, const FMsArray& points,
                                       std::span<const FGridC> grids)
{
    const double e = GetRealParameter(kParamPassesExtension);
    if (!(e > 0))
        return;
    for (std::size_t i = 0; i < pieces.size() && i < grids.size(); ++i) {
        PassPieces& pass = pieces[i];
        if (pass.empty())
            continue;
        FGridC grid = grids[i];
        const Cxyz<float> a = points.Point(GetGridPoint(grid, 0).PointIndex());
        const Cxyz<float> b = points.Point(GetGridPoint(grid, grid.count - 1).PointIndex());
        const Cxy<double> P0{a.x, a.y};
        const Cxy<double> P1{b.x, b.y};
        const double length = PlanDistance(P0, P1);
        const Cxy<double> u = length > 0
                                  ? Cxy<double>{(P1.x - P0.x) / length, (P1.y - P0.y) / length}
                                  : Cxy<double>{0, 0};
        const auto back = [&](const FragPosition& p) {
            return OnLine({p.point.x - e * u.x, p.point.y - e * u.y}, FragPosition::kInterior);
        };
        const auto forward = [&](const FragPosition& p) {
            return OnLine({p.point.x + e * u.x, p.point.y + e * u.y}, FragPosition::kInterior);
        };

        PassPiece& first = pass.front();
        // Where less than the extension is left before the line's own end, the piece stops at that
        // end and takes its code instead of an interior one.
        first.start = PlanDistance(P0, PlanOf(first.start)) >= e ? back(first.start)
                                                                 : OnLine(P0, FragPosition::kStart);
        for (std::size_t k = 0; k + 1 < pass.size();) {
            PassPiece& earlier = pass[k];
            PassPiece& later = pass[k + 1];
            // Both ends move into the gap, so it needs twice the extension. With an extension of
            // 2, a gap of 5 shrinks to 1, while a gap of 3 is swallowed and the pieces become one.
            if (LengthAlongPass(points, grids[i], earlier.end, later.start) >= 2 * e) {
                earlier.end = forward(earlier.end);
                later.start = back(later.start);
                ++k;
            } else {
                // The merged piece takes the later one's end, not yet extended, and k stays put so
                // that its next gap is tested in turn.
                earlier.end = later.end;
                earlier.mark |= later.mark;
                pass.erase(pass.begin() + static_cast<std::ptrdiff_t>(k + 1));
            }
        }
        // Taken only after the loop, since merging may have removed the piece that was last.
        PassPiece& last = pass.back();
        last.end = PlanDistance(P1, PlanOf(last.end)) >= e ? forward(last.end)
                                                           : OnLine(P1, FragPosition::kEnd);
    }
}

EvaRasterPassesPlan::EvaRasterPassesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaLinearPassesPlan(database, planKey)
{
    StaggerPasses = GetBoolParameter(kParamStaggerPassesBetweenLevels);
}

void EvaRasterPassesPlan::GeneratePassLines(SLinePattern& pattern)
{
    SRasterSpec spec;
    spec.angle = GetAngleParameter(kParamRasterAngle);
    spec.stepover = RequireStepover();
    spec.extension = GetRealParameter(kParamPassesExtension);
    spec.staggered = StaggerPasses && StaggerPhase;
    // Checked before the angle is turned into the directions the boundaries are measured along.
    RequireFinite({spec.angle});
    EvaToolBoxBoundaries& boundaries = BoundaryToolBoxSet();
    spec.along = MeasureBoundaryExtent(boundaries, {-std::cos(spec.angle), -std::sin(spec.angle)});
    spec.across = MeasureBoundaryExtent(boundaries, {-std::sin(spec.angle), std::cos(spec.angle)});
    MakeRasterLines(spec, pattern);
}

// The index counts over the whole run, so the first pass of a later level is linked to the last
// pass of the level before it.
void EvaRasterPassesPlan::LinkPass(std::size_t index)
{
    if (index == 0)
        return;
    const auto& frags = OutputFrags().Elements();
    LinkFrags(frags[index - 1], frags[index]);
}

void EvaRadialPassesPlan::GeneratePassLines(SLinePattern& pattern)
{
    SRadialSpec spec;
    spec.focal = {GetRealParameter(RadialFocalPointX), GetRealParameter(RadialFocalPointY)};
    spec.closeRadius = GetRealParameter(RadialCloseRad);
    spec.farRadius = GetRealParameter(RadialFarRad);
    spec.startAngle = GetAngleParameter(kParamRadialStartAngle);
    spec.endAngle = GetAngleParameter(kParamRadialEndAngle);
    spec.stepover = RequireStepover();
    spec.extension = GetRealParameter(kParamPassesExtension);
    // The full-circle result is not needed, as LinkPass treats an open fan and a closed one alike.
    MakeRadialLines(spec, pattern);
}

void EvaRadialPassesPlan::LinkPass(std::size_t index)
{
    if (index == 0)
        return;
    // A line follows the one before it, and the first line follows none,
    // not even the last line of a full circle beside it: the linker cuts a
    // line only after the lines it follows, so a fan closed into a cycle
    // would leave it no line to start from.
    const auto& frags = OutputFrags().Elements();
    LinkFrags(frags[index - 1], frags[index]);
}
