#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Tessellation/TessLinear.h"

class CEntityDatabase;
class FGridC;
class FMsArray;
struct FloatBox;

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

    // The toolpath's image of the walk, with the source's edge type; the
    // source must be a boundary (else 5726).
    void TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                           const CEntityKey& workPlaneKey, double tolerance,
                           double verticalTolerance, const Quaternion& preRotation,
                           const Quaternion& postRotation) override;

    // The edge-type flag: true reads as perpendicular, false as parallel.
    bool perpendicular = true;
};

// Creates, fills and commits a boundary of one loop and answers its key; an
// entity that cannot be created raises 5707.
CEntityKey CreateBoundaryFromLoop(CEntityDatabase& database, const FMsArray& loopPoints,
                                  const FGridC& loopGrid);
// Cuts every pass of the committed boundary into frags and answers their
// keys, ascending.
EntityList CreateBoundaryFragList(CEntityDatabase& database, CEntityKey boundaryKey);
// The same, answering the smallest frag key, or none when no frag was made.
CEntityKey CreateBoundaryFrags(CEntityDatabase& database, CEntityKey boundaryKey);
// A boundary at z = 0 over the box's XY extent, cut into frags; answers the
// smallest frag key. With circle set the loop is the circle of half the
// smaller extent about the box's centre, four arcs east, south, west, north.
CEntityKey CreateBoxBoundary(CEntityDatabase& database, const FloatBox& box, bool circle);
