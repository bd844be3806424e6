/*
 * Drives the tool, cutter, holder and technology pages of a machining plan dialog, and computes
 * the view data for the tool picture. Values flow from the plan evaluator through the ReadShown
 * functions, which turn a CException into a failed or default result, into page members and then
 * into control texts. Edits go the other way: they are stored as text with a mark, and OnApply
 * converts them and passes changed values to the dialog. PrepareValues must run first, because it
 * attaches the dialog and sets m_initialised, which later updates and OnApply test. The tool and
 * cutter pages share the handling of body length and shank diameter through a common base.
 */
#include "Dialogs/ToolPages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/NumberText.h"
#include "Core/PolynomialSolvers.h"
#include "Core/ProgramSettings.h"
#include "Database/DatabaseFactory.h"
#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PlanDialogTools.h"
#include "Dialogs/ToolPageTemplates.h"
#include "Machining/Tools/CutterOutline.h"
#include "Machining/Tools/ToolCatalogueSinks.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanToolDefinitions.h"

namespace {
constexpr std::int32_t kParamShaftProfileEnable = 7327;
constexpr std::int32_t kParamMachiningPassesIn = 7088;
// At the fitted zoom one pan step moves the view by a tenth of the extent.
constexpr double kPanSteps = 10;

// Kinds 2 to 5 count as hole tools; 1 and 6 do not.
bool HoleKind(std::int32_t kind)
{
    return kind >= 2 && kind <= 5;
}

// The list the recent tools are offered in.
class CRecentToolsCombo final : public IComboSink
{
public:
    // Holds the caller's list by reference, so the list must outlive this object.
    explicit CRecentToolsCombo(std::vector<std::pair<CString, std::int64_t>>& entries)
        : m_entries(entries)
    {
    }
    int AddString(const CString& text, std::int64_t itemData) override
    {
        m_entries.emplace_back(text, itemData);
        // Returns the index of the entry just added, so the first call on an empty list gives 0.
        return static_cast<int>(m_entries.size()) - 1;
    }
    // The selection is ignored here; CToolPage sets m_recentSelection itself once the list is
    // filled.
    void SetCurSel(int) override {}

private:
    std::vector<std::pair<CString, std::int64_t>>& m_entries;
};

// A length as the page's edits show it: in the current unit, with the
// display decimals, trailing zeros trimmed.
CString ShownLength(double millimetres)
{
    // A throwaway exchange does the formatting: control id 0 is just a key, and with saving left
    // unset the value is turned into text.
    CDataExchange exchange;
    ExchangePositiveLength(exchange, 0, millimetres, false);
    return exchange.controlTexts[0];
}

// The key of the collection the shaft profile of the plan was written to;
// null when the plan has none to read from.
CEntityKey ShaftProfileSource(EvaPlan& evaluator)
{
    const CPlanBase& plan = evaluator.GetPlan();
    const std::int32_t kind = plan.GetTypeNumber();
    // The two trimming plans work on passes made by another plan. While they have no output of
    // their own, the profile is looked up through their input passes instead.
    const bool editsPasses =
        kind == kTypeTrimPassesToSurfacePlan || kind == kTypeTrimPassesToHolderPlan;
    if (!editsPasses || !plan.Outputs().empty()) {
        const std::int32_t category = GetEntityCategory(kind);
        // Without outputs there is no front element to take, and plans outside categories 6 to 8
        // are not used as a source. A trimming plan that already has outputs passes through this
        // check too.
        if (plan.Outputs().empty() || category < 6 || category > 8)
            return kNoEntity;
        return plan.Outputs().front().key;
    }
    CEntityKey source = kNoEntity;
    if (!evaluator.TryGetEntityKeyParameter(kParamMachiningPassesIn, source) || source == kNoEntity)
        return kNoEntity;
    CEntityHolderR<CPlanBase> sourcePlan(evaluator.GetDatabase(), source);
    // The source plan may itself have no outputs yet, so this is tested before front() is called.
    return sourcePlan->Outputs().empty() ? kNoEntity : sourcePlan->Outputs().front().key;
}
}  // namespace

namespace {
// The fallback is taken by value and built before the read starts. Its type is the one read()
// returns, so both return statements deduce the same type. Exceptions other than CException still
// pass through.
template <class Read> auto Safely(Read read, decltype(read()) failed)
{
    try {
        return read();
    } catch (const CException&) {
        return failed;
    }
}
}  // namespace

