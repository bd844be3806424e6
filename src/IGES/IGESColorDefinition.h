#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "IGES/IGESBase.h"
#include "Platform/CString.h"

// IGES entity 314: a colour in percent of red, green and blue with a name.
// Entities whose directory colour points to it show it through its custom
// colour entity, which reading its parameters colours.
class IGESColorDefinition : public IGESBase
{
public:
    IGESColorDefinition() : IGESBase(kTypeIGESColorDefinition) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // No directory keys at all; status "**0002**".
    bool CheckDirectoryEntry(CIGESFile& file) override;
    // The three percentages and the name; percentages outside 0 to 100 are
    // warned about once and limited, a NaN becoming 100.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;

    double redPercent = 0, greenPercent = 0, bluePercent = 0;
    CString colorName;
};
