#include "plans/DataExchange/DatabaseLoaderPlan.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include "Core/FileTypes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/ModelElementKinds.h"
#include "Core/Messages.h"
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DetkLibrary.h"
#include "Database/GeometryBase.h"
#include "IGES/IGESMessages.h"
#include "Kavrel/KVFile.h"
#include "Kavrel/KVRecordPtr.h"
#include "PostProcessing/CLDFile.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "VDA/VDAFile.h"
#include "VDA/VDAFileProperties.h"
#include "VDA/VDAMessages.h"
#include "VDA/VDARecordPtr.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESLoad.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/RAWFile.h"
#include "MeshFiles/STLFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"
#include "Platform/FileException.h"
#include "Templates/EntityHolder.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Framework/UserInterfaceService.h"
#include "MarlstoneGeometry/VeldraLoader.h"
#include "ParasolidGeometry/ParasolidLoader.h"
#include "ParasolidGeometry/SolidWorksLoader.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"

namespace {
constexpr std::int32_t kParamVeldraTransform = 8197;
constexpr std::int32_t kParamSuppressFail = 7441;
constexpr std::int32_t kParamLoadAllCatiaModels = 7722;
// The queue does not wait for an input of this kind.
constexpr std::int32_t kInputNotWaitedFor = 2;
// The file-type codes of the loader's dispatch.
constexpr std::int32_t kFileTypeIGES = 1;
constexpr std::int32_t kFileTypeVDA = 2;
constexpr std::int32_t kFileTypeSTL = 3;
constexpr std::int32_t kFileTypeOtherArchive = 4;
constexpr std::int32_t kFileTypeOldOtherArchive = 5;
constexpr std::int32_t kFileTypeCLD = 6;
constexpr std::int32_t kFileTypeRAW = 7;
constexpr std::int32_t kFileTypeKVDatabase = 8;
constexpr std::int32_t kFileTypeTRI = 9;
constexpr std::int32_t kFileTypeTTR = 10;
constexpr std::int32_t kFileTypeHMT = 11;
constexpr std::int32_t kFileTypeMacro = 12;
constexpr std::int32_t kFileTypeCATIAV4 = 13;
constexpr std::int32_t kFileTypeCATIAV5 = 14;
constexpr std::int32_t kFileTypeParasolid = 15;
constexpr std::int32_t kFileTypeSolidWorks = 17;
constexpr std::int32_t kFileTypeMarlstone = 19;
constexpr std::int32_t kFileTypeVeldra = 20;
constexpr std::int32_t kFileTypeSTEP = 21;

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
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

namespace {
std::atomic<ILoaderStepObserver*> g_stepObserver{nullptr};

const char* const kStepNames[] = {
    "LoadEntityArchive", "LoadIGES",   "LoadVDA",     "LoadKVDatabase", "LoadSTL", "general STL",
    "LoadTRI",           "LoadTTR",    "LoadHMT",     "LoadRAW",        "LoadCLD", "LoadParasolid",
    "LoadSolidWorks",    "LoadVeldra", "LoadCATIAV4", "LoadCATIAV5",
};

// The steps after a failed first attempt and general STL read, in order;
// each is skipped when it was the first attempt.
struct SChainStep
{
    ELoaderStep step;
    std::int32_t ownTypes[3];  // the file-type codes whose first attempt it is
};
constexpr SChainStep kFallbackChain[] = {
    {ELoaderStep::kSolidWorks, {kFileTypeSolidWorks}},
    {ELoaderStep::kVeldra, {kFileTypeVeldra}},
    {ELoaderStep::kEntityArchive,
     {kFileTypeOtherArchive, kFileTypeOldOtherArchive, kFileTypeEntityArchive}},
    {ELoaderStep::kIGES, {kFileTypeIGES}},
    {ELoaderStep::kVDA, {kFileTypeVDA}},
    {ELoaderStep::kKVDatabase, {kFileTypeKVDatabase}},
    {ELoaderStep::kHMT, {kFileTypeHMT}},
    {ELoaderStep::kTTR, {kFileTypeTTR}},
    {ELoaderStep::kCLD, {kFileTypeCLD}},
    {ELoaderStep::kSTL, {kFileTypeSTL}},
    {ELoaderStep::kCATIAV4, {kFileTypeCATIAV4}},
    {ELoaderStep::kCATIAV5, {kFileTypeCATIAV5}},
    {ELoaderStep::kParasolid, {kFileTypeParasolid}},
    {ELoaderStep::kTRI, {kFileTypeTRI}},
    {ELoaderStep::kRAW, {kFileTypeRAW}},
};

bool IsOwnType(const SChainStep& step, std::int32_t fileType)
{
    return fileType != 0 && std::ranges::find(step.ownTypes, fileType) != std::end(step.ownTypes);
}

bool IsWithheldByMarlstone(std::int32_t fileType)
{
    return fileType == kFileTypeIGES || fileType == kFileTypeVDA;
}

// The kinds that no step reads: with the Marlstone reader asked for, IGES and
// VDA-FS files lose their own steps, Marlstone parts and STEP files never had
// one, and the outside kernels' steps decline.
const char* UnreadKind(std::int32_t fileType, bool marlstone)
{
    switch (fileType) {
    case kFileTypeIGES:
        return marlstone ? "IGES" : nullptr;
    case kFileTypeVDA:
        return marlstone ? "VDA-FS" : nullptr;
    case kFileTypeMarlstone:
        return "Marlstone";
    case kFileTypeSTEP:
        return "STEP";
    // Their kernels and libraries do not exist on this platform.
    case kFileTypeCATIAV4:
        return "CATIA V4";
    case kFileTypeCATIAV5:
        return "CATIA V5";
    case kFileTypeParasolid:
        return "Parasolid";
    case kFileTypeSolidWorks:
        return "SolidWorks";
    case kFileTypeVeldra:
        return "Veldra";
    default:
        return nullptr;
    }
}

// What the path names when it is there and no regular file, else null. The
// type is read without opening the path: opening a named pipe waits for a
// writer, and a device may never answer.
const char* NotAFileKind(const CString& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return nullptr;
    if (S_ISDIR(status.st_mode))
        return "a folder";
    if (S_ISFIFO(status.st_mode))
        return "a named pipe";
    if (S_ISSOCK(status.st_mode))
        return "a socket";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "a device";
    return "a special file";
}

// An ASCII STL file of a solid and its end alone, as an export of nothing
// writes it: small, and no facet in it.
bool IsSolidOfNoFacet(const CString& fileName, off_t size)
{
    if (size <= 0 || size > 4096)
        return false;
    std::ifstream in(fileName.c_str(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text.compare(first, 5, "solid") == 0 &&
           text.find("endsolid") != std::string::npos && text.find("facet") == std::string::npos;
}

// Whether any mesh a reader made holds a triangle: a header may count none,
// and a block may be read whole with no triangle in it.
bool AnyMeshHoldsATriangle(CEntityDatabase& database, const EntityList& meshes)
{
    for (const CEntityKey key : meshes.Elements()) {
        CEntityHolderR<CTessRawSurface> mesh(&database, key);
        if (mesh->facetGroups.empty()
                ? mesh->vertices.size() >= 3
                : std::any_of(mesh->facetGroups.begin(), mesh->facetGroups.end(),
                              [](const FacetGroup& group) { return !group.indexWords.empty(); }))
            return true;
    }
    return false;
}

// What a file that is no model at all is, by the signature its first bytes
// carry, for the reason the load gives: a picture or a document given for
// the model says so; null for any other content.
const char* NonModelKind(const CString& fileName)
{
    struct SSignature
    {
        std::string_view bytes;
        const char* kind;
    };
    static constexpr SSignature kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", "it is a PNG picture, not a model"},
        {"\xff\xd8\xff", "it is a JPEG picture, not a model"},
        {"GIF8", "it is a GIF picture, not a model"},
        {"%PDF-", "it is a PDF document, not a model"},
        {"PK\x03\x04", "it is a zip archive, not a model: take the model out of it"},
    };
    std::ifstream in(fileName.c_str(), std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    const std::string_view read(head, static_cast<std::size_t>(in.gcount()));
    for (const SSignature& signature : kSignatures)
        if (read.starts_with(signature.bytes))
            return signature.kind;
    return nullptr;
}

// A reader that recognised the file and failed to read it has said why; one
// whose format checks all failed has not, and the plan would fail with no
// word of why: an empty file, text, a mesh cut short. Macros pass their
// check by their name alone, and no step reads them.
void ReportUnrecognisedContent(CEntityDatabase& database, const CString& fileName)
{
    const std::int32_t kind = KindOfContent(fileName);
    if (kind != 0 && kind != kFileTypeMacro)
        return;
    // An archive of this program cut short or changed is no other kind:
    // its reader's reason says what became of it.
    if (const CString damage = ArchiveDamage(fileName); !damage.empty()) {
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgLoaderArchiveDamaged, fileName.c_str(), damage.c_str()));
        return;
    }
    struct stat status = {};
    const bool empty = ::stat(fileName.c_str(), &status) == 0 && status.st_size == 0;
    // A file of RAW name is most likely a RAW file with a fault: the line
    // its reading stops at is the one to correct.
    if (!empty && DetectFileType(fileName) == kFileTypeRAW) {
        CRAWFile file(fileName);
        file.SetCollectErrors(false);
        if (const char* stop = file.WhereTestFails()) {
            CLogFilePtr(kLogError, &database)
                .AppendString(
                    MessageText(kMsgRAWNoTriangleAt, fileName.c_str(), file.LineAt(stop)));
            return;
        }
    }
    const char* const nonModel = empty ? nullptr : NonModelKind(fileName);
    const CString igesFault =
        empty || DetectFileType(fileName) != kFileTypeIGES ? CString() : IGESLayoutFault(fileName);
    CLogFilePtr(kLogError, &database)
        .AppendString(MessageText(kMsgLoaderNoReader, fileName.c_str(),
                                  empty                ? "the file is empty"
                                  : nonModel           ? nonModel
                                  : !igesFault.empty() ? igesFault.c_str()
                                  : IsSolidOfNoFacet(fileName, status.st_size)
                                      ? "it is an STL solid that holds no facet, so there is no "
                                        "triangle to load: export the model again"
                                      : "its content is of no kind the loader reads, or is "
                                        "cut short"));
}
}  // namespace

const char* LoaderStepName(ELoaderStep step)
{
    return kStepNames[static_cast<std::size_t>(step)];
}

ILoaderStepObserver* SetLoaderStepObserver(ILoaderStepObserver* observer)
{
    return g_stepObserver.exchange(observer);
}

template <class Run> int EvaDatabaseLoaderPlan::Try(ELoaderStep step, bool& handled, Run run)
{
    if (ILoaderStepObserver* observer = g_stepObserver.load())
        if (const std::optional<ILoaderStepObserver::SAnswer> answer = observer->Trying(step)) {
            handled = answer->handled;
            return answer->result;
        }
    return static_cast<int>(run());
}

bool EvaDatabaseLoaderPlan::TryInChain(ELoaderStep step, LiveWorkUnit* workUnit)
{
    bool handled = false;  // counts only after the first attempt
    switch (step) {
    case ELoaderStep::kIGES:
        // A file that cannot be opened is only not loaded here.
        return Try(step, handled, [&] { return LoadIGES(workUnit); }) == kIGESLoaded;
    case ELoaderStep::kSolidWorks:
        return Try(step, handled, [&] { return LoadSolidWorks(false, handled, workUnit); }) != 0;
    case ELoaderStep::kVeldra:
        return Try(step, handled, [&] { return LoadVeldra(handled, workUnit); }) != 0;
    case ELoaderStep::kEntityArchive:
        return Try(step, handled, [&] { return LoadEntityArchive(workUnit); }) != 0;
    case ELoaderStep::kVDA:
        return Try(step, handled, [&] { return LoadVDA(workUnit); }) != 0;
    case ELoaderStep::kKVDatabase:
        return Try(step, handled, [&] { return LoadKVDatabase(workUnit); }) != 0;
    case ELoaderStep::kSTL:
        return Try(step, handled, [&] { return LoadSTL(workUnit); }) != 0;
    case ELoaderStep::kGeneralSTL:
        return Try(step, handled, [&] {
                   CSTLFile file(GetStringParameter(kParamFileName));
                   return LoadSTLFile(file, workUnit);
               }) != 0;
    case ELoaderStep::kTRI:
        return Try(step, handled, [&] { return LoadTRI(workUnit); }) != 0;
    case ELoaderStep::kTTR:
        return Try(step, handled, [&] { return LoadTTR(workUnit); }) != 0;
    case ELoaderStep::kHMT:
        return Try(step, handled, [&] { return LoadHMT(workUnit); }) != 0;
    case ELoaderStep::kRAW:
        return Try(step, handled, [&] { return LoadRAW(workUnit); }) != 0;
    case ELoaderStep::kCLD:
        return Try(step, handled, [&] { return LoadCLD(); }) != 0;
    case ELoaderStep::kParasolid:
        return Try(step, handled, [&] { return LoadParasolid(workUnit); }) != 0;
    case ELoaderStep::kCATIAV4:
        return Try(step, handled, [&] { return LoadCATIAV4(workUnit); }) != 0;
    case ELoaderStep::kCATIAV5:
        return Try(step, handled, [&] { return LoadCATIAV5(workUnit); }) != 0;
    }
    return false;
}

bool EvaDatabaseLoaderPlan::Evaluate(LiveWorkUnit* workUnit)
{
    try {
        return LoadFileSteps(workUnit);
    } catch (const CFileException& failure) {
        // A path that names nothing fails in the words of the first reader
        // to open it, which say neither which folder it was looked for from
        // nor what to change.
        const CString fileName = GetStringParameter(kParamFileName);
        std::error_code error;
        if (failure.GetCause() != CFileException::fileNotFound || fileName.empty() ||
            std::filesystem::exists(fileName.c_str(), error) || error)
            throw;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        CLogFilePtr(kLogError, &Database())
            .AppendString(
                MessageText(kMsgLoaderFileMissing, fileName.c_str(), folder.string().c_str()));
        return false;
    }
}

bool EvaDatabaseLoaderPlan::LoadFileSteps(LiveWorkUnit* workUnit)
{
    const bool marlstone = GetBoolParameter(kParamUseMarlstoneReader);
    const CString fileName = GetStringParameter(kParamFileName);
    // No step reads such a path, and the first to open it might wait for ever.
    if (const char* kind = NotAFileKind(fileName)) {
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgLoaderNotAFile, fileName.c_str(), kind));
        return false;
    }
    std::int32_t fileType = DetectFileType(fileName);
    bool loaded = false;
    bool handled = false;
    const auto first = [&](ELoaderStep step) { loaded = TryInChain(step, workUnit); };
    switch (fileType) {
    case kFileTypeIGES:
        if (!marlstone) {
            const int answer = Try(ELoaderStep::kIGES, handled, [&] { return LoadIGES(workUnit); });
            // A file of IGES name that cannot be opened is no other kind either.
            if (answer == kIGESNotMapped)
                return false;
            loaded = answer == kIGESLoaded;
        }
        break;
    case kFileTypeVDA:
        if (!marlstone)
            first(ELoaderStep::kVDA);
        break;
    case kFileTypeSTL:
        first(ELoaderStep::kSTL);
        break;
    case kFileTypeOtherArchive:
    case kFileTypeOldOtherArchive:
    case kFileTypeEntityArchive:
        first(ELoaderStep::kEntityArchive);
        break;
    case kFileTypeCLD:
        first(ELoaderStep::kCLD);
        break;
    case kFileTypeRAW:
        first(ELoaderStep::kRAW);
        break;
    case kFileTypeKVDatabase:
        first(ELoaderStep::kKVDatabase);
        break;
    case kFileTypeTRI:
        first(ELoaderStep::kTRI);
        break;
    case kFileTypeTTR:
        first(ELoaderStep::kTTR);
        break;
    case kFileTypeHMT:
        first(ELoaderStep::kHMT);
        break;
    case kFileTypeMacro:
        // A macro file's name says nothing of its content: every step is tried.
        fileType = 0;
        break;
    case kFileTypeCATIAV4:
        first(ELoaderStep::kCATIAV4);
        break;
    case kFileTypeCATIAV5:
        first(ELoaderStep::kCATIAV5);
        break;
    case kFileTypeParasolid:
        first(ELoaderStep::kParasolid);
        break;
    case kFileTypeSolidWorks:
        loaded = Try(ELoaderStep::kSolidWorks, handled,
                     [&] { return LoadSolidWorks(true, handled, workUnit); }) != 0;
        break;
    case kFileTypeMarlstone:
    case kFileTypeSTEP:
        break;
    case kFileTypeVeldra:
        loaded =
            Try(ELoaderStep::kVeldra, handled, [&] { return LoadVeldra(handled, workUnit); }) != 0;
        break;
    default:
        CLogFilePtr(kLogWarning, &Database())
            .AppendText("The file you are attempting to load has an unconventional extension, "
                        "trying a general load");
        break;
    }
    if (loaded || handled || m_nothingToLoadReported)
        return loaded;
    // Veldra parts are never taken for STL, and a file of STL name has been
    // read as STL already: a second reading would tell its faults twice.
    if (fileType != kFileTypeVeldra && fileType != kFileTypeSTL &&
        TryInChain(ELoaderStep::kGeneralSTL, workUnit))
        return true;
    for (const SChainStep& step : kFallbackChain) {
        if (m_nothingToLoadReported)
            return false;
        if (IsOwnType(step, fileType))
            continue;
        if (marlstone && (step.step == ELoaderStep::kIGES || step.step == ELoaderStep::kVDA))
            continue;
        if (TryInChain(step.step, workUnit))
            return true;
    }
    if (m_nothingToLoadReported)
        return false;
    // A file of native database name that no step took would otherwise
    // fail with no word of why.
    if (fileType == kFileTypeKVDatabase) {
        if (!m_kvRefusalReported)
            CLogFilePtr(kLogError, &Database()).AppendString(MessageText(kMsgNotKVDatabase));
    }
    // Otherwise the plan would fail with no word of why.
    else if (const char* kind = UnreadKind(fileType, marlstone))
        CLogFilePtr(kLogError, &Database())
            .AppendText("No reader takes this kind of file (")
            .AppendText(kind)
            .AppendText(marlstone && IsWithheldByMarlstone(fileType)
                            ? " with \"UseMarlstoneReader\" set): "
                            : "): ")
            .AppendString(fileName);
    else if (!m_cutShortReported)
        ReportUnrecognisedContent(Database(), fileName);
    return false;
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
    // A file read whole that gives no triangle would load as an empty model
    // and pass for one read: the plans on it would fail on their own
    // parameters, with no word of the file.
    if (!AnyMeshHoldsATriangle(Database(), created)) {
        Database().GetEntityStore().EraseEntities(created.Elements());
        const std::size_t meshes = created.Size();
        const std::string why = meshes == 0 ? std::string("its header counts none")
                                : meshes == 1
                                    ? std::string("its one mesh is empty")
                                    : "each of its " + std::to_string(meshes) + " meshes is empty";
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgMeshFileNoTriangle,
                                      GetStringParameter(kParamFileName).c_str(), why.c_str()));
        m_nothingToLoadReported = true;
        return false;
    }
    GetPlan().AddKeysToOutputCollection(kParamGeometry, created);
    Database().AddInputFileProperties(
        CountedPtr<CInputFileProperties>(file.TakeProperties().release()));
    return true;
}

