/*
 * Extracts the Parasolid streams of a SolidWorks document and of the components it refers to into
 * a temporary folder, then loads them through the base class. Load checks the Document Manager,
 * and OpenAndExtract connects to it and checks the version. ExtractDocument and ExtractComponents
 * then call each other down the assembly tree, with SWalk carrying the chain and the instance
 * count. Each placed instance adds a record of file and transform; LoadStreamFiles reads the
 * records after the Document Manager lock is released. The files must last until then, so the
 * destructor removes them.
 */
#include "ParasolidGeometry/SolidWorksLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "Core/FileTypes.h"
#include "Core/LogFile.h"
#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/ReleaseList.h"
#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Templates/EntityHolder.h"

namespace {
namespace fs = std::filesystem;

constexpr std::int32_t kSearchOptions = 16;
// An external reference of this kind is never a component's document.
constexpr std::int32_t kReferenceNotComponent = 1;
constexpr std::int32_t kReferencesWarning = kLogWarning | kLogReportCategory;

const char* const kVersionTooNew = "This version can only load SolidWorks documents up to "
                                   "SolidWorks 2008. Please contact your agent for an update.";
const char* const kVersionTooOld =
    "Documents created using SolidWorks 99 or earlier are not supported";

struct SVersionName
{
    std::int32_t version;
    const char* name;
};
// Also the definition of a supported version: IsSupportedSolidWorksVersion looks for an exact
// match here. A new row is treated as a partition writer with components unless WritesBodyFiles or
// the limit in HasComponents says otherwise.
constexpr SVersionName kVersionNames[] = {
    {1500, "SolidWorks 2000"}, {1750, "SolidWorks 2001"}, {1950, "SolidWorks 2001Plus"},
    {2200, "SolidWorks 2003"}, {2500, "SolidWorks 2004"}, {2800, "SolidWorks 2005"},
    {3100, "SolidWorks 2006"}, {3400, "SolidWorks 2007"}, {3800, "SolidWorks 2008"},
};

// Versions whose Parasolid data is one file per body; the later ones write
// one partition file.
bool WritesBodyFiles(std::int32_t version)
{
    return version == 1500 || version == 1750 || version == 1950 || version == 2200;
}

// Versions before 2200 have no component list to walk.
bool HasComponents(std::int32_t version)
{
    // The support test comes on top of the limit, so an unknown higher number is refused too. 2200
    // is the one version that both has components and writes body files.
    return IsSupportedSolidWorksVersion(version) && version >= 2200;
}

// Every use of the Document Manager and of its application object.
std::mutex& DocumentManagerLock()
{
    // Not recursive: Load holds it during the whole extraction, so nothing called from there may
    // call ReleaseDocumentManager, which takes it as well.
    static std::mutex lock;
    return lock;
}

// Guards only the installed pointer. It is taken while DocumentManagerLock is held, so that lock
// must never be requested from inside this one.
std::mutex& BackendLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IDocumentManager>& Backend()
{
    static std::shared_ptr<IDocumentManager> backend;
    return backend;
}

// Held under DocumentManagerLock.
std::shared_ptr<ISwApplication>& Application()
{
    static std::shared_ptr<ISwApplication> application;
    return application;
}

// Called with DocumentManagerLock held. The first call also puts ReleaseDocumentManager on the
// release list, once per process, so a program that never holds an application registers nothing.
void HoldApplication(std::shared_ptr<ISwApplication> application)
{
    static std::once_flag released;
    std::call_once(released, [] { LibraryReleaseList().Push(ReleaseDocumentManager); });
    Application() = std::move(application);
}

// The thread's use of the component, ended on every way out.
class CThreadScope
{
public:
    // Must be alive while the application or its documents are used; Load and
    // ReleaseDocumentManager each create one before touching them.
    explicit CThreadScope(IDocumentManager& manager) : m_manager(manager) { manager.EnterThread(); }
    ~CThreadScope() { m_manager.LeaveThread(); }
    CThreadScope(const CThreadScope&) = delete;
    CThreadScope& operator=(const CThreadScope&) = delete;

private:
    IDocumentManager& m_manager;
};

// A document left open by no way out.
class COpenDocument
{
public:
    // Accepts null, so the result of an open can be wrapped directly and then tested;
    // dereferencing is allowed only after that test.
    explicit COpenDocument(std::shared_ptr<ISwDocument> document) : m_document(std::move(document))
    {
    }
    ~COpenDocument() { Close(); }
    COpenDocument(const COpenDocument&) = delete;
    COpenDocument& operator=(const COpenDocument&) = delete;

