#pragma once
#include <cstdint>

#include "plans/FiveAxis/FiveAxisPlanBase.h"

// Five-axis passes morphed between two curves or surfaces, or from one: the
// path pattern and the tilt preference default from which of the nine
// inputs are given. Its record is its own version word 1 in front of the
// base's.
class CFiveAxisMorphBetweenSurfacesPlan : public CFiveAxisPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CFiveAxisMorphBetweenSurfacesPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before anything else is read.
    void Load(EntityArchive& archive) override;

private:
    void DeclareInputs();
    void DeclarePathParameters();
    void DeclareTiltParameters();
};