bool EvaDatabaseLoaderPlan::LoadSTLFile(CSTLFile& file, LiveWorkUnit* workUnit)
{
    return LoadMeshFile(
        file, [](CSTLFile& f) { return f.IsBinarySTL() || f.IsAsciiSTL(); }, workUnit);
}

bool EvaDatabaseLoaderPlan::LoadSTL(LiveWorkUnit* workUnit)
{
    CSTLFile file(GetStringParameter(kParamFileName));
    if (LoadSTLFile(file, workUnit))
        return true;
    // A file of STL name that is the start of a binary one says so, rather
    // than that no reader knows it. The other kinds' files come here too, as
    // the last readers tried, and their bytes can pass for a binary STL's
    // start.
    if (DetectFileType(GetStringParameter(kParamFileName)) != kFileTypeSTL)
        return false;
    file.SetCollectErrors(true);
    if (file.IsMiscountedBinarySTL())
        m_cutShortReported = true;
    return false;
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
    request.warnUser = [this](const CString& text) { TellUser(&Database(), text, kLogWarning); };
    EntityList loaded(false);
    int result = kIGESNotMapped;
    try {
        result = LoadIGESFile(Database(), request, workUnit, loaded);
    } catch (const CFileException& exception) {
        CLogFilePtr(kLogError, &Database()).AppendString(ExceptionText(exception));
        return kIGESNotMapped;
    }
    if (result != kIGESLoaded)
        return result;
    // Entities each refused leave an empty model that would pass for one
    // read. Notes and views alone load, as the file holds them, and are
    // told: no plan machines them.
    if (loaded.IsEmpty()) {
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgIGESNoEntity, request.fileName.c_str(),
                                      "none of its entities could be read, so nothing of it "
                                      "was loaded"));
        m_nothingToLoadReported = true;
        return kIGESNotLoaded;
    }
    const auto isModelElement = [this](CEntityKey key) {
        return ModelElementKind(Database().GetEntityStore().GetEntityType(key)) !=
               EModelElementKind::kNone;
    };
    if (std::none_of(loaded.Elements().begin(), loaded.Elements().end(), isModelElement))
        CLogFilePtr(kLogWarning, &Database())
            .AppendString(MessageText(kMsgIGESNoEntity, request.fileName.c_str(),
                                      "its entities are notes, views or others that are no "
                                      "surface, curve or point"));
    GetPlan().AddKeysToOutputCollection(kParamGeometry, loaded);
    return result;
}

