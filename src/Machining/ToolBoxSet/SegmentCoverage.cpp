/*
 * Takes the straight segments, helices and vertical arcs of a walk, brings them down to float
 * lines and flat arcs, and either counts or stores one entry for each grid cell they cover. The
 * two specialisations mirror each other: the public Line, Helix and VerticalArc choose the shape,
 * and the Count or Fill functions below them visit the cells. The count pass tallies into its
 * record, while the fill pass adds entries to the set. Both must choose the same shape, tolerance
 * and rotation for a segment, or the counts no longer fit what is filled.
 */
#include "Machining/ToolBoxSet/SegmentCoverage.h"

#include <cmath>

#include "Machining/ToolBoxSet/ArcChords.h"

namespace {
Point3f ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// The point of the ordered segment at parameter t, z interpolated.
Point3f PointAt(const SOrderedSegment& s, double t)
{
    // The sum is worked in double and rounded to float once. With low z 2, high z 6 and t 0.25 it
    // gives 3.
    auto lerp = [t](float a, float b) { return static_cast<float>(a + t * (double(b) - a)); };
    return {lerp(s.low.x, s.high.x), lerp(s.low.y, s.high.y), lerp(s.low.z, s.high.z)};
}

bool IsFlatHelix(const Cxyz<double>& start, const Cxyz<double>& end)
{
    // Heights are compared as floats because the arc is handed on in floats: 10 and 10.0000001
    // both round to 10, so such an arc counts as flat.
    return static_cast<float>(start.z) == static_cast<float>(end.z);
}

// The walks' arcs go to the cells as arcs only when the grid keeps arcs and
// the build is not turned: a turned arc no longer lies about a vertical axis,
// so it is entered as chords of the turned points.
bool KeepsArc(const CBoxGrid& grid, const SSegmentTag& tag)
{
    return grid.flagB != 0 && IsIdentityRotation(tag.rotation);
}

bool IsFinitePoint(const Cxyz<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Arcs with a coordinate that is not a finite number cover no cell.
bool IsFiniteArc(const Cxyz<double>& start, const Cxyz<double>& centre, const Cxyz<double>& end)
{
    return IsFinitePoint(start) && IsFinitePoint(centre) && IsFinitePoint(end);
}

bool FragInGrid(const CBoxGrid& grid, const Quaternion& rotation, const FloatBox& box)
{
    // The box is turned before the test because the grid's box is compared with turned geometry;
    // an identity rotation skips that work.
    return BoxesOverlap(IsIdentityQuaternion(rotation) ? box : QuaternionRotateBox(rotation, box),
                        grid.box);
}
}  // namespace

SOrderedSegment OrderSegmentEnds(const Point3f& start, const Point3f& end)
{
    // Exact comparisons decide, and a tie passes to the next coordinate. From (5, 0, 2) to (1, 0,
    // 2), z and y tie and 1 < 5 swaps the ends, so reversed is true. Equal points are not swapped.
    bool swap = false;
    if (end.z != start.z)
        swap = end.z < start.z;
    else if (end.y != start.y)
        swap = end.y < start.y;
    else
        swap = end.x < start.x;
    return swap ? SOrderedSegment{end, start, true} : SOrderedSegment{start, end, false};
}

int KeyPointMode(std::int32_t keyOrder)
{
    // Every value other than 0 and 1, negative ones included, gives mode 2.
    return keyOrder == 0 ? 0 : (keyOrder == 1 ? 1 : 2);
}

// Record and grid are kept as pointers and not owned, so both must outlive this object.
BoxTranslate<ToolBoxSetCount>::BoxTranslate(ToolBoxSetCount& record, const CBoxGrid& grid)
    : m_record(&record), m_grid(&grid)
{
}

bool BoxTranslate<ToolBoxSetCount>::AcceptsFrag(const FloatBox& box) const
{
    return !m_record->OverBudget() && FragInGrid(*m_grid, m_record->rotation, box);
}

// Runs once per segment, however many cells it covers. Two joined lines take 2 + 1 = 3 points; a
// flat arc that starts where they end adds 3 - 1 = 2 more.
void BoxTranslate<ToolBoxSetCount>::CountPoints(const Point3f& start, const Point3f& end,
                                                std::int64_t unshared)
{
    const bool shared = m_record->anyPoint && m_record->lastPoint == start;
    m_record->pointCount += shared ? unshared - 1 : unshared;
    m_record->lastPoint = end;
    m_record->anyPoint = true;
}

void BoxTranslate<ToolBoxSetCount>::CountLine(const Point3f& start, const Point3f& end)
{
    // Once the budget is exceeded nothing more is tallied, so the record then holds only partial
    // counts. A segment dropped here also leaves lastPoint as it was.
    if (m_record->OverBudget() || !segment_coverage::IsFinitePoint(start) ||
        !segment_coverage::IsFinitePoint(end))
        return;
    ForEachCoveredCell(*m_grid, OrderSegmentEnds(start, end), [&](const SCoveredCell& c) {
        ++m_record->cellLineCounts[static_cast<std::size_t>(c.cell)];
        ++m_record->lineCount;
    });
    // The ends go in walk order, not in the stored order, since the next segment joins on at the
    // walk's end.
    CountPoints(start, end, 2);
}

void BoxTranslate<ToolBoxSetCount>::CountFlatArc(bool clockwise, const Point3f& start,
                                                 const Point3f& centre, const Point3f& end)
{
    using segment_coverage::IsFinitePoint;
    if (m_record->OverBudget() || !IsFinitePoint(start) || !IsFinitePoint(centre) ||
        !IsFinitePoint(end))
        return;
    ForEachArcCell(*m_grid, clockwise, start, centre, end, [&](std::int32_t cell) {
        ++m_record->cellArcCounts[static_cast<std::size_t>(cell)];
        ++m_record->arcCount;
    });
    CountPoints(start, end, 3);
}

void BoxTranslate<ToolBoxSetCount>::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                         const SSegmentTag&)
{
    CountLine(ToFloat(start), ToFloat(end));
}

