#include "Tessellation/Triangulator/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/PolynomialFlag.h"
#include "IGES/IGESTrimmingQueries.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/Triangulator/GridBuilder.h"
#include "Tessellation/Triangulator/LoopImprinter.h"
#include "Tessellation/Triangulator/RegionTriangulator.h"
#include "Tessellation/Triangulator/ShellFaceSource.h"
#include "Tessellation/Triangulator/TriangulatorMessages.h"
#include "Tessellation/Triangulator/TrimCurveSampler.h"

Triangulator::Triangulator() = default;

void Triangulator::BuildBoundaryGrids(std::vector<std::vector<GridC>>& grids) const
{
    const PSMesh& mesh = ResultMesh();
    const std::size_t loops = std::max(LoopPoints.size(), LoopGrids.size());
    grids.assign(loops, {});
    for (std::size_t i = 0; i < loops; ++i) {
        if (i < LoopGrids.size() && !LoopGrids[i].empty()) {
            for (const TGridC& chain : LoopGrids[i])
                grids[i].push_back(ToStoredGrid(chain));
            continue;
        }
        std::vector<CGridVal> codes;
        if (i < LoopPoints.size())
            for (const SParameterPair& uv : LoopPoints[i]) {
                // A loop point with no vertex near it (an empty mesh) is left
                // out: -1 is no point code.
                const std::int64_t vertex = mesh.FindVertexByParameter(uv.u, uv.v);
                if (vertex >= 0)
                    codes.emplace_back(static_cast<std::uint64_t>(vertex));
            }
        grids[i].push_back(ToStoredGrid(TGridC(codes.data(), codes.size())));
    }
}

namespace {
// Type numbers of trimmed surfaces whose loops decide the region by their
// orientation when they have no outer boundary.
constexpr std::int32_t kTypesOrientedByLoops[] = {kTypeIGESTrimmedParametricSurface,
                                                  kTypeMarlstoneFace, kTypeDETKCurveBoundedSurface,
                                                  kTypePKTrimmedSurface};

// Work of the region stage of a pass per grid cell that the grid's limit
// allows, as many edges looked at: many times what a trimmed grid at that
// limit needs, so that only a surface whose loops put tens of thousands of
// points into single grid triangles runs out (it ran for many minutes and
// gigabytes otherwise).
constexpr double kAngleWorkPerCell = 256;
constexpr double kScanWorkPerCell = 1024;

std::int64_t RegionWorkBudget(double perCell, std::int64_t maxNumberGridLines)
{
    const double lines = static_cast<double>(std::max<std::int64_t>(maxNumberGridLines, 2));
    const double work = perCell * lines * lines;
    return work >= 9e18 ? std::numeric_limits<std::int64_t>::max()
                        : static_cast<std::int64_t>(work);
}

// The caller's share of the first pass, and where each retry ends.
constexpr float kFirstPassEnd = 0.9f;
constexpr float kRetryEnd = 0.901f;

bool HasOrientedBoundary(const EvaTrimmedSurface& surface)
{
    return HasTrustedBoundaryOrientation(surface);
}

bool Finite(double x)
{
    return std::isfinite(x);
}

bool BeginsWithVeldra(const CString& system)
{
    return IsBoundaryOrientationSystem(system, CString());
}

// Breakpoints looked at in each direction by the bounds test: enough to meet
// a surface that is far out as a whole, few enough to cost nothing beside
// the grid, which evaluates every breakpoint node.
constexpr std::size_t kBoundsSamples = 64;

// The breakpoints, at most about kBoundsSamples of them evenly picked with
// the last, and the middles of the spans between those picked.
std::vector<double> BoundsSamples(const TArray<double>& breakpoints)
{
    std::vector<double> samples;
    const std::size_t n = breakpoints.size();
    const std::size_t step = std::max<std::size_t>(1, n / kBoundsSamples);
    for (std::size_t i = 0; i < n; i += step) {
        samples.push_back(breakpoints[i]);
        const std::size_t next = std::min(i + step, n - 1);
        if (next > i)
            samples.push_back(0.5 * (breakpoints[i] + breakpoints[next]));
    }
    if (n > 0)
        samples.push_back(breakpoints[n - 1]);
    return samples;
}

// Whether the surface reaches beyond the valid coordinate range through a
// control point or at a sampled breakpoint node or span middle. A point that
// is not a number is left to the grid, which gives such a surface up.
bool SurfaceBeyond(EvaSurface& surface, double limit)
{
    if (surface.ControlPointBeyond(limit))
        return true;
    TArray<double> u, v;
    surface.GetBreakpointsU(u);
    surface.GetBreakpointsV(v);
    const std::vector<double> us = BoundsSamples(u);
    const std::vector<double> vs = BoundsSamples(v);
    for (const double a : us)
        for (const double b : vs) {
            const Cxyz<double> p = surface.TransformToOutput(surface.Position(a, b));
            if (std::fabs(p.x) > limit || std::fabs(p.y) > limit || std::fabs(p.z) > limit)
                return true;
        }
    return false;
}
}  // namespace