bool EvaDatabaseLoaderPlan::LoadEntityArchive(LiveWorkUnit* workUnit)
{
    const CString fileName = GetStringParameter(kParamFileName);
    if (FileMatchesType(fileName, kFileTypeOtherArchive) != 0 &&
        FileMatchesType(fileName, kFileTypeEntityArchive) != 0)
        return false;
    const std::vector<CEntityKey> keys =
        ::LoadEntityArchive(Database(), fileName, [workUnit](std::size_t done, std::size_t count) {
            if (workUnit)
                workUnit->SetProgress(done - 1, count);
        });
    if (keys.empty())
        return NothingInFile("database archive");
    EntityList loaded(false);
    for (const CEntityKey key : keys)
        loaded.Add(key);
    GetPlan().AddKeysToOutputCollection(kParamGeometry, loaded);
    return true;
}

bool EvaDatabaseLoaderPlan::LoadVDA(LiveWorkUnit* workUnit)
{
    const std::unique_ptr<CVDAFile> file = OpenVDAFile(GetStringParameter(kParamFileName));
    if (!file)
        return false;
    file->SetCollectErrors(false);
    if (!file->ReadHeader())
        return false;
    file->SetCollectErrors(true);
    file->SetVerboseMessages(GetBoolParameter(kParamVerboseMessages));
    EntityList keys(false);
    if (!file->Read(Database(), keys))
        return false;
    EntityList loaded(false);
    EntityList extra(false);
    bool failed = false;
    std::int32_t refused = 0;
    const CString fileName = GetStringParameter(kParamFileName);
    // The reader's own lines say what is wrong but not where: the element,
    // the file and the line the value stands on are told after them.
    const auto leftOut = [&](CEntityKey key) {
        ++refused;
        const CVDARecordPtr* record = file->RecordOf(key);
        const unsigned long long line = record ? file->LineAt(record->Position()) : 0;
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgVDAElementLeftOut, file->NameOf(key).c_str(),
                                      fileName.c_str(), line));
    };
    const std::vector<CEntityKey>& elements = keys.Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const CEntityKey key = elements[i];
        const int position = static_cast<int>(i);
        // After a failure of the reader itself nothing read is trusted: the
        // rest is reported and not read.
        if (failed) {
            file->AddError(kMsgIGESParameterRecordFailed, position);
        } else {
            try {
                bool read = false;
                {
                    CTypedDtbObjectPtrW<CGeometryBase> entity;
                    entity.Attach(&Database(), key);
                    read = file->InputRecord(*entity, key, extra);
                }
                if (read)
                    loaded.Add(key);
            } catch (const CVDARecordException&) {
                file->AddError(kMsgIGESParameterRecordFailed, position);
                leftOut(key);
            } catch (const CPlanTerminationException&) {
                throw;
            } catch (const CExceptionSourceLocation& exception) {
                file->AddError(kMsgSourceLocation, MessageText(exception.MessageId()).c_str(),
                               exception.File().c_str(), exception.Line());
                file->AddError(kMsgIGESParameterRecordFailed, position);
                leftOut(key);
            } catch (const CException&) {
                file->AddError(kMsgUnknownException);
                file->AddError(kMsgIGESParameterRecordFailed, position);
                failed = true;
            }
        }
        // Read or not, no entity is left uncommitted in the store.
        Database().GetEntityStore().CommitEntity(key);
        if (workUnit)
            workUnit->SetProgress(i, elements.size());
    }
    if (failed)
        return false;
    // A file every element of which was refused gave nothing: a failure,
    // not an empty model.
    if (refused != 0 && loaded.Size() == 0 && extra.Size() == 0) {
        CLogFilePtr(kLogError, &Database())
            .AppendString(MessageText(kMsgVDANoElementRead, static_cast<int>(elements.size()),
                                      fileName.c_str()));
        return false;
    }
    if (loaded.Size() == 0 && extra.Size() == 0)
        return NothingInFile("VDA-FS file");
    std::unique_ptr<CInputFileProperties> properties = file->TakeProperties();
    if (auto* vda = dynamic_cast<VDAFileProperties*>(properties.get()))
        vda->refusedElements = refused;
    Database().AddInputFileProperties(CountedPtr<CInputFileProperties>(properties.release()));
    loaded.Unite(extra);
    GetPlan().AddKeysToOutputCollection(kParamGeometry, loaded);
    return true;
}

