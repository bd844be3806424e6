/*
 * Registers the stock model's entity type through a static table that pairs its number with its
 * creator.
 */
#include "Machining/StockModel/StockModelEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "Machining/StockModel/StockModel.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeStockModel, &CreateEntityOf<CStockModel>},
};
}  // namespace

std::span<const SEntityCreatorRow> StockModelEntityCreators()
{
    return kCreators;
}
