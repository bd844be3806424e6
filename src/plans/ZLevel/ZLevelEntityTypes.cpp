#include "plans/ZLevel/ZLevelEntityTypes.h"

#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/ZLevel/ZLevelPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kKindAreaClearancePasses, &CreateEntityOf<CAreaClearancePassesPlan>},
    {kKindWaterlinePasses, &CreateEntityOf<CWaterlinePassesPlan>},
    {kKindHorizontalAreaPasses, &CreateEntityOf<CHorizontalAreaPassesPlan>},
    {kKindCoreRoughingPasses, &CreateEntityOf<CCoreRoughingPassesPlan>},
    {kKindZigZagRoughingPasses, &CreateEntityOf<CZigZagRoughingPassesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> ZLevelEntityCreators()
{
    return kCreators;
}
