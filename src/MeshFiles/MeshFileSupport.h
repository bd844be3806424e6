#pragma once
#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/LiveWorkUnit.h"
#include "Core/ValueList.h"

class CEntityDatabase;
class CFileMapping;
struct FacetGroup;

// The entities one mesh load makes. Unless they are handed over, they are
// erased again, with the attributes and colour definitions made for them,
// when the holder goes: a load that fails or is cancelled leaves nothing
// unlisted behind. One thread.
class CMeshLoadEntities
{
public:
    explicit CMeshLoadEntities(CEntityDatabase& database) : m_database(database) {}
    ~CMeshLoadEntities();
    CMeshLoadEntities(const CMeshLoadEntities&) = delete;
    CMeshLoadEntities& operator=(const CMeshLoadEntities&) = delete;

    EntityList& Keys() { return m_keys; }
    // Adds every key made to output; the entities then stay.
    void HandOver(EntityList& output);

private:
    void EraseMade();

    CEntityDatabase& m_database;
    EntityList m_keys;
    bool m_handedOver = false;
};

// Makes one committed raw mesh (5038) of the vertices, in file order, and
// the primitives of group, and adds its key to keys. A failed creation
// raises 5707.
void MakeIndexedMeshEntity(CEntityDatabase& database, EntityList& keys,
                           std::vector<Cxyz<float>>&& vertices, FacetGroup&& group);

// Masks every floating-point trap of the thread for its life: the readers
// widen, narrow and scale numbers from the file, which may overflow or be
// NaNs, and check the results themselves. On every exit, a cancel among
// them, the status flags are cleared and the traps are as they were.
class CFloatingPointMask
{
public:
    CFloatingPointMask();
    ~CFloatingPointMask();
    CFloatingPointMask(const CFloatingPointMask&) = delete;
    CFloatingPointMask& operator=(const CFloatingPointMask&) = delete;

private:
    int m_traps;
};

// Progress of a mesh reader as the share of a total done so far, set every
// kStride steps: setting it is also the point where a cancel is taken, and
// setting it for each of millions of facets would cost more than reading
// them.
class CMeshProgress
{
public:
    static constexpr std::uint64_t kStride = 1024;

    CMeshProgress(LiveWorkUnit* workUnit, std::uint64_t total)
        : m_workUnit(workUnit), m_total(total)
    {
    }

    // Step index (from 0) is done, and done of the total with it.
    void Step(std::uint64_t index, std::uint64_t done)
    {
        if (m_workUnit && m_total > 0 && index % kStride == 0)
            m_workUnit->SetProgress(static_cast<float>(
                std::min(1.0, static_cast<double>(done) / static_cast<double>(m_total))));
    }

private:
    LiveWorkUnit* m_workUnit;
    std::uint64_t m_total;
};

// Writes all the bytes at the current position of a file opened for
// writing; a failed write raises the file exception of the system error.
void WriteFileBytes(const CFileMapping& file, std::string_view bytes);
// UTF-8 text as Latin-1 bytes, a character outside Latin-1 as "?".
std::string ToLatin1(std::string_view utf8);
