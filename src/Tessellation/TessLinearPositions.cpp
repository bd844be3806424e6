/*
 * Locates positions on a pass and puts them in order, and joins the passes of a toolpath into one.
 * A position's index picks the segment that ends there, and Parameter turns the point into a
 * fraction of that segment. Measuring, projecting and comparing rest on this fraction, and the two
 * order classes add direction and the seam of a closed pass to the comparison. Indices are checked
 * as the points are fetched, so a bad one raises an exception before the array is read.
 * MakeSinglePassCopy stands apart: it rewrites the codes over a fresh point array and commits a
 * new entity.
 */
#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/VerticalArc.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"

namespace {

// The three points of the segment that ends at a grid position.
struct SGridSegment
{
    // The centre has a meaning only when nibble is not 0.
    Cxyz<double> start, centre, end;
    int nibble = 0;  // of the segment data; 0 for a line
};

Cxyz<double> GridPoint(const FMsArray& points, FGridC& grid, std::uint64_t position)
{
    // Two separate limits apply: the position must lie in the grid, and the point index found
    // there must lie in the array.
    if (position >= grid.count)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const CGridVal code = GetGridPoint(grid, position);
    if (code.PointIndex() >= points.PointCount())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    const Cxyz<float> p = points.Point(code.PointIndex());
    return {p.x, p.y, p.z};
}

// A position outside the grid answers false instead of raising, so callers can ask about a
// neighbour that may not exist.
bool IsDataAt(FGridC& grid, std::uint64_t position)
{
    return position < grid.count && GetGridPoint(grid, position).IsArcCentre();
}

// The segment closing at index, which must be at least 1.
SGridSegment SegmentEndingAt(const FMsArray& points, FGridC& grid, std::uint64_t index)
{
    SGridSegment segment;
    segment.end = GridPoint(points, grid, index);
    // With a vertex at 0, a centre at 1 and vertices at 2 and 3, index 2 gives the arc from 0 to 2
    // about 1, and index 3 gives the line from 2 to 3. The test for 2 keeps the unsigned index - 2
    // from wrapping round.
    if (index >= 2 && IsDataAt(grid, index - 1)) {
        segment.nibble = GetGridPoint(grid, index - 1).Kind();
        segment.centre = GridPoint(points, grid, index - 1);
        segment.start = GridPoint(points, grid, index - 2);
    } else {
        segment.start = GridPoint(points, grid, index - 1);
    }
    return segment;
}

bool IsHorizontalArc(int nibble)
{
    return nibble == 4 || nibble == 5;
}

bool IsVerticalArc(int nibble)
{
    return nibble == 6 || nibble == 7;
}

ArcSpan2D HorizontalArcOf(const SGridSegment& s)
{
    // The radius is measured from the start vertex in the horizontal plane, so the end vertex has
    // no say in it. Heights are left to the caller.
    const double radius = std::hypot(s.start.x - s.centre.x, s.start.y - s.centre.y);
    return {s.centre.x, s.centre.y, radius, s.start.x, s.start.y, s.end.x, s.end.y, s.nibble == 4};
}

// The result is not clamped here. On a line from (0,0,0) to (10,0,0), the point (4,3,0) gives 40 /
// 100 = 0.4 and (-5,0,0) gives -0.5.
double Parameter(const SGridSegment& s, const Cxyz<double>& p)
{
    if (IsHorizontalArc(s.nibble))
        return HorizontalArcOf(s).ParameterOfPoint({p.x, p.y});
    if (IsVerticalArc(s.nibble))
        return VerticalArcParameter(s.start, s.centre, s.end, s.nibble != 6, p, false);
    const Cxyz<double> d = s.end - s.start;
    const double lengthSquared = LengthSquared(d);
    // A line without length: every point lies half way along it.
    if (lengthSquared == 0)
        return 0.5;
    return Dot(p - s.start, d) / lengthSquared;
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

double Distance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::sqrt(LengthSquared(a - b));
}

// Code order at one place: 0 before 1 or 2, 1 before 2; equal codes count
// as before.
bool CodeNotAfter(std::int32_t a, std::int32_t b)
{
    return a == b || (a == 0 && (b == 1 || b == 2)) || (a == 1 && b == 2);
}
}  // namespace

void CTessLinearBase::NormalizePositionIndex(FragPosition& position, FGridC& grid)
{
    if (position.index != 0)
        return;
    // The grid needs at least two codes for the new index to lie inside it. The point is left as
    // it is.
    position.index = IsDataAt(grid, 1) ? 2 : 1;
}

