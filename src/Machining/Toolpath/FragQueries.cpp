/*
 * Answers questions about one toolpath frag, chiefly by building a fresh iterator and handing it
 * to shared measuring and searching functions. The constructor checks the frag and reads its
 * planar settings, so the later methods use the frag without testing it again. Length, walk steps,
 * near segments and pass diameter are kept after first use and not refreshed, so they hold only
 * while the frag and its toolpath stay unchanged. The holder at the end keeps an evaluator
 * together with a plain pointer to its queries, and the two have to change together.
 */
#include "Machining/Toolpath/FragQueries.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Geometry/CurveDiameter.h"
#include "Geometry/PolygonCheck.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Database/EntityStore.h"
#include "Tessellation/GeometrySink.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

const double kDegreesPerRadian = 180.0 / Pi;

// A walk in the frag's own direction from its start, rewound as the length
// queries restart it.
double MeasureWalk(CFragIterator& walk, bool planOnly)
{
    // Index and wrap count are set before the load, because setting them alone would leave the
    // data of the previous segment in the iterator.
    walk.currentIndex = walk.walkStart.index;
    walk.wrapCount = 0;
    walk.LoadSegment();
    return MeasureFragLength(walk, planOnly);
}
}  // namespace

CFragQueries::CFragQueries(CEntityDatabase& database, const CEntityBase* entity)
    : m_database(&database), m_frag(dynamic_cast<const CToolpathFrag*>(entity))
{
    ReadPlanarSettings();
}

CFragQueries::~CFragQueries() = default;

void CFragQueries::ReadPlanarSettings()
{
    // The cast in the constructor gives null for a null entity as well as for one of another type,
    // so this test has to come before the first use of m_frag.
    if (!m_frag)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CEntityHolderR<CTessLinearBase> toolpath(m_database, m_frag->toolpathKey);
    const MsArray& points = toolpath->points;
    m_planar = points.planar;
    m_flat = m_planar && points.HasZeroDirection();
    // The offset passes through single precision, so 0.1 becomes about 0.1000000015. A height
    // compared exactly with it must be rounded the same way.
    m_planarHeight = m_flat ? static_cast<double>(static_cast<float>(points.offset)) : 0;
}

const FragPosition& CFragQueries::GetFragStartPosition() const
{
    return m_frag->reversed ? m_frag->end : m_frag->start;
}

const FragPosition& CFragQueries::GetFragEndPosition() const
{
    return m_frag->reversed ? m_frag->start : m_frag->end;
}

double CFragQueries::GetFragLength() const
{
    CFragIterator walk(*this, false);
    return MeasureWalk(walk, false);
}

double CFragQueries::GetFragPlanLength() const
{
    CFragIterator walk(*this, false);
    return MeasureWalk(walk, true);
}

double CFragQueries::GetFragLengthBetween(const FragPosition& from, const FragPosition& to) const
{
    CFragIterator walk(*this, from, to);
    return MeasureWalk(walk, false);
}

double CFragQueries::GetFragPlanLengthBetween(const FragPosition& from,
                                              const FragPosition& to) const
{
    CFragIterator walk(*this, from, to);
    return MeasureWalk(walk, true);
}

double CFragQueries::GetCachedFragLength()
{
    // Only a negative value means not yet measured, so a frag of length 0 is cached like any
    // other.
    if (m_length < 0)
        m_length = GetFragLength();
    return m_length;
}

FragPosition CFragQueries::OffsetFragPosition(const FragPosition& position, double& distance,
                                              Cxyz<double>& vector) const
{
    // Returns before a walk is built, so vector keeps whatever the caller put in it.
    if (distance == 0)
        return position;
    const bool forwards = distance > 0;
    CFragIterator walk(*this, position, forwards);
    double left = std::abs(distance);
    const FragPosition reached = FindFragPositionAtDistance(walk, left, vector);
    // The walk works on the unsigned distance and leaves in left what it could not cover. Asking
    // for -10 where only 4 can be walked hands back -6.
    distance = forwards ? left : -left;
    return reached;
}

namespace {
// Where the distance walk stops on the current segment.
FragPosition PositionAtStepDistance(CFragIterator& walk, double distance, double length)
{
    // A distance that compares with nothing (NaN) stops at the origin.
    double f = 0;
    Cxyz<double> point;
    if (distance <= length)
        point = PointAtSegmentDistance(walk, distance, length, f);
    return walk.GetPosition(point);
}
}  // namespace

