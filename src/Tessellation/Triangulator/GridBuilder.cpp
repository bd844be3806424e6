#include "Tessellation/Triangulator/GridBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Geometry/Segment3D.h"
#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/TriangulatorMessages.h"

namespace {
constexpr double kDegreesPerRadian = 360.0 / (2.0 * 3.14159265358979323846);
// A split nearer a segment end than this fraction of the box width would
// only make slivers.
constexpr double kLeastSplitFraction = 1e-5;
// Chords up to 1 mm (squared) are tested at their middle only; from 7 mm on
// they get the most samples.
constexpr double kShortestSampledChordSquared = 1.0;
constexpr double kLongChordSquared = 49.0;
constexpr int kLongChordSamples = 7;
// Cancellation is checked once in this many refinement steps.
constexpr std::uint32_t kTicksPerCheck = 1024;
// A grid that ran out of cells is refined again at twice the tolerance,
// and again, up to so many times (2^16 = 65536 times the tolerance): a
// chord's deviation goes with the square of its length, so each try needs
// about 0.7 of the lines each way, and half the cells.
constexpr double kCoarserToleranceStep = 2.0;
constexpr int kMostCoarserRefinements = 16;
// The lines across which the cells of a refinement are estimated: the start
// lines and so many evenly between the ends.
constexpr int kEstimateLines = 9;

// The values and kEstimateLines more spread evenly between their ends.
TArray<double> WithEvenlySpread(const TArray<double>& values)
{
    TArray<double> spread = values;
    for (int k = 1; k <= kEstimateLines; ++k)
        InsertGridValue(spread, values.front() +
                                    (values.back() - values.front()) * k / (kEstimateLines + 1));
    return spread;
}

// Thrown by the evaluation of a point that is not finite; Build catches it.
struct SNotFinite
{
    double u, v;
};

using CellKey = std::tuple<double, double, double, double>;

std::int64_t SaturatingSquare(std::int64_t n)
{
    if (n > 3037000499)
        return std::numeric_limits<std::int64_t>::max();
    return n * n;
}

SParameterPair Clamped(const SParameterPair& p, EvaSurface& surface)
{
    return {std::clamp(p.u, std::min(surface.GetUStart(), surface.GetUEnd()),
                       std::max(surface.GetUStart(), surface.GetUEnd())),
            std::clamp(p.v, std::min(surface.GetVStart(), surface.GetVEnd()),
                       std::max(surface.GetVStart(), surface.GetVEnd()))};
}

FacetCorner Corner(const GridPoint& p)
{
    return {{p.u, p.v}, p.p};
}
}  // namespace

bool InsertGridValue(TArray<double>& values, double value)
{
    const auto at = std::lower_bound(values.begin(), values.end(), value);
    if (at != values.end() && *at == value)
        return false;
    values.insert(at, value);
    return true;
}

void ClipGridValuesToBox(TArray<double>& uValues, TArray<double>& vValues, const PSRange& psURange,
                         const PSRange& psVRange)
{
    auto clip = [](TArray<double>& t, double r0, double r1) {
        if (t.size() < 2)
            return;
        const std::size_t n = t.size() - 1;
        std::size_t i = 0;
        while (r0 > t[i + 1] && i < n - 1)
            ++i;
        std::size_t j = n;
        while (r1 < t[j - 1] && j > i + 1)
            --j;
        if (i > 0 || j < n)
            t = TArray<double>(t.begin() + static_cast<std::ptrdiff_t>(i),
                               t.begin() + static_cast<std::ptrdiff_t>(j) + 1);
        auto moveFirst = [&](double value) {
            if (value > t.front() && value <= t[1])
                t.front() = value;
        };
        auto moveLast = [&](double value) {
            if (value < t.back() && value >= t[t.size() - 2])
                t.back() = value;
        };
        moveFirst(std::floor(r0));
        moveLast(std::ceil(r1));
        const double h = (r1 - r0) / 2;
        moveFirst(r0 - h);
        moveLast(r1 + h);
    };
    clip(uValues, psURange.low, psURange.high);
    clip(vValues, psVRange.low, psVRange.high);
}

