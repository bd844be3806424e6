#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

// The plans whose one output is a boundary collection around areas of the
// model: rest material left by earlier passes, shallow slopes, or contact
// with chosen surfaces. They add nothing to the machining plan but their
// inputs and a few rows; the archive is one version word (1) in front of the
// machining plan record. Reached through the database's references only.
class CDetectRestAreasPlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CDetectRestAreasPlan();
    // The load the area kinds share: any version word but 1 raises 5712
    // before the record is touched.
    static void LoadAreaPlan(EntityArchive& archive, CMachiningBasePlan& plan);
    // The Boundaries collection, the only output of the area kinds.
    static bool CreateAreaOutputs(CPlanBase& plan);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override { LoadAreaPlan(archive, *this); }
    bool CreateOutputs(EvaPlan&) override { return CreateAreaOutputs(*this); }
};

class CDetectShallowAreasPlan : public CMachiningBasePlan
{
public:
    CDetectShallowAreasPlan();
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan&) override;
};

class CDetectContactAreasPlan : public CMachiningBasePlan
{
public:
    CDetectContactAreasPlan();
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan&) override;
};

// The rest a larger reference cutter would leave, found without any earlier
// toolpath; a pencil passes plan as MachiningPassesIn also takes part.
class CDetectTheoreticalRestAreasPlan : public CMachiningBasePlan
{
public:
    CDetectTheoreticalRestAreasPlan();
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan&) override;
};

// The version word and the machining plan record of an area kind.
void SaveAreaPlan(EntityArchive& archive, CMachiningBasePlan& plan);
