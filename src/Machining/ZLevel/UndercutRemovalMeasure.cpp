/*
 * Measures the passes of one level against the closed loops of another and sorts the stretches
 * that come near them. The constructor decodes and checks both levels and builds a cell grid over
 * the other level's loops; every later distance, crossing and colour query reads that grid.
 * RecordMeasureData fills Segments with near intervals span by span, GroupRuns joins touching
 * records into runs, and one of the two classifiers then sorts the runs by what lies at their
 * ends. The calls must come in that order, since runs hold record indices into Segments, which in
 * turn hold code positions in the decoded grids.
 */
#include "Machining/ZLevel/UndercutRemovalMeasure.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/LoopCorners.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ZLevel/LevelPasses.h"

namespace {
// Cells of the level sets: passes of a level are a few mm apart at most,
// so no cell need be larger.
constexpr float kLevelCellSize = 5.0f;    // mm
constexpr float kLevelCellMargin = 1.0f;  // mm
// Dense loops get smaller cells, so that a query reads a few dozen
// segments a cell rather than hundreds: about this many segments a cell...
constexpr double kSegmentsPerCell = 16.0;
// ...but no smaller than this, below which walking the empty cells of the
// inside tests' rays costs more than the segments saved...
constexpr double kSmallestLevelCell = 0.5;  // mm
// ...and no more cells than this many a segment, bounding the grid's memory.
constexpr double kCellsPerSegment = 4.0;
// On a part of metres the passes lie a tool of centimetres apart, and cells
// of kLevelCellSize over a level of 3 m made hundreds of thousands of them
// for a few thousand segments, filled and freed at every trim against the
// level above: sparse loops may take cells of up to this share of the
// region's longer side.
constexpr double kLevelCellsAlongRegion = 50.0;

// The cell size for loops of the given segment count and total length over
// a region of the given area and longer side.
float LevelCellSize(std::uint64_t segments, double length, double area, double side)
{
    // Without segments, length or area the formulas below would divide by zero or give a useless
    // size.
    if (segments == 0 || !(length > 0) || !(area > 0))
        return kLevelCellSize;
    const double n = static_cast<double>(segments);
    // 16 times the mean segment length: 10000 segments totalling 1000 mm give 1.6 mm cells, while
    // 1000 segments totalling 2000 mm ask for 32 mm.
    const double dense = std::max(kSegmentsPerCell * length / n, kSmallestLevelCell);
    const double memory = std::sqrt(area / (kCellsPerSegment * n));
    // The upper limit is applied last and so wins over the memory bound. That stays harmless to
    // the grid's size, because the limit is at least a fiftieth of the longer side and leaves
    // about 50 cells along it at most. A side of 3000 mm raises the limit from 5 to 60 mm.
    const double largest = std::max<double>(kLevelCellSize, side / kLevelCellsAlongRegion);
    return static_cast<float>(std::min(largest, std::max(dense, memory)));
}
// A run end lies at the radius from the other level by construction; the
// colour search reaches a little further so that rounding cannot lose it.
constexpr double kColourReach = 2.0;

// Zero counts as negative, so an end at distance exactly 0 is grouped with the outside ones.
int Sign(double d)
{
    return d > 0 ? 1 : -1;
}
}  // namespace

Cxy<double> SLevelSpan::PointAt(double t) const
{
    return isArc ? arc.PointAtParameter(t) : line.PointAt(t);
}

// The result is not clamped: a point projecting beyond an end of the line gives a value below 0 or
// above 1. On a line from (0, 0) to (10, 0) the point (4, 3) gives 40 / 100 = 0.4.
double SLevelSpan::ParameterOf(const Cxy<double>& p) const
{
    if (isArc)
        return arc.ParameterOfPoint(p);
    const Cxy<double> d = line.Direction();
    const double lengthSq = d.x * d.x + d.y * d.y;
    if (lengthSq == 0)
        return 0.5;
    return ((p.x - line.x0) * d.x + (p.y - line.y0) * d.y) / lengthSq;
}

