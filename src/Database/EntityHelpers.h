#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"

class CEntityDatabase;
class EntityArchive;

// Arrays are written with an 8-byte count and read with the stream's count
// width; a count that the stream cannot hold raises 5709 before any sizing.
EntityArchive& WriteRealArray(EntityArchive& archive, const std::vector<double>& values);
EntityArchive& ReadRealArray(EntityArchive& archive, std::vector<double>& values);
EntityArchive& WriteIntArray(EntityArchive& archive, const std::vector<std::int32_t>& values);
EntityArchive& ReadIntArray(EntityArchive& archive, std::vector<std::int32_t>& values);
// Pairs of int32, first then second, after the count: the follow pairs of a
// frag adjacency and the pass pairs of a horizontal-area toolpath.
EntityArchive& WritePairList(EntityArchive& archive,
                             const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs);
EntityArchive& ReadPairList(EntityArchive& archive,
                            std::vector<std::pair<std::int32_t, std::int32_t>>& pairs);

// Stores value at index, first growing the array with zeros to reach it.
void IntArraySetAt(std::vector<std::int32_t>& values, std::size_t index, std::int32_t value);

// Erases the entities of a load that did not go through, and the attributes
// each was given of its own (not its type's shared ones).
void EraseEntitiesWithAttributes(CEntityDatabase& database, const std::vector<CEntityKey>& keys);
