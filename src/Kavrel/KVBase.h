#pragma once
#include <cstdint>

#include "Database/GeometryBase.h"

// Base of the entities read from the program's older native database files:
// the record's two parameter ranges and whether the file showed the item.
// The reader and the classes' own fields are not built yet; the stored
// number of each native class makes an entity of this base, so that what
// classifies native geometry can read its display flag.
class KVBase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit KVBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // For surfaces the first pair is the U range, the second the V range.
    double rangeStart1 = 0, rangeEnd1 = 0, rangeStart2 = 0, rangeEnd2 = 0;
    bool topLevel = false;  // the record's display flag
};
