#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Machining/PlungeScan/CellFrame.h"
#include "Machining/PlungeScan/PathCell.h"

class CWeave;
class PlungeScanClassConstStep;
class ToolBoxSet;

using PathCellRow = TList<PathCell>;

// The stored neighbours of a cell: the cell one column to its left in its
// row and the cell of its column in the previous row, with the series of
// theirs that bound its square. The position in the previous row moves on,
// so that a row is matched against the previous one in one pass.
class PScellModNeigh
{
public:
    PScellModNeigh(PathCellRow& row, PathCellRow::iterator cell, PathCellRow* previousRow,
                   PathCellRow::iterator& previousPosition);
    virtual ~PScellModNeigh();
    PScellModNeigh(const PScellModNeigh&) = delete;
    PScellModNeigh& operator=(const PScellModNeigh&) = delete;

    PathCellRow::iterator cellNode;
    PathCell* cell = nullptr;
    PathCell* leftCell = nullptr;
    PathCell* lowerCell = nullptr;
    BPseries* lowerSeries = nullptr;
    BPseries* leftSeries = nullptr;
};

// One visit of a stored cell: the frame of the whole cell, the frames of the
// sub-cells its extra scan lines make, and the split that lays a new line
// across it. The frames point into the series of the cell and its
// neighbours and are stale after any change to them. Built on the stack
// for one visit; owns only its placeholders and frames.
class PScellMod : public PScellModNeigh
{
public:
    PScellMod(PathCellRow& row, PathCellRow::iterator cell, PathCellRow* previousRow,
              PathCellRow::iterator& previousPosition, const CWeave& weave);
    ~PScellMod() override = default;

    void BuildSubCells(bool collectEnds);
    CellFrame& SubCell(std::int32_t column, std::int32_t row)
    {
        return subCells[static_cast<std::size_t>(column + row * columns)];
    }
    // One split: a line at fixed x = coordinate across sub-cell column index
    // (alongY set), or at fixed y across sub-cell row index. The sub-cells
    // must be laid out.
    void InsertScan(bool alongY, std::int32_t index, double coordinate,
                    PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                    ToolBoxSet* reference);

    BPseries emptyBottom;
    BPseries emptyLeft;
    CellFrame frame;
    TArray<CellFrame> subCells;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};
