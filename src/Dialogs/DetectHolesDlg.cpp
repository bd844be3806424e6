/*
 * Describes the general and filter pages of the hole detection dialog and keeps two things in step
 * with the plan: the colour button and the global rotation flag. A refresh of the dialog runs the
 * base first, then the filter page's colour, then the flag derived from the rotation model. The
 * colour button has no window, so a counter records each time it would be painted.
 */
#include "Dialogs/DetectHolesDlg.h"

#include "Core/RotationAngles.h"
#include "Dialogs/KLVColorButton.h"
#include "Dialogs/PageControls.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "plans/Framework/EvaPlan.h"

using namespace PageControls;

namespace {
// A radio group is one FirstRadio, which carries the parameter, and the Radio rows after it, which
// carry none. The rows of a group must therefore stay together and in order.
constexpr SPageControl kGeneral[] = {
    Group("Detect Holes"),
    FirstRadio(kParamCheckHoleTypes, "Find cylindrical, conical and &composite holes"),
    Radio("Find cylindrical and c&onical holes"),
    Radio("Find c&ylindrical holes only"),
    Group("Rotation Configuration"),
    Label("&Preference:"),
    List(kParamPreferredRotationModel),
    Label("&Restricted axis:"),
    FirstRadio(kParamDetectHolesRestrictedAxis, "First"),
    Radio("Second"),
    Label("&Axis range:"),
    FirstRadio(kParamDetectHolesRestrictedAxisRange, "Positive"),
    Radio("Negative"),
    Group("Tolerances"),
    Label("Poin&t:"),
    Edit(kParamDetectHolesPointTolerance),
    Label("An&gle:"),
    Edit(kParamDetectHolesAngleTolerance),
};

// "All colors" is the first choice of its group and matches the value 0 of the colour mode, which
// UpdateControls takes as no colour chosen.
constexpr SPageControl kFilter[] = {
    Group("Direction"),
    FirstRadio(kParamDetectByAxes, "&All axes"),
    Radio("Axis A&BC:"),
    Edit(kParamDetectDirectionA),
    Edit(kParamDetectDirectionB),
    Edit(kParamDetectDirectionC),
    Group("Axis Range"),
    Label("Min"),
    Label("Max"),
    Check(kParamDetectByAxisRange, "Selected ran&ge:"),
    Edit(kParamDetectRangeMin),
    Edit(kParamDetectRangeMax),
    Label("Reference &XYZ:"),
    Edit(kParamDrillingPlaneX),
    Edit(kParamDrillingPlaneY),
    Edit(kParamDrillingPlaneZ),
    Group("Dimension"),
    Label("Min"),
    Label("Max"),
    Check(kParamDetectByDiameter, "&Diameter:"),
    Edit(kParamDetectDiameterMinimum),
    Edit(kParamDetectDiameterMaximum),
    Check(kParamDetectByDepth, "D&epth:"),
    Edit(kParamDetectDepthMinimum),
    Edit(kParamDetectDepthMaximum),
    Group("Surface Color"),
    FirstRadio(kParamDetectByColour, "All &colors"),
    Radio("&Include selected color"),
    Radio("Exc&lude selected color"),
    Button(kControlDetectHolesColour),
};

const SPageTemplate kTemplates[] = {
    {kTemplateDetectHolesGeneral, "General", kGeneral},
    {kTemplateDetectHolesFilter, "Filter", kFilter},
};
}  // namespace

std::span<const SPageTemplate> DrillingPageTemplates()
{
    return kTemplates;
}

CDetectHolesFilterPage::CDetectHolesFilterPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateDetectHolesFilter, 0)
{
}

void CDetectHolesFilterPage::UpdateControls(bool)
{
    if (GetEvaluator().GetIntParameter(kParamDetectByColour) != 0) {
        m_buttonEnabled = true;
        UpdateColour();
        return;
    }
    // Shown afresh once a colour mode is chosen again.
    m_repaintPending = true;
    // Counted on each call without a colour mode, even when the button was disabled already.
    ++m_repaints;
    m_buttonEnabled = false;
}

void CDetectHolesFilterPage::RefreshControls()
{
    UpdateColour();
}

// Paints only when the colour differs or a repaint is pending. Say a colour is shown and the count
// is 5: UpdateControls without a colour mode makes it 6 and sets the pending mark, choosing a mode
// again with the same colour makes it 7, and a further refresh with that colour returns early at
// 7.
void CDetectHolesFilterPage::UpdateColour()
{
    const std::uint32_t word = SelectionColourValue(GetEvaluator());
    if (word == m_shownColour && !m_repaintPending)
        return;
    m_repaintPending = false;
    m_shownColour = word;
    ++m_repaints;
}

CDetectHolesDlg::CDetectHolesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateDetectHolesGeneral, 0)),
      m_filter(std::make_unique<CDetectHolesFilterPage>(GetEvaluator()))
{
    AddOwnPages(*m_general, *m_filter);
}

CDetectHolesDlg::~CDetectHolesDlg() = default;

void CDetectHolesDlg::OnInitDialog()
{
    PreparePages();
    // Only the index of the list is set here; the rotation model parameter is not written by this
    // line.
    m_selectedModel = 0;
}

void CDetectHolesDlg::RefreshActivePage()
{
    CPlanBaseDlg::RefreshActivePage();
    // Called whichever page is active, so the button's colour also follows edits made on the
    // general page.
    m_filter->RefreshControls();
    const CString model = GetEvaluator().GetStringParameter(kParamPreferredRotationModel);
    // The models that turn first about B or C show their rotations globally.
    switch (RotationModelFromText(model.c_str())) {
    // These three models share one branch: BA, CA and CB give "true". Any other result, including
    // that of a text naming none of them, gives "false", so the flag also goes back when the user
    // leaves one of the three.
    case kRotationBA:
    case kRotationCA:
    case kRotationCB:
        SetParameterValue(kParamDisplayGlobalRotation, "true");
        break;
    default:
        SetParameterValue(kParamDisplayGlobalRotation, "false");
        break;
    }
}
