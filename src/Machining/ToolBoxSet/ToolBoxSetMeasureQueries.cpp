#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "Core/Quaternion.h"
#include "Geometry/Segment3D.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasureWalk.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
Cxy<double> XY(const Cxyz<double>& p)
{
    return {p.x, p.y};
}

// The ray of the inside measures ends this far above the set.
constexpr double kRayAbove = 1000;  // mm

double RayTop(const ToolBoxSet& set)
{
    const double top = set.region.count > 0 ? static_cast<double>(set.region.ymax) : 0.0;
    return std::max(top, 0.0) + kRayAbove;
}

// A subject or radius that is not a finite number would pass every range
// test and measure nothing meaningful.
void RequireFinite(std::initializer_list<double> values)
{
    for (const double v : values)
        if (!std::isfinite(v))
            ThrowToolBoxSetBadInput();
}

void RequireFinite(const Cxyz<double>& p, double r)
{
    RequireFinite({p.x, p.y, p.z, r});
}

template <class M> void VisitInterior(ToolBoxSet& set, M& measure)
{
    VisitMeasureCells(set, measure, measure.point, {measure.point.x, measure.rayTop},
                      InteriorMargin(measure.dist));
}

// The counting inside measures, whose answer does not depend on the order
// of the segments, pass over most entries on their x ranges alone.
template <class M> void VisitInteriorBySpans(ToolBoxSet& set, M& measure)
{
    set.BuildLineSpans();
    VisitMeasureCells(set, measure, measure.point, {measure.point.x, measure.rayTop},
                      InteriorMargin(measure.dist),
                      [&](std::int32_t cell) { VisitInteriorCellEntries(set, cell, measure); });
}

template <class M> void VisitAroundPoint(ToolBoxSet& set, M& measure, const Cxy<double>& p)
{
    VisitMeasureCells(set, measure, p, p, DistanceMargin(measure.dist));
}

template <class M> void VisitAroundSubject(ToolBoxSet& set, M& measure)
{
    VisitMeasureCells(set, measure, measure.subject.P0(), measure.subject.P1(),
                      DistanceMargin(measure.dist));
}

// The nearest distance alone does not hang on the order the segments come
// in, so its walk reads the cells around the point from the middle outwards
// and passes over every column and cell that lies farther than the nearest
// segment found so far: the segment nearer than that crosses a cell at most
// that far. The slack covers the rounding of the cells' bounds.
constexpr double kCellSlack = 0.0001;  // mm

// How far the nearest-distance walk reads about its point for a distance.
double NearestCellReach(double distance)
{
    return distance * kMeasureReachSlack + kCellSlack;
}

void VisitNearestCells(ToolBoxSet& set, MeasurePointDistance3D& m)
{
    const Cxy<double> p{m.point.x, m.point.y};
    const auto reachSquared = [&m] {
        const double reach = NearestCellReach(m.dist);
        return reach * reach;
    };
    // A segment whose heights all lie farther from the point's than the
    // distance is passed over by the measure itself, so a sorted cell is
    // read from the first line that can reach that near in height.
    const bool sorted = set.SortsLinesByKey() && m.zfac == 1;
    if (sorted)
        set.BuildLineKeyReach();
    const auto reach = [&m] { return m.dist * kMeasureReachSlack; };
    const auto visitCell = [&](std::int32_t cell) {
        // The cell's box of segments, farther than the nearest found so far,
        // holds nothing to read.
        if (set.LinesBeyond(static_cast<std::size_t>(cell), m.point, NearestCellReach(m.dist),
                            m.zfac))
            return;
        if (sorted)
            VisitSortedCellLines<false>(
                set, cell, m, [&] { return m.point.z - reach(); },
                [&] { return m.point.z + reach(); });
        else
            VisitCellEntries(set, cell, m);
    };
    set.NextVisitStamp();
    const CBoxGrid& grid = set.grid;
    const double r = std::sqrt(reachSquared());
    const SCellSpan columns = ClampedCellSpan(grid.CellX(p.x - r), grid.CellX(p.x + r), grid.nx);
    ForEachMiddleOut(columns.first, columns.count, [&](std::int32_t column) {
        const double x0 = grid.xBounds[static_cast<std::size_t>(column)];
        const double x1 = grid.xBounds[static_cast<std::size_t>(column) + 1];
        const double dx = p.x < x0 ? x0 - p.x : (p.x > x1 ? p.x - x1 : 0);
        const double w2 = reachSquared() - dx * dx;
        if (w2 < 0)
            return true;
        const double w = std::sqrt(w2);
        const SCellSpan rows = ClampedCellSpan(grid.CellY(p.y - w), grid.CellY(p.y + w), grid.ny);
        ForEachMiddleOut(rows.first, rows.count, [&](std::int32_t row) {
            if (CellDistanceSquared(grid, column, row, p.x, p.y) <= reachSquared())
                visitCell(row * grid.nx + column);
            return true;
        });
        return true;
    });
}