// False covers both a lookup that reports failure and one that throws. Callers that ignore the
// result start the value at zero, so that a failed read leaves something usable.
bool ReadShownReal(EvaPlan& evaluator, std::int32_t id, double& value)
{
    return Safely([&] { return evaluator.TryGetRealParameter(id, value); }, false);
}

bool ReadShownInt(EvaPlan& evaluator, std::int32_t id, std::int32_t& value)
{
    return Safely([&] { return evaluator.TryGetIntParameter(id, value); }, false);
}

bool ReadShownBool(EvaPlan& evaluator, std::int32_t id, bool& value)
{
    return Safely([&] { return evaluator.TryGetBoolParameter(id, value); }, false);
}

bool ReadShownString(EvaPlan& evaluator, std::int32_t id, CString& value)
{
    return Safely([&] { return evaluator.TryGetStringParameter(id, value); }, false);
}

bool ReadShownRealList(EvaPlan& evaluator, std::int32_t id, RealList& value)
{
    return Safely([&] { return evaluator.GetRealListParameter(id, value); }, false);
}

bool ReadShownStringList(EvaPlan& evaluator, std::int32_t id, StringList& value)
{
    return Safely([&] { return evaluator.GetStringListParameter(id, value); }, false);
}

bool ReadShownIntList(EvaPlan& evaluator, std::int32_t id, IntList& value)
{
    return Safely([&] { return evaluator.GetIntListParameter(id, value); }, false);
}

// When the plan's values throw, the result is a default-constructed definition, so callers check
// ToolToolType before relying on the dimensions.
CCutterDefinition ReadShownCutter(EvaPlan& evaluator)
{
    return Safely([&] { return ReadCutterDefinition(evaluator); }, CCutterDefinition());
}

CHolderDefinition ReadShownHolder(EvaPlan& evaluator)
{
    return Safely([&] { return ReadHolderDefinition(evaluator); }, CHolderDefinition());
}

CToolDefinition ReadShownTool(EvaPlan& evaluator)
{
    return Safely([&] { return ReadToolDefinition(evaluator); }, CToolDefinition());
}

CCutterImageCtrl::CCutterImageCtrl(EvaPlan& evaluator) : m_evaluator(evaluator) {}

// The new size does not change the zoom by itself; the fit is computed in SetupView, so Prepare
// has to run afterwards.
void CCutterImageCtrl::SetDrawingArea(int width, int height, double pixelsPerUnit)
{
    m_width = width;
    m_height = height;
    m_pixelsPerUnit = pixelsPerUnit;
}

