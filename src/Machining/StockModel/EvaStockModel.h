#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "Core/HeapContainers.h"
#include "Core/MemoryStatus.h"
#include "Display/EvaTessArea.h"
#include "Machining/BoxSet/BoxGrid.h"
#include "Machining/StockModel/StockCellTriangulator.h"
#include "Machining/StockModel/StockRing.h"
#include "Machining/StockModel/StockTriangleCode.h"

class CCutter;
class CShaftProfiler;
class CTessDisplayDrawBase;
class CToolDropPos;
struct SSideProfileSegment;

// Where the evaluator asks how much page file is free before it builds its
// draw accelerator; tests put their own figures in. Null restores the
// system's.
using StockMemoryStatusSource = bool (*)(SMemoryStatus& status);
void SetStockMemoryStatusSource(StockMemoryStatusSource source);

// How low and how high a cutter's profile stands over its tip anywhere
// within its reach, each a hair further out than any rounding of the
// profile's height there: bounds of the drop walk's thresholds.
// Whether the profile never falls with distance by more than half the slack
// (rises), and the slack: a height the walk's bounds keep below the profile.
struct SProfileSpan
{
    double low = 0;
    double high = 0;
    bool rises = false;
    double slack = 0;
};
SProfileSpan ProfileSpanOf(const CCutter& cutter);

// The lowest and highest Z of one grid cell's surface, and the stamp of the
// last query that visited it.
struct SStockCellZRange
{
    float ZMin = 0;
    float ZMax = 0;
    std::uint32_t Stamp = 0;
};

// The evaluator of a stock model: draws it and serves the box set's walks as
// a cell structure, without copying the grid. On top of the entity it keeps
// the orientation the stock is shown under, a point list of every surface
// point turned by it (the accelerator's inserted vertices first, then each
// node followed by its X-edge and Y-edge samples), per cell its Z range and
// visit stamp, an XY cell grid over the sample lines, and the draw
// accelerator: the triangle codes and inserted vertices of every complex
// cell, built once when the page file has room. Its vectors live on the
// constructing thread's heap; one thread at a time, one query at a time.
class EvaStockModel : public EvaTessArea
{
public:
    using Range = std::pair<std::int32_t, std::int32_t>;  // codes [first, second)

    // The display orientation combined with the stock's rotation turns every
    // point; the point list is built at once.
    EvaStockModel(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                  std::int32_t depth);
    // Drawn in the stock's own frame under the display angles; the point
    // list is built on first use.
    EvaStockModel(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                  std::int32_t secondaryMode, std::int32_t depth);
    ~EvaStockModel() override;