// How far past the distance of the segment nearest before a gather of the
// segments near reaches: the samples of a scan lie tenths of a millimetre
// apart, and every segment within the reach is read by the queries the list
// serves.
constexpr double kGatherReach = 0.5;  // mm
// Far over the rounding of a distance and of the step from the centre.
constexpr double kNearSlack = 1e-6;  // mm

double NearSquared(const Cxyz<double>& a, const Cxyz<double>& b, const Cxyz<double>& q)
{
    return ClosestPointOnSegmentClamped(MakeSegment3D(a, b), q).distanceSquared;
}

// Every line segment of the set within radius of q (its height scaled),
// read from the cells as the nearest-distance walk reads them for that
// distance, each once.
void GatherNearSegments(ToolBoxSet& set, const Cxyz<double>& q, double zfac, double radius,
                        SNearSegments& near)
{
    near.segments.clear();
    near.layout = set.layoutId;
    near.zfac = zfac;
    near.centre = q;
    near.radius = radius;
    const MZfac scale{zfac};
    const double radiusSquared = radius * radius;
    const double reach = NearestCellReach(radius);
    set.NextVisitStamp();
    const CBoxGrid& grid = set.grid;
    const SCellSpan columns =
        ClampedCellSpan(grid.CellX(q.x - reach), grid.CellX(q.x + reach), grid.nx);
    for (std::int32_t column = columns.first; column < columns.first + columns.count; ++column) {
        const double x0 = grid.xBounds[static_cast<std::size_t>(column)];
        const double x1 = grid.xBounds[static_cast<std::size_t>(column) + 1];
        const double dx = q.x < x0 ? x0 - q.x : (q.x > x1 ? q.x - x1 : 0);
        const double w2 = reach * reach - dx * dx;
        if (w2 < 0)
            continue;
        const double w = std::sqrt(w2);
        const SCellSpan rows = ClampedCellSpan(grid.CellY(q.y - w), grid.CellY(q.y + w), grid.ny);
        for (std::int32_t row = rows.first; row < rows.first + rows.count; ++row) {
            if (CellDistanceSquared(grid, column, row, q.x, q.y) > reach * reach)
                continue;
            const auto cell = static_cast<std::size_t>(row * grid.nx + column);
            if (set.LinesBeyond(cell, q, reach, zfac))
                continue;
            const CellRange<LineEntry>& lines = set.cellLines[cell];
            for (const LineEntry* entry = lines.begin; entry != lines.end; ++entry) {
                if (entry->IsVerticalChord() || !set.ClaimEntry(entry->stamp))
                    continue;
                Cxyz<double> a = RoundedToFloat(ToDouble(entry->points[0]));
                Cxyz<double> b = RoundedToFloat(ToDouble(entry->points[1]));
                a.z = scale.Scale(a.z);
                b.z = scale.Scale(b.z);
                const double d2 = NearSquared(a, b, q);
                if (!(d2 < radiusSquared))
                    continue;
                const Cxyz<double> middle{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
                const double hx = b.x - middle.x, hy = b.y - middle.y, hz = b.z - middle.z;
                near.segments.push_back(
                    {a, b, std::sqrt(d2), middle, std::sqrt(hx * hx + hy * hy + hz * hz)});
            }
        }
    }
    std::sort(near.segments.begin(), near.segments.end(),
              [](const SNearSegments::SSegment& u, const SNearSegments::SSegment& v) {
                  return u.fromCentre < v.fromCentre;
              });
}

// The walk's answer at q (its height scaled) from the gathered segments
// alone, where they settle it: a segment left out lies at least the radius
// less the step from the centre from q, so a nearest nearer than that is the
// nearest of all, and with none within r nothing is once that reaches past
// r. Taken segments are read nearest the centre first and the read ends
// where the rest lie farther than the nearest found, by the same step.
bool AnswerFromNear(SNearSegments& near, const Cxyz<double>& q, double r, double& answer)
{
    const double sx = q.x - near.centre.x, sy = q.y - near.centre.y, sz = q.z - near.centre.z;
    const double step = std::sqrt(sx * sx + sy * sy + sz * sz);
    const double certain = near.radius - step - kNearSlack;
    if (!(certain > 0))
        return false;
    double best = std::numeric_limits<double>::infinity(), bestRoot = best;
    const SNearSegments::SSegment* nearest = nullptr;
    for (const SNearSegments::SSegment& segment : near.segments) {
        if (segment.fromCentre - step - kNearSlack > bestRoot)
            break;
        const double mx = q.x - segment.middle.x, my = q.y - segment.middle.y,
                     mz = q.z - segment.middle.z;
        const double ball = bestRoot + segment.halfLength + kNearSlack;
        if (mx * mx + my * my + mz * mz > ball * ball)
            continue;
        const double d2 = NearSquared(segment.start, segment.end, q);
        if (d2 < best) {
            best = d2;
            bestRoot = std::sqrt(d2);
            nearest = &segment;
        }
    }
    if (best < r * r) {
        if (!(bestRoot < certain))
            return false;
        answer = bestRoot;
        near.hint = {true, nearest->start, nearest->end};
        return true;
    }
    if (!(certain > r * kMeasureReachSlack))
        return false;
    answer = r;
    return true;
}
}  // namespace