// Rebuilds the whole view state in a fixed order: the tool, both outlines, the extents over them,
// then the zoom that fits those extents. ComputeRequiredOutline uses the holder of m_tool, so the
// tool must be read first. Pan and zoom are reset, so calling this discards any panning done
// before.
void CCutterImageCtrl::SetupView()
{
    m_tool = ReadShownTool(m_evaluator);
    // A tool without a cutter type is replaced as a whole, so no holder data of it reaches the
    // later steps.
    if (m_tool.Cutter.ToolToolType == kToolTypeNone)
        m_tool = CToolDefinition();
    m_outline.clear();
    m_cuttingSegments = 0;
    if (m_tool.Cutter.ToolToolType != kToolTypeNone) {
        const CCutterDefinition& cutter = m_tool.Cutter;
        try {
            BuildCutterOutline(m_outline, m_cuttingSegments, cutter.GetEffectiveRadius(),
                               cutter.ToolCornerRadius, DegreesToRadians(cutter.ToolTaperAngle),
                               cutter.ToolFluteLength, cutter.ToolBodyDefinition, RealList());
        } catch (const CException&) {
            // A cutter the plan cannot describe shows as none.
            m_outline.clear();
            m_cuttingSegments = 0;
        }
    }

    // Cleared up front because ComputeRequiredOutline has several early returns; otherwise results
    // from an earlier plan state would survive them.
    m_requiredKnown = false;
    m_requiredBodyLength = 0;
    m_requiredOutline.clear();
    ComputeRequiredOutline();

    m_extents.leastRadius = 0;
    m_extents.largestRadius = 0;
    m_extents.leastHeight = 0;
    m_extents.largestHeight = 0;
    for (const CCutterOutlineSegment& segment : m_outline)
        m_extents.largestRadius = std::max(m_extents.largestRadius, segment.x1);
    // The upper end of the last segment is taken as the height of the outline.
    if (!m_outline.empty())
        m_extents.largestHeight = m_outline.back().y1;
    if (!m_requiredOutline.empty()) {
        for (const CCutterOutlineSegment& segment : m_requiredOutline)
            m_extents.largestRadius = std::max({m_extents.largestRadius, segment.x0, segment.x1});
        // The lower bound starts at 0, so the required outline can only move it below zero, never
        // above.
        m_extents.leastHeight = std::min(m_extents.leastHeight, m_requiredOutline.front().y1);
        m_extents.largestHeight = std::max(m_extents.largestHeight, m_requiredOutline.back().y1);
    }
    // leastRadius stays 0, so doubling the radius makes WidthExtent the full diameter: a largest
    // radius of 5 gives a width of 10.
    m_extents.largestRadius *= 2;
    // A drawing without height borrows its width. If there are no outlines at all both extents
    // stay 0, and Render then draws nothing.
    if (m_extents.largestHeight == 0)
        m_extents.largestHeight = m_extents.largestRadius;

    m_rotation = {-0.5, -0.5, -0.5, 0.5};
    // A fortieth of the height, half of the 5% margin that the fit below leaves: a height of 100
    // gives 2.5.
    m_base = {0, 0, HeightExtent() * 0.025};
    m_pan = {0, 0};

    // Zoom at which an extent plus 5% fills the given pixels. With 420 pixels at 4 pixels per unit
    // there are 105 units; an extent of 100 wants 105, giving 1.0. An unknown resolution, an empty
    // area or an empty extent also gives 1.0 and so avoids a division by zero.
    const auto fit = [this](int pixels, double extent) {
        const double units = m_pixelsPerUnit > 0 ? pixels / m_pixelsPerUnit : 0;
        const double wanted = extent * 1.05;
        return units > 0 && wanted > 0 ? units / wanted : 1.0;
    };
    // The smaller of the two fits is used, so that both width and height stay inside the area.
    double zoom = std::min(fit(m_width, WidthExtent()), fit(m_height, HeightExtent()));
    if (zoom == 0 || !std::isfinite(zoom))
        zoom = 1;
    // The fitted zoom is kept separately because StepDivisor divides by it, which is why zero and
    // non-finite values are replaced above.
    m_zoom = m_fittedZoom = zoom;
}

// Works out the outline of the tool recorded with the shaft profile, and the body length the
// current holder would need along that profile. Each early return leaves the cleared state set by
// SetupView, with the required length not known.
void CCutterImageCtrl::ComputeRequiredOutline()
{
    // Not every plan declares this parameter, so the declaration is tested before the value is
    // read.
    if (!m_evaluator.IsParameterDeclared(kParamShaftProfileEnable))
        return;
    bool enabled = false;
    if (!ReadShownBool(m_evaluator, kParamShaftProfileEnable, enabled) || !enabled)
        return;
    const CEntityKey key = ShaftProfileSource(m_evaluator);
    if (key == kNoEntity)
        return;
    CEntityHolderR<CTessBoundaryCollection> collection(m_evaluator.GetDatabase(), key);
    if (collection->toolMode != CTessBoundaryCollection::kModeToolRecorded)
        return;
    const CToolGeometry& geometry = collection->toolGeometry;

    m_requiredCornerRadius = geometry.ToolCornerRadius;
    m_requiredFluteLength = geometry.ToolFluteLength;
    const auto& body = geometry.ToolBodyDefinition.Elements();
    // The body length is the flute length plus the last entry of the body definition, or the flute
    // length alone for an empty one. A flute length of 20 and a last entry of 45 give 65.
    m_requiredToolBodyLength = geometry.ToolFluteLength + (body.empty() ? 0.0 : body.back());
    BuildCutterOutline(m_requiredOutline, m_requiredCuttingSegments, geometry.CutterRadius,
                       geometry.ToolCornerRadius, geometry.ToolTaperAngle, geometry.ToolFluteLength,
                       geometry.ToolBodyDefinition, geometry.ToolHolderDefinition);
    m_requiredCutter.InitWithOutline(geometry.CutterRadius, geometry.ToolCornerRadius,
                                     m_requiredOutline, m_requiredCuttingSegments);

    // A second outline combines the recorded cutter and body with the holder now set in the plan,
    // since the question is how much body this holder needs. The first outline keeps the recorded
    // holder and is the one that counts for the extents.
    CutterOutline withHolder;
    std::uint64_t cutting = 0;
    BuildCutterOutline(withHolder, cutting, geometry.CutterRadius, geometry.ToolCornerRadius,
                       geometry.ToolTaperAngle, geometry.ToolFluteLength,
                       geometry.ToolBodyDefinition, m_tool.Holder.ToolHolderDefinition);
    CCutter cutter;
    cutter.InitFromOutline(withHolder, cutting);
    // If the recorded tool had a holder, its extra value is taken off the clearance: a thickness
    // of 3 and an extra value of 1 leave 2. Without a recorded holder the full 3 applies.
    const double clearance = geometry.ToolHolderDefinition.IsEmpty()
                                 ? m_tool.ToolHolderThickness
                                 : m_tool.ToolHolderThickness - geometry.ToolExtraValue;
    cutter.InitOffset(cutter, clearance, 0, 0);
    m_requiredBodyLength =
        CCutter::RequiredBodyLength(cutter, collection->shaftProfile, m_requiredToolBodyLength);
    // Set last, so the length is reported as known only after the whole computation has succeeded.
    m_requiredKnown = true;
}

