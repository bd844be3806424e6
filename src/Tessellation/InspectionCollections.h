#pragma once
#include <cstdint>

#include "Tessellation/TessCollections.h"

inline constexpr std::int32_t kTypeInspectionResultsCollection = 5091;
inline constexpr std::int32_t kTypeInspectionVectorCollection = 5092;

// The inspection vectors a plan laid out for probing.
class CInspectionVectorCollection : public CCompletableCollection
{
public:
    CInspectionVectorCollection() : CCompletableCollection(kTypeInspectionVectorCollection) {}
};

// The measured results of a probing run.
class CInspectionResultsCollection : public CTessCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CInspectionResultsCollection() : CTessCollection(kTypeInspectionResultsCollection) {}

    void Save(EntityArchive& archive) override { SaveVersionedRecord(archive, kClassVersion); }
    // Version 1, else 5712.
    void Load(EntityArchive& archive) override { LoadVersionedRecord(archive, kClassVersion); }
};
