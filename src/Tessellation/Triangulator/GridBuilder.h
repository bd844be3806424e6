#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Evaluator/EvaSurface.h"
#include "Platform/CString.h"
#include "Tessellation/Triangulator/PSMesh.h"
#include "Tessellation/Triangulator/TriangulatorSettings.h"

class LiveWorkUnit;

// One grid cell of GridMesh: corners A (u0, v0), B (u0, v1), C (u1, v0),
// D (u1, v1), its four sides and the deviations of its two diagonal splits.
struct GridCell
{
    std::int64_t A = kNoIndex, B = kNoIndex, C = kNoIndex, D = kNoIndex;
    std::int64_t EdgeAC = kNoIndex, EdgeAB = kNoIndex, EdgeBD = kNoIndex, EdgeCD = kNoIndex;
    double DevAD = 0, DevBC = 0;  // mm
};

// The deviations of a cell by its corner A, in grid order.
struct CellDeviation
{
    double U = 0, V = 0;
    double DevAD = 0, DevBC = 0;  // mm
};

// A grid node: its parameters and the surface point there.
struct GridPoint
{
    double u = 0, v = 0;
    Cxyz<double> p;
};

// What one grid stage is asked for: the pass's settings, the part of the
// parameter box to cover and the surface's name for its error lines.
struct SGridRequest
{
    double Tolerance = 0;  // mm
    std::int64_t MaxNumberGridLines = 0;
    SGridCellAdjustment GridSettings;
    STolAdjustThresholds TolAdjustThresholds;
    // Only the box of the trimming curves (with its margin) is gridded.
    bool UsePSBox = false;
    PSRange PSURange, PSVRange;
    // Of the trimmed surface: many curves resample a grid of few lines.
    std::int64_t BoundaryCurveCount = 0;
    CString SurfaceName;
};

// What the grid stage tells its pass besides the mesh.
struct SGridOutcome
{
    // The lines ran out of cells at the tolerance.
    bool TooLarge = false;
    // The triangle refinement stopped at its most triangles: the mesh keeps
    // no tolerance that the stage can name.
    bool RefinementCut = false;
    // A tolerance that is not a positive number, fewer than two grid lines,
    // or a surface point that is not finite: an error line names the
    // surface, and the mesh is left empty.
    bool GaveUp = false;
};

// The grid stage of a triangulation pass: covers the surface's parameter box
// with u and v grid lines refined until every grid segment and cell follows
// the surface within the tolerance, writes the grid into GridMesh and
// refines its triangles. Built on the stack of the pass's worker thread and
// run once; its vectors live on that thread's heap.
class GridBuilder
{
public:
    GridBuilder() = default;
    GridBuilder(const GridBuilder&) = delete;
    GridBuilder& operator=(const GridBuilder&) = delete;

    SGridOutcome Build(EvaSurface& surface, const SGridRequest& request, PSMesh& gridMesh,
                       LiveWorkUnit& unit);

    // The steps of Build, open for the stage's own tests.
    bool SegmentNeedsSplit(const SParameterPair& start, const SParameterPair& end, bool alongU,
                           bool sample, double& splitValue);
    bool RefineGrid(TArray<double>& uValues, TArray<double>& vValues,
                    TArray<CellDeviation>& cellDeviations);
    bool AdjustToleranceByAngle(TArray<double>& uValues, TArray<double>& vValues);
    bool AdjustCellSizes(TArray<double>& uValues, TArray<double>& vValues);
    void CapGridLines(TArray<double>& uValues, TArray<double>& vValues);
    // After RefineGrid ran out of cells: the grid refined again from the
    // start lists at ever coarser tolerances until one fits, which stays the
    // stage's Tolerance; false, with Tolerance as it was, when none does.
    bool RefineCoarser(const TArray<double>& startU, const TArray<double>& startV,
                       TArray<double>& u, TArray<double>& v, TArray<CellDeviation>& deviations);
    // The cells of the line refinement at Tolerance from the start lists,
    // each direction refined across a few lines of the other: less than
    // RefineGrid makes, at a small part of its cost.
    double EstimateCells(const TArray<double>& startU, const TArray<double>& startV);
    bool CellFits(const GridPoint& a, const GridPoint& b, const GridPoint& c, const GridPoint& d,
                  double& devAD, double& devBC);
    void DetectClosedAndCollapsed(const TArray<double>& uValues, const TArray<double>& vValues);
    bool IsCollapsedAtU(double u, const TArray<double>& vValues);
    bool IsCollapsedAtV(double v, const TArray<double>& uValues);
    void BuildGridMesh(const TArray<double>& uValues, const TArray<double>& vValues,
                       const TArray<CellDeviation>& cellDeviations, bool tooLarge);
    void TriangulateCells();
    std::int64_t TriangulateCell(const GridCell& cell);
    // False when it stopped at MostRefinedTriangles.
    bool RefineMesh();

