#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Tessellation/TessCollections.h"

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
