/*
 * Runs the dialog part common to machining plans: it shows the pages for tool, cutter, holder,
 * gouge protection and technology, and keeps the plan's links to tool catalogues honest. A link is
 * a catalogue name with an id, or lists of both for a holder. OnInitDialog compares linked values
 * with their catalogue entries and asks whether to update, while OnWatchedParameterChanged drops a
 * link as soon as a value it vouches for is changed. DoModal initialises once, commits the pages
 * and then records the tool as recently used, in that order.
 */
#include "Dialogs/MachiningBaseDlg.h"

#include <algorithm>
#include <iterator>

#include "Core/MessageTable.h"
#include "Core/ProgramSettings.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/Drilling/DrillingDialogMessages.h"
#include "Dialogs/PlanDialogTools.h"
#include "Dialogs/ToolPageTemplates.h"
#include "Geometry/ProfilesShape.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Macro/MacroFileLookup.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanToolDefinitions.h"
#include "plans/Framework/UserInterfaceService.h"

namespace {
constexpr const char* kUnlinkedName = "\"\"";
// Also what CatalogueId gives for an id that cannot be read, so an unreadable id counts as no
// link.
constexpr std::int32_t kUnlinkedId = -1;
constexpr const char* kUnlinkedNames = "[s: ]";
constexpr const char* kUnlinkedIds = "[i: ]";

// Values a catalogue wrote for the cutter: a new one unties tool and cutter.
constexpr std::int32_t kCutterValues[] = {6845, 6995, 7000, 7141, 7142, 7145, 7146, 7206, 7258,
                                          7275, 7386, 7455, 7456, 7457, 7530, 7539, 7556, 7804};
// ToolHolderDefinition and ToolHolderName: a new one unties tool and holder.
constexpr std::int32_t kHolderValues[] = {6968, 7157};
// ToolHolderThickness, ToolToolNumber and ToolName belong to the tool alone.
constexpr std::int32_t kToolValues[] = {6998, 7133, 7144};

template <std::size_t N> bool Holds(const std::int32_t (&ids)[N], std::int32_t id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The technology page's own caption for the hole tools; 0 keeps the template's.
std::uint32_t TechnologyCaption(std::int32_t toolKind)
{
    switch (toolKind) {
    case 2:
        return kMsgDrillTechnologyTitle;
    case 3:
        return kMsgReamerTechnologyTitle;
    case 4:
        return kMsgTapTechnologyTitle;
    case 5:
        return kMsgBoreTechnologyTitle;
    default:
        return 0;
    }
}

// Compares the elements exactly, without a tolerance: values that differ only in the last digit
// count as a change.
bool SameList(const RealList& a, const RealList& b)
{
    return a.Elements() == b.Elements();
}

CString CatalogueName(EvaPlan& evaluator, std::int32_t id)
{
    CString name;
    ReadShownString(evaluator, id, name);
    return name;
}

std::int32_t CatalogueId(EvaPlan& evaluator, std::int32_t id)
{
    std::int32_t value = kUnlinkedId;
    if (!ReadShownInt(evaluator, id, value))
        return kUnlinkedId;
    return value;
}

// No link, or one to the recent tools, which no plan is tied to. A plain
// unlinked plan does not need the catalogues loaded to say so.
bool IsUnlinked(EvaPlan& evaluator, std::int32_t nameId, std::int32_t idId)
{
    const CString name = CatalogueName(evaluator, nameId);
    if (name.empty() && CatalogueId(evaluator, idId) == kUnlinkedId)
        return true;
    return name == CToolDatabaseManager::ReadRecentCatalogueName();
}

// Any answer but Yes counts as no, and the callers then cut the link instead of updating.
bool Ask(CEntityDatabase& database, int messageId)
{
    return UserInterfaceService().MessageBox(&database, MessageText(messageId),
                                             kCatalogueQuestionStyle) == kMessageBoxYes;
}
}  // namespace

// The body is a list of diameter and height pairs. {12, 0, 12, 30} has an even count and gives its
// last value, 30. With a lone diameter at the end, {12, 0, 12, 30, 10}, the value before it is
// taken, again 30. A single value has no height and gives 0.
double BodyLastHeight(const RealList& body)
{
    const auto& values = body.Elements();
    if (values.empty())
        return 0;
    return values.size() % 2 == 0 ? values.back()
           : values.size() >= 2   ? values[values.size() - 2]
                                  : 0.0;
}

// Reads the diameter of the last pair: {12, 0, 12, 30} gives 12. This relies on complete pairs;
// fewer than two values give 0.
double BodyShankDiameter(const RealList& body)
{
    const auto& values = body.Elements();
    return values.size() < 2 ? 0.0 : values[values.size() - 2];
}

CMachiningBaseDlg::CMachiningBaseDlg(CEntityDatabase& database, CEntityKey planKey,
                                     std::uint32_t flags, std::int32_t toolKind)
    : CPlanBaseDlg(database, planKey),
      m_toolPage(GetEvaluator(), toolKind, (flags & kMachiningDlgSelectable) != 0),
      m_gougePage(GetEvaluator(), kTemplateGougeProtection, 0),
      m_cutterPage(GetEvaluator(), toolKind, (flags & kMachiningDlgSelectable) != 0),
      m_technologyPage(GetEvaluator(), toolKind), m_holderPage(GetEvaluator()), m_flags(flags),
      m_toolKind(toolKind)
{
    if (const std::uint32_t caption = TechnologyCaption(toolKind))
        m_technologyPage.SetTitle(MessageText(static_cast<int>(caption)));
}

// The page members are destroyed after this body but before the base class, whose list would then
// point at dead pages. RemovePage is called for all five, including those AddStandardPages left
// out.
CMachiningBaseDlg::~CMachiningBaseDlg()
{
    // The pages go before the plan dialog that lists them.
    for (CPlanBasePage* page : {static_cast<CPlanBasePage*>(&m_holderPage),
                                static_cast<CPlanBasePage*>(&m_technologyPage),
                                static_cast<CPlanBasePage*>(&m_cutterPage), &m_gougePage,
                                static_cast<CPlanBasePage*>(&m_toolPage)})
        RemovePage(page);
}

// The calls set the order of the pages. Gouge protection is left out for milling cutters,
// technology unless its flag is set, and both for a view-only dialog.
void CMachiningBaseDlg::AddStandardPages()
{
    AddShownPage(m_toolPage);
    if (m_toolKind != kToolKindMillingCutter && !IsViewOnly())
        AddShownPage(m_gougePage);
    AddShownPage(m_cutterPage);
    AddShownPage(m_holderPage);
    if ((m_flags & kMachiningDlgTechnology) != 0 && !IsViewOnly())
        AddShownPage(m_technologyPage);
}

bool CMachiningBaseDlg::OnInitDialog()
{
    ApplyToolType();
    PreparePages();
    m_initialised = true;
    if (IsViewOnly())
        MakeViewOnlyDialog(m_buttons, true);
    // The tool comparison covers cutter and holder too, so once it has put its question the
    // separate checks are skipped and the user is not asked twice about the same difference.
    if (!CheckCatalogueTool()) {
        CheckCatalogueCutter();
        CheckCatalogueHolder();
    }
    return true;
}

void CMachiningBaseDlg::OnModalOK()
{
    if (!IsViewOnly())
        RecordRecentTool();
}

// Runs straight through and always returns 1. The pages are committed before OnModalOK because
// RecordRecentTool reads the plan's values, which must include the last edits.
int CMachiningBaseDlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    CommitPages();
    OnModalOK();
    return 1;
}