void ResampleGridValues(TArray<double>& values, std::int64_t count)
{
    const std::int64_t m = static_cast<std::int64_t>(values.size());
    if (m < 2 || count < 2)
        return;
    TArray<double> result;
    result.reserve(static_cast<std::size_t>(count));
    auto c = [&](std::int64_t k) { return k * (count - 1) / (m - 1); };
    for (std::int64_t k = 0; k + 1 < m; ++k) {
        const std::int64_t p = c(k + 1) - c(k);
        const double a = values[static_cast<std::size_t>(k)];
        const double b = values[static_cast<std::size_t>(k + 1)];
        for (std::int64_t s = 0; s < p; ++s)
            result.push_back(a + (static_cast<double>(s) / static_cast<double>(p)) * (b - a));
    }
    result.push_back(values.back());
    // Fewer new values than old ones leave the first old spans without any,
    // and the first value emitted is then a later span's start: the grid
    // would no longer reach the start of the box.
    result.front() = values.front();
    values.swap(result);
}

void SubdivideGridValues(TArray<double>& values, const TArray<std::uint64_t>& pieces)
{
    if (values.size() < 2)
        return;
    TArray<double> result;
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
        const double a = values[k], b = values[k + 1];
        result.push_back(a);
        const std::uint64_t p = k < pieces.size() ? pieces[k] : 1;
        for (std::uint64_t s = 1; s < p; ++s) {
            const double f = static_cast<double>(s) / static_cast<double>(p);
            result.push_back((1 - f) * a + f * b);
        }
    }
    result.push_back(values.back());
    values.swap(result);
}

std::uint64_t PiecesNeeded(double length, double maximum, std::int64_t splitLimit)
{
    if (length <= maximum)
        return 1;
    const std::uint64_t limit = static_cast<std::uint64_t>(splitLimit);
    const double pieces = std::ceil(length / maximum);
    // A zero or negative maximum, or a length that is not a number, asks for
    // as many pieces as the limit allows.
    if (!(pieces >= 1 && pieces < 9007199254740992.0))
        return limit;
    return std::min(static_cast<std::uint64_t>(pieces), limit);
}

void GridBuilder::Prepare(EvaSurface& surface, const SGridRequest& request, PSMesh& gridMesh,
                          LiveWorkUnit* unit)
{
    const SGridCellAdjustment& gridSettings = request.GridSettings;
    const STolAdjustThresholds& tolAdjustThresholds = request.TolAdjustThresholds;
    Surface = &surface;
    Tolerance = request.Tolerance;
    MaxNumberGridLines = request.MaxNumberGridLines;
    MaxCells = SaturatingSquare(request.MaxNumberGridLines);
    TolAdjustAreaThreshold = tolAdjustThresholds.NewTessellationTolAdjustAreaThreshold;
    TolAdjustAngleThreshold = tolAdjustThresholds.NewTessellationTolAdjustAngleThreshold;
    UseAdjustedTolerance = false;
    AdjustedTolerance = request.Tolerance;
    AdjustGridCellSizes = gridSettings.NewTessellationAdjustGridCellSizes;
    MaxCellSize = gridSettings.NewTessellationMaxCellSize;
    MaxCellAspectRatio = gridSettings.NewTessellationMaxCellAspectRatio;
    MinLengthForAspectCheck = gridSettings.NewTessellationMinLengthForAspectCheck;
    MaxSplitsForCellSize = gridSettings.NewTessellationMaxSplitsForCellSize;
    MaxSplitsForAspectRatio = gridSettings.NewTessellationMaxSplitsForAspectRatio;
    Mesh = &gridMesh;
    Cells.clear();
    m_unit = unit;
}

