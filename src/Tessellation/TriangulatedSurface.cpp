#include "Tessellation/TriangulatedSurface.h"

#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessWorkPlane.h"

void MapVerticesThroughWorkPlane(CEntityDatabase* database, CEntityKey workPlaneKey,
                                 const Cxyz<float>* source, std::size_t count,
                                 std::vector<Cxyz<float>>& mapped)
{
    const CEntityHolderR<CTessWorkPlane> workPlane(database, workPlaneKey);
    mapped.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Cxyz<float>& p = source[i];
        const Cxyz<double> m = workPlane->TransformPoint({p.x, p.y, p.z});
        mapped[i] = {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z)};
    }
}

void CTessAreaBase::WriteTessAreaPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
}

void CTessAreaBase::ReadTessAreaPart(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessGeometryPart(archive);
}

void CTriangulatedSurface::WriteTriangulatedSurface(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessAreaPart(archive);
    WritePointVector(archive, vertices);
    WriteFacetGroups(archive, facetGroups);
    archive.WriteValue(measuredDeviation).WriteValue(samplesOutOfTolerance);
    archive.WriteKey(tessellationPlanKey);
    archive.WriteValue(static_cast<std::int32_t>(reversedOrientation ? 1 : 0));
}

void CTriangulatedSurface::ReadTriangulatedSurface(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    ReadTessAreaPart(archive);
    ReadPointVector(archive, vertices);
    ReadFacetGroups(archive, facetGroups);
    archive.ReadValue(measuredDeviation).ReadValue(samplesOutOfTolerance);
    tessellationPlanKey = kNoEntity;
    reversedOrientation = false;
    if (version >= 2)
        archive.ReadKey(tessellationPlanKey);
    if (version >= 3) {
        std::int32_t reversed = 0;
        archive.ReadValue(reversed);
        reversedOrientation = reversed != 0;
    }
}

void CTriangulatedSurface::TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                                         const CEntityKey& secondKey, double tolerance,
                                         double secondTolerance, const Quaternion& preRotation,
                                         const Quaternion& postRotation)
{
    CTessGeometryBase::TransformFrom(source, workPlaneKey, secondKey, tolerance, secondTolerance,
                                     preRotation, postRotation);
    const auto& surface = dynamic_cast<const CTriangulatedSurface&>(source);
    sourceKey = surface.sourceKey;
    this->workPlaneKey = secondKey;
    SetTransformedGeometry(surface.vertices.data(), surface.vertices.size(),
                           surface.facetGroups.data(), surface.facetGroups.size(), workPlaneKey);
    tessellationPlanKey = surface.tessellationPlanKey;
}

void CTriangulatedSurface::SetTransformedGeometry(const Cxyz<float>* sourceVertices,
                                                  std::size_t vertexCount,
                                                  const FacetGroup* sourceGroups,
                                                  std::size_t groupCount, CEntityKey workPlaneKey)
{
    MapVerticesThroughWorkPlane(GetDatabase(), workPlaneKey, sourceVertices, vertexCount, vertices);
    facetGroups.assign(sourceGroups, sourceGroups + groupCount);
    UpdateBounds();
}

void CTriangulatedSurface::UpdateBounds()
{
    box = ComputeFacetGroupBoxes(facetGroups, vertices.data(), vertices.size());
}

void CBadTriangulatedSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTriangulatedSurface(archive);
}

void CBadTriangulatedSurface::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTriangulatedSurface(archive);
}
