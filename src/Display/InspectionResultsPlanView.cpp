/*
 * Keeps one global table of plan functions that installing replaces whole and readers share.
 */
#include "Display/InspectionResultsPlanView.h"

namespace {
SInspectionResultsPlans g_plans;
}  // namespace

void InstallInspectionResultsPlans(const SInspectionResultsPlans& plans)
{
    g_plans = plans;
}

const SInspectionResultsPlans& InspectionResultsPlans()
{
    return g_plans;
}