bool EvaDatabaseLoaderPlan::LoadKVDatabase(LiveWorkUnit* workUnit)
{
    const std::unique_ptr<CKVFile> file = OpenKVFile(GetStringParameter(kParamFileName));
    if (!file)
        return false;
    file->SetCollectErrors(false);
    if (!file->CheckHeader())
        return false;
    file->SetCollectErrors(true);
    file->SetVerboseMessages(GetBoolParameter(kParamVerboseMessages));
    EntityList keys(false);
    if (!file->Load(Database(), keys))
        return false;
    EntityList loaded(false);
    EntityList extra(false);
    const std::vector<CEntityKey>& records = keys.Elements();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int position = static_cast<int>(i);
        try {
            if (file->InputEntity(records[i], Database(), extra))
                loaded.Add(records[i]);
        } catch (const CKVRecordException&) {
            file->AddError(kMsgKVRecordFailed, position);
        } catch (const CPlanTerminationException&) {
            throw;
        } catch (const CExceptionSourceLocation& exception) {
            file->AddError(kMsgSourceLocation, MessageText(exception.MessageId()).c_str(),
                           exception.File().c_str(), exception.Line());
            file->AddError(kMsgKVRecordFailed, position);
        } catch (const CException&) {
            file->AddError(kMsgNotKVDatabase);
            m_kvRefusalReported = true;
            // The entities not read yet were never committed: none may stay.
            for (std::size_t j = i + 1; j < records.size(); ++j)
                Database().GetEntityStore().EraseEntities({&records[j], 1});
            return false;
        }
        if (workUnit)
            workUnit->SetProgress(i, records.size());
    }
    for (const CEntityKey key : loaded.Elements())
        Database().GetEntityStore().CommitEntity(key);
    if (loaded.Size() == 0 && extra.Size() == 0)
        return NothingInFile("database");
    Database().AddInputFileProperties(
        CountedPtr<CInputFileProperties>(file->TakeProperties().release()));
    loaded.Unite(extra);
    GetPlan().AddKeysToOutputCollection(kParamGeometry, loaded);
    return true;
}

