#pragma once
#include <cstdint>

#include "Database/EntityBase.h"

// Base of the IGES entity classes: the database type number of an IGES class
// is its IGES entity type number.
// Placeholder: the directory entry, parameter reading and save and load are missing.
class IGESBase : public CEntityBase
{
public:
    explicit IGESBase(std::int32_t typeNumber) : CEntityBase(typeNumber) {}

    // Clears key unless it names an entity of the expected IGES type, directly
    // or through an IGESNull standing for that type. Key 0 stays.
    void CheckReference(CEntityKey& key, std::int32_t expectedType);
    // The same for a view reference, which may be of type 402 or 410.
    void CheckViewReference(CEntityKey& key);
};

// An IGES entity without geometry: type 0 itself, or the stand-in of an IGES
// annotation or structure type that the database keeps no class for.
// Placeholder: its IGES record, save and load are missing; saving raises.
class IGESNull : public IGESBase
{
public:
    IGESNull() : IGESBase(0) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive&) override {}

    std::int32_t GetIGESEntityType() const { return m_igesEntityType; }
    void SetIGESEntityType(std::int32_t type) { m_igesEntityType = type; }

private:
    std::int32_t m_igesEntityType = 0;  // the IGES type it stands for
};
