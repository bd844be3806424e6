#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Database/EntityBase.h"

// An entity that groups other entities by key. The members are no references
// of the entity; they reach an archive through the stream's keys. Edited only
// by the holder of its write reference.
class CEntityCollection : public CEntityBase
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    explicit CEntityCollection(std::int32_t typeNumber = kTypeEntityCollection)
        : CEntityBase(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // versions 1 and 2, else 5712

    // The collection's own record, which every derived record holds; derived
    // classes call these, never the virtual Save and Load, for their base.
    void SaveCollectionRecord(EntityArchive& archive);
    void LoadCollectionRecord(EntityArchive& archive);

    virtual void Clear();
    // Ascending without repeats from now on; a sorted list stays as it is.
    virtual void Sort();
    // A sorted list takes keys in order and once, an unsorted one appends.
    virtual void AddKeys(const MSet<CEntityKey>& keys);
    virtual void AddKey(CEntityKey key);
    // Keeps the members that are also in keys.
    virtual void IntersectKeys(const MSet<CEntityKey>& keys);
    // Keeps every occurrence of key, in order.
    virtual void IntersectKey(CEntityKey key);
    virtual void RemoveKeys(const MSet<CEntityKey>& keys);
    // Every occurrence.
    virtual void RemoveKey(CEntityKey key);
    // Takes over how the source's content was made; a plain collection
    // records nothing of it.
    virtual void CopySettings(const CEntityCollection& source) { (void)source; }

    const EntityList& GetMembers() const { return m_members; }

private:
    EntityList m_members;  // unsorted: in the order they were added
};

// The plans of a queue or a folder, in their order.
class CPlanCollection : public CEntityCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit CPlanCollection(std::int32_t typeNumber = kTypePlanCollection)
        : CEntityCollection(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool GetDependencyKeys(EntityList& keys) const override
    {
        keys.Unite(GetMembers());
        return true;
    }
};
