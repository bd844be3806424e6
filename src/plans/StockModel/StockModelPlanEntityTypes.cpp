#include "plans/StockModel/StockModelPlanEntityTypes.h"

#include "plans/StockModel/StockModelPlans.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5141, &CreateEntityOf<CStockModelPlan>},
    {5211, &CreateEntityOf<C2DStockModelPlan>},
    {5253, &CreateEntityOf<CConvertToStockModelPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> StockModelPlanEntityCreators()
{
    return kCreators;
}
