#include "plans/DataExchange/DatabaseLoaderPlan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "Core/FileTypes.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESLoad.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/RAWFile.h"
#include "MeshFiles/STLFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"
#include "Platform/FileException.h"
#include "Templates/EntityHolder.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/PlanWords.h"
#include "Tessellation/EntityCollection.h"

namespace {
constexpr std::int32_t kParamVeldraTransform = 8197;
constexpr std::int32_t kParamVerboseMessages = 6808;
constexpr std::int32_t kParamSuppressDialogs = 7440;
constexpr std::int32_t kParamSuppressFail = 7441;
constexpr std::int32_t kParamLoadAllCatiaModels = 7722;
constexpr std::int32_t kParamUseMarlstoneReader = 7989;
// The queue does not wait for an input of this kind.
constexpr std::int32_t kInputNotWaitedFor = 2;
// The file-type codes of the mesh files, and the order in which the mesh
// steps are tried when the file's own step did not load it.
constexpr std::int32_t kFileTypeIGES = 1;
constexpr std::int32_t kFileTypeSTL = 3;
constexpr std::int32_t kFileTypeRAW = 7;
constexpr std::int32_t kFileTypeTRI = 9;
constexpr std::int32_t kFileTypeTTR = 10;
constexpr std::int32_t kFileTypeHMT = 11;
constexpr std::int32_t kMeshFallbackOrder[] = {kFileTypeHMT, kFileTypeTTR, kFileTypeSTL,
                                               kFileTypeTRI, kFileTypeRAW};

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

bool HasArchiveExtension(const CString& path)
{
    CString extension = std::filesystem::path(path).extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".hba" || extension == ".tpa";
}
}  // namespace

int CheckFileOfType(const CString& path, std::int32_t fileType)
{
    return FileMatchesType(path, fileType) == 0 ? 0 : 1;
}

CDatabaseLoaderPlan::CDatabaseLoaderPlan() : CSimplePlan(kTypeDatabaseLoaderPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    DeclareInput(
        kParamVeldraTransform, kInputNotWaitedFor, kNoEntity, false,
        "The transformation to be applied to a part that has been extracted from an assembly");
    DeclareParameter(kParamFileName, kString, kUnitFileText, "\"\"", yes, yes, "A filename.", 0);
    DeclareParameter(kParamVerboseMessages, kBool, kUnitPlain, "false", yes, yes,
                     "Whether to output all messages.", 0);
    DeclareParameter(kParamSuppressDialogs, kBool, kUnitPlain, "false", yes, yes,
                     "Do not show the informational dialogs that require user interaction.", 0);
    DeclareParameter(kParamSuppressFail, kBool, kUnitPlain, "false", yes, yes,
                     words.undocumentedParameter, 0);
    DeclareParameter(kParamLoadAllCatiaModels, kBool, kUnitPlain, "false", yes, yes,
                     "Load all the models contained in a Catia file.", 0);
    DeclareParameter(kParamUseMarlstoneReader, kBool, kUnitPlain, "false", yes, yes,
                     words.undocumentedParameter, 0);
}

bool CDatabaseLoaderPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(kParamGeometry, kTypeEntityCollection, false,
                        PlanWords().undocumentedParameter);
}

EvaDatabaseLoaderPlan::EvaDatabaseLoaderPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaDatabaseLoaderPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const CString fileName = GetStringParameter(kParamFileName);
    // An archive under another name is still tried: the probe, not the
    // name, decides.
    if (HasArchiveExtension(fileName) || CheckFileOfType(fileName, kFileTypeEntityArchive) == 0)
        return LoadEntityArchive(workUnit);
    const std::int32_t fileType = DetectFileType(fileName);
    if (LoadMeshOfType(fileType, workUnit))
        return true;
    // IGES files are recognised by their first records, whatever their name.
    const int iges = LoadIGES(workUnit);
    if (iges == kIGESLoaded)
        return true;
    if (iges == kIGESNotMapped && fileType == kFileTypeIGES)
        return false;
    for (const std::int32_t meshType : kMeshFallbackOrder)
        if (meshType != fileType && LoadMeshOfType(meshType, workUnit))
            return true;
    return false;
}