double NearestSegmentDistance3DNear(const Cxyz<double>& p, double r, ToolBoxSet& set, double zfac,
                                    SNearSegments& near)
{
    RequireFinite(p, r);
    RequireFinite({zfac});
    if (!set.built || !(r >= 0) || set.layoutId == 0)
        return NearestSegmentDistance3D(p, r, set, zfac, &near.hint);
    set.BuildNearReach(NearestCellReach(r));
    if (set.NothingWithin(p, NearestCellReach(r), zfac))
        return r;
    const MZfac scale{zfac};
    const Cxyz<double> q{p.x, p.y, scale.Scale(p.z)};
    double answer = r;
    if (near.layout == set.layoutId && near.zfac == zfac && AnswerFromNear(near, q, r, answer))
        return answer;
    const double bound = near.hint.known ? std::min(NearestSegmentBound(near.hint, p, zfac), r) : r;
    GatherNearSegments(set, q, zfac, bound + kGatherReach, near);
    if (AnswerFromNear(near, q, r, answer))
        return answer;
    return NearestSegmentDistance3D(p, r, set, zfac, &near.hint);
}

namespace {
template <class M> void VisitRadial(ToolBoxSet& set, M& measure, double width)
{
    VisitMeasureCells(set, measure, measure.radial.P0(), measure.radial.P1(),
                      DistanceMargin(std::max(width, 0.0)));
}
}  // namespace

