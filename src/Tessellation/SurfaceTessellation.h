#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Platform/CString.h"
#include "Tessellation/FullTriangulatedSurface.h"
#include "Tessellation/TriangulatedSurface.h"

class EvaSurface;

// A grid entry: the vertex (and parameter) index in bits 0 to 23, the point
// flag in bits 24 to 27 (1: the point exists), the cell code in bits 28 to 31
// (4: the cell whose lowest corner this is lies wholly inside the trims).
inline constexpr std::uint32_t kGridVertexMask = 0x00FFFFFF;
inline constexpr std::uint32_t kGridPointPresent = 1;
inline constexpr std::uint32_t kGridCellInside = 4;
inline constexpr std::uint32_t GridPointFlag(std::uint32_t entry)
{
    return (entry >> 24) & 0xF;
}
inline constexpr std::uint32_t GridCellCode(std::uint32_t entry)
{
    return entry >> 28;
}

// One grid of points, row after row: the entry of column i, row j at
// i + j * columns. A cell of columns i-1, i and rows j, j+1 is split along the
// diagonal from (i-1, j) to (i, j+1).
struct TriangleGridGroup
{
    std::vector<std::uint32_t> indices;
    FloatBox extents;  // of the complete cells
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

// Grids whose shape does not fit their entries, or whose entries lie past
// vertexCount, raise "Bad input data.": an archive may carry any of them.
void CheckGridGroup(const TriangleGridGroup& group, std::size_t vertexCount);
void CheckGridGroups(const std::vector<TriangleGridGroup>& groups, std::size_t vertexCount);
// Grows the box by the corners of every cell whose lowest entry carries cell
// code 4.
void ExtendBoxByGridGroup(FloatBox& box, const std::vector<Cxyz<float>>& vertices,
                          const TriangleGridGroup& group);

// No vertex: a triangle side with no neighbour across it.
inline constexpr std::uint32_t kNoApex = 0xFFFFFFFF;

// A triangle handed to the deviation measure: its vertices in order and, per
// side 1-2, 2-0 and 0-1, the vertex of the neighbouring triangle opposite
// that side, or kNoApex.
struct SMeasuredTriangle
{
    std::uint32_t vertex[3];
    std::uint32_t apex[3];
};

// The tessellation of an untrimmed surface (or of the full parameter
// rectangle of a trimmed one): model-space vertices, their parameters, and
// grids over them, with normals computed on demand. The unparametrised
// fillet kinds keep no parameters. Filled once, then only read, except that
// the normals are filled once on demand by their one writer.
class CTessUntrimmedSurface : public CTessAreaBase
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    explicit CTessUntrimmedSurface(std::int32_t typeNumber = kTypeTessUntrimmedSurface);

    void Save(EntityArchive& archive) override { WriteUntrimmedSurface(archive); }
    void Load(EntityArchive& archive) override { ReadUntrimmedSurface(archive); }
    void WriteUntrimmedSurface(EntityArchive& archive);
    // Version 2 only, else 5712; counts past the bytes left raise 5709.
    void ReadUntrimmedSurface(EntityArchive& archive);

    // Copies of the arguments in place of the geometry, then each grid's
    // extents from its complete cells, merged into the entity box.
    void SetData(const std::vector<Cxyz<float>>& newVertices,
                 const std::vector<std::pair<double, double>>& newParameters,
                 const std::vector<TriangleGridGroup>& newGroups, const ParameterRange& first,
                 const ParameterRange& second, CEntityKey newSourceKey, CEntityKey newWorkPlaneKey);

    // The largest distance (mm) of the measured triangles from the surface,
    // 0 when nothing was measured; beyond receives the samples past the
    // tolerance. Cells with a missing corner are skipped; grid entries or
    // facet indices past the vertices or parameters raise "Bad input data."
    // before anything is measured.
    virtual double MeasureDeviation(EvaSurface& surface, double tolerance, std::int64_t& beyond);
    // The normals at the parameter points through the surface's evaluator in
    // the work plane, once: later calls do nothing. An evaluator that cannot
    // be made raises as the factory does.
    virtual void ComputeNormals(CEntityKey normalsWorkPlaneKey);
    // The surface whose evaluator belongs to this tessellation.
    virtual CEntityKey GetSurfaceKey();
    // Every triangle the deviation measure takes, in measuring order.
    virtual void
    ForEachMeasuredTriangle(const std::function<void(const SMeasuredTriangle&)>& visit);

