/*
 * Ties each stock model plan type number to the creator of its class and hands the table out as a
 * span that stays valid for the whole run.
 */
#include "plans/StockModel/StockModelPlanEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/StockModel/StockModelPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeStockModelPlan, &CreateEntityOf<CStockModelPlan>},
    {kType2DStockModelPlan, &CreateEntityOf<C2DStockModelPlan>},
    {kTypeConvertToStockModelPlan, &CreateEntityOf<CConvertToStockModelPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> StockModelPlanEntityCreators()
{
    return kCreators;
}
