/*
 * Keeps the registered catalogues in two forms: m_registered, the name and path pairs found in
 * both settings hives, and m_catalogues, the loaded catalogues that look-ups use. A refresh
 * rebuilds both from the settings, so a new catalogue is first added (which makes or loads its
 * file), then registered, then picked up by a refresh. Methods that use a catalogue pointer hold
 * the catalogue lock from the look-up to the last use, and they nest that lock, so it must be one
 * a thread can take twice.
 */
#include "Machining/Tools/ToolDatabaseManager.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/SettingsStore.h"
#include "Core/TextUtilities.h"
#include "Machining/Tools/TextCatalogueImport.h"
#include "Machining/Tools/ToolCatalogueGlobals.h"
#include "Machining/Tools/ToolCatalogueSinks.h"
#include "Platform/Utf16.h"

namespace {
constexpr const char* kDefaultCatalogue = "DefaultCatalogue";
constexpr const char* kMRUCatalogue = "MRUCatalogue";
constexpr const char* kRecentPrefix = "MRU-";
constexpr const char* kCatalogueExtension = ".tdb";
constexpr const char* kInitialFolder = "ToolDatabase/";
constexpr const char* kTextCatalogue = "katalog.txt";
constexpr const char* kCustomCatalogue = "Custom";
constexpr const char* kInitialTextCatalogue = "HARB";
// The list's image of the default catalogue's row.
constexpr int kDefaultCatalogueImage = 3;
// The full name comes from the account database, outside our control: a
// name longer than this, in characters, is cut.
constexpr std::size_t kMaxRecentNameLength = 64;
// Room for the account entry's strings; the system's own suggestion when it
// has one.
constexpr std::size_t kPasswdBufferSize = 16384;

using Lock = std::lock_guard<CCriticalSection>;

CProgramSettings& Settings()
{
    return CProgramSettings::Instance();
}

// Below the kernel key of either hive.
CString CataloguesKey()
{
    return Settings().KernelKeyPath() + "\\" + RegistryKeys().catalogues;
}

bool IsRecentNameCharacter(char32_t c)
{
    return c == ' ' || c == '.' || c == '_' || c == '-' || IsAlphanumeric(c);
}

// The characters a catalogue file name may take from outside data, at most
// kMaxRecentNameLength of them.
CString CleanRecentName(const CString& name)
{
    // The limit counts whole characters, not UTF-16 units, and covers the prefix the caller has
    // put in front: "MRU-" leaves 60 characters for the user's name.
    const std::u16string wide = ToUtf16(name);
    std::u16string kept;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < wide.size() && characters < kMaxRecentNameLength; ++i) {
        char32_t c = wide[i];
        std::size_t units = 1;
        // A surrogate pair is judged as one character: D83D DE00 becomes 10000 + F400 + 200 =
        // 1F600 (hex). An unpaired half is judged by its own value.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            units = 2;
        }
        if (IsRecentNameCharacter(c)) {
            kept.append(wide, i, units);
            ++characters;
        }
        // Steps over the second half of a pair, which the loop would otherwise judge again by
        // itself.
        i += units - 1;
    }
    return FromUtf16(kept);
}

CString TimeStampName()
{
    // The text is 13 characters, two digits for each field and an underscore, all of them
    // characters that CleanRecentName keeps. If the local time cannot be had, the name is the bare
    // prefix.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%y%m%d_%H%M%S", &local);
    return CString(kRecentPrefix) + text;
}

bool StartsWithIgnoringCase(const CString& text, const CString& prefix)
{
    const std::u16string wide = ToUtf16(text);
    const std::u16string start = ToUtf16(prefix);
    // The size test must come first, since std::equal reads as many units of the text as the
    // prefix has. An empty prefix matches everything, so callers rule it out themselves.
    return start.size() <= wide.size() &&
           std::equal(start.begin(), start.end(), wide.begin(),
                      [](char16_t a, char16_t b) { return std::towlower(a) == std::towlower(b); });
}

bool FileExists(const CString& path)
{
    // With the error code, a path that cannot be examined counts as missing instead of raising.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path.c_str(), error);
}
}  // namespace