// An array that is not horizontal and has no points yields 0.
float LevelHeight(const FMsArray& points)
{
    if (points.planar && points.HasZeroDirection())
        return static_cast<float>(points.offset);
    return points.PointCount() > 0 ? points.Point(0).z : 0.0f;
}

std::vector<CGridVal> DecodeGrid(const FMsArray& points, const FGridC& grid)
{
    std::vector<CGridVal> codes;
    codes.reserve(grid.count);
    FGridC view(grid);
    const std::uint64_t pointCount = points.PointCount();
    for (std::uint64_t p = 0; p < grid.count; ++p) {
        const CGridVal code = GetGridPoint(view, p);
        // Checked once here, so that the later lookups through the decoded codes can index the
        // point array without a test of their own.
        if (code.PointIndex() >= pointCount)
            ThrowSourceLocationException(kMsgBadInputData);
        codes.push_back(code);
    }
    return codes;
}

MeasureData::MeasureData(const FMsArray& points, const FGridC* grids, std::uint64_t gridCount,
                         const FMsArray& otherPoints, const FGridC* otherGrids,
                         std::uint64_t otherCount, double radius, bool debug)
    : Points(points), Grids(grids), Debug(debug), Radius(radius), OtherGridCount(otherCount)
{
    m_height = LevelHeight(points);
    m_codes.reserve(gridCount);
    for (std::uint64_t g = 0; g < gridCount; ++g)
        m_codes.push_back(DecodeGrid(points, grids[g]));
    m_otherRows = std::make_shared<std::vector<FGridC>>();
    std::uint64_t segments = 0;
    double length = 0;
    for (std::uint64_t g = 0; g < otherCount; ++g) {
        const std::vector<CGridVal> codes = DecodeGrid(otherPoints, otherGrids[g]);
        if (!IsBoundaryLoopKind(otherGrids[g].passKind)) {
            // An empty row stands in for a grid that is no loop, so that row numbers in the box
            // set stay equal to grid numbers. LoopOfColour relies on this when it turns a colour
            // word back into a grid.
            m_otherRows->push_back(FGridC());
            continue;
        }
        if (codes.size() >= 2) {
            const Cxyz<float> first = otherPoints.Point(codes.front().PointIndex());
            const Cxyz<float> end = otherPoints.Point(codes.back().PointIndex());
            // Exact comparison in XY only; a difference in z does not make the loop open.
            if (first.x != end.x || first.y != end.y)
                OtherLoopsClosed = false;
        }
        for (std::size_t p = 1; p < codes.size(); ++p) {
            const Cxyz<float> a = otherPoints.Point(codes[p - 1].PointIndex());
            const Cxyz<float> b = otherPoints.Point(codes[p].PointIndex());
            // The length only steers the cell size, so an estimate is enough: codes are joined by
            // straight lines, arc centres included.
            length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            ++segments;
        }
        m_otherRows->push_back(otherGrids[g]);
        // With several outer loops the last one is kept as OtherFirstLoop, and the flag tells that
        // the choice was not unique.
        if (otherGrids[g].passKind == kOuterLoopKind) {
            if (OtherFirstLoop >= 0)
                SeveralFirstLoops = true;
            OtherFirstLoop = static_cast<std::int64_t>(g);
        }
    }
    // The set is given a pointer into m_otherRows, so the rows must be complete by now: a later
    // push_back could move them and leave the pointer dangling.
    OtherBoxSet = std::make_shared<ToolBoxSetRaw>(otherPoints, m_otherRows->data(),
                                                  static_cast<std::uint32_t>(m_otherRows->size()),
                                                  -1.0, true, true, false);
    const FloatBox& region = OtherBoxSet->region;
    // The widening keeps the area above zero for loops that are flat in one direction: a level 100
    // mm wide and 0 deep counts as 104 by 4.
    const double width = double(region.xmax) - region.xmin + 2 * (kLevelCellMargin + 1);
    const double depth = double(region.ymax) - region.ymin + 2 * (kLevelCellMargin + 1);
    OtherBoxSet->BuildToolBoxSetRoundEverything(
        true, LevelCellSize(segments, length, width * depth, std::max(width, depth)),
        kLevelCellMargin);
}

