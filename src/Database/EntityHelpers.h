#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityBase;
class CEntityDatabase;
class EntityArchive;

inline constexpr std::int32_t kTypeDrillingCyclePlan = 5222;
inline constexpr std::int32_t kParameterDrillingCycleType = 7548;

// The icon that the tree and list views show for the entity under key: plans
// show the icon of their resolved type, drilling cycles that of their cycle
// type; 0 for a key or type without one. entity gives the database.
std::int32_t GetEntityImageIndex(const CEntityBase& entity, CEntityKey key);
// The icon of a drilling cycle plan, from its DrillingCycleType parameter.
std::int32_t GetDrillingCycleImageIndex(const CEntityBase& entity, CEntityKey key);
// Cycle types 0 to 8 have icons of their own; anything else, or no value,
// shows the general drilling icon.
std::int32_t DrillingCycleImageIndex(std::optional<std::int32_t> cycleType);

// Records where loaded geometry came from: a new, committed source entity
// holding the reader's three texts and the file unit's length in millimetres.
// key receives the new key; raises 5707 when the entity cannot be made.
CEntityKey CreateSourceEntity(CEntityKey& key, CEntityDatabase& database, const CString& text1,
                              const CString& text2, const CString& text3, float scale);

// Arrays are written with an 8-byte count and read with the stream's count
// width; a count that the stream cannot hold raises 5709 before any sizing.
EntityArchive& WriteRealArray(EntityArchive& archive, const std::vector<double>& values);
EntityArchive& ReadRealArray(EntityArchive& archive, std::vector<double>& values);
EntityArchive& WriteIntArray(EntityArchive& archive, const std::vector<std::int32_t>& values);
EntityArchive& ReadIntArray(EntityArchive& archive, std::vector<std::int32_t>& values);

// Stores value at index, first growing the array with zeros to reach it.
void IntArraySetAt(std::vector<std::int32_t>& values, std::size_t index, std::int32_t value);