void VisitToolBoxSet(ToolBoxSet& set, MeasurePointDistance3D& m)
{
    VisitAroundPoint(set, m, {m.point.x, m.point.y});
}
void VisitToolBoxSet(ToolBoxSet& set, MeasurePointDistance2DColor& m)
{
    VisitAroundPoint(set, m, m.point);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasurePointDistance2DExGridN& m)
{
    VisitAroundPoint(set, m, m.point);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance2D& m)
{
    VisitAroundSubject(set, m);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance3D& m)
{
    VisitMeasureCells(set, m, XY(m.start0), XY(m.end0), DistanceMargin(m.dist));
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance3DColor& m)
{
    VisitMeasureCells(set, m, XY(m.start0), XY(m.end0), DistanceMargin(m.dist));
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureLineDistance2DColor& m)
{
    VisitAroundSubject(set, m);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureArcDistance2DColor& m)
{
    // Around the chord widened by the bulge, so that segments near the
    // arc's middle are read too.
    const float margin =
        m.dist < 0 ? static_cast<float>(CBoxGrid::kEverything) : DistanceMargin(m.dist + m.bulge);
    VisitMeasureCells(set, m, m.subject.Start(), m.subject.End(), margin);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureInterior2D& m)
{
    VisitInteriorBySpans(set, m);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureGridNInterior2D& m)
{
    VisitInteriorBySpans(set, m);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureInterior2DColor& m)
{
    VisitInterior(set, m);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegs2D& m)
{
    VisitRadial(set, m, m.r);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegs2Darr& m)
{
    double widest = 0;
    for (std::int32_t i = 0; i < m.levelCount; ++i)
        widest = std::max(widest, m.levels[i].radius);
    VisitRadial(set, m, widest);
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegs3D& m)
{
    const float margin = DistanceMargin(std::max(m.r, 0.0));
    // The walk ends once the intervals hold the whole subject.
    if (!set.SortsLinesByKey() || m.zfac != 1) {
        VisitMeasureCells(set, m, XY(m.start0), XY(m.end0), margin, [&](std::int32_t cell) {
            VisitCellEntries(set, cell, m);
            return !m.Covered();
        });
        return;
    }
    // The measure passes over a segment outside its box, heights included.
    set.BuildLineKeyReach();
    // A segment read twice adds an interval the list holds already.
    VisitMeasureCells(set, m, XY(m.start0), XY(m.end0), margin, [&](std::int32_t cell) {
        VisitSortedCellLines<false>(
            set, cell, m, [&m] { return m.low.z; }, [&m] { return m.high.z; });
        return !m.Covered();
    });
}
void VisitToolBoxSet(ToolBoxSet& set, MeasureRadSegsArc2D& m)
{
    constexpr float kReach = 0.001f;  // mm, past the width and the bulge
    VisitMeasureCells(set, m, m.arc.Start(), m.arc.End(),
                      static_cast<float>(std::max(m.r, 0.0) + m.bulge) + kReach);
}

double NearestSegmentDistance3D(const Cxyz<double>& p, double r, ToolBoxSet& set, double zfac,
                                SNearestSegment* nearest)
{
    RequireFinite(p, r);
    RequireFinite({zfac});
    MeasurePointDistance3D m(p, r, zfac);
    m.nearest = nearest;
    if (set.built && r >= 0) {
        // Most probes of an offset's rescan have nothing within the radius:
        // the cell's bounds tell so before any cell is walked.
        set.BuildNearReach(NearestCellReach(r));
        if (set.NothingWithin(p, NearestCellReach(r), zfac))
            return r;
        VisitNearestCells(set, m);
    } else
        VisitToolBoxSet(set, m);
    return m.dist;
}

double NearestSegmentDistance3DWithin(const Cxyz<double>& p, double r, double bound,
                                      ToolBoxSet& set, double zfac, SNearestSegment* nearest)
{
    RequireFinite(p, r);
    RequireFinite({zfac, bound});
    // Offer takes only what is nearer than the start, so the nearest found
    // within the bound is the nearest within r, and its distance the same.
    if (set.built && bound >= 0 && bound < r &&
        !set.NothingWithin(p, NearestCellReach(bound), zfac)) {
        MeasurePointDistance3D m(p, bound, zfac);
        m.nearest = nearest;
        VisitNearestCells(set, m);
        if (m.dist < bound)
            return m.dist;
    }
    return NearestSegmentDistance3D(p, r, set, zfac, nearest);
}

double NearestSegmentBound(const SNearestSegment& segment, const Cxyz<double>& p, double zfac)
{
    // The relative and the absolute slack outgrow the root's rounding.
    constexpr double kRelative = 1e-9, kAbsolute = 1e-9;  // mm
    const MZfac scale{zfac};
    const Cxyz<double> q{p.x, p.y, scale.Scale(p.z)};
    const double d2 =
        ClosestPointOnSegmentClamped(MakeSegment3D(segment.start, segment.end), q).distanceSquared;
    return std::sqrt(d2) * (1 + kRelative) + kAbsolute;
}

bool DiscSamplesWithinReach(ToolBoxSet& set, double x, double y, double radius, double reach,
                            std::span<const std::pair<double, double>> rim)
{
    // Neighbouring samples are mostly swept by one pass: one within reach of
    // the sample before settles the answer without a search.
    SNearestSegment last;
    const auto within = [&](double px, double py) {
        const Cxyz<double> p{px, py, 0};
        if (last.known && NearestSegmentBound(last, p, 0) < reach)
            return true;
        return NearestSegmentDistance3D(p, reach, set, 0, &last) < reach;
    };
    if (!within(x, y))
        return false;
    for (const auto& [c, s] : rim)
        if (!within(x + radius * c, y + radius * s))
            return false;
    return true;
}

