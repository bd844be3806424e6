/*
 * Declares the parameters of a plan that exports toolpaths and runs that export. The constructor
 * sets up the input and a default file name; the evaluator reads both back, stops early when there
 * is nothing to write, checks the path and then hands the member plans to CAPTFile.
 */
#include "plans/DataExchange/APTWriterPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "PostProcessing/APTFile.h"
#include "Templates/EntityHolder.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace APTWriterParam;

const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
}  // namespace

CAPTWriterPlan::CAPTWriterPlan() : CSimplePlan(kTypeAPTWriterPlan)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(Entities, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    // An expression rather than a finished name: the plan instance is part of it, so the name
    // varies from plan to plan.
    const CString fileName = "GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(" +
                             MakeParameterCall(kParamPlanInstance) + ", 2) + \".apt\"";
    DeclareParameter(FileName, kString, kUnitFileText, fileName, words.alwaysTrue, words.alwaysTrue,
                     "A filename.", 0);
}

EvaAPTWriterPlan::EvaAPTWriterPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaAPTWriterPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    const CString fileName = GetStringParameter(FileName);
    if (fileName.empty())
        return false;
    CEntityKey entities = kNoEntity;
    TryGetEntityKeyParameter(Entities, entities);
    if (entities == kNoEntity)
        return false;
    const EntityList plans = MemberPlansOf(database, entities);
    if (plans.IsEmpty())
        return false;
    // Comes after the empty tests, so a plan with nothing to write is not failed for its folder.
    CheckOutputFilePath(database, fileName, "APT file", "output may be written to",
                        kMsgAPTFolderNotAllowed);
    LiveWorkUnit scratch;
    return CAPTFile(database).ReplaceAPTFile(fileName, plans, workUnit ? *workUnit : scratch);
}