void CMachiningBaseDlg::RefreshActivePage()
{
    // A milling cutter's type follows from its shape, so it is worked out again before the pages
    // are redrawn. For the hole tools it depends on the fixed kind alone.
    if (m_toolKind == kToolKindMillingCutter)
        ApplyToolType();
    // Only the pages already shown follow; the pictures of pages never
    // shown wait for their own initialisation.
    CPlanBaseDlg::RefreshActivePage();
    m_holderPage.RefreshPicture();
    m_cutterPage.RefreshPicture();
}

void CMachiningBaseDlg::ApplyToolType()
{
    if (m_toolKind == kToolKindMillingCutter) {
        const CCutterDefinition cutter = ReadShownCutter(GetEvaluator());
        if (cutter.ToolToolType != kToolTypeNone)
            SetIntParameter(ToolParam::ToolToolType, cutter.ClassifyToolType());
    } else if (m_toolKind >= kToolKindDrill && m_toolKind <= kToolKindBoreMill) {
        // The hole tool types run parallel to the kinds, five higher: kind 2 becomes type 7. Both
        // numberings must keep this order and distance.
        SetIntParameter(ToolParam::ToolToolType, m_toolKind + 5);
    }
}

// A changed part unties itself and the whole tool, but not the other part: a new cutter value
// leaves the holder link alone. Ids in none of the three lists change no link.
void CMachiningBaseDlg::OnWatchedParameterChanged(std::int32_t id)
{
    if (Holds(kCutterValues, id)) {
        ClearToolLink();
        ClearCutterLink();
    } else if (Holds(kHolderValues, id)) {
        ClearToolLink();
        ClearHolderLink();
    } else if (Holds(kToolValues, id)) {
        ClearToolLink();
    }
}

bool CMachiningBaseDlg::IsToolUnlinked()
{
    return IsUnlinked(GetEvaluator(), ToolParam::DatabaseForTool, ToolParam::DatabaseIDForTool);
}