SGridOutcome GridBuilder::Build(EvaSurface& surface, const SGridRequest& request, PSMesh& gridMesh,
                                LiveWorkUnit& unit)
{
    Prepare(surface, request, gridMesh, &unit);
    SGridOutcome outcome;
    Capped = false;
    TriangulatorSettings check;
    check.Tolerance = request.Tolerance;
    check.MaxNumberGridLines = request.MaxNumberGridLines;
    if (!check.Check(request.SurfaceName, &surface.GetDatabase())) {
        outcome.GaveUp = true;
        return outcome;
    }
    try {
        TArray<double> u, v;
        surface.GetBreakpointsU(u);
        surface.GetBreakpointsV(v);
        if (u.size() < 2 || v.size() < 2)
            return outcome;
        if (request.UsePSBox)
            ClipGridValuesToBox(u, v, request.PSURange, request.PSVRange);
        Mesh->Box = {u.front(), u.back(), v.front(), v.back()};
        if (u.front() > u.back() || v.front() > v.back())
            return outcome;
        if (request.BoundaryCurveCount > 10) {
            const std::int64_t k = static_cast<std::int64_t>(
                std::floor(std::sqrt(static_cast<double>(request.BoundaryCurveCount))));
            for (TArray<double>* list : {&u, &v})
                if (list->size() == 2 || static_cast<std::int64_t>(list->size()) <= k / 2)
                    ResampleGridValues(*list, k);
        }
        TArray<CellDeviation> deviations;
        bool& capped = Capped;
        {
            LiveWorkUnit child(unit, 0.3f);
            m_unit = &child;
            const TArray<double> startU = u, startV = v;
            if (!RefineGrid(u, v, deviations)) {
                outcome.TooLarge = true;
                capped = !RefineCoarser(startU, startV, u, v, deviations);
            }
            if (capped) {
                CapGridLines(u, v);
                MaxCells = MaxCells > std::numeric_limits<std::int64_t>::max() / 2
                               ? std::numeric_limits<std::int64_t>::max()
                               : MaxCells * 2;
                if (AdjustGridCellSizes)
                    AdjustCellSizes(u, v);
            }
            child.Complete();
        }
        m_unit = &unit;
        DetectClosedAndCollapsed(u, v);
        {
            LiveWorkUnit child(unit, 0.5f);
            m_unit = &child;
            BuildGridMesh(u, v, deviations, capped);
            child.Complete();
        }
        {
            LiveWorkUnit child(unit, 0.7f);
            m_unit = &child;
            TriangulateCells();
            child.Complete();
        }
        {
            LiveWorkUnit child(unit, 1.0f);
            m_unit = &child;
            if (!capped)
                outcome.RefinementCut = !RefineMesh();
            // The refinement grew the vectors by doubling; the later stages
            // add comparatively little.
            Mesh->ReleaseSpareStorage();
            child.Complete();
        }
        m_unit = &unit;
    } catch (const SNotFinite& bad) {
        m_unit = &unit;
        Mesh->Reset();
        Cells.clear();
        outcome.GaveUp = true;
        CLogFilePtr(kLogError, &surface.GetDatabase())
            .AppendString(
                MessageText(kMsgTriangulatorNotANumber, request.SurfaceName.c_str(), bad.u, bad.v));
    }
    return outcome;
}

bool GridBuilder::RefineCoarser(const TArray<double>& startU, const TArray<double>& startV,
                                TArray<double>& u, TArray<double>& v,
                                TArray<CellDeviation>& deviations)
{
    // Refined span by span, a grid that runs out of cells has its first
    // spans fine and the rest as they started: cut to its number of lines
    // it would stray far where the refinement never came. One refined
    // evenly at a coarser tolerance strays no further than that anywhere.
    const double tolerance = Tolerance;
    // The cells go with one over the tolerance: tries that the estimate
    // (below what the refinement makes) puts over the limit are skipped.
    double cells = EstimateCells(startU, startV);
    for (int k = 0; k < kMostCoarserRefinements; ++k) {
        Tolerance *= kCoarserToleranceStep;
        cells /= kCoarserToleranceStep;
        if (cells >= static_cast<double>(MaxCells) && k + 1 < kMostCoarserRefinements)
            continue;
        u = startU;
        v = startV;
        deviations.clear();
        if (RefineGrid(u, v, deviations))
            return true;
    }
    Tolerance = tolerance;
    return false;
}

