#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/EntityKey.h"
#include "Database/EntityBase.h"
#include "Platform/CString.h"

// Where loaded geometry came from: the file, the originating vendor and
// system as the reader found them, and the length of the file's unit in
// millimetres. The readers make one per loaded file; geometry evaluators
// read it. Locked like any entity.
class CSourceEntity : public CEntityBase
{
public:
    static constexpr std::uint32_t kRecordVersion = 2;

    explicit CSourceEntity(std::int32_t typeNumber = kTypeSourceEntity) : CEntityBase(typeNumber) {}

    void Save(EntityArchive& archive) override;
    // Version 1 has neither vendor nor system, which are left empty; any
    // version but 1 and 2 raises 5712 before anything else is read.
    void Load(EntityArchive& archive) override;

    CString text1;       // the source file
    CString text2;       // the originating vendor
    CString text3;       // the originating system
    float scale = 0.0f;  // mm per file unit; 0 until set
};

// The source entity of a SolidWorks document, with the document's time stamp.
class CSolidWorksSourceEntity : public CSourceEntity
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CSolidWorksSourceEntity() : CSourceEntity(kTypeSolidWorksSourceEntity) {}

    void Save(EntityArchive& archive) override;
    // Class version 1 only; any other raises 5712 before anything else is read.
    void Load(EntityArchive& archive) override;

    std::int32_t timeStamp = 0;
};

class CEntityDatabase;

// Records where loaded geometry came from: a new, committed source entity
// holding the reader's three texts and the file unit's length in millimetres.
// key receives the new key; raises 5707 when the entity cannot be made.
CEntityKey CreateSourceEntity(CEntityKey& key, CEntityDatabase& database, const CString& text1,
                              const CString& text2, const CString& text3, float scale);
