#pragma once
#include <cstdint>

#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

// Output of the core roughing kind besides the passes.
inline constexpr std::int32_t kParamCoreRoughingTrimBoundaries = 7525;

// The base of the plans whose passes are made level by level down the
// cutter axis. It declares the inputs every such kind reads and the
// machining groups of its kind; the kinds hold no data of their own. Its
// archive part is one version word in front of the machining plan record.
class CZProfilePlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    explicit CZProfilePlan(std::int32_t kind);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // The passes collection alone.
    bool CreateOutputs(EvaPlan& evaluator) override;

protected:
    // Each kind writes its own version word in front of the base's, and
    // reads both back before the machining plan record; any word but 1
    // raises 5712 before the record is touched.
    void SaveKind(EntityArchive& archive);
    void LoadKind(EntityArchive& archive);
};

class CWaterlinePassesPlan : public CZProfilePlan
{
public:
    CWaterlinePassesPlan();

    void Save(EntityArchive& archive) override { SaveKind(archive); }
    void Load(EntityArchive& archive) override { LoadKind(archive); }
};

class CAreaClearancePassesPlan : public CZProfilePlan
{
public:
    CAreaClearancePassesPlan();

    void Save(EntityArchive& archive) override { SaveKind(archive); }
    void Load(EntityArchive& archive) override { LoadKind(archive); }
};

class CHorizontalAreaPassesPlan : public CZProfilePlan
{
public:
    CHorizontalAreaPassesPlan();

    void Save(EntityArchive& archive) override { SaveKind(archive); }
    void Load(EntityArchive& archive) override { LoadKind(archive); }
};

class CCoreRoughingPassesPlan : public CZProfilePlan
{
public:
    CCoreRoughingPassesPlan();

    void Save(EntityArchive& archive) override { SaveKind(archive); }
    void Load(EntityArchive& archive) override { LoadKind(archive); }
    // The passes, then the trim boundaries, only when the passes were made.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class CZigZagRoughingPassesPlan : public CZProfilePlan
{
public:
    CZigZagRoughingPassesPlan();

    void Save(EntityArchive& archive) override { SaveKind(archive); }
    void Load(EntityArchive& archive) override { LoadKind(archive); }

private:
    void DeclareRasterParameters();
};