bool EvaDatabaseLoaderPlan::NothingInFile(const char* readAs)
{
    CLogFilePtr(kLogError, &Database())
        .AppendString(MessageText(kMsgLoaderNothingInFile, readAs,
                                  GetStringParameter(kParamFileName).c_str()));
    m_nothingToLoadReported = true;
    return false;
}

bool EvaDatabaseLoaderPlan::LoadCLD()
{
    CCLDFile file(GetStringParameter(kParamFileName));
    file.SetErrorCollection(false);
    if (!file.DetectFormat())
        return false;
    file.SetErrorCollection(true);
    EntityList created(false);
    if (file.ReadCLDFile(Database(), created).outcome == ECLDImport::kFailure)
        return false;
    // A file of CL data that makes no toolpath would load as an empty model
    // and pass for one read: nothing downstream would say why it cuts nothing.
    if (created.IsEmpty()) {
        CLogFilePtr(kLogError, &Database()).AppendString(MessageText(kMsgCLDGaveNothing));
        throw CPlanAbortException(kMsgCLDGaveNothing);
    }
    GetPlan().AddKeysToOutputCollection(kParamGeometry, created);
    return true;
}

// The kernels below have no library on this platform: each step declines
// before it touches the file or the database, as its loader does for a file
// that is not of its kind.

