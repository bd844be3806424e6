#include "Tessellation/FullTriangulatedSurface.h"

#include "Database/EntityArchive.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
// The least a stored grid takes: its version and a code count. A curve
// record holds at least its grid count.
constexpr std::size_t kMinGridBytes = 4 + 4;
constexpr std::size_t kMinCurveBytes = 4;
}  // namespace

void WriteParameterRange(EntityArchive& archive, const ParameterRange& range)
{
    archive.WriteValue(range.first).WriteValue(range.second);
}

void ReadParameterRange(EntityArchive& archive, ParameterRange& range)
{
    archive.ReadValue(range.first).ReadValue(range.second);
}

ParameterRange EmptyParameterRange()
{
    const FloatBox empty = EmptyFloatRange();
    return {empty.xmin, empty.xmax};
}

CFullTriangulatedSurface::CFullTriangulatedSurface()
    : CTriangulatedSurface(kTypeFullTriangulatedSurface), uRange(EmptyParameterRange()),
      vRange(EmptyParameterRange())
{
}

void CFullTriangulatedSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTriangulatedSurface(archive);
    WritePairVector(archive, vertexParameters);
    WriteParameterRange(archive, uRange);
    WriteParameterRange(archive, vRange);
    archive.WriteValue(static_cast<std::int32_t>(hasClass2Facets ? 1 : 0));
    WriteFacetGroups(archive, untrimmedFacetGroups);
    WriteFacetGroups(archive, class2FacetGroups);
    WriteFacetGroups(archive, class0FacetGroups);
    WriteTrimCurveGrids(archive, trimCurveGrids);
    archive.WriteKey(planKey);
}

void CFullTriangulatedSurface::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, kClassVersion});
    ReadTriangulatedSurface(archive);
    ReadPairVector(archive, vertexParameters);
    ReadParameterRange(archive, uRange);
    ReadParameterRange(archive, vRange);
    std::int32_t class2 = 0;
    archive.ReadValue(class2);
    hasClass2Facets = class2 != 0;
    ReadFacetGroups(archive, untrimmedFacetGroups);
    ReadFacetGroups(archive, class2FacetGroups);
    ReadFacetGroups(archive, class0FacetGroups);
    ReadTrimCurveGrids(archive, trimCurveGrids);
    planKey = kNoEntity;
    if (version >= 2)
        archive.ReadKey(planKey);
}

void WriteTrimCurveGrids(EntityArchive& archive, const std::vector<TrimCurveGrids>& curves)
{
    archive.WriteCount(curves.size());
    for (const TrimCurveGrids& curve : curves) {
        archive.WriteCount(curve.size());
        for (const GridC& grid : curve)
            grid.Write(archive);
    }
}

void ReadTrimCurveGrids(EntityArchive& archive, std::vector<TrimCurveGrids>& curves)
{
    curves.clear();
    curves.resize(archive.ReadBoundedCount(kMinCurveBytes));
    for (TrimCurveGrids& curve : curves) {
        curve.resize(archive.ReadBoundedCount(kMinGridBytes));
        for (GridC& grid : curve)
            grid.Read(archive);
    }
}

void CUntrimmedTriangulatedSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    if (fullSurfaceKey != kNoEntity)
        keys.Add(fullSurfaceKey);
}

void CUntrimmedTriangulatedSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    archive.WriteKey(fullSurfaceKey);
}

void CUntrimmedTriangulatedSurface::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessGeometryPart(archive);
    archive.ReadKey(fullSurfaceKey);
}

void CTriangulatedSurfacePCurve::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    if (fullSurfaceKey != kNoEntity)
        keys.Add(fullSurfaceKey);
}

void CTriangulatedSurfacePCurve::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    archive.WriteKey(fullSurfaceKey);
    archive.WriteValue(curveIndex);
}

void CTriangulatedSurfacePCurve::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessGeometryPart(archive);
    archive.ReadKey(fullSurfaceKey);
    archive.ReadValue(curveIndex);
}
