#pragma once
#include <cstdint>

#include "plans/FiveAxis/FiveAxisPlanBase.h"

inline constexpr std::int32_t kParamFiveAxisTiltCurve = 8125;

// Five-axis machining of surfaces in parallel cuts: the base, the four
// inputs, the path and tilt groups, gouge avoidance, leads and clearance.
// Its record is its own version word 1 in front of the base's.
class CFiveAxisParallelCutsPlan : public CFiveAxisPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CFiveAxisParallelCutsPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before anything else is read.
    void Load(EntityArchive& archive) override;

private:
    void DeclareInputs();
    void DeclarePathParameters();
    void DeclareTiltParameters();
};