void BoxTranslate<ToolBoxSetCount>::Helix(bool clockwise, const Cxyz<double>& start,
                                          const Cxyz<double>& centre, const Cxyz<double>& end,
                                          const SSegmentTag& tag)
{
    if (KeepsArc(*m_grid, tag) && IsFlatHelix(start, end)) {
        CountFlatArc(clockwise, ToFloat(start), ToFloat(centre), ToFloat(end));
        return;
    }
    // The doubles are tested before any chord is worked out from them; the flat arc above is
    // tested after narrowing instead.
    if (IsFiniteArc(start, centre, end))
        ForEachFlatArcChord(clockwise, start, centre, end, m_record->chordTolerance, tag.rotation,
                            [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                                // Each chord counts as a line of its own, with its own budget
                                // test. Three chords joined end to end need 2 + 1 + 1 = 4 points.
                                CountLine(ToFloat(a), ToFloat(b));
                            });
}

// Goes in as chords even when the grid keeps arcs.
void BoxTranslate<ToolBoxSetCount>::VerticalArc(bool upper, const Cxyz<double>& start,
                                                const Cxyz<double>& centre, const Cxyz<double>& end,
                                                const SSegmentTag& tag)
{
    if (IsFiniteArc(start, centre, end))
        ForEachVerticalArcChord(upper, start, centre, end, m_record->chordTolerance, tag.rotation,
                                [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                                    CountLine(ToFloat(a), ToFloat(b));
                                });
}

// The grid pointer leads into the set, so the set must stay in place while this object lives. The
// rotation kept here serves AcceptsFrag alone; arc chords take theirs from the tag.
BoxTranslate<ToolBoxSet>::BoxTranslate(ToolBoxSet& set, const Quaternion& rotation)
    : m_set(&set), m_grid(&set.grid), m_rotation(rotation)
{
}

