#include "plans/DataExchange/DataExchangeEntityTypes.h"

#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/InspectionResultsPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5153, &CreateEntityOf<CDatabaseLoaderPlan>},
    {5161, &CreateEntityOf<CDatabaseArchiverPlan>},
    {5205, &CreateEntityOf<CDatabaseCloserPlan>},
    {5220, &CreateEntityOf<CInspectionResultsPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DataExchangeEntityCreators()
{
    return kCreators;
}
