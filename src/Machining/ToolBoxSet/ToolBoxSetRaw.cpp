/*
 * Sets up a tool box set over the caller's rows, checking each row's point indices before growing
 * the region by it, and later drops rows and points once the cells hold the segments.
 */
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

#include "Geometry/GridVal.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Machining/Toolpath/FragGridBounds.h"

ToolBoxSetRaw::ToolBoxSetRaw(const FMsArray& points, const FGridC* rowList, std::uint32_t count,
                             double tolerance, bool includeAllSegments, bool keepIdentifiers,
                             bool keep)
    : ToolBoxSet(nullptr, kNoEntity, 0), rawPoints(points), rows(count ? rowList : nullptr),
      rowCount(count), keepRows(keep)
{
    chordTolerance = tolerance;
    zOffset = 0;
    // When false, CellEntryTag reports id 0 for cell entries.
    storeColors = keepIdentifiers;
    includeAll = includeAllSegments;
    gridFlag = true;
    joinedSegments = false;
    const std::uint64_t pointCount = rawPoints.PointCount();
    for (std::uint64_t r = 0; r < rowCount; ++r) {
        // With 10 points, index 9 passes and 10 throws.
        FGridC row(rows[r]);
        // The box walk reads every code's point: refuse rows that name points
        // the array does not hold before anything reads past it.
        for (std::uint64_t p = 0; p < row.count; ++p)
            if (GetGridPoint(row, p).PointIndex() >= pointCount)
                ThrowToolBoxSetBadInput();
        ExtendBoxByFragGrid(region, rawPoints, row, includeAll);
    }
}

ToolBoxSetRaw::~ToolBoxSetRaw() = default;

void ToolBoxSetRaw::ReleaseRows()
{
    rawPoints = FMsArray();
    rows = nullptr;
    // A count of 0 makes VisitToolBoxSetElements visit nothing, so from here only the built cells
    // can answer queries.
    rowCount = 0;
    rawReleased = true;
}
