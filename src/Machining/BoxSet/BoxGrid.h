#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/HeapContainers.h"
#include "Geometry/FloatBox.h"
#include "Machining/Tools/Cutter.h"

// The XY cell grid under the cell structures of the engine: nx columns and
// ny rows over a rectangle, kept in double precision and as a float box with
// a height range, with the boundary of every column and row. Cell (i, j) is
// i + j * nx. Its tables live on the private heap of the thread that fills
// it; one thread.
// Placeholder: the set-up from a cell size and the cell queries belong to
// the triangle box set and are missing.
class CBoxGrid
{
public:
    // The double rectangle and the box start at the empty-range sentinels.
    CBoxGrid();

    // From ascending boundary lists (each at least one): a list of one
    // boundary gives no cells and sets only the two counts.
    void InitFromBoundaries(const std::vector<float>& xBoundaries,
                            const std::vector<float>& yBoundaries,
                            const std::pair<float, float>& heightRange);

    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t count = 0;
    double cellDiagonal = 0;
    double xmin, xmax, ymin, ymax;
    FloatBox box;
    float cellSize = 0;
    TArray<double> xBounds;
    TArray<double> yBounds;
    std::uint8_t flagA = 0;
    std::uint8_t flagB = 0;
    std::uint8_t rawFacets = 0;
    CCutter cutter;
    std::uint8_t smoothedFacets = 0;
    double tolerance = 0;
};
