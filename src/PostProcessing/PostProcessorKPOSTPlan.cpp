#include "PostProcessing/PostProcessorKPOSTPlan.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "PostProcessing/PostProcessor.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "Tessellation/TessGeometryBase.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CMacroType kSingleString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
// The file name's flag word marks it as the plan's output file.
constexpr std::int32_t kFileNameFlag = 2;

CString FileNameDefault()
{
    return "GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(" +
           MakeParameterCall(kParamPlanInstance) +
           ", 2) + ppGetDefaultTapeFileNameExtensionKPOST(" +
           MakeParameterCall(kParamPostProcessorName) + ")";
}

bool SameNameNoCase(const CString& a, const CString& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

CPostProcessorKPOSTPlan::CPostProcessorKPOSTPlan() : CPlanBase(kTypePostProcessorKPOSTPlan)
{
    const CString& yes = PlanWords().alwaysTrue;
    DeclareInput(kParamPostProcessorToolpathsIn, kInputDependent, kNoEntity, true, "");
    DeclareParameter(kParamTapeFileName, kSingleString, kUnitFileText, FileNameDefault(), yes, yes,
                     "A filename.", kFileNameFlag);
    DeclareParameter(kParamPostProcessorName, kSingleString, kUnitPlain, "\"\"",
                     "DDV_PostProcessorKPOST(%1)", yes, "The name of the post processor to use.",
                     0);
    DeclareIntegerParameter(kParamTapefileUnits, 0, yes, yes,
                            "The units the tapefile is written out in.  mm is 0, inches is 1.", 0);
}

void CPostProcessorKPOSTPlan::Save(EntityArchive& archive)
{
    static const auto version = static_cast<std::uint32_t>(kClassVersion);
    archive.WriteUInt32(version);
    WritePlanToArchive(archive, *this);
}

void CPostProcessorKPOSTPlan::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadPlanFromArchive(archive, *this);
}

std::optional<SKPOSTRunFiles> KPOSTRunFiles(const CString& tapeFile)
{
    const CString base = RemoveExtension(tapeFile);
    SKPOSTRunFiles files{base + ".ncl", tapeFile, base + ".lst"};
    if (tapeFile == files.clFile || tapeFile == files.listingFile)
        return std::nullopt;
    return files;
}

bool EvaPostProcessorKPOSTPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CEntityDatabase& database = *GetDatabase();
    const CString fileName = GetStringParameter(kParamTapeFileName);
    const std::optional<SKPOSTRunFiles> files = KPOSTRunFiles(fileName);
    if (!files) {
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgKPOSTTapeFileClash, fileName.c_str()));
        return false;
    }
    const CString name = GetStringParameter(kParamPostProcessorName);

    CKPOSTInterface kpost;
    kpost.SetLog(&database);
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    const bool listed = kpost.GetPostProcessors(unit, list);
    const auto entry = std::find_if(list.begin(), list.end(), [&](const auto& candidate) {
        return SameNameNoCase(candidate.GetName(), name);
    });
    if (!listed || entry == list.end())
        return LogFailedPostStep(database, name, "GetPostProcessors", "it is not installed");
    const std::int32_t units = ReadTapefileUnits(*this);
    const SPostInput posted(*this);

    {
        const CPostProcessorHandle post = FindPostProcessor(kKPOSTAPTPostProcessor);
        if (!post)
            return LogFailedPostStep(database, kKPOSTAPTPostProcessor, "FindPostProcessor",
                                     "it is not installed");
        if (!post->Open(&database))
            return LogFailedPostStep(database, kKPOSTAPTPostProcessor, "Open",
                                     post->GetFailureReason());
        if (!post->SetOutput(units, files->clFile))
            return LogFailedPostStep(database, kKPOSTAPTPostProcessor, "SetOutput",
                                     post->GetFailureReason());
        if (!post->ApplyUserParameters())
            return LogFailedPostStep(database, kKPOSTAPTPostProcessor, "ApplyUserParameters",
                                     post->GetFailureReason());
        if (!post->Run(unit, posted.toolpaths->GetMembers(), units, files->clFile))
            return LogFailedPostStep(database, kKPOSTAPTPostProcessor, "Run",
                                     post->GetFailureReason());
    }
    if (!kpost.RunPostProcessor(unit, files->clFile, entry->GetIdentifier(), files->tapeFile,
                                files->listingFile))
        return LogFailedPostStep(database, name, "kpost", "it wrote no tape file");
    return true;
}
