#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/OptionsPage.h"
#include "Dialogs/ResizablePropertySheet.h"

// The general pages of the options sheet. Edits are exchanged through the
// control ids below; check boxes and combo indices are the members.

class CAxesOptionsPage final : public COptionsPage
{
public:
    static constexpr int kCtrlLength = 429;
    static constexpr int kCtrlGraticuleDistance = 433;
    static constexpr std::array<const char*, 3> kDepthTexts = {
        "in model space", "in front of everything", "hidden lines dotted"};
    static constexpr std::array<const char*, 2> kOriginTexts = {"model space origin",
                                                                "screen centre"};

    CAxesOptionsPage();
    CString Caption() const override { return "Axes"; }
    bool DoDataExchange(CDataExchange& exchange) override;
    // The two edits are enabled by their check boxes as the page opens.
    bool LengthEnabled() const { return m_lengthEnabled; }
    bool GraticuleEnabled() const { return m_graticuleEnabled; }
    void OnInitDialog();

    std::int32_t depth = 2;   // combo 414
    std::int32_t origin = 0;  // combo 412
    bool defaultShowing = true;
    bool lettering = true;
    bool fixedLength = false;
    double length = 20.0;  // millimetres
    bool graticule = false;
    double graticuleDistance = 5.0;  // millimetres

protected:
    bool WriteSettings(CDataExchange& exchange) override;

private:
    bool m_lengthEnabled = false;
    bool m_graticuleEnabled = false;
};

class CCutterAnimationOptionsPage final : public COptionsPage
{
public:
    static constexpr int kCtrlRings = 680;
    static constexpr int kCtrlStripes = 681;
    static constexpr int kCtrlBeadRadius = 682;
    static constexpr int kCtrlTrailLength = 683;
    static constexpr int kCtrlLastLevels = 706;
    static constexpr int kCtrlMinFeedrate = 700;
    static constexpr int kCtrlMaxFeedrate = 701;

    CCutterAnimationOptionsPage();
    CString Caption() const override { return "Cutter Animation"; }
    bool DoDataExchange(CDataExchange& exchange) override;

    std::int32_t rings = 2;
    std::int32_t stripes = 50;
    std::int32_t beadRadius = 8;  // pixels
    double trailLength = 300.0;   // millimetres
    std::int32_t lastLevels = 1;
    std::int32_t minFeedratePercent = -100;
    std::int32_t maxFeedratePercent = 200;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

class CGeneralOptionsPage final : public COptionsPage
{
public:
    static constexpr int kCtrlTemporaryFolder = 890;
    static constexpr int kCtrlMaxMRUCutters = 964;
    static constexpr const char* kSystemDefaults = "<system defaults>";

    CGeneralOptionsPage();
    CString Caption() const override { return "General"; }
    bool DoDataExchange(CDataExchange& exchange) override;
    // Fills the plan defaults combo and selects the stored name's entry.
    void OnInitDialog();
    // The browse prompt of the folder edit.
    static CString FolderPrompt();

    bool showToolAxis = false;
    bool showTimeDate = false;
    bool toolbarTooltips = true;
    bool autoSaveAsDefaults = false;
    bool simplerTreeView = true;
    bool useModifierOptionsDialog = true;
    bool rememberZMinMax = false;
    CString defaultPlanDefaults;               // the stored name
    std::vector<CString> planDefaultsEntries;  // combo 874, "<system defaults>" first
    int planDefaultsSelection = 0;
    CString temporaryFilesFolder;
    std::int32_t maxMRUCutters = 20;
    bool mruUseAdvanced = false;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

class CGraphicsOptionsPage final : public COptionsPage
{
public:
    static constexpr int kCtrlTranslation = 622;
    static constexpr int kCtrlRotationAngle = 623;
    static constexpr std::array<const char*, 7> kStaticStyleTexts = {
        "Bounding Box",  "Wireframe",        "Wireframe with HLR", "Flat Shaded",
        "Smooth Shaded", "Shaded with Edge", "Triangles"};
    static constexpr std::array<std::int32_t, 7> kStaticStyleCodes = {0, 1, 2, 3, 4, 6, 8};
    static constexpr std::array<const char*, 6> kDynamicStyleTexts = {
        "Bounding Box", "Wireframe", "Flat Shaded", "Smooth Shaded", "Triangles", "Same as Static"};
    static constexpr std::array<std::int32_t, 6> kDynamicStyleCodes = {0, 1, 3, 4, 8, 7};
    static constexpr std::array<const char*, 7> kRotationModelTexts = {"Free", "AB", "AC", "BA",
                                                                       "BC",   "CA", "CB"};
    static constexpr std::array<const char*, 3> kDrillingStyleTexts = {
        "Points only", "Points and wireframe cone/cylinder", "Points and solid cone/cylinder"};

    CGraphicsOptionsPage();
    CString Caption() const override { return "Graphics"; }
    bool DoDataExchange(CDataExchange& exchange) override;

    int staticStyle = 4;     // combo index
    int dynamicStyle = 5;    // combo index
    int drawToolpathAt = 1;  // 0 "Cutter center", 1 "Cutter tip"
    bool showRenderingTime = false;
    bool dynamicallyUpdateGraphics = false;
    bool maximiseGraphicsWindow = false;
    bool drawSurfaceNormals = false;
    bool useAcceleratedOpenGL = true;
    bool useOpenGLPrinting = false;
    int rotationModel = 0;
    double keyboardTranslation = 25.0;    // millimetres in model space
    std::int32_t translationSpace = 0;    // 0 model space, 1 screen space
    double keyboardRotationAngle = 10.0;  // degrees
    bool hideMenu = true;
    bool hideToolBars = true;
    bool hideTreeView = true;
    int drillingRenderStyle = 1;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

class CMouseOptionsPage final : public COptionsPage
{
public:
    static constexpr std::array<const char*, 3> kMouseTypeTexts = {"Automatically detect",
                                                                   "2 button", "3 button"};