CToolDatabaseManager::CToolDatabaseManager(FullNameSource fullName)
    : m_fullName(std::move(fullName)), m_materials(Settings().GetMaterialDatabase())
{
    // Catalogues loaded below may look up segments of one another.
    InstallToolCatalogues(this);
    // The map must be filled first, because EnsureRecentCatalogue decides by it whether the MRU
    // catalogue still has to be made.
    RefreshCatalogues();
    EnsureRecentCatalogue();
    // Saves only where no file exists: a material file that is there but fails to load is not
    // overwritten.
    if (!m_materials.Load() && !FileExists(m_materials.GetPath()))
        m_materials.Save();
}

CToolDatabaseManager::~CToolDatabaseManager()
{
    // A manager built later may have installed itself meanwhile; its installation must survive
    // this one's end.
    if (&ToolCatalogues() == this)
        InstallToolCatalogues(nullptr);
}

CToolDatabaseManager& CToolDatabaseManager::Instance()
{
    static std::once_flag built;
    static std::unique_ptr<CToolDatabaseManager> manager;
    // When the constructor raises, call_once does not count the call as done, and the next caller
    // tries again.
    std::call_once(built, [] { manager = std::make_unique<CToolDatabaseManager>(); });
    return *manager;
}

std::optional<CString> CToolDatabaseManager::UserFullName()
{
    // sysconf gives -1 when it has no suggestion. A buffer that is too small makes getpwuid_r
    // fail, which ends as no name.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : kPasswdBufferSize,
                       '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    // The comment text lies in the local buffer, so the result is built before the buffer goes.
    // Without a comma, find gives npos and the whole text is taken.
    const std::string_view comment = found->pw_gecos ? found->pw_gecos : "";
    return CString(comment.substr(0, comment.find(',')));
}

void CToolDatabaseManager::RefreshCatalogues()
{
    Lock lock(ToolCatalogueLock());
    // Clearing the map destroys the loaded catalogues, so pointers from FindCatalogue end here.
    // The lock stays held until all are reopened, and no other thread sees a half-filled map.
    m_registered.clear();
    m_catalogues.clear();
    for (const CRegKey* hive : {&Settings().MachineKey(), &Settings().UserKey()}) {
        const CRegKey key = OpenRegKey(*hive, CataloguesKey(), ERegAccess::read);
        for (const auto& [name, value] : key.Values())
            if (value.type == kRegSz && !value.data.empty())
                m_registered.emplace_back(name, CString(value.data));
    }
    // unique removes only neighbours, hence the sort. A pair found in both hives becomes one row;
    // one name with two different paths stays as two rows.
    std::sort(m_registered.begin(), m_registered.end());
    m_registered.erase(std::unique(m_registered.begin(), m_registered.end()), m_registered.end());
    for (const auto& [name, path] : m_registered)
        OpenCatalogue(name);
}

bool CToolDatabaseManager::OpenCatalogue(const CString& name)
{
    const CString path = Settings().ReadString(RegistryKeys().catalogues, name);
    if (path.empty() || !FileExists(path))
        return false;
    Lock lock(ToolCatalogueLock());
    // A name already in the map is left as it is and gives false. An entry whose load fails stays
    // in the map, so false does not mean the name is absent.
    const auto [entry, inserted] = m_catalogues.try_emplace(name, name, path);
    return inserted && entry->second.Load();
}

bool CToolDatabaseManager::AddCatalogue(const CString& name, const CString& path)
{
    Lock lock(ToolCatalogueLock());
    const auto [entry, inserted] = m_catalogues.try_emplace(name, name, path);
    if (!inserted)
        return false;
    // A catalogue file that is there already is someone's work.
    if (FileExists(path))
        return entry->second.Load();
    // A failure to make the folder is not reported here; it shows when the save fails.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path.c_str()).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    return entry->second.Save();
}

bool CToolDatabaseManager::RegisterCatalogue(const CString& name, const CString& path)
{
    return Settings().WriteString(RegistryKeys().catalogues, name, path);
}

// Deletes from the user's hive only: a registration in the machine hive stays. The loaded
// catalogue and its row also remain until the next refresh.
bool CToolDatabaseManager::UnregisterCatalogue(const CString& name)
{
    if (!Settings().UserKey().IsOpen())
        return false;
    return DeleteSettingsValue(ESettingsHive::user, CataloguesKey(), name);
}

CString CToolDatabaseManager::GetDefaultCatalogue() const
{
    return Settings().ReadString(RegistryKeys().toolDatabase, kDefaultCatalogue);
}

bool CToolDatabaseManager::SetDefaultCatalogue(const CString& name)
{
    return Settings().WriteString(RegistryKeys().toolDatabase, kDefaultCatalogue, name);
}