// Turns the fraction into a distance and takes off segment lengths until the rest fits on one
// segment. With segments of 4 and 6 and t = 0.7, the distance 7 exceeds 4 and leaves 3, which lies
// on the second segment. Segments are measured only as far as a call needs, so m_walkSteps holds
// the usable segments from the start of the walk without gaps.
FragPosition CFragQueries::GetFragPositionAtFraction(double t)
{
    if (t == 0)
        return GetFragStartPosition();
    if (t == 1)
        return GetFragEndPosition();
    double distance = t * GetCachedFragLength();
    // Catches a frag of length 0, a negative t and NaN alike, so the loops below see only positive
    // distances.
    if (!(distance > 0)) {
        Cxyz<double> vector{0, 0, 1};
        return OffsetFragPosition(GetFragStartPosition(), distance, vector);
    }
    // The walk of OffsetFragPosition, with the lengths it measured on the
    // way kept: a walk along a rail asks again and again, and each time from
    // the start. The same subtractions in the same order; only the segment
    // reached is loaded again.
    CFragIterator walk(*this, GetFragStartPosition(), true);
    for (const SWalkStep& step : m_walkSteps) {
        // A distance equal to the step stays on this segment: 4 on segments of 4 and 6 stops at
        // the end of the first. The measuring loop below uses the same test; if the two differed,
        // the answer at a joint would depend on what was already cached.
        if (distance > step.length) {
            distance -= step.length;
            continue;
        }
        walk.currentIndex = step.index;
        walk.wrapCount = step.wraps;
        walk.LoadSegment();
        return PositionAtStepDistance(walk, distance, step.length);
    }
    // Some distance can be left after the last step when t is above 1 or when the subtractions
    // round that way; the end of the walk is then the answer.
    if (m_walkMeasured)
        return walk.walkEnd;
    // On from the last segment measured, measuring as far as this distance
    // goes: a pass that cannot be read further fails where it always did.
    bool more = true;
    // The last recorded step has already been taken off the distance, so the walk is put back on
    // it and moved one on. Starting on it again would record it twice.
    if (!m_walkSteps.empty()) {
        walk.currentIndex = m_walkSteps.back().index;
        walk.wrapCount = m_walkSteps.back().wraps;
        walk.LoadSegment();
        more = walk.Next();
    }
    for (; more; more = walk.Next()) {
        double length = 0;
        // The continue still runs walk.Next(), so a segment without a usable length is passed over
        // and leaves no step.
        if (!DistanceWalkLength(walk, length))
            continue;
        // Recorded before the comparison, so the segment the walk stops on is kept too and the
        // next call resumes after it.
        m_walkSteps.push_back({length, walk.currentIndex, walk.wrapCount});
        if (distance > length) {
            distance -= length;
            continue;
        }
        return PositionAtStepDistance(walk, distance, length);
    }
    // Set only once Next() has run out. The return inside the loop leaves it false, because
    // segments may still follow.
    m_walkMeasured = true;
    return walk.walkEnd;
}

FragPosition CFragQueries::FindNearestFragPosition(const Cxyz<double>& point, bool planOnly) const
{
    CFragIterator walk(*this, false);
    // A flag of its own, not a test for an empty list, so that a frag without usable segments is
    // not collected again on every call.
    if (!m_nearCollected) {
        CollectNearSegments(walk, m_nearSegments);
        m_nearCollected = true;
    }
    return FindNearestPositionOnSegments(walk, m_nearSegments, point, planOnly);
}

FragPosition CFragQueries::FindFarthestFragPosition2D(const Cxyz<double>& point) const
{
    CFragIterator walk(*this, false);
    return FindFarthestPositionOnWalk2D(walk, point);
}

FragPosition CFragQueries::OffsetFragPositionToRadius(const FragPosition& position,
                                                      const Cxyz<double>& centre, double radius,
                                                      bool& reachedEnd) const
{
    reachedEnd = false;
    if (radius == 0)
        return position;
    // The sign of the radius only picks the direction: -5 walks backwards to the first place 5
    // from the centre.
    CFragIterator walk(*this, position, radius > 0);
    return FindPositionAtRadius(walk, centre, std::abs(radius), m_flat, reachedEnd);
}