void CCutterImageCtrl::Prepare()
{
    SetupView();
    Render();
}

// The renderer is optional, and an empty extent in either direction skips the drawing.
void CCutterImageCtrl::Render()
{
    if (m_renderer && WidthExtent() > 0 && HeightExtent() > 0)
        m_renderer->Render(*this);
}

double CCutterImageCtrl::WidthExtent() const
{
    return m_extents.largestRadius - m_extents.leastRadius;
}

double CCutterImageCtrl::HeightExtent() const
{
    return m_extents.largestHeight - m_extents.leastHeight;
}

// Grows with the magnification, so a step stays the same share of what is visible. At the fitted
// zoom it is 10 and at twice that zoom 20; a width of 10 then moves by 1 and by 0.5.
double CCutterImageCtrl::StepDivisor() const
{
    return m_zoom / m_fittedZoom * kPanSteps;
}

// Like the other three steps, returns the divisor used and not the distance moved.
double CCutterImageCtrl::StepLeft()
{
    m_pan[0] -= WidthExtent() / StepDivisor();
    return StepDivisor();
}

double CCutterImageCtrl::StepRight()
{
    m_pan[0] += WidthExtent() / StepDivisor();
    return StepDivisor();
}

double CCutterImageCtrl::StepUp()
{
    m_pan[1] += HeightExtent() / StepDivisor();
    return StepDivisor();
}

double CCutterImageCtrl::StepDown()
{
    m_pan[1] -= HeightExtent() / StepDivisor();
    return StepDivisor();
}

CToolBodyPage::CToolBodyPage(EvaPlan& evaluator, std::uint32_t templateId, std::int32_t toolKind,
                             bool selectable)
    : CPlanBasePage(evaluator, templateId, 0), m_toolKind(toolKind), m_selectable(selectable)
{
    // Read-only in every template of the kind.
    m_readOnly.insert(kCtrlRequiredBodyLength);
    // Hole tools also lock their tip length. A drill locks the flute diameter as well, while the
    // other hole kinds lock the shank diameter.
    if (HoleKind(toolKind)) {
        m_readOnly.insert(ToolParam::DrillingToolTipLength);
        m_readOnly.insert(toolKind == kToolKindDrill ? ToolParam::FluteDiameter
                                                     : kCtrlShankDiameter);
    }
}

// The dialog attached in PrepareValues takes precedence over the one the base page reports. The
// result is null when neither is a machining dialog, so callers have to test it.
CMachiningBaseDlg* CToolBodyPage::MachiningDialog() const
{
    return m_owner ? m_owner : dynamic_cast<CMachiningBaseDlg*>(GetPlanDialog());
}

void CToolBodyPage::AttachDialog(CPlanBaseDlg& dialog)
{
    m_owner = dynamic_cast<CMachiningBaseDlg*>(&dialog);
}

