#include "plans/StockModel/StockModelPlanEvaluators.h"

#include "plans/StockModel/Eva2DStockModelPlan.h"
#include "plans/StockModel/EvaConvertToStockModelPlan.h"
#include "plans/StockModel/EvaStockModelPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5141, "EvaStockModelPlan", &MakePlanEvaluator<EvaStockModelPlan>},
    {5211, "Eva2DStockModelPlan", &MakePlanEvaluator<Eva2DStockModelPlan>},
    {5253, "EvaConvertToStockModelPlan", &MakePlanEvaluator<EvaConvertToStockModelPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> StockModelPlanEvaluatorCreators()
{
    return kCreators;
}
