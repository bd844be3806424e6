#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Database/GeometryBase.h"

class CKVRecordPtr;

// Base of the entities read from the program's older native database files:
// the record's two parameter ranges and whether the file showed the item.
// Each class reads its own record once, in the reader's second phase, and is
// afterwards only saved, loaded and evaluated.
class KVBase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit KVBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    // The KVBase part: version, geometry base, flag and the four ranges.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // Reads the record from its directory entry on; a read past the record
    // raises CKVRecordException. extra receives entities the record makes
    // besides this one.
    virtual void InputKVRecord(CKVRecordPtr& record, EntityList& extra) = 0;
    // The trailer's range values, by how many words are left in its span.
    void ReadTrailer(CKVRecordPtr& record);

    // For surfaces the first pair is the U range, the second the V range.
    double rangeStart1 = 0, rangeEnd1 = 0, rangeStart2 = 0, rangeEnd2 = 0;
    bool topLevel = false;  // the record's display flag
};

// Version 1 of a class's own part, else archive error 5712.
void ReadKVClassVersion(EntityArchive& archive);
