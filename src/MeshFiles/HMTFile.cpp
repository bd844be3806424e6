/*
 * Reads a binary file of indexed triangle meshes and makes one entity per block. ReadHeader comes
 * first, because it sets the byte order and precision on the cursor that every later read depends
 * on. Load then calls ReadBlock for one block after another, collecting the new entities in a
 * temporary holder that is handed to the caller only when all blocks have been read. IsHMTFile
 * runs the header step alone.
 */
#include "MeshFiles/HMTFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Geometry/StripBuilder.h"
#include "IGES/IGESRecordPtr.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/MeshRecordPtr.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
constexpr std::uint16_t kMark = 1000;
constexpr std::uint16_t kSwappedMark = 59395;  // 1000 with its bytes swapped
constexpr std::size_t kLongestTitle = 81;
// Up to this many triangles a block's indices are 16 bits wide.
constexpr std::int32_t kMostShortIndexTriangles = 32767;

template <class T> T Swapped(T value)
{
    // Going through a byte array lets the same code reverse integers, floats and doubles.
    auto bytes = std::bit_cast<std::array<unsigned char, sizeof(T)>>(value);
    std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
}

bool IsTitleCharacter(char c)
{
    // Where char is signed, bytes from 128 up would compare as negative and be refused without
    // this cast.
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 || c == '\r' || c == '\n';
}
}  // namespace

CHMTRecordPtr::CHMTRecordPtr(CInputOutputFile* file)
    : m_start(file->View()), m_size(file->View() ? file->Size() : 0)
{
    // AddSpan takes the address of the last byte, not one past it, so an empty or unmapped file
    // must not reach it.
    if (m_size > 0)
        AddSpan(file->View(), file->View() + m_size - 1);
}

std::uint64_t CHMTRecordPtr::Offset() const
{
    return m_size - BytesLeft();
}

bool CHMTRecordPtr::ReadTitle(CString& title)
{
    title.clear();
    std::size_t length = 0;
    for (;;) {
        std::uint8_t byte = 0;
        if (!ReadByte(byte))
            return false;
        const auto c = static_cast<char>(byte);
        if (c == '\0')
            return true;
        // The count rises before the comparison: 81 characters pass and an 82nd fails. On failure
        // the title keeps what was read so far.
        if (!IsTitleCharacter(c) || ++length > kLongestTitle)
            return false;
        AppendLatin1(title, c);
    }
}

// Leaves value untouched when too few bytes remain; otherwise the bytes are reversed if the file's
// order is not the machine's.
template <class T> static bool ReadOrdered(CHMTRecordPtr& cursor, T& value)
{
    T read{};
    if (!cursor.ReadBytes(&read, sizeof read))
        return false;
    value = cursor.nativeOrder ? read : Swapped(read);
    return true;
}

bool CHMTRecordPtr::ReadUnsigned16(std::uint16_t& value)
{
    return ReadOrdered(*this, value);
}

bool CHMTRecordPtr::ReadInt16(std::int16_t& value)
{
    return ReadOrdered(*this, value);
}

bool CHMTRecordPtr::ReadInt32(std::int32_t& value)
{
    return ReadOrdered(*this, value);
}