const ILogContext* Triangulator::LogContext() const
{
    if (Database)
        return Database;
    return Surface ? &Surface->GetDatabase() : nullptr;
}

void Triangulator::Warn(int message) const
{
    CLogFilePtr(kLogWarning, LogContext()).AppendString(MessageText(message, Name.c_str()));
}

bool Triangulator::FindPSBox(PSRange& uRange, PSRange& vRange) const
{
    if (!TrimmedSurface || !Surface)
        return false;
    TArray<EvaPCurve*> curves;
    if (TrimmedSurface->outerCount > 0 && TrimmedSurface->outer)
        curves.push_back(TrimmedSurface->outer.Get());
    for (const EvaluatorHolder<EvaPCurve>& inner : TrimmedSurface->boundaries)
        curves.push_back(inner.Get());
    if (curves.empty())
        return false;
    SInterval u{}, v{};
    bool first = true;
    for (EvaPCurve* curve : curves) {
        SInterval cu{}, cv{};
        if (!curve || curve->GetRepresentation() != EvaPCurve::kParameterSpace ||
            !curve->GetParameterSpaceExtents(cu, cv, true))
            return false;
        if (first) {
            u = cu;
            v = cv;
            first = false;
        }
        u = {std::min(u.low, cu.low), std::max(u.high, cu.high)};
        v = {std::min(v.low, cv.low), std::max(v.high, cv.high)};
    }
    const double du = std::min(0.01 * (Surface->GetUEnd() - Surface->GetUStart()), 1.0);
    const double dv = std::min(0.01 * (Surface->GetVEnd() - Surface->GetVStart()), 1.0);
    uRange = {u.low - du, u.high + du};
    vRange = {v.low - dv, v.high + dv};
    return true;
}

void Triangulator::Triangulate()
{
    // A trimmed surface without its base surface has nothing to grid: it is
    // dropped as the caller drops one out of bounds.
    if (!Surface) {
        NoFacets = Failed = true;
        return;
    }
    // Refining the grid of a surface that reaches beyond the valid range
    // would chase chords it can never fit; it is refused before any pass.
    if (SurfaceBeyond(*Surface.Get(), Settings.NewTessellationMaximumValidCoordinate)) {
        RefuseOutOfBounds();
        return;
    }
    LiveWorkUnit detached;
    LiveWorkUnit& unit = Unit ? *Unit : detached;
    PSRange u, v;
    const bool hasBox = UsePSInfo && FindPSBox(u, v);
    if (UsePSInfo && TrimmedSurface && TrimmedSurface->outerCount == 0) {
        const std::int32_t type = TrimmedSurface->GetDatabase().GetEntityStore().GetEntityType(
            TrimmedSurface->GetEntityKey());
        if (std::find(std::begin(kTypesOrientedByLoops), std::end(kTypesOrientedByLoops), type) !=
            std::end(kTypesOrientedByLoops))
            BoundaryOrientation = true;
    }
    bool forceNoPS =
        BoundaryOrientation ||
        IsBoundaryOrientationSystem(Surface->GetSourceSystem(), Surface->GetSourceTranslator());
    bool withPS = hasBox && !forceNoPS;
    const auto pass = [&](float end) {
        LiveWorkUnit child(unit, end);
        RunPass(withPS, u, v, child);
        child.Complete();
    };
    pass(kFirstPassEnd);
    if (AreaUnbounded) {
        forceNoPS = true;
        if (withPS) {
            withPS = false;
            pass(kRetryEnd);
        }
    }
    if (UsePSInfo && Oriented && TooLarge && !withPS && !forceNoPS) {
        TrimmedMesh.FitBoxToInside(u, v);
        withPS = true;
        pass(kRetryEnd);
    }
    // A pass that ran out of work would only cost more at half the tolerance.
    if (Abandoned && !WorkCut) {
        Settings.Tolerance *= 0.5;
        Settings.CurveTolerance *= 0.5;
        pass(kRetryEnd);
    }
    Approximate = TooLarge || WorkCut;
    if (Approximate)
        Warn(kMsgSurfaceTooLarge);
    if (withPS && AreaUnbounded && !Abandoned) {
        withPS = false;
        pass(kRetryEnd);
    }
    if (!Oriented)
        for (PSTriangle& t : GridMesh.Triangles)
            t.Inside = kInsideTrimmed;
    CheckCoordinates();
}

