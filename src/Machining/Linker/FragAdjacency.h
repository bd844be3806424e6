#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityBase.h"
#include "Database/EntityHelpers.h"

class EntityArchive;

// Which toolpath follows which among the passes a machining plan wrote, and
// how the plan grouped them, by toolpath number (the toolpath's position in
// the plan's output). Filled by the plan that writes the passes, then only
// read. Locked like any entity.
class CFragAdjacency : public CEntityBase
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    CFragAdjacency() : CEntityBase(kTypeFragAdjacency) {}

    void Save(EntityArchive& archive) override;  // always version 3
    // Versions 2 (pairs only) and 3; any other raises 5712.
    void Load(EntityArchive& archive) override;

    // How a plan records its passes as it writes them: a new toolpath number
    // n has two open ends, (n, -1) and (-1, n), and joins the group started
    // last, if any.
    void AddToolpath(std::int32_t number);
    // Toolpath `next` follows `previous`: its open end (next, -1) is closed,
    // or, when none is left, a further pair is added. (-1, previous) stays.
    void Follow(std::int32_t next, std::int32_t previous);
    void StartGroup() { fragGroups.emplace_back(); }

    // (A, B): toolpath A follows toolpath B; -1 stands for none on either side.
    std::vector<std::pair<std::int32_t, std::int32_t>> followPairs;
    std::vector<std::vector<std::int32_t>> fragGroups;  // toolpath numbers in production order
    std::map<std::int64_t, std::int64_t> groupLinks;    // group index -> the group after it
};

// The blocks of the record after the follow pairs (WritePairList and
// ReadPairList, shared with the horizontal-area toolpath's pass pairs). Counts, link keys and
// values are written in 8 bytes and read in the stream's count width.
void WriteFragGroups(EntityArchive& archive, const std::vector<std::vector<std::int32_t>>& groups);
void ReadFragGroups(EntityArchive& archive, std::vector<std::vector<std::int32_t>>& groups);
void WriteGroupLinks(EntityArchive& archive, const std::map<std::int64_t, std::int64_t>& links);
void ReadGroupLinks(EntityArchive& archive, std::map<std::int64_t, std::int64_t>& links);
