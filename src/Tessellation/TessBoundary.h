#pragma once
#include <cstdint>

#include "Tessellation/TessLinear.h"

class FGridC;
class FMsArray;

inline constexpr std::int32_t kTypeTessBoundary = 5036;

// A closed or open outline in the XY plane, kept as toolpath-like passes of
// point codes over one planar point array at height 0. Plans hand boundaries
// on as the frags cut from their passes. Locked like any entity.
class CTessBoundary : public CTessToolpath
{
public:
    static constexpr std::int32_t kClassVersion = 5;

    CTessBoundary() : CTessToolpath(kTypeTessBoundary) {}

    // The toolpath number always loads as 0.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // Fills a boundary that has no passes yet with one loop of a grid of at
    // least one position: its points become (x, y) of a planar array at
    // height 0, renumbered from 0, the codes keeping their flag bits. The loop
    // closes when the grid is closed or its ends meet in XY within 1e-6; a
    // closed loop ends in one extra position one past its last point.
    void AppendLoop(const FMsArray& loopPoints, const FGridC& loopGrid);

    // The edge-type flag: true reads as perpendicular, false as parallel.
    bool perpendicular = true;
};
