/*
 * Writes the trimmed lower level C: loops of C that stay are copied, loops with crossings are
 * stitched from alternating pieces of B and C along the cycles, and loops of B replace loops of C
 * that lie outside. AssembleOutput drives this and relies on GridStates, CPoints, BPoints and
 * Cycles being filled beforehand. Reference loops come first because they may change grid states
 * that the later steps read. Every writer appends to one shared point array plus the codes of one
 * grid, at C's height. A gouge test ends the attempt with false, leaving what was already written
 * in the outputs. KeepOtherPasses works on the finished outline, since it measures the remaining
 * passes against it.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/FloatBox.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/FragGridBounds.h"
#include "Machining/ZLevel/CurveTrimmer.h"
#include "Machining/ZLevel/LevelPasses.h"

namespace {
// The point index is ORed into the bits below this one, so it has to stay under 0x1000000
// (16,777,216); a larger index would run into the class bits.
constexpr std::uint64_t kVertexCode = 0x1000000;
// ORed with the vertex code this gives 0x41000000 plus the index, which lies in the range
// HasSignalFlag accepts.
constexpr std::uint64_t kSignalCode = 0x40000000;
constexpr std::uint64_t kClockwiseCentreCode = 0x4000000;
constexpr std::uint64_t kAnticlockwiseCentreCode = 0x5000000;
// Arc pieces shorter than this are written as lines: their centre would
// make an arc of no size.
constexpr float kShortArcPiece = 3e-4f;  // mm
// Split points nearer than this to the one before are not written on an
// arc (squared, single precision).
constexpr float kArcSplitSq = 9e-8f;  // mm^2
// How far the gouge and inside searches reach, in tolerances.
constexpr double kInteriorReach = 1000.0;
// The first reach of the nearest-element search.
constexpr double kFirstNearestReach = 16.0;     // tolerances
constexpr double kSmallestNearestReach = 1e-3;  // mm, should the tolerance be 0
// Search radius of the scan-line inside test of overlapping loops.
constexpr double kScanInsideReach = 1.0;  // mm
// How far a stretch must stay from the other level, relative to the size of
// its coordinates, beyond the rounding of the level's segments to floats.
constexpr double kClearStretchRounding = 1e-6;

bool HasSignalFlag(const CGridVal& code)
{
    // Tests that the top hex digit is exactly 4, not merely that the bit is set: 0x41000005 is
    // flagged, 0x50000000 is not.
    return code.code >= 0x40000000 && code.code <= 0x4FFFFFFF;
}

// -1 flagged, 1 plain, 0 any other class.
int SignalOf(const CGridVal& code)
{
    if (HasSignalFlag(code))
        return -1;
    // A vertex such as 0x1000005 gives 1, and an unflagged code from 0x10000000 up gives 0.
    // AddCutVertex reacts to -1 alone, so 0 and 1 are written alike.
    return code.code < 0x10000000 ? 1 : 0;
}

// The grid starts open; CopyLoop and the cycle walk set closed once their last vertex is written.
TGridC NewOutputGrid(std::int32_t kind)
{
    TGridC grid;
    grid.passKind = kind;
    grid.closed = false;
    grid.run = false;
    return grid;
}

void AppendOutput(TMsArray& points, TGridC& grid, std::uint64_t flags, double x, double y,
                  float height)
{
    // The code has to be built before the point is appended: PointCount() is at this moment the
    // index the new point will get.
    grid.AppendExplicit(CGridVal::FromCode(points.PointCount() | flags));
    points.AppendPoint({static_cast<float>(x), static_cast<float>(y), height});
}

// The result carries the float rounding of the stored point, so callers compare it with exact
// positions only after casting those to float as well. Arc centres can be read this way too.
Cxy<double> OutputVertex(const TMsArray& points, const TGridC& grid, std::uint64_t position)
{
    const Cxyz<float> p = points.Point(grid.values[position].PointIndex());
    return {p.x, p.y};
}

bool IsOutputCentre(const TGridC& grid, std::uint64_t position)
{
    return grid.values[position].IsArcCentre();
}

// Whether to lies at or before from on their common span.
bool AtOrBefore(const MeasureData& source, const GArrayPoint& to, const GArrayPoint& from)
{
    // Both points must lie on the span that ends at from.position; to.position is not looked at
    // here.
    const SLevelSpan span = source.SpanEndingAt(static_cast<std::uint64_t>(from.grid),
                                                static_cast<std::uint64_t>(from.position));
    const double tt = span.ParameterOf({to.x, to.y});
    const double tf = span.ParameterOf({from.x, from.y});
    if (tt != tf)
        return tt < tf;
    // At equal parameters the kind decides (0 start, 1 inside, 2 end). Equal kinds count as "at",
    // so two identical points give true, which the copy below reads as a full turn round the loop.
    return to.kind <= from.kind;
}
}  // namespace

// Stops at the first flagged code. A level without any lets CopySpanWithSignals skip its searches
// along C.
bool CurveTrimmer::LevelHasSignals(const MeasureData& measure)
{
    for (std::uint64_t g = 0; g < measure.GridCount(); ++g)
        for (std::uint64_t p = 0; p < measure.Count(g); ++p)
            if (HasSignalFlag(measure.Code(g, p)))
                return true;
    return false;
}

std::pair<std::int64_t, std::int64_t> CurveTrimmer::NearestElement(const Cxy<double>& p,
                                                                   const MeasureData& measure,
                                                                   const MeasureData& other,
                                                                   std::int64_t colourFilter) const
{
    // Growing searches find the same nearest element as one over Extent
    // (the first that finds any holds the nearest) without walking every
    // cell for each vertex.
    std::int64_t colour = -1;
    // With a tolerance of 0.01 the searches reach 0.16, 1.28, 10.24, 81.92, 655.36, 5242.88 and
    // finally 10000 mm. The lower bound is needed because a reach of 0 would stay 0 when
    // multiplied by 8 and the loop would not end.
    double reach = std::max(kFirstNearestReach * measure.Radius, kSmallestNearestReach);
    while (true) {
        reach = std::min(reach, Extent);
        colour = measure.NearestColour(p, reach, colourFilter);
        // The negated comparison ends the loop after the search at Extent itself, and also for a
        // reach that is not a number.
        if (colour >= 0 || !(reach < Extent))
            break;
        reach *= 8;
    }
    // The second condition also protects the division by the grid count below.
    if (colour < 0 || measure.OtherGridCount == 0)
        return {-1, -1};
    const auto n = static_cast<std::int64_t>(measure.OtherGridCount);
    // A colour packs both numbers as position * n + grid: with n = 3, colour 14 is grid 2,
    // position 4.
    const std::int64_t grid = colour % n;
    std::int64_t position = colour / n;
    // An arc takes two positions, its centre and then its end. Callers expect the vertex that
    // closes the element, so a centre moves on by one.
    if (other.IsArcCentre(static_cast<std::uint64_t>(grid), static_cast<std::uint64_t>(position)))
        ++position;
    return {grid, position};
}

std::int32_t CurveTrimmer::CycleKind(const MeasureData& cMeasure, std::size_t cycle) const
{
    // A cycle may join several loops of C; the one at its first cut point gives the kind. The
    // cycle must not be empty.
    const std::int32_t first = Cycles[cycle].front().first;
    return cMeasure.Kind(static_cast<std::uint64_t>(CPoints[static_cast<std::size_t>(first)].grid));
}

bool CurveTrimmer::AssembleOutput(MeasureData& cMeasure, MeasureData& bMeasure,
                                  std::vector<TGridC>& outGrids, TMsArray& outPoints,
                                  std::vector<TrimPair>& outPairs)
{
    const float h = cMeasure.Height();
    // Fate of each loop of C after the reference step: -1 not decided there, -2 dropped, otherwise
    // the index of the output grid that replaces it.
    std::vector<std::int32_t> map(cMeasure.GridCount(), -1);
    bool referenced = true;
    // Only loops that are outside or coincident can be replaced by a loop of B. This has to run
    // before the states are read below, as it can turn Outside into Coincident and back.
    if (std::any_of(GridStates.begin(), GridStates.end(),
                    [](std::int32_t s) { return s == Outside || s == Coincident; }))
        referenced = AddReferenceLoops(cMeasure, bMeasure, outPoints, outGrids, map);
    // The internal -2 becomes the -1 that means dropped in the pairs. The pairs are written even
    // when the reference step failed.
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i] != -1)
            outPairs.emplace_back(static_cast<std::int32_t>(i), map[i] == -2 ? -1 : map[i]);
    if (!referenced)
        return false;
    bool cycles = false;
    for (std::uint64_t i = 0; i < cMeasure.GridCount(); ++i) {
        if (!cMeasure.IsLoop(i))
            continue;
        // A coincident loop is kept as C's own copy. The pair takes the size of outGrids before
        // CopyLoop adds the grid, which is the index that grid will have.
        if (GridStates[i] == KeepWhole || GridStates[i] == Coincident) {
            outPairs.emplace_back(static_cast<std::int32_t>(i),
                                  static_cast<std::int32_t>(outGrids.size()));
            CopyLoop(cMeasure, bMeasure, 1, outPoints, outGrids, i, h);
        } else if (GridStates[i] == HasGaps)
            cycles = true;
    }
    if (!cycles)
        return true;
    for (std::size_t j = 0; j < Cycles.size(); ++j) {
        const auto index = static_cast<std::int32_t>(outGrids.size());
        for (const auto& pair : Cycles[j]) {
            const TrimPair entry{
                static_cast<std::int32_t>(CPoints[static_cast<std::size_t>(pair.first)].grid),
                index};
            // A cycle often meets the same loop of C at several cut points; the search keeps its
            // pair from being entered twice.
            if (std::find(outPairs.begin(), outPairs.end(), entry) == outPairs.end())
                outPairs.push_back(entry);
        }
        outGrids.push_back(NewOutputGrid(CycleKind(cMeasure, j)));
        // The reference to the last grid stays valid during the call, because the call appends
        // points and codes but no grids.
        if (!TrimGridCToBUsingCyclidOrderedGaps(cMeasure, bMeasure, outPoints, outGrids.back(), h,
                                                j))
            return false;
    }
    return true;
}

// Walks one cycle, alternating between the levels: with four pairs it follows B from 0 to 1, C
// from 1 to 2, B from 2 to 3 and C from 3 back to 0. The cycle must hold at least one pair, as the
// indices are taken modulo its size. Returns false when a piece of B gouges.
bool CurveTrimmer::TrimGridCToBUsingCyclidOrderedGaps(MeasureData& cMeasure, MeasureData& bMeasure,
                                                      TMsArray& outPoints, TGridC& grid,
                                                      float height, std::size_t cycle)
{
    const auto& pairs = Cycles[cycle];
    const std::size_t n = pairs.size();
    auto signalAt = [&](std::int32_t cIndex) {
        const GArrayPoint& p = CPoints[static_cast<std::size_t>(cIndex)];
        return SignalOf(cMeasure.Code(static_cast<std::uint64_t>(p.grid),
                                      static_cast<std::uint64_t>(p.position)));
    };
    // Cut points and pieces of C lie on C and cannot leave it: only the
    // pieces of B are tested for gouges.
    std::vector<bool> onC;
    // Resizing fills just the new entries, so each call labels the positions written since the
    // call before. It must therefore follow every group of writes, or a piece of B would be
    // labelled as lying on C and escape the gouge test.
    auto markOnC = [&](bool value) { onC.resize(grid.count, value); };
    std::size_t b = 0;
    do {
        const std::size_t next = (b + 1) % n;
        const GArrayPoint& p = BPoints[static_cast<std::size_t>(pairs[b].second)];
        const GArrayPoint& q = BPoints[static_cast<std::size_t>(pairs[next].second)];
        // When both cut points share one place on B there is no piece of B to copy. Without this
        // test the copy could take two equal points for a full turn and write the whole loop of B.
        if (!SamePlaceOnB(p, q)) {
            AddCutVertex(p, signalAt(pairs[b].first), outPoints, grid, height);
            markOnC(true);
            CopyBetweenGArrayPoints(bMeasure, cMeasure, 0, p, q, outPoints, grid, height);
            markOnC(false);
        }
        b = next;
        const std::size_t after = (b + 1) % n;
        const GArrayPoint& c = CPoints[static_cast<std::size_t>(pairs[b].first)];
        // Now the C side of the crossing is written. Where it rounds to the same floats as the
        // vertex before it, AddCutVertex leaves it out.
        AddCutVertex(c, signalAt(pairs[b].first), outPoints, grid, height);
        CopyBetweenGArrayPoints(cMeasure, bMeasure, 1, c,
                                CPoints[static_cast<std::size_t>(pairs[after].first)], outPoints,
                                grid, height);
        markOnC(true);
        b = after;
    } while (b != 0);
    // The walk is back at the first pair; its cut point ends the last piece of C, since the copy
    // itself stops short of its target.
    AddCutVertex(CPoints[static_cast<std::size_t>(pairs[0].first)], signalAt(pairs[0].first),
                 outPoints, grid, height);
    markOnC(true);
    grid.closed = true;
    return !GougeCheck(outPoints, grid, bMeasure, &onC);
}

bool CurveTrimmer::AddCutVertex(const GArrayPoint& point, int signal, TMsArray& outPoints,
                                TGridC& grid, float height)
{
    // Compared as floats because points are stored that way: 1.00000001 and 1.0 are one stored
    // value, and writing both would make a span of no length. The vertex already there keeps its
    // own signal flag.
    if (grid.count > 0) {
        const Cxy<double> last = OutputVertex(outPoints, grid, grid.count - 1);
        if (static_cast<float>(last.x) == static_cast<float>(point.x) &&
            static_cast<float>(last.y) == static_cast<float>(point.y))
            return false;
    }
    AppendOutput(outPoints, grid, kVertexCode | (signal == -1 ? kSignalCode : 0), point.x, point.y,
                 height);
    return true;
}

// Copies the positions of one source loop that lie after from and before to, going forward and
// wrapping at the end. Neither end point is written; the caller adds them as cut vertices. With 5
// positions, from on the span ending at 3 and to on the span ending at 2, it copies 3, 4 and 1,
// then stops at 2.
void CurveTrimmer::CopyBetweenGArrayPoints(const MeasureData& source, const MeasureData& other,
                                           int mode, const GArrayPoint& from, const GArrayPoint& to,
                                           TMsArray& outPoints, TGridC& grid, float height)
{
    const auto g = static_cast<std::uint64_t>(from.grid);
    const std::uint64_t count = source.Count(g);
    if (count < 2)
        return;
    const bool same = from.position == to.position;
    // On a shared span, to may lie ahead of from, and then there is nothing between them; or at or
    // behind it, and then the way leads once round the whole loop.
    const bool around = same && AtOrBefore(source, to, from);
    auto e = static_cast<std::uint64_t>(from.position);
    // The position names the end of from's span. For an arc the copy has to begin one earlier, at
    // the centre, or the rest of the arc would come out as a line.
    if (e >= 1 && source.IsArcCentre(g, e - 1))
        --e;
    // Position 0 is the start of the loop and the same place as its last position, so the span
    // ending there is the last one.
    if (e == 0)
        e = count - 1;
    bool first = true;
    const auto toPosition = static_cast<std::uint64_t>(to.position);
    // Two turns round the loop at most: positions that name no vertex of
    // this loop end the copy.
    for (std::uint64_t guard = 0; guard < 2 * count + 2; ++guard) {
        // On a full turn the target position is met at once and must be passed; it counts only
        // after the wrap has cleared first.
        if (e == toPosition && !(around && first))
            return;
        // Nothing equals NaN, so with an empty grid both tests for a repeated or short step below
        // let the position through.
        const Cxy<double> last =
            grid.count > 0 ? OutputVertex(outPoints, grid, grid.count - 1) : Cxy<double>{NAN, NAN};
        if (source.IsArcCentre(g, e) && e + 1 < count) {
            // True when the target lies on this arc, so that the piece to be written ends at the
            // target and not at the arc's own end.
            const bool toArc = e + 1 == toPosition && (!around || !first);
            const Cxy<double> end = toArc ? Cxy<double>{to.x, to.y} : source.Vertex(g, e + 1);
            if (toArc && from.position != to.position && e >= 2) {
                const Cxy<double> s = source.Vertex(g, e - 1);
                const Cxy<double> c = source.Vertex(g, e);
                const Cxy<double> t{to.x, to.y};
                const Cxy<double> d = t - s;
                const bool clockwise = source.Code(g, e).Kind() == 4;
                const Cxy<double> normal =
                    clockwise ? Cxy<double>{-d.y, d.x} : Cxy<double>{d.y, -d.x};
                // A negative product means the centre is on the wrong side of the chord, so the
                // piece would sweep more than half a turn. Clockwise about (0,0) from (1,0) to
                // (0,-1) gives the normal (1,-1) and the product 1, a quarter turn; to (0,1) it
                // gives (-1,-1) and -1, three quarters. Such a piece is left out, and the caller's
                // next cut vertex joins up by a line.
                if (Dot(s - c, normal) < 0 || Dot(t - c, normal) < 0) {
                    const double length = std::hypot(last.x - t.x, last.y - t.y);
                    if (length >= kShortArcPiece)
                        CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
                            .AppendText("CurveTrimmer : Trapped looped arc of length ")
                            .AppendDouble(length)
                            .AppendText(" at level ")
                            .AppendDouble(height);
                    return;
                }
            }
            const float dx = static_cast<float>(last.x) - static_cast<float>(end.x);
            const float dy = static_cast<float>(last.y) - static_cast<float>(end.y);
            // Skipping the centre alone turns the piece into a line, as the end vertex is still
            // written by the next turn of the loop or by the caller.
            if (!(std::sqrt(dx * dx + dy * dy) < kShortArcPiece))
                CopyPosition(source, other, mode, g, e, outPoints, grid, height);
        } else {
            const Cxy<double> v = source.Vertex(g, e);
            // A cut point may sit on a vertex of the source; the vertex is then already in the
            // output.
            if (static_cast<float>(v.x) != static_cast<float>(last.x) ||
                static_cast<float>(v.y) != static_cast<float>(last.y))
                CopyPosition(source, other, mode, g, e, outPoints, grid, height);
        }
        ++e;
        // The wrap goes to 1, not 0, since position 0 repeats the place just copied as the last
        // one.
        if (e > count - 1) {
            e = 1;
            first = false;
        }
    }
}

// Mode 0 copies from B, whose vertices take their signal flags from the C nearby; mode 1 keeps the
// flags of the source itself.
void CurveTrimmer::CopyPosition(const MeasureData& source, const MeasureData& other, int mode,
                                std::uint64_t sourceGrid, std::uint64_t position,
                                TMsArray& outPoints, TGridC& grid, float height)
{
    const CGridVal& code = source.Code(sourceGrid, position);
    const bool centre = code.IsArcCentre();
    // CopySpanWithSignals finds an arc by the centre at the end of the output, so centres of B are
    // written directly and must come just before their end vertex.
    if (mode == 0 && !centre) {
        CopySpanWithSignals(source, other, sourceGrid, position, outPoints, grid, height);
        return;
    }
    std::uint64_t flags;
    if (centre)
        flags = code.Kind() == 4 ? kClockwiseCentreCode : kAnticlockwiseCentreCode;
    else
        flags = kVertexCode | (HasSignalFlag(code) ? kSignalCode : 0);
    const Cxy<double> p = source.Vertex(sourceGrid, position);
    AppendOutput(outPoints, grid, flags, p.x, p.y, height);
}

// Writes one span of B up to the vertex at position, split wherever the signal flag of the C
// alongside it changes. The flag of a vertex applies to the span that ends there.
void CurveTrimmer::CopySpanWithSignals(const MeasureData& bMeasure, const MeasureData& cMeasure,
                                       std::uint64_t bGrid, std::uint64_t position,
                                       TMsArray& outPoints, TGridC& grid, float height)
{
    const Cxy<double> vertex = bMeasure.Vertex(bGrid, position);
    SLevelSpan span;
    const bool wasEmpty = grid.count == 0;
    // The span starts from what was last written and not from B's own vertex, because a piece may
    // begin at a cut point in the middle of a span.
    if (!wasEmpty && IsOutputCentre(grid, grid.count - 1) && grid.count >= 2) {
        const Cxy<double> s = OutputVertex(outPoints, grid, grid.count - 2);
        const Cxy<double> c = OutputVertex(outPoints, grid, grid.count - 1);
        span.isArc = true;
        span.arc = {c.x,      c.y,      std::hypot(s.x - c.x, s.y - c.y),       s.x, s.y,
                    vertex.x, vertex.y, grid.values[grid.count - 1].Kind() == 4};
    } else if (!wasEmpty) {
        const Cxy<double> s = OutputVertex(outPoints, grid, grid.count - 1);
        span.line = {s.x, s.y, vertex.x, vertex.y};
    } else {
        // For the first position of a whole loop there is no span in the output yet; the loop's
        // last span, which ends at the same place, supplies the flag.
        span = bMeasure.SpanEndingAt(bGrid, bMeasure.Count(bGrid) - 1);
    }
    const Cxy<double> s = span.Start();
    const Cxy<double> e = span.End();
    // Without a flag on C every record is plain, and the span comes out as
    // its end alone: the searches along C could find nothing else.
    if (&cMeasure == m_plainLevel) {
        AppendOutput(outPoints, grid, kVertexCode, e.x, e.y, height);
        return;
    }

    struct SRecord
    {
        double t;
        bool plain;
    };
    // Each record says that up to parameter t the span has the flag of the C vertex lying there.
    // Records (0.4 plain), (0.7 plain), (1 flagged) give a plain vertex at 0.7 and a flagged one
    // at the end.
    std::vector<SRecord> records;
    const auto [cg, pS] = NearestElement(s, bMeasure, cMeasure, -1);
    std::int64_t pE = -1;
    if (cg >= 0) {
        // The end is searched on the same loop of C as the start, as the walk below follows a
        // single loop from pS to pE.
        pE = NearestElement(e, bMeasure, cMeasure, cg).second;
        if (pE < 0)
            pE = pS;
        const auto g = static_cast<std::uint64_t>(cg);
        const std::uint64_t count = cMeasure.Count(g);
        auto k = static_cast<std::uint64_t>(pS);
        double lastT = 0;
        for (std::uint64_t guard = 0; guard < count + 1 && count > 1; ++guard) {
            if (k >= count)
                k = 1;
            if (!cMeasure.IsArcCentre(g, k)) {
                const double t = span.ParameterOf(cMeasure.Vertex(g, k));
                // Vertices of C that project behind the last record are ignored, which keeps the
                // parameters rising even where C doubles back.
                if (t > lastT || (wasEmpty && t >= 1)) {
                    records.push_back({t, !HasSignalFlag(cMeasure.Code(g, k))});
                    lastT = t;
                    if (t >= 1)
                        break;
                }
            }
            if (k == static_cast<std::uint64_t>(pE))
                break;
            ++k;
        }
    }
    // No vertex of C falls alongside the span, so the whole span takes the flag at the later of
    // the two positions found, or is plain when no loop of C was found.
    if (records.empty()) {
        bool plain = true;
        if (cg >= 0)
            plain = !HasSignalFlag(cMeasure.Code(static_cast<std::uint64_t>(cg),
                                                 static_cast<std::uint64_t>(std::max(pS, pE))));
        records.push_back({1.0, plain});
    }

    struct SPoint
    {
        Cxy<double> p;
        bool plain;
    };
    std::vector<SPoint> taken;
    auto farEnough = [&](const Cxy<double>& a, const Cxy<double>& b) {
        // On an arc, splits must be more than 3e-4 mm apart, whose square is 9e-8; on a line any
        // distance above zero will do.
        if (span.isArc) {
            const auto dx = static_cast<float>(a.x - b.x);
            const auto dy = static_cast<float>(a.y - b.y);
            return dx * dx + dy * dy > kArcSplitSq;
        }
        const double dx = a.x - b.x, dy = a.y - b.y;
        return dx * dx + dy * dy > 0;
    };
    Cxy<double> previous = s;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        // Only a change of flag needs a vertex; neighbouring records with the same flag merge into
        // one piece.
        if (records[i].plain == records[i + 1].plain)
            continue;
        const Cxy<double> p = span.PointAt(std::clamp(records[i].t, 0.0, 1.0));
        if (!farEnough(p, previous))
            continue;
        taken.push_back({p, records[i].plain});
        previous = p;
    }
    bool endPlain = records.back().plain;
    // A split is dropped when it sits too near the end, or when skipping a short stretch left the
    // same flag on both sides of it. On an arc with plain to 0.7, flagged to just past 0.7 and
    // plain to 1, the second split is skipped and the first then separates nothing.
    if (!taken.empty() && (taken.back().plain == endPlain || !farEnough(taken.back().p, e))) {
        endPlain = taken.back().plain;
        taken.pop_back();
    }
    taken.push_back({e, endPlain});
    const std::uint64_t centreFlags =
        span.arc.clockwise ? kClockwiseCentreCode : kAnticlockwiseCentreCode;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        AppendOutput(outPoints, grid, kVertexCode | (taken[i].plain ? 0 : kSignalCode),
                     taken[i].p.x, taken[i].p.y, height);
        // Each further piece of a split arc needs the centre again before its end vertex; the
        // first piece uses the centre already in the output, and none follows the last vertex.
        if (span.isArc && i + 1 < taken.size())
            AppendOutput(outPoints, grid, centreFlags, span.arc.centreX, span.arc.centreY, height);
    }
}

// Copies all positions of a grid, first and last included, into a new output grid and marks it
// closed. A caller copying an open pass has to set closed again afterwards.
void CurveTrimmer::CopyLoop(const MeasureData& source, const MeasureData& other, int mode,
                            TMsArray& outPoints, std::vector<TGridC>& outGrids,
                            std::uint64_t sourceGrid, float height)
{
    outGrids.push_back(NewOutputGrid(source.Kind(sourceGrid)));
    TGridC& grid = outGrids.back();
    for (std::uint64_t p = 0; p < source.Count(sourceGrid); ++p)
        CopyPosition(source, other, mode, sourceGrid, p, outPoints, grid, height);
    grid.closed = true;
}

// True when a sample of the grid lies outside the measure's other level by more than the radius.
// Vertices are sampled directly and arcs at their middle; positions marked in skip are passed over
// and do not become the previous sample.
bool CurveTrimmer::GougeCheck(const TMsArray& points, const TGridC& grid,
                              const MeasureData& measure, const std::vector<bool>* skip) const
{
    bool known = false;
    bool inside = false;
    Cxy<double> last{0, 0};
    for (std::uint64_t i = 0; i < grid.count; ++i) {
        if (skip && i < skip->size() && (*skip)[i])
            continue;
        Cxy<double> sample = OutputVertex(points, grid, i);
        // The centre of an arc is not on the path, so the point halfway along the arc is tested
        // instead.
        if (IsOutputCentre(grid, i) && i >= 1 && i + 1 < grid.count) {
            const Cxy<double> s = OutputVertex(points, grid, i - 1);
            const Cxy<double> e = OutputVertex(points, grid, i + 1);
            const ArcSpan2D arc{sample.x,
                                sample.y,
                                std::hypot(s.x - sample.x, s.y - sample.y),
                                s.x,
                                s.y,
                                e.x,
                                e.y,
                                grid.values[i].Kind() == 4};
            sample = arc.PointAtParameter(0.5);
        }
        // Between samples joined by a stretch clear of the other level the
        // inside test cannot change its answer (the other level's loops are
        // closed): the previous sample's answer holds and the ray walk over
        // the cells above is saved. A clear stretch also keeps the sample
        // farther than the radius from the other level.
        if (known && measure.OtherLoopsClosed) {
            const double size = std::max(
                {std::abs(sample.x), std::abs(sample.y), std::abs(last.x), std::abs(last.y)});
            // With a radius of 0.01 and coordinates up to 100 the margin is 0.02 + 1e-6 * 101 =
            // 0.020101 mm.
            const double margin = 2 * measure.Radius + kClearStretchRounding * (1 + size);
            // The other level's arcs count as much as its lines: a stretch
            // near an arc or across one is not clear.
            std::int64_t colour = -1;
            const SDistanceLam d =
                LineToSegmentsDistance2DColor({last.x, last.y, 0}, {sample.x, sample.y, 0},
                                              2 * margin, *measure.OtherBoxSet, 1, -1, colour);
            if (d.dist > margin) {
                // The last sample was not inside, and the clear stretch keeps this one on the same
                // side but farther off than the radius, which is a gouge.
                if (!inside)
                    return true;
                last = sample;
                continue;
            }
        }
        const double d = measure.InteriorDistance(sample, measure.Radius * kInteriorReach);
        // Lying outside by up to the radius is accepted. Such a sample still counts as not inside
        // for the stretch that follows.
        if (d < -measure.Radius)
            return true;
        known = true;
        inside = d > 0;
        last = sample;
    }
    return false;
}

// Lets each span of B vote for the loop of C nearest to it and returns the loop with the most
// votes, or -1 when no span finds one within 1000 tolerances.
std::int64_t CurveTrimmer::AssociatedLoop(const MeasureData& bMeasure, std::uint64_t bGrid) const
{
    const std::uint64_t count = bMeasure.Count(bGrid);
    if (count < 2)
        return -1;
    // At least 1, so that the modulo below is defined when the other level is empty.
    const auto n = static_cast<std::int64_t>(std::max<std::uint64_t>(bMeasure.OtherGridCount, 1));
    const double reach = kInteriorReach * bMeasure.Radius;
    std::map<std::int64_t, std::int64_t> counts;
    std::uint64_t k = 1;
    while (k < count) {
        const SLevelSpan span = bMeasure.SpanAt(bGrid, k);
        k += span.isArc ? 2 : 1;
        std::int64_t colour = -1;
        if (span.isArc)
            ArcToSegmentsDistance2DColor(span.arc, reach, *bMeasure.OtherBoxSet, n, -1, colour);
        else
            LineToSegmentsDistance2DColor({span.line.x0, span.line.y0, 0},
                                          {span.line.x1, span.line.y1, 0}, reach,
                                          *bMeasure.OtherBoxSet, n, -1, colour);
        if (colour >= 0)
            ++counts[colour % n];
    }
    std::int64_t best = -1, bestCount = 0;
    for (const auto& [grid, c] : counts)
        if (c >= bestCount) {
            best = grid;
            bestCount = c;
        }
    return best;
}

namespace {
// The stretches of the scan line inside one loop, between the stretches
// near it.
std::vector<SInterval> InsideStretches(const FMsArray& points, const FGridC& loop,
                                       const Cxy<double>& s, const Cxy<double>& e, double r)
{
    // One loop alone, walked element by element: no cells are built.
    ToolBoxSetRaw set(points, &loop, 1, -1.0, true, false, true);
    // The stretches of the scan line within r of the loop. The line can pass from inside to
    // outside only there, so each gap between two neighbours is wholly on one side.
    IntervalList near;
    RadialCrossingList crossings;
    MeasureRadSegs2D m(s, e, r, nullptr, &near, &crossings);
    VisitToolBoxSet(set, m);
    std::vector<SInterval> inside;
    for (std::size_t i = 0; i + 1 < near.size(); ++i) {
        const double a = near[i].high, b = near[i + 1].low;
        const Cxy<double> pa{s.x + a * (e.x - s.x), s.y + a * (e.y - s.y)};
        const Cxy<double> pb{s.x + b * (e.x - s.x), s.y + b * (e.y - s.y)};
        // The gap is tested at its ends because these lie about r from the loop, well within the
        // search reach for a small r; the middle of a wide gap could be too far off to find
        // anything.
        if (MeasureInteriorDistance2D(pa.x, pa.y, kScanInsideReach, set) > 0 &&
            MeasureInteriorDistance2D(pb.x, pb.y, kScanInsideReach, set) > 0)
            inside.push_back({a, b});
    }
    return inside;
}
}  // namespace

// Rejects loops whose boxes are apart, then compares the inside stretches of both loops along a
// single horizontal line. The line has to span both boxes so that the stretches of the two loops
// share one parameter range.
bool CurveTrimmer::LoopsOverlap(const MeasureData& cMeasure, std::uint64_t cGrid,
                                const MeasureData& bMeasure, std::uint64_t bGrid) const
{
    FloatBox cBox, bBox;
    FGridC cView(cMeasure.Grids[cGrid]);
    FGridC bView(bMeasure.Grids[bGrid]);
    ExtendBoxByFragGrid(cBox, cMeasure.Points, cView, true);
    ExtendBoxByFragGrid(bBox, bMeasure.Points, bView, true);
    if (cBox.count == 0 || bBox.count == 0 || cBox.xmax < bBox.xmin || bBox.xmax < cBox.xmin ||
        cBox.ymax < bBox.ymin || bBox.ymax < cBox.ymin)
        return false;
    const float x0 = std::min(cBox.xmin, bBox.xmin), x1 = std::max(cBox.xmax, bBox.xmax);
    const float y0 = std::min(cBox.ymin, bBox.ymin), y1 = std::max(cBox.ymax, bBox.ymax);
    // Middle of the joint height: boxes from 0 to 10 and from 4 to 6 are scanned at y = 5.
    const float y = (y0 + y1) * 0.5f;
    const Cxy<double> s{x0, y}, e{x1, y};
    const std::vector<SInterval> inC =
        InsideStretches(cMeasure.Points, cMeasure.Grids[cGrid], s, e, bMeasure.Radius);
    const std::vector<SInterval> inB =
        InsideStretches(bMeasure.Points, bMeasure.Grids[bGrid], s, e, cMeasure.Radius);
    for (const SInterval& a : inC)
        for (const SInterval& b : inB)
            if (a.low <= b.high && a.high >= b.low)
                return true;
    return false;
}

std::int64_t CurveTrimmer::EnclosingOutsideLoop(const MeasureData& cMeasure,
                                                const MeasureData& bMeasure,
                                                std::uint64_t bGrid) const
{
    if (bMeasure.Count(bGrid) == 0 || cMeasure.GridCount() == 0)
        return -1;
    // The first vertex stands for the whole loop of B, and each outside loop of C is tested on its
    // own with the full Extent as reach.
    const Cxy<double> p = bMeasure.Vertex(bGrid, 0);
    const auto n = static_cast<std::int64_t>(cMeasure.GridCount());
    for (std::uint64_t j = 0; j < cMeasure.GridCount(); ++j)
        if (cMeasure.IsLoop(j) && GridStates[j] == Outside &&
            MeasureGridNInteriorDistance2D(p.x, p.y, Extent, *bMeasure.OtherBoxSet, n,
                                           static_cast<std::int64_t>(j)) > 0)
            return static_cast<std::int64_t>(j);
    return -1;
}

// Goes through the loops of B that have no cut points and decides whether each replaces the loop
// of C it belongs to. Fills map and may change GridStates; false means the attempt has failed.
bool CurveTrimmer::AddReferenceLoops(MeasureData& cMeasure, MeasureData& bMeasure,
                                     TMsArray& outPoints, std::vector<TGridC>& outGrids,
                                     std::vector<std::int32_t>& map)
{
    const float h = cMeasure.Height();
    for (std::uint64_t i = 0; i < bMeasure.GridCount(); ++i) {
        // Added for skipped grids as well, so that the entries advance in step with i.
        bMeasure.Segments.emplace_back();
        if (!bMeasure.IsLoop(i))
            continue;
        // A loop of B with cut points reaches the output through the cycles instead.
        if (std::any_of(BPoints.begin(), BPoints.end(), [&](const GArrayPoint& p) {
                return p.grid == static_cast<std::int64_t>(i);
            }))
            continue;
        std::int64_t rc = AssociatedLoop(bMeasure, i);
        // A loop of B farther inside a loop of C than the nearest-element
        // search reaches would otherwise be lost with the loop of C it
        // replaces, and the common region with them.
        if (rc < 0)
            rc = EnclosingOutsideLoop(cMeasure, bMeasure, i);
        // The loop of C stays as it is, so it needs no replacement.
        if (rc >= 0 && GridStates[static_cast<std::size_t>(rc)] == KeepWhole)
            continue;
        bMeasure.RecordMeasureData(true, static_cast<std::int64_t>(i));
        std::vector<Run> runs, leave, enter, touchInside, touchOutside;
        bMeasure.GroupRuns(runs, i);
        if (!bMeasure.ClassifyRunsByInterior(leave, enter, touchInside, touchOutside, runs, i))
            return false;
        // Without a loop of C to belong to, the loop of B is left out; runs close to C contradict
        // that finding and fail the attempt.
        if (rc < 0) {
            if (!runs.empty())
                return false;
            continue;
        }
        std::int32_t& state = GridStates[static_cast<std::size_t>(rc)];
        auto replace = [&] {
            // The index has to be taken before CopyLoop adds the grid.
            map[static_cast<std::size_t>(rc)] = static_cast<std::int32_t>(outGrids.size());
            CopyLoop(bMeasure, cMeasure, 0, outPoints, outGrids, i, h);
        };
        // With no run near C the loop of B does not cross it, so a single vertex tells whether all
        // of it lies inside.
        if (runs.empty()) {
            if (bMeasure.InteriorDistance(bMeasure.Vertex(i, 0), bMeasure.Radius) > 0 &&
                state == Outside)
                replace();
        } else if (leave.empty() && enter.empty() && touchInside.empty()) {
            // One run whose end continues into its start covers the whole loop: B follows C all
            // the way round, and its copy can stand in for C.
            if (runs.size() == 1 && bMeasure.IsContinuous(i, runs[0].last, runs[0].first)) {
                if (state == Outside)
                    replace();
            } else if (state == Outside &&
                       LoopsOverlap(cMeasure, static_cast<std::uint64_t>(rc), bMeasure, i))
                state = Coincident;
        } else {
            // Contact from inside or a crossing outweighs an earlier verdict of coincidence, and
            // the loop of C becomes replaceable again.
            if (state == Coincident)
                state = Outside;
            if (state == Outside) {
                replace();
                // Where B enters or leaves C the copy may stray beyond the tolerance, so it is
                // tested before it is accepted.
                if ((!leave.empty() || !enter.empty()) &&
                    GougeCheck(outPoints, outGrids.back(), bMeasure))
                    return false;
            }
        }
    }
    // Outside loops that found no replacement are marked as dropped; AssembleOutput reports them
    // with -1.
    for (std::uint64_t j = 0; j < cMeasure.GridCount(); ++j)
        if (cMeasure.IsLoop(j) && GridStates[j] == Outside && map[j] == -1)
            map[j] = -2;
    return true;
}

namespace {
// Whether an open pass stays within r of the trimmed outline or inside it:
// every stretch of it farther than r from the outline must lie inside.
bool PassStaysInside(const MeasureData& pass, std::uint64_t grid)
{
    const double r = pass.Radius;
    // The records of the pass measured last, so this has to be called straight after
    // RecordMeasureData for the same grid.
    const std::vector<SegmentMeasure>& records = pass.Segments.back();
    const std::uint64_t count = pass.Count(grid);
    if (count == 0)
        return true;
    // A single point has no span to measure; it may lie outside by less than r.
    if (count == 1)
        return pass.InteriorDistance(pass.Vertex(grid, 0), kInteriorReach * r) > -r;
    std::size_t next = 0;
    std::uint64_t k = 1;
    while (k < count) {
        const SLevelSpan span = pass.SpanAt(grid, k);
        double covered = 0;
        std::vector<SInterval> far;
        // Collects the gaps between the near stretches of this span, taking the records in order.
        // Near stretches 0.2 to 0.5 and 0.4 to 0.7 leave 0 to 0.2 and 0.7 to 1 as far.
        while (next < records.size() && records[next].position == static_cast<std::int32_t>(k)) {
            if (records[next].t0 > covered)
                far.push_back({covered, records[next].t0});
            covered = std::max(covered, records[next].t1);
            ++next;
        }
        if (covered < 1)
            far.push_back({covered, 1});
        for (const SInterval& stretch : far) {
            // One point decides for the stretch: staying farther than r from the outline, it
            // cannot cross it.
            const Cxy<double> p = span.PointAt(0.5 * (stretch.low + stretch.high));
            if (pass.InteriorDistance(p, kInteriorReach * r) < 0)
                return false;
        }
        k += span.isArc ? 2 : 1;
    }
    return true;
}
}  // namespace

// Handles the passes of C that are not boundary loops, once the trimmed outline is in the outputs:
// passes that stay within it are copied, the others are reported as dropped with -1.
bool CurveTrimmer::KeepOtherPasses(const FMsArray& cPoints, const FGridC* cGrids,
                                   std::uint64_t cCount, const MeasureData& cMeasure,
                                   const MeasureData& bMeasure, TMsArray& outPoints,
                                   std::vector<TGridC>& outGrids, std::vector<TrimPair>& outPairs)
{
    std::uint64_t c = 0;
    while (c < cCount && IsBoundaryLoopKind(cGrids[c].passKind))
        ++c;
    if (c == cCount)
        return true;
    // The decisions are completed in a scope of their own before anything is copied, because the
    // measure is built on outGrids and outPoints, which the copying below extends. It also keeps
    // the passes from being measured against each other.
    std::vector<bool> keep(cCount, false);
    {
        const std::vector<FGridC> views = MakeGridViews(outGrids);
        MeasureData pass(cPoints, cGrids, cCount, FMsArray(outPoints), views.data(), views.size(),
                         cMeasure.Radius, Debug);
        if (pass.SeveralFirstLoops)
            return false;
        // Each pass on its own: one that only comes near the outline may
        // still leave it elsewhere, and a kept pass must never cut under
        // the level above.
        for (std::uint64_t j = c; j < cCount; ++j) {
            if (IsBoundaryLoopKind(cGrids[j].passKind))
                continue;
            // A new entry for each pass, since PassStaysInside reads the last one.
            pass.Segments.emplace_back();
            pass.RecordMeasureData(false, static_cast<std::int64_t>(j));
            keep[j] = PassStaysInside(pass, j);
        }
    }
    for (std::uint64_t j = c; j < cCount; ++j) {
        if (IsBoundaryLoopKind(cGrids[j].passKind))
            continue;
        if (keep[j]) {
            outPairs.emplace_back(static_cast<std::int32_t>(j),
                                  static_cast<std::int32_t>(outGrids.size()));
            CopyLoop(cMeasure, bMeasure, 1, outPoints, outGrids, j, cMeasure.Height());
            // CopyLoop has marked the grid closed; an open pass must stay open.
            outGrids.back().closed = cGrids[j].closed;
            continue;
        }
        outPairs.emplace_back(static_cast<std::int32_t>(j), -1);
        CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
            .AppendText("CurveTrimmer::KeepOtherPasses : Pass ")
            .AppendInt(static_cast<std::int32_t>(j))
            .AppendText(" on level ")
            .AppendFloat(cMeasure.Height())
            .AppendText(" leaves the trimmed outline and is dropped");
    }
    return true;
}
