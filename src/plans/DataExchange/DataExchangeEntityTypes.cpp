#include "plans/DataExchange/DataExchangeEntityTypes.h"

#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5153, &CreateEntityOf<CDatabaseLoaderPlan>},
    {5161, &CreateEntityOf<CDatabaseArchiverPlan>},
    {5205, &CreateEntityOf<CDatabaseCloserPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DataExchangeEntityCreators()
{
    return kCreators;
}
