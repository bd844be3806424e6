/*
 * Records toolpath order and grouping as passes are added, and stores them as one archive record.
 * Save and Load must keep the same block order: version, entity base, follow pairs, groups, group
 * links. Groups and links each start with a count, so changing one side alone misreads everything
 * after it.
 */
#include "Machining/Linker/FragAdjacency.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"

namespace {
constexpr std::int32_t kPairsOnlyVersion = 2;
constexpr std::size_t kLinkBytes = 8;   // the least a key and value take: 4 bytes each
constexpr std::size_t kGroupBytes = 4;  // the least an empty group takes: its count
}  // namespace

void CFragAdjacency::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    CEntityBase::Save(archive);
    WritePairList(archive, followPairs);
    WriteFragGroups(archive, fragGroups);
    WriteGroupLinks(archive, groupLinks);
}

void CFragAdjacency::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    // Checked before any other block is read, since the version decides which blocks follow.
    if (version != kPairsOnlyVersion && version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadEntityBase(*this);
    ReadPairList(archive, followPairs);
    // A version 2 record ends with the pairs, so reading on would consume bytes that are not its
    // own; groups and links keep what they held.
    if (version == kPairsOnlyVersion)
        return;
    ReadFragGroups(archive, fragGroups);
    ReadGroupLinks(archive, groupLinks);
}

void CFragAdjacency::AddToolpath(std::int32_t number)
{
    followPairs.emplace_back(number, -1);
    followPairs.emplace_back(-1, number);
    if (!fragGroups.empty())
        fragGroups.back().push_back(number);
}

void CFragAdjacency::Follow(std::int32_t next, std::int32_t previous)
{
    // After AddToolpath(0) and AddToolpath(1), Follow(1, 0) turns (1, -1) into (1, 0); a later
    // Follow(1, 5) finds no open end and appends (1, 5).
    for (auto& pair : followPairs)
        if (pair.first == next && pair.second == -1) {
            pair.second = previous;
            return;
        }
    followPairs.emplace_back(next, previous);
}

void WriteFragGroups(EntityArchive& archive, const std::vector<std::vector<std::int32_t>>& groups)
{
    archive.WriteCount(groups.size());
    for (const std::vector<std::int32_t>& group : groups)
        WriteIntArray(archive, group);
}

void ReadFragGroups(EntityArchive& archive, std::vector<std::vector<std::int32_t>>& groups)
{
    groups.resize(archive.ReadBoundedCount(kGroupBytes));
    for (std::vector<std::int32_t>& group : groups)
        ReadIntArray(archive, group);
}

void WriteGroupLinks(EntityArchive& archive, const std::map<std::int64_t, std::int64_t>& links)
{
    archive.WriteCount(links.size());
    for (const auto& [group, next] : links)
        archive.WriteValue(group).WriteValue(next);
}

// Keys and values are counts as far as their width goes: 4 bytes, unsigned,
// in the older project archives.
void ReadGroupLinks(EntityArchive& archive, std::map<std::int64_t, std::int64_t>& links)
{
    const std::size_t count = archive.ReadBoundedCount(kLinkBytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t group = 0, next = 0;
        archive.ReadCount(group).ReadCount(next);
        // A group key read twice keeps its last value, and links already in the map stay unless
        // overwritten.
        links[static_cast<std::int64_t>(group)] = static_cast<std::int64_t>(next);
    }
}