double GridBuilder::EstimateCells(const TArray<double>& startU, const TArray<double>& startV)
{
    TArray<double> u = startU, v = startV;
    TArray<double> acrossU = WithEvenlySpread(startU), acrossV = WithEvenlySpread(startV);
    // Refined against a few lines only, the lists stay far below the limit
    // that would end the walk.
    const std::int64_t limit = MaxCells;
    MaxCells = std::numeric_limits<std::int64_t>::max();
    bool added = false;
    RefineLines(u, acrossV, true, 1, true, added);
    RefineLines(acrossU, v, false, 1, true, added);
    MaxCells = limit;
    return static_cast<double>(u.size()) * static_cast<double>(v.size());
}

void GridBuilder::Tick()
{
    if (m_unit && ++m_ticks % kTicksPerCheck == 0)
        m_unit->SetProgress(LiveWorkUnit::kKeepProgress);
}

Cxyz<double> GridBuilder::Point(double u, double v)
{
    const Cxyz<double> p = Surface->TransformToOutput(Surface->Position(u, v));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        throw SNotFinite{u, v};
    return p;
}

GridPoint GridBuilder::Node(double u, double v)
{
    return {u, v, Point(u, v)};
}

bool GridBuilder::Full(const TArray<double>& uValues, const TArray<double>& vValues) const
{
    return static_cast<double>(uValues.size()) * static_cast<double>(vValues.size()) >=
           static_cast<double>(MaxCells);
}

bool GridBuilder::SegmentNeedsSplit(const SParameterPair& start, const SParameterPair& end,
                                    bool alongU, bool sample, double& splitValue)
{
    Tick();
    const double t = UseAdjustedTolerance ? AdjustedTolerance : Tolerance;
    const Cxyz<double> pa = Point(start.u, start.v);
    const Cxyz<double> pb = Point(end.u, end.v);
    const bool sameEnds = start.u == end.u && start.v == end.v;
    auto strays = [&](const SParameterPair& at) {
        const Cxyz<double> q = Point(at.u, at.v);
        return SegmentDistanceSquared(q, pa, pb) > t * t;
    };
    auto split = [&](const SParameterPair& at) {
        const double s = alongU ? at.u : at.v;
        const double a = alongU ? start.u : start.v;
        const double b = alongU ? end.u : end.v;
        const double width =
            alongU ? Mesh->Box.UMax - Mesh->Box.UMin : Mesh->Box.VMax - Mesh->Box.VMin;
        if (!(std::min(b - s, s - a) / width >= kLeastSplitFraction))
            return false;
        splitValue = s;
        return true;
    };
    const SParameterPair middle = Clamped(
        sameEnds ? start : SParameterPair{(start.u + end.u) / 2, (start.v + end.v) / 2}, *Surface);
    if (strays(middle))
        return split(middle);
    if (!sample)
        return false;
    const double l2 = LengthSquared(pb - pa);
    if (l2 <= kShortestSampledChordSquared)
        return false;
    const int n =
        l2 >= kLongChordSquared ? kLongChordSamples : static_cast<int>(std::ceil(std::sqrt(l2)));
    if (n < 3)
        return false;
    for (int s = 1; s < n; ++s) {
        const double f = static_cast<double>(s) / n;
        const SParameterPair at = Clamped(
            sameEnds ? start
                     : SParameterPair{(1 - f) * start.u + f * end.u, (1 - f) * start.v + f * end.v},
            *Surface);
        if (strays(at))
            return split(at);
    }
    return false;
}

template <class SpanSplit>
bool GridBuilder::WalkSpans(TArray<double>& uValues, TArray<double>& vValues, bool alongU,
                            std::size_t firstSpan, bool& added, SpanSplit spanSplit)
{
    TArray<double>& lines = alongU ? uValues : vValues;
    for (std::size_t i = std::max<std::size_t>(firstSpan, 1); i < lines.size();) {
        double split = 0;
        // A split goes in and the lower part of the span is tested again.
        if (spanSplit(i, split) && InsertGridValue(lines, split))
            added = true;
        else
            ++i;
        if (Full(uValues, vValues))
            return false;
    }
    return true;
}

