/*
 * Collects, for one subject segment or arc, where it runs within r of the visited segments and
 * where it crosses them, then turns those lists into spans. Visited straight segments and arcs
 * arrive through Line or Helix, which drop them by a box test before the exact geometry and add to
 * lists the caller owns. Arcs that turn too far for the arc operations are cut into equal pieces,
 * and results on a piece of the subject are mapped back to the whole. ReduceRadialHits pairs
 * crossings by their order, so the whole visit and then SortRadialCrossings have to come before
 * it.
 */
#include "Machining/ToolBoxSet/RadialMeasures.h"

#include <algorithm>
#include <cmath>

#include "Geometry/Segment3D.h"

namespace {
// The grown boxes that a segment's own box must meet, as a share of r.
constexpr double kBoxGrowth = 1.1;
// Pieces of at most a quarter turn for the arc interval operations.
constexpr double kQuarterTurn = 1.5707963267948966;

// The initialiser order is minX, maxX, minY, maxY, not corner by corner, here and in BoxOf.
SBox2D Grown(SBox2D box, double by)
{
    return {box.minX - by, box.maxX + by, box.minY - by, box.maxY + by};
}

SBox2D BoxOf(const Segment2D& s)
{
    return {std::min(s.x0, s.x1), std::max(s.x0, s.x1), std::min(s.y0, s.y1), std::max(s.y0, s.y1)};
}

// Boxes that only touch count as meeting, so a segment right on the edge still gets the exact
// test.
bool Meet(const SBox2D& a, const SBox2D& b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// The piece j of n equal pieces of the arc's sweep.
ArcSpan2D ArcPiece(const ArcSpan2D& arc, int j, int n)
{
    ArcSpan2D piece = arc;
    // Neighbouring pieces compute their shared end from the same fraction, so piece j ends exactly
    // where piece j + 1 starts.
    const Cxy<double> s = arc.PointAtParameter(static_cast<double>(j) / n);
    const Cxy<double> e = arc.PointAtParameter(static_cast<double>(j + 1) / n);
    piece.startX = s.x;
    piece.startY = s.y;
    piece.endX = e.x;
    piece.endY = e.y;
    return piece;
}

// Equal pieces of the arc, each at most the given turn.
int PiecesOf(const ArcSpan2D& arc, double turn)
{
    // A sweep of 3.5 rad cut at a quarter turn gives ceil(2.23) = 3 pieces; a zero sweep still
    // gives one, so callers can divide by the count.
    return std::max(1, static_cast<int>(std::ceil(arc.SweepAngle() / turn)));
}

// Where the line of the radial segment crosses the arc, on the radial
// segment's parameter, by the rule of the straight segments: a point on the
// line counts as not left of it, and each change of side along the arc is
// one crossing. So an arc whose ends lie on the line and whose inside lies
// left of it crosses twice, at its ends.
int ArcLineCrossings(const Segment2D& radial, const ArcSpan2D& arc, double (&t)[4])
{
    const Cxy<double> n = RotatedLeft(radial.Direction());
    const double k = Dot(n, radial.P0());
    // Only the side counts, so n needs no unit length. The strict comparison puts points on the
    // line on the not-left side.
    auto left = [&](const Cxy<double>& p) { return Dot(n, p) > k; };
    // The arc's own parameters where it meets the line, inside the span.
    double cuts[2];
    int cutCount = 0;
    const SChordParameters chord = radial.ProjectWithRadius(arc.Centre(), arc.radius);
    // A line that misses or just touches the circle gives no cuts, and the arc's inside is then
    // judged by its midpoint alone.
    if (chord.halfChordSquared > 0) {
        const double w = std::sqrt(chord.halfChordSquared);
        for (const double c : {chord.t - w, chord.t + w}) {
            const double u = arc.ParameterOfPoint(radial.PointAt(c));
            // Cuts at the very ends are left out, since the end points are sampled on their own.
            if (u > 0 && u < 1)
                cuts[cutCount++] = u;
        }
        // The arc may meet the line in the opposite order to the radial, and the bounds below have
        // to ascend.
        if (cutCount == 2 && cuts[0] > cuts[1])
            std::swap(cuts[0], cuts[1]);
    }
    double bounds[4] = {0, 0, 0, 0};
    int b = 1;
    for (int i = 0; i < cutCount; ++i)
        bounds[b++] = cuts[i];
    bounds[b++] = 1;
    int count = 0;
    bool side = left(arc.Start());
    auto record = [&](double u, bool next) {
        if (next != side) {
            t[count++] = radial.ProjectionParameter(arc.PointAtParameter(u));
            side = next;
        }
    };
    // The side is constant between neighbouring bounds, so one midpoint stands for each stretch.
    // Two cuts make three stretches plus the end point, hence at most the four crossings that t
    // can hold. An arc with both ends on the line and its inside to the left goes not-left, left,
    // not-left, and records sweep fractions 0 and 1.
    for (int i = 0; i + 1 < b; ++i)
        record(bounds[i], left(arc.PointAtParameter((bounds[i] + bounds[i + 1]) / 2)));
    record(1, left(arc.End()));
    return count;
}

// The radial segment's intervals within x of an arc of any sweep.
void IntervalsNearAnyArc(IntervalList& into, const Segment2D& radial, const ArcSpan2D& arc,
                         double x, bool flatStart)
{
    const int n = PiecesOf(arc, kQuarterTurn);
    for (int j = 0; j < n; ++j) {
        IntervalList pieces;
        // Pieces after the first continue the one before, so they take a flat start whatever the
        // caller passed.
        radial.IntervalsNearArc(pieces, n == 1 ? arc : ArcPiece(arc, j, n), x,
                                j == 0 ? flatStart : true);
        for (const SInterval& i : pieces)
            into.Add({std::max(i.low, 0.0), std::min(i.high, 1.0)});
    }
}

// A subject arc's intervals of position parameter back to its sweep fraction.
double SweepOfPosition(const ArcSpan2D& arc, double u)
{
    // Goes by way of the point itself, from position parameter to point to sweep fraction; the
    // clamp brings back results beyond either end.
    return std::clamp(arc.ParameterOfPoint(arc.PointAtPositionParameter(u)), 0.0, 1.0);
}

// A crossing's angular position (in [-1, 1], see ArcSpan2D) to the sweep fraction.
double SweepOfAngularPosition(const ArcSpan2D& arc, double v)
{
    const double a = arc.AngularPosition(arc.Start());
    const double b = arc.AngularPosition(arc.End());
    // The end positions are rescaled to 0 and 1: with a = -0.5, b = 0.5 and v = 0.25 the position
    // parameter is 0.75. Equal end positions would divide by zero, so they map to 0.
    return SweepOfPosition(arc, a == b ? 0 : (v - a) / (b - a));
}

ArcSpan2D FlatArcBox(SBox2D& box, const ArcSpan2D& arc)
{
    box = arc.BoundingBox();
    return arc;
}

// The list must not be empty, since an index past the end is stepped back by one; ReduceRadialHits
// returns before calling this with an empty list.
std::size_t NearestInterval(const IntervalList& intervals, double t)
{
    std::size_t i = intervals.LowerBound(t);
    if (i == intervals.size())
        return i - 1;
    if (t >= intervals[i].low || i == 0)
        return i;
    // In a gap the closer side wins and a tie goes to the earlier interval: t = 0.3 between one
    // ending at 0.2 and one starting at 0.6 takes the first, 0.1 away against 0.3.
    return t - intervals[i - 1].high <= intervals[i].low - t ? i - 1 : i;
}

// With k = 4 a span from 0.2 to 0.3 becomes 0.8 to 1.2 and is cut to end at 1, while a span from
// 0.25 on would start at 1 and is dropped.
void AppendScaled(IntervalList& out, double k, double low, double high)
{
    low *= k;
    high *= k;
    if (low >= 1)
        return;
    out.push_back({low, std::min(high, 1.0)});
}
}  // namespace

// The box is computed from the radial member, which works because radial is declared before box.
MeasureRadSegs2D::MeasureRadSegs2D(const Cxy<double>& start, const Cxy<double>& end, double r,
                                   const float* zRange, IntervalList* intervals,
                                   RadialCrossingList* crossings)
    : radial{start.x, start.y, end.x, end.y}, r(r), zRange(zRange), intervals(intervals),
      crossings(crossings), box(Grown(BoxOf(radial), kBoxGrowth * r))
{
}

bool MeasureRadSegs2D::BoxMeets(const SBox2D& other) const
{
    return Meet(box, other);
}

// Only the box changes. The radial keeps its full length, so parameters stay in the same units as
// before the call.
void MeasureRadSegs2D::KeepOnlyUpTo(const Cxy<double>& end)
{
    box = Grown(BoxOf({radial.x0, radial.y0, end.x, end.y}), kBoxGrowth * r);
}

void MeasureRadSegs2D::AddLine(const Segment2D& segment, double radius, bool flatStart,
                               std::int64_t id, IntervalList* into,
                               RadialCrossingList* crossingsInto) const
{
    if (radius > 0 && into) {
        if (const auto interval = radial.IntervalNearSegment(segment, radius, flatStart))
            into->Add(*interval);
    }
    // A subject of zero length has no line to cross but can still lie near the segment, so only
    // its crossings are skipped.
    if (crossingsInto && LengthSquared(radial.Direction()) != 0) {
        if (const auto t = radial.LineCrossingParameter(segment))
            crossingsInto->push_back({*t, static_cast<std::int32_t>(id)});
    }
}

void MeasureRadSegs2D::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                            const SSegmentTag& tag)
{
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    // Just the start height is tested, both limits included, so a sloping line is taken or dropped
    // by where it begins.
    if (zRange && (a.z < zRange[0] || a.z > zRange[1]))
        return;
    const Segment2D segment{a.x, a.y, b.x, b.y};
    if (!BoxMeets(BoxOf(segment)))
        return;
    AddLine(segment, r, tag.joinsPrevious, tag.id, intervals, crossings);
}

