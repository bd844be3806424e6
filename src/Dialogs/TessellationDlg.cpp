/*
 * Runs the dialogs that edit a plan's work plane as a list of steps, five values each. A command
 * turns its input into steps, adds them to the formulae read from the plan, evaluates the whole
 * list and then writes both work-plane parameters and rebuilds the rows. The tessellation dialog
 * also decides on confirmation whether the plan keeps its surfaces. The transformation dialog
 * reads a step's values from plan parameters that its step pages fill, so a page must save before
 * its step is built.
 */
#include "Dialogs/TessellationDlg.h"

#include <algorithm>

#include "Dialogs/AssortedPageTemplates.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Tessellation/EvaTransformationPlans.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
namespace T = TessellationParam;
namespace W = TransformationParam;

// Calls whose value depends on where the cursor and the model are when the
// plan is made, so the plan must keep the surfaces it was made over.
constexpr const char* kPlacementCalls[] = {"cx()", "cy()", "cz()", "mx()", "my()",
                                           "mz()", "Mx()", "My()", "Mz()"};

// Step dialog parameters.
constexpr std::int32_t kStepOption = 7712;
// OnStep reads these three as one triple, which serves as the custom rotation axis, the
// translation offset or the custom mirror normal.
constexpr std::int32_t kStepDistance1 = 7713;
constexpr std::int32_t kStepDistance2 = 7714;
constexpr std::int32_t kStepDistance3 = 7715;
// The point that a rotation, scaling or mirroring is done about.
constexpr std::int32_t kStepAboutX = 7841;
constexpr std::int32_t kStepAboutY = 7842;
constexpr std::int32_t kStepAboutZ = 7843;
// Shared by two steps: the angle in degrees of a rotation, and the X factor of a scaling by three
// factors.
constexpr std::int32_t kStepReal1 = 7716;
constexpr std::int32_t kStepReal2 = 7757;
constexpr std::int32_t kStepReal3 = 7758;
// The single factor of a uniform scaling.
constexpr std::int32_t kStepReal4 = 7759;

// Two values a and b become "[r: a, b]"; no values give "[r: ]", the same text that Reset writes.
CString RealListLiteral(const std::vector<double>& values)
{
    CString text = "[r: ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            text += ", ";
        text += FormatParameterReal(values[i]);
    }
    return text + "]";
}

// The kind is stored as a real because a step is kept as five values of one type. The last value
// is the angle of a rotation and stays 0 for the other kinds.
WorkPlaneStepValues Step(std::int32_t kind, const Cxyz<double>& v, double value = 0)
{
    return {static_cast<double>(kind), v.x, v.y, v.z, value};
}

// The comparison is exact, so a point very close to the origin still gets its two translations.
bool IsOrigin(const Cxyz<double>& p)
{
    return p.x == 0 && p.y == 0 && p.z == 0;
}

// The step between the moves to and from the point.
std::vector<WorkPlaneStepValues> AboutPoint(const WorkPlaneStepValues& step,
                                            const Cxyz<double>& about)
{
    // Scaling about {10, 0, 0} becomes three steps: translate by -10 in X, scale, translate by 10
    // in X. At the origin both translations would be zero, so the step stands alone.
    if (IsOrigin(about))
        return {step};
    return {Step(WorkPlaneStep::kTranslate, {-about.x, -about.y, -about.z}), step,
            Step(WorkPlaneStep::kTranslate, about)};
}

Cxyz<double> ReadPoint(EvaPlan& evaluator, std::int32_t x, std::int32_t y, std::int32_t z)
{
    return {evaluator.GetRealParameter(x), evaluator.GetRealParameter(y),
            evaluator.GetRealParameter(z)};
}
}  // namespace

CTessellationWorkPlanePage::CTessellationWorkPlanePage(EvaPlan& evaluator, std::uint32_t templateId)
    : CPlanBasePage(evaluator, templateId, 0)
{
}

void CTessellationWorkPlanePage::OnInitDialog()
{
    // PrepareValues calls this method each time it runs, so the column must be added just once.
    if (m_list.Headers().empty())
        m_list.InsertColumn("");
    RefreshList();
    UpdateButtons();
}

void CTessellationWorkPlanePage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    OnInitDialog();
}

void CTessellationWorkPlanePage::RefreshControls()
{
    CPlanBasePage::RefreshControls();
    RefreshList();
    UpdateButtons();
}

// Rows, selection and error are cleared before anything is read, so both early returns leave an
// empty list. The button states depend on what is cleared here, so callers follow with
// UpdateButtons.
void CTessellationWorkPlanePage::RefreshList()
{
    m_list.DeleteAllRows();
    m_selected = -1;
    m_error.clear();
    StringList formulae;
    if (!GetEvaluator().GetStringListParameter(W::WorkplaneFormulae, formulae))
        return;
    std::vector<double> reals;
    if (!EvaluateWorkPlaneFormulae(GetEvaluator(), formulae, reals, m_error))
        return;
    const CWorkPlaneTransform transform = CWorkPlaneTransform::FromRealList(reals);
    for (const WorkPlaneStep& step : transform.steps)
        m_list.AppendRow(FormatWorkPlaneStep(step));
}