MeasureData::~MeasureData() = default;

bool MeasureData::IsLoop(std::uint64_t grid) const
{
    return IsBoundaryLoopKind(Kind(grid));
}

bool MeasureData::IsArcCentre(std::uint64_t grid, std::uint64_t position) const
{
    const int kind = Code(grid, position).Kind();
    return kind == 4 || kind == 5;
}

Cxy<double> MeasureData::Vertex(std::uint64_t grid, std::uint64_t position) const
{
    const Cxyz<float> p = Points.Point(Code(grid, position).PointIndex());
    return {p.x, p.y};
}

// The position must be at least 1, as the span starts at the code before it. An arc takes three
// codes (start, centre, end) and is addressed by its centre. A centre that is the last code has no
// end to go with it and is treated as the end of a line.
SLevelSpan MeasureData::SpanAt(std::uint64_t grid, std::uint64_t position) const
{
    SLevelSpan span;
    const Cxy<double> s = Vertex(grid, position - 1);
    if (IsArcCentre(grid, position) && position + 1 < Count(grid)) {
        const Cxy<double> c = Vertex(grid, position);
        const Cxy<double> e = Vertex(grid, position + 1);
        span.isArc = true;
        // The radius is taken from the start point alone; the end is stored as given, even if
        // rounding puts it slightly off the circle.
        span.arc = {c.x, c.y, std::hypot(s.x - c.x, s.y - c.y), s.x, s.y,
                    e.x, e.y, Code(grid, position).Kind() == 4};
        return span;
    }
    const Cxy<double> e = Vertex(grid, position);
    span.line = {s.x, s.y, e.x, e.y};
    return span;
}

// With the codes vertex 0, centre 1, vertex 2, the span ending at 2 is the arc at position 1.
// Position 0 ends no span and yields the first one. The grid needs at least two codes.
SLevelSpan MeasureData::SpanEndingAt(std::uint64_t grid, std::uint64_t lastVertex) const
{
    if (lastVertex >= 2 && IsArcCentre(grid, lastVertex - 1))
        return SpanAt(grid, lastVertex - 1);
    return SpanAt(grid, std::max<std::uint64_t>(lastVertex, 1));
}

Cxy<double> MeasureData::SpanPoint(std::uint64_t grid, std::uint64_t position, double t) const
{
    return GridSpanPointAt(Points, m_codes[grid].data(), m_codes[grid].size(), position, t);
}

void MeasureData::RecordMeasureData(bool closedKinds, std::int64_t row)
{
    for (std::uint64_t j = 0; j < GridCount(); ++j) {
        // Grids skipped below still get their empty list, so that Segments can be indexed by grid
        // number. This holds only if Segments was empty before the call.
        if (row < 0)
            Segments.emplace_back();
        if (IsLoop(j) != closedKinds)
            continue;
        if (row >= 0 && static_cast<std::int64_t>(j) != row)
            continue;
        const std::uint64_t count = Count(j);
        std::uint64_t k = 1;
        while (k < count) {
            IntervalList intervals;
            RadialCrossingList crossings;
            // Kept before k moves on, because the record must name the line's end or the arc's
            // centre, as SpanAt expects.
            const std::uint64_t position = k;
            if (IsArcCentre(j, k) && k + 1 < count) {
                const SLevelSpan span = SpanAt(j, k);
                // Steps over both centre and end vertex, so the next span starts at the arc's end.
                // Here and for lines, k advances before the test for coinciding ends; otherwise
                // the continue would repeat the same span forever.
                k += 2;
                if (span.arc.startX == span.arc.endX && span.arc.startY == span.arc.endY)
                    continue;
                MeasureRadSegsArc2D m(span.arc, Radius, &intervals, &crossings);
                VisitToolBoxSet(*OtherBoxSet, m);
            } else {
                const Cxy<double> s = Vertex(j, k - 1);
                const Cxy<double> e = Vertex(j, k);
                k += 1;
                if (s.x == e.x && s.y == e.y)
                    continue;
                MeasureRadSegs2D m(s, e, Radius, nullptr, &intervals, &crossings);
                VisitToolBoxSet(*OtherBoxSet, m);
            }
            // RecordSegmentMeasures walks the crossings once, forwards only, and would lose some
            // if they were out of order.
            SortRadialCrossings(crossings);
            if (!intervals.empty() || !crossings.empty())
                RecordSegmentMeasures(intervals, crossings, static_cast<std::int32_t>(position));
        }
    }
}

