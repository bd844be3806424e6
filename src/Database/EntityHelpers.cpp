/*
 * Reads and writes the plain arrays that entities save, and removes the entities of a failed load.
 * The array functions share one layout, a count followed by the elements in order, so each reader
 * must match its writer in element type and sequence. They return the archive so that calls can be
 * chained.
 */
#include "Database/EntityHelpers.h"

#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"

namespace {
template <class T> EntityArchive& WriteArray(EntityArchive& archive, const std::vector<T>& values)
{
    archive.WriteCount(values.size());
    for (const T value : values)
        archive.WriteValue(value);
    return archive;
}

template <class T> EntityArchive& ReadArray(EntityArchive& archive, std::vector<T>& values)
{
    // The element size lets the count be checked against the stream before memory is taken; what
    // the vector held before is discarded.
    values.assign(archive.ReadBoundedCount(sizeof(T)), T{});
    for (T& value : values)
        archive.ReadValue(value);
    return archive;
}
}  // namespace

EntityArchive& WriteRealArray(EntityArchive& archive, const std::vector<double>& values)
{
    return WriteArray(archive, values);
}

EntityArchive& ReadRealArray(EntityArchive& archive, std::vector<double>& values)
{
    return ReadArray(archive, values);
}

EntityArchive& WriteIntArray(EntityArchive& archive, const std::vector<std::int32_t>& values)
{
    return WriteArray(archive, values);
}

EntityArchive& ReadIntArray(EntityArchive& archive, std::vector<std::int32_t>& values)
{
    return ReadArray(archive, values);
}

EntityArchive& WritePairList(EntityArchive& archive,
                             const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs)
{
    archive.WriteCount(pairs.size());
    for (const auto& [first, second] : pairs)
        archive.WriteValue(first).WriteValue(second);
    return archive;
}

EntityArchive& ReadPairList(EntityArchive& archive,
                            std::vector<std::pair<std::int32_t, std::int32_t>>& pairs)
{
    // One pair takes 8 bytes, so the bound is set per pair and not per number.
    pairs.resize(archive.ReadBoundedCount(2 * sizeof(std::int32_t)));
    for (auto& [first, second] : pairs)
        archive.ReadValue(first).ReadValue(second);
    return archive;
}

void IntArraySetAt(std::vector<std::int32_t>& values, std::size_t index, std::int32_t value)
{
    // With two values held, setting index 5 grows the array to six, and indexes 2 to 4 read as
    // zero.
    if (index >= values.size())
        values.resize(index + 1, 0);
    values[index] = value;
}

void EraseEntitiesWithAttributes(CEntityDatabase& database, const std::vector<CEntityKey>& keys)
{
    CEntityStore& store = database.GetEntityStore();
    std::vector<CEntityKey> erased;
    for (const CEntityKey key : keys) {
        const std::int32_t type = store.GetEntityType(key);
        const CEntityKey attributes = store.GetAttributesKey(key);
        erased.push_back(key);
        // The unknown type is ruled out first, because GetTypeAttributes makes a set on first
        // request. Shared attributes are spared since other entities of the type use them.
        if (type != kTypeUnknownEntity && attributes != kNoEntity &&
            attributes != database.GetTypeAttributes(type))
            erased.push_back(attributes);
    }
    store.EraseEntities(erased);
}