bool EvaDatabaseLoaderPlan::LoadMeshOfType(std::int32_t fileType, LiveWorkUnit* workUnit)
{
    switch (fileType) {
    case kFileTypeSTL:
        return LoadSTL(workUnit);
    case kFileTypeRAW:
        return LoadRAW(workUnit);
    case kFileTypeTRI:
        return LoadTRI(workUnit);
    case kFileTypeTTR:
        return LoadTTR(workUnit);
    case kFileTypeHMT:
        return LoadHMT(workUnit);
    default:
        return false;
    }
}

template <class File, class Test>
bool EvaDatabaseLoaderPlan::LoadMeshFile(File& file, Test isOfKind, LiveWorkUnit* workUnit)
{
    file.SetCollectErrors(false);
    if (!isOfKind(file))
        return false;
    file.SetCollectErrors(true);
    EntityList created(false);
    if (!file.Load(Database(), created, workUnit))
        return false;
    GetPlan().AddKeysToOutputCollection(kParamGeometry, created);
    Database().AddInputFileProperties(
        CountedPtr<CInputFileProperties>(file.TakeProperties().release()));
    return true;
}

bool EvaDatabaseLoaderPlan::LoadSTL(LiveWorkUnit* workUnit)
{
    CSTLFile file(GetStringParameter(kParamFileName));
    return LoadMeshFile(
        file, [](CSTLFile& f) { return f.IsBinarySTL() || f.IsAsciiSTL(); }, workUnit);
}

bool EvaDatabaseLoaderPlan::LoadRAW(LiveWorkUnit* workUnit)
{
    CRAWFile file(GetStringParameter(kParamFileName));
    return LoadMeshFile(
        file, [](CRAWFile& f) { return f.IsRAWFile(); }, workUnit);
}

bool EvaDatabaseLoaderPlan::LoadTRI(LiveWorkUnit* workUnit)
{
    CTRIFile file(GetStringParameter(kParamFileName));
    return LoadMeshFile(
        file, [](CTRIFile& f) { return f.IsTRIFile(); }, workUnit);
}

bool EvaDatabaseLoaderPlan::LoadTTR(LiveWorkUnit* workUnit)
{
    CTTRFile file(GetStringParameter(kParamFileName));
    return LoadMeshFile(
        file, [](CTTRFile& f) { return f.IsTTRFile(); }, workUnit);
}

bool EvaDatabaseLoaderPlan::LoadHMT(LiveWorkUnit* workUnit)
{
    CHMTFile file(GetStringParameter(kParamFileName));
    return LoadMeshFile(
        file, [](CHMTFile& f) { return f.IsHMTFile(); }, workUnit);
}

int EvaDatabaseLoaderPlan::LoadIGES(LiveWorkUnit* workUnit)
{
    SIGESLoadRequest request;
    request.fileName = GetStringParameter(kParamFileName);
    request.verboseMessages = GetBoolParameter(kParamVerboseMessages);
    request.suppressDialogs = GetBoolParameter(kParamSuppressDialogs);
    EntityList loaded(false);
    int result = kIGESNotMapped;
    try {
        result = LoadIGESFile(Database(), request, workUnit, loaded);
    } catch (const CFileException& exception) {
        CLogFilePtr(kLogError, &Database()).AppendString(ExceptionText(exception));
        return kIGESNotMapped;
    }
    if (result == kIGESLoaded)
        GetPlan().AddKeysToOutputCollection(kParamGeometry, loaded);
    return result;
}

bool EvaDatabaseLoaderPlan::LoadEntityArchive(LiveWorkUnit* workUnit)
{
    const CString fileName = GetStringParameter(kParamFileName);
    if (CheckFileOfType(fileName, kFileTypeEntityArchive) != 0)
        return false;
    const std::vector<CEntityKey> keys = ::LoadEntityArchive(Database(), fileName);
    EntityList loaded(false);
    for (const CEntityKey key : keys)
        loaded.Add(key);
    GetPlan().AddKeysToOutputCollection(kParamGeometry, loaded);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