bool CMachiningBaseDlg::IsCutterUnlinked()
{
    return IsUnlinked(GetEvaluator(), ToolParam::ToolLibraryCatalogue,
                      ToolParam::ToolLibraryToolTipID);
}

// A holder can be put together from several catalogue items, hence the lists. One entry in either
// list is enough to count as linked.
bool CMachiningBaseDlg::IsHolderUnlinked()
{
    StringList names;
    IntList ids;
    ReadShownStringList(GetEvaluator(), ToolParam::DatabasesForHolder, names);
    ReadShownIntList(GetEvaluator(), ToolParam::DatabaseIDsForHolder, ids);
    return names.IsEmpty() && ids.IsEmpty();
}

// Returns true only if the user was asked. A tool the catalogue does not have comes back with no
// tool type; the link is then left as it is, without a question. Answering no cuts the link, so
// the same question does not return at the next opening.
bool CMachiningBaseDlg::CheckCatalogueTool()
{
    if (IsToolUnlinked())
        return false;
    const CToolDefinition plan = ReadShownTool(GetEvaluator());
    const CToolDefinition entry = CToolDatabaseManager::Instance().FindCatalogueTool(
        plan.DatabaseForTool, plan.DatabaseIDForTool);
    if (entry.Cutter.ToolToolType == kToolTypeNone)
        return false;
    if (entry.ToolName == plan.ToolName && entry.ToolToolNumber == plan.ToolToolNumber &&
        entry.ToolHolderThickness == plan.ToolHolderThickness &&
        entry.Cutter.IsEqual(plan.Cutter, false, false) && entry.Holder.IsEqual(plan.Holder))
        return false;
    if (Ask(GetDatabase(), kMsgUpdateToolFromCatalogue))
        ApplyCatalogueTool(entry);
    else
        ClearToolLink();
    return true;
}

void CMachiningBaseDlg::CheckCatalogueCutter()
{
    if (IsCutterUnlinked())
        return;
    const CCutterDefinition plan = ReadShownCutter(GetEvaluator());
    CCutterDefinition entry;
    CToolDatabaseManager& manager = CToolDatabaseManager::Instance();
    // After a failed lookup the entry is reset, so that a partly filled one cannot pass the type
    // test below.
    if (CToolDatabaseInterface* catalogue = manager.FindCatalogue(plan.ToolLibraryCatalogue))
        if (!catalogue->FindCutter(plan.ToolLibraryToolTipID, entry))
            entry = CCutterDefinition();
    if (entry.ToolToolType == kToolTypeNone || entry.IsEqual(plan, false, false))
        return;
    if (Ask(GetDatabase(), kMsgUpdateCutterFromCatalogue)) {
        ApplyCatalogueCutter(entry);
    } else {
        ClearCutterLink();
        ClearToolLink();
    }
}

void CMachiningBaseDlg::CheckCatalogueHolder()
{
    if (IsHolderUnlinked())
        return;
    const CHolderDefinition plan = ReadShownHolder(GetEvaluator());
    StringList names;
    IntList ids;
    ReadShownStringList(GetEvaluator(), ToolParam::DatabasesForHolder, names);
    ReadShownIntList(GetEvaluator(), ToolParam::DatabaseIDsForHolder, ids);
    const CHolderDefinition entry = CHolderDefinition::FromCatalogueItems(names, ids);
    // Only the holder's shape is compared, so a different name or description alone raises no
    // question.
    if (entry.ToolHolderDefinition.IsEmpty() ||
        SameList(entry.ToolHolderDefinition, plan.ToolHolderDefinition))
        return;
    if (Ask(GetDatabase(), kMsgUpdateHolderFromCatalogue)) {
        ApplyCatalogueHolder(entry);
    } else {
        ClearHolderLink();
        ClearToolLink();
    }
}

void CMachiningBaseDlg::ApplyCatalogueTool(const CToolDefinition& tool)
{
    WriteToDialog(tool, *this, false, EToolWrite::Watched);
    RefreshActivePage();
}

void CMachiningBaseDlg::ApplyCatalogueCutter(const CCutterDefinition& cutter)
{
    // The links are cleared before the write, so that a link the new definition brings with it is
    // not wiped out afterwards. The tool link goes as well, since the tool as a whole need no
    // longer match its entry.
    ClearToolLink();
    ClearCutterLink();
    WriteToDialog(cutter, *this, false, EToolWrite::Watched);
    RefreshActivePage();
}

void CMachiningBaseDlg::ApplyCatalogueHolder(const CHolderDefinition& holder)
{
    ClearToolLink();
    ClearHolderLink();
    WriteToDialog(holder, *this, false, EToolWrite::Watched);
    SetWatchedParameterValue(ToolParam::ToolHolderName, QuoteMacroString(holder.GetDescription()));
    RefreshActivePage();
}

