#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Database/EntityBase.h"
#include "Platform/CString.h"
#include "Templates/EntityHolder.h"

// The name, number, level and colours of an entity. All entities of a type
// share one attributes entity until one of them is given its own on its first
// attribute write (CEntityAttributesHolderW). Locked like any entity.
class CEntityAttributes : public CEntityBase
{
public:
    static constexpr std::uint32_t kClassVersion = 3;

    CEntityAttributes() : CEntityBase(kTypeEntityAttributes) { colours.Add(kNoEntity); }

    // Colours are saved only when they differ from the owner type's default
    // colours; loading keeps the default list's length.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    bool SetName(const CString& newName);  // false when memory runs out
    CString GetDisplayName() const;        // "name (number)" with showNumber
    void FormatDisplayName(CString& out) const;
    // Everything but ownerType.
    void CopySettingsFrom(const CEntityAttributes& other);

    std::int32_t ownerType = 1;
    std::int32_t level = 0;
    CString name;
    std::int32_t number = 0;
    bool showNumber = false;
    EntityList colours;  // one colour entity per slot
    std::int32_t extraValue1 = 0;
    std::int32_t extraValue2 = 0;
};

// Copies the first min(n, m) keys of source over those of target, which keeps
// its length; answers the number copied.
std::size_t FillFromList(EntityList& target, const MSet<CEntityKey>& source);

// Reads the attributes of an entity.
class CEntityAttributesHolderR : public CEntityHolderR<CEntityAttributes>
{
public:
    CEntityAttributesHolderR() = default;
    void OpenByKey(CEntityDatabase* database, CEntityKey entityKey, bool wait);
    void OpenForEntity(const CEntityBase& entity);
};

// Writes the attributes of an entity, first giving it attributes of its own
// when it still shares its type's, so that no other entity changes with it.
class CEntityAttributesHolderW : public CEntityHolderW<CEntityAttributes>
{
public:
    CEntityAttributesHolderW() = default;
    explicit CEntityAttributesHolderW(const CEntityBase& entity);
    void Acquire(CEntityDatabase* database, CEntityKey entityKey, bool wait);
};
