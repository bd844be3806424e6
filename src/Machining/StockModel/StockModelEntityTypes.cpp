#include "Machining/StockModel/StockModelEntityTypes.h"

#include "Machining/StockModel/StockModel.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5105, &CreateEntityOf<CStockModel>},
};
}  // namespace

std::span<const SEntityCreatorRow> StockModelEntityCreators()
{
    return kCreators;
}
