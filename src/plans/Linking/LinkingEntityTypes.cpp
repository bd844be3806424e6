#include "plans/Linking/LinkingEntityTypes.h"

#include "plans/Linking/LinkingKinds.h"
#include "plans/Linking/LinkingKindsImported.h"
#include "plans/Linking/ZLevelLinkingPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kKindConstantStepoverLinking, &CreateEntityOf<CConstantStepoverLinkingPlan>},
    {kKindRasterLinking, &CreateEntityOf<CRasterLinkingPlan>},
    {kKindSpiralLinking, &CreateEntityOf<CSpiralLinkingPlan>},
    {kKindRadialLinking, &CreateEntityOf<CRadialLinkingPlan>},
    {kKindBoundaryLinking, &CreateEntityOf<CBoundaryLinkingPlan>},
    {kKindCommonParametersLinking, &CreateEntityOf<CCommonParametersLinkingPlan>},
    {kKindMorphedLinking, &CreateEntityOf<CMorphedLinkingPlan>},
    {kKindPencilLinking, &CreateEntityOf<CPencilLinkingPlan>},
    {kKindWaterlineLinking, &CreateEntityOf<CWaterlineLinkingPlan>},
    {kKindAreaClearanceLinking, &CreateEntityOf<CAreaClearanceLinkingPlan>},
    {kKindHorizontalAreaLinking, &CreateEntityOf<CHorizontalAreaLinkingPlan>},
    {kKindCoreRoughingLinking, &CreateEntityOf<CCoreRoughingLinkingPlan>},
    {kKindZigZagRoughingLinking, &CreateEntityOf<CZigZagRoughingLinkingPlan>},
    {kKindDrillingCycleLinking, &CreateEntityOf<CDrillingCycleLinkingPlan>},
    {kKindMachineAlongCurveLinking, &CreateEntityOf<CMachineAlongCurveLinkingPlan>},
    {kKindImportedPassesLinking, &CreateEntityOf<CImportedPassesLinkingPlan>},
    {kKindRestFinishingLinking, &CreateEntityOf<CRestFinishingPassesLinkingPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> LinkingEntityCreators()
{
    return kCreators;
}