void Triangulator::RunPass(bool withPS, const PSRange& uRange, const PSRange& vRange,
                           LiveWorkUnit& unit)
{
    ResetPass();
    if (BuildGrid(withPS, uRange, vRange, unit)) {
        const bool degenerate = WarnIfDegenerate();
        if (UsePSInfo && TrimmedSurface)
            TrimByLoops(withPS, degenerate, unit);
    } else {
        // A setting the grid refuses, or a surface point that is not a
        // number, leaves no grid to trim.
        Abandoned = true;
    }
    unit.SetProgress(1.0f);
}

void Triangulator::ResetPass()
{
    Abandoned = NoFacets = Oriented = TooLarge = WorkCut = false;
    KeptTolerance = 0;
    GridMesh.Reset();
    TrimmedMesh.Reset();
    LoopGrids.clear();
    LoopPoints.clear();
}

bool Triangulator::BuildGrid(bool withPS, const PSRange& uRange, const PSRange& vRange,
                             LiveWorkUnit& unit)
{
    const std::int64_t boundaryCurves =
        UsePSInfo && TrimmedSurface ? TrimmedSurface->outerCount + TrimmedSurface->otherCount : 0;
    LiveWorkUnit child(unit, 0.5f);
    GridBuilder grid;
    const SGridOutcome outcome = grid.Build(*Surface.Get(),
                                            {.Tolerance = Settings.Tolerance,
                                             .MaxNumberGridLines = Settings.MaxNumberGridLines,
                                             .GridSettings = Settings.GridCellAdjustment,
                                             .TolAdjustThresholds = Settings.TolAdjustThresholds,
                                             .UsePSBox = withPS,
                                             .PSURange = uRange,
                                             .PSVRange = vRange,
                                             .BoundaryCurveCount = boundaryCurves,
                                             .SurfaceName = Name},
                                            GridMesh, child);
    TooLarge = outcome.TooLarge;
    WorkCut = outcome.RefinementCut;
    KeptTolerance = grid.Capped || outcome.RefinementCut ? 0 : grid.Tolerance;
    child.Complete();
    return !outcome.GaveUp;
}

bool Triangulator::WarnIfDegenerate() const
{
    const PSBox& box = GridMesh.Box;
    const bool degenerate = !(box.UMax > box.UMin && box.VMax > box.VMin);
    if (degenerate)
        Warn(kMsgSurfaceDegenerate);
    return degenerate;
}

void Triangulator::TrimByLoops(bool withPS, bool degenerate, LiveWorkUnit& unit)
{
    const TArray<EvaCurve*> loops = PassLoops();
    const SSampledLoops sampled = SampleLoops(loops, degenerate, unit);
    const SImprintedLoops imprinted = ImprintLoops(sampled, unit);
    if (imprinted.AllCollapsed)
        NoFacets = true;
    // Loops along the box sides trim nothing; an area that the loops leave
    // unbounded is gridded again without the box of the trimming curves.
    if (!Abandoned && !NoFacets && !imprinted.AllOnBox && !(withPS && AreaUnbounded))
        TriangulateRegions(imprinted.Pieces, imprinted.WithPSInfo, unit);
}

TArray<EvaCurve*> Triangulator::PassLoops() const
{
    const std::int64_t outerCount = TrimmedSurface->outerCount > 0 && TrimmedSurface->outer ? 1 : 0;
    const auto innerCount = static_cast<std::int64_t>(TrimmedSurface->boundaries.size());
    std::int64_t loopCount = outerCount + innerCount;
    const IntList& left = Settings.NewTessellationEditTrimBoundaryList;
    if (Settings.NewTessellationEditTrimSurfaces && left.IsEmpty())
        loopCount = BoundaryOrientation ? 0 : (outerCount > 0 ? outerCount : (innerCount > 0));
    TArray<EvaCurve*> loops;
    for (std::int64_t i = 0; i < loopCount; ++i) {
        if (left.Contains(static_cast<int>(i)))
            continue;
        EvaCurve* curve =
            i == 0 && outerCount > 0
                ? static_cast<EvaCurve*>(TrimmedSurface->outer.Get())
                : TrimmedSurface->boundaries[static_cast<std::size_t>(i - outerCount)].Get();
        if (curve)
            loops.push_back(curve);
    }
    return loops;
}