void CMachiningBaseDlg::RecordRecentTool()
{
    // Without a recent-tools catalogue named there is none to find.
    const CString recent = CToolDatabaseManager::ReadRecentCatalogueName();
    if (recent.empty())
        return;
    CToolDefinition tool = ReadShownTool(GetEvaluator());
    // Changes only the local copy: the recent entry goes without cutting data, while the plan
    // keeps its own.
    if (!CProgramSettings::Instance().GetMRUUseAdvanced())
        tool.Cutter.HasCuttingData = false;
    CToolDatabaseManager& manager = CToolDatabaseManager::Instance();
    if (manager.FindCatalogue(recent))
        manager.AddRecentTool(tool);
}

void CMachiningBaseDlg::ClearToolLink()
{
    SetParameterValue(ToolParam::DatabaseForTool, kUnlinkedName);
    SetIntParameter(ToolParam::DatabaseIDForTool, kUnlinkedId);
}

void CMachiningBaseDlg::ClearCutterLink()
{
    SetParameterValue(ToolParam::ToolLibraryCatalogue, kUnlinkedName);
    SetIntParameter(ToolParam::ToolLibraryToolTipID, kUnlinkedId);
}

void CMachiningBaseDlg::ClearHolderLink()
{
    SetParameterValue(ToolParam::DatabasesForHolder, kUnlinkedNames);
    SetParameterValue(ToolParam::DatabaseIDsForHolder, kUnlinkedIds);
}

// The length at which the body begins; heights in the body definition count from here.
double CMachiningBaseDlg::BaseLength(const CCutterDefinition& cutter, bool drill) const
{
    return drill ? cutter.GetTipLength() : cutter.ToolFluteLength;
}

// The length is that of the whole tool part, flute included, and cannot go below the flute. With a
// flute of 20, a length of 50 brings the body to height 30, while 10 is raised to 20 and leaves
// height 0. If the body comes out unchanged, nothing is written, the length included.
void CMachiningBaseDlg::SetBodyLength(double length)
{
    const CCutterDefinition cutter = ReadShownCutter(GetEvaluator());
    const double flute = BaseLength(cutter, m_toolKind == kToolKindDrill);
    const double newLength = std::max(length, flute);
    CProfilesShape shape(CProfilesShape::kCutterBodyProfile);
    // An origin pair typed into the definition stays where it was.
    const bool origin = shape.SetFromRealList(cutter.ToolBodyDefinition, false);
    shape.TrimToHeight(newLength - flute);
    RealList body;
    shape.WriteToRealList(body, origin);
    if (SameList(body, cutter.ToolBodyDefinition))
        return;
    SetParameterValue(ToolParam::ToolBodyDefinition, body.ToText());
    SetParameterValue(ToolParam::ToolBodyLength, FormatParameterReal(newLength));
}

void CMachiningBaseDlg::SetShankDiameter(double diameter)
{
    const CCutterDefinition cutter = ReadShownCutter(GetEvaluator());
    if (diameter == BodyShankDiameter(cutter.ToolBodyDefinition))
        return;
    // The overall length is kept while the body is replaced by a plain cylinder. With a base
    // length of 20 in both lines and a last height of 30, bodyLength is 50 and the new body is {d,
    // 0, d, 30}; any steps in the old one are lost.
    const double bodyLength = BaseLength(cutter, cutter.ToolToolType == kToolTypeDrill) +
                              BodyLastHeight(cutter.ToolBodyDefinition);
    const double base = BaseLength(cutter, m_toolKind == kToolKindDrill);
    if (m_toolKind == kToolKindMillingCutter || m_toolKind == kToolKindBoreMill) {
        RealList body;
        body.Add(diameter);
        body.Add(0.0);
        body.Add(diameter);
        body.Add(bodyLength - base);
        SetParameterValue(ToolParam::ToolBodyDefinition, body.ToText());
        SetParameterValue(ToolParam::ToolShankDiameter, FormatParameterReal(diameter));
        return;
    }
    // For the remaining kinds the diameter is set through the flute, and the body definition is
    // reset instead of being written out.
    SetParameterValue(ToolParam::FluteDiameter, FormatParameterReal(diameter));
    ResetParameterValue(ToolParam::ToolBodyDefinition);
}

// ToolBodyDefinition is not among the values reset, so a body that was set explicitly stays.
void CMachiningBaseDlg::ResetBodyParameters()
{
    ResetParameterValue(ToolParam::FluteDiameter);
    ResetParameterValue(ToolParam::ToolShankDiameter);
    ResetParameterValue(ToolParam::ToolBodyLength);
}