CString CToolDatabaseManager::ReadRecentCatalogueName()
{
    return Settings().ReadString(RegistryKeys().toolDatabase, kMRUCatalogue);
}

void CToolDatabaseManager::SetRecentCatalogueName(const CString& name)
{
    Settings().WriteString(RegistryKeys().toolDatabase, kMRUCatalogue, name);
}

CString CToolDatabaseManager::ChooseRecentName() const
{
    // Falls back to the time stamp when there is no name source, no account entry, or no usable
    // file name in the result.
    const std::optional<CString> fullName = m_fullName ? m_fullName() : std::nullopt;
    if (fullName) {
        const CString name = CleanRecentName(kRecentPrefix + *fullName);
        if (IsUsableRecentName(name))
            return name;
    }
    return TimeStampName();
}

CString CToolDatabaseManager::RecentCataloguePath(const CString& name) const
{
    // Nothing is put between folder and name, so the folder text has to end in its separator.
    return Settings().GetTemporaryFilesFolder() + name + kCatalogueExtension;
}

// Only names of the kept characters, whose file lies in the temporary-files
// folder itself.
bool CToolDatabaseManager::IsUsableRecentName(const CString& name) const
{
    if (name.empty() || CleanRecentName(name) != name)
        return false;
    // Compares the paths as text, without touching the disk: for a folder "/tmp/x/" both parents
    // are "/tmp/x". A name that led elsewhere would give another parent.
    const std::filesystem::path folder =
        std::filesystem::path(Settings().GetTemporaryFilesFolder().c_str()).lexically_normal();
    const std::filesystem::path file =
        std::filesystem::path(RecentCataloguePath(name).c_str()).lexically_normal();
    return file.parent_path() == folder.parent_path() && file.filename() != "." &&
           file.filename() != "..";
}

void CToolDatabaseManager::CreateRecentCatalogue(const CString& name)
{
    const CString path = RecentCataloguePath(name);
    // Registered only after the file was made or loaded, so a failure leaves no registration
    // behind. The refresh then also brings the name into m_registered.
    if (AddCatalogue(name, path)) {
        RegisterCatalogue(name, path);
        RefreshCatalogues();
    }
}

void CToolDatabaseManager::EnsureRecentCatalogue()
{
    CString name = GetRecentCatalogueName();
    if (name.empty()) {
        name = ChooseRecentName();
        CreateRecentCatalogue(name);
        SetRecentCatalogueName(name);
    }
    {
        // The lock ends with this block. A stored name gets past it when the refresh did not open
        // it, for instance because its temporary file was deleted.
        Lock lock(ToolCatalogueLock());
        if (m_catalogues.count(name) != 0)
            return;
    }
    // A stored name is outside data too: it only names a file it may.
    if (!IsUsableRecentName(name)) {
        name = TimeStampName();
        SetRecentCatalogueName(name);
    }
    CreateRecentCatalogue(name);
}

CToolDefinition CToolDatabaseManager::FindCatalogueTool(const CString& catalogue, std::int32_t id)
{
    // Held across both calls: a refresh on another thread between them would destroy the catalogue
    // found points to.
    Lock lock(ToolCatalogueLock());
    CToolDatabaseInterface* found = FindCatalogue(catalogue);
    return found ? found->FindTool(id) : EmptyToolDefinition();
}

CToolDefinition CToolDatabaseManager::AddRecentTool(const CToolDefinition& tool)
{
    Lock lock(ToolCatalogueLock());
    CToolDatabaseInterface* recent = FindCatalogue(GetRecentCatalogueName());
    return recent ? recent->AddTool(tool) : EmptyToolDefinition();
}

void CToolDatabaseManager::FillCatalogueCombo(IComboSink& combo, const CString& name) const
{
    Lock lock(ToolCatalogueLock());
    const CString recent = GetRecentCatalogueName();
    const CString wanted = name.empty() ? GetDefaultCatalogue() : name;
    int first = -1;
    int selected = -1;
    for (std::size_t i = 0; i < m_registered.size(); ++i) {
        const CString& catalogue = m_registered[i].first;
        if (catalogue == recent)
            continue;
        // The item carries its index in m_registered, which differs from its place in the combo
        // once the MRU row is skipped. It holds only until the next refresh.
        const int index = combo.AddString(catalogue, static_cast<std::int64_t>(i));
        if (first == -1)
            first = index;
        if (selected == -1 && !wanted.empty() && StartsWithIgnoringCase(catalogue, wanted))
            selected = index;
    }
    // The first row is taken only when neither a name nor a default exists. A name that matches
    // nothing leaves the combo's selection alone.
    if (wanted.empty())
        selected = first;
    if (selected != -1)
        combo.SetCurSel(selected);
}