bool GridBuilder::RefineLines(TArray<double>& uValues, TArray<double>& vValues, bool alongU,
                              std::size_t firstSpan, bool sample, bool& added)
{
    const TArray<double>& lines = alongU ? uValues : vValues;
    const TArray<double>& across = alongU ? vValues : uValues;
    return WalkSpans(uValues, vValues, alongU, firstSpan, added, [&](std::size_t i, double& s) {
        for (std::size_t j = 0; j < across.size(); ++j) {
            const SParameterPair a = alongU ? SParameterPair{lines[i - 1], across[j]}
                                            : SParameterPair{across[j], lines[i - 1]};
            const SParameterPair b =
                alongU ? SParameterPair{lines[i], across[j]} : SParameterPair{across[j], lines[i]};
            if (SegmentNeedsSplit(a, b, alongU, sample, s))
                return true;
        }
        return false;
    });
}

double GridBuilder::SplitDeviation(const GridPoint& first, const GridPoint& second,
                                   const GridPoint& third, const GridPoint& fourth)
{
    FacetChecker checker;
    checker.MeasureQuadSplit(Corner(first), Corner(second), Corner(third), Corner(fourth),
                             *Surface);
    std::int64_t beyond = 0;
    const double worst = std::max(checker.MaxDeviation, checker.MaxCollectedDeviation(beyond));
    return worst < 0 ? 0 : std::sqrt(worst);
}

bool GridBuilder::CellFits(const GridPoint& a, const GridPoint& b, const GridPoint& c,
                           const GridPoint& d, double& devAD, double& devBC)
{
    Tick();
    devAD = SplitDeviation(a, b, c, d);
    devBC = SplitDeviation(c, a, d, b);
    return devAD <= Tolerance || devBC <= Tolerance;
}

