#include "Machining/ZLevel/CurveTrimmer.h"

#include <algorithm>
#include <cmath>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ZLevel/LevelPasses.h"

namespace {
constexpr int kMaxAttempts = 300;
// The floor of the tolerance: stored coordinates are floats.
constexpr double kToleranceUnit = 1e-6;  // mm
// A cut point that projects past the end of a B span by more than this is
// not on that span.
constexpr double kCutPointReach = 9.999999999999999e-6;  // mm
// Search radius of the nearest-approach fallback.
constexpr double kApproachReach = 1.0;  // mm
// How far the residual search reaches, in tolerances.
constexpr double kResidualReach = 1000.0;

std::int32_t ParameterKind(double t)
{
    return t <= 0 ? 0 : (t >= 1 ? 2 : 1);
}

bool FiniteLevel(const FMsArray& points)
{
    for (float f : points.floats)
        if (!std::isfinite(f))
            return false;
    return true;
}

bool LevelBoxesOverlap(const FloatBox& a, const FloatBox& b)
{
    if (a.count == 0 || b.count == 0)
        return false;
    return !(a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin);
}

float LargestAbsolute(const FloatBox& box)
{
    if (box.count == 0)
        return 0;
    return std::max(
        {std::fabs(box.xmin), std::fabs(box.xmax), std::fabs(box.ymin), std::fabs(box.ymax)});
}

// How far the untouched loops of C reach outside B: samples along every span.
double ResidualUndercut(const MeasureData& cMeasure, double radius)
{
    double h = 0;
    for (std::uint64_t g = 0; g < cMeasure.GridCount(); ++g) {
        if (!cMeasure.IsLoop(g) || cMeasure.Count(g) < 2)
            continue;
        std::uint64_t k = 1;
        while (k < cMeasure.Count(g)) {
            const SLevelSpan span = cMeasure.SpanAt(g, k);
            k += span.isArc ? 2 : 1;
            for (double t : {0.25, 0.5, 0.75, 1.0}) {
                const Cxy<double> p = span.PointAt(t);
                const double s = cMeasure.InteriorDistance(p, kResidualReach * radius);
                h = std::max(h, -s);
            }
        }
    }
    return h;
}
}  // namespace

void CopyLevelUntouched(const FMsArray& points, const FGridC* grids, std::uint64_t count,
                        TMsArray& outPoints, std::vector<TGridC>& outGrids,
                        std::vector<TrimPair>& outPairs)
{
    outPoints = TMsArray(points.planar, points.directionCos, points.directionSin, points.offset);
    outPoints.floats.assign(points.floats.begin(), points.floats.end());
    outGrids.clear();
    outPairs.clear();
    for (std::uint64_t g = 0; g < count; ++g) {
        TGridC copy;
        copy.passKind = grids[g].passKind;
        copy.start = grids[g].start;
        copy.count = grids[g].count;
        copy.closed = grids[g].closed;
        copy.run = grids[g].run;
        copy.values.assign(grids[g].values.begin(), grids[g].values.end());
        outGrids.push_back(std::move(copy));
        outPairs.emplace_back(static_cast<std::int32_t>(g), static_cast<std::int32_t>(g));
    }
}

CurveTrimmer::CurveTrimmer(bool debug, double relativePrecision, double safetyFactor,
                           std::int32_t& trimCounter)
    : Debug(debug), RelativePrecision(relativePrecision), SafetyFactor(safetyFactor),
      m_trimCounter(trimCounter)
{
}

void CurveTrimmer::Reset()
{
    CutPoints.clear();
    LeaveRuns.clear();
    EnterRuns.clear();
    GridStates.clear();
    CPoints.clear();
    BPoints.clear();
    Cycles.clear();
}

double CurveTrimmer::BaseTolerance(const MeasureData& cMeasure, const MeasureData& bMeasure) const
{
    const float m = std::max(LargestAbsolute(cMeasure.OtherBoxSet->region),
                             LargestAbsolute(bMeasure.OtherBoxSet->region));
    return std::max(SafetyFactor * kToleranceUnit, RelativePrecision * m);
}

