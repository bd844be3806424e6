/*
 * Pairs five plan type constants with the functions that create their entities, and hands the
 * table out as a span over static storage, so a caller may hold on to it without copying.
 */
#include "plans/ZLevel/ZLevelEntityTypes.h"

#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/ZLevel/ZLevelPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeAreaClearancePassesPlan, &CreateEntityOf<CAreaClearancePassesPlan>},
    {kTypeWaterlinePassesPlan, &CreateEntityOf<CWaterlinePassesPlan>},
    {kTypeHorizontalAreaPassesPlan, &CreateEntityOf<CHorizontalAreaPassesPlan>},
    {kTypeCoreRoughingPassesPlan, &CreateEntityOf<CCoreRoughingPassesPlan>},
    {kTypeZigZagRoughingPassesPlan, &CreateEntityOf<CZigZagRoughingPassesPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> ZLevelEntityCreators()
{
    return kCreators;
}