    explicit operator bool() const { return m_document != nullptr; }
    ISwDocument& operator*() const { return *m_document; }
    void Close()
    {
        // The member is emptied before the call, so an explicit Close followed by the destructor
        // closes the document once.
        if (m_document)
            std::exchange(m_document, nullptr)->Close();
    }

private:
    std::shared_ptr<ISwDocument> m_document;
};

// Null when there is no configuration manager or no active configuration is returned, so each
// caller tests the result.
std::shared_ptr<ISwConfiguration> GetActiveConfiguration(ISwDocument& document)
{
    const std::shared_ptr<ISwConfigurationManager> manager = document.ConfigurationManager();
    if (!manager)
        return nullptr;
    return manager->Configuration(manager->ActiveConfigurationName());
}

// Only a path of the wrong kind is logged here; when the application itself cannot open the file,
// the null is passed on without a message.
std::shared_ptr<ISwDocument> OpenSolidWorksDocument(ISwApplication& application,
                                                    const CString& path, CEntityDatabase* database)
{
    const int kind = SolidWorksDocumentKind(path);
    if (kind == 0) {
        CLogFilePtr(kLogError, database).AppendText("Not a SolidWorks file");
        return nullptr;
    }
    return application.Open(path, kind);
}

CString Lower(CString text)
{
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Server shares, the system's device and process folders, addresses.
bool IsDeviceOrNetworkPath(const CString& path)
{
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    // Either slash counts, so "//server/part" and "\\server\part" are both caught.
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        return true;
    // Case and separators are evened out first, so "\DEV\x" is recognised as "/dev/x".
    CString unified = Lower(path);
    std::ranges::replace(unified, '\\', '/');
    for (const char* root : {"/dev/", "/proc/", "/sys/"})
        if (unified.starts_with(root))
            return true;
    return unified.find("://") != CString::npos;
}

// The device names that open a device whatever folder or extension they have.
bool IsDeviceName(const CString& name)
{
    // The extension is dropped before comparing, so "NUL.sldprt" counts as a device name.
    CString stem = Lower(RemoveExtension(name));
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul")
        return true;
    // The length must be exactly four and the last character 1 to 9: "com1" and "lpt9" match,
    // "com0" and "com10" do not.
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Gives one spelling per file, so that the walk's chain and the folder table recognise a document
// reached by different paths. When it cannot be resolved, the path is used as it stands.
CString CanonicalKey(const CString& path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    return error ? path : CString(canonical.string());
}

std::optional<fs::path> CanonicalFolder(const CString& folder)
{
    std::error_code error;
    // An empty folder means the current one, which is what a document path without a folder part
    // refers to.
    const fs::path canonical =
        fs::canonical(fs::path(folder.empty() ? CString(".") : folder), error);
    if (error || !fs::is_directory(canonical, error))
        return std::nullopt;
    return canonical;
}
}  // namespace

void InstallDocumentManager(std::shared_ptr<IDocumentManager> manager)
{
    const std::lock_guard guard(BackendLock());
    Backend() = std::move(manager);
}

// The returned copy keeps the manager alive for its user even if another one is installed
// meanwhile.
std::shared_ptr<IDocumentManager> InstalledDocumentManager()
{
    const std::lock_guard guard(BackendLock());
    return Backend();
}

// Never empty: an unlisted number is spelled out, and a document whose version was not read, left
// at 0 by Load, becomes "SolidWorks unknown version 0".
CString GetSolidWorksVersionName(std::int32_t version)
{
    for (const SVersionName& entry : kVersionNames)
        if (entry.version == version)
            return entry.name;
    return "SolidWorks unknown version " + std::to_string(version);
}

bool IsSupportedSolidWorksVersion(std::int32_t version)
{
    return std::ranges::any_of(kVersionNames,
                               [version](const SVersionName& e) { return e.version == version; });
}

// Gives the placement of a component in the root document, as parent times own. Fewer than 16
// numbers give no placement; any beyond 16 are ignored.
std::optional<PKMatrix> GetComponentTransform(ISwComponent& component, const PKMatrix* parent)
{
    const std::optional<std::vector<double>> numbers = component.Transform();
    if (!numbers || numbers->size() < 16)
        return std::nullopt;
    // The numbers come in the transposed order and are turned while copying: those at 12, 13 and
    // 14 land at 3, 7 and 11.
    PKMatrix own{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            own[4 * r + c] = (*numbers)[static_cast<std::size_t>(4 * c + r)];
    if (!parent)
        return own;
    // Starts at zero because the sums are added up in place. The parent stands on the left: with
    // plain shifts along x of 10 for the parent and 5 for the component, entry 3 becomes 1*5 +
    // 10*1 = 15.
    PKMatrix product{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                product[4 * r + c] += (*parent)[4 * r + k] * own[4 * k + c];
    return product;
}

bool ReferenceMatchesComponent(const CString& referencePath, const CString& componentName)
{
    const CString stem = RemoveExtension(GetFileName(referencePath));
    if (stem == componentName)
        return true;
    // Leading underscores of the file name may be missing from the component name: "__Bolt.sldprt"
    // matches "Bolt". A name without them, or made of nothing else, has only the exact comparison
    // above.
    const std::size_t first = stem.find_first_not_of('_');
    return first != 0 && first != CString::npos && stem.substr(first) == componentName;
}

// Uses only the file name of the reference; the folder written in it is ignored. The result is a
// canonical path, comparable with the entries of the walk's chain, or empty when nothing is found.
CString ResolveExternalReference(const CString& reference, const CString& referringDocument,
                                 const std::vector<CString>& folders)
{
    if (IsDeviceOrNetworkPath(reference))
        return {};
    const CString name = GetFileName(reference);
    if (name.empty() || name == "." || name == ".." || IsDeviceName(name))
        return {};
    // The referring document's own folder comes first, so a file there wins over one of the same
    // name in a reference folder.
    std::vector<CString> searched = {GetFolderOfPath(referringDocument)};
    searched.insert(searched.end(), folders.begin(), folders.end());
    for (const CString& folder : searched) {
        const std::optional<fs::path> canonicalFolder = CanonicalFolder(folder);
        if (!canonicalFolder)
            continue;
        std::error_code error;
        const fs::path candidate = *canonicalFolder / name;
        if (!fs::is_regular_file(candidate, error))
            continue;
        // A link that leads out of the folder is not in it.
        const fs::path target = fs::canonical(candidate, error);
        // A link to another file in the same folder is accepted and returned under its target's
        // name; otherwise the search goes on with the next folder.
        if (!error && target.parent_path() == *canonicalFolder)
            return target.string();
    }
    return {};
}

// The state of one load's walk over its documents: the chain of documents
// being walked (a reference back into it would never end), and the instances
// followed so far.
struct CSolidWorksLoader::SWalk
{
    ISwApplication& application;
    // Canonical paths from the root down to the document being read; an entry is removed when its
    // document is done.
    std::vector<CString> chain;
    // Counts over the whole load and does not go down on the way back up, so the limit holds for
    // the entire tree and not for each assembly.
    std::size_t instances = 0;
    bool instancesReported = false;
};

// The base is built before m_path, so its properties get the path before it is moved from.
CSolidWorksLoader::CSolidWorksLoader(CString path)
    : CParasolidLoader(std::make_unique<CSolidWorksFileProperties>(path)), m_path(std::move(path))
{
}

CSolidWorksLoader::~CSolidWorksLoader()
{
    // Only what this load had written: the folder is its own, but another
    // file in it is left, and so is the folder then.
    for (const CString& file : m_ownedFiles)
        ::unlink(file.c_str());
    // rmdir removes only empty folders, so the files go first, then the numbered subfolders, and
    // the folder around them last.
    for (auto folder = m_subfolders.rbegin(); folder != m_subfolders.rend(); ++folder)
        ::rmdir(folder->c_str());
    if (!m_folder.empty())
        ::rmdir(m_folder.c_str());
}

// Records exist only for files that were written with code 0, so a file that failed is tried again
// for the next instance.
bool CSolidWorksLoader::HasStreamFile(const CString& path) const
{
    return std::ranges::any_of(
        m_records, [&](const SParasolidStreamRecord& record) { return record.path == path; });
}

void CSolidWorksLoader::AddStreamRecord(const CString& path, const PKMatrix* transform)
{
    SParasolidStreamRecord record;
    record.path = path;
    // The matrix is copied because the pointer refers to a local of the caller's component loop,
    // which is gone before the records are read.
    if (transform) {
        record.hasTransform = true;
        record.transform = *transform;
    }
    m_records.push_back(std::move(record));
}

void CSolidWorksLoader::Warn(const CString& text) const
{
    CLogFilePtr(kLogWarning, m_database).AppendString(text);
}

// Called before the file is written, so that one left half written by a failure is also deleted by
// the destructor.
void CSolidWorksLoader::Owns(const CString& file)
{
    m_ownedFiles.insert(file);
}

// handled tells the caller that this loader has dealt with the file, even when the result is
// false. It is left as it was for another kind of file or a document that does not open, and set
// when the Document Manager is unusable or the document was opened.
bool CSolidWorksLoader::Load(CEntityDatabase& database, bool suppressDialogs, bool report,
                             const CString& path, EntityList& keys, bool& handled,
                             LiveWorkUnit& workUnit)
{
    if (SolidWorksDocumentKind(path) == 0)
        return false;
    m_database = &database;
    std::int32_t timeStamp = 0;
    std::int32_t version = 0;
    bool extracted = false;
    {
        // The block ends before the kernel is started: first the thread leaves the component, then
        // the lock is released, so neither is held during the Parasolid load.
        const std::lock_guard guard(DocumentManagerLock());
        // One backend for the whole load, even if another is installed meanwhile.
        const std::shared_ptr<IDocumentManager> manager = InstalledDocumentManager();
        if (!RegisterDocumentManager(manager.get(), report)) {
            handled = true;
            return false;
        }
        const CThreadScope thread(*manager);
        extracted = OpenAndExtract(*manager, path, timeStamp, handled, version, suppressDialogs);
        if (!extracted && !handled)
            return false;
    }
    bool loaded = false;
    // A document whose extraction failed gets no source entity: it would be
    // the source of no geometry.
    if (extracted) {
        // Must come before LoadStreamFiles, which makes no source entity of its own and stamps
        // this key on the geometry.
        SetSourceKey(CreateSolidWorksSourceEntity(database, path, timeStamp));
        loaded = LoadStreamFiles(database, m_records, keys, workUnit);
    }
    // Also filled in when extraction failed after the document was opened, so version and time are
    // available for a file that gave no geometry.
    if (CSolidWorksFileProperties* properties = SolidWorksProperties()) {
        properties->createdWith = GetSolidWorksVersionName(version);
        properties->timeStamp = std::to_string(timeStamp);
    }
    return loaded;
}

// The library is never registered on the system from here, and nothing asks
// for raised rights: a missing or unusable one is only reported.
bool CSolidWorksLoader::RegisterDocumentManager(IDocumentManager* manager, bool report)
{
    // No manager installed is treated the same as a missing library.
    const std::int32_t status =
        manager ? manager->LibraryStatus() : IDocumentManager::kLibraryMissing;
    if (status == IDocumentManager::kAvailable)
        return true;
    if (report)
        CLogFilePtr(kLogError, m_database)
            .AppendText(status == IDocumentManager::kLibraryMissing
                            ? "Could not find SolidWorks Document Manager DLL"
                            : "A problem was encountered while loading SolidWorks Document "
                              "Manager DLL");
    return false;
}

bool CSolidWorksLoader::MakePrivateFolder()
{
    const CString temporary = CProgramSettings::Instance().GetTemporaryFilesFolder();
    // mkdtemp replaces the six X in place and creates the folder for this user only, so the
    // pattern afterwards holds the real name, for example "swa1B2c3".
    CString pattern = temporary + "swXXXXXX";
    if (::mkdtemp(pattern.data())) {
        m_folder = pattern;
        return true;
    }
    CLogFilePtr(kLogError, m_database)
        .AppendText("No folder for the SolidWorks stream files could be made in ")
        .AppendString(temporary);
    return false;
}

bool CSolidWorksLoader::OpenAndExtract(IDocumentManager& manager, const CString& path,
                                       std::int32_t& timeStamp, bool& handled,
                                       std::int32_t& version, bool suppressDialogs)
{
    // The folder is made once per loader and kept for a later call; it is in place before the
    // document is opened.
    if (m_folder.empty() && !MakePrivateFolder())
        return false;
    // The application held from an earlier load is let go before a new connection is made.
    Application().reset();
    std::shared_ptr<ISwApplication> application = manager.Connect();
    if (!application)
        return false;
    HoldApplication(application);
    {
        // Opened here only to read version and time. The block closes it again before
        // ExtractDocument opens the same path for the extraction.
        COpenDocument document(OpenSolidWorksDocument(*application, path, m_database));
        if (!document)
            return false;
        // From here on the file counts as dealt with, whatever fails afterwards.
        handled = true;
        m_opened = true;
        const std::optional<std::int32_t> documentVersion = (*document).Version();
        const std::optional<std::int32_t> documentTime = (*document).TimeStamp();
        if (!documentVersion || !documentTime)
            return false;
        version = *documentVersion;
        timeStamp = *documentTime;
        if (!CheckSolidWorksVersion(*document, suppressDialogs))
            return false;
    }
    // The chain starts with the root document, so a component that refers back to it is
    // recognised.
    SWalk walk{*application, {CanonicalKey(path)}};
    if (!ExtractDocument(path, suppressDialogs, nullptr, walk))
        return false;
    // Drops the shared hold; the local pointer goes at the return, still within Load's thread
    // scope. After a failed extraction the hold stays until the next load or
    // ReleaseDocumentManager.
    Application().reset();
    return true;
}

void CSolidWorksLoader::VersionMessage(std::int32_t version, bool) const
{
    // A message box on the worker thread would wait for nobody: the line
    // goes to the log whether dialogs are suppressed or not.
    Warn(version > 1499 ? kVersionTooNew : kVersionTooOld);
}

// A version that cannot be read fails without a message; only one that was read and is not in the
// table is reported.
bool CSolidWorksLoader::CheckSolidWorksVersion(ISwDocument& document, bool suppressDialogs)
{
    const std::optional<std::int32_t> version = document.Version();
    if (!version)
        return false;
    if (IsSupportedSolidWorksVersion(*version))
        return true;
    VersionMessage(*version, suppressDialogs);
    return false;
}

// Gives every document its own numbered subfolder, so two files named "Bolt" from different
// folders become "1/Bolt" and "2/Bolt". The same document always gets the same base, which is how
// a repeated instance finds its files. Empty when the folder cannot be made.
CString CSolidWorksLoader::StreamBaseName(const CString& path)
{
    const CString key = CanonicalKey(path);
    auto found = std::ranges::find(m_documents, key);
    if (found == m_documents.end()) {
        const CString folder = JoinPath(m_folder, std::to_string(m_documents.size() + 1));
        // Made before either list grows, so a failure leaves m_documents and m_subfolders the same
        // length; they are matched by index.
        if (::mkdir(folder.c_str(), 0700) != 0)
            return {};
        m_documents.push_back(key);
        m_subfolders.push_back(folder);
        // push_back may have moved the elements, so the iterator is taken anew.
        found = std::prev(m_documents.end());
    }
    const CString& folder = m_subfolders[static_cast<std::size_t>(found - m_documents.begin())];
    return JoinPath(folder, RemoveExtension(GetFileName(path)));
}

// Only the document's own bodies decide the result. Imported bodies are optional, and a failure
// among the components is logged here and goes no further, so the bodies already recorded are
// still loaded.
bool CSolidWorksLoader::ExtractDocument(const CString& path, bool suppressDialogs,
                                        const PKMatrix* transform, SWalk& walk)
{
    COpenDocument document(OpenSolidWorksDocument(walk.application, path, m_database));
    if (!document)
        return false;
    const CString base = StreamBaseName(path);
    if (base.empty())
        return false;
    if (!ExtractBodyStreams(base, *document, suppressDialogs, transform))
        return false;
    ExtractImportedBodies(suppressDialogs, base, path, *document, transform);
    if (!ExtractComponents(*document, path, suppressDialogs, transform, walk))
        CLogFilePtr(kReferencesWarning, m_database)
            .AppendText("Fail to load the external references in ")
            .AppendString(path);
    return true;
}

bool CSolidWorksLoader::ExtractBodyStreams(const CString& base, ISwDocument& document,
                                           bool suppressDialogs, const PKMatrix* transform)
{
    const std::shared_ptr<ISwConfiguration> configuration = GetActiveConfiguration(document);
    if (!configuration)
        return false;
    const std::optional<std::int32_t> version = document.Version();
    if (!version)
        return false;
    // The file is written once; every further instance only adds its record.
    const auto extract = [&](const CString& file, auto write) {
        if (HasStreamFile(file)) {
            AddStreamRecord(file, transform);
            return true;
        }
        Owns(file);
        // No value means the call itself failed and ends this document. A nonzero code only leaves
        // this file without a record, and the next body is tried.
        const std::optional<std::int32_t> code = write(file);
        if (!code)
            return false;
        if (*code == 0)
            AddStreamRecord(file, transform);
        return true;
    };
    if (WritesBodyFiles(*version)) {
        const std::optional<std::int32_t> count = configuration->BodyCount();
        if (!count)
            return false;
        // With the base "1/Bolt" and two bodies the files are "1/Bolt0.x_b" and "1/Bolt1.x_b". The
        // extension matters: ReceiveParasolidFile reads ".x_b" as parts and ".p_b" as a partition.
        for (std::int32_t i = 0; i < *count; ++i)
            if (!extract(base + std::to_string(i) + ".x_b",
                         [&](const CString& file) { return configuration->WriteBody(i, file); }))
                return false;
        return true;
    }
    if (IsSupportedSolidWorksVersion(*version))
        return extract(base + ".p_b",
                       [&](const CString& file) { return configuration->WritePartition(file); });
    // Meant for referenced documents, as the root's version was checked before. The document gives
    // no record, but true lets the rest of the assembly go on.
    VersionMessage(*version, suppressDialogs);
    return true;
}

void CSolidWorksLoader::ExtractImportedBodies(bool suppressDialogs, const CString& base,
                                              const CString& path, ISwDocument& document,
                                              const PKMatrix* transform)
{
    const std::shared_ptr<ISwConfiguration> configuration = GetActiveConfiguration(document);
    if (!configuration)
        return;
    const std::optional<std::int32_t> count = configuration->ImportedBodyCount();
    if (!count || *count <= 0)
        return;
    // With dialogs suppressed there is no question and the imported bodies are taken.
    if (!suppressDialogs) {
        // Asked once per document of the load; without a hook the answer is No.
        auto answer = m_importAnswers.find(base);
        if (answer == m_importAnswers.end())
            answer = m_importAnswers
                         .emplace(base, m_ask && m_ask(path + " contains imported geometries. Do "
                                                              "you want to load them too?"))
                         .first;
        if (!answer->second)
            return;
    }
    for (std::int32_t i = 0; i < *count; ++i) {
        // The word in the middle keeps these apart from the document's own bodies:
        // "Boltimport0.x_b" beside "Bolt0.x_b".
        const CString file = base + "import" + std::to_string(i) + ".x_b";
        if (HasStreamFile(file)) {
            AddStreamRecord(file, transform);
            continue;
        }
        Owns(file);
        const std::optional<std::int32_t> code = configuration->WriteImportedBody(i, file);
        // Stops at a call that failed, but the records added so far stay.
        if (!code)
            return;
        if (*code == 0)
            AddStreamRecord(file, transform);
    }
}

// Pairs each component with an external reference by name, places it and extracts the document
// behind it. A reference that cannot be followed is skipped; false means that a query or a
// component's extraction failed, and the components after it are not read.
bool CSolidWorksLoader::ExtractComponents(ISwDocument& document, const CString& path,
                                          bool suppressDialogs, const PKMatrix* transform,
                                          SWalk& walk)
{
    const std::optional<std::int32_t> version = document.Version();
    if (!version)
        return false;
    // Older documents have no components; a version not read has said so.
    if (!HasComponents(*version))
        return true;
    const std::shared_ptr<ISwSearchOptions> options = walk.application.SearchOptions();
    if (!options || !options->Set(kSearchOptions))
        return false;
    const std::optional<SSwExternalReferences> references = document.ExternalReferences(*options);
    if (!references)
        return false;
    const std::shared_ptr<ISwConfiguration> configuration = GetActiveConfiguration(document);
    if (!configuration)
        return false;
    const std::optional<std::vector<std::shared_ptr<ISwComponent>>> components =
        configuration->Components();
    if (!components)
        return false;
    if (references->paths.empty() || references->kinds.empty() || components->empty())
        return true;
    for (const std::shared_ptr<ISwComponent>& component : *components) {
        // A flag that cannot be read counts as set, so in doubt the component is left out.
        if (!component || component->Flag(0).value_or(true) || component->Flag(1).value_or(true))
            continue;
        const std::optional<CString> name = component->Name();
        if (!name)
            return false;
        // A reference without its kind is not taken.
        const std::size_t paired = std::min(references->paths.size(), references->kinds.size());
        const CString* reference = nullptr;
        // The first reference that fits wins; later ones with the same name are not looked at.
        for (std::size_t j = 0; j < paired && !reference; ++j)
            if (references->kinds[j] != kReferenceNotComponent &&
                ReferenceMatchesComponent(references->paths[j], *name))
                reference = &references->paths[j];
        if (!reference)
            continue;
        // Combined with this document's own placement, so the matrix handed down already leads to
        // the root's coordinates.
        const std::optional<PKMatrix> placement = GetComponentTransform(*component, transform);
        if (!placement)
            continue;
        const CString resolved = ResolveExternalReference(*reference, path, m_referenceFolders);
        if (resolved.empty()) {
            Warn("The SolidWorks reference is not read, it is in neither the document's folder "
                 "nor a reference folder: " +
                 *reference);
            continue;
        }
        // Looks only at the documents above this one. The same part used twice side by side is no
        // cycle and is placed both times.
        if (std::ranges::find(walk.chain, resolved) != walk.chain.end()) {
            Warn("The SolidWorks assembly refers back to itself, the reference is not followed: " +
                 resolved);
            continue;
        }
        if (walk.chain.size() >= static_cast<std::size_t>(kMaxSolidWorksNesting)) {
            Warn("SolidWorks assemblies nest more than 32 deep, the deeper ones are not read: " +
                 resolved);
            continue;
        }
        // Counted after the other checks, so skipped references do not use up the limit. Once it
        // is passed, each open level stops at its next component that gets this far, and true
        // keeps what was already recorded.
        if (++walk.instances > kMaxSolidWorksInstances) {
            if (!walk.instancesReported)
                Warn("The SolidWorks assembly places more than 10000 components, the rest are "
                     "not read: " +
                     path);
            walk.instancesReported = true;
            return true;
        }
        // Pushed and popped around the call, so that the chain holds only the way from the root to
        // the current document.
        walk.chain.push_back(resolved);
        const bool extracted = ExtractDocument(resolved, suppressDialogs, &*placement, walk);
        walk.chain.pop_back();
        if (!extracted)
            return false;
    }
    return true;
}

// Takes DocumentManagerLock itself, so it waits for a running extraction to end. Does nothing when
// no application is held.
void ReleaseDocumentManager()
{
    const std::lock_guard guard(DocumentManagerLock());
    if (!Application())
        return;
    const std::shared_ptr<IDocumentManager> manager = InstalledDocumentManager();
    // Without a manager there is no thread scope to enter, and the application is simply let go.
    if (!manager) {
        Application().reset();
        return;
    }
    const CThreadScope thread(*manager);
    Application().reset();
}

// Made once per successful extraction. The key goes to SetSourceKey and not into the caller's list
// of entities.
CEntityKey CreateSolidWorksSourceEntity(CEntityDatabase& database, const CString& path,
                                        std::int32_t timeStamp)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CSolidWorksSourceEntity> source(&database, kTypeSolidWorksSourceEntity, key);
        source->text1 = path;
        source->scale = 1.0f;
        source->timeStamp = timeStamp;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