// No kernel backend is built on this platform: the loader then declines a
// part file of its kind before anything is made, in its words for a kernel
// that does not start; other files pass on quietly.
bool EvaDatabaseLoaderPlan::LoadParasolid(LiveWorkUnit* workUnit)
{
    const CString path = GetStringParameter(kParamFileName);
    CParasolidLoader loader(std::make_unique<CParasolidFileProperties>(path));
    EntityList keys(false);
    LiveWorkUnit detached;
    if (!loader.LoadFile(Database(), path, keys, workUnit ? *workUnit : detached))
        return false;
    Database().AddInputFileProperties(
        CountedPtr<CInputFileProperties>(loader.TakeProperties().release()));
    GetPlan().AddKeysToOutputCollection(kParamGeometry, keys);
    return true;
}

// Without a Document Manager a document of its kind is declined in the
// loader's words, and no other reader is tried on it.
bool EvaDatabaseLoaderPlan::LoadSolidWorks(bool knownKind, bool& handled, LiveWorkUnit* workUnit)
{
    handled = false;
    const CString path = GetStringParameter(kParamFileName);
    CSolidWorksLoader loader(path);
    // The one question the load asks; an unattended run answers No.
    loader.SetQuestionHook([this](const CString& question) {
        constexpr int kYesNoQuestionNoPreselected = 4 | 0x20 | 0x100;
        return UserInterfaceService().MessageBox(&Database(), question,
                                                 kYesNoQuestionNoPreselected) == kMessageBoxYes;
    });
    EntityList keys(false);
    LiveWorkUnit detached;
    const bool loaded = loader.Load(Database(), GetBoolParameter(kParamSuppressDialogs), knownKind,
                                    path, keys, handled, workUnit ? *workUnit : detached);
    // A document that was opened says what it is, loaded or not; a missing
    // Document Manager leaves nothing behind.
    if (loaded || (handled && loader.DocumentOpened())) {
        Database().AddInputFileProperties(
            CountedPtr<CInputFileProperties>(loader.TakeProperties().release()));
        GetPlan().AddKeysToOutputCollection(kParamGeometry, keys);
    }
    return loaded;
}

