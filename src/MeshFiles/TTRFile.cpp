#include "MeshFiles/TTRFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Geometry/StripBuilder.h"
#include "IGES/IGESRecordPtr.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessGeometryBase.h"

static_assert(std::endian::native == std::endian::little,
              "TTR values are read as they stand in memory");

namespace {
constexpr std::size_t kTitleBytes = 80;
constexpr std::uint64_t kHeaderBytes = 120;
constexpr char kMagic[] = "BRTR";
constexpr std::uint64_t kTriangleBytes = 36;
constexpr int kBoxValues = 6;
}  // namespace

CTTRRecordPtr::CTTRRecordPtr(CInputOutputFile* file)
{
    if (file->View() && file->Size() > 0)
        AddSpan(file->View(), file->View() + file->Size() - 1);
}

bool CTTRRecordPtr::ReadTitle(CString& title)
{
    char bytes[kTitleBytes];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    title.clear();
    for (std::size_t i = 0; i < kTitleBytes && bytes[i] != '\0'; ++i)
        AppendLatin1(title, bytes[i]);
    return true;
}

CTTRFile::CTTRFile(const CString& path)
    : CInputOutputFile(path), m_properties(std::make_unique<TTRFileProperties>(path))
{
}

bool CTTRFile::ReadHeader(CTTRRecordPtr& cursor)
{
    if (!View() || Size() <= kHeaderBytes)
        return false;
    if (!cursor.ReadTitle(m_properties->title))
        return false;
    char magic[4];
    std::int32_t zero[2] = {1, 1};
    float box[kBoxValues];
    return cursor.ReadBytes(magic, sizeof magic) && std::memcmp(magic, kMagic, 4) == 0 &&
           cursor.ReadInt32(m_properties->triangleCount) && cursor.ReadInt32(zero[0]) &&
           cursor.ReadInt32(zero[1]) && zero[0] == 0 && zero[1] == 0 &&
           cursor.ReadBytes(box, sizeof box);
}

bool CTTRFile::IsTTRFile()
{
    CTTRRecordPtr cursor(this);
    return ReadHeader(cursor);
}

bool CTTRFile::ReadTriangles(CTTRRecordPtr& cursor, CEntityDatabase& database, EntityList& keys,
                             std::int32_t count, LiveWorkUnit* workUnit)
{
    const std::uint64_t offset = Size() - cursor.BytesLeft();
    const auto fail = [&] {
        AddError(kMsgTTRBadTriangles, static_cast<unsigned long long>(offset));
        return false;
    };
    // The count sizes the list: the bytes left must hold what it promises.
    if (count < 0 || kTriangleBytes * static_cast<std::uint64_t>(count) > cursor.BytesLeft() ||
        3 * static_cast<std::uint64_t>(count) > std::uint64_t{StripBuilder::kMaxVertexIndex} + 1)
        return fail();
    const std::size_t vertexCount = 3 * static_cast<std::size_t>(count);
    std::vector<Cxyz<float>> vertices(vertexCount);
    CMeshProgress progress(workUnit, vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        float xyz[3];
        if (!cursor.ReadBytes(xyz, sizeof xyz))
            return fail();
        // A NaN would reach every later comparison of the mesh.
        for (const float value : xyz)
            if (!std::isfinite(value))
                return fail();
        vertices[v] = {xyz[0], xyz[1], xyz[2]};
        progress.Step(v, v + 1);
    }
    FacetGroup group{{}, EmptyFloatRange()};
    {
        StripBuilder builder(group.indexWords, true);
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(count); ++k)
            builder.AddTriangleAnyRotation(3 * k, 3 * k + 1, 3 * k + 2);
        builder.Flush();
    }
    MakeIndexedMeshEntity(database, keys, std::move(vertices), std::move(group));
    return true;
}

bool CTTRFile::Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit)
{
    CTTRRecordPtr cursor(this);
    return ReadHeader(cursor) &&
           ReadTriangles(cursor, database, keys, m_properties->triangleCount, workUnit);
}
