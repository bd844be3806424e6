#pragma once
#include <cstdint>

#include "Tessellation/TessCollections.h"

inline constexpr std::int32_t kTypeDrillingDataCollection = 5098;

// The drilling data a drilling data plan gathered. The plan marks it
// completed when it has finished; a collection read from an archive is
// completed, as it was saved from a finished database.
class CDrillingDataCollection : public CTessCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CDrillingDataCollection() : CTessCollection(kTypeDrillingDataCollection) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712; sets completed

    bool completed = false;  // not archived
};