double NearestSegmentDistance2DColor(double x, double y, double r, ToolBoxSet& set,
                                     std::int64_t modulus, std::int64_t n, std::int64_t& col)
{
    RequireFinite({x, y, r});
    MeasurePointDistance2DColor m(x, y, r, modulus, n);
    VisitToolBoxSet(set, m);
    col = m.col;
    return m.dist;
}

double NearestSegmentDistance2DExGridN(float x, float y, ToolBoxSet& set, std::int64_t modulus,
                                       std::int64_t n)
{
    RequireFinite({x, y});
    constexpr double kSearch = 10;  // mm: the measure reports no farther
    MeasurePointDistance2DExGridN m(x, y, kSearch, modulus, n);
    VisitToolBoxSet(set, m);
    return m.dist;
}

SDistanceLam LineToSegmentsDistance2D(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                                      ToolBoxSet& set)
{
    RequireFinite(start, r);
    RequireFinite(end, r);
    MeasureLineDistance2D m(start, end, r);
    VisitToolBoxSet(set, m);
    return {m.dist, m.lam};
}

SDistanceLam LineToSegmentsDistance3D(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                                      ToolBoxSet& set, double zfac, Cxyz<double>* outStart,
                                      Cxyz<double>* outEnd)
{
    RequireFinite(start, r);
    RequireFinite(end, zfac);
    if (start == end)
        return {NearestSegmentDistance3D(start, r, set, zfac), 0.5};
    MeasureLineDistance3D m(start, end, r, zfac);
    m.outStart = outStart;
    m.outEnd = outEnd;
    VisitToolBoxSet(set, m);
    return {m.dist, m.lam};
}

SDistanceLam LineToSegmentsDistance3DColor(const Cxyz<double>& start, const Cxyz<double>& end,
                                           double r, ToolBoxSet& set, std::int64_t modulus,
                                           std::int64_t n, std::int64_t& col)
{
    RequireFinite(start, r);
    RequireFinite(end, r);
    MeasureLineDistance3DColor m(start, end, r, modulus, n);
    VisitToolBoxSet(set, m);
    col = m.col;
    return {m.dist, m.lam};
}

SDistanceLam LineToSegmentsDistance2DColor(const Cxyz<double>& start, const Cxyz<double>& end,
                                           double r, ToolBoxSet& set, std::int64_t modulus,
                                           std::int64_t n, std::int64_t& col)
{
    RequireFinite(start, r);
    RequireFinite(end, r);
    if (start.x == end.x && start.y == end.y)
        return {NearestSegmentDistance2DColor(start.x, start.y, r, set, modulus, n, col), 0.5};
    MeasureLineDistance2DColor m(start, end, r, modulus, n);
    VisitToolBoxSet(set, m);
    col = m.col;
    return {m.dist, m.lam};
}