    // The point list, cell ranges and cell grid; answers the point count.
    // Every call starts the ranges and the grid afresh.
    std::int32_t PrepareGeometry();
    void PrepareVertices() override { PrepareGeometry(); }
    // The stock's surface points in its own frame, with their classes.
    void VisitPoints(CPointVisitor& visitor) override;
    // Every cell triangle over the point list. A point that a cell's
    // triangulation makes just for the cell joins the end of the list, once
    // by value, so that the edge records built on it stay valid as long as
    // the evaluator.
    void AddAllTriangles() override;
    // The shaded surface, block by block.
    void DrawFacets(CTessDisplayDrawBase& context, float scale) override
    {
        DrawCells(context, scale);
    }
    void DrawCells(CTessDisplayDrawBase& context, float scale);
    void DrawBlock(CTessDisplayDrawBase& context, std::int32_t x0, std::int32_t x1, std::int32_t y0,
                   std::int32_t y1);
    void DrawBlockCoarse(CTessDisplayDrawBase& context, std::int32_t x0, std::int32_t x1,
                         std::int32_t y0, std::int32_t y1, float size, bool veryCoarse);
    // Starts a new cell query; every 2^32 queries the stamps are cleared.
    void NextVisitStamp();
    // One cell of the drop's walk over this grid, at offsets from the home
    // cell: false when out of the drop's reach or off the grid, else the
    // cell's elements above the drop's threshold and the cell's stamp. span
    // is ProfileSpanOf the drop's cutter.
    bool VisitDropCell(CToolDropPos& drop, std::int32_t column, std::int32_t columnOffset,
                       std::int32_t row, std::int32_t rowOffset, const SProfileSpan& span);
    // How many cells from the one at the offsets on, at most count, stepping
    // dir along the row (alongColumns) or the column, lie wholly below the
    // drop's threshold at their distance: VisitDropCell would hand none of
    // their elements on. 0 whenever that is not certain.
    std::int32_t DropCellsBelow(const CToolDropPos& drop, std::int32_t column,
                                std::int32_t columnOffset, std::int32_t row, std::int32_t rowOffset,
                                bool alongColumns, std::int32_t dir, std::int32_t count,
                                const SProfileSpan& span) const;
    // Whether no cell from the side's middle at the offsets outwards (rows
    // beyond it for a row side, columns for a column side) reaches the
    // drop's threshold at the middle's distance: VisitDropCell would hand on
    // nothing of the side from this ring on. False whenever not certain.
    bool DropSideBelow(const CToolDropPos& drop, std::int32_t column, std::int32_t columnOffset,
                       std::int32_t row, std::int32_t rowOffset, bool rowSide,
                       const SProfileSpan& span) const;
    // The cell's elements for the drop (StockDropCell.h holds VisitDropCell).
    void VisitDropCellElements(CToolDropPos& drop, std::int32_t column, std::int32_t row);
    // The profile kernels' visits of the cell at the offsets from the home
    // cell of their axis on the cell grid: false when the cell is out of
    // reach or off the grid; else its facets and edges, when its top reaches
    // the threshold, go to the kernel, the cell takes the current stamp and
    // the answer is true.
    bool VisitSideProfileCell(SSideProfileSegment& segment, std::int32_t column,
                              std::int32_t columnOffset, std::int32_t row, std::int32_t rowOffset);
    bool VisitShaftCell(CShaftProfiler& profiler, std::int32_t column, std::int32_t columnOffset,
                        std::int32_t row, std::int32_t rowOffset);

    // What the box set's walks and kernels read.
    const CStockModel& GetModel() const { return *Model; }
    const std::vector<FloatBox>& GetActiveBlockExtents() const { return *ActiveBlockExtents; }
    const Quaternion& GetOrientation() const { return Orientation; }
    std::span<const Cxyz<float>> GetPoints() const { return {m_points.data(), m_points.size()}; }
    // Per node (X fastest) the index of its first point.
    std::span<const std::int32_t> GetPointOfNode() const
    {
        return {PointOfNode.data(), PointOfNode.size()};
    }
    // Cell (i, t) at i + t (nx - 1); empty until PrepareGeometry.
    std::span<SStockCellZRange> GetCellZRanges()
    {
        return {CellZRanges.data(), CellZRanges.size()};
    }
    std::pair<float, float> GetZRange() const { return ZRange; }
    std::uint32_t GetVisitStamp() const { return VisitStamp; }
    // Continues a count kept elsewhere; the next NextVisitStamp follows it.
    void SetVisitStamp(std::uint32_t stamp) { VisitStamp = stamp; }
    const CBoxGrid& GetGrid() const { return Grid; }
    // The buffer a pass over many cells lends its rings.
    StockRingVertices& GetRingBuffer() { return RingBuffer; }
    // Built, whether or not any cell split an edge: a cell replayed from it
    // offers every edge of its triangles to the walks, one made on the spot
    // only its ring.
    bool HasDrawAccelerator() const { return !Codes.empty(); }
    // Whether the accelerator holds the triangle codes of the cell whose
    // high corner has this sample list index.
    bool HoldsCellCodes(std::int32_t slot) const { return HasCellCodes(slot); }
    // Replays the triangles of the cell between columns i-1, i and rows j-1,
    // j (a complex cell: FillStockCell shows side samples) into emit, as
    // STriangle records over ring, which holds the cell's ring and its split
    // vertices afterwards. From the accelerator when it holds the cell,
    // else triangulated on the spot.
    template <class Emit>
    void ReplayCell(StockRing& ring, const SStockCell& cell, Emit&& emit) const
    {
        const std::int32_t slot = cell.Node11->SampleListIndex;
        if (HasCellCodes(slot)) {
            BuildCellRing(ring, cell, *Model, PointOfNode.empty() ? nullptr : PointOfNode.data());
            const Range range = CodeRanges[static_cast<std::size_t>(slot)];
            ReplayStockCodes(ring,
                             std::span<const std::uint16_t>(
                                 Codes.data() + range.first,
                                 static_cast<std::size_t>(range.second - range.first)),
                             std::span<const SStockRingVertex>(Insets.data(), Insets.size()),
                             InsetStarts[static_cast<std::size_t>(slot)], emit);
            return;
        }
        StockRingVertices scratch;
        CStockCellTriangulator triangulator(
            cell, *Model, PointOfNode.empty() ? nullptr : PointOfNode.data(), &scratch);
        ring.Vertices().assign(triangulator.Ring.Vertices().begin(),
                               triangulator.Ring.Vertices().end());
        ReplayStockCodes(ring, {triangulator.Codes.data(), triangulator.Codes.size()},
                         {triangulator.Insets.data(), triangulator.Insets.size()}, 0, emit);
    }

