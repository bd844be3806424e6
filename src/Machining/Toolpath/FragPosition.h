#pragma once
#include <cstdint>

#include "Core/Cxyz.h"

class EntityArchive;

// A place on one pass of a toolpath: the grid position of the vertex that
// closes the segment holding the point (in grid order), the point itself and
// how the place ends a walk. Index 0 is the unnormalised form of the first
// segment's end: every reader taking a position from outside turns it into 1,
// or 2 when grid position 1 holds segment data. A plain record; any thread.
struct FragPosition
{
    static constexpr std::uint64_t kUnsetIndex = ~std::uint64_t{0};
    static constexpr std::int32_t kStart = 0;
    static constexpr std::int32_t kInterior = 1;
    static constexpr std::int32_t kEnd = 2;
    static constexpr std::int32_t kUnset = 3;

    std::uint64_t index = kUnsetIndex;
    Cxyz<double> point;
    std::int32_t code = kUnset;

    bool IsUnset() const { return index == kUnsetIndex; }
    friend bool operator==(const FragPosition&, const FragPosition&) = default;
};

// An index or count of 8 bytes, or of 4 widened without sign when the
// archive does not use long counts.
std::uint64_t ReadArchiveIndex(EntityArchive& archive);
// Index 8 bytes, x, y, z as doubles, code 4 bytes.
void WriteFragPosition(EntityArchive& archive, const FragPosition& position);
// The same; an archive without long counts holds the index in 4 bytes,
// widened without sign.
void ReadFragPosition(EntityArchive& archive, FragPosition& position);
// The older form that also named the pass: pass index and vertex index (8
// or 4 bytes each by the same rule), x, y, z, code.
void ReadOldFragPosition(EntityArchive& archive, std::uint64_t& passIndex, FragPosition& position);