namespace {
// An arc's parameters are ratios of pseudo-angles and miss its ends by a
// rounding: a record that covers its span to the end must say 1, or two
// spans that both lie along the other level never join into one run.
constexpr double kSpanEndSnap = 1e-9;

// IsContinuous compares with exactly 0 and 1, hence the snap. 0.9999999995 becomes 1, and a value
// slightly below 0 becomes 0.
double SnapToSpanEnds(double t)
{
    if (t < kSpanEndSnap)
        return 0.0;
    if (t > 1.0 - kSpanEndSnap)
        return 1.0;
    return t;
}
}  // namespace

// Makes one record per interval and gives it the crossings inside. Intervals must ascend too,
// since the crossing index never goes back. With intervals 0.1-0.4 and 0.6-0.9 and crossings at
// 0.2, 0.5 and 0.7, the first record gets 0.2, the second 0.7, and 0.5 is dropped.
void MeasureData::RecordSegmentMeasures(const IntervalList& intervals,
                                        const SegmentCrossingList& crossings, std::int32_t position)
{
    // Records go to the last list, so one must exist before the call.
    std::vector<SegmentMeasure>& list = Segments.back();
    std::size_t i = 0;
    for (const SInterval& interval : intervals) {
        while (i < crossings.size() && crossings[i].first < interval.low)
            ++i;
        SegmentMeasure record;
        record.position = position;
        record.t0 = SnapToSpanEnds(interval.low);
        record.t1 = SnapToSpanEnds(interval.high);
        // Tests against the interval as measured, not the snapped ends.
        auto inside = [&](std::size_t c) {
            return c < crossings.size() && crossings[c].first >= interval.low &&
                   crossings[c].first <= interval.high;
        };
        record.hasCrossing = inside(i);
        while (inside(i)) {
            // The same span reported twice at one parameter counts once. Two different colours at
            // one parameter are both kept. Crossings and colours grow together, so equal indices
            // belong together.
            const bool repeat = !record.crossings.empty() &&
                                record.crossings.back() == crossings[i].first &&
                                record.colours.back() == crossings[i].second;
            if (!repeat) {
                record.crossings.push_back(crossings[i].first);
                record.colours.push_back(crossings[i].second);
            }
            ++i;
        }
        list.push_back(std::move(record));
    }
}