bool GridBuilder::RefineGrid(TArray<double>& uValues, TArray<double>& vValues,
                             TArray<CellDeviation>& cellDeviations)
{
    for (bool addedV = true; addedV;) {
        bool addedU = false;
        addedV = false;
        if (!RefineLines(uValues, vValues, true, 1, true, addedU) ||
            !RefineLines(uValues, vValues, false, 1, true, addedV))
            return false;
    }
    if (!AdjustToleranceByAngle(uValues, vValues))
        return false;

    // Fitted cells by their rectangle, first record kept; cells left alone
    // (fanned later or too thin to split) are remembered so that a rescan
    // does not measure them again.
    constexpr std::size_t kLeftAlone = std::numeric_limits<std::size_t>::max();
    TArray<CellDeviation> cache;
    std::map<CellKey, std::size_t, std::less<CellKey>,
             HeapAllocator<std::pair<const CellKey, std::size_t>>>
        cached;
    const double uWidth = Mesh->Box.UMax - Mesh->Box.UMin;
    const double vWidth = Mesh->Box.VMax - Mesh->Box.VMin;
    std::size_t startColumn = 1;
    for (bool restarted = true; restarted;) {
        restarted = false;
        for (std::size_t i = startColumn; i < uValues.size() && !restarted; ++i) {
            GridPoint a = Node(uValues[i - 1], vValues[0]);
            GridPoint c = Node(uValues[i], vValues[0]);
            for (std::size_t j = 1; j < vValues.size(); ++j) {
                const GridPoint b = Node(uValues[i - 1], vValues[j]);
                const GridPoint d = Node(uValues[i], vValues[j]);
                const CellKey key{uValues[i - 1], uValues[i], vValues[j - 1], vValues[j]};
                double devAD = 0, devBC = 0;
                if (cached.count(key)) {
                    // measured before: nothing changes for it
                } else if (CellFits(a, b, c, d, devAD, devBC)) {
                    cache.push_back({a.u, a.v, devAD, devBC});
                    cached.emplace(key, cache.size() - 1);
                } else {
                    const SParameterPair m = Surface->MidParameter({a.u, a.v}, {d.u, d.v});
                    const GridPoint ab = Node(a.u, m.v), ac = Node(m.u, a.v), mm = Node(m.u, m.v);
                    const GridPoint cd = Node(d.u, m.v), bd = Node(m.u, d.v);
                    double q1 = 0, q2 = 0;
                    if (CellFits(a, ab, ac, mm, q1, q2) && CellFits(ac, mm, c, cd, q1, q2) &&
                        CellFits(ab, b, mm, bd, q1, q2) && CellFits(mm, bd, cd, d, q1, q2)) {
                        cached.emplace(key, kLeftAlone);
                    } else if (std::min(d.u - m.u, m.u - a.u) / uWidth < kLeastSplitFraction ||
                               std::min(d.v - m.v, m.v - a.v) / vWidth < kLeastSplitFraction) {
                        cached.emplace(key, kLeftAlone);
                    } else {
                        InsertGridValue(uValues, m.u);
                        InsertGridValue(vValues, m.v);
                        if (Full(uValues, vValues))
                            return false;
                        bool added = false;
                        if (!RefineLines(uValues, vValues, true, i, false, added) ||
                            !RefineLines(uValues, vValues, false, 1, false, added))
                            return false;
                        startColumn = i;
                        restarted = true;
                        break;
                    }
                }
                a = b;
                c = d;
            }
        }
    }

    if (AdjustGridCellSizes)
        AdjustCellSizes(uValues, vValues);

    cellDeviations.clear();
    cellDeviations.reserve((uValues.size() - 1) * (vValues.size() - 1));
    for (std::size_t i = 1; i < uValues.size(); ++i)
        for (std::size_t j = 1; j < vValues.size(); ++j) {
            const auto found =
                cached.find(CellKey{uValues[i - 1], uValues[i], vValues[j - 1], vValues[j]});
            if (found != cached.end() && found->second != kLeftAlone) {
                cellDeviations.push_back(cache[found->second]);
                continue;
            }
            double devAD = 0, devBC = 0;
            CellFits(Node(uValues[i - 1], vValues[j - 1]), Node(uValues[i - 1], vValues[j]),
                     Node(uValues[i], vValues[j - 1]), Node(uValues[i], vValues[j]), devAD, devBC);
            cellDeviations.push_back({uValues[i - 1], vValues[j - 1], devAD, devBC});
        }
    return true;
}

bool GridBuilder::AdjustLinesByAngle(TArray<double>& uValues, TArray<double>& vValues, bool alongU,
                                     bool& added)
{
    const TArray<double>& lines = alongU ? uValues : vValues;
    const TArray<double>& across = alongU ? vValues : uValues;
    auto at = [&](std::size_t line, std::size_t row) {
        return alongU ? Point(lines[line], across[row]) : Point(across[row], lines[line]);
    };
    auto pair = [&](std::size_t line, std::size_t row) {
        return alongU ? SParameterPair{lines[line], across[row]}
                      : SParameterPair{across[row], lines[line]};
    };
    const double t2 = TolAdjustAreaThreshold * TolAdjustAreaThreshold;
    return WalkSpans(uValues, vValues, alongU, 1, added, [&](std::size_t i, double& split) {
        for (std::size_t j = 0; j < across.size(); ++j) {
            Tick();
            const Cxyz<double> pa = at(i - 1, j), pb = at(i, j);
            const double n = LengthSquared(pb - pa);
            if (n == 0)
                continue;
            bool large = false;
            for (const std::size_t row : {j - 1, j + 1}) {
                if (row >= across.size() || large)  // j - 1 wraps for j = 0
                    continue;
                for (const std::size_t line : {i - 1, i})
                    if (n * LengthSquared(at(line, row) - at(line, j)) > t2 * t2)
                        large = true;
            }
            if (!large)
                continue;
            const Cxyz<double> e = UnitOrSelf(pb - pa);
            double c = 0;
            if (i >= 2)
                c = std::max(c, LengthSquared(Cross(e, UnitOrSelf(pa - at(i - 2, j)))));
            if (i + 1 < lines.size())
                c = std::max(c, LengthSquared(Cross(e, UnitOrSelf(at(i + 1, j) - pb))));
            const double angle = std::asin(std::min(std::sqrt(c), 1.0)) * kDegreesPerRadian;
            if (!(angle > TolAdjustAngleThreshold))
                continue;
            UseAdjustedTolerance = true;
            const double ratio = TolAdjustAngleThreshold / angle;
            AdjustedTolerance = ratio * ratio * Tolerance;
            const bool marked = SegmentNeedsSplit(pair(i - 1, j), pair(i, j), alongU, true, split);
            UseAdjustedTolerance = false;
            if (marked)
                return true;
        }
        return false;
    });
}