bool CurveTrimmer::TrimToolpath(const FMsArray& cPoints, const FGridC* cGrids, std::uint64_t cCount,
                                const FMsArray& bPoints, const FGridC* bGrids, std::uint64_t bCount,
                                double stepMachTolerance, TMsArray& outPoints,
                                std::vector<TGridC>& outGrids, bool clearsAreas,
                                std::vector<TrimPair>& outPairs, UndercutFailure& failure)
{
    ++m_trimCounter;
    const float height = LevelHeight(cPoints);
    auto fail = [&](double residual) {
        failure.failed = true;
        if (residual > failure.residual) {
            failure.residual = residual;
            failure.level = height;
        }
        CopyLevelUntouched(cPoints, cGrids, cCount, outPoints, outGrids, outPairs);
        return false;
    };
    // Codes are checked before anything reads a point.
    for (std::uint64_t g = 0; g < cCount; ++g)
        DecodeGrid(cPoints, cGrids[g]);
    for (std::uint64_t g = 0; g < bCount; ++g)
        DecodeGrid(bPoints, bGrids[g]);
    // A point that is not a number cannot be measured: no attempt can
    // succeed and nothing bounds the undercut, so the engine must hear of it.
    if (!FiniteLevel(cPoints) || !FiniteLevel(bPoints))
        return fail(HUGE_VAL);

    MeasureData cMeasure(cPoints, cGrids, cCount, bPoints, bGrids, bCount, -1.0, Debug);
    MeasureData bMeasure(bPoints, bGrids, bCount, cPoints, cGrids, cCount, -1.0, Debug);
    struct SPlainLevel
    {
        const MeasureData*& level;
        ~SPlainLevel() { level = nullptr; }
    } plainLevel{m_plainLevel};
    m_plainLevel = LevelHasSignals(cMeasure) ? nullptr : &cMeasure;
    FloatBox box = cMeasure.OtherBoxSet->region;
    box.Merge(bMeasure.OtherBoxSet->region);
    Extent = static_cast<double>((box.xmax - box.xmin) + (box.ymax - box.ymin));
    const double d = BaseTolerance(cMeasure, bMeasure);
    const double max = std::max(2 * d, stepMachTolerance);

    double tol = d;
    for (int attempt = 0; attempt < kMaxAttempts && tol <= max; ++attempt, tol += d) {
        Reset();
        cMeasure.Segments.clear();
        bMeasure.Segments.clear();
        outPoints =
            TMsArray(cPoints.planar, cPoints.directionCos, cPoints.directionSin, cPoints.offset);
        outGrids.clear();
        outPairs.clear();
        cMeasure.Radius = tol;
        bMeasure.Radius = tol;
        if (attempt >= 1)
            CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
                .AppendText("CurveTrimmer::TrimToolpath : For toolpath ")
                .AppendInt(m_trimCounter)
                .AppendText(" on level ")
                .AppendFloat(height)
                .AppendText(" undercut removal attempt number ")
                .AppendInt(attempt + 1)
                .AppendText(" with tolerance ")
                .AppendDouble(tol)
                .AppendText(", max ")
                .AppendDouble(max);
        bool done = false;
        const bool again = TrimAttempt(cPoints, cGrids, cCount, outPoints, outGrids, outPairs,
                                       clearsAreas, cMeasure, bMeasure, done);
        if (!again)
            return done;
    }
    return fail(ResidualUndercut(cMeasure, cMeasure.Radius));
}

bool CurveTrimmer::TrimAttempt(const FMsArray& cPoints, const FGridC* cGrids, std::uint64_t cCount,
                               TMsArray& outPoints, std::vector<TGridC>& outGrids,
                               std::vector<TrimPair>& outPairs, bool clearsAreas,
                               MeasureData& cMeasure, MeasureData& bMeasure, bool& done)
{
    if (!LevelBoxesOverlap(cMeasure.OtherBoxSet->region, bMeasure.OtherBoxSet->region)) {
        done = true;
        return false;
    }
    cMeasure.RecordMeasureData(true, -1);
    done = true;
    if (!FindGaps(cMeasure) || !FindCutPoints(cMeasure, bMeasure))
        return true;
    BuildCutLists(bMeasure);
    if (!BuildCycles())
        return true;
    const bool allWhole = std::all_of(GridStates.begin(), GridStates.end(),
                                      [](std::int32_t s) { return s == KeepWhole; });
    if (allWhole) {
        Reset();
        CopyLevelUntouched(cPoints, cGrids, cCount, outPoints, outGrids, outPairs);
        done = false;
        return false;
    }
    if (!AssembleOutput(cMeasure, bMeasure, outGrids, outPoints, outPairs))
        return true;
    if (outGrids.empty())
        return false;
    const bool anyFirst = std::any_of(outGrids.begin(), outGrids.end(),
                                      [](const TGridC& g) { return g.passKind == kOuterLoopKind; });
    if (!anyFirst)
        return true;
    if (clearsAreas && !KeepOtherPasses(cPoints, cGrids, cCount, cMeasure, bMeasure, outPoints,
                                        outGrids, outPairs))
        return true;
    Reset();
    return false;
}

