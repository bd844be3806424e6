#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class COffsetProfileBuilder;
class EntityArchive;
class LiveWorkUnit;

inline constexpr std::int32_t kTypeMachineAlongCurvePlan = 5231;

// The machine along curve plan (5231): a machining plan whose passes follow
// the tessellated curves of another plan, on them or offset to one side, at
// a depth below them. Its archive part is one version word (1) in front of
// the machining plan record; its outputs are the passes and the grown trim
// boundaries. Reached through the database's references only.
class CMachineAlongCurvePlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CMachineAlongCurvePlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Takes the curves in their stored order and writes one along
// curve toolpath (5099) a chain of each curve's offset profile. Loops that
// the offset may have made are logged and told to the user without holding
// the run. One run, one worker thread.
class EvaMachineAlongCurvePlan : public EvaMachiningBasePlan
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // Always true; a curve of fewer than two points, or with a point that is
    // not a finite number, is passed over.
    bool MachineCurves(const EntityList& curves, double depth, double offset, bool reverse,
                       LiveWorkUnit& unit);
    void WriteChains(COffsetProfileBuilder& profile, LiveWorkUnit& unit);

private:
    bool m_trimToBoundaries = false;
};