bool GridBuilder::AdjustToleranceByAngle(TArray<double>& uValues, TArray<double>& vValues)
{
    for (bool addedV = true; addedV;) {
        bool addedU = false;
        addedV = false;
        if (!AdjustLinesByAngle(uValues, vValues, true, addedU) ||
            !AdjustLinesByAngle(uValues, vValues, false, addedV))
            return false;
    }
    return true;
}

bool GridBuilder::AdjustCellSizes(TArray<double>& uValues, TArray<double>& vValues)
{
    const std::size_t nu = uValues.size(), nv = vValues.size();
    if (nu < 2 || nv < 2)
        return true;
    TArray<Cxyz<double>> nodes;
    nodes.reserve(nu * nv);
    for (std::size_t i = 0; i < nu; ++i)
        for (std::size_t j = 0; j < nv; ++j)
            nodes.push_back(Point(uValues[i], vValues[j]));
    auto node = [&](std::size_t i, std::size_t j) { return nodes[i * nv + j]; };
    TArray<double> longestU(nu - 1, 0.0), ratioU(nu - 1, 0.0);
    TArray<double> longestV(nv - 1, 0.0), ratioV(nv - 1, 0.0);
    for (std::size_t i = 1; i < nu; ++i)
        for (std::size_t j = 1; j < nv; ++j) {
            const double lu = std::max(Length(node(i, j - 1) - node(i - 1, j - 1)),
                                       Length(node(i, j) - node(i - 1, j)));
            const double lv = std::max(Length(node(i - 1, j) - node(i - 1, j - 1)),
                                       Length(node(i, j) - node(i, j - 1)));
            longestU[i - 1] = std::max(longestU[i - 1], lu);
            longestV[j - 1] = std::max(longestV[j - 1], lv);
            if (lv > MinLengthForAspectCheck)
                ratioU[i - 1] = std::max(ratioU[i - 1], lu / lv);
            if (lu > MinLengthForAspectCheck)
                ratioV[j - 1] = std::max(ratioV[j - 1], lv / lu);
        }
    auto pieces = [&](const TArray<double>& longest, const TArray<double>& ratio,
                      TArray<std::uint64_t>& out) {
        double total = 1;
        for (std::size_t k = 0; k < longest.size(); ++k) {
            out.push_back(
                std::max(PiecesNeeded(longest[k], MaxCellSize, MaxSplitsForCellSize),
                         PiecesNeeded(ratio[k], MaxCellAspectRatio, MaxSplitsForAspectRatio)));
            total += static_cast<double>(out.back());
        }
        return total;
    };
    TArray<std::uint64_t> piecesU, piecesV;
    const double countU = pieces(longestU, ratioU, piecesU);
    const double countV = pieces(longestV, ratioV, piecesV);
    if (countU * countV < static_cast<double>(MaxCells)) {
        if (countU > static_cast<double>(nu))
            SubdivideGridValues(uValues, piecesU);
        if (countV > static_cast<double>(nv))
            SubdivideGridValues(vValues, piecesV);
    }
    return true;
}

void GridBuilder::CapGridLines(TArray<double>& uValues, TArray<double>& vValues)
{
    ResampleGridValues(uValues, MaxNumberGridLines);
    ResampleGridValues(vValues, MaxNumberGridLines);
}
