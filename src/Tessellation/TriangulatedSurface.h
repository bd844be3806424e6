#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessGeometryBase.h"

// The common base of every triangulated area: it adds only the first part of
// their records.
class CTessAreaBase : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit CTessAreaBase(std::int32_t typeNumber) : CTessGeometryBase(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessAreaPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessAreaPart(archive); }

    void WriteTessAreaPart(EntityArchive& archive);
    void ReadTessAreaPart(EntityArchive& archive);  // version 1 only, else 5712
};

// The vertices mapped through the frame of the work plane under key, taken
// for reading for the call: x X + y Y + z Z + O in double, stored as float. A
// missing work plane raises 5718, another kind of entity 5726.
void MapVerticesThroughWorkPlane(CEntityDatabase* database, CEntityKey workPlaneKey,
                                 const Cxyz<float>* source, std::size_t count,
                                 std::vector<Cxyz<float>>& mapped);

// The facet model of one trimmed surface: vertices in the frame of its work
// plane and groups of facets indexing them, with what the triangulator
// found of its deviation from the surface. Filled once under a write
// reference, then only read.
class CTriangulatedSurface : public CTessAreaBase
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    explicit CTriangulatedSurface(std::int32_t typeNumber = kTypeTriangulatedSurface)
        : CTessAreaBase(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override { WriteTriangulatedSurface(archive); }
    void Load(EntityArchive& archive) override { ReadTriangulatedSurface(archive); }

    // The record bodies, which the variants call for their base part.
    void WriteTriangulatedSurface(EntityArchive& archive);
    // Versions 1 to 3: the plan key came with 2, the reversed flag with 3.
    void ReadTriangulatedSurface(EntityArchive& archive);

    // Makes this new entity the source mapped through the frame of the work
    // plane under workPlaneKey, keeping secondKey as its own work plane. The
    // tolerances and rotations mean nothing to facets; the copy keeps its
    // constructed deviation, count and reversed flag. The source must be a
    // triangulated surface (else std::bad_cast); a missing work plane raises
    // 5718, another kind of entity 5726. Held: this for writing and the
    // source for reading, by the caller.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;
    // Copies of the vertices mapped through the work plane's frame and of the
    // groups, then the boxes.
    void SetTransformedGeometry(const Cxyz<float>* sourceVertices, std::size_t vertexCount,
                                const FacetGroup* sourceGroups, std::size_t groupCount,
                                CEntityKey workPlaneKey);
    // Every group's box and the surface's box from the facets; vertices no
    // facet uses never widen a box, and without groups the box stays empty.
    void UpdateBounds();
    // The surface tessellation plan that made it: the one recorded, else the
    // first plan whose output lists this surface, else the first whose
    // "Geometry" source lists its source; none when no plan does. The
    // answer is not stored.
    CEntityKey FindTessellationPlan() const;

    std::vector<Cxyz<float>> vertices;
    std::vector<FacetGroup> facetGroups;
    CEntityKey tessellationPlanKey = kNoEntity;
    bool reversedOrientation = false;
    double measuredDeviation = 0.0;          // mm; -1 when no analysis ran
    std::int32_t samplesOutOfTolerance = 0;  // -1 when no analysis ran
};

// A triangulated surface that the triangulator marked as broken; its record
// wraps the triangulated surface's in a version of its own.
class CBadTriangulatedSurface : public CTriangulatedSurface
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CBadTriangulatedSurface() : CTriangulatedSurface(kTypeBadTriangulatedSurface) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // outer version 1 only, else 5712
};