// Unlike Line, this does not consult zRange, so arcs are taken at any height.
void MeasureRadSegs2D::Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                             const Cxyz<double>& end, const SSegmentTag& tag)
{
    SBox2D arcBox;
    const ArcSpan2D arc = FlatArcBox(arcBox, FlatArcOf(sense, start, centre, end));
    if (!BoxMeets(arcBox))
        return;
    if (r > 0 && intervals)
        IntervalsNearAnyArc(*intervals, radial, arc, r, tag.joinsPrevious);
    if (crossings && LengthSquared(radial.Direction()) != 0) {
        double t[4];
        const int count = ArcLineCrossings(radial, arc, t);
        for (int k = 0; k < count; ++k)
            crossings->push_back({t[k], static_cast<std::int32_t>(tag.id)});
    }
}

// The base gets null lists, as the lists here are picked per level, and the first level's radius
// for its box. The box test therefore relies on no later level being wider than the first.
MeasureRadSegs2Darr::MeasureRadSegs2Darr(const Cxy<double>& start, const Cxy<double>& end,
                                         const SRadialLevel* table, std::int32_t levelCount,
                                         IntervalList* intervalLists,
                                         RadialCrossingList* crossingLists)
    : MeasureRadSegs2D(start, end, levelCount > 0 ? table[0].radius : 0, nullptr, nullptr, nullptr),
      levels(table), levelCount(levelCount), intervalLists(intervalLists),
      crossingLists(crossingLists)
{
}