// Tells whether record b starts at the very point where record a ends. Both must reach their
// span's end, so two intervals within one span never join unless they touch both ends.
bool MeasureData::IsContinuous(std::uint64_t grid, std::size_t a, std::size_t b) const
{
    const SegmentMeasure& ra = Segments[grid][a];
    const SegmentMeasure& rb = Segments[grid][b];
    if (ra.t1 != 1.0 || rb.t0 != 0.0)
        return false;
    std::uint64_t end =
        static_cast<std::uint64_t>(ra.position) + (IsArcCentre(grid, ra.position) ? 1 : 0);
    // A closed loop repeats its first vertex at the end, so the last vertex is replaced by vertex
    // 0, where the first record starts. With 5 codes, a line record at position 4 ends at vertex 0
    // and joins a record at position 1.
    if (end + 1 >= Count(grid))
        end = 0;
    const Cxyz<float> p = Points.Point(Code(grid, end).PointIndex());
    const Cxyz<float> q =
        Points.Point(Code(grid, static_cast<std::uint64_t>(rb.position) - 1).PointIndex());
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

void MeasureData::GroupRuns(std::vector<Run>& runs, std::uint64_t grid) const
{
    runs.clear();
    const std::size_t n = grid < Segments.size() ? Segments[grid].size() : 0;
    if (n == 0)
        return;
    // Looks for a record that does not continue its predecessor, so that grouping starts at a true
    // run start and a run across the loop's seam stays whole. With 5 records and breaks only
    // before 2 and before 4, the runs are 2 to 3 and the wrapping 4 to 1.
    std::size_t s = n;
    for (std::size_t i = 0; i < n; ++i)
        if (!IsContinuous(grid, i == 0 ? n - 1 : i - 1, i)) {
            s = i;
            break;
        }
    // No break anywhere: the records close into a ring, given as one run over all of them. The
    // classifiers recognise it by its last record continuing into its first.
    if (s == n) {
        runs.push_back({0, static_cast<std::int32_t>(n - 1)});
        return;
    }
    std::size_t start = s;
    for (std::size_t step = 0; step < n; ++step) {
        const std::size_t m = (s + step) % n;
        const std::size_t next = (m + 1) % n;
        if (!IsContinuous(grid, m, next)) {
            runs.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(m)});
            start = next;
        }
    }
}

Cxy<double> MeasureData::RecordPoint(std::uint64_t grid, const SegmentMeasure& record,
                                     bool atEnd) const
{
    return SpanPoint(grid, static_cast<std::uint64_t>(record.position),
                     atEnd ? record.t1 : record.t0);
}

double MeasureData::InteriorDistance(const Cxy<double>& p, double r) const
{
    return MeasureInteriorDistance2D(p.x, p.y, r, *OtherBoxSet);
}

std::int64_t MeasureData::NearestColour(const Cxy<double>& p, double r, std::int64_t grid) const
{
    std::int64_t colour = -1;
    // The count is raised to at least 1 so that a level without grids does not pass zero.
    NearestSegmentDistance2DColor(
        p.x, p.y, r, *OtherBoxSet,
        static_cast<std::int64_t>(std::max<std::uint64_t>(OtherGridCount, 1)), grid, colour);
    return colour;
}

std::int64_t MeasureData::LoopOfColour(std::int64_t colour) const
{
    if (colour < 0 || OtherGridCount == 0)
        return -1;
    // With 5 grids, colour word 13 belongs to grid 3. The first loop maps to -1, the same answer
    // as no loop found, so callers cannot tell the two apart.
    const auto loop = colour % static_cast<std::int64_t>(OtherGridCount);
    return loop == OtherFirstLoop ? -1 : loop;
}

std::int64_t MeasureData::NearestLoop(const Cxy<double>& p) const
{
    return LoopOfColour(NearestColour(p, kColourReach * Radius));
}

std::int64_t MeasureData::EndColour(const Cxy<double>& p) const
{
    if (InteriorDistance(p, Radius) > 0)
        return -2;
    return NearestLoop(p);
}

