#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Tessellation/TessLinear.h"

class CEntityDatabase;
class FGridC;
class FMsArray;
class TGridC;
class TMsArray;
struct FloatBox;

// Points read through a rotation, for boundaries drawn in a rotated frame:
// each point, its height first replaced when overrideHeight is set, is
// turned by the quaternion (w exactly 1 turns nothing).
struct SRotatedPointSource
{
    Cxyz<float> Point(std::uint64_t index) const;

    const FMsArray& points;
    Quaternion rotation{0, 0, 0, 1};
    bool overrideHeight = false;
    double height = 0;
};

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
    // closed loop ends in one extra position one past its last point. A
    // boundary that has passes already, or a grid without positions, raises
    // 5717 and is left as it was.
    void AppendLoop(const FMsArray& loopPoints, const FGridC& loopGrid);
    void AppendTypedLoop(const TMsArray& loopPoints, const TGridC& loopGrid);
    // The same with points read through the source's rotation, also for
    // the closing test.
    void AppendRotatedLoop(const SRotatedPointSource& loopPoints, const FGridC& loopGrid);

    // The toolpath's image of the walk, with the source's edge type; the
    // source must be a boundary (else 5726).
    void TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                           const CEntityKey& workPlaneKey, double tolerance,
                           double verticalTolerance, const Quaternion& preRotation,
                           const Quaternion& postRotation) override;

    // The edge-type flag: true reads as perpendicular, false as parallel.
    bool perpendicular = true;

private:
    template <class PointReader>
    void FillLoop(const PointReader& readPoint, const FGridC& loopGrid);
};

// Creates, fills and commits a boundary of one loop and answers its key; an
// entity that cannot be created raises 5707.
CEntityKey CreateBoundaryFromLoop(CEntityDatabase& database, const FMsArray& loopPoints,
                                  const FGridC& loopGrid);
CEntityKey CreateBoundaryFromTypedLoop(CEntityDatabase& database, const TMsArray& loopPoints,
                                       const TGridC& loopGrid);
CEntityKey CreateRotatedBoundary(CEntityDatabase& database, const SRotatedPointSource& loopPoints,
                                 const FGridC& loopGrid);
// CreateBoundaryFromLoop, then its frags; answers the smallest frag key.
CEntityKey CreateBoundaryFragFromLoop(CEntityDatabase& database, const FMsArray& loopPoints,
                                      const FGridC& loopGrid);
// A boundary of the first pass of a tessellated curve (or any linear
// tessellation) turned by the rotation, named as the curve; answers its
// smallest frag key. A source without passes answers 0 and makes nothing;
// a key that is no linear tessellation raises 5718 or 5726.
CEntityKey ConvertLinearToBoundary(CEntityDatabase& database, CEntityKey sourceKey,
                                   const Quaternion& rotation);
// A boundary of the frag's segments in its own direction, turned by the
// rotation and named "Toolpath": its vertices and the centres of its
// horizontal arcs, marked by their sense as walked. Answers its smallest frag
// key, or 0, making nothing, for an open frag of fewer than 2 positions or a
// closed one of fewer than 4. A key without a frag evaluator raises 5715.
CEntityKey ConvertFragToBoundary(CEntityDatabase& database, CEntityKey fragKey,
                                 const Quaternion& rotation);

// Cuts every pass of the committed boundary into frags and answers their
// keys, ascending.
EntityList CreateBoundaryFragList(CEntityDatabase& database, CEntityKey boundaryKey);
// The same, answering the smallest frag key, or none when no frag was made.
CEntityKey CreateBoundaryFrags(CEntityDatabase& database, CEntityKey boundaryKey);
// A boundary at z = 0 over the box's XY extent, cut into frags; answers the
// smallest frag key. With circle set the loop is the circle of half the
// smaller extent about the box's centre, four arcs east, south, west, north.
CEntityKey CreateBoxBoundary(CEntityDatabase& database, const FloatBox& box, bool circle);
