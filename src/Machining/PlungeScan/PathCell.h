#pragma once
#include <cstddef>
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
    // Files a new scan line at position in extras, moving the series in.
    void InsertExtraLine(double coordinate, BPseries& series, std::size_t position);
    bool HasExtraLines() const { return !extras.empty(); }
    // The horizontal, the vertical and every extra series, in that order.
    template <class Visit> void ForEachSeries(Visit visit)
    {
        visit(horizontal);
        visit(vertical);
        for (PathCellExtraSeries& line : extras)
            visit(line.series);
    }

    // The region cells keep the group at the corner in the same word.
    std::int32_t& CornerGroup() { return lowerHasPieces; }
    std::int32_t CornerGroup() const { return lowerHasPieces; }

    std::int32_t column = 0;
    std::int32_t row = 0;
    // 1 when the cell below had pieces on its horizontal edge; for region
    // cells after labelling, the group at the corner.
    std::int32_t lowerHasPieces = 0;
    BetweenScanPoint corner;
    bool cornerComputed = false;
    BPseries horizontal;
    BPseries vertical;
    // The first seriesCount lines lie at fixed x in increasing x, the rest
    // at fixed y in increasing y.
    TArray<PathCellExtraSeries> extras;
    std::int32_t seriesCount = 0;

private:
    void RelinkPartners(const PathCell& source);
};