bool CurveTrimmer::FindGaps(MeasureData& cMeasure)
{
    const double r = cMeasure.Radius;
    for (std::uint64_t c = 0; c < cMeasure.GridCount(); ++c) {
        LeaveRuns.emplace_back();
        EnterRuns.emplace_back();
        if (!cMeasure.IsLoop(c)) {
            GridStates.push_back(KeepWhole);
            continue;
        }
        std::vector<Run> runs, touchInside, touchOutside;
        cMeasure.GroupRuns(runs, c);
        if (!cMeasure.ClassifyRunsByColour(LeaveRuns[c], EnterRuns[c], touchInside, touchOutside,
                                           runs, c) ||
            LeaveRuns[c].size() != EnterRuns[c].size()) {
            GridStates.push_back(Outside);
            return false;
        }
        std::int32_t state;
        if (!LeaveRuns[c].empty())
            state = HasGaps;
        else if (runs.empty()) {
            if (cMeasure.Count(c) == 0)
                state = Outside;
            else
                state =
                    cMeasure.InteriorDistance(cMeasure.Vertex(c, 0), r) > 0 ? KeepWhole : Outside;
        } else if (runs.size() == 1 && cMeasure.IsContinuous(c, runs[0].last, runs[0].first))
            state = Coincident;
        else if (touchOutside.empty())
            state = KeepWhole;
        else if (touchInside.empty())
            state = Outside;
        else {
            GridStates.push_back(Outside);
            return false;
        }
        GridStates.push_back(state);
    }
    return true;
}

bool CurveTrimmer::FindCutPoints(MeasureData& cMeasure, MeasureData& bMeasure)
{
    const auto n = static_cast<std::int64_t>(std::max<std::uint64_t>(cMeasure.OtherGridCount, 1));
    for (std::uint64_t c = 0; c < cMeasure.GridCount(); ++c) {
        CutPoints.emplace_back();
        if (!cMeasure.IsLoop(c) || GridStates[c] != HasGaps)
            continue;
        const std::vector<SegmentMeasure>& records = cMeasure.Segments[c];
        const auto count = static_cast<std::int32_t>(records.size());
        for (std::size_t k = 0; k < LeaveRuns[c].size(); ++k) {
            const Run& leave = LeaveRuns[c][k];
            const Run& enter = EnterRuns[c][k];
            const std::int64_t startColour =
                cMeasure.NearestLoop(cMeasure.RecordPoint(c, records[leave.last], true));
            const std::int64_t endColour =
                cMeasure.NearestLoop(cMeasure.RecordPoint(c, records[enter.first], false));
            if (startColour != endColour)
                return false;
            const std::int64_t target = startColour == -1 ? cMeasure.OtherFirstLoop : startColour;
            // No loop to trim against: only a larger tolerance can tell.
            if (target < 0)
                return false;
            auto fromCrossings = [&](const Run& run, bool backwards) {
                std::int32_t i = backwards ? run.last : run.first;
                for (std::int32_t step = 0; step < count; ++step) {
                    const SegmentMeasure& record = records[static_cast<std::size_t>(i)];
                    const auto m = static_cast<std::int32_t>(record.crossings.size());
                    for (std::int32_t q = 0; q < m; ++q) {
                        const std::int32_t x = backwards ? m - 1 - q : q;
                        const std::int64_t colour = record.colours[static_cast<std::size_t>(x)];
                        if (colour % n == target &&
                            AddCutPoint(static_cast<std::int64_t>(c), record.position,
                                        record.crossings[static_cast<std::size_t>(x)], colour,
                                        cMeasure, bMeasure, false))
                            return true;
                    }
                    if (i == (backwards ? run.first : run.last))
                        break;
                    i = backwards ? (i + count - 1) % count : (i + 1) % count;
                }
                std::int64_t position = 0, colour = -1;
                double t = 0;
                FindNearestApproach(cMeasure, run, static_cast<std::int64_t>(c), position, colour,
                                    t, bMeasure, target);
                if (colour == -1)
                    return false;
                return AddCutPoint(static_cast<std::int64_t>(c), position, t, colour, cMeasure,
                                   bMeasure, true);
            };
            if (!fromCrossings(leave, true) || !fromCrossings(enter, false))
                return false;
        }
    }
    return true;
}

