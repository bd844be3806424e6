/*
 * Serves program settings by reading stored values on demand, with fallbacks, and holds a table of
 * colours per entity type in memory. The table is filled in layers: built-in rows, then the
 * machine's stored colours, then the user's. LoadEntityColours must run before GetEntityColour can
 * find a type's own colours, and it also sets the flag that lets the destructor save. Saving
 * replaces the stored tables with the types that no longer use their defaults. The default
 * post-processor name is found through a function installed from outside and is stored once found.
 */
#include "Core/ProgramSettings.h"

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <thread>
#include <unistd.h>

#include "Core/EntityTypeNumbers.h"
#include "Core/Paths.h"
#include "Core/ReleaseList.h"
#include "Core/RegistryKeys.h"

namespace {
// Null until SetFirstPostProcessorSource is called. It is atomic because it may be installed on
// one thread while another reads it.
std::atomic<CProgramSettings::FirstPostProcessorName> g_firstPostProcessor{nullptr};

constexpr const char* kMacroSearchPath = "Macro Search Path";
constexpr const char* kSystemMacroFile = "System Macro File";
constexpr const char* kTemporaryFilesFolder = "TemporaryFilesFolder";
constexpr const char* kMaterialDatabase = "MaterialDatabase";
constexpr const char* kPostProcessorFolder = "PostProcessorFolder";
constexpr const char* kDefaultKPOST = "DefaultKPOST";
constexpr const char* kMRUUseAdvanced = "MRUUseAdvanced";
constexpr const char* kDynamicallyUpdateGraphics = "DynamicallyUpdateGraphics";
constexpr const char* kOverlay = "Overlay";
constexpr const char* kEntityDefault = "Entity Default";
constexpr const char* kSelect = "Select";
constexpr const char* kGraphicsBackground = "Graphics Background";
constexpr const char* kFrontFace = "FrontFace";
constexpr const char* kBackFace = "BackFace";
constexpr const char* kUseDefaultEntityColor = "Use Default Entity Color";

// Also bounds how far a stored value name can make SetColour grow a list.
constexpr std::size_t kMaxEntityColours = 12;  // value names "0" to "11"

// Stand-ins in the built-in table for the two colours read when it is filled.
constexpr std::uint64_t kOverlayColour = 1ull << 32;
// Both markers lie above the 32-bit range, so no real colour word, not even 0xFFFFFFFF, can be
// taken for one.
constexpr std::uint64_t kEntityDefaultColour = 2ull << 32;

// One row of the built-in table: each type in the first list gets its own copy of the whole second
// list, where a position is the colour's index.
struct SBuiltInColours
{
    std::initializer_list<std::int32_t> types;
    std::initializer_list<std::uint64_t> colours;
};

// The colours of the surface kinds, after their first colour.
#define SURFACE_COLOURS 0xFFFFFF00, 0xFFFF00FF, 0xFF19AF19, 0xFFFF0000, 0xFF0000FF, 0xFF000000

const SBuiltInColours kBuiltInColours[] = {
    {{kTypeTessBoundary}, {kOverlayColour, kOverlayColour}},
    {{kTypeToolpathFrag},
     {kOverlayColour, kOverlayColour, 0xFF2626FF, 0xFF2626FF, 0xFF26DC26, 0xFF26DC26, 0xFFE6CD1A,
      0xFFE6CD1A, 0xFF26DC26, 0xFF26DC26, 0xFFFF96C8, 0xFFFF96C8}},
    {{kTypeExternalToolpath}, {kEntityDefaultColour, kEntityDefaultColour}},
    {{kTypeTessToolpathRapid, kTypeTessToolpathRapidBreak}, {0xFF2626FF, 0xFF2626FF}},
    {{kTypeTessToolpathRampUp, kTypeTessToolpathRampDown}, {0xFF26DC26, 0xFF26DC26}},
    {{kTypeTessToolpathMill, kTypeTessToolpathAreaClear, kTypeTessToolpathHorizontalArea,
      kTypeTessToolpathWaterline, kTypeTessToolpathCoreRoughing, kTypeTessToolpathShallow,
      kTypeTessToolpathSteep},
     {0xFFE6CD1A, 0xFFE6CD1A}},
    {{kTypeTess2DStockModelSlice}, {0xFFFF96C8, 0xFFFF96C8}},
    {{kTypeTessTrimmedSurface, kTypeTessBadTrimmedSurface, kTypeUntrimmedTriangulatedSurface},
     {kEntityDefaultColour, SURFACE_COLOURS}},
    {{kTypeTessUnparametrizedUntrimmedSurfQuad}, {0xFFD23264, SURFACE_COLOURS}},
    {{kTypeTessUnparametrizedUntrimmedSurfTria}, {0xFFFF1E64, SURFACE_COLOURS}},
    {{kTypeFullTriangulatedSurface}, {kEntityDefaultColour, SURFACE_COLOURS, 0xFF00FFFF}},
    {{kTypeTriangulatedSurfacePCurve, kTypeDatumPoint}, {kEntityDefaultColour, 0xFF000000}},
    {{kTypeInspectionVector}, {kEntityDefaultColour, 0xFF000000, 0xFF0000FF}},
    {{kTypeCollisionPoint}, {kEntityDefaultColour, 0xFF0000FF}},
    {{kTypeDrillingData}, {0x737896AA, 0x73E6E6AA}},
    {{kTypeInspectionResult},
     {kEntityDefaultColour, 0xFF000000, 0xFF19AF19, 0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF}},
    {{kTypeTessBoundaryCollection, kTypeTessToolpathCollection, kTypeMachiningPassesCollection},
     {kOverlayColour, 0xFF646464, 0xFFC01E1E, 0x80C0C0C0, 0x80969696, 0x80C01E1E, 0x801E1EC0}},
    {{kTypeStockModel}, {0xFFFFFF00, 0xFF64FF00, 0xFFFF96C8, 0xFF9696FF, 0xFF64FF00, 0xFF6400FF}},
};
#undef SURFACE_COLOURS

// The decimal number a name starts with, or none.
std::optional<long> LeadingNumber(std::string_view name)
{
    // Reads digits up to the first other character: "12 Mill" gives 12, while "Mill 12" and an
    // empty name give none.
    long value = 0;
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
        value = value * 10 + (name[digits] - '0');
        // Tested after each digit, so a long run of digits is rejected before the value can
        // overflow, and the result fits the std::int32_t that callers cast it to.
        if (value > 0x7FFFFFFF)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> DwordOf(const SSettingsValue& value)
{
    // Values of another type or length are refused rather than read in part.
    if (value.type != kRegDword || value.data.size() != 4)
        return std::nullopt;
    std::uint32_t word = 0;
    // The bytes are stored lowest first, so they are read from the last to the first: 01 02 00 00
    // gives 2 * 256 + 1 = 513. The cast to unsigned char keeps bytes from 0x80 up from turning
    // negative.
    for (int i = 3; i >= 0; --i)
        word = word * 256 + static_cast<unsigned char>(value.data[i]);
    return word;
}

// The inverse of DwordOf: 513 becomes the bytes 01 02 00 00.
SSettingsValue DwordValue(std::uint32_t word)
{
    SSettingsValue value{kRegDword, std::string(4, '\0')};
    for (char& byte : value.data) {
        byte = static_cast<char>(word & 0xFF);
        word >>= 8;
    }
    return value;
}

bool IsUsableFolder(const CString& folder)
{
    // With an error code, is_directory answers false for a path it cannot examine instead of
    // throwing. Execute permission is needed as well, since without it files inside the folder
    // cannot be reached.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error) &&
           ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}
}  // namespace

void SEntityColours::SetColour(std::size_t index, ColourWord colour)
{
    // Setting index 3 in a list of one colour makes it four long, with zeros at 1 and 2. An
    // existing list is never shortened.
    if (colours.size() <= index)
        colours.resize(index + 1, 0);
    colours[index] = colour;
}

CProgramSettings::CProgramSettings() : m_recentMacroFiles("Recent Macro File List", "File%d", 9, 30)
{
    // The order is the stored path, the Macros folder beside the executable, then the folder of
    // the system macro file if one is set.
    const SRegistryKeys& keys = RegistryKeys();
    m_macroSearchPath = ReadString(keys.versionPrefix, kMacroSearchPath) + ";" +
                        GetExecutableFolder() + "Macros/" + ";";
    const CString systemMacroFile = ReadString(keys.settings, kSystemMacroFile);
    if (!systemMacroFile.empty())
        m_macroSearchPath += GetFolderOfPath(systemMacroFile) + ";";

    m_recentMacroFiles.ReadList();
}

CProgramSettings::~CProgramSettings()
{
    // Saving begins by deleting the stored tables. Without this test, a run that never loaded the
    // colours would erase them and write nothing back.
    if (m_coloursLoaded)
        SaveEntityColours();
    m_recentMacroFiles.WriteList();
}

CProgramSettings& CProgramSettings::Instance()
{
    return BuiltOnFirstUse<CProgramSettings>();
}

ColourWord CProgramSettings::ReadColour(std::string_view name, ColourWord defaultValue) const
{
    // The settings hold signed numbers, so colours with a high alpha are stored as negatives:
    // 0xFFE68034 passes through as -1671116 and returns with the same bits.
    return static_cast<ColourWord>(
        ReadInt(RegistryKeys().colourOptions, name, static_cast<std::int32_t>(defaultValue)));
}

ColourWord CProgramSettings::GetOverlayColour() const
{
    return ReadColour(kOverlay, kSystemWindowText);
}

ColourWord CProgramSettings::GetSelectColour() const
{
    return ReadColour(kSelect, kSystemHighlight);
}

ColourWord CProgramSettings::GetGraphicsBackgroundColour() const
{
    return ReadColour(kGraphicsBackground, kDefaultGraphicsBackground);
}

ColourWord CProgramSettings::GetFrontFaceColour() const
{
    return ReadColour(kFrontFace, kDefaultFrontFace);
}

ColourWord CProgramSettings::GetBackFaceColour() const
{
    return ReadColour(kBackFace, kDefaultBackFace);
}

ColourWord CProgramSettings::GetEntityDefaultColour() const
{
    return ReadColour(kEntityDefault, kDefaultEntityColour);
}

std::map<std::int32_t, SEntityColours> CProgramSettings::BuiltInLists() const
{
    // Both colours are read once, ahead of the loops, so that all rows of one table agree and the
    // settings are not read again for each marker.
    const ColourWord overlay = GetOverlayColour();
    const ColourWord entityDefault = GetEntityDefaultColour();
    std::map<std::int32_t, SEntityColours> lists;
    for (const SBuiltInColours& row : kBuiltInColours)
        for (const std::int32_t type : row.types) {
            // The list is cleared first, so if a type stood in two rows the later one would
            // replace the earlier instead of adding to it.
            SEntityColours& entry = lists[type];
            entry.useDefault = true;
            entry.colours.clear();
            // The markers must be recognised before the cast, which would cut either of them down
            // to 0.
            for (const std::uint64_t colour : row.colours)
                entry.colours.push_back(colour == kOverlayColour ? overlay
                                        : colour == kEntityDefaultColour
                                            ? entityDefault
                                            : static_cast<ColourWord>(colour));
        }
    return lists;
}

void CProgramSettings::FillBuiltInColours()
{
    m_entityColours = BuiltInLists();
}

std::vector<ColourWord> CProgramSettings::DefaultColourList(std::int32_t typeNumber) const
{
    // The built-in lists are built only when the loaded table cannot be used. They are kept in a
    // local because the reference below may refer to them, and for the same reason the result is
    // returned by value.
    const std::map<std::int32_t, SEntityColours> builtIn =
        m_coloursLoaded ? std::map<std::int32_t, SEntityColours>{} : BuiltInLists();
    const auto& lists = m_coloursLoaded ? m_entityColours : builtIn;
    const auto found = lists.find(typeNumber);
    if (found != lists.end())
        return found->second.colours;
    // The map is ordered by type number, so the fallback is the list of the lowest type held.
    return lists.empty() ? std::vector<ColourWord>{} : lists.begin()->second.colours;
}

// Lays one hive's stored colours over the table, index by index. Colours the hive does not mention
// keep their earlier value, and a type without a built-in row gets a new entry.
void CProgramSettings::ApplyStoredColours(const CRegKey& hive)
{
    const CRegKey table = OpenRegKey(
        hive, KernelKeyPath() + "\\" + RegistryKeys().entityDefaultColours, ERegAccess::read);
    for (const CString& typeName : table.SubkeyNames()) {
        // Each subkey stands for one type through the number its name starts with; other subkeys
        // are passed over.
        const std::optional<long> type = LeadingNumber(typeName);
        if (!type)
            continue;
        const CRegKey typeKey = OpenRegKey(table, typeName, ERegAccess::read);
        for (const auto& [name, value] : typeKey.Values()) {
            const std::optional<std::uint32_t> word = DwordOf(value);
            if (!word)
                continue;
            // Tested before the index, because this name starts with no digit and would otherwise
            // be dropped as not being a colour.
            if (name == kUseDefaultEntityColor) {
                m_entityColours[static_cast<std::int32_t>(*type)].useDefault = *word != 0;
                continue;
            }
            const std::optional<long> index = LeadingNumber(name);
            // Indices 0 to 11 are accepted. A value named "12" is ignored.
            if (index && *index < static_cast<long>(kMaxEntityColours))
                m_entityColours[static_cast<std::int32_t>(*type)].SetColour(
                    static_cast<std::size_t>(*index), *word);
        }
    }
}

void CProgramSettings::LoadEntityColours()
{
    FillBuiltInColours();
    // Copied before any stored colour is applied, so that BuiltInColours keeps giving the plain
    // defaults.
    m_builtInColours = m_entityColours;
    // The user's colours are applied last, so they win.
    ApplyStoredColours(MachineKey());
    ApplyStoredColours(UserKey());
    // Set last: from here on DefaultColourList uses the loaded table and the destructor saves it.
    // If loading throws earlier, the stored colours are not rewritten.
    m_coloursLoaded = true;
}

void CProgramSettings::SaveEntityColours() const
{
    const CString table = KernelKeyPath() + "\\" + RegistryKeys().entityDefaultColours;
    // A hive whose file cannot be written keeps its colours.
    DeleteSettingsTree(ESettingsHive::machine, table);
    // The old tables go before anything is written, so a type that has returned to its defaults
    // leaves no stale values to be applied at the next load.
    DeleteSettingsTree(ESettingsHive::user, table);
    if (!UserKey().IsOpen())
        return;
    for (const auto& [type, entry] : m_entityColours) {
        // Types on their defaults are not written, so they follow the built-in table at the next
        // load.
        if (entry.useDefault)
            continue;
        const CString key = KernelKeyPath() + "\\" + EntityColourKey(type);
        // The zero is what ApplyStoredColours turns into useDefault = false, which in turn gets
        // the type saved again next time. The colours follow under their indices: a list of two is
        // written as "0" and "1".
        WriteSettingsValue(ESettingsHive::user, key, kUseDefaultEntityColor, DwordValue(0));
        for (std::size_t i = 0; i < entry.colours.size(); ++i)
            WriteSettingsValue(ESettingsHive::user, key, std::to_string(i),
                               DwordValue(entry.colours[i]));
    }
}

ColourWord CProgramSettings::GetEntityColour(std::int32_t typeNumber, std::size_t index) const
{
    // Answers for an unknown type and for an index past the end of the list. Before the colours
    // are loaded the table is empty, so this is the result for any type.
    const ColourWord entityDefault = GetEntityDefaultColour();
    const auto found = m_entityColours.find(typeNumber);
    if (found == m_entityColours.end())
        return entityDefault;
    const SEntityColours& entry = found->second;
    // The table holds the overlay colour as it was at loading. For the first two colours of this
    // type it is read again, so a later change of the setting shows at once, unless the type has
    // colours of its own.
    if (entry.useDefault && typeNumber == kTypeToolpathFrag && index < 2)
        return GetOverlayColour();
    return index < entry.colours.size() ? entry.colours[index] : entityDefault;
}

bool CProgramSettings::GetDynamicallyUpdateGraphics() const
{
    // hardware_concurrency may return 0 when the number is unknown; that counts as a single
    // processor, so the default is then off.
    const bool manyProcessors = std::thread::hardware_concurrency() > 1;
    return ReadInt(RegistryKeys().graphicsOptions, kDynamicallyUpdateGraphics,
                   manyProcessors ? 1 : 0) != 0;
}

bool CProgramSettings::GetMRUUseAdvanced() const
{
    return ReadInt(RegistryKeys().toolDatabase, kMRUUseAdvanced, 0) != 0;
}

CString CProgramSettings::GetTemporaryFilesFolder() const
{
    // Candidates are tried in turn and each is tested when asked for, so a stored folder that has
    // since vanished or lost its permissions is passed over.
    CString folder = ReadString(RegistryKeys().settings, kTemporaryFilesFolder);
    if (!IsUsableFolder(folder)) {
        // Not stored: the default follows TMPDIR from run to run.
        const char* system = std::getenv("TMPDIR");
        // getenv gives null when the variable is not set, so the pointer is tested before it is
        // used as a path.
        folder = system && IsUsableFolder(system) ? system : "/tmp";
        if (!IsUsableFolder(folder))
            folder = "./";
    }
    // The folder cannot be empty here, since an empty one is replaced by "./" above; back() relies
    // on that. "/var/tmp" becomes "/var/tmp/".
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// The user's setting: a machine-wide one would change the folder of every
// user, and a user's value would hide any later machine-wide change anyway.
bool CProgramSettings::SetTemporaryFilesFolder(std::string_view folder) const
{
    return WriteString(RegistryKeys().settings, kTemporaryFilesFolder, folder, true);
}

CString CProgramSettings::GetMaterialDatabase() const
{
    return ReadString(RegistryKeys().settings, kMaterialDatabase,
                      GetExecutableFolder() + "System.materials", false);
}

CString CProgramSettings::GetPostProcessorFolder() const
{
    return ReadString(RegistryKeys().settings, kPostProcessorFolder,
                      GetExecutableFolder() + "KPOST/" + "winbins/kpost");
}

void CProgramSettings::SetPostProcessorFolder(std::string_view folder) const
{
    WriteString(RegistryKeys().settings, kPostProcessorFolder, folder, true);
}

CString CProgramSettings::GetDefaultKPOST() const
{
    // A stored name wins without the source being asked, even if the list of post-processors has
    // changed since.
    const CString stored = ReadString(RegistryKeys().settings, kDefaultKPOST);
    if (!stored.empty())
        return stored;
    // Loaded once into a local, so the pointer tested for null is the same one that is called.
    const FirstPostProcessorName source = g_firstPostProcessor.load();
    const std::optional<CString> first = source ? source() : std::nullopt;
    if (!first)
        return {};
    // Storing the name makes later calls return it directly. When nothing was found nothing is
    // stored, so the next call asks the source again.
    SetDefaultKPOST(*first);
    return *first;
}

void CProgramSettings::SetFirstPostProcessorSource(FirstPostProcessorName source)
{
    // Replaces any earlier source. Passing null brings back the state in which no post-processor
    // is listed.
    g_firstPostProcessor = source;
}

void CProgramSettings::SetDefaultKPOST(std::string_view name) const
{
    WriteString(RegistryKeys().settings, kDefaultKPOST, name, true);
}