    // A copy mapped through the work plane: the vertices mapped, the
    // parameters, ranges and grids copied, extents recomputed; normals are
    // computed again on demand. A missing work plane raises 5718.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;

    std::vector<Cxyz<float>> vertices;
    bool hasNormals = false;
    std::vector<Cxyz<float>> normals;                   // unit, per parameter point
    std::vector<std::pair<double, double>> parameters;  // (u, v) per vertex
    ParameterRange uRange;
    ParameterRange vRange;
    std::vector<TriangleGridGroup> gridGroups;

protected:
    // The cells of the grids: all complete ones, or only those whose lowest
    // entry carries cell code 4.
    void ForEachGridTriangle(bool insideCellsOnly,
                             const std::function<void(const SMeasuredTriangle&)>& visit) const;
    void CheckMeasuredIndices() const;
};

// The fillet surfaces of rest finishing: grids without parameter points.
class CTessUnparametrizedUntrimmedSurfQuad : public CTessUntrimmedSurface
{
public:
    CTessUnparametrizedUntrimmedSurfQuad()
        : CTessUntrimmedSurface(kTypeTessUnparametrizedUntrimmedSurfQuad)
    {
    }
};

class CTessUnparametrizedUntrimmedSurfTria : public CTessUntrimmedSurface
{
public:
    CTessUnparametrizedUntrimmedSurfTria()
        : CTessUntrimmedSurface(kTypeTessUnparametrizedUntrimmedSurfTria)
    {
    }
};

// The tessellation of a trimmed surface: the grid cells wholly inside the
// trims, plus facets for the cells the trims cut, with the entities of the
// untrimmed area and the trimming p-curves it came from.
class CTessTrimmedSurface : public CTessUntrimmedSurface
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit CTessTrimmedSurface(std::int32_t typeNumber = kTypeTessTrimmedSurface);

    void Save(EntityArchive& archive) override { WriteTrimmedSurface(archive); }
    void Load(EntityArchive& archive) override { ReadTrimmedSurface(archive); }
    void WriteTrimmedSurface(EntityArchive& archive);
    void ReadTrimmedSurface(EntityArchive& archive);  // version 1 only, else 5712

    // The keys of the entity's colour list less one, never below 0.
    // Attributes that cannot be read raise 5718, of another class 5726.
    std::int32_t GetCount() override;
    // The source key of the untrimmed area's entity; an untrimmed area of 0
    // raises 5718.
    CEntityKey GetSurfaceKey() override;
    // Only inside cells of the grids, then every triangle of trimGroups.
    void
    ForEachMeasuredTriangle(const std::function<void(const SMeasuredTriangle&)>& visit) override;
    // firstTrimCurve when it is set, then every other trim curve.
    void CollectTrimCurveKeys(EntityList& keys) const;

    // The untrimmed steps, then the untrimmed area and trim groups copied
    // with their extents over the new vertices; the trim curves are not.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;

    std::vector<FacetGroup> trimGroups;
    CEntityKey untrimmedArea = kNoEntity;
    CEntityKey firstTrimCurve = kNoEntity;
    EntityList otherTrimCurves;
};

// A trimmed tessellation with failure details that are read and written
// unchanged.
class CTessBadTrimmedSurface : public CTessTrimmedSurface
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CTessBadTrimmedSurface() : CTessTrimmedSurface(kTypeTessBadTrimmedSurface) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712

    std::int32_t failureFirst = 0;
    std::int32_t failureSecond = 0;
    std::uint64_t failureValue = 0;
    std::int32_t failureThird = 0;
    CString failureText;
};
