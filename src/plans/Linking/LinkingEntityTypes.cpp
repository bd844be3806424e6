#include "plans/Linking/LinkingEntityTypes.h"

#include "plans/Linking/LinkingKinds.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kKindConstantStepoverLinking, &CreateEntityOf<CConstantStepoverLinkingPlan>},
    {kKindRasterLinking, &CreateEntityOf<CRasterLinkingPlan>},
    {kKindSpiralLinking, &CreateEntityOf<CSpiralLinkingPlan>},
    {kKindRadialLinking, &CreateEntityOf<CRadialLinkingPlan>},
    {kKindBoundaryLinking, &CreateEntityOf<CBoundaryLinkingPlan>},
    {kKindCommonParametersLinking, &CreateEntityOf<CCommonParametersLinkingPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> LinkingEntityCreators()
{
    return kCreators;
}