bool PathNearSegments2D(const std::vector<Cxyz<double>>& path, double r, ToolBoxSet& set)
{
    static_assert(!VisitsVerticalChords<MeasureLineDistance2DColor>);
    for (const Cxyz<double>& p : path)
        RequireFinite(p, r);
    // A chord of no length is a point measure, and an unbuilt set has no
    // cells to share: both are measured as they stand.
    std::vector<MeasureLineDistance2DColor> chords;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Cxyz<double>& a = path[i - 1];
        const Cxyz<double>& b = path[i];
        if (!set.built || (a.x == b.x && a.y == b.y)) {
            std::int64_t col = -1;
            if (LineToSegmentsDistance2DColor(a, b, r, set, 1, -1, col).dist < r)
                return true;
            continue;
        }
        chords.emplace_back(a, b, r, 1, -1);
    }
    if (chords.empty())
        return false;
    // The cells each chord's own walk would read, each read once.
    std::vector<std::int32_t> cells;
    for (MeasureLineDistance2DColor& chord : chords)
        VisitMeasureCells(set, chord, chord.subject.P0(), chord.subject.P1(),
                          DistanceMargin(chord.dist),
                          [&](std::int32_t cell) { cells.push_back(cell); });
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    // An entry is offered to the chords whose reach its box meets: the
    // measure's own box test, at the widest it ever is, passes over the
    // others. Each chord's distance only shrinks, so the first below r
    // settles the answer.
    const double reach = r * kMeasureReachSlack + kMeasureArcCushion;
    const auto offer = [&](double x0, double y0, double x1, double y1, auto&& measure) {
        for (MeasureLineDistance2DColor& chord : chords) {
            const Segment2D& c = chord.subject;
            if (std::max(c.x0, c.x1) + reach < x0 || std::min(c.x0, c.x1) - reach > x1 ||
                std::max(c.y0, c.y1) + reach < y0 || std::min(c.y0, c.y1) - reach > y1)
                continue;
            measure(chord);
            if (chord.dist < r)
                return true;
        }
        return false;
    };
    set.NextVisitStamp();
    for (const std::int32_t cell : cells) {
        const CellRange<LineEntry>& lines = set.cellLines[static_cast<std::size_t>(cell)];
        for (LineEntry* entry = lines.begin; entry != lines.end; ++entry) {
            if (!set.ClaimEntry(entry->stamp) || entry->IsVerticalChord())
                continue;
            const Cxyz<double> a = ToDouble(entry->points[0]), b = ToDouble(entry->points[1]);
            const SSegmentTag tag = CellEntryTag(set, entry->word);
            if (offer(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y),
                      [&](MeasureLineDistance2DColor& chord) { chord.Line(a, b, tag); }))
                return true;
        }
        const CellRange<ArcEntry>& arcs = set.cellArcs[static_cast<std::size_t>(cell)];
        for (ArcEntry* entry = arcs.begin; entry != arcs.end; ++entry) {
            if (!set.ClaimEntry(entry->stamp))
                continue;
            const ArcSpan2D arc = FlatArcOf(entry->arcSense, ToDouble(entry->points[0]),
                                            ToDouble(entry->points[1]), ToDouble(entry->points[2]));
            const std::int64_t id = CellEntryTag(set, entry->word).id;
            // The box of the whole circle and the two ends, as the measure
            // takes it.
            const double radius = std::fabs(arc.radius);
            if (offer(std::min({arc.centreX - radius, arc.startX, arc.endX}),
                      std::min({arc.centreY - radius, arc.startY, arc.endY}),
                      std::max({arc.centreX + radius, arc.startX, arc.endX}),
                      std::max({arc.centreY + radius, arc.startY, arc.endY}),
                      [&](MeasureLineDistance2DColor& chord) { chord.FlatHelix(arc, id); }))
                return true;
        }
    }
    return false;
}

SDistanceLam ArcToSegmentsDistance2DColor(const ArcSpan2D& arc, double r, ToolBoxSet& set,
                                          std::int64_t modulus, std::int64_t n, std::int64_t& col)
{
    RequireFinite(
        {arc.centreX, arc.centreY, arc.radius, arc.startX, arc.startY, arc.endX, arc.endY, r});
    MeasureArcDistance2DColor m(arc, r, modulus, n);
    VisitToolBoxSet(set, m);
    col = m.col;
    return {m.dist, m.lam};
}

double MeasureInteriorDistance2D(double x, double y, double r, ToolBoxSet& set)
{
    RequireFinite({x, y, r});
    MeasureInterior2D m(x, y, r, RayTop(set));
    VisitToolBoxSet(set, m);
    return m.crossingsAbove % 2 == 1 ? m.dist : -m.dist;
}

double MeasureGridNInteriorDistance2D(double x, double y, double r, ToolBoxSet& set,
                                      std::int64_t modulus, std::int64_t n)
{
    RequireFinite({x, y, r});
    MeasureGridNInterior2D m(x, y, r, RayTop(set), modulus, n);
    VisitToolBoxSet(set, m);
    return m.crossingsAbove % 2 == 1 ? m.dist : -m.dist;
}

double MeasureInteriorDistance2DColor(double x, double y, double r, ToolBoxSet& set,
                                      std::int64_t& col)
{
    RequireFinite({x, y, r});
    MeasureInterior2DColor m(x, y, r, RayTop(set));
    VisitToolBoxSet(set, m);
    const bool inside = m.crossingsAbove % 2 == 1;
    col = inside ? 0 : m.col;
    return inside ? m.dist : -m.dist;
}