// Sorts runs by the signed distance at both ends: inside to outside leaves, outside to inside
// enters, and equal sides only touch. A false result means the sides contradict each other, and
// the lists are then left as they were.
bool MeasureData::ClassifyRunsByInterior(std::vector<Run>& leave, std::vector<Run>& enter,
                                         std::vector<Run>& touchInside,
                                         std::vector<Run>& touchOutside,
                                         const std::vector<Run>& runs, std::uint64_t grid) const
{
    const std::vector<SegmentMeasure>& records = Segments[grid];
    // A ring has no ends to classify, so it succeeds without adding to any list.
    if (runs.size() == 1 && IsContinuous(grid, runs[0].last, runs[0].first))
        return true;
    const std::size_t n = runs.size();
    std::vector<double> ds(n), de(n);
    for (std::size_t i = 0; i < n; ++i) {
        ds[i] = InteriorDistance(RecordPoint(grid, records[runs[i].first], false), Radius);
        de[i] = InteriorDistance(RecordPoint(grid, records[runs[i].last], true), Radius);
        // Between two runs the pass stays farther than the radius from the other loops and cannot
        // change sides, so the end of one run and the start of the next must agree.
        if (i > 0 && Sign(ds[i]) != Sign(de[i - 1]))
            return false;
    }
    std::size_t firstLeave = n;
    // Leaves and enters must alternate, beginning with a leave, so that equal indices form a pair.
    // An enter met before the first leave is passed over and picked up on a second turn. With run
    // 0 entering and run 1 leaving, run 1 is taken first and run 0 at step 2; step 3 is back at
    // the first leave and stops.
    for (std::size_t step = 0; step < 2 * n; ++step) {
        const std::size_t i = step % n;
        if (step >= n && (firstLeave == n || i == firstLeave))
            break;
        const bool seekingLeave = leave.size() == enter.size();
        if (ds[i] > 0 && de[i] > 0)
            touchInside.push_back(runs[i]);
        else if (ds[i] < 0 && de[i] < 0)
            touchOutside.push_back(runs[i]);
        else if (seekingLeave && ds[i] > 0 && de[i] < 0) {
            leave.push_back(runs[i]);
            if (firstLeave == n)
                firstLeave = i;
        } else if (!seekingLeave && ds[i] < 0 && de[i] > 0)
            enter.push_back(runs[i]);
    }
    return true;
}

// Works like the interior test, but tells apart which loop lies near an outside end. A run going
// from one loop's outside to another's therefore counts as a change, though both of its ends are
// outside.
bool MeasureData::ClassifyRunsByColour(std::vector<Run>& leave, std::vector<Run>& enter,
                                       std::vector<Run>& touchInside,
                                       std::vector<Run>& touchOutside, const std::vector<Run>& runs,
                                       std::uint64_t grid) const
{
    const std::vector<SegmentMeasure>& records = Segments[grid];
    if (runs.size() == 1 && IsContinuous(grid, runs[0].last, runs[0].first))
        return true;
    const std::size_t n = runs.size();
    std::vector<std::int64_t> cs(n), ce(n);
    for (std::size_t i = 0; i < n; ++i) {
        cs[i] = EndColour(RecordPoint(grid, records[runs[i].first], false));
        ce[i] = EndColour(RecordPoint(grid, records[runs[i].last], true));
        if (i > 0 && cs[i] != ce[i - 1])
            return false;
    }
    std::size_t start = n;
    bool anyChange = false;
    for (std::size_t i = 0; i < n; ++i)
        if (cs[i] != ce[i]) {
            anyChange = true;
            // The walk has to begin with a run that ends outside, as that opens the first leave.
            // If changes exist but all of them end inside, no consistent pairing is possible and
            // the result is false.
            if (ce[i] != -2) {
                start = i;
                break;
            }
        }
    if (anyChange && start == n)
        return false;
    if (start < n) {
        for (std::size_t step = 0; step < n; ++step) {
            const std::size_t i = (start + step) % n;
            if (cs[i] == ce[i])
                continue;
            if (step == 0 || leave.size() == enter.size()) {
                leave.push_back(runs[i]);
                continue;
            }
            enter.push_back(runs[i]);
            // Such a run comes in from one loop and goes out at another, so it closes one pair and
            // opens the next. Runs with end classes -2 to 3, 3 to 5 and 5 to -2, called A, B and
            // C, give leaves A, B and enters B, C.
            if (ce[i] != -2)
                leave.push_back(runs[i]);
        }
        // The first run itself came from outside, so it also closes the pair opened last. Without
        // this, leave would hold one run more than enter.
        if (cs[start] != -2)
            enter.push_back(leave.front());
    }
    for (std::size_t i = 0; i < n; ++i)
        if (cs[i] == ce[i])
            (ce[i] == -2 ? touchInside : touchOutside).push_back(runs[i]);
    return true;
}
