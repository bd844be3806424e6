#pragma once
#include <cstdint>

#include "Database/EntityBase.h"

inline constexpr std::int32_t kTypeEntityCollection = 5106;

// An entity that groups other entities by key.
// Placeholder: the member list, its editing, save and load are missing.
class CEntityCollection : public CEntityBase
{
public:
    explicit CEntityCollection(std::int32_t typeNumber = kTypeEntityCollection)
        : CEntityBase(typeNumber)
    {
    }
};