double MeasureInteriorDistanceToGrids(const Cxy<double>& p, const CTessLinearBase& grids)
{
    constexpr double kReach = 1000;  // mm
    RequireFinite({p.x, p.y});
    double top = 0;
    const FMsArray points(grids.points);
    for (std::size_t i = 0; i < points.PointCount(); ++i)
        top = std::max(top, static_cast<double>(points.Point(i).y));
    MeasureInterior2D m(p.x, p.y, kReach, top + kRayAbove);
    for (const GridC& pass : grids.passes)
        if (pass.count > 0 && IsClosedLevelPassKind(pass.passKind))
            VisitGridSegments(m, points, FGridC(pass), true, 1, 0);
    return m.crossingsAbove % 2 == 1 ? m.dist : -m.dist;
}

double MeasureInteriorDistanceToGrids(const Cxy<float>& p, const CTessLinearBase& grids)
{
    return MeasureInteriorDistanceToGrids(Cxy<double>{p.x, p.y}, grids);
}

void MeasureMaxDistance(ToolBoxSet& set, MeasureMaxDistance2D& measure)
{
    CMaxDistanceVisitor visitor{measure};
    VisitToolBoxSetElements(set, visitor, kToolBoxIdentity);
}

// The element walk reads the set and writes nothing into it.
void ToolBoxSet::VisitMeasure(MeasureMaxDistance2D& measure) const
{
    MeasureMaxDistance(const_cast<ToolBoxSet&>(*this), measure);
}

SRadialExtension ExtendRadialSegment(const Cxy<double>& start, const Cxy<double>& end,
                                     const ToolBoxSet& set)
{
    // 1.01 in single precision, as the extension has always been taken.
    constexpr double kBeyond = 1.0099999904632568;
    SRadialExtension out{end - start, 1, end};
    const double dd = LengthSquared(out.direction);
    double farthest = 1;
    if (dd > 0 && set.region.count > 0) {
        const FloatBox& b = set.region;
        for (const Cxy<double> corner : {Cxy<double>{b.xmin, b.ymin}, Cxy<double>{b.xmax, b.ymin},
                                         Cxy<double>{b.xmin, b.ymax}, Cxy<double>{b.xmax, b.ymax}})
            farthest = std::max(farthest, Dot(corner - start, out.direction) / dd);
    }
    out.k = farthest + kBeyond;
    out.end = start + out.direction * out.k;
    return out;
}

namespace {
// The per-cell joining flag of the radial measures is the set's; a walk
// over elements tells it segment by segment.
void ReduceInto(IntervalList& out, double k, int mode, IntervalList& intervals,
                RadialCrossingList& crossings)
{
    SortRadialCrossings(crossings);
    ReduceRadialHits(out, k, mode, intervals, crossings);
}
}  // namespace

void MeasureRadialSegments2D(IntervalList& out, const Cxy<double>& start, const Cxy<double>& end,
                             double r, int mode, ToolBoxSet& set, const float* zRange)
{
    RequireFinite({start.x, start.y, end.x, end.y, r});
    const SRadialExtension extension = ExtendRadialSegment(start, end, set);
    IntervalList intervals;
    RadialCrossingList crossings;
    // Mode 0 reads the crossings alone: the spans within r of each segment,
    // the dearer half of the measure on arcs, would go unread. r still
    // sizes the walk, so the same segments are met.
    MeasureRadSegs2D m(start, extension.end, r, zRange, mode == 0 ? nullptr : &intervals,
                       &crossings);
    VisitToolBoxSet(set, m);
    ReduceInto(out, extension.k, mode, intervals, crossings);
}

void MeasureRadialCrossings2D(TArray<double>& out, const Cxy<double>& start, const Cxy<double>& end,
                              double r, ToolBoxSet& set)
{
    RequireFinite({start.x, start.y, end.x, end.y, r});
    // Each crossing is taken on the extended segment and scaled back, as the
    // parity measure takes it, so that the two agree to the bit; past the
    // segment's end the crossings would only be thrown away.
    const SRadialExtension extension = ExtendRadialSegment(start, end, set);
    RadialCrossingList crossings;
    MeasureRadSegs2D m(start, extension.end, r, nullptr, nullptr, &crossings);
    // A crossing kept lies on the segment's own piece, and on the crossed
    // segment or arc, whose box must therefore meet that piece's.
    m.KeepOnlyUpTo(end);
    VisitMeasureCells(set, m, start, end, DistanceMargin(std::max(r, 0.0)));
    SortRadialCrossings(crossings);
    for (const auto& crossing : crossings) {
        if (crossing.first < 0)
            continue;
        const double t = crossing.first * extension.k;
        if (t >= 1)
            break;
        out.push_back(t);
    }
}