Triangulator::SSampledLoops Triangulator::SampleLoops(const TArray<EvaCurve*>& loops,
                                                      bool degenerate, LiveWorkUnit& unit)
{
    const std::size_t n = loops.size();
    LoopGrids.resize(n);
    LoopPoints.resize(n);
    SSampledLoops sampled;
    sampled.Points3D.resize(n);
    sampled.AllZeroWinding = n > 0;
    LiveWorkUnit child(unit, 0.55f);
    for (std::size_t i = 0; i < n && !Abandoned; ++i) {
        if (degenerate) {
            sampled.OnBox = sampled.AllZeroWinding = false;
            continue;
        }
        TrimCurveSampler sampler(*loops[i], Settings.CurveTolerance, false);
        sampler.Sample();
        for (const TrimPoint& p : sampler.Points)
            sampled.Points3D[i].push_back(p.Position);
        bool isBoxLoop = false, zeroWinding = false;
        auto* pcurve = dynamic_cast<EvaPCurve*>(loops[i]);
        if (pcurve && pcurve->GetRepresentation() == EvaPCurve::kParameterSpace)
            isBoxLoop = sampler.MapToParameterSpace(*pcurve, zeroWinding, LoopPoints[i]);
        if (i > 0 || !isBoxLoop)
            sampled.OnBox = false;
        if (sampled.Points3D[i].empty())
            Abandoned = true;
        if (!zeroWinding)
            sampled.AllZeroWinding = false;
    }
    child.Complete();
    return sampled;
}

Triangulator::SImprintedLoops Triangulator::ImprintLoops(const SSampledLoops& sampled,
                                                         LiveWorkUnit& unit)
{
    const std::size_t n = sampled.Points3D.size();
    SImprintedLoops imprinted;
    imprinted.Pieces.resize(n);
    LiveWorkUnit child(unit, 0.6f);
    // One loop along the box sides, or loops that all wind nowhere, need
    // no imprinting.
    if (sampled.OnBox || sampled.AllZeroWinding) {
        imprinted.AllCollapsed = sampled.AllZeroWinding;
        imprinted.AllOnBox = sampled.OnBox;
        child.Complete();
        return imprinted;
    }
    for (std::size_t i = 0; i < n && !Abandoned; ++i) {
        if (LoopPoints[i].empty())
            imprinted.WithPSInfo = false;
        LiveWorkUnit loopUnit(child, static_cast<float>(i + 1) / static_cast<float>(n));
        LoopImprinter imprinter;
        const SImprintOutcome outcome =
            imprinter.Imprint(GridMesh, *Surface.Get(),
                              {.Points3D = sampled.Points3D[i],
                               .PointsUV = LoopPoints[i],
                               .SnapTolerance = Settings.BoundaryCurveTolerance,
                               .Tolerance = Settings.Tolerance},
                              imprinted.Pieces[i], LoopGrids[i], loopUnit);
        loopUnit.Complete();
        if (outcome.GaveUp)
            Abandoned = true;
        if (outcome.Winds)
            AreaUnbounded = true;
        if (!Abandoned && imprinted.Pieces[i].empty())
            Warn(kMsgSurfaceCollapsedBoundary);
        else
            imprinted.AllCollapsed = false;
        if (!outcome.OnBox)
            imprinted.AllOnBox = false;
    }
    child.Complete();
    return imprinted;
}

void Triangulator::TriangulateRegions(const TArray<TArray<LoopPiece>>& pieces, bool withPSInfo,
                                      LiveWorkUnit& unit)
{
    TArray<LoopPiece> trimEdges;
    {
        LiveWorkUnit child(unit, 0.9f);
        RegionTriangulator regions;
        bool gaveUp = false;
        regions.AngleWorkLeft = RegionWorkBudget(kAngleWorkPerCell, Settings.MaxNumberGridLines);
        regions.ScanWorkLeft = RegionWorkBudget(kScanWorkPerCell, Settings.MaxNumberGridLines);
        regions.Run(GridMesh, pieces, Settings.CurveTolerance, TrimmedMesh, trimEdges, gaveUp,
                    child);
        Abandoned = gaveUp;
        WorkCut = WorkCut || regions.WorkCut;
        child.Complete();
    }
    if (Abandoned)
        return;
    LiveWorkUnit child(unit, 1.0f);
    OrientRegions(trimEdges, withPSInfo, &child);
    child.Complete();
    if (!Abandoned)
        Oriented = true;
}