int CToolDatabaseManager::FillCatalogueList(IListSink& list) const
{
    Lock lock(ToolCatalogueLock());
    // Read before the rows are deleted and put back once the list is full again.
    const int mark = list.GetSelectionMark();
    list.DeleteAllItems();
    const CString recent = GetRecentCatalogueName();
    const CString defaultName = GetDefaultCatalogue();
    int defaultRow = -1;
    for (const auto& [name, path] : m_registered) {
        if (name == recent)
            continue;
        const bool isDefault = name == defaultName;
        const int row =
            list.InsertItem(0, name, isDefault ? kDefaultCatalogueImage : IListSink::kNoImage);
        list.SetItemText(row, 1, path);
        if (isDefault)
            defaultRow = row;
    }
    list.SetSelectionMark(mark);
    // Half the client width is the least for each column, so the two together fill the list: 400
    // wide gives at least 200 each.
    for (int column = 0; column < 2; ++column)
        list.SetColumnWidth(column, std::max({list.ContentsWidth(column), list.HeaderWidth(column),
                                              list.ClientWidth() / 2}));
    return defaultRow;
}

void CToolDatabaseManager::SetMaterialFile(const CString& path)
{
    // Assigns into the same member, so references handed out by Materials() stay valid but now
    // show the new file's list.
    m_materials = CMaterialList(path);
    if (!m_materials.Load() && !FileExists(path))
        m_materials.Save();
}

void CToolDatabaseManager::MakeInitialToolDatabases()
{
    CreateInitialCatalogues();
}

void CToolDatabaseManager::CreateInitialCatalogues(const CString& folder)
{
    if (m_registered.size() != 1)
        return;
    CString base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // A folder "/opt/app" gives "/opt/app/ToolDatabase/", and so
    // "/opt/app/ToolDatabase/Custom.tdb". An empty folder leaves the path relative to the working
    // directory.
    base += kInitialFolder;
    for (const char* name : {kCustomCatalogue, kInitialTextCatalogue}) {
        const CString path = base + name + kCatalogueExtension;
        if (AddCatalogue(name, path)) {
            RegisterCatalogue(name, path);
            RefreshCatalogues();
        }
    }
    {
        Lock lock(ToolCatalogueLock());
        // Looked up only after the loop, since each refresh in it rebuilds the map. The lock keeps
        // the pointer good through import and save.
        if (CToolDatabaseInterface* initial = FindCatalogue(kInitialTextCatalogue)) {
            ImportTextCatalogue(base + kTextCatalogue, *initial);
            initial->Save();
        }
    }
    // Comes last, so an import that raises leaves the default catalogue unchanged.
    SetDefaultCatalogue(kCustomCatalogue);
}

CToolDatabaseInterface* CToolDatabaseManager::FindCatalogue(const CString& name)
{
    // This lock covers only the search. A caller that goes on to use the pointer must already hold
    // the lock itself, as the look-ups below do.
    Lock lock(ToolCatalogueLock());
    const auto found = m_catalogues.find(name);
    return found == m_catalogues.end() ? nullptr : &found->second;
}

bool CToolDatabaseManager::FindHolderSegment(const CString& catalogue, std::int32_t id,
                                             CHolderSegment& segment)
{
    Lock lock(ToolCatalogueLock());
    const CToolDatabaseInterface* found = FindCatalogue(catalogue);
    return found && found->FindHolderSegment(id, segment);
}

bool CToolDatabaseManager::FindCutter(const CString& catalogue, std::int32_t id,
                                      CCutterDefinition& cutter)
{
    Lock lock(ToolCatalogueLock());
    const CToolDatabaseInterface* found = FindCatalogue(catalogue);
    return found && found->FindCutter(id, cutter);
}

bool CToolDatabaseManager::FindTool(const CString& catalogue, std::int32_t id,
                                    CToolDefinition& tool)
{
    Lock lock(ToolCatalogueLock());
    CToolDatabaseInterface* found = FindCatalogue(catalogue);
    if (!found)
        return false;
    // True says that the catalogue exists, not that it has a tool with this id; the tool is
    // overwritten either way. Without the catalogue it is left untouched.
    tool = found->FindTool(id, false);
    return true;
}
