/*
 * Pairs each of the four drilling plan types with the name and maker function of its evaluator, as
 * a span over a static table. The type numbers are those of DrillingEntityCreators, so a new plan
 * class with an evaluator needs a row in both.
 */
#include "plans/Drilling/DrillingEvaluators.h"

#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "plans/Drilling/EvaDetectHolesPlan.h"
#include "plans/Drilling/EvaDrillingDataPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeDrillingDataPlan, "EvaDrillingDataPlan", &MakePlanEvaluator<EvaDrillingDataPlan>},
    {kTypeDetectHolesPlan, "EvaDetectHolesPlan", &MakePlanEvaluator<EvaDetectHolesPlan>},
    {kTypeCompositeHoleShapePlan, "EvaCompositeHoleShapePlan",
     &MakePlanEvaluator<EvaCompositeHoleShapePlan>},
    {kTypeDrillingDataTopFolderPlan, "EvaDrillingDataTopFolderPlan",
     &MakePlanEvaluator<EvaDrillingDataTopFolderPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DrillingEvaluatorCreators()
{
    return kCreators;
}
