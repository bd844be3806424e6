#pragma once
#include <cstdint>

#include "Database/EntityBase.h"

// Raises that an entity of a class this build does not have yet cannot be
// written, so no half-built record reaches a user's file.
[[noreturn]] void RefusePendingEntitySave();

// The stand-in of a registered type number whose class is not built yet: it
// carries the number, loads nothing and refuses to be saved. One class per
// number, so a later class can take the number's place.
// Placeholder: the class of this type number is missing.
template <std::int32_t Number, class TBase> class CPendingEntity : public TBase
{
public:
    CPendingEntity() : TBase(Number) {}

    void Save(EntityArchive&) override { RefusePendingEntitySave(); }
    void Load(EntityArchive&) override {}
};
