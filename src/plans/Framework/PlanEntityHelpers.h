#pragma once
#include <cstdint>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityBase;
class CEntityDatabase;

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