void CTessellationWorkPlanePage::UpdateButtons()
{
    // A refreshed list has no selection, so "&Edit..." goes off until a row is selected again.
    m_editEnabled = m_selected >= 0 && m_selected < static_cast<int>(m_list.Rows().size());
    m_clearEnabled = !m_list.Rows().empty();
}

void CTessellationWorkPlanePage::Reset()
{
    // Without a dialog the parameters stay as they are and the list is just read again.
    if (CPlanBaseDlg* dialog = GetPlanDialog()) {
        dialog->SetParameterValue(W::Workplane, "[r: ]");
        dialog->SetParameterValue(W::WorkplaneFormulae, "[s: ]");
    }
    RefreshList();
    UpdateButtons();
}

bool CTessellationWorkPlanePage::SelectRow(int row)
{
    // With three rows the accepted values are -1 to 2; a refused row leaves the selection
    // unchanged.
    if (row < -1 || row >= static_cast<int>(m_list.Rows().size()))
        return false;
    m_selected = row;
    UpdateButtons();
    return true;
}

bool CTessellationWorkPlanePage::AddRotation(double degrees, const Cxyz<double>& axis,
                                             const Cxyz<double>& about)
{
    return AppendSteps(AboutPoint(Step(WorkPlaneStep::kRotate, axis, degrees), about));
}

bool CTessellationWorkPlanePage::AddTranslation(const Cxyz<double>& offset)
{
    return AppendSteps({Step(WorkPlaneStep::kTranslate, offset)});
}

bool CTessellationWorkPlanePage::AddScale(const Cxyz<double>& factors, const Cxyz<double>& about)
{
    return AppendSteps(AboutPoint(Step(WorkPlaneStep::kScale, factors), about));
}

bool CTessellationWorkPlanePage::AddMirror(const Cxyz<double>& normal, const Cxyz<double>& about)
{
    return AppendSteps(AboutPoint(Step(WorkPlaneStep::kMirror, normal), about));
}

bool CTessellationWorkPlanePage::EditSelectedStep(const WorkPlaneStepValues& values)
{
    std::vector<CString> formulae;
    if (m_selected < 0 || !CurrentFormulae(formulae))
        return false;
    // Row and step numbers agree, so row 2 owns formulae 10 to 14 and needs a list of at least 15.
    const std::size_t first = static_cast<std::size_t>(m_selected) * 5;
    if (first + 5 > formulae.size())
        return false;
    // WriteFormulae rebuilds the list and drops the selection, so the row is remembered here and
    // selected again afterwards.
    const int row = m_selected;
    // The formulae become plain numbers, so an expression that stood in this step is replaced by
    // its new value.
    for (std::size_t i = 0; i < 5; ++i)
        formulae[first + i] = FormatParameterReal(values[i]);
    if (!WriteFormulae(formulae))
        return false;
    SelectRow(row);
    return true;
}

bool CTessellationWorkPlanePage::CurrentFormulae(std::vector<CString>& formulae)
{
    if (!GetPlanDialog())
        return false;
    StringList list;
    if (!GetEvaluator().GetStringListParameter(W::WorkplaneFormulae, list))
        return false;
    formulae.assign(list.Elements().begin(), list.Elements().end());
    return true;
}

bool CTessellationWorkPlanePage::AppendSteps(const std::vector<WorkPlaneStepValues>& steps)
{
    std::vector<CString> formulae;
    if (!CurrentFormulae(formulae))
        return false;
    // New steps go after the present ones, whose formula texts are kept as they are.
    for (const WorkPlaneStepValues& step : steps)
        for (const double value : step)
            formulae.push_back(FormatParameterReal(value));
    return WriteFormulae(formulae);
}

bool CTessellationWorkPlanePage::WriteFormulae(const std::vector<CString>& formulae)
{
    CPlanBaseDlg* dialog = GetPlanDialog();
    StringList list;
    for (const CString& formula : formulae)
        list.Add(formula);
    std::vector<double> reals;
    CString error;
    // All checks come before the first write, so a failure leaves both parameters and the rows
    // alone. The error text stays empty when the dialog is missing or the count is not a multiple
    // of five.
    if (!dialog || formulae.size() % 5 != 0 ||
        !EvaluateWorkPlaneFormulae(GetEvaluator(), list, reals, error)) {
        m_error = error;
        return false;
    }
    // The evaluated numbers and the formula texts come from the same list and are written
    // together; writing one alone would let the two parameters disagree.
    dialog->SetParameterValue(W::Workplane, RealListLiteral(reals));
    dialog->SetParameterValue(W::WorkplaneFormulae, FormatStringListLiteral(list));
    RefreshList();
    UpdateButtons();
    return true;
}

CTessellationDlg::CTessellationDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateTessellationGeneral, 0)),
      m_workPlane(std::make_unique<CTessellationWorkPlanePage>(GetEvaluator(),
                                                               kTemplateTessellationWorkplane))
{
    AddOwnPages(*m_general, *m_workPlane);
}