    // Sets the fields that Build sets before its first step.
    void Prepare(EvaSurface& surface, const SGridRequest& request, PSMesh& gridMesh,
                 LiveWorkUnit* unit);

    EvaSurface* Surface = nullptr;
    double Tolerance = 0;  // mm
    std::int64_t MaxNumberGridLines = 0;
    std::int64_t MaxCells = 0;
    double TolAdjustAreaThreshold = 0;   // mm
    double TolAdjustAngleThreshold = 0;  // degrees
    bool UseAdjustedTolerance = false;
    double AdjustedTolerance = 0;  // mm
    bool AdjustGridCellSizes = false;
    double MaxCellSize = 0;  // mm
    double MaxCellAspectRatio = 0;
    double MinLengthForAspectCheck = 0;  // mm
    std::int64_t MaxSplitsForCellSize = 0;
    std::int64_t MaxSplitsForAspectRatio = 0;
    PSMesh* Mesh = nullptr;
    TArray<GridCell> Cells;
    // Set by Build when the grid lines were cut to their number: the grid
    // then keeps no tolerance, where otherwise it keeps Tolerance (the
    // given one, or the coarser one of RefineCoarser).
    bool Capped = false;
    // The triangle refinement splits no further once the mesh holds this many.
    std::size_t MostRefinedTriangles = 1000000;

private:
    // S(u, v) in output space; a point that is not finite ends the stage.
    Cxyz<double> Point(double u, double v);
    GridPoint Node(double u, double v);
    bool Full(const TArray<double>& uValues, const TArray<double>& vValues) const;
    // The u pass (alongU) or the v pass of line refinement over the spans
    // from firstSpan; false when the cell limit was reached.
    bool RefineLines(TArray<double>& uValues, TArray<double>& vValues, bool alongU,
                     std::size_t firstSpan, bool sample, bool& added);
    // Every span from firstSpan: spanSplit(i, split) asks for a split of span i.
    template <class SpanSplit>
    bool WalkSpans(TArray<double>& uValues, TArray<double>& vValues, bool alongU,
                   std::size_t firstSpan, bool& added, SpanSplit spanSplit);
    bool AdjustLinesByAngle(TArray<double>& uValues, TArray<double>& vValues, bool alongU,
                            bool& added);
    double SplitDeviation(const GridPoint& first, const GridPoint& second, const GridPoint& third,
                          const GridPoint& fourth);
    // A cancellation point every so many steps of a refinement loop.
    void Tick();

    LiveWorkUnit* m_unit = nullptr;
    std::uint32_t m_ticks = 0;
};

// Keeps the values of each list from the last one below the box to the
// first one above it, then moves the ends inward onto the box and its margin.
void ClipGridValuesToBox(TArray<double>& uValues, TArray<double>& vValues, const PSRange& psURange,
                         const PSRange& psVRange);
// count values spread over the old spans in proportion, both ends kept.
void ResampleGridValues(TArray<double>& values, std::int64_t count);
// Old span k cut into pieces[k] equal parts.
void SubdivideGridValues(TArray<double>& values, const TArray<std::uint64_t>& pieces);
std::uint64_t PiecesNeeded(double length, double maximum, std::int64_t splitLimit);
// Sorted insertion; false when the value is there already.
bool InsertGridValue(TArray<double>& values, double value);
