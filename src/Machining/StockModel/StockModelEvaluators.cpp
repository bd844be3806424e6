/*
 * Lists the evaluator EvaStockModel twice for the stock model's type, once for each of its two
 * makers.
 */
#include "Machining/StockModel/StockModelEvaluators.h"

#include "Machining/StockModel/EvaStockModel.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeStockModel, "EvaStockModel", &MakeWithOptions<EvaStockModel>},
    {kTypeStockModel, "EvaStockModel", &MakeWithOrientation<EvaStockModel>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> StockModelEvaluatorCreators()
{
    return kCreators;
}