// Stores the text and a mark; nothing is converted or checked until the exchange run by OnApply.
void CToolBodyPage::EditBodyLength(const CString& text)
{
    m_texts[kCtrlBodyLength] = text;
    m_bodyLengthMarked = true;
}

void CToolBodyPage::EditShankDiameter(const CString& text)
{
    m_texts[kCtrlShankDiameter] = text;
    m_shankDiameterMarked = true;
}

// ExchangeBodyValues skips unmarked fields in both directions, so fields must be marked before
// loading as well as before saving.
void CToolBodyPage::MarkEdits()
{
    m_bodyLengthMarked = true;
    m_shankDiameterMarked = true;
}

CString CToolBodyPage::OwnText(std::int32_t controlId) const
{
    const auto found = m_texts.find(controlId);
    return found == m_texts.end() ? CString() : found->second;
}

// Moves the two body values between members and texts: text to value when saving, value to text
// otherwise. It stops at the first refused field, so a bad body length leaves the shank diameter
// unprocessed and still marked. The returned exchange carries the failure and its message.
CDataExchange CToolBodyPage::ExchangeBodyValues(bool saving)
{
    CDataExchange exchange;
    exchange.saving = saving;
    exchange.controlTexts.insert(m_texts.begin(), m_texts.end());
    CMachiningBaseDlg* dialog = MachiningDialog();
    if (m_bodyLengthMarked) {
        // The mark is dropped before the dialog is called, because that call can lead back into
        // this page.
        m_bodyLengthMarked = false;
        // The flute length is the lower limit for the body length; if it cannot be read the limit
        // stays 0.
        double flute = 0;
        ReadShownReal(GetEvaluator(), ToolParam::ToolFluteLength, flute);
        double value = m_bodyLength;
        if (!ExchangeLengthAtLeast(exchange, kCtrlBodyLength, value, flute, true))
            return exchange;
        // An unchanged value is not sent to the dialog, so applying without an edit does not write
        // the parameter.
        if (saving && value != m_bodyLength) {
            m_bodyLength = value;
            if (dialog)
                dialog->SetBodyLength(value);
        }
    }
    if (m_shankDiameterMarked) {
        m_shankDiameterMarked = false;
        double value = m_shankDiameter;
        if (!ExchangePositiveLength(exchange, kCtrlShankDiameter, value, true))
            return exchange;
        if (saving && value != m_shankDiameter) {
            m_shankDiameter = value;
            if (dialog)
                dialog->SetShankDiameter(value);
        }
    }
    // Only loading replaces the stored texts; when saving, the text stays as it was typed.
    if (!saving)
        for (const auto& [id, text] : exchange.controlTexts)
            m_texts[id] = text;
    return exchange;
}

bool CToolBodyPage::OnApply(CPlanBaseDlg& dialog)
{
    // A page never shown has no edits of its own to take values from.
    if (!m_initialised)
        return CPlanBasePage::OnApply(dialog);
    // The page's own values go first, so a refused one stops the apply before the base page does
    // its part.
    const CDataExchange exchange = ExchangeBodyValues(true);
    // Emptied on success, so a message from an earlier failed apply does not linger.
    m_exchangeMessage = exchange.failed ? exchange.message : CString();
    if (exchange.failed)
        return false;
    return CPlanBasePage::OnApply(dialog);
}

void CToolBodyPage::LoadOwnTexts()
{
    MarkEdits();
    ExchangeBodyValues(false);
}

// Derives both values from the cutter definition. Returns false for a cutter without a type and
// then leaves the members as they were.
bool CToolBodyPage::ReadBodyValues()
{
    const CCutterDefinition cutter = ReadShownCutter(GetEvaluator());
    if (cutter.ToolToolType == kToolTypeNone)
        return false;
    // A drill's body is measured from its tip length, other cutters' from the flute length. With a
    // base of 20 and a last body height of 45 the body length is 65.
    const double base = GetCutterCategory(cutter.ToolToolType) == kToolKindDrill
                            ? cutter.GetTipLength()
                            : cutter.ToolFluteLength;
    m_bodyLength = base + BodyLastHeight(cutter.ToolBodyDefinition);
    m_shankDiameter = BodyShankDiameter(cutter.ToolBodyDefinition);
    return true;
}

