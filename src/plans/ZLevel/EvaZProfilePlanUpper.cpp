#include "plans/ZLevel/EvaZProfilePlan.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// Not built yet: nothing is found.

void EvaZProfilePlan::DoFindUpperToolpaths(const SZLevelToolpath&, const ZLevelToolpaths&,
                                           std::vector<std::int32_t>& result)
{
    result.clear();
}

void EvaZProfilePlan::FindToolpathPointIsInside(const SZLevelToolpath&,
                                                const std::vector<FloatBox>&,
                                                const ZLevelToolpaths&,
                                                std::vector<std::int32_t>& result, double, bool)
{
    result.clear();
}

std::int32_t FindInsideUpperToolpath(double, double, const ZLevelToolpaths&,
                                     const std::vector<FloatBox>&, const std::vector<std::int32_t>&,
                                     bool, bool, double& value)
{
    value = 0;
    return -1;
}
