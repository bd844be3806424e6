#include "plans/ZLevel/EvaZProfilePlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// Not built yet: every entry raises.

void EvaZProfilePlan::BuildRegionProfile(const SZProfileSettings&, LiveWorkUnit&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanProfile", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

void EvaZProfilePlan::MarkRestElements(const CCutter&, double, double)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanProfile", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}