// Makes the name and the cutter dimensions read-only when the tool may not be selected; a
// selectable tool keeps them editable. The set of ids differs between hole tools and the rest.
void CToolBodyPage::LockEdits(std::int32_t nameId)
{
    if (m_selectable)
        return;
    m_readOnly.insert(nameId);
    if (HoleKind(m_toolKind))
        m_readOnly.insert({ToolParam::DrillingToolTipAngle, 7643, 7644, ToolParam::FluteDiameter});
    else
        m_readOnly.insert({ToolParam::ToolCutterDiameter, ToolParam::ToolCornerRadius,
                           ToolParam::ToolTaperAngle, ToolParam::ToolFluteLength});
}

CToolPage::CToolPage(EvaPlan& evaluator, std::int32_t toolKind, bool selectable)
    : CToolBodyPage(evaluator, ToolPageTemplate(toolKind), toolKind, selectable),
      m_picture(evaluator)
{
}

// The order matters: the dialog is attached before UpdateBodyValues writes to it, and the base
// page prepares after those writes. The picture comes before LoadOwnTexts, which shows its
// required length. A recent tool is applied last, since that refreshes a page that must already be
// initialised.
void CToolPage::PrepareValues(CPlanBaseDlg& dialog)
{
    AttachDialog(dialog);
    UpdateBodyValues();
    CPlanBasePage::PrepareValues(dialog);
    m_picture.Prepare();
    m_requiredShown = m_picture.IsRequiredLengthKnown();
    // The page can be prepared more than once, and the combo sink only appends, so old entries are
    // removed first.
    m_recent.clear();
    m_recentEnabled = IsSelectable();
    const CString recentName = CToolDatabaseManager::ReadRecentCatalogueName();
    if (IsSelectable() && !recentName.empty()) {
        if (CToolDatabaseInterface* recent =
                CToolDatabaseManager::Instance().FindCatalogue(recentName)) {
            CRecentToolsCombo combo(m_recent);
            recent->FillRecentToolsCombo(combo, GetToolKind(),
                                         dialog.GetPlanKind() == kTypeRestFinishingPassesPlan);
        }
    }
    LockToolEdits();
    m_initialised = true;
    LoadOwnTexts();
    // The first recent tool is preselected and applied at once; ApplyRecentTool passes over an
    // entry with a negative id.
    m_recentSelection = m_recent.empty() ? -1 : 0;
    ApplyRecentTool();
}

void CToolPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    // Before PrepareValues has finished there are no own values to bring up to date, so only the
    // base page is updated.
    if (!m_initialised)
        return;
    UpdateBodyValues();
    m_picture.Prepare();
    LoadOwnTexts();
}

void CToolPage::RefreshControls()
{
    CPlanBasePage::RefreshControls();
    MarkEdits();
    // The three values are discarded before UpdateControls, which derives length and shank
    // diameter from the cutter again and writes them back.
    if (CMachiningBaseDlg* dialog = MachiningDialog()) {
        dialog->DiscardParameterValue(ToolParam::FluteDiameter);
        dialog->DiscardParameterValue(ToolParam::ToolShankDiameter);
        dialog->DiscardParameterValue(ToolParam::ToolBodyLength);
    }
    UpdateControls(true);
}

void CToolPage::ResetToDefaults()
{
    CPlanBasePage::ResetToDefaults();
    MarkEdits();
    if (CMachiningBaseDlg* dialog = MachiningDialog())
        dialog->ResetBodyParameters();
    UpdateControls(true);
}

// Passes freshly derived body values on to the dialog. Without a typed cutter or a machining
// dialog nothing is written.
void CToolPage::UpdateBodyValues()
{
    if (!ReadBodyValues())
        return;
    CMachiningBaseDlg* dialog = MachiningDialog();
    if (!dialog)
        return;
    // Copies: each call may bring the page's values up to date again.
    const double length = BodyLength();
    const double diameter = ShankDiameter();
    dialog->SetBodyLength(length);
    dialog->SetShankDiameter(diameter);
}

void CToolPage::SelectRecentTool(int index)
{
    // An index outside the list becomes -1, which ApplyRecentTool treats as no selection: with
    // three entries 0 to 2 are accepted.
    m_recentSelection = index >= 0 && index < static_cast<int>(m_recent.size()) ? index : -1;
    ApplyRecentTool();
}

