/*
 * Ties the type number of each linking plan kind to the function that makes its evaluator,
 * together with the evaluator's name as text. The rows differ in the type number alone, since one
 * evaluator class serves them all; what sets the kinds apart lies in the parameters their plans
 * declare.
 */
#include "plans/Linking/LinkingEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"

namespace {
// Every linking plan kind is evaluated by the general linker.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeWaterlineLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeAreaClearanceLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeConstantStepoverLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeRasterLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeSpiralLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeRadialLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeBoundaryLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeMorphedLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypePencilLinkingPlan, "EvaGeneralLinkerPlan", &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeHorizontalAreaLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeCommonParametersLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeCoreRoughingLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeDrillingCycleLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeMachineAlongCurveLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeImportedPassesLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeZigZagRoughingLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
    {kTypeRestFinishingPassesLinkingPlan, "EvaGeneralLinkerPlan",
     &MakePlanEvaluator<EvaGeneralLinkerPlan>},
};
}  // namespace

// The table is built at compile time, so it can be read during start-up without waiting for
// another file's initialisation.
std::span<const SEvaluatorCreatorRow> LinkingEvaluatorCreators()
{
    // The span refers to the static array and copies nothing. A kind added to the entity creators
    // needs its row here as well to be found through this table.
    return kCreators;
}
