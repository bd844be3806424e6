#pragma once
#include <cstdint>

#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

namespace StepoverParam {
inline constexpr std::int32_t Mach3DBoundaryTolerance = 7089;
}  // namespace StepoverParam

// The constant-stepover plans that start from boundaries: their inputs, the
// machining parameters of their kind and the offset limit (none unless told
// one); the 3D kind adds the radius of its first offset. Their archive part
// is one version word (2) in front of the machining plan record; an archive
// of version 1 named its boundaries by ConstraintBoundaries alone, which
// loading copies into DriveBoundaries. The one output is the passes
// collection.
class CConstantStepoverPassesFromBoundariesPlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 2;
    static constexpr std::int32_t kConstraintOnlyVersion = 1;

    explicit CConstantStepoverPassesFromBoundariesPlan(std::int32_t kind);

    void Save(EntityArchive& archive) override;
    // Any version word but 1 and 2 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    // DriveBoundaries left empty takes the key of ConstraintBoundaries.
    bool CreateOutputs(EvaPlan& evaluator) override;

private:
    void CopyConstraintIntoDrive();
};

class CConstantStepoverPassesFrom2DBoundariesPlan final
    : public CConstantStepoverPassesFromBoundariesPlan
{
public:
    CConstantStepoverPassesFrom2DBoundariesPlan();
};

class CConstantStepoverPassesFrom3DBoundariesPlan final
    : public CConstantStepoverPassesFromBoundariesPlan
{
public:
    CConstantStepoverPassesFrom3DBoundariesPlan();
};

// The constant-stepover plan that starts from the passes of another plan,
// inside its constraint boundaries: its inputs, the machining parameters of
// its kind (the tool taken from the source plan) and the offset limit (5 by
// default). Its archive part is one version word (1) in front of the
// machining plan record; its outputs are the passes collection and a
// boundary collection that nothing fills.
class CConstantStepoverPassesFromPassesPlan final : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CConstantStepoverPassesFromPassesPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};