double CFragQueries::SquaredDistanceToFragEntry(const Cxyz<double>& point) const
{
    // The result stays squared, so a limit of 5 has to be compared as 25.
    const Cxyz<double> entry =
        m_frag->closed ? FindNearestFragPosition(point, false).point : GetFragStartPoint();
    return LengthSquared(entry - point);
}

Cxyz<double> CFragQueries::EvaluateFragPosition(const FragPosition& position, bool stepOn) const
{
    FragPosition from = position;
    bool backwards = false;
    // The end is recognised by its point, not by its index, so a position that names the same
    // place through another index is treated as the end too.
    if (PointsEqualConverted(from.point, GetFragEndPosition().point)) {
        if (m_frag->closed)
            from = GetFragStartPosition();
        else
            backwards = true;
    }
    // Nothing follows the end of an open frag, so the walk runs backwards from there to reach the
    // last segment. The direction it finds points against the frag and is negated on return.
    CFragIterator walk(*this, from, !backwards);
    while (!walk.loaded && walk.Next()) {
    }
    const Cxyz<double> direction = SegmentDirectionAtPoint(walk, from.point, stepOn);
    return backwards ? -direction : direction;
}

double CFragQueries::AngleToPointFromFrag(const FragPosition& position,
                                          const Cxyz<double>& point) const
{
    const Cxyz<double> d = EvaluateFragPosition(position, true);
    double dx = d.x, dy = d.y;
    const double dLength = std::hypot(dx, dy);
    // Dividing by 1 leaves a missing direction at zero, which makes lengths zero below and the
    // angle 180 degrees; dividing by 0 would give NaN.
    const double scale = dLength == 0 ? 1 : dLength;
    dx /= scale;
    dy /= scale;
    const double vx = point.x - position.point.x;
    const double vy = point.y - position.point.y;
    const double lengths = std::hypot(vx, vy) * std::hypot(dx, dy);
    // No direction to compare (the point on the frag, or a frag without one)
    // reads as straight behind, as the undefined cosine always did.
    double c = lengths == 0 ? -1 : (vx * dx + vy * dy) / lengths;
    // Written as a negation so that NaN also becomes -1. The two limits are needed because
    // rounding can carry the cosine of parallel vectors just past 1, where acos gives NaN.
    // Direction (1, 0) and offset (1, 1) give about 0.7071, hence 45 degrees.
    if (!(c >= -1))
        c = -1;
    if (c > 1)
        c = 1;
    return std::acos(c) * kDegreesPerRadian;
}

std::pair<Cxyz<double>, Cxyz<double>>
CFragQueries::ClosestPointPairOfFrags(const CFragQueries& a, const CFragQueries& b,
                                      const Cxyz<double>& point, bool planOnly)
{
    // This first projection only seeds the search and is not returned. In the resulting pair r is
    // the nearest place on b to s, but s was found from q, so the pair depends on the starting
    // point and need not be the closest of all.
    const FragPosition q = b.FindNearestFragPosition(point, planOnly);
    const FragPosition s = a.FindNearestFragPosition(q.point, planOnly);
    const FragPosition r = b.FindNearestFragPosition(s.point, planOnly);
    return {s.point, r.point};
}

double CFragQueries::GetDiameter()
{
    // Here -1 stands both for not yet computed and for no diameter, so other toolpath kinds leave
    // with -1 before anything is loaded.
    if (m_diameter != -1 || !IsAreaClearanceToolpathType(m_frag->toolpathType))
        return m_diameter;
    CEntityHolderR<CTessLinearBase> toolpath(m_database, m_frag->toolpathKey);
    // The pass number comes from the frag and the passes from the toolpath; indexing past the list
    // would be undefined, so a mismatch raises first.
    if (m_frag->passIndex >= toolpath->passes.size())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    FGridC grid(toolpath->passes[m_frag->passIndex]);
    m_diameter = MeasureCurveDiameter(FMsArray(toolpath->points), grid);
    return m_diameter;
}

