/*
 * Stores and loads an entity's attributes and decides which attributes entity a reader or writer
 * gets. Readers attach to the one the store names for the entity, which may be shared by its type;
 * a writer that finds the shared one creates a private one, registers it in the store and writes
 * there. Save and Load exchange a version, an owner type and a flag byte telling which fields
 * follow, so both must treat the fields in the same order. Colours are measured against the owner
 * type's defaults on both sides.
 */
#include "Database/EntityAttributes.h"

#include <algorithm>
#include <new>
#include <optional>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"

namespace {
// These bits are part of the version 3 record: with other values, stored records would be misread.
constexpr std::uint8_t kHasLevel = 1;
constexpr std::uint8_t kHasName = 2;
constexpr std::uint8_t kShowsNumber = 4;
constexpr std::uint8_t kHasExtra1 = 8;
constexpr std::uint8_t kHasExtra2 = 16;
constexpr std::uint8_t kOwnColours = 32;

// The owner type's default colours as they are, without making any: saving and
// loading may run under the paging file's lock, where no entity can be made.
std::optional<EntityList> KnownDefaultColours(const CEntityBase& entity, std::int32_t ownerType)
{
    CEntityDatabase* database = entity.GetDatabase();
    if (!database)
        return std::nullopt;
    return database->FindDefaultColorKeys(ownerType);
}
}  // namespace

void CEntityAttributes::Save(EntityArchive& archive)
{
    const std::optional<EntityList> defaults = KnownDefaultColours(*this, ownerType);
    // With no defaults known the colours are written regardless, since a load could not derive
    // them.
    const bool ownColours = !defaults || defaults->Elements() != colours.Elements();
    std::uint8_t flags = 0;
    if (level != 0)
        flags |= kHasLevel;
    if (!name.empty())
        flags |= kHasName;
    if (showNumber)
        flags |= kShowsNumber;
    if (extraValue1 != 0)
        flags |= kHasExtra1;
    if (extraValue2 != 0)
        flags |= kHasExtra2;
    if (ownColours)
        flags |= kOwnColours;
    // A record with level 3, a shown number and otherwise default values has flags 1 + 4 = 5,
    // followed by the level and then the number.
    archive.WriteUInt32(kClassVersion).WriteValue(ownerType).WriteValue(flags);
    if (flags & kHasLevel)
        archive.WriteValue(level);
    if (flags & kHasName)
        archive.WriteString(name);
    if (flags & kShowsNumber)
        archive.WriteValue(number);
    if (flags & kHasExtra1)
        archive.WriteValue(extraValue1);
    if (flags & kHasExtra2)
        archive.WriteValue(extraValue2);
    if (flags & kOwnColours)
        archive.WriteKeyList(colours);
}

void CEntityAttributes::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    EntityList stored;
    bool hasStoredColours = true;
    if (version == 3) {
        std::uint8_t flags = 0;
        archive.ReadValue(ownerType).ReadValue(flags);
        // A field whose flag is clear keeps the value the object already has, so Load counts on a
        // freshly constructed object.
        if (flags & kHasLevel)
            archive.ReadValue(level);
        if (flags & kHasName)
            archive.ReadString(name);
        showNumber = (flags & kShowsNumber) != 0;
        if (showNumber)
            archive.ReadValue(number);
        if (flags & kHasExtra1)
            archive.ReadValue(extraValue1);
        if (flags & kHasExtra2)
            archive.ReadValue(extraValue2);
        hasStoredColours = (flags & kOwnColours) != 0;
        if (hasStoredColours)
            archive.ReadKeyList(stored);
    } else if (version == 2) {
        // Version 2 has no flag byte: after the base record every field is present, and the show
        // switch is read as 32 bits.
        std::uint32_t shows = 0;
        archive.ReadEntityBase(*this);
        archive.ReadValue(ownerType).ReadValue(level).ReadString(name).ReadValue(number);
        archive.ReadUInt32(shows).ReadValue(extraValue1).ReadValue(extraValue2);
        showNumber = shows != 0;
        archive.ReadKeyList(stored);
    } else if (version == 1) {
        ThrowDeprecatedEntityException();
    } else {
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    const std::optional<EntityList> defaults = KnownDefaultColours(*this, ownerType);
    if (!defaults) {
        // Without the type's defaults there is no length to keep: the stored
        // colours are all there is.
        if (hasStoredColours)
            colours.Assign(stored);
        return;
    }
    // Starting from the defaults fixes the length: with one default and three stored colours, only
    // the first stored colour is taken.
    colours.Assign(*defaults);
    if (hasStoredColours)
        FillFromList(colours, stored);
}

bool CEntityAttributes::SetName(const CString& newName)
{
    try {
        name = newName;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

CString CEntityAttributes::GetDisplayName() const
{
    CString text;
    FormatDisplayName(text);
    return text;
}

void CEntityAttributes::FormatDisplayName(CString& out) const
{
    out = showNumber ? name + " (" + std::to_string(number) + ")" : name;
}

void CEntityAttributes::CopySettingsFrom(const CEntityAttributes& other)
{
    extraValue1 = other.extraValue1;
    level = other.level;
    extraValue2 = other.extraValue2;
    // This entity keeps its own number of colours, whatever the other has.
    FillFromList(colours, other.colours);
    SetName(other.name);
    number = other.number;
    showNumber = other.showNumber;
}

std::size_t FillFromList(EntityList& target, const MSet<CEntityKey>& source)
{
    // Target is refilled from an edited copy. With target 7, 8, 9 and source 4, 5 the result is 4,
    // 5, 9 and the answer 2.
    std::vector<CEntityKey> keys = target.Elements();
    const std::size_t copied = std::min(keys.size(), source.Elements().size());
    std::copy_n(source.Elements().begin(), copied, keys.begin());
    target.Clear();
    for (const CEntityKey key : keys)
        target.Add(key);
    return copied;
}

void CEntityAttributesHolderR::OpenByKey(CEntityDatabase* database, CEntityKey entityKey, bool wait)
{
    Attach(database, database->GetEntityStore().GetAttributesKey(entityKey), wait);
}

void CEntityAttributesHolderR::OpenForEntity(const CEntityBase& entity)
{
    OpenByKey(entity.GetDatabase(), entity.GetKey(), true);
}

CEntityAttributesHolderW::CEntityAttributesHolderW(const CEntityBase& entity)
{
    Acquire(entity.GetDatabase(), entity.GetKey(), true);
}

void CEntityAttributesHolderW::Acquire(CEntityDatabase* database, CEntityKey entityKey, bool wait)
{
    CEntityStore& store = database->GetEntityStore();
    const CEntityKey attributesKey = store.GetAttributesKey(entityKey);
    const std::int32_t type = store.GetEntityType(entityKey);
    // A key other than the type's shared one means the entity already has its own attributes.
    // GetTypeAttributes makes the shared entity if the type has none yet.
    if (attributesKey != database->GetTypeAttributes(type)) {
        Attach(database, attributesKey, wait);
        return;
    }
    CEntityKey ownKey = kNoEntity;
    // A failed creation can still have put a key into ownKey, so it is reset before attaching.
    if (database->CreateEntity(kTypeEntityAttributes, ownKey))
        store.SetAttributesKey(entityKey, ownKey);
    else
        ownKey = kNoEntity;
    Attach(database, ownKey, wait);
    if (!Get())
        return;
    // The new entity holds its constructor's values; it still needs its owner type and that type's
    // colours, which Save later compares against.
    Get()->ownerType = type;
    Get()->colours.Assign(database->GetDefaultColorKeys(type));
}