void MeasureRadSegs2Darr::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                               const SSegmentTag& tag)
{
    if (levelCount <= 0)
        return;
    // Rounded to single precision so that the exact comparison with a level's float height can
    // succeed.
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    const float z = static_cast<float>(a.z);
    // Levels descend: walk down to the first level not above z, starting
    // over when the cursor has passed it.
    if (cursor >= levelCount || levels[cursor].height < z)
        cursor = 0;
    // With heights 5, 3, 1 and the cursor on 3, z = 1 moves it on by one; a following z = 5
    // restarts it at index 0. Then z = 4 stops on 3, which is not equal, and the segment is
    // dropped.
    while (cursor < levelCount && levels[cursor].height > z)
        ++cursor;
    if (cursor >= levelCount || levels[cursor].height != z)
        return;
    const Segment2D segment{a.x, a.y, b.x, b.y};
    if (!BoxMeets(BoxOf(segment)))
        return;
    // The interval lists have to exist even for a caller that wants only crossings, whereas the
    // crossing lists may be null.
    AddLine(segment, levels[cursor].radius, tag.joinsPrevious, tag.id, &intervalLists[cursor],
            crossingLists ? &crossingLists[cursor] : nullptr);
}

// Z is scaled here for the subject and in Line for each segment, so the box, the ball and the
// capsule all work in the same scaled space.
MeasureRadSegs3D::MeasureRadSegs3D(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                                   double zScale, IntervalList* intervals)
    : MZfac{zScale}, start0{start.x, start.y, Scale(start.z)}, end0{end.x, end.y, Scale(end.z)},
      r(r), intervals(intervals)
{
    constexpr double kRounding = 1e-7;  // mm, past the reach
    const double grow = std::abs(r) * kMeasureReachSlack + kRounding;
    low = {std::min(start0.x, end0.x) - grow, std::min(start0.y, end0.y) - grow,
           std::min(start0.z, end0.z) - grow};
    high = {std::max(start0.x, end0.x) + grow, std::max(start0.y, end0.y) + grow,
            std::max(start0.z, end0.z) + grow};
    // Every point of the subject lies within half its length of the
    // middle: a segment farther than r beyond that is out of reach.
    constexpr double kRelativeReach = 1e-9;  // past the roots' rounding
    middle = {(start0.x + end0.x) / 2, (start0.y + end0.y) / 2, (start0.z + end0.z) / 2};
    // A subject 10 long with r = 2 gives a reach of 7, plus the small allowances for rounding.
    const double reach =
        (std::abs(r) + std::sqrt(LengthSquared(end0 - start0)) / 2) * (1 + kRelativeReach) +
        kRounding;
    ballReachSquared = reach * reach;
}

