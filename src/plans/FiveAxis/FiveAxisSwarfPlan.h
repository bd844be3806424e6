#pragma once
#include <cstdint>

#include "plans/FiveAxis/FiveAxisPlanBase.h"

// Five-axis swarf machining of surfaces with the side of the tool: the
// shared gouge avoidance groups with five rows changed, tilt to side first
// and retract along the tool axis second, and no tilt preference. Its record
// is its own version word 1 in front of the base's.
class CFiveAxisSwarfMachiningPlan : public CFiveAxisPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CFiveAxisSwarfMachiningPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before anything else is read.
    void Load(EntityArchive& archive) override;

private:
    void DeclareInputs();
    void DeclarePathParameters();
    void DeclareTiltParameters();
    void DeclareGougeAvoidanceParameters();
    void DeclarePrimaryGougeAvoidanceParameters();
    void DeclareSecondaryGougeAvoidanceParameters();
};
