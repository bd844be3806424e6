#pragma once
#include <cstdint>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/ResizablePropertySheet.h"
#include "Dialogs/ToolPages.h"

class CCutterDefinition;
class CHolderDefinition;
class CToolDefinition;

// Dialog flags of the machining plan dialogs.
inline constexpr std::uint32_t kMachiningDlgViewOnly = 1;
inline constexpr std::uint32_t kMachiningDlgTechnology = 2;
inline constexpr std::uint32_t kMachiningDlgSelectable = 8;
// The flags the dialog kinds pass.
inline constexpr std::uint32_t kMachiningDlgPasses = 14;
inline constexpr std::uint32_t kMachiningDlgAreaDetection = 12;
inline constexpr std::uint32_t kMachiningDlgFiveAxisConversion = 6;
inline constexpr std::uint32_t kMachiningDlgToolholder = 4;

// Tool kinds, the tool categories of the machining dialogs.
inline constexpr std::int32_t kToolKindNone = 0;
inline constexpr std::int32_t kToolKindMillingCutter = 1;
inline constexpr std::int32_t kToolKindDrill = 2;
inline constexpr std::int32_t kToolKindBoreMill = 6;

// Messages of the catalogue questions.
inline constexpr int kMsgUpdateCutterFromCatalogue = 165;
inline constexpr int kMsgUpdateHolderFromCatalogue = 166;
inline constexpr int kMsgUpdateToolFromCatalogue = 167;
// The style of the questions: Yes and No with No preselected, so that nobody
// answering keeps the plan's own tool and only drops the link.
inline constexpr int kCatalogueQuestionStyle = 0x4 | 0x20 | 0x100;

// The dialog of every machining plan kind: it owns the tool, gouge-protection,
// cutter, technology and holder pages, keeps the plan's tool, cutter and
// holder parameters tied to the tool catalogues, so that a new value for one
// that a catalogue wrote unties the link, and rewrites the body definition
// from the body length and shank diameter the pages show. On the
// plan-building road only parameter texts are written: the window's
// initialisation (OnInitDialog) and the end of a confirmed modal run
// (OnModalOK) are what a shown dialog adds. Threads as CPlanBaseDlg.
class CMachiningBaseDlg : public CPlanBaseDlg
{
public:
    CMachiningBaseDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t flags,
                      std::int32_t toolKind);
    ~CMachiningBaseDlg() override;

    // Appends the standard tool pages before a derived dialog's own.
    void AddStandardPages();

    // The window's initialisation: the tool type, the pages, view-only
    // buttons, then the catalogue questions (the cutter and holder ones only
    // when the tool one was not asked). Answers the plan dialog's own result.
    virtual bool OnInitDialog();
    // A confirmed modal run records the tool among the recent ones unless
    // the dialog only shows.
    virtual void OnModalOK();
    // Initialises when not yet shown, hands the pages' texts over and ends
    // as confirmed.
    int DoModal() override;
    void RefreshActivePage() override;
    void OnWatchedParameterChanged(std::int32_t id) override;

    void ApplyToolType();
    bool IsToolUnlinked();
    bool IsCutterUnlinked();
    bool IsHolderUnlinked();
    // Each asks whether the plan should take the catalogue's changed entry;
    // the tool check answers whether it asked.
    bool CheckCatalogueTool();
    void CheckCatalogueCutter();
    void CheckCatalogueHolder();
    void ApplyCatalogueTool(const CToolDefinition& tool);
    void ApplyCatalogueCutter(const CCutterDefinition& cutter);
    void ApplyCatalogueHolder(const CHolderDefinition& holder);
    void RecordRecentTool();

    void ClearToolLink();
    void ClearCutterLink();
    void ClearHolderLink();

    // Millimetres. Each writes nothing when the plan already has the value.
    void SetBodyLength(double length);
    void SetShankDiameter(double diameter);
    void ResetBodyParameters();

    std::uint32_t GetFlags() const { return m_flags; }
    std::int32_t GetToolKind() const { return m_toolKind; }
    bool IsViewOnly() const { return (m_flags & kMachiningDlgViewOnly) != 0; }
    bool IsInitialised() const { return m_initialised; }
    const SDialogButtons& Buttons() const { return m_buttons; }

    CToolPage& ToolPage() { return m_toolPage; }
    CPlanBasePage& GougeProtectionPage() { return m_gougePage; }
    CCutterPage& CutterPage() { return m_cutterPage; }
    CToolTechnologyPage& TechnologyPage() { return m_technologyPage; }
    CHolderPage& HolderPage() { return m_holderPage; }

private:
    // The flute length, or a drill's tip length when drill is true.
    double BaseLength(const CCutterDefinition& cutter, bool drill) const;

    CToolPage m_toolPage;
    CPlanBasePage m_gougePage;
    CCutterPage m_cutterPage;
    CToolTechnologyPage m_technologyPage;
    CHolderPage m_holderPage;
    std::uint32_t m_flags;
    std::int32_t m_toolKind;
    SDialogButtons m_buttons;
    bool m_initialised = false;
};

// The last height of a body definition: its last element for an even count,
// else the one before it; 0 for an empty list.
double BodyLastHeight(const RealList& body);
// The element two from the end: the shank diameter; 0 with fewer than two.
double BodyShankDiameter(const RealList& body);
