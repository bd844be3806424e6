#include "plans/ZLevel/EvaZProfilePlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// Not built yet: every entry raises.

void EvaZProfilePlan::WriteLevelToolpaths(bool, LiveWorkUnit&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanLevelToolpaths", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

void EvaZProfilePlan::TrimAgainstUpperToolpath(SZLevelToolpath&, CEntityKey*, bool, EntityList&,
                                               std::vector<LevelLink>&, bool& carryOn,
                                               LiveWorkUnit&)
{
    carryOn = false;
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanLevelToolpaths", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

void EvaZProfilePlan::BuildLevelToolpathSegmentSet(SZLevelToolpath&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanLevelToolpaths", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}
