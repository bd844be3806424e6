/*
 * Pairs a pattern passes plan's type number with its evaluator's name and the function that makes
 * the evaluator. The six kinds are those listed by PatternEntityCreators, so the two tables have
 * to grow together. The names are plain text that nothing here checks against the template
 * argument beside them.
 */
#include "plans/Pattern/PatternEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Pattern/EvaBoundaryPassesPlan.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/EvaMorphedPassesPlan.h"
#include "plans/Pattern/EvaSpiralPassesPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeRasterPassesPlan, "EvaRasterPassesPlan", &MakePlanEvaluator<EvaRasterPassesPlan>},
    {kTypeBoundaryPassesPlan, "EvaBoundaryPassesPlan", &MakePlanEvaluator<EvaBoundaryPassesPlan>},
    {kTypeRadialPassesPlan, "EvaRadialPassesPlan", &MakePlanEvaluator<EvaRadialPassesPlan>},
    {kTypeSpiralPassesPlan, "EvaSpiralPassesPlan", &MakePlanEvaluator<EvaSpiralPassesPlan>},
    {kTypeMorphedPassesPlan, "EvaMorphedPassesPlan", &MakePlanEvaluator<EvaMorphedPassesPlan>},
    {kTypeUVFineFinishingPassesPlan, "EvaUVFineFinishingPassesPlan",
     &MakePlanEvaluator<EvaUVFineFinishingPassesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> PatternEvaluatorCreators()
{
    return kCreators;
}
