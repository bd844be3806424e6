#pragma once
#include <cstdint>

#include "IGES/IGESBase.h"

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
