#pragma once
#include <cstdint>
#include <optional>

#include "Core/EntityTypeNumbers.h"
#include "Core/EntityKey.h"

class CEntityDatabase;
class CVDARecordPtr;
class EntityArchive;
class EntityList;
template <class T> class MSet;

// Type numbers with a role of their own in the database.
inline constexpr std::int32_t kTypeUnknownEntity = 1;  // unknown key, or nothing inserted yet

// Root of every entity: the database that owns it, null until the database
// creates or loads it.
class CDtbHandler
{
public:
    CDtbHandler() = default;
    virtual ~CDtbHandler();
    CDtbHandler(const CDtbHandler&) = delete;
    CDtbHandler& operator=(const CDtbHandler&) = delete;

    CEntityDatabase* GetDatabase() const { return m_database; }
    void SetDatabase(CEntityDatabase* database) { m_database = database; }

private:
    CEntityDatabase* m_database = nullptr;
};

// A persistent object of the database, known by its key and created by its
// type number. Once inserted in the entity store only the store destroys it,
// and code reaches it only through read and write references.
class CEntityBase : public CDtbHandler
{
public:
    static constexpr std::uint32_t kClassVersion = 3;

    explicit CEntityBase(std::int32_t typeNumber) : m_typeNumber(typeNumber) {}
    ~CEntityBase() override;

    // Entities that are not VDA-FS elements log the attempt and raise.
    virtual bool InputVDARecord(CVDARecordPtr& record);
    // Adds the keys of the entities this one refers to; the base refers to none.
    virtual void GetReferencedKeys(MSet<CEntityKey>& keys);
    // Writes the class version; derived classes write their own part after it.
    virtual void Save(EntityArchive& archive);
    virtual void Load(EntityArchive& archive);
    // Reads a record stored under another type number; the base has no
    // conversion and raises.
    virtual void ConvertFrom(EntityArchive& archive, std::int32_t recordedType);
    virtual std::int32_t GetCount();
    // Fills keys, handed over empty, with what archiving this entity waits
    // for, in its own order and with repeats: a plan its inputs, a plan
    // collection its members, a frame window the plans it was made with.
    // False for the classes of other entities, which wait for nothing.
    virtual bool GetDependencyKeys(EntityList& keys) const;
    // A plan's place among the plans of its kind in that order: its
    // PlanInstance when that text is a plain integer, else 0. None for an
    // entity that is no plan.
    virtual std::optional<std::int32_t> GetInstanceOrder() const;

    // The store's type number of key, except that a plan working on the output
    // of one source plan reports that plan's resolved type.
    std::int32_t ResolvePlanType(CEntityKey key) const;

    std::int32_t GetTypeNumber() const { return m_typeNumber; }
    CEntityKey GetKey() const { return m_key; }
    void SetKey(CEntityKey key) { m_key = key; }

protected:
    CEntityKey* OwnKeyAddress() { return &m_key; }

private:
    std::int32_t m_typeNumber;
    CEntityKey m_key = kNoEntity;
};

// Common base of the IGES and VDA-FS format classes; holds nothing.
class CEntityTypeNumber
{
public:
    virtual ~CEntityTypeNumber();
};
