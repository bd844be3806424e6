/*
 * Holds the pages for axes, cutter animation, general, graphics and mouse settings, the sheet that
 * gathers them with the colour, post and tool pages, and a dialog that asks for modifier answers.
 * Each page here loads its members when built and writes them back through a CPageWriter, which
 * remembers a failed write. The sheet applies the pages that were shown, in order, and stops at
 * the first that refuses. One index, over m_added, links pages, captions, control exchanges and
 * the active page. The modifier dialog obeys a switch that the general page writes.
 */
#include "Dialogs/OptionsPages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Database/PlanDefaultsProfiles.h"
#include "Dialogs/ColourOptionPages.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/MaterialDatabasePage.h"
#include "Dialogs/PostOptionPages.h"

namespace {
// Only the index survives the sheet, and only for the next one.
int g_lastActivePage = 0;

// Each write's answer kept: a failed one is told once the page is written.
class CPageWriter
{
public:
    // Holds a reference, so the settings must outlive the writer; the pages pass singletons.
    explicit CPageWriter(const CRegistrySettings& settings) : m_settings(settings) {}
    void Int(const CString& key, const char* name, std::int32_t value)
    {
        // The write stands left of &&, so it runs even after an earlier one failed. One failure
        // keeps m_written false for good: true, false, true ends as false.
        m_written = m_settings.WriteInt(key, name, value) && m_written;
    }
    void Bool(const CString& key, const char* name, bool value) { Int(key, name, value ? 1 : 0); }
    void Real(const CString& key, const char* name, double value)
    {
        // Stored as a float, so a double may come back rounded: 0.1 returns as about 0.100000001.
        m_written = m_settings.WriteFloat(key, name, static_cast<float>(value)) && m_written;
    }
    void String(const CString& key, const char* name, std::string_view text)
    {
        m_written = m_settings.WriteString(key, name, text, true) && m_written;
    }
    // For a write made outside this class: the caller has already run it to get the answer, so it
    // is counted here and never skipped.
    void Add(bool written) { m_written = written && m_written; }
    bool Report(CDataExchange& exchange) const
    {
        // The false picks the user's settings file for the message, not the machine's.
        return ReportSettingsWrite(exchange, m_written, false);
    }

private:
    const CRegistrySettings& m_settings;
    bool m_written = true;
};

bool ReadBool(const CRegistrySettings& settings, const CString& key, const char* name, bool def)
{
    return settings.ReadInt(key, name, def ? 1 : 0) != 0;
}

// A stored index below count reads as itself, any other (negative ones
// included) as the fallback.
std::int32_t ReadIndex(const CRegistrySettings& settings, const CString& key, const char* name,
                       std::int32_t def, std::uint32_t count, std::int32_t fallback)
{
    const std::int32_t stored = settings.ReadInt(key, name, def);
    // The cast turns a negative into a huge unsigned number, so one comparison covers both ends:
    // with count 3, 2 is kept, while 3 and -1 give the fallback.
    return static_cast<std::uint32_t>(stored) < count ? stored : fallback;
}

// Turns a stored code into its position in the table; a code the table lacks selects position 0.
// CodeOfIndex is the way back, so the order of a table must match the order in which its choices
// are shown.
template <std::size_t N>
int IndexOfCode(const std::array<std::int32_t, N>& codes, std::int32_t code)
{
    const auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? 0 : static_cast<int>(found - codes.begin());
}

template <std::size_t N>
std::int32_t CodeOfIndex(const std::array<std::int32_t, N>& codes, int index)
{
    // An index outside the table, such as -1, stores 0.
    return index >= 0 && static_cast<std::size_t>(index) < N
               ? codes[static_cast<std::size_t>(index)]
               : 0;
}

// A distance edit whose shown value must exceed the bound.
bool DistanceAbove(CDataExchange& exchange, int controlId, double& millimetres, double bound)
{
    // The bound is in the current unit: the exchange runs first, then the member is converted to
    // that unit for the check. If the exchange fails, the check is skipped and the first message
    // stays.
    return ExchangeDistance(exchange, controlId, millimetres) &&
           CheckGreaterThan(exchange, millimetres / CurrentUnitFactor(), bound);
}

bool IntegerAtLeast(CDataExchange& exchange, int controlId, std::int32_t& value, double bound)
{
    return ExchangeInteger(exchange, controlId, value) &&
           CheckAtLeast(exchange, static_cast<float>(value), bound);
}

bool IsFolder(const CString& path)
{
    // With an error_code, a missing or unreadable path answers false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}
}  // namespace

// ---- Axes

CAxesOptionsPage::CAxesOptionsPage()
{
    const CProgramSettings& s = CProgramSettings::Instance();
    const CString& key = RegistryKeys().axesOptions;
    // Depth keeps 0 to 2 and falls back to 2; Origin keeps 0 and 1 and falls back to 0.
    depth = ReadIndex(s, key, "Depth", 2, 3, 2);
    origin = ReadIndex(s, key, "Origin", 0, 2, 0);
    defaultShowing = ReadBool(s, key, "DefaultShowing", true);
    lettering = ReadBool(s, key, "Lettering", true);
    fixedLength = ReadBool(s, key, "FixedLengthBool", false);
    length = s.ReadFloat(key, "Length", 20.0f);
    graticule = ReadBool(s, key, "GraticuleBool", false);
    graticuleDistance = s.ReadFloat(key, "GraticuleDistance", 5.0f);
}

void CAxesOptionsPage::OnInitDialog()
{
    // Each distance starts enabled if its check box was stored as on.
    m_lengthEnabled = fixedLength;
    m_graticuleEnabled = graticule;
}

bool CAxesOptionsPage::DoDataExchange(CDataExchange& exchange)
{
    // Both distances must exceed 0 even while their check boxes are off. The && stops at the first
    // refusal, leaving its message in place.
    return DistanceAbove(exchange, kCtrlLength, length, 0.0) &&
           DistanceAbove(exchange, kCtrlGraticuleDistance, graticuleDistance, 0.0);
}

bool CAxesOptionsPage::WriteSettings(CDataExchange& exchange)
{
    CPageWriter w(CProgramSettings::Instance());
    const CString& key = RegistryKeys().axesOptions;
    w.Int(key, "Depth", depth);
    w.Int(key, "Origin", origin);
    w.Bool(key, "DefaultShowing", defaultShowing);
    w.Bool(key, "Lettering", lettering);
    w.Bool(key, "FixedLengthBool", fixedLength);
    w.Real(key, "Length", length);
    w.Bool(key, "GraticuleBool", graticule);
    w.Real(key, "GraticuleDistance", graticuleDistance);
    return w.Report(exchange);
}

// ---- Cutter animation

CCutterAnimationOptionsPage::CCutterAnimationOptionsPage()
{
    // This page uses CRegistrySettings, where the other pages here use CProgramSettings.
    // WriteSettings has to name the same instance as this constructor, or the values might not
    // come back.
    const CRegistrySettings& s = CRegistrySettings::Instance();
    const CString& key = RegistryKeys().cutterAnimationDlg;
    rings = s.ReadInt(key, "NumberOfRings", 2);
    stripes = s.ReadInt(key, "NumberOfStripes", 50);
    beadRadius = s.ReadInt(key, "BeadRadiusInPixels", 8);
    trailLength = s.ReadFloat(key, "TrailLength", 300.0f);
    lastLevels = s.ReadInt(key, "OptionLastLevels", 1);
    minFeedratePercent = s.ReadInt(key, "MinFeedratePercent", -100);
    maxFeedratePercent = s.ReadInt(key, "MaxFeedratePercent", 200);
}

bool CCutterAnimationOptionsPage::DoDataExchange(CDataExchange& exchange)
{
    // The value 100 parts the two feedrate limits: the lower may be at most 100, the upper at
    // least 100, so an accepted pair is never reversed. The lower has no floor here and may be
    // negative, as its default of -100 is. A trail length of 0 passes; a bead radius of 0 does
    // not.
    return IntegerAtLeast(exchange, kCtrlRings, rings, 2) &&
           IntegerAtLeast(exchange, kCtrlStripes, stripes, 2) &&
           ExchangeInteger(exchange, kCtrlBeadRadius, beadRadius) &&
           CheckGreaterThan(exchange, static_cast<float>(beadRadius), 0) &&
           ExchangeDistance(exchange, kCtrlTrailLength, trailLength) &&
           CheckAtLeast(exchange, trailLength / CurrentUnitFactor(), 0) &&
           IntegerAtLeast(exchange, kCtrlLastLevels, lastLevels, 1) &&
           ExchangeInteger(exchange, kCtrlMinFeedrate, minFeedratePercent) &&
           CheckAtMost(exchange, static_cast<float>(minFeedratePercent), 100) &&
           IntegerAtLeast(exchange, kCtrlMaxFeedrate, maxFeedratePercent, 100);
}

bool CCutterAnimationOptionsPage::WriteSettings(CDataExchange& exchange)
{
    CPageWriter w(CRegistrySettings::Instance());
    const CString& key = RegistryKeys().cutterAnimationDlg;
    w.Int(key, "NumberOfRings", rings);
    w.Int(key, "NumberOfStripes", stripes);
    w.Int(key, "BeadRadiusInPixels", beadRadius);
    w.Real(key, "TrailLength", trailLength);
    w.Int(key, "OptionLastLevels", lastLevels);
    w.Int(key, "MinFeedratePercent", minFeedratePercent);
    w.Int(key, "MaxFeedratePercent", maxFeedratePercent);
    return w.Report(exchange);
}

// ---- General

CGeneralOptionsPage::CGeneralOptionsPage()
{
    const CProgramSettings& s = CProgramSettings::Instance();
    const SRegistryKeys& keys = RegistryKeys();
    showToolAxis = ReadBool(s, keys.generalOptions, "ShowToolAxis", false);
    showTimeDate = ReadBool(s, keys.generalOptions, "ShowTimeDate", false);
    toolbarTooltips = ReadBool(s, keys.generalOptions, "ToolbarTooltips", true);
    autoSaveAsDefaults = ReadBool(s, keys.generalOptions, "AutoSaveAsDefaults", false);
    simplerTreeView = ReadBool(s, keys.generalOptions, "SimplerTreeView", true);
    useModifierOptionsDialog = ReadBool(s, keys.generalOptions, "UseModifierOptionsDialog", true);
    rememberZMinMax = ReadBool(s, keys.settings, "RememberZMinMax", false);
    // Taken as stored; OnInitDialog later checks the name against the profiles that exist.
    defaultPlanDefaults = s.ReadString(keys.planDefaults, "DefaultPlanDefaults");
    temporaryFilesFolder = s.GetTemporaryFilesFolder();
    maxMRUCutters = s.ReadInt(keys.cutterPage, "MaxMRUCutters", 20);
    mruUseAdvanced = s.GetMRUUseAdvanced();
}

CString CGeneralOptionsPage::FolderPrompt()
{
    return MessageText(kMsgTemporaryFolderPrompt);
}

void CGeneralOptionsPage::OnInitDialog()
{
    // Entry 0 stands for no profile. Entries and selection must be rebuilt together, since
    // WriteSettings looks the name up by this index.
    planDefaultsEntries.assign(1, kSystemDefaults);
    StringList names(true);
    ListPlanDefaultsProfiles(names);
    for (const CString& name : names.Elements())
        planDefaultsEntries.push_back(name);
    planDefaultsSelection = 0;
    // A stored name that no longer names a profile is dropped, not kept
    // hidden behind "<system defaults>".
    const auto found =
        std::find(planDefaultsEntries.begin() + 1, planDefaultsEntries.end(), defaultPlanDefaults);
    // The search began at entry 1, so a stored name spelt like the system entry counts as unknown.
    // With the system entry, A and B listed, a stored B gives selection 2. An unknown name leaves
    // 0, and the next apply then stores an empty name.
    if (found == planDefaultsEntries.end())
        defaultPlanDefaults.clear();
    else
        planDefaultsSelection = static_cast<int>(found - planDefaultsEntries.begin());
}

bool CGeneralOptionsPage::DoDataExchange(CDataExchange& exchange)
{
    // When showing, the folder goes out unchecked, so a stored one that has since vanished still
    // appears in the edit.
    ExchangeText(exchange, kCtrlTemporaryFolder, temporaryFilesFolder);
    // The folder is data: it must name an existing folder by its full path.
    if (exchange.saving && CheckTypedPath(exchange, temporaryFilesFolder) &&
        !IsFolder(temporaryFilesFolder)) {
        // Reached when the path is well formed but names no folder. A malformed one was already
        // marked as failed by CheckTypedPath, and the test below catches both.
        exchange.failed = true;
        exchange.message = MessageText(kMsgPathRefused, temporaryFilesFolder.c_str());
    }
    if (exchange.failed)
        return false;
    return ExchangeInteger(exchange, kCtrlMaxMRUCutters, maxMRUCutters);
}

bool CGeneralOptionsPage::WriteSettings(CDataExchange& exchange)
{
    CProgramSettings& s = CProgramSettings::Instance();
    const SRegistryKeys& keys = RegistryKeys();
    CPageWriter w(s);
    w.Bool(keys.generalOptions, "ShowToolAxis", showToolAxis);
    w.Bool(keys.generalOptions, "ShowTimeDate", showTimeDate);
    w.Bool(keys.generalOptions, "ToolbarTooltips", toolbarTooltips);
    w.Bool(keys.generalOptions, "AutoSaveAsDefaults", autoSaveAsDefaults);
    w.Bool(keys.generalOptions, "SimplerTreeView", simplerTreeView);
    w.Bool(keys.generalOptions, "UseModifierOptionsDialog", useModifierOptionsDialog);
    w.Bool(keys.settings, "RememberZMinMax", rememberZMinMax);
    // Entry 0, a negative index and one past the list all store an empty name, which means no
    // profile.
    const bool named = planDefaultsSelection > 0 &&
                       static_cast<std::size_t>(planDefaultsSelection) < planDefaultsEntries.size();
    w.String(keys.planDefaults, "DefaultPlanDefaults",
             named ? planDefaultsEntries[static_cast<std::size_t>(planDefaultsSelection)]
                   : CString());
    w.Add(s.SetTemporaryFilesFolder(temporaryFilesFolder));
    w.Int(keys.cutterPage, "MaxMRUCutters", maxMRUCutters);
    w.Bool(keys.toolDatabase, "MRUUseAdvanced", mruUseAdvanced);
    // The main window handles this before the call returns, so it has to follow the writes. It is
    // sent even when one failed, as others may have taken effect.
    NotifySettingsChanged();
    return w.Report(exchange);
}

// ---- Graphics

CGraphicsOptionsPage::CGraphicsOptionsPage()
{
    const CProgramSettings& s = CProgramSettings::Instance();
    const CString& key = RegistryKeys().graphicsOptions;
    // The settings keep codes, the page keeps positions in the code tables. The defaults 4 and 7
    // are codes, not positions.
    staticStyle = IndexOfCode(kStaticStyleCodes, s.ReadInt(key, "StaticRenderingStyle", 4));
    dynamicStyle = IndexOfCode(kDynamicStyleCodes, s.ReadInt(key, "DynamicRenderingStyle", 7));
    // Turned round: a stored true is choice 0 and false is choice 1. WriteSettings turns it back.
    drawToolpathAt = ReadBool(s, key, "DrawToolpathAtCutterCentre", false) ? 0 : 1;
    showRenderingTime = ReadBool(s, key, "ShowRenderingTime", false);
    dynamicallyUpdateGraphics = s.GetDynamicallyUpdateGraphics();
    maximiseGraphicsWindow = ReadBool(s, key, "MaximiseGraphicsWindow", false);
    drawSurfaceNormals = ReadBool(s, key, "DrawSurfaceNormals", false);
    useAcceleratedOpenGL = ReadBool(s, key, "UseAcceleratedOpenGL", true);
    useOpenGLPrinting = ReadBool(s, key, "UseOpenGLPrinting", false);
    // Every index the combo writes reads back as itself.
    rotationModel = ReadIndex(s, key, "RotationModel", 0, kRotationModelTexts.size(), 0);
    keyboardTranslation = s.ReadFloat(key, "KeyboardTranslationDistance", 25.0f);
    translationSpace = s.ReadInt(key, "TranslationSpace", 0);
    keyboardRotationAngle = s.ReadFloat(key, "KeyboardRotationAngle", 10.0f);
    hideMenu = ReadBool(s, key, "InFullScreenViewHideMenu", true);
    hideToolBars = ReadBool(s, key, "InFullScreenViewHideToolBars", true);
    hideTreeView = ReadBool(s, key, "InFullScreenViewHideTreeView", true);
    // Keeps 1 and 2; any other stored number, such as 5 or -1, becomes 0.
    const std::int32_t drilling = s.ReadInt(key, "DrillingDataRenderStyle", 1);
    drillingRenderStyle = drilling == 1 || drilling == 2 ? drilling : 0;
}

bool CGraphicsOptionsPage::DoDataExchange(CDataExchange& exchange)
{
    // Space 0 takes a distance in the current unit, any other value a plain number without
    // conversion. One member serves both: with a factor of 25.4, a member of 25.4 shows as 1 in
    // space 0 and as 25.4 otherwise.
    const bool translated =
        translationSpace == 0
            ? DistanceAbove(exchange, kCtrlTranslation, keyboardTranslation, 0.0)
            : ExchangePlainReal(exchange, kCtrlTranslation, keyboardTranslation) &&
                  CheckGreaterThan(exchange, keyboardTranslation, 0.0);
    // The angle must lie above 0 and may reach 360, so a full turn passes.
    return translated && ExchangePlainReal(exchange, kCtrlRotationAngle, keyboardRotationAngle) &&
           CheckGreaterThan(exchange, keyboardRotationAngle, 0.0) &&
           CheckAtMost(exchange, keyboardRotationAngle, 360.0);
}

bool CGraphicsOptionsPage::WriteSettings(CDataExchange& exchange)
{
    CPageWriter w(CProgramSettings::Instance());
    const CString& key = RegistryKeys().graphicsOptions;
    w.Int(key, "StaticRenderingStyle", CodeOfIndex(kStaticStyleCodes, staticStyle));
    w.Int(key, "DynamicRenderingStyle", CodeOfIndex(kDynamicStyleCodes, dynamicStyle));
    w.Bool(key, "DrawToolpathAtCutterCentre", drawToolpathAt == 0);
    w.Bool(key, "ShowRenderingTime", showRenderingTime);
    w.Bool(key, "DynamicallyUpdateGraphics", dynamicallyUpdateGraphics);
    w.Bool(key, "DrawSurfaceNormals", drawSurfaceNormals);
    w.Bool(key, "MaximiseGraphicsWindow", maximiseGraphicsWindow);
    w.Bool(key, "UseAcceleratedOpenGL", useAcceleratedOpenGL);
    w.Bool(key, "UseOpenGLPrinting", useOpenGLPrinting);
    w.Int(key, "RotationModel", rotationModel);
    w.Real(key, "KeyboardTranslationDistance", keyboardTranslation);
    w.Int(key, "TranslationSpace", translationSpace);
    w.Real(key, "KeyboardRotationAngle", keyboardRotationAngle);
    w.Bool(key, "InFullScreenViewHideMenu", hideMenu);
    w.Bool(key, "InFullScreenViewHideToolBars", hideToolBars);
    w.Bool(key, "InFullScreenViewHideTreeView", hideTreeView);
    w.Int(key, "DrillingDataRenderStyle", drillingRenderStyle);
    NotifySettingsChanged();
    return w.Report(exchange);
}

// ---- Mouse

CMouseOptionsPage::CMouseOptionsPage()
{
    const CProgramSettings& s = CProgramSettings::Instance();
    const CString& key = RegistryKeys().mouseOptions;
    mouseCoordinates = ReadBool(s, key, "MouseCoordinates", true);
    solidWorksMouse = ReadBool(s, key, "SolidWorksMouse", false);
    mouseType = ReadIndex(s, key, "MouseType", 0, 3, 0);
}

bool CMouseOptionsPage::WriteSettings(CDataExchange& exchange)
{
    CPageWriter w(CProgramSettings::Instance());
    const CString& key = RegistryKeys().mouseOptions;
    w.Bool(key, "MouseCoordinates", mouseCoordinates);
    w.Bool(key, "SolidWorksMouse", solidWorksMouse);
    w.Int(key, "MouseType", mouseType);
    // The application re-reads the mouse settings here, so the values must be written first.
    // Without an installed callback the step is skipped.
    if (OptionsHost().reloadMouseSettings)
        OptionsHost().reloadMouseSettings();
    NotifySettingsChanged();
    return w.Report(exchange);
}

// ---- Sheet

COptionsSheet::COptionsSheet(bool toolDatabaseEditor)
    : CResizablePropertySheet(true, toolDatabaseEditor ? kMsgToolDatabaseEditorCaption
                                                       : kMsgOptionsCaption),
      m_systemColours(std::make_unique<CSystemColorOptionsPage>()),
      m_entityColours(std::make_unique<CEntityDefaultColorOptionsPage>()),
      m_post(std::make_unique<CPostOptionsPage>()),
      m_postProcessors(std::make_unique<CPostProcessorOptionsPage>()),
      m_toolLibrary(std::make_unique<CToolLibraryOptionsPage>()),
      m_materials(std::make_unique<CToolDatabaseManagementMaterialPage>()),
      m_toolDatabaseEditor(toolDatabaseEditor)
{
    // The tool database editor gets two pages, the tool library and the materials; the options
    // sheet puts nine before them. The list holds plain pointers: the sheet owns the pages through
    // its members.
    if (!m_toolDatabaseEditor)
        m_added = {
            &m_axes,  &m_cutterAnimation, m_entityColours.get(),  &m_general,           &m_graphics,
            &m_mouse, m_post.get(),       m_postProcessors.get(), m_systemColours.get()};
    m_added.push_back(m_toolLibrary.get());
    m_added.push_back(m_materials.get());
    std::vector<CString> captions;
    for (const COptionsPage* page : m_added)
        captions.push_back(page->Caption());
    BuildPageTree(captions);
    // The list must be full by now, as StartPage checks the remembered index against its size.
    // This marks no page as shown; SetActivePage does that.
    m_active = StartPage();
}

// Defaulted here because deleting the pages through unique_ptr needs their complete types.
COptionsSheet::~COptionsSheet() = default;

CString COptionsSheet::Caption() const
{
    return MessageText(m_toolDatabaseEditor ? kMsgToolDatabaseEditorCaption : kMsgOptionsCaption);
}

int COptionsSheet::StartPage() const
{
    // The index is over the pages of the sheet that was closed: a later
    // sheet with fewer pages opens on its first.
    const int count = static_cast<int>(m_added.size());
    // With 7 remembered from an options sheet of eleven pages, the editor's two pages open on 0; a
    // remembered 1 is kept.
    return g_lastActivePage >= 0 && g_lastActivePage < count ? g_lastActivePage : 0;
}

void COptionsSheet::SetActivePage(int index)
{
    // An index outside the sheet changes nothing. Becoming active marks a page as one that OnOK
    // has to apply.
    if (index < 0 || index >= static_cast<int>(m_added.size()))
        return;
    m_active = index;
    m_added[static_cast<std::size_t>(index)]->MarkShown();
}

bool COptionsSheet::OnOK(std::span<CDataExchange> controls)
{
    // Pages before a refused one have already written their settings and stay written; those after
    // it are not reached. The refused page becomes the active one, and the views are not
    // refreshed.
    for (std::size_t i = 0; i < m_added.size(); ++i) {
        COptionsPage& page = *m_added[i];
        if (!page.WasShown())
            continue;
        // A page beyond the given exchanges is applied with an empty one, in which its text edits
        // read as empty.
        CDataExchange none;
        if (!page.OnApply(i < controls.size() ? controls[i] : none)) {
            m_active = static_cast<int>(i);
            return false;
        }
    }
    // Called once for the whole sheet, after every shown page has written, so the views read the
    // final settings.
    if (OptionsHost().applyOptionsToViews)
        OptionsHost().applyOptionsToViews();
    return true;
}

void COptionsSheet::DestroyWindow()
{
    // StartPage reads this when the next sheet is built, so the index outlives this sheet.
    g_lastActivePage = m_active;
}

// ---- Control options

CModifierOptionsDlg::CModifierOptionsDlg(const SModifierAnswers& record, CString firstCaption,
                                         std::int32_t firstKey, CString secondCaption,
                                         std::int32_t secondKey)
    : answers(record), captions{std::move(firstCaption), std::move(secondCaption), CString()},
      keys{firstKey, secondKey, 0}
{
}

// Read from the settings at each call and on when nothing is stored, so a change made on the
// general page counts from the next question.
bool CModifierOptionsDlg::IsEnabled()
{
    return CProgramSettings::Instance().ReadInt(RegistryKeys().generalOptions,
                                                "UseModifierOptionsDialog", 1) != 0;
}

namespace {
bool KeyDown(std::int32_t key)
{
    // Without an installed callback no key counts as held.
    return OptionsHost().isKeyDown && OptionsHost().isKeyDown(key);
}
}  // namespace

bool CModifierOptionsDlg::WantsModifiers()
{
    // With the dialog switched off this is always true, because Ask then shows no window and reads
    // the keys itself. With it on, the dialog is wanted while Control or Shift is held.
    if (!IsEnabled())
        return true;
    return KeyDown(kVirtualKeyControl) || KeyDown(kVirtualKeyShift);
}

// Works on the dialog's own copy of the answers, so a cancel leaves the record alone. With the
// dialog on, the runner shows it, and a result of 1 means accepted: the answers then go into the
// record. A missing runner counts as 2, not accepted. With the dialog off, the held keys decide,
// the result is 1 and the record stays as it was; the caller reads the outcome from answers.
int CModifierOptionsDlg::Ask(SModifierAnswers& record, const Runner& run)
{
    if (IsEnabled()) {
        const int result = run ? run(*this) : 2;
        if (result == 1)
            record = answers;
        return result;
    }
    // A key of 0 means that no key is tied to the answer, which then keeps its value from the
    // record. The constructor gives the third answer such a key.
    bool* const answer[3] = {&answers.first, &answers.second, &answers.third};
    for (std::size_t i = 0; i < 3; ++i)
        if (keys[i] != 0)
            *answer[i] = KeyDown(keys[i]);
    return 1;
}

void CModifierOptionsDlg::DoDataExchange()
{
    // Starts from all enabled on each call, so a rule that no longer holds leaves nothing behind.
    // Rule A disables the second answer while the first is on, and rule B does the reverse; with
    // both set, B runs last and decides. Rule C enables the third answer while the second is on.
    enabled = {true, true, true};
    if (ruleA)
        enabled[1] = !answers.first;
    if (ruleB)
        enabled[1] = answers.first;
    if (ruleC)
        enabled[2] = answers.second;
}

SModifierAnswers& OpenDocumentAnswers()
{
    // One record for the whole run: accepted answers come back as the next dialog's starting
    // values. Before that, the first answer starts on and the others off.
    static SModifierAnswers record{true, false, false};
    return record;
}

SOpenDocumentModifiers AskOpenDocumentModifiers(const CModifierOptionsDlg::Runner& run)
{
    // Goes on at once with both options off. The first value tells whether to go on; a dialog that
    // was not accepted makes it false below.
    if (!CModifierOptionsDlg::WantsModifiers())
        return {true, false, false};
    CModifierOptionsDlg dialog(OpenDocumentAnswers(), MessageText(kMsgDisplayDialogsCaption),
                               CModifierOptionsDlg::kVirtualKeyControl,
                               MessageText(kMsgSkipTriangulationCaption),
                               CModifierOptionsDlg::kVirtualKeyShift);
    // The record that filled the dialog also takes the accepted answers. With the dialog switched
    // off and Shift alone held, Ask returns 1 and the result is true, false, true.
    if (dialog.Ask(OpenDocumentAnswers(), run) != 1)
        return {false, false, false};
    return {true, dialog.answers.first, dialog.answers.second};
}
