#pragma once
#include <cstdint>

#include "IGES/IGESBase.h"

// An IGES entity without geometry: type 0 itself, the stand-in of an IGES
// annotation or structure type that the database keeps no class for, or of a
// geometry type whose class is not built yet. It keeps its directory data so
// that pointers to it can be checked by the type it stands for.
class IGESNull : public IGESBase
{
public:
    IGESNull() : IGESBase(kTypeIGESNull) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Reads nothing: appends "[name of the type it stands for]" to its name.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;

    std::int32_t GetIGESEntityType() const { return m_igesEntityType; }
    void SetIGESEntityType(std::int32_t type) { m_igesEntityType = type; }
    // Whether it stands for a type the reader accepts as geometry while
    // that type's class is missing: its record then fails.
    bool AwaitsClass() const;

private:
    std::int32_t m_igesEntityType = 0;  // the IGES type it stands for
};
