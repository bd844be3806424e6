#include "Machining/StockModel/StockModelEntityTypes.h"

#include "Database/PendingEntity.h"
#include "Machining/StockModel/StockModel.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5105, &CreateEntityOf<CPendingEntity<5105, CStockModel>>},  // CStockModel
};
}  // namespace

std::span<const SEntityCreatorRow> StockModelEntityCreators()
{
    return kCreators;
}
