/*
 * Reads a text file of triangle meshes, checking the header first and then turning each block into
 * one indexed mesh entity. One cursor runs forward through the whole text, so the header must be
 * read before the first block, and each block starts where the last one stopped. The header's
 * block count is kept in the properties, and Load takes its loop limit from there. A failure in
 * any block fails the whole load.
 */
#include "MeshFiles/TRIFile.h"

#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Geometry/StripBuilder.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/MeshRecordPtr.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// The reals of a block's head: 12, then 19, none used.
constexpr int kHeadReals = 31;
// Just the third and fourth are used: the vertex count and the triangle count.
constexpr int kHeadIntegers = 5;
constexpr int kVertexReals = 8;
// The fewest bytes a number takes in the text: one digit and what ends it.
constexpr std::uint64_t kLeastNumberBytes = 2;

// An integer that the text holds: the integer reader takes the end of the
// data for an empty field, which would make a cut file read as zeros.
bool ReadPresentInteger(CTRIRecordPtr& cursor, std::int32_t& value)
{
    // Blanks go first, so that a text ending in spaces still counts as ended.
    cursor.SkipBlanks();
    return !cursor.AtEnd() && cursor.GetInteger(value);
}
}  // namespace

CTRIFile::CTRIFile(const CString& path)
    : CTextInputOutputFile(path), m_properties(std::make_unique<TRIFileProperties>(path))
{
}

// Expects a title line, '*' with the block count, then one '@' entry a block, numbered from 1 to
// that count. Title and count stay in the properties even when a later entry fails. A count of
// zero passes.
bool CTRIFile::ReadHeader(CTRIRecordPtr& cursor)
{
    TRIFileProperties& properties = *m_properties;
    cursor.ReadLine(properties.title);
    cursor.SkipBlanks();
    if (cursor.Current() != '*')
        return false;
    cursor.Advance();
    std::int32_t blocks = 0;
    if (!ReadPresentInteger(cursor, blocks) || blocks < 0)
        return false;
    properties.blockCount = blocks;
    for (std::int32_t entry = 0; entry < blocks; ++entry) {
        cursor.SkipBlanks();
        if (cursor.Current() != '@')
            return false;
        cursor.Advance();
        std::int32_t number = 0;
        if (!ReadPresentInteger(cursor, number) || number < 1 || number > blocks)
            return false;
    }
    return true;
}

bool CTRIFile::IsTRIFile()
{
    CTRIRecordPtr cursor(this);
    return ReadHeader(cursor);
}

bool CTRIFile::ReadBlock(CTRIRecordPtr& cursor, CEntityDatabase& database, EntityList& keys)
{
    std::int32_t number = 0;
    if (!ReadPresentInteger(cursor, number))
        return false;
    CString unused;
    cursor.SkipLineEnd();
    cursor.ReadLine(unused);
    cursor.SkipLineEnd();
    cursor.ReadLine(unused);
    std::int32_t head[kHeadIntegers] = {};
    for (std::int32_t& value : head)
        if (!ReadPresentInteger(cursor, value))
            return false;
    const std::int32_t vertexCount = head[2];
    const std::int32_t triangleCount = head[3];
    // A missing real is no error: the cursor stays put and the remaining turns read nothing. Only
    // a number that starts and cannot be read fails the block.
    for (int k = 0; k < kHeadReals; ++k) {
        double value = 0;
        cursor.SkipBlanks();
        if (cursor.AtNumberStart() && !cursor.GetReal(value))
            return false;
    }
    // The counts size the lists: the text left must hold what they promise.
    const std::uint64_t left = Size() - cursor.Consumed() + 1;
    // The signs are tested before the casts, which would make a negative count huge. 100 vertices
    // need at least 100 * 8 * 2 = 1600 bytes, 100 triangles 600. The 1 added to what is left
    // allows for a last number with nothing after it.
    if (vertexCount < 0 || triangleCount < 0 ||
        static_cast<std::uint64_t>(vertexCount) >
            std::uint64_t{StripBuilder::kMaxVertexIndex} + 1 ||
        static_cast<std::uint64_t>(vertexCount) * kVertexReals * kLeastNumberBytes > left ||
        static_cast<std::uint64_t>(triangleCount) * 3 * kLeastNumberBytes > left)
        return false;

    std::vector<Cxyz<float>> vertices;
    vertices.reserve(static_cast<std::size_t>(vertexCount));
    for (std::int32_t v = 0; v < vertexCount; ++v) {
        double values[kVertexReals];
        // All eight numbers must be there, though only the first three, the position, are kept.
        for (double& value : values)
            if (!cursor.ReadNumber(value))
                return false;
        Cxyz<float> vertex;
        if (!ToFiniteFloat(values[0], vertex.x) || !ToFiniteFloat(values[1], vertex.y) ||
            !ToFiniteFloat(values[2], vertex.z))
            return false;
        vertices.push_back(vertex);
    }
    FacetGroup group{{}, EmptyFloatRange()};
    {
        StripBuilder builder(group.indexWords, true);
        for (std::int32_t t = 0; t < triangleCount; ++t) {
            std::int32_t corner[3] = {};
            for (std::int32_t& c : corner)
                if (!ReadPresentInteger(cursor, c) || c < 1 || c > vertexCount)
                    return false;
            // The file counts vertices from 1, the builder from 0: corners 1 3 2 become 0 2 1.
            builder.AddTriangleAnyRotation(static_cast<std::uint32_t>(corner[0] - 1),
                                           static_cast<std::uint32_t>(corner[1] - 1),
                                           static_cast<std::uint32_t>(corner[2] - 1));
        }
        // The builder writes into the group's index words, so it is flushed and gone before the
        // group is moved away.
        builder.Flush();
    }
    MakeIndexedMeshEntity(database, keys, std::move(vertices), std::move(group));
    return true;
}

bool CTRIFile::Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit)
{
    CTRIRecordPtr cursor(this);
    if (!ReadHeader(cursor))
        return false;
    const CFloatingPointMask mask;
    CMeshLoadEntities made(database);
    const std::int32_t blocks = m_properties->blockCount;
    for (std::int32_t block = 0; block < blocks; ++block) {
        cursor.SkipBlanks();
        // Kept before the read moves the cursor, so the error gives the offset of the block's
        // start.
        const char* start = cursor.Position();
        if (!ReadBlock(cursor, database, made.Keys())) {
            AddTextError(start, kMsgTRIBadBlock, static_cast<int>(block + 1),
                         static_cast<unsigned long long>(start ? start - View() : 0));
            return false;
        }
        if (workUnit)
            workUnit->SetProgress(static_cast<float>(block + 1) / static_cast<float>(blocks));
    }
    // The caller's keys are touched only here, once every block has been read.
    made.HandOver(keys);
    return true;
}
