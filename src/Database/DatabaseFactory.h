#pragma once
#include <cstdint>
#include <map>
#include <memory>

class CEntityBase;

using EntityCreateFunction = std::unique_ptr<CEntityBase> (*)();

// How one type number is created and shown.
struct EntityTypeRegistration
{
    EntityCreateFunction create;
    std::uint32_t nameId;     // string-table id of the display name
    std::int32_t imageIndex;  // icon in the entity icon strip
    std::int32_t category;    // 0 to 12
};

// The process-wide registry of entity type numbers, through which every entity
// is created. Types are registered before any thread creates entities; after
// that any thread may read it without a lock.
// Placeholder: the table of the program's types is missing; types come only through Register.
class CDatabaseFactory
{
public:
    static CDatabaseFactory& Instance();

    // A unique insert: a number registered before keeps its first record.
    bool Register(std::int32_t typeNumber, const EntityTypeRegistration& registration);
    // A new entity of the type, or null for a number without a class.
    std::unique_ptr<CEntityBase> Create(std::int32_t typeNumber) const;
    const EntityTypeRegistration* Find(std::int32_t typeNumber) const;

private:
    std::map<std::int32_t, EntityTypeRegistration> m_registrations;
};