    CMouseOptionsPage();
    CString Caption() const override { return "Mouse"; }

    bool mouseCoordinates = true;
    bool solidWorksMouse = false;
    std::int32_t mouseType = 0;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

class CSystemColorOptionsPage;
class CEntityDefaultColorOptionsPage;
class CPostOptionsPage;
class CPostProcessorOptionsPage;
class CToolLibraryOptionsPage;
class CToolDatabaseManagementMaterialPage;

// The options sheet: every page built (and its settings loaded) with it; the
// pages added depend on the face, and stand in the page tree by their
// captions. The index of the page it was closed on outlives it.
class COptionsSheet final : public CResizablePropertySheet
{
public:
    explicit COptionsSheet(bool toolDatabaseEditor);
    ~COptionsSheet() override;
    COptionsSheet(const COptionsSheet&) = delete;
    COptionsSheet& operator=(const COptionsSheet&) = delete;

    CString Caption() const;
    // The pages shown, in order: nine then the tool library and materials,
    // or only those two for the tool database editor.
    const std::vector<COptionsPage*>& Pages() const { return m_added; }
    // The page that opens first: the one the last sheet was closed on.
    int StartPage() const;
    int ActivePage() const { return m_active; }
    void SetActivePage(int index);
    // OK: applies every page that was shown, in order, each with its
    // controls' texts (controls[i] for page i). The first page that refuses
    // becomes active and the sheet stays open (false). Then the views take
    // the new options.
    bool OnOK(std::span<CDataExchange> controls);
    // Keeps the active page for the next sheet.
    void DestroyWindow();

    CMouseOptionsPage& Mouse() { return m_mouse; }
    CAxesOptionsPage& Axes() { return m_axes; }
    CCutterAnimationOptionsPage& CutterAnimation() { return m_cutterAnimation; }
    CGeneralOptionsPage& General() { return m_general; }
    CGraphicsOptionsPage& Graphics() { return m_graphics; }
    CSystemColorOptionsPage& SystemColours() { return *m_systemColours; }
    CEntityDefaultColorOptionsPage& EntityColours() { return *m_entityColours; }
    CPostOptionsPage& Post() { return *m_post; }
    CPostProcessorOptionsPage& PostProcessors() { return *m_postProcessors; }
    CToolLibraryOptionsPage& ToolLibrary() { return *m_toolLibrary; }
    CToolDatabaseManagementMaterialPage& Materials() { return *m_materials; }

private:
    CMouseOptionsPage m_mouse;
    CAxesOptionsPage m_axes;
    CCutterAnimationOptionsPage m_cutterAnimation;
    CGeneralOptionsPage m_general;
    CGraphicsOptionsPage m_graphics;
    std::unique_ptr<CSystemColorOptionsPage> m_systemColours;
    std::unique_ptr<CEntityDefaultColorOptionsPage> m_entityColours;
    std::unique_ptr<CPostOptionsPage> m_post;
    std::unique_ptr<CPostProcessorOptionsPage> m_postProcessors;
    std::unique_ptr<CToolLibraryOptionsPage> m_toolLibrary;
    std::unique_ptr<CToolDatabaseManagementMaterialPage> m_materials;
    bool m_toolDatabaseEditor;
    std::vector<COptionsPage*> m_added;
    int m_active = 0;
};

// The three answers of the "Control Options" dialog.
struct SModifierAnswers
{
    bool first = false;
    bool second = false;
    bool third = false;
};

// The "Control Options" dialog: which modifier options apply to a command.
// Running it modally is the binding's: Ask hands the dialog to a runner that
// answers 1 for OK.
class CModifierOptionsDlg
{
public:
    static constexpr std::int32_t kVirtualKeyShift = 16;
    static constexpr std::int32_t kVirtualKeyControl = 17;
    using Runner = std::function<int(CModifierOptionsDlg&)>;

    CModifierOptionsDlg(const SModifierAnswers& answers, CString firstCaption,
                        std::int32_t firstKey, CString secondCaption, std::int32_t secondKey);

    // The general page's "UseModifierOptionsDialog".
    static bool IsEnabled();
    static bool WantsModifiers();
    // With the dialog enabled, runs it and on OK copies the answers into the
    // record; otherwise takes each keyed answer from its key now, leaves the
    // record and answers 1.
    int Ask(SModifierAnswers& record, const Runner& run);
    // Applies the enabling rules A, B, C after the check boxes.
    void DoDataExchange();

    SModifierAnswers answers;
    std::array<CString, 3> captions;
    std::array<std::int32_t, 3> keys{};
    bool ruleA = false;  // second enabled only while the first is clear
    bool ruleB = false;  // second enabled only while the first is set
    bool ruleC = false;  // third enabled only while the second is set
    std::array<bool, 3> enabled{true, true, true};
};

// What a document opening takes from the modifiers: whether it goes on,
// shows the loading dialogs and skips triangulation.
struct SOpenDocumentModifiers
{
    bool proceed = true;
    bool showDialogs = false;
    bool skipTriangulation = false;
};
SOpenDocumentModifiers AskOpenDocumentModifiers(const CModifierOptionsDlg::Runner& run);
// The process-wide answers record of document openings.
SModifierAnswers& OpenDocumentAnswers();