void CTessLinearBase::SnapHelixPosition(FragPosition& position, const FMsArray& points,
                                        FGridC& grid)
{
    const std::uint64_t i = position.index;
    if (i < 2 || i >= grid.count || !IsDataAt(grid, i - 1))
        return;
    if (!IsHorizontalArc(GetGridPoint(grid, i - 1).Kind()))
        return;
    const Cxyz<double> start = GridPoint(points, grid, i - 2);
    const Cxyz<double> end = GridPoint(points, grid, i);
    // The start is tried first, so where both vertices are in reach, as on a full turn with little
    // rise, the start wins even if the end is nearer. The index stays the same in either case.
    if (Distance(position.point, start) < kHelixSnapDistance)
        position.point = start;
    else if (Distance(position.point, end) < kHelixSnapDistance)
        position.point = end;
}

double CTessLinearBase::MeasureGridPosition(const FragPosition& position, const FMsArray& points,
                                            FGridC& grid)
{
    // Index 0 is the first vertex itself.
    if (position.index == 0)
        return 0;
    SGridSegment s = SegmentEndingAt(points, grid, position.index);
    // A helix centre stored on its end vertex leaves no circle to measure
    // on: the move is its chord.
    if (IsHorizontalArc(s.nibble) && PointsEqual(ToFloat(s.centre), ToFloat(s.end)))
        s.nibble = 0;
    const double t = Parameter(s, position.point);
    // Points beyond the same end of a line or a horizontal arc measure alike, and a comparison
    // between them then falls to their codes. Vertical arcs keep their raw value.
    return IsVerticalArc(s.nibble) ? t : std::clamp(t, 0.0, 1.0);
}

void CTessLinearBase::ProjectGridPosition(FragPosition& position, const FMsArray& points,
                                          FGridC& grid)
{
    if (position.index == 0)
        return;
    const SGridSegment s = SegmentEndingAt(points, grid, position.index);
    const double t = std::clamp(Parameter(s, position.point), 0.0, 1.0);
    if (IsHorizontalArc(s.nibble)) {
        const Cxy<double> p = HorizontalArcOf(s).PointAtParameter(t);
        // The height changes evenly with the parameter, which is what makes the arc a helix: from
        // z 5 to z 3, t = 0.25 gives 4.5.
        position.point = {p.x, p.y, s.start.z + t * (s.end.z - s.start.z)};
        return;
    }
    if (IsVerticalArc(s.nibble)) {
        // The arc keeps to its half of the circle, so the angle between its
        // clamped end angles follows it.
        const VerticalArc arc = MakeVerticalArc(s.start, s.centre, s.end, s.nibble == 6);
        const double from = arc.clampedStartAngle;
        const double to = arc.clampedEndAngle;
        // With equal angles the blend is skipped, since (1 - t) * a + t * a can round to something
        // other than a.
        position.point =
            from == to ? arc.PointAtAngle(from) : arc.PointAtAngle((1 - t) * from + t * to);
        return;
    }
    position.point = LerpPoint(t, s.start, s.end);
}

FragPosition CTessLinearBase::GetFirstPosition() const
{
    FragPosition first;
    if (passes.empty() || passes.front().count == 0)
        return first;
    FGridC grid(passes.front());
    first.index = 0;
    first.point = GridPoint(FMsArray(points), grid, 0);
    return first;
}

FragPosition CTessLinearBase::GetLastPosition() const
{
    FragPosition last;
    // The count is unsigned, so an empty pass must leave before count - 1 is formed.
    if (passes.empty() || passes.back().count == 0)
        return last;
    FGridC grid(passes.back());
    last.index = grid.count - 1;
    last.point = GridPoint(FMsArray(points), grid, last.index);
    return last;
}

// Passes between the first and the last are not looked at. A single pass with one code compares
// that code with itself and counts as closed.
bool CTessLinearBase::IsClosed() const
{
    if (passes.empty() || passes.front().count == 0 || passes.back().count == 0)
        return false;
    FGridC first(passes.front());
    FGridC last(passes.back());
    return GetGridPoint(first, 0).PointIndex() == GetGridPoint(last, last.count - 1).PointIndex();
}

bool IsPositionBefore(const FMsArray& points, FGridC& grid, const FragPosition& a,
                      const FragPosition& b)
{
    return a.index != b.index ? a.index < b.index : CompareGridPositions(a, b, points, grid);
}

// Two identical positions answer true in both directions, so the result means "not after" more
// than "strictly before".
bool CompareGridPositions(const FragPosition& a, const FragPosition& b, const FMsArray& points,
                          FGridC& grid)
{
    if (a.index != b.index)
        return false;
    const double ta = CTessLinearBase::MeasureGridPosition(a, points, grid);
    const double tb = CTessLinearBase::MeasureGridPosition(b, points, grid);
    if (ta < tb)
        return true;
    if (ta > tb)
        return false;
    return CodeNotAfter(a.code, b.code);
}

