#pragma once
#include <cstdint>

#include "IGES/IGESBase.h"

// An IGES entity without geometry: type 0 itself, every number the type
// filter maps to 0, and the accepted annotation and structure numbers that
// have no class of their own. It keeps its directory data so that pointers
// to it can be checked by the type it stands for, and reads no parameters.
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
    // Whether it stands for an accepted number outside those without a
    // class: one whose factory class is no IGES class. Its record then fails
    // instead of its geometry going missing without a word.
    bool AwaitsClass() const;

private:
    std::int32_t m_igesEntityType = 0;  // the IGES type it stands for
};