void CToolPage::ApplyRecentTool()
{
    if (m_recentSelection < 0 || m_recentSelection >= static_cast<int>(m_recent.size()))
        return;
    // The list entry carries just an id, so the full tool has to be fetched from the catalogue.
    const std::int64_t id = m_recent[static_cast<std::size_t>(m_recentSelection)].second;
    CMachiningBaseDlg* dialog = MachiningDialog();
    if (id < 0 || !dialog)
        return;
    CToolDatabaseManager& manager = CToolDatabaseManager::Instance();
    CToolDefinition tool;
    if (!manager.FindTool(manager.GetRecentCatalogueName(), static_cast<std::int32_t>(id), tool) ||
        tool.Cutter.ToolToolType == kToolTypeNone)
        return;
    // The setting is inverted: names are kept unless the advanced use of recent tools is switched
    // on.
    const bool keepNames = !CProgramSettings::Instance().GetMRUUseAdvanced();
    WriteToDialog(tool, *dialog, keepNames, EToolWrite::Watched);
    // The link is cleared after the tool's values are written, and the refresh comes last so that
    // the page shows the final state.
    dialog->ClearToolLink();
    dialog->RefreshActivePage();
}

// The picture must be prepared beforehand, because the required length is taken from it; while
// that length is not known the text shows zero.
void CToolPage::LoadOwnTexts()
{
    CToolBodyPage::LoadOwnTexts();
    m_texts[kCtrlRequiredBodyLength] = ShownLength(m_picture.RequiredBodyLength());
}

CCutterPage::CCutterPage(EvaPlan& evaluator, std::int32_t toolKind, bool selectable)
    : CToolBodyPage(evaluator, CutterPageTemplate(toolKind), toolKind, selectable)
{
}

void CCutterPage::PrepareValues(CPlanBaseDlg& dialog)
{
    AttachDialog(dialog);
    UpdateBodyValues();
    // Read after UpdateBodyValues, so the picture is based on the plan as it stands once the body
    // values have been handed over.
    m_pictureTool = ReadShownTool(GetEvaluator());
    CPlanBasePage::PrepareValues(dialog);
    LockCutterEdits();
    m_initialised = true;
    LoadOwnTexts();
}

void CCutterPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    // The base PrepareValues may update controls before the page is ready; the picture is left
    // alone until then.
    if (m_initialised)
        RefreshPicture();
}

void CCutterPage::RefreshControls()
{
    CPlanBasePage::RefreshControls();
    MarkEdits();
    if (CMachiningBaseDlg* dialog = MachiningDialog()) {
        dialog->DiscardParameterValue(ToolParam::FluteDiameter);
        dialog->DiscardParameterValue(ToolParam::ToolShankDiameter);
        dialog->DiscardParameterValue(ToolParam::ToolBodyLength);
    }
    UpdateControls(true);
}

void CCutterPage::ResetToDefaults()
{
    CPlanBasePage::ResetToDefaults();
    MarkEdits();
    if (CMachiningBaseDlg* dialog = MachiningDialog())
        dialog->ResetBodyParameters();
    UpdateControls(true);
}

// Follows the same sequence as PrepareValues: body values to the dialog first, then the texts,
// then the tool for the picture.
void CCutterPage::RefreshPicture()
{
    if (!m_initialised)
        return;
    UpdateBodyValues();
    LoadOwnTexts();
    m_pictureTool = ReadShownTool(GetEvaluator());
}

void CCutterPage::OnBodyDefinitionEdited(const RealList& body)
{
    RealList current;
    ReadShownRealList(GetEvaluator(), ToolParam::ToolBodyDefinition, current);
    // An unchanged body returns here, so the body length parameter is not replaced by the
    // expression below without need.
    if (current.Elements() == body.Elements())
        return;
    CMachiningBaseDlg* dialog = MachiningDialog();
    if (!dialog)
        return;
    dialog->SetParameterValue(ToolParam::ToolBodyDefinition, body.ToText());
    // The length is written as an expression and not as a number, so it follows later changes to
    // the body definition or the flute length.
    dialog->SetParameterValue(ToolParam::ToolBodyLength,
                              "GetBodyLengthFromDefinition(" +
                                  MakeParameterCall(ToolParam::ToolBodyDefinition) + ", " +
                                  MakeParameterCall(ToolParam::ToolFluteLength) + ")");
    dialog->RefreshActivePage();
    // The derived members and texts still hold the old body, so they are renewed after the
    // parameters are set.
    UpdateBodyValues();
    LoadOwnTexts();
}