bool MustWrap(const FMsArray& points, FGridC& grid, const FragPosition& start,
              const FragPosition& end, bool flag)
{
    // Decided first because the parameter cannot tell these positions apart. Otherwise start index
    // 5 and end index 2 must wrap, and on one segment so must a start at 0.7 with an end at 0.3.
    if (start.index == end.index && start.point == end.point)
        return start.code != end.code && flag;
    if (start.index != end.index)
        return start.index > end.index;
    return !CompareGridPositions(start, end, points, grid);
}

bool AreSeamEquivalent(const FragPosition& a, const FragPosition& b)
{
    const bool sameIndex =
        a.index == b.index || (a.index == 0 && b.index == 1) || (a.index == 1 && b.index == 0);
    return sameIndex && a.point == b.point && a.code == b.code;
}

bool FragGridPositionOrder::operator()(const FragPosition& a, const FragPosition& b) const
{
    // CompareGridPositions answers false for different indices, so a larger index of a gives false
    // here without a test of its own.
    const bool r =
        a.index < b.index || CompareGridPositions(a, b, m_walk.GetPoints(), m_walk.GetGrid());
    if (m_walk.GetGrid().closed && AreSeamEquivalent(a, b) &&
        !AreSeamEquivalent(a, m_walk.walkStart))
        return r;
    // Turning the answer round reverses the order: going backwards, indices 3 and 7 give false, so
    // 7 comes first. The walk is consulted at each call, so its start and direction must not
    // change while positions are being sorted.
    return m_walk.backwards ? !r : r;
}

bool PassPositionOrder::operator()(const FragPosition& a, const FragPosition& b) const
{
    bool r = false;
    if (a.index != b.index) {
        r = a.index < b.index;
    } else {
        // The pass is needed only to measure within one segment; positions with different indices
        // are ordered without touching it.
        if (m_passIndex >= m_owner.passes.size())
            ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
        const FMsArray points(m_owner.points);
        FGridC grid(m_owner.passes[m_passIndex]);
        r = CompareGridPositions(a, b, points, grid);
    }
    const FragPosition& seam = m_reversed ? m_reversedSeam : m_seam;
    if (m_closed && AreSeamEquivalent(a, b) && !AreSeamEquivalent(a, seam))
        return r;
    return m_reversed ? !r : r;
}

CEntityKey CTessToolpath::MakeSinglePassCopy(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CTessToolpath> source(&database, key);
    const FMsArray sourcePoints(source->points);
    const FMsArray sourceAxes(source->toolAxes);
    const bool hasAxes = source->HasToolAxes();
    TMsArray points;
    TMsArray axes;
    TGridC joined;
    // Codes are appended one by one with their own flags, so the explicit form is used. The kinds
    // and closed flags of the source's passes are not carried over.
    joined.run = false;
    for (std::size_t pass = 0; pass < source->passes.size(); ++pass) {
        FGridC grid(source->passes[pass]);
        // Each later pass begins where the one before it ended.
        for (std::uint64_t p = pass == 0 ? 0 : 1; p < grid.count; ++p) {
            const CGridVal code = GetGridPoint(grid, p);
            const std::uint64_t index = code.PointIndex();
            if (index >= sourcePoints.PointCount())
                ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
            // The count before the append is the index the new point will get, so the code must be
            // added first. Passes over points 5, 6, 5 and 5, 7 become codes 0, 1, 2, 3 over copies
            // of 5, 6, 5, 7. A shared point is thus stored once per visit, and AppendGeometry
            // refuses the result if the count outgrows the index bits.
            joined.AppendExplicit(CGridVal::FromCode(code.UpperBits() | points.PointCount()));
            points.AppendPoint(sourcePoints.Point(index));
            // HasToolAxes made sure there is one axis per point, so the index checked against the
            // points is valid here too. Adding both in step keeps that true of the copy.
            if (hasAxes)
                axes.AppendPoint(sourceAxes.Point(index));
        }
    }
    CEntityKey copyKey = kNoEntity;
    {
        // The inner block ends the write holder before the entity is committed below.
        CEntityHolderW<CTessToolpath> copy(&database, source->GetTypeNumber(), copyKey);
        const FGridC grid(joined);
        copy->AppendGeometry(FMsArray(points), std::span(&grid, 1), kNoEntity);
        // The copy stands in for the source wherever an old frag named it:
        // its place in the plan's output and its tool axes go with it.
        copy->toolpathNumber = source->toolpathNumber;
        if (hasAxes)
            StoreWorkingPoints(copy->toolAxes, FMsArray(axes));
    }
    database.GetEntityStore().CommitEntity(copyKey);
    return copyKey;
}