bool BoxTranslate<ToolBoxSet>::AcceptsFrag(const FloatBox& box) const
{
    return FragInGrid(*m_grid, m_rotation, box);
}

void BoxTranslate<ToolBoxSet>::FillLine(const Point3f& start, const Point3f& end,
                                        std::uint64_t color, bool verticalChord)
{
    if (!segment_coverage::IsFinitePoint(start) || !segment_coverage::IsFinitePoint(end))
        return;
    const SOrderedSegment s = OrderSegmentEnds(start, end);
    const int mode = KeyPointMode(m_set->keyOrder);
    // Declared outside the loop so that all cells of one segment are handed the same variable,
    // which starts null again for the next segment.
    std::int64_t* slot = nullptr;
    ForEachCoveredCell(*m_grid, s, [&](const SCoveredCell& c) {
        // The ordered ends make z rise or stay level with the parameter. For z from 0 to 10 and a
        // cell entered at 0.2 and left at 0.5, mode 1 gives a key z of 5 and mode 2 gives 2.
        const Point3f key =
            mode == 0 ? Point3f{0, 0, 0} : PointAt(s, mode == 1 ? c.leave : c.enter);
        m_set->AddLineEntry(s.low, s.high, c.cell, slot, key, s.reversed, color, verticalChord);
    });
}

void BoxTranslate<ToolBoxSet>::FillFlatArc(bool clockwise, const Point3f& start,
                                           const Point3f& centre, const Point3f& end,
                                           std::uint64_t color)
{
    using segment_coverage::IsFinitePoint;
    if (!IsFinitePoint(start) || !IsFinitePoint(centre) || !IsFinitePoint(end))
        return;
    std::int64_t* slot = nullptr;
    // Helix sends only arcs level in z here, so the start's height serves every cell, and modes 1
    // and 2 share this key.
    const Point3f key = m_set->keyOrder == 0 ? Point3f{0, 0, 0} : start;
    ForEachArcCell(*m_grid, clockwise, start, centre, end, [&](std::int32_t cell) {
        // The ends keep their walk order, unlike those of a line, because clockwise has meaning
        // only from start to end.
        m_set->AddArcEntry(clockwise, start, centre, end, cell, slot, key, color);
    });
}

void BoxTranslate<ToolBoxSet>::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                    const SSegmentTag& tag)
{
    FillLine(ToFloat(start), ToFloat(end), static_cast<std::uint64_t>(tag.id));
}

void BoxTranslate<ToolBoxSet>::Helix(bool clockwise, const Cxyz<double>& start,
                                     const Cxyz<double>& centre, const Cxyz<double>& end,
                                     const SSegmentTag& tag)
{
    const auto color = static_cast<std::uint64_t>(tag.id);
    // This must stay the same test as in the count pass: an arc counted as an arc but filled as
    // chords would put lines in cells where none were counted.
    if (KeepsArc(*m_grid, tag) && IsFlatHelix(start, end)) {
        FillFlatArc(clockwise, ToFloat(start), ToFloat(centre), ToFloat(end), color);
        return;
    }
    if (IsFiniteArc(start, centre, end))
        ForEachFlatArcChord(clockwise, start, centre, end, m_set->chordTolerance, tag.rotation,
                            [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                                FillLine(ToFloat(a), ToFloat(b), color);
                            });
}

void BoxTranslate<ToolBoxSet>::VerticalArc(bool upper, const Cxyz<double>& start,
                                           const Cxyz<double>& centre, const Cxyz<double>& end,
                                           const SSegmentTag& tag)
{
    const auto color = static_cast<std::uint64_t>(tag.id);
    if (IsFiniteArc(start, centre, end))
        ForEachVerticalArcChord(upper, start, centre, end, m_set->chordTolerance, tag.rotation,
                                [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                                    // The true marks the entry as a chord of a vertical arc; plain
                                    // lines and helix chords leave it false.
                                    FillLine(ToFloat(a), ToFloat(b), color, true);
                                });
}
