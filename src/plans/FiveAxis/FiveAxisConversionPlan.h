#pragma once
#include <cstdint>

#include "plans/FiveAxis/FiveAxisPlanBase.h"

// Turns a three-axis toolpath into a five-axis one. Its surfaces,
// boundaries, stepover, lead radii, clearance height and tool default from
// the plans behind the input toolpath; the user picks one gouge avoidance
// choice per stage, from which the stage's strategies follow. Its record is
// its own version word 2 in front of the base's; a record of version 1
// stored the strategies themselves and is upgraded to the choices on load.
class CFiveAxisConversionPlan : public CFiveAxisPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 2;

    CFiveAxisConversionPlan();

    void Save(EntityArchive& archive) override;
    // Version 1 is upgraded, 2 read as it stands; any other raises 5712
    // before anything else is read.
    void Load(EntityArchive& archive) override;

private:
    void DeclareInputs();
    void DeclareParameters();
    void DeclarePassParameters();
    void DeclareTiltParameters();
    void DeclareGougeAvoidanceParameters();
    void DeclarePrimaryGougeAvoidanceParameters();
    void DeclareSecondaryGougeAvoidanceParameters();
    void DeclareLinkParameters();
    void UpgradeGougeAvoidance(std::int32_t strategyId, std::int32_t keepVerticalId,
                               std::int32_t choiceId);
};
