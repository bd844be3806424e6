#pragma once
#include <cstdint>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"

// A tool box set over rows of point codes held in memory (passes an engine
// has just computed), measured before they are stored. The rows and the
// points stay the caller's, who keeps them alive while the set refers to
// them: until the build has filled its cells unless keepRows is set, for
// the set's life otherwise. Element index = row index.
class ToolBoxSetRaw : public ToolBoxSet
{
public:
    // Grows the region by every row; tolerance -1 is none. A row code whose
    // point index lies past the points raises "Bad input data.".
    ToolBoxSetRaw(const FMsArray& points, const FGridC* rows, std::uint32_t rowCount,
                  double tolerance, bool includeAllSegments, bool keepIdentifiers, bool keepRows);
    ~ToolBoxSetRaw() override;

    // After a fill without keepRows: the segments live in the cells alone.
    void ReleaseRows();

    FMsArray rawPoints;
    const FGridC* rows = nullptr;
    std::uint64_t rowCount = 0;
    bool keepRows = false;
};
