#pragma once
#include "Database/EntityBase.h"
#include "Platform/CString.h"

// Where loaded geometry came from: three texts of the reader and the length
// of the file's unit in millimetres.
// Placeholder: save and load are missing; saving raises.
class CSourceEntity : public CEntityBase
{
public:
    CSourceEntity() : CEntityBase(kTypeSourceEntity) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive&) override {}

    CString text1, text2, text3;
    float scale = 1.0f;  // mm per file unit
};
