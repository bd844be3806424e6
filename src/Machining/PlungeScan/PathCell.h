#pragma once
#include <cstdint>

#include "Machining/PlungeScan/ScanSeries.h"

// A scan line that subdivision laid across a cell, at its fixed coordinate.
struct PathCellExtraSeries
{
    double coordinate = 0;  // mm
    BPseries series;
};

// One stored grid cell of a plunge scan: its column and row, the lazily
// dropped corner point, the series along its horizontal and vertical edges
// and the extra scan lines of subdivision. A copy holds its own nodes, and
// partners that linked ends inside the source cell link the copies.
class PathCell
{
public:
    PathCell() = default;
    PathCell(const PathCell& other);
    PathCell& operator=(const PathCell& other);
    PathCell(PathCell&&) = default;
    PathCell& operator=(PathCell&&) = default;
    ~PathCell() = default;

    void CopyFrom(const PathCell& source, ScanPointPool& pool);
    void MoveFrom(PathCell& source);
    void Reset(ScanPointPool& pool);

    std::int32_t column = 0;
    std::int32_t row = 0;
    BetweenScanPoint corner;
    bool cornerComputed = false;
    BPseries horizontal;
    BPseries vertical;
    TArray<PathCellExtraSeries> extras;

private:
    void RelinkPartners(const PathCell& source);
};
