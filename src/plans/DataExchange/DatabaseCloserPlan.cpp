/*
 * Declares and runs a plan that asks for its database to be closed, passing the CloseApplication
 * parameter along with the request.
 */
#include "plans/DataExchange/DatabaseCloserPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};

}  // namespace

CDatabaseCloserPlan::CDatabaseCloserPlan() : CSimplePlan(kTypeDatabaseCloserPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    DeclareInput(kParamBlockingPlans, kInputDependent, kNoEntity, false,
                 words.undocumentedParameter);
    DeclareParameter(kParamCloseApplication, kBool, kUnitPlain, "false", yes, yes,
                     "Whether to close the application as well as the database.", 0);
}

EvaDatabaseCloserPlan::EvaDatabaseCloserPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaDatabaseCloserPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // A false flag still requests the close of the database; it only leaves the application out.
    Database().RequestClose(GetBoolParameter(kParamCloseApplication));
    // Without a work unit only the progress report is dropped, as the request is already made.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
