#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Tessellation/TriangulatedSurface.h"

// A facet model read from a triangle file or an outside kernel: vertices and
// groups of facets over them, or, without groups, the vertices taken three
// at a time. Filled once under a write reference, then only read.
class CTessRawSurface : public CTessAreaBase
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    explicit CTessRawSurface(std::int32_t typeNumber = kTypeTessRawSurface)
        : CTessAreaBase(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override { WriteTessRawSurface(archive); }
    void Load(EntityArchive& archive) override { ReadTessRawSurface(archive); }

    void WriteTessRawSurface(EntityArchive& archive);
    // Versions 1 (vertices only, no groups) and 2, else 5712.
    void ReadTessRawSurface(EntityArchive& archive);

    // A copy of the source mesh mapped through the work plane under
    // workPlaneKey, keeping secondKey as its own work plane and no source key;
    // the tolerances and rotations mean nothing to meshes. The source must be
    // a raw mesh (else std::bad_cast); a missing work plane raises 5718,
    // another kind of entity 5726.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;
    // Takes a copy of the vertices in place of its own, appends the group.
    void SetMesh(const std::vector<Cxyz<float>>& newVertices, const FacetGroup& group);
    // Without groups the box of every vertex; else each group's box from its
    // facets and the union of those that hold any.
    void RecomputeExtents();

    std::vector<Cxyz<float>> vertices;
    std::vector<FacetGroup> facetGroups;
};

// Stereolithography data: a raw mesh whose record is wrapped in a version of
// its own.
class CTessStereoLithographySurface : public CTessRawSurface
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CTessStereoLithographySurface() : CTessRawSurface(kTypeTessStereoLithographySurface) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // outer version 1 only, else 5712
};