void MeasureRadialSegments2DArr(IntervalList* intervalLists, RadialCrossingList* crossingLists,
                                const Cxy<double>& start, const Cxy<double>& extendedEnd,
                                ToolBoxSet& set, const SRadialLevel* table, std::int32_t levelCount)
{
    if (levelCount <= 0)
        return;
    for (std::int32_t i = 0; i < levelCount; ++i) {
        intervalLists[i].clear();
        crossingLists[i].clear();
    }
    MeasureRadSegs2Darr m(start, extendedEnd, table, levelCount, intervalLists, crossingLists);
    VisitToolBoxSet(set, m);
    for (std::int32_t i = 0; i < levelCount; ++i)
        SortRadialCrossings(crossingLists[i]);
}

void MeasureRadialSegmentsMany(IntervalList& out, const Cxy<double>& start, const Cxy<double>& end,
                               ToolBoxSet& set, const SRadialLevel* table, std::int32_t levelCount)
{
    if (levelCount <= 0)
        return;
    const SRadialExtension extension = ExtendRadialSegment(start, end, set);
    TArray<IntervalList> intervals(static_cast<std::size_t>(levelCount));
    TArray<RadialCrossingList> crossings(static_cast<std::size_t>(levelCount));
    MeasureRadialSegments2DArr(intervals.data(), crossings.data(), start, extension.end, set, table,
                               levelCount);
    for (std::int32_t i = 0; i < levelCount; ++i) {
        IntervalList spans;
        ReduceRadialHits(spans, extension.k, table[i].radius != 0 ? 1 : 0,
                         intervals[static_cast<std::size_t>(i)],
                         crossings[static_cast<std::size_t>(i)]);
        for (const SInterval& s : spans)
            out.Add(s);
    }
}

void MeasureRadialSegmentsAlongArc(IntervalList& out, RadialCrossingList& crossingsOut,
                                   const ArcSpan2D& arc, double height, double r, ToolBoxSet& set,
                                   const Quaternion& rotation, double chordTolerance)
{
    RequireFinite({arc.centreX, arc.centreY, arc.radius, arc.startX, arc.startY, arc.endX, arc.endY,
                   height, r});
    const int n = arc.SegmentCount(chordTolerance);
    if (n <= 0)
        return;
    const bool turn = !IsIdentityQuaternion(rotation);
    // A point at fraction t of a chord cutting angle a lies at angle
    // a/2 + atan((2t - 1) tan(a/2)) of it.
    const double a = arc.SweepAngle() / n;
    const double h = std::tan(a / 2);
    auto toSweep = [&](int j, double t) {
        const double within = a > 0 ? 0.5 + std::atan((2 * t - 1) * h) / a : t;
        return (j - 1 + within) / n;
    };
    TArray<SInterval> pieces;
    for (int j = 1; j <= n; ++j) {
        const Cxy<double> p = arc.PointAtParameter(double(j - 1) / n);
        const Cxy<double> q = arc.PointAtParameter(double(j) / n);
        Cxyz<double> s{p.x, p.y, height}, e{q.x, q.y, height};
        if (turn) {
            s = QuaternionRotate(rotation, s);
            e = QuaternionRotate(rotation, e);
        }
        IntervalList intervals;
        RadialCrossingList crossings;
        MeasureRadSegs2D m(XY(s), XY(e), r, nullptr, &intervals, &crossings);
        VisitToolBoxSet(set, m);
        for (const SInterval& i : intervals) {
            const SInterval mapped{toSweep(j, i.low), toSweep(j, i.high)};
            if (!pieces.empty() && mapped.low <= pieces.back().high)
                pieces.back().high = std::max(pieces.back().high, mapped.high);
            else
                pieces.push_back(mapped);
        }
        for (const auto& c : crossings)
            crossingsOut.push_back({toSweep(j, c.first), c.second});
    }
    for (const SInterval& i : pieces)
        out.push_back(i);
}
