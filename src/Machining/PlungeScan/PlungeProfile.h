#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Machining/PlungeScan/PathCell.h"

// One closed profile traced through the partner links of the cut ends: where
// it was found (the piece, which end, the cell and its series) and the group
// of profiles that outline one region with its islands. Its number is its
// index in the tracer's vector.
struct PlungeProfile
{
    static constexpr std::uint32_t kHasInnerEnd = 1;   // an end that is not a border end
    static constexpr std::uint32_t kHasBorderEnd = 2;  // a ScanEndBorder end
    static constexpr std::int32_t kHorizontalSeries = -1;
    static constexpr std::int32_t kVerticalSeries = -2;

    std::uint32_t flags = 0;
    BetweenScanPieces* piece = nullptr;
    bool atStart = false;
    std::int32_t row = 0;
    TList<PathCell>::iterator cell;
    std::int32_t seriesId = kHorizontalSeries;  // else the index of the extra line
    std::int32_t group = -1;
    std::uint8_t spare = 0;
};

using PlungeProfiles = TArray<PlungeProfile>;
using PlungeProfileGroups = TArray<TArray<std::int32_t>>;
