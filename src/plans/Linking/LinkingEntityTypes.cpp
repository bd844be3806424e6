/*
 * Ties the type number of each linking plan kind to a function that creates an entity of the
 * matching class. The table stays private to this file and is read through the one span it hands
 * out.
 */
#include "plans/Linking/LinkingEntityTypes.h"

#include "plans/Linking/LinkingKinds.h"
#include "plans/Linking/LinkingKindsImported.h"
#include "plans/Linking/ZLevelLinkingPlans.h"

namespace {
// The creators share one function type, so a number paired with the wrong class still compiles;
// check both columns when adding a row. The evaluator table lists the same type numbers.
const SEntityCreatorRow kCreators[] = {
    {kTypeConstantStepoverLinkingPlan, &CreateEntityOf<CConstantStepoverLinkingPlan>},
    {kTypeRasterLinkingPlan, &CreateEntityOf<CRasterLinkingPlan>},
    {kTypeSpiralLinkingPlan, &CreateEntityOf<CSpiralLinkingPlan>},
    {kTypeRadialLinkingPlan, &CreateEntityOf<CRadialLinkingPlan>},
    {kTypeBoundaryLinkingPlan, &CreateEntityOf<CBoundaryLinkingPlan>},
    {kTypeCommonParametersLinkingPlan, &CreateEntityOf<CCommonParametersLinkingPlan>},
    {kTypeMorphedLinkingPlan, &CreateEntityOf<CMorphedLinkingPlan>},
    {kTypePencilLinkingPlan, &CreateEntityOf<CPencilLinkingPlan>},
    {kTypeWaterlineLinkingPlan, &CreateEntityOf<CWaterlineLinkingPlan>},
    {kTypeAreaClearanceLinkingPlan, &CreateEntityOf<CAreaClearanceLinkingPlan>},
    {kTypeHorizontalAreaLinkingPlan, &CreateEntityOf<CHorizontalAreaLinkingPlan>},
    {kTypeCoreRoughingLinkingPlan, &CreateEntityOf<CCoreRoughingLinkingPlan>},
    {kTypeZigZagRoughingLinkingPlan, &CreateEntityOf<CZigZagRoughingLinkingPlan>},
    {kTypeDrillingCycleLinkingPlan, &CreateEntityOf<CDrillingCycleLinkingPlan>},
    {kTypeMachineAlongCurveLinkingPlan, &CreateEntityOf<CMachineAlongCurveLinkingPlan>},
    {kTypeImportedPassesLinkingPlan, &CreateEntityOf<CImportedPassesLinkingPlan>},
    {kTypeRestFinishingPassesLinkingPlan, &CreateEntityOf<CRestFinishingPassesLinkingPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> LinkingEntityCreators()
{
    // The array has static storage, so the span stays valid after the return, and its length
    // follows the rows.
    return kCreators;
}