void Triangulator::CheckCoordinates()
{
    const PSMesh& mesh = ResultMesh();
    const double limit = Settings.NewTessellationMaximumValidCoordinate;
    // A coordinate that is not a number is as far out as one can be.
    const auto outside = [&](double x) { return !Finite(x) || std::fabs(x) > limit; };
    bool out = false;
    for (const PSTriangle& t : mesh.Triangles) {
        if (t.Inside != kInsideTrimmed)
            continue;
        for (const std::int64_t index : t.Vertices) {
            const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(index)];
            out = out || outside(p.X) || outside(p.Y) || outside(p.Z);
        }
        if (out)
            break;
    }
    if (out)
        RefuseOutOfBounds();
}

void Triangulator::RefuseOutOfBounds()
{
    NoFacets = Failed = true;
    GridMesh.Reset();
    TrimmedMesh.Reset();
    Warn(kMsgSurfaceOutOfBounds);
}

void Triangulator::OrientRegions(const TArray<LoopPiece>& trimEdges, bool withPSInfo,
                                 LiveWorkUnit* unit)
{
    for (const PSTriangle& t : TrimmedMesh.Triangles)
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int64_t g = t.SourceEdges[k];
            if (g != kNoIndex && t.Edges[k] != kNoIndex &&
                !GridMesh.Edges[static_cast<std::size_t>(g)].Passable)
                TrimmedMesh.Edges[static_cast<std::size_t>(t.Edges[k])].Passable = false;
        }
    if (!TrimmedMesh.LabelRegions(trimEdges, BoundaryOrientation, Settings.CurveTolerance, unit)) {
        Abandoned = true;
        return;
    }
    const char* suffix = withPSInfo ? " (with PS info)" : " (without PS info)";
    const bool oriented = TrimmedSurface && HasOrientedBoundary(*TrimmedSurface.Get()) &&
                          !IsShellFace(*TrimmedSurface.Get());
    bool reverse = false;
    if (AreaUnbounded || oriented) {
        if (!(AreaUnbounded || (Surface && BeginsWithVeldra(Surface->GetSourceSystem())) ||
              TrimmedMesh.ClosedInU || TrimmedMesh.ClosedInV))
            return;
        reverse = !TrimmedMesh.TrimAgreesWithLabels(trimEdges);
        if (!reverse)
            return;
    } else {
        if (!TrimmedMesh.OpenSidesExhausted)
            return;
        bool undecided = false;
        reverse = TrimmedMesh.VoteByBoxSides(BoundaryOrientation, undecided);
        if (undecided) {
            CLogFilePtr(kLogInformation, LogContext())
                .AppendText("Triangulator : using boundary orientation to determine region")
                .AppendText(suffix)
                .AppendText(" for surface ")
                .AppendString(Name);
            reverse = !TrimmedMesh.TrimAgreesWithLabels(trimEdges);
        }
        if (!reverse)
            return;
        if (withPSInfo) {
            CLogFilePtr(kLogInformation, LogContext())
                .AppendText("Triangulator : not reversing region orientation with PS info for "
                            "surface ")
                .AppendString(Name);
            return;
        }
    }
    CLogFilePtr line(kLogInformation, LogContext());
    line.AppendText("Triangulator : reversing region orientation");
    if (oriented)
        line.AppendText(" using boundary orientation");
    if (AreaUnbounded)
        line.AppendText(" trimmed area unbounded");
    line.AppendText(suffix).AppendText(" for surface ").AppendString(Name);
    TrimmedMesh.ReverseRegions();
}

bool Triangulator::OffsetResult(bool useHelpDirection, const Cxyz<double>& helpDirection,
                                double distance)
{
    LiveWorkUnit detached;
    LiveWorkUnit child(Unit ? *Unit : detached, 0.902f);
    OffsetMade =
        ResultMesh().OffsetAlongNormals(*Surface.Get(), useHelpDirection, helpDirection, distance);
    OffsetDistance = OffsetMade ? distance : 0;
    child.Complete();
    return OffsetMade;
}

PSMesh::SAnalysis Triangulator::AnalyseResult()
{
    LiveWorkUnit detached;
    LiveWorkUnit child(Unit ? *Unit : detached, 0.99f);
    PSMesh::SAnalysis analysis;
    if (!NoFacets)
        analysis = ResultMesh().Analyse(*Surface.Get(), Settings.Tolerance, Oriented, OffsetMade,
                                        OffsetDistance);
    child.Complete();
    return analysis;
}