bool EvaDatabaseLoaderPlan::LoadVeldra(bool& handled, LiveWorkUnit* workUnit)
{
    handled = false;
    CEntityKey placement = kNoEntity;
    for (const CPlanIORecord& input : GetPlan().Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(kParamVeldraTransform))
            placement = input.key;
    // The loader masks every trap while the kernel runs and gives the
    // caller's floating-point environment back however it ends.
    CVeldraLoader loader(GetStringParameter(kParamFileName), placement);
    EntityList keys(false);
    LiveWorkUnit detached;
    bool accepted = false;
    const bool loaded =
        loader.LoadGeometry(Database(), keys, accepted, workUnit ? *workUnit : detached);
    if (loaded || accepted) {
        Database().AddInputFileProperties(
            CountedPtr<CInputFileProperties>(loader.TakeProperties().release()));
        GetPlan().AddKeysToOutputCollection(kParamGeometry, keys);
    }
    handled = accepted;
    return loaded;
}

// Without an installed CATIA library the file is declined, and the loader
// names the kind nobody reads.
bool EvaDatabaseLoaderPlan::LoadCATIAV4(LiveWorkUnit* workUnit)
{
    const CString path = GetStringParameter(kParamFileName);
    IDetkLibrary* library = InstalledDetkLibrary();
    if (DetectFileType(path) != kFileTypeCATIAV4 || !library)
        return false;
    CCATIAFile file(*library, path);
    EntityList created(false);
    // The reader asks with its lock released, so other loads go on meanwhile
    // and an unattended host answers at once.
    const CEntityDatabase* database = &Database();
    const auto chooser = [database](const std::vector<std::string>& names) {
        return UserInterfaceService().ChooseModels(database, names);
    };
    if (!file.Read(Database(), GetBoolParameter(kParamLoadAllCatiaModels), &created, workUnit,
                   chooser))
        return false;
    GetPlan().AddKeysToOutputCollection(kParamGeometry, created);
    Database().AddInputFileProperties(
        CountedPtr<CInputFileProperties>(file.TakeProperties().release()));
    return true;
}

bool EvaDatabaseLoaderPlan::LoadCATIAV5(LiveWorkUnit* workUnit)
{
    const CString path = GetStringParameter(kParamFileName);
    IDetkLibrary* library = InstalledDetkLibrary();
    if (DetectFileType(path) != kFileTypeCATIAV5 || !library)
        return false;
    CCATIAv5File file(*library, path);
    EntityList created(false);
    if (!file.Read(Database(), &created, workUnit))
        return false;
    GetPlan().AddKeysToOutputCollection(kParamGeometry, created);
    Database().AddInputFileProperties(
        CountedPtr<CInputFileProperties>(file.TakeProperties().release()));
    return true;
}