CTessellationDlg::~CTessellationDlg() = default;

void CTessellationDlg::OnInitDialog()
{
    // Tells DoModal that the pages are prepared, so a caller may run this method first without it
    // running twice.
    m_initialised = true;
    PreparePages();
    EvaPlan& evaluator = GetEvaluator();
    m_noteShown = false;
    // Each parameter is checked for a declaration before it is read, and the note stays hidden if
    // either is undeclared.
    if (!evaluator.IsParameterDeclared(T::RedoTriangulation) ||
        !evaluator.IsParameterDeclared(T::SurfaceIndices) ||
        !evaluator.GetBoolParameter(T::RedoTriangulation))
        return;
    IntList indices;
    m_noteShown = InputEntityKey(evaluator, T::Surfaces) != kNoEntity &&
                  evaluator.GetIntListParameter(T::SurfaceIndices, indices) && indices.Size() != 0;
}

int CTessellationDlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    const int answer = CPlanBaseDlg::DoModal();
    // Any answer other than 1 leaves "Surfaces" untouched.
    if (answer == 1)
        OnOK();
    return answer;
}

void CTessellationDlg::OnOK()
{
    EvaPlan& evaluator = GetEvaluator();
    const bool redo = evaluator.IsParameterDeclared(T::RedoTriangulation) &&
                      evaluator.GetBoolParameter(T::RedoTriangulation);
    if (redo)
        return;
    // One placement call in the text of any parameter is enough to keep the surfaces. The search
    // looks for the call anywhere in the text, so "cx() + 5" matches, and it heeds case, so "mx()"
    // and "Mx()" need their own entries.
    for (const auto& [id, definition] : GetPlan().Definitions()) {
        const CString& text = FindParameterText(id);
        for (const char* call : kPlacementCalls)
            if (text.find(call) != CString::npos)
                return;
    }
    SetInputEntity(T::Surfaces, kNoEntity);
}

CWorkPlaneDlg::CWorkPlaneDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_workPlane(std::make_unique<CTessellationWorkPlanePage>(
                                           GetEvaluator(), kTemplateWorkPlaneDlg))
{
    // The order must follow EStep, because OnStep and StepPage index the pages by its values.
    const std::uint32_t templates[] = {kTemplateWorkPlaneRotate, kTemplateWorkPlaneTranslate,
                                       kTemplateWorkPlaneScale, kTemplateWorkPlaneMirror};
    for (std::size_t i = 0; i < m_stepPages.size(); ++i)
        m_stepPages[i] = std::make_unique<CPlanBasePage>(GetEvaluator(), templates[i], 0);
    AddShownPage(*m_workPlane);
}

CWorkPlaneDlg::~CWorkPlaneDlg() = default;

void CWorkPlaneDlg::OnInitDialog()
{
    PreparePages();
    // The step pages were not added to the sheet, so they are prepared one by one here.
    for (const auto& page : m_stepPages)
        page->PrepareValues(*this);
}

bool CWorkPlaneDlg::OnStep(EStep step)
{
    CPlanBasePage& page = *m_stepPages[step];
    if (page.GetPlanDialog() != this)
        page.PrepareValues(*this);
    if (!page.SaveExchange(*this).ok)
        return false;
    EvaPlan& evaluator = GetEvaluator();
    // Must follow the save, so that the reads below get the values just handed over rather than
    // cached ones.
    evaluator.ClearParameterCache();
    const int option = evaluator.GetIntParameter(kStepOption);
    const Cxyz<double> custom =
        ReadPoint(evaluator, kStepDistance1, kStepDistance2, kStepDistance3);
    const Cxyz<double> about = ReadPoint(evaluator, kStepAboutX, kStepAboutY, kStepAboutZ);
    // The axes and plane normals of the options before "&Custom:".
    const Cxyz<double> axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The order differs from the axes: option 0 mirrors in the XY plane with normal Z, while
    // option 0 of a rotation turns about X. An option outside 0 to 2 takes the custom triple in
    // both cases.
    const Cxyz<double> normals[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    switch (step) {
    case kRotate:
        return m_workPlane->AddRotation(evaluator.GetRealParameter(kStepReal1),
                                        option >= 0 && option < 3 ? axes[option] : custom, about);
    case kTranslate:
        return m_workPlane->AddTranslation(custom);
    case kScale: {
        // With option 0 a factor of 2 gives {2, 2, 2}; any other option reads three separate
        // factors.
        const double uniform = evaluator.GetRealParameter(kStepReal4);
        const Cxyz<double> factors = option == 0
                                         ? Cxyz<double>{uniform, uniform, uniform}
                                         : ReadPoint(evaluator, kStepReal1, kStepReal2, kStepReal3);
        return m_workPlane->AddScale(factors, about);
    }
    case kMirror:
        return m_workPlane->AddMirror(option >= 0 && option < 3 ? normals[option] : custom, about);
    }
    return false;
}