bool CurveTrimmer::AddCutPoint(std::int64_t cGrid, std::int64_t cPosition, double t,
                               std::int64_t colour, const MeasureData& cMeasure,
                               const MeasureData& bMeasure, bool allowFar)
{
    const auto n = static_cast<std::int64_t>(std::max<std::uint64_t>(cMeasure.OtherGridCount, 1));
    const auto g = static_cast<std::uint64_t>(cGrid);
    const Cxy<double> p = cMeasure.SpanPoint(g, static_cast<std::uint64_t>(cPosition), t);
    const std::uint64_t bGrid = static_cast<std::uint64_t>(colour % n);
    const std::uint64_t bPosition = static_cast<std::uint64_t>(colour / n);
    if (bGrid >= bMeasure.GridCount() || bPosition < 1 || bPosition >= bMeasure.Count(bGrid))
        return false;
    const SLevelSpan span = bMeasure.SpanAt(bGrid, bPosition);
    double v;
    if (span.isArc) {
        if (span.arc.SweepAngle() == 0)
            return false;
        v = span.arc.ParameterOfPoint(p);
        if (v < 0 && std::hypot(p.x - span.arc.startX, p.y - span.arc.startY) > kCutPointReach)
            return false;
        if (v > 1 && std::hypot(p.x - span.arc.endX, p.y - span.arc.endY) > kCutPointReach)
            return false;
    } else {
        const Cxy<double> s = span.line.P0();
        const Cxy<double> e = span.line.P1();
        const double lengthSq = (e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y);
        if (lengthSq == 0)
            return false;
        v = ((p.x - s.x) * (e.x - s.x) + (p.y - s.y) * (e.y - s.y)) / lengthSq;
        const double off = v < 0   ? std::hypot(p.x - s.x, p.y - s.y)
                           : v > 1 ? std::hypot(p.x - e.x, p.y - e.y)
                                   : 0.0;
        if (off > kCutPointReach && !allowFar)
            return false;
    }
    CutPoint cut;
    cut.cGrid = cGrid;
    cut.cPosition =
        cPosition + (cMeasure.IsArcCentre(g, static_cast<std::uint64_t>(cPosition)) ? 1 : 0);
    cut.cx = cut.bx = p.x;
    cut.cy = cut.by = p.y;
    cut.cz = cMeasure.Height();
    cut.cKind = ParameterKind(t);
    cut.bGrid = static_cast<std::int64_t>(bGrid);
    cut.bPosition = static_cast<std::int64_t>(bPosition) + (span.isArc ? 1 : 0);
    cut.bz = bMeasure.Height();
    cut.bKind = ParameterKind(v);
    CutPoints[g].push_back(cut);
    return true;
}

void CurveTrimmer::FindNearestApproach(const MeasureData& cMeasure, const Run& run,
                                       std::int64_t cGrid, std::int64_t& position,
                                       std::int64_t& colour, double& parameter,
                                       const MeasureData& bMeasure, std::int64_t targetGrid) const
{
    const auto g = static_cast<std::uint64_t>(cGrid);
    const std::vector<SegmentMeasure>& records = cMeasure.Segments[g];
    const SegmentMeasure& first = records[static_cast<std::size_t>(run.first)];
    const SegmentMeasure& last = records[static_cast<std::size_t>(run.last)];
    const auto n = static_cast<std::int64_t>(std::max<std::uint64_t>(cMeasure.OtherGridCount, 1));
    const std::uint64_t count = cMeasure.Count(g);
    colour = -1;
    double best = -1.0;
    double bestOutside = 0;
    std::uint64_t k = static_cast<std::uint64_t>(first.position);
    for (std::uint64_t guard = 0; guard < count + 1; ++guard) {
        const double lo = k == static_cast<std::uint64_t>(first.position) ? first.t0 : 0.0;
        const bool isLast = k == static_cast<std::uint64_t>(last.position);
        const double hi = isLast ? last.t1 : 1.0;
        const SLevelSpan span = cMeasure.SpanAt(g, k);
        std::int64_t e = -1;
        SDistanceLam found{0, 0};
        const Cxyz<double> s{span.Start().x, span.Start().y, 0};
        const Cxyz<double> t{span.End().x, span.End().y, 0};
        if (span.isArc)
            found = ArcToSegmentsDistance2DColor(span.arc, kApproachReach, *cMeasure.OtherBoxSet, n,
                                                 targetGrid, e);
        else
            found = LineToSegmentsDistance2DColor(s, t, kApproachReach, *cMeasure.OtherBoxSet, n,
                                                  targetGrid, e);
        double h = found.dist;
        double u = found.lam;
        if (e >= 0 && (u < lo || u > hi)) {
            u = u < lo ? lo : hi;
            const Cxy<double> q = span.PointAt(u);
            h = NearestSegmentDistance2DColor(q.x, q.y, kApproachReach, *cMeasure.OtherBoxSet, n,
                                              targetGrid, e);
        }
        if (e >= 0 && !(best >= 0 && h > best)) {
            const Cxy<double> q = span.PointAt(u);
            const std::uint64_t eg = static_cast<std::uint64_t>(e % n);
            const std::uint64_t ep = static_cast<std::uint64_t>(e / n);
            double outside = 0;
            if (eg < bMeasure.GridCount() && ep >= 1 && ep < bMeasure.Count(eg)) {
                const double gp = bMeasure.SpanAt(eg, ep).ParameterOf(q);
                outside = gp < 0 ? -gp : (gp > 1 ? gp - 1 : 0);
            }
            if (best < 0 || h < best || outside <= bestOutside) {
                best = h;
                bestOutside = outside;
                position = static_cast<std::int64_t>(k);
                colour = e;
                parameter = u;
            }
        }
        if (isLast || (best == 0 && bestOutside == 0))
            break;
        k += span.isArc ? 2 : 1;
        if (k >= count)
            k = 1;
    }
}

