/*
 * Ties three stock model plan type numbers to the name and creator of their evaluators. The table
 * is constexpr, so it is ready before any dynamic initialisation runs and the returned span never
 * dangles.
 */
#include "plans/StockModel/StockModelPlanEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/StockModel/Eva2DStockModelPlan.h"
#include "plans/StockModel/EvaConvertToStockModelPlan.h"
#include "plans/StockModel/EvaStockModelPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeStockModelPlan, "EvaStockModelPlan", &MakePlanEvaluator<EvaStockModelPlan>},
    {kType2DStockModelPlan, "Eva2DStockModelPlan", &MakePlanEvaluator<Eva2DStockModelPlan>},
    {kTypeConvertToStockModelPlan, "EvaConvertToStockModelPlan",
     &MakePlanEvaluator<EvaConvertToStockModelPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> StockModelPlanEvaluatorCreators()
{
    return kCreators;
}