// Expects scaled heights and a non-null interval list; Line sees to both.
void MeasureRadSegs3D::NearLine(const Cxyz<double>& a, const Cxyz<double>& b,
                                const SSegmentTag& tag)
{
    const Segment3D segment = MakeSegment3D(a, b);
    // A segment without length adds nothing, not even the reach about its single point.
    if (segment.LengthSquared() == 0)
        return;
    if (ClosestPointOnSegmentClamped(segment, middle).distanceSquared > ballReachSquared)
        return;
    if (const auto interval =
            SegmentCapsuleInterval(MakeSegment3D(start0, end0), segment, r, tag.joinsPrevious))
        intervals->Add(*interval);
}

// The subject is copied, but the lists are held by pointer and must stay alive while segments are
// visited.
MeasureRadSegsArc2D::MeasureRadSegsArc2D(const ArcSpan2D& subject, double r,
                                         IntervalList* intervals, RadialCrossingList* crossings)
    : arc(subject), bulge(ArcBulge(subject)), r(r), intervals(intervals), crossings(crossings),
      box(Grown(subject.BoundingBox(), kBoxGrowth * r))
{
}

namespace {
// The callers supply the exact geometry: cover gives intervals in position parameters and cross
// gives angular positions, both on one piece. The two scales differ, so each has its own way back
// to sweep fractions.
template <class Cover, class Cross>
void AlongSubjectArc(const ArcSpan2D& arc, IntervalList* intervals, RadialCrossingList* crossings,
                     std::int64_t id, Cover&& cover, Cross&& cross)
{
    // The subject's own operations take at most a half turn.
    const int n = PiecesOf(arc, 2 * kQuarterTurn);
    for (int j = 0; j < n; ++j) {
        const ArcSpan2D piece = n == 1 ? arc : ArcPiece(arc, j, n);
        // Piece results count from the piece's own start, so j is added and the sum divided by n.
        // A 270 degree subject has two pieces, and halfway along the second is (1 + 0.5) / 2 =
        // 0.75 of the whole.
        auto toSweep = [&](double u) { return (j + SweepOfPosition(piece, u)) / n; };
        auto crossingToSweep = [&](double v) { return (j + SweepOfAngularPosition(piece, v)) / n; };
        if (intervals) {
            IntervalList pieces;
            cover(piece, pieces);
            for (const SInterval& i : pieces)
                intervals->Add({toSweep(i.low), toSweep(i.high)});
        }
        if (crossings && arc.SweepAngle() != 0) {
            ArcCrossingList found;
            cross(piece, found);
            for (const ArcCrossing& c : found)
                crossings->push_back({crossingToSweep(c.first), static_cast<std::int32_t>(id)});
        }
    }
}
}  // namespace

void MeasureRadSegsArc2D::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                               const SSegmentTag& tag)
{
    const Cxyz<double> a = RoundedToFloat(start), b = RoundedToFloat(end);
    const Segment2D segment{a.x, a.y, b.x, b.y};
    if (!Meet(box, BoxOf(segment)))
        return;
    // With r not above zero a null list switches the intervals off, and only crossings are
    // gathered.
    AlongSubjectArc(
        arc, r > 0 ? intervals : nullptr, crossings, tag.id,
        [&](const ArcSpan2D& piece, IntervalList& out) {
            piece.IntervalsNearSegment(out, segment, r, tag.joinsPrevious);
        },
        [&](const ArcSpan2D& piece, ArcCrossingList& out) {
            piece.CrossingsWithSegment(out, segment);
        });
}

