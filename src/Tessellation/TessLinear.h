#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Tessellation/TessGeometryBase.h"

template <class T>
class MSet;

// The stored copy of a working grid, on the standard allocator.
GridC ToStoredGrid(const TGridC& grid);

// A tessellation made of passes: one point array shared by all passes and an
// ordered list of passes, each a grid of point codes walking through it.
// Placeholder: the older record of separate point and grid lists (version 2)
// is refused, and the transformation through a work plane is missing.
class CTessLinearBase : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    explicit CTessLinearBase(std::int32_t typeNumber) : CTessGeometryBase(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessLinearPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessLinearPart(archive); }

    void WriteTessLinearPart(EntityArchive& archive);
    void ReadTessLinearPart(EntityArchive& archive);

    // Installs the points and appends the grid as a further pass.
    void AppendPasses(const MsArray& newPoints, const GridC& pass);
    // Extends the box by the vertices of the first pass and the extremes of
    // its horizontal arcs.
    void ExtendBoxByFirstPass();
    // Cuts one pass into frags at the vertex signals of its codes, creating
    // and committing each one and adding its key to keys.
    void CreateFragsForPass(MSet<CEntityKey>& keys, std::size_t passIndex, bool reversed);

    MsArray points;
    std::vector<GridC> passes;
};

// The base of every toolpath kind: a linear tessellation with the toolpath's
// number within its plan's output and optional tool axes, one per point.
// Placeholder: the transform and offset copies and the geometry setters of
// the toolpath writers are missing.
class CTessToolpath : public CTessLinearBase
{
public:
    static constexpr std::int32_t kClassVersion = 5;

    explicit CTessToolpath(std::int32_t typeNumber) : CTessLinearBase(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessToolpathPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathPart(archive); }

    void WriteTessToolpathPart(EntityArchive& archive);
    // Versions 5 and 4 (without tool axes).
    void ReadTessToolpathPart(EntityArchive& archive);

    std::int32_t toolpathNumber = -1;
    MsArray toolAxes;  // empty for three-axis toolpaths
};
