#include "PostProcessing/PostProcessorPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "PostProcessing/PostProcessor.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessGeometryBase.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CMacroType kSingleString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
// The file name's flag word marks it as the plan's output file.
constexpr std::int32_t kFileNameFlag = 2;
// An older toolsheet plan's version of the post-processor part.
constexpr std::int32_t kPostProcessorPlanVersion1 = 1;

// The plan categories whose output is boundaries or passes that no
// linking made into toolpaths; the editing plans' (8) may be either.
constexpr std::int32_t kCategoryBoundaryPlans = 5;
constexpr std::int32_t kCategoryPassesPlans = 6;

// The first plan listed for posting that makes boundaries or unlinked
// passes, none where every one may make toolpaths.
CEntityKey FirstUnlinkedPlan(CEntityDatabase& database, const EntityList& listed)
{
    for (const CEntityKey key : listed.Elements()) {
        const std::int32_t category =
            GetEntityCategory(database.GetEntityStore().GetEntityType(key));
        if (category == kCategoryBoundaryPlans || category == kCategoryPassesPlans)
            return key;
    }
    return kNoEntity;
}

CString FileNameDefault()
{
    return "GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(" +
           MakeParameterCall(kParamPlanInstance) + ", 2) + ppGetDefaultTapeFileNameExtension(" +
           MakeParameterCall(kParamPostProcessorName) + ")";
}

}  // namespace

bool LogFailedPostStep(CEntityDatabase& database, const CString& postProcessor, const char* step,
                       const CString& reason)
{
    CString line;
    LoadMessageText(line, kMsgPostStepFailed, postProcessor.c_str(), step,
                    reason.empty() ? "it answered false" : reason.c_str());
    CLogFilePtr(kLogError, &database).AppendString(line);
    return false;
}

SPostInput::SPostInput(EvaPlan& evaluator)
{
    CEntityKey inputKey = kNoEntity;
    for (const CPlanIORecord& input : evaluator.GetPlan().Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(kParamPostProcessorToolpathsIn))
            inputKey = input.key;
    plan.Attach(evaluator.GetDatabase(), inputKey);
    toolpaths.Attach(evaluator.GetDatabase(), plan->GetOutputKey(0));
}

std::int32_t ReadTapefileUnits(EvaPlan& evaluator)
{
    int units = 0;
    if (!evaluator.FindCachedIntParameter(kParamTapefileUnits, units) &&
        evaluator.EvaluateIntParameter(kParamTapefileUnits, units))
        evaluator.CacheIntParameter(kParamTapefileUnits, units);
    return units;
}

CPostProcessorPlan::CPostProcessorPlan()
    : CPostProcessorPlan(kTypePostProcessorPlan, "\"Kavrel CLD File\"")
{
}

CPostProcessorPlan::CPostProcessorPlan(std::int32_t kind, const CString& defaultPostProcessor)
    : CPlanBase(kind)
{
    DeclareParameters(defaultPostProcessor);
}

void CPostProcessorPlan::DeclareParameters(const CString& defaultPostProcessor)
{
    const CString& yes = PlanWords().alwaysTrue;
    DeclareInput(kParamPostProcessorToolpathsIn, kInputDependent, kNoEntity, true, "");
    DeclareParameter(kParamTapeFileName, kSingleString, kUnitFileText, FileNameDefault(), yes, yes,
                     "A filename.", kFileNameFlag);
    DeclareParameter(kParamPostProcessorName, kSingleString, kUnitPlain, defaultPostProcessor,
                     "DDV_PostProcessor(%1)", yes, "The name of the post processor to use.", 0);
    DeclareIntegerParameter(kParamTapefileUnits, 0, yes, yes,
                            "The units the tapefile is written out in.  mm is 0, inches is 1.", 0);
}

void CPostProcessorPlan::Save(EntityArchive& archive)
{
    static const auto version = static_cast<std::uint32_t>(kClassVersion);
    archive.WriteUInt32(version);
    WritePlanToArchive(archive, *this);
}

void CPostProcessorPlan::Load(EntityArchive& archive)
{
    const std::int32_t version =
        ReadClassVersion(archive, {kClassVersion, kPostProcessorPlanVersion1});
    ReadPlanFromArchive(archive, *this);
    if (version == kPostProcessorPlanVersion1) {
        // The retired output's definition goes even without its record: no
        // name is registered for it any more.
        RemoveRetiredOutput();
        Definitions().erase(kParamRetiredOutput);
    }
}

CToolsheetPlan::CToolsheetPlan() : CPostProcessorPlan(kTypeToolsheetPlan, "\"Extended Toolsheet\"")
{
}

void CToolsheetPlan::Save(EntityArchive& archive)
{
    archive.WriteUInt32(static_cast<std::uint32_t>(kClassVersion));
    CPostProcessorPlan::Save(archive);
}

void CToolsheetPlan::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    CPostProcessorPlan::Load(archive);
}

bool EvaPostProcessorPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const SPostInput posted(*this);
    const CString fileName = GetStringParameter(kParamTapeFileName);
    const CString name = GetStringParameter(kParamPostProcessorName);
    const std::int32_t units = ReadTapefileUnits(*this);

    // A program of its header and end alone would pass for a posted job.
    if (posted.toolpaths->GetMembers().IsEmpty()) {
        CLogFilePtr(kLogError, &Database()).AppendString(MessageText(kMsgPostNoToolpaths));
        return false;
    }
    // A post takes moves: passes or boundaries would be written as moves
    // without leads, links or a tool, if the post program wrote them at all.
    if (const CEntityKey unlinked = FirstUnlinkedPlan(Database(), posted.toolpaths->GetMembers());
        unlinked != kNoEntity) {
        const std::int32_t type = Database().GetEntityStore().GetEntityType(unlinked);
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgPostUnlinkedPlan,
                                      Database().GetPlanScheduler().PlanName(unlinked).c_str(),
                                      EntityKindText(type, ", ").c_str()));
        return false;
    }
    const CPostProcessorHandle post = FindPostProcessor(name);
    if (!post)
        return LogFailedPostStep(Database(), name, "FindPostProcessor", "it is not installed");
    if (!post->Open(GetDatabase()))
        return LogFailedPostStep(Database(), name, "Open", post->GetFailureReason());
    if (!post->SetOutput(OutputUnits(units), fileName))
        return LogFailedPostStep(Database(), name, "SetOutput", post->GetFailureReason());
    if (!post->ApplyUserParameters())
        return LogFailedPostStep(Database(), name, "ApplyUserParameters", post->GetFailureReason());
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    if (!post->Run(unit, posted.toolpaths->GetMembers(), units, fileName))
        return LogFailedPostStep(Database(), name, "Run", post->GetFailureReason());
    return true;
}
