#include "Machining/Drilling/DrillingEvaluators.h"

#include "Machining/Drilling/CompositeHoleShapePlan.h"
#include "Machining/Drilling/DetectHolesPlan.h"
#include "Machining/Drilling/DrillingDataPlan.h"
#include "Machining/Drilling/EvaDetectHolesPlan.h"
#include "Machining/Drilling/EvaDrillingDataPlan.h"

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