double CFragQueries::GetFragAreaDiameter() const
{
    // Every kind of the horizontal-area family keeps its diameter in the
    // common base; any other toolpath has none to give.
    const CEntityKey key = m_frag->toolpathType == kTypeTessToolpathHorizontalArea
                               ? m_frag->toolpathKey
                               : GetEffectiveToolpathKey(*m_database, *m_frag);
    CEntityHolderR<CTessLinearBase> toolpath(m_database, key);
    const auto* area = dynamic_cast<const CTessToolpathHorizontalArea*>(toolpath.Get());
    return area ? area->diameter : -1;
}

CEntityKey CFragQueries::CreateTransformedFrag(CEntityKey& outKey, const CEntityKey& workPlaneKey,
                                               const CEntityKey& unused, const Quaternion& p,
                                               const Quaternion& q) const
{
    constexpr double kTolerance = 0.01;  // mm, both of the walk's tolerances
    outKey = kNoEntity;
    {
        CEntityHolderW<CToolpathFrag> frag(
            m_database, static_cast<std::uint32_t>(m_frag->GetTypeNumber()), outKey);
        frag->TransformFrom(*m_frag, workPlaneKey, unused, kTolerance, kTolerance, p, q);
    }
    // The inner block has ended by now, so the write holder is destroyed before the new key is
    // committed. Keep the commit outside that block.
    m_database->GetEntityStore().CommitEntity(outKey);
    return outKey;
}

void CFragQueries::WriteFragGeometry(CGeometrySink& sink, const Quaternion& rotation, bool flatten,
                                     std::uint64_t tagStep, std::uint64_t tagBase) const
{
    CFragIterator walk(*this, false);
    if (flatten) {
        walk.SetFixedHeight(true, 0);
        // The iterator already loaded its first segment when it was built, before the height was
        // fixed, so that segment has to be loaded again.
        walk.LoadSegment();
    }
    walk.WriteSegments(sink, rotation, tagStep, tagBase);
}

void CFragQueries::AppendToGrid(TMsArray& points, TGridC& grid) const
{
    const auto append = [&](const Cxyz<double>& p, std::int32_t kindBits) {
        points.AppendPoint(
            {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        // The point goes in first, so its index is the new count less one; the kind bits travel
        // with that index in the grid value.
        grid.Append(CGridVal(points.PointCount() - 1, kindBits));
    };
    CFragIterator walk(*this, false);
    while (!walk.loaded && walk.Next()) {
    }
    // With no usable segment the points and the grid stay as they were, and the closed flag is not
    // set either.
    if (!walk.loaded)
        return;
    // The start is written once; after that each loaded segment adds its end, with the centre
    // before it for an arc. A line followed by an arc gives four entries: start, end, centre, end.
    append(walk.start, 0);
    do {
        // In a do-while loop continue jumps to the condition, so walk.Next() still runs and the
        // loop moves on.
        if (!walk.loaded)
            continue;
        if (IsHelicalKind(walk.kind))
            append(walk.centre, walk.IsHelixSegment() ? CGridVal::kKindClockwiseArc
                                                      : CGridVal::kKindCounterclockwiseArc);
        else if (IsVerticalArcKind(walk.kind))
            append(walk.centre, walk.IsVerticalArcOfKind6() ? CGridVal::kKindUpperVerticalArc
                                                            : CGridVal::kKindLowerVerticalArc);
        append(walk.end, 0);
    } while (walk.Next());
    if (m_frag->closed) {
        // The closing position reads the first point again.
        points.RemoveLastPoint();
        grid.closed = true;
    }
}

CFragQueriesHolder::CFragQueriesHolder(CEntityDatabase& database, CEntityKey key,
                                       Quaternion orientation, std::int32_t depth)
{
    Assign(CreateEvaluator(database, key, orientation, depth));
}

void CFragQueriesHolder::Assign(std::unique_ptr<EvaBase> evaluator)
{
    auto* queries = dynamic_cast<CFragQueries*>(evaluator.get());
    if (!queries)
        ThrowEvaluatorWrongType();
    // The plain pointer was taken before this move and stays valid, since moving a unique_ptr
    // hands the object over without relocating it.
    m_evaluator = CEvaluatorHolder(std::move(evaluator));
    m_queries = queries;
}

void CFragQueriesHolder::Reset()
{
    // Both members are cleared together; a pointer left behind could outlive the evaluator and
    // would still make the holder test as filled.
    m_evaluator.Reset();
    m_queries = nullptr;
}