CHolderPage::CHolderPage(EvaPlan& evaluator) : CPlanBasePage(evaluator, kTemplateHolder, 0) {}

void CHolderPage::PrepareValues(CPlanBaseDlg& dialog)
{
    m_pictureTool = ReadShownTool(GetEvaluator());
    CPlanBasePage::PrepareValues(dialog);
    m_initialised = true;
}

void CHolderPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    if (m_initialised)
        RefreshPicture();
}

void CHolderPage::RefreshPicture()
{
    if (m_initialised)
        m_pictureTool = ReadShownTool(GetEvaluator());
}

void CHolderPage::OnHolderDefinitionEdited(const RealList& profile, bool bottom)
{
    RealList current;
    ReadShownRealList(GetEvaluator(), ToolParam::ToolHolderDefinition, current);
    CMachiningBaseDlg* dialog = dynamic_cast<CMachiningBaseDlg*>(GetPlanDialog());
    if (!dialog)
        return;
    // With bottom set, the profile argument is ignored and a list without entries is written, even
    // if the definition is already empty. Otherwise an unchanged profile is left alone and causes
    // no refresh.
    if (bottom) {
        dialog->SetParameterValue(ToolParam::ToolHolderDefinition, "[r: ]");
    } else {
        if (current.Elements() == profile.Elements())
            return;
        dialog->SetParameterValue(ToolParam::ToolHolderDefinition, profile.ToText());
    }
    dialog->RefreshActivePage();
}

CToolTechnologyPage::CToolTechnologyPage(EvaPlan& evaluator, std::int32_t toolKind)
    : CPlanBasePage(evaluator, TechnologyPageTemplate(toolKind), 0)
{
}

void CToolTechnologyPage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    UpdateFeedrate();
}

void CToolTechnologyPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    UpdateFeedrate();
    UpdateCuttingSpeed();
}

// Table feed from spindle speed, teeth and feed per tooth: 3000 x 4 x 0.05 gives 600. A value that
// cannot be read stays 0 and makes the result 0.
void CToolTechnologyPage::UpdateFeedrate()
{
    std::int32_t speed = 0;
    std::int32_t teeth = 0;
    double feed = 0;
    EvaPlan& evaluator = GetEvaluator();
    ReadShownInt(evaluator, ToolParam::ToolSpindleSpeed, speed);
    ReadShownInt(evaluator, ToolParam::ToolNumberOfTeeth, teeth);
    ReadShownReal(evaluator, ToolParam::ToolCuttingFeedrate, feed);
    // The cast comes first so that speed times teeth is computed in double and cannot overflow a
    // 32-bit integer.
    m_feedrate = RoundToDecimals(static_cast<double>(speed) * teeth * feed, 0);
}

void CToolTechnologyPage::UpdateCuttingSpeed()
{
    EvaPlan& evaluator = GetEvaluator();
    const CCutterDefinition cutter = ReadShownCutter(evaluator);
    const std::int32_t category = GetCutterCategory(cutter.ToolToolType);
    double diameter = 0;
    // Categories 1 and 6, the ones outside the hole kinds, take the diameter parameter; the others
    // use the top diameter from the cutter definition.
    if (category == 1 || category == 6)
        ReadShownReal(evaluator, ToolParam::ToolCutterDiameter, diameter);
    else
        diameter = cutter.GetTopDiameter();
    std::int32_t speed = 0;
    ReadShownInt(evaluator, ToolParam::ToolSpindleSpeed, speed);
    // Circumference times spindle speed: 1000 turns at a diameter of 10 give 31415.93, rounded to
    // 31416.
    m_speed = RoundToDecimals(speed * std::numbers::pi * diameter, 0);
}

// The member stays in millimetres; conversion to the current unit happens only when the text is
// made.
CString CToolTechnologyPage::FeedrateText() const
{
    return ShownLength(m_feedrate);
}

CString CToolTechnologyPage::CuttingSpeedText() const
{
    return ShownLength(m_speed);
}
