#include "plans/ZLevel/EvaZProfilePlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// Not built yet: every entry raises.

void EvaZProfilePlan::DoPockets(std::int32_t, LiveWorkUnit&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanPockets", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

bool EvaZProfilePlan::PocketRegion(std::int32_t, LiveWorkUnit&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanPockets", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

bool AllPolygonsChecked(const FMsArray&, const std::vector<FGridC>&)
{
    return false;
}