bool SamePlaceOnB(const GArrayPoint& a, const GArrayPoint& b)
{
    const bool positions = a.position == b.position || (std::min(a.position, b.position) == 0 &&
                                                        std::max(a.position, b.position) == 1);
    return a.grid == b.grid && positions && a.x == b.x && a.y == b.y && a.z == b.z &&
           a.kind == b.kind;
}

bool CompareBPoints(const MeasureData& bMeasure, const GArrayPoint& a, const GArrayPoint& b)
{
    if (a.grid != b.grid)
        return a.grid < b.grid;
    if (SamePlaceOnB(a, b))
        return a.cross < b.cross;
    if (a.position != b.position)
        return a.position < b.position;
    const SLevelSpan span = bMeasure.SpanEndingAt(static_cast<std::uint64_t>(a.grid),
                                                  static_cast<std::uint64_t>(a.position));
    const double ta = span.ParameterOf({a.x, a.y}), tb = span.ParameterOf({b.x, b.y});
    if (ta != tb)
        return ta < tb;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    return a.cross < b.cross;
}

void CurveTrimmer::BuildCutLists(const MeasureData& bMeasure)
{
    std::int32_t j = 0;
    for (const std::vector<CutPoint>& list : CutPoints)
        for (const CutPoint& cut : list) {
            CPoints.push_back({cut.cGrid, cut.cPosition, cut.cx, cut.cy, cut.cz, cut.cKind, j});
            BPoints.push_back({cut.bGrid, cut.bPosition, cut.bx, cut.by, cut.bz, cut.bKind, j});
            ++j;
        }
    std::sort(BPoints.begin(), BPoints.end(), [&](const GArrayPoint& a, const GArrayPoint& b) {
        return CompareBPoints(bMeasure, a, b);
    });
    for (std::size_t k = 0; k < BPoints.size(); ++k)
        CPoints[static_cast<std::size_t>(BPoints[k].cross)].cross = static_cast<std::int32_t>(k);
}

bool CurveTrimmer::BuildCycles()
{
    const std::size_t total = CPoints.size();
    if (total == 0)
        return true;
    std::vector<bool> cUsed(total, false), bUsed(total, false);
    std::int64_t remaining = static_cast<std::int64_t>(total);
    while (true) {
        std::size_t f = total;
        for (std::size_t i = 0; i < total; i += 2)
            if (!cUsed[i]) {
                f = i;
                break;
            }
        if (f == total)
            return false;
        Cycles.emplace_back();
        auto& cycle = Cycles.back();
        cycle.emplace_back(static_cast<std::int32_t>(f), CPoints[f].cross);
        cUsed[f] = true;
        auto o = static_cast<std::size_t>(CPoints[f].cross);
        while (true) {
            bUsed[o] = true;
            --remaining;
            std::size_t k = o;
            do
                k = (k + 1) % total;
            while (k != o && BPoints[k].grid != BPoints[o].grid);
            if (k == o || bUsed[k])
                return false;
            const auto i = static_cast<std::size_t>(BPoints[k].cross);
            if (cUsed[i])
                return false;
            cycle.emplace_back(static_cast<std::int32_t>(i), static_cast<std::int32_t>(k));
            cUsed[i] = true;
            bUsed[k] = true;
            --remaining;
            std::size_t m = i;
            do
                m = (m + 1) % total;
            while (m != i && CPoints[m].grid != CPoints[i].grid);
            if (m == i)
                return false;
            if (cUsed[m])
                break;
            cycle.emplace_back(static_cast<std::int32_t>(m), CPoints[m].cross);
            cUsed[m] = true;
            o = static_cast<std::size_t>(CPoints[m].cross);
        }
        if (remaining <= 0)
            return true;
    }
}