void MeasureRadSegsArc2D::Helix(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                                const Cxyz<double>& end, const SSegmentTag& tag)
{
    SBox2D arcBox;
    const ArcSpan2D other = FlatArcBox(arcBox, FlatArcOf(sense, start, centre, end));
    if (!Meet(box, arcBox))
        return;
    // Both arcs are divided: the visited one into quarter turns here, the subject into half turns
    // inside AlongSubjectArc, and every pair of pieces is worked out.
    const int m = PiecesOf(other, kQuarterTurn);
    for (int k = 0; k < m; ++k) {
        const ArcSpan2D otherPiece = m == 1 ? other : ArcPiece(other, k, m);
        const bool flat = k == 0 ? tag.joinsPrevious : true;
        AlongSubjectArc(
            arc, r > 0 ? intervals : nullptr, crossings, tag.id,
            [&](const ArcSpan2D& piece, IntervalList& out) {
                piece.IntervalsNearArc(out, otherPiece, r, flat);
            },
            [&](const ArcSpan2D& piece, ArcCrossingList& out) {
                piece.CrossingsWithArc(out, otherPiece);
            });
    }
}

// ReduceRadialHits reads neighbours in this order as entry and exit.
void SortRadialCrossings(RadialCrossingList& crossings)
{
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ReduceRadialHits(IntervalList& out, double k, int mode, const IntervalList& intervals,
                      const RadialCrossingList& crossings)
{
    const std::size_t c = crossings.size();
    std::size_t d = 0;
    while (d < c && crossings[d].first < 0)
        ++d;
    // An odd count ahead of the start: the start is inside, and the first
    // pair opens at 0.
    const bool startInside = (c - d) % 2 == 1;
    struct SPair
    {
        bool open;  // begins with the virtual crossing at 0
        double entry, exit;
    };
    TArray<SPair> pairs;
    std::size_t i = d;
    // Crossings at -0.1, 0.1, 0.3 and 0.5 leave three past the start, so the start is inside: the
    // pairs are 0 to 0.1, open, and 0.3 to 0.5.
    if (startInside) {
        pairs.push_back({true, 0, crossings[i].first});
        ++i;
    }
    // An even number is left by now, so no crossing stays unpaired.
    for (; i + 1 < c; i += 2)
        pairs.push_back({false, crossings[i].first, crossings[i + 1].first});

    // Without intervals there is nothing to grow or shrink by, so modes 1 and 2 also give the
    // plain inside spans.
    if (mode == 0 || intervals.empty()) {
        for (const SPair& p : pairs)
            AppendScaled(out, k, p.entry, p.exit);
        return;
    }
    if (mode == 1) {
        // A separate list, because NearestInterval goes on indexing the original intervals while
        // this one changes.
        IntervalList grown;
        for (const SInterval& interval : intervals)
            grown.Add(interval);
        // Each pair is bridged from the interval about its entry to the one about its exit: with
        // intervals 0.1 to 0.3 and 0.6 to 0.8, the pair 0.2 to 0.7 adds 0.1 to 0.8. When both ends
        // share an interval, that interval is already in the list.
        for (const SPair& p : pairs) {
            const std::size_t x = NearestInterval(intervals, p.exit);
            if (p.open) {
                grown.Add({0, intervals[x].high});
                continue;
            }
            const std::size_t e = NearestInterval(intervals, p.entry);
            if (e != x)
                grown.Add({intervals[e].low, intervals[x].high});
        }
        for (const SInterval& s : grown)
            AppendScaled(out, k, s.low, s.high);
        return;
    }
    // Keeps the gaps between the intervals inside each pair: with the same numbers, from starts at
    // 0.3 and the span 0.3 to 0.6 is appended. A pair whose ends share an interval gives nothing,
    // as j is already past x.
    for (const SPair& p : pairs) {
        const std::size_t x = NearestInterval(intervals, p.exit);
        std::size_t j = p.open ? 0 : NearestInterval(intervals, p.entry);
        double from = p.open ? 0 : intervals[j].high;
        if (!p.open)
            ++j;
        for (; j <= x; ++j) {
            if (intervals[j].low > from)
                AppendScaled(out, k, from, intervals[j].low);
            // The part after the last interval is not appended, because that interval belongs to
            // the exit.
            from = std::max(from, intervals[j].high);
        }
    }
}