    // The accelerator, as built.
    std::span<const std::uint16_t> GetCodes() const { return {Codes.data(), Codes.size()}; }
    std::span<const SStockRingVertex> GetInsets() const { return {Insets.data(), Insets.size()}; }
    std::span<const Range> GetCodeRanges() const { return {CodeRanges.data(), CodeRanges.size()}; }
    std::span<const std::int32_t> GetInsetStarts() const
    {
        return {InsetStarts.data(), InsetStarts.size()};
    }

    // Runs once at construction; callable again only for measuring it.
    void BuildDrawAccelerator();

private:
    void ReadModel();
    void BuildVertexArray();
    void BuildBlockTops();
    void AppendPoint(const Cxyz<float>& p);
    bool HasCellCodes(std::int32_t slot) const
    {
        return HasDrawAccelerator() && slot >= 0 &&
               static_cast<std::size_t>(slot) < CodeRanges.size();
    }
    void DrawComplexCell(CTessDisplayDrawBase& context, const SStockCell& cell);

    const CStockModel* Model = nullptr;
    TArray<std::int32_t> PointOfNode;
    StockRingVertices RingBuffer;
    Quaternion Orientation{0, 0, 0, 1};
    std::vector<FloatBox> RotatedBlockExtents;
    const std::vector<FloatBox>* ActiveBlockExtents = nullptr;
    TArray<std::uint16_t> Codes;
    TArray<SStockRingVertex> Insets;
    TArray<Range> CodeRanges;
    TArray<std::int32_t> InsetStarts;
    TArray<SStockCellZRange> CellZRanges;
    // The highest ZMax of each run of kTopBlock cells along every row (X
    // fastest within a row) and along every column (Y fastest within a
    // column): a drop's walk steps over a run below its threshold at once.
    static constexpr std::int32_t kTopBlock = 16;
    TArray<float> RowBlockTops;
    TArray<float> ColumnBlockTops;
    // The highest ZMax of the rows from each row up and down to it, and of
    // the columns likewise.
    TArray<float> RowsUpTops;
    TArray<float> RowsDownTops;
    TArray<float> ColumnsUpTops;
    TArray<float> ColumnsDownTops;
    std::pair<float, float> ZRange{99999.99f, -8.88888e28f};
    std::uint32_t VisitStamp = 1;
    CBoxGrid Grid;
    TArray<Cxyz<float>> m_points;
    // Where the points made for the edge records begin; -1 without any.
    std::int64_t m_cellPointsBase = -1;
};