bool CHMTRecordPtr::ReadValue(float& value)
{
    if (doublePrecision) {
        double read = 0;
        return ReadOrdered(*this, read) && ToFiniteFloat(read, value);
    }
    float read = 0;
    // The finiteness test runs on the value after any byte swap, since the raw bytes of a swapped
    // float mean nothing.
    if (!ReadOrdered(*this, read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

CHMTFile::CHMTFile(const CString& path)
    : CInputOutputFile(path), m_properties(std::make_unique<HMTFileProperties>(path))
{
}

bool CHMTFile::ReadHeader(CHMTRecordPtr& cursor)
{
    HMTFileProperties& properties = *m_properties;
    if (!cursor.ReadTitle(properties.title))
        return false;
    std::uint16_t mark = 0;
    // The order is not known yet, so the mark is read unswapped and its value decides: 1000
    // (0x03E8) means native order, while 59395 (0xE803) makes every later read swap.
    cursor.nativeOrder = true;
    if (!cursor.ReadUnsigned16(mark) || (mark != kMark && mark != kSwappedMark))
        return false;
    cursor.nativeOrder = mark == kMark;
    properties.nativeOrder = cursor.nativeOrder;
    std::int32_t precision = 0;
    if (!cursor.ReadInt32(precision))
        return false;
    // Zero selects doubles; any other value selects floats.
    cursor.doublePrecision = precision == 0;
    properties.doublePrecision = cursor.doublePrecision;
    return cursor.ReadInt32(properties.blockCount) &&
           cursor.ReadInt32(properties.furtherValues[0]) &&
           cursor.ReadInt32(properties.furtherValues[1]);
}

// Uses a cursor of its own, so a later Load still starts at the first byte. The header fields it
// reads are stored in the properties, even if a later one fails.
bool CHMTFile::IsHMTFile()
{
    CHMTRecordPtr cursor(this);
    return ReadHeader(cursor);
}

bool CHMTFile::ReadBlock(CHMTRecordPtr& cursor, CEntityDatabase& database, EntityList& keys)
{
    std::int32_t normals = 0, vertexCount = 0, triangleCount = 0;
    if (!cursor.ReadInt32(normals) || !cursor.ReadInt32(vertexCount) ||
        !cursor.ReadInt32(triangleCount) || vertexCount < 0 || triangleCount < 0)
        return false;
    const bool longIndices = triangleCount > kMostShortIndexTriangles;
    const std::uint64_t valueBytes = cursor.doublePrecision ? 8 : 4;
    // With normals a vertex holds six values, otherwise three. For example, 100 float vertices
    // with normals and 50 triangles need 24 * 100 + 6 * 50 + 2 = 2702 bytes, the last two being
    // the end mark. The 64-bit arithmetic cannot overflow, as both counts are non-negative 32-bit
    // values.
    const std::uint64_t vertexBytes = (normals != 0 ? 6 : 3) * valueBytes;
    const std::uint64_t triangleBytes = 3 * (longIndices ? 4 : 2);
    // The counts size the lists: the bytes left must hold what they promise.
    const std::uint64_t needed = vertexBytes * static_cast<std::uint64_t>(vertexCount) +
                                 triangleBytes * static_cast<std::uint64_t>(triangleCount) + 2;
    // The highest index is one less than the vertex count, hence the + 1 on the builder's limit.
    // Both tests must precede the allocation below, which trusts the count.
    if (needed > cursor.BytesLeft() ||
        static_cast<std::uint64_t>(vertexCount) > std::uint64_t{StripBuilder::kMaxVertexIndex} + 1)
        return false;

    std::vector<Cxyz<float>> vertices(static_cast<std::size_t>(vertexCount));
    for (Cxyz<float>& v : vertices) {
        float unused = 0;
        if (!cursor.ReadValue(v.x) || !cursor.ReadValue(v.y) || !cursor.ReadValue(v.z))
            return false;
        // Normals are read only to move past them, yet one that is not finite still fails the
        // block.
        if (normals != 0 &&
            (!cursor.ReadValue(unused) || !cursor.ReadValue(unused) || !cursor.ReadValue(unused)))
            return false;
    }
    FacetGroup group{{}, EmptyFloatRange()};
    {
        // The builder writes into group.indexWords, so the inner scope ends it before group is
        // moved away.
        StripBuilder builder(group.indexWords, true);
        const auto readIndex = [&](std::uint32_t& index) {
            std::int32_t value = 0;
            if (longIndices) {
                if (!cursor.ReadInt32(value))
                    return false;
            } else {
                std::int16_t shortValue = 0;
                if (!cursor.ReadInt16(shortValue))
                    return false;
                value = shortValue;
            }
            // Short indices are signed: a stored 40000 arrives as -25536 and is refused here. In a
            // block without vertices every index fails.
            if (value < 0 || value >= vertexCount)
                return false;
            index = static_cast<std::uint32_t>(value);
            return true;
        };
        for (std::int32_t t = 0; t < triangleCount; ++t) {
            std::uint32_t a = 0, b = 0, c = 0;
            if (!readIndex(a) || !readIndex(b) || !readIndex(c))
                return false;
            builder.AddTriangleAnyRotation(a, b, c);
        }
        builder.Flush();
    }
    std::uint16_t endMark = 0;
    // Unlike the header's mark, this one is read in the file's known order, so only 1000 is
    // accepted.
    if (!cursor.ReadUnsigned16(endMark) || endMark != kMark)
        return false;
    // Reached only after the whole block has passed, so a failing block adds no entity of its own.
    MakeIndexedMeshEntity(database, keys, std::move(vertices), std::move(group));
    return true;
}

bool CHMTFile::Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit)
{
    CHMTRecordPtr cursor(this);
    if (!ReadHeader(cursor))
        return false;
    const std::int32_t blocks = m_properties->blockCount;
    // Owns the entities until HandOver; an early return leaves the caller's keys unchanged.
    CMeshLoadEntities made(database);
    // A block count of zero or less runs no pass, and the load succeeds without a mesh.
    for (std::int32_t block = 0; block < blocks; ++block) {
        // Taken before ReadBlock moves the cursor, so the message gives the start of the failing
        // block, not the place where reading stopped.
        const std::uint64_t offset = cursor.Offset();
        if (!ReadBlock(cursor, database, made.Keys())) {
            AddError(kMsgHMTBadBlock, static_cast<int>(block + 1),
                     static_cast<unsigned long long>(offset));
            return false;
        }
        // Counts finished blocks: after the first of four the progress is 0.25, after the last 1.
        if (workUnit)
            workUnit->SetProgress(static_cast<float>(block + 1) / static_cast<float>(blocks));
    }
    made.HandOver(keys);
    return true;
}
