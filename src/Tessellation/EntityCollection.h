#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Database/EntityBase.h"

inline constexpr std::int32_t kTypeEntityCollection = 5106;
inline constexpr std::int32_t kTypePlanCollection = 5109;

// An entity that groups other entities by key.
// Placeholder: editing, save and load of the member list are missing.
class CEntityCollection : public CEntityBase
{
public:
    explicit CEntityCollection(std::int32_t typeNumber = kTypeEntityCollection)
        : CEntityBase(typeNumber)
    {
    }

    void AddKeys(const MSet<CEntityKey>& keys) { m_members.Unite(keys); }
    const EntityList& GetMembers() const { return m_members; }

private:
    EntityList m_members;  // unsorted: in the order they were added
};

// The plans of a queue or a folder, in their order.
class CPlanCollection : public CEntityCollection
{
public:
    explicit CPlanCollection(std::int32_t typeNumber = kTypePlanCollection)
        : CEntityCollection(typeNumber)
    {
    }
};
