#include "Tessellation/TessRawSurface.h"

#include "Database/EntityArchive.h"

void CTessRawSurface::WriteTessRawSurface(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessAreaPart(archive);
    WritePointVector(archive, vertices);
    WriteFacetGroups(archive, facetGroups);
}

void CTessRawSurface::ReadTessRawSurface(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, kClassVersion});
    ReadTessAreaPart(archive);
    ReadPointVector(archive, vertices);
    facetGroups.clear();
    if (version >= 2)
        ReadFacetGroups(archive, facetGroups);
}

void CTessRawSurface::TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                                    const CEntityKey& secondKey, double tolerance,
                                    double secondTolerance, const Quaternion& preRotation,
                                    const Quaternion& postRotation)
{
    this->workPlaneKey = secondKey;
    CTessGeometryBase::TransformFrom(source, workPlaneKey, secondKey, tolerance, secondTolerance,
                                     preRotation, postRotation);
    const auto& mesh = dynamic_cast<const CTessRawSurface&>(source);
    MapVerticesThroughWorkPlane(GetDatabase(), workPlaneKey, mesh.vertices.data(),
                                mesh.vertices.size(), vertices);
    facetGroups = mesh.facetGroups;
    RecomputeExtents();
}

void CTessRawSurface::SetMesh(const std::vector<Cxyz<float>>& newVertices, const FacetGroup& group)
{
    vertices = newVertices;
    facetGroups.push_back(group);
    RecomputeExtents();
}

void CTessRawSurface::RecomputeExtents()
{
    box = EmptyFloatRange();
    if (facetGroups.empty()) {
        for (const Cxyz<float>& p : vertices)
            box.Extend(p);
        return;
    }
    box = ComputeFacetGroupBoxes(facetGroups, vertices.data(), vertices.size());
}

void CTessStereoLithographySurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessRawSurface(archive);
}

void CTessStereoLithographySurface::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessRawSurface(archive);
}
