#include "plans/ZLevel/EvaZProfilePlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// Not built yet: every entry raises.

void EvaZProfilePlan::TrimLevelToolpath(SZLevelToolpath&, bool, LevelPieces&, LiveWorkUnit&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanRework", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

void EvaZProfilePlan::TrimWrittenToolpath(SZLevelToolpath&, LevelPieces&, LiveWorkUnit&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanRework", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}

void EvaZProfilePlan::ReworkWrittenToolpath(SZLevelToolpath&, std::vector<LevelLink>&, LevelPieces&)
{
    ThrowSourceLocationException("plans\\ZLevel\\EvaZProfilePlanRework", __LINE__,
                                 kMsgGenericAlgorithmFailure);
}
