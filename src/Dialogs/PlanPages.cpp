#include "Dialogs/PlanPages.h"

#include <algorithm>
#include <cctype>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/RegistrySettings.h"
#include "Dialogs/AssortedPageTemplates.h"
#include "Dialogs/AxiallyOffsetPassesDlg.h"
#include "Dialogs/AreaDetectionPageTemplates.h"
#include "Dialogs/FiveAxisPageTemplates.h"
#include "Dialogs/BoundaryDlgs.h"
#include "Dialogs/ConstantStepoverDlgs.h"
#include "Dialogs/CuttingParametersDlg.h"
#include "Dialogs/DatabaseLoaderDlg.h"
#include "Dialogs/DetectHolesDlg.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/InspectionDlgs.h"
#include "Dialogs/Drilling/DrillingPageTemplates.h"
#include "Dialogs/LinkingPageTemplates.h"
#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/PictureDlgs.h"
#include "Dialogs/StockModelDlgs.h"
#include "Dialogs/ToolPageTemplates.h"
#include "Dialogs/RestFinishingPageTemplates.h"
#include "Dialogs/PostProcessorDlg.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/TrimPassesDlgs.h"
#include "Dialogs/UtilityPageTemplates.h"
#include "Dialogs/ZLevelPageTemplates.h"
#include "Macro/MacroType.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/ParameterBuiltins.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanEntityHelpers.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
constexpr const char* kSettingsDebugKey = "9\\Settings\\Debug";
constexpr const char* kEnableParameterToolTips = "EnableParameterToolTips";

bool IsParameterId(std::int32_t id)
{
    return id > 0 && !CParameterFactory::Instance()->GetName(id).empty();
}

int CompareIgnoringCase(const CString& a, const CString& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsInputOrOutput(const CPlanBase& plan, std::int32_t id)
{
    const auto named = [id](const CPlanIORecord& r) {
        return r.parameterId == static_cast<std::uint32_t>(id);
    };
    return std::any_of(plan.Inputs().begin(), plan.Inputs().end(), named) ||
           std::any_of(plan.Outputs().begin(), plan.Outputs().end(), named);
}
}  // namespace

std::vector<std::span<const SPageTemplate>> AllPageTemplates()
{
    return {BoundaryPageTemplates(),          LinkingPageTemplates(),
            PostProcessorPageTemplates(),     ZLevelPageTemplates(),
            PatternPageTemplates(),           DataExchangePageTemplates(),
            DrillingPageTemplates(),          DrillingPlanPageTemplates(),
            StockModelPageTemplates(),        RestFinishingPageTemplates(),
            CuttingParametersPageTemplates(), AxiallyOffsetPageTemplates(),
            ConstantStepoverPageTemplates(),  AreaDetectionPageTemplates(),
            InspectionPageTemplates(),        TrimPassesPageTemplates(),
            PicturePageTemplates(),           ToolPageTemplates(),
            UtilityPageTemplates(),           FiveAxisPageTemplates(),
            AssortedPlanPageTemplates()};
}

const SPageTemplate* FindPageTemplate(std::uint32_t templateId)
{
    for (const auto& templates : AllPageTemplates())
        for (const SPageTemplate& page : templates)
            if (page.id == templateId)
                return &page;
    return nullptr;
}

CPlanBasePage::CPlanBasePage(EvaPlan& evaluator, std::uint32_t templateId, std::uint32_t captionId)
    : m_evaluator(evaluator), m_templateId(templateId), m_captionId(captionId),
      m_template(FindPageTemplate(templateId)),
      m_toolTips(CRegistrySettings::Instance().ReadInt(kSettingsDebugKey, kEnableParameterToolTips,
                                                       0) != 0)
{
    BindTemplate();
}

CPlanBasePage::CPlanBasePage(EvaPlan& evaluator, const SPageTemplate& page, std::uint32_t captionId)
    : m_evaluator(evaluator), m_templateId(page.id), m_captionId(captionId), m_template(&page),
      m_toolTips(CRegistrySettings::Instance().ReadInt(kSettingsDebugKey, kEnableParameterToolTips,
                                                       0) != 0)
{
    BindTemplate();
}

CPlanBasePage::~CPlanBasePage()
{
    for (const auto& control : m_controls)
        control->SetPage(nullptr);
}

void CPlanBasePage::BindTemplate()
{
    // The plan's own definitions decide: an id of another kind's parameter
    // binds nothing here.
    const auto declared = [&](std::int32_t id) {
        return IsParameterId(id) && m_evaluator.IsParameterDeclared(id);
    };
    const std::span<const SPageControl> controls = Controls();
    const auto bind = [&](std::size_t i, std::shared_ptr<CPlanParameterCtrl> control,
                          std::int32_t value) {
        m_bindings.push_back({i, control->GetParameterId(), value});
        AddControl(std::move(control));
    };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const SPageControl& control = controls[i];
        switch (control.kind) {
        case EPageControl::RadioButton: {
            // The buttons after a group's first carry ids of their own that
            // take no part in the binding.
            if (!control.groupStart || !declared(control.id))
                break;
            std::int32_t value = 0;
            bind(i, std::make_shared<CPlanParameterRadioCtrl>(control.id, m_evaluator, i, value),
                 value);
            while (i + 1 < controls.size() && controls[i + 1].kind == EPageControl::RadioButton &&
                   !controls[i + 1].groupStart) {
                ++i;
                ++value;
                bind(i,
                     std::make_shared<CPlanParameterRadioCtrl>(control.id, m_evaluator, i, value),
                     value);
            }
            break;
        }
        case EPageControl::Group:
            if (declared(control.id))
                bind(i, std::make_shared<CPlanParameterButtonCtrl>(control.id, m_evaluator, i), 0);
            else
                m_bottom.push_back(i);
            break;
        case EPageControl::Edit:
            if (declared(control.id))
                bind(i, std::make_shared<CPlanParameterEditCtrl>(control.id, m_evaluator, i), 0);
            break;
        case EPageControl::CheckBox:
            if (declared(control.id))
                bind(i, std::make_shared<CPlanParameterButtonCtrl>(control.id, m_evaluator, i), 0);
            break;
        case EPageControl::DropDownList:
            if (declared(control.id))
                bind(i,
                     std::make_shared<CPlanParameterComboBoxCtrl>(control.id, m_evaluator, i,
                                                                  control.items),
                     0);
            break;
        case EPageControl::Label:
        case EPageControl::Button:
            break;
        }
    }
    m_templateControls = m_controls.size();
}

void CPlanBasePage::AddControl(std::shared_ptr<CPlanParameterCtrl> control)
{
    control->SetPage(this);
    m_controls.push_back(std::move(control));
}

void CPlanBasePage::RemoveAddedControls()
{
    for (std::size_t i = m_templateControls; i < m_controls.size(); ++i)
        m_controls[i]->SetPage(nullptr);
    m_controls.resize(m_templateControls);
}

void CPlanBasePage::PrepareValues(CPlanBaseDlg& dialog)
{
    m_dialog = &dialog;
    UpdateControls(true);
}

void CPlanBasePage::CommitValues(CPlanBaseDlg& dialog)
{
    if (!m_dialog)
        m_dialog = &dialog;
    // Storing may refresh the page: the list is copied so that a control a
    // refresh adds or drops does not disturb the walk.
    const std::vector<std::shared_ptr<CPlanParameterCtrl>> controls = m_controls;
    for (const auto& control : controls)
        control->Store();
}

SPageExchange CPlanBasePage::SaveExchange(CPlanBaseDlg& dialog)
{
    CValidationMessageCapture capture;
    CommitValues(dialog);
    m_lastExchange = {};
    for (const auto& control : m_controls) {
        const std::int32_t id = control->GetParameterId();
        if (!control->IsValid()) {
            m_lastExchange = {false, id, MessageText(kMsgCorrectFormulaSyntax)};
            CLogFilePtr(kLogError, m_evaluator.GetDatabase())
                .AppendString(m_lastExchange.message + " (" + control->GetParameterName() + ")");
            break;
        }
        capture.Clear();
        if (control->Evaluates() && !control->Validate()) {
            CString message = capture.Message();
            if (message.empty())
                message =
                    MessageText(kMsgParameterValueRefused, control->GetParameterName().c_str());
            m_lastExchange = {false, id, message};
            break;
        }
    }
    return m_lastExchange;
}

bool CPlanBasePage::OnApply(CPlanBaseDlg& dialog)
{
    return SaveExchange(dialog).ok;
}

int CPlanBasePage::OnWizardBack(CPlanBaseDlg& dialog)
{
    return SaveExchange(dialog).ok ? 0 : -1;
}

int CPlanBasePage::OnWizardNext(CPlanBaseDlg& dialog)
{
    return OnWizardBack(dialog);
}

bool CPlanBasePage::OnWizardFinish(CPlanBaseDlg& dialog)
{
    return SaveExchange(dialog).ok;
}

void CPlanBasePage::UpdateControls(bool force)
{
    const std::vector<std::shared_ptr<CPlanParameterCtrl>> controls = m_controls;
    for (const auto& control : controls)
        control->Refresh(force);
}

void CPlanBasePage::RefreshControls()
{
    const std::vector<std::shared_ptr<CPlanParameterCtrl>> controls = m_controls;
    for (const auto& control : controls)
        control->Revert();
    UpdateControls(true);
    if (m_dialog)
        m_dialog->RefreshActivePage();
}

void CPlanBasePage::ResetToDefaults()
{
    if (!m_dialog)
        return;
    std::vector<std::int32_t> ids;
    for (const auto& control : m_controls)
        ids.push_back(control->GetParameterId());
    m_dialog->ResetParametersToDefaults(ids);
    m_dialog->RefreshActivePage();
}

namespace {
template <class T>
T* FindBound(const std::vector<std::shared_ptr<CPlanParameterCtrl>>& controls, std::int32_t id)
{
    for (const auto& control : controls)
        if (control->GetParameterId() == id)
            if (auto* found = dynamic_cast<T*>(control.get()))
                return found;
    return nullptr;
}
}  // namespace

bool CPlanBasePage::EditText(std::int32_t parameterId, const CString& text)
{
    if (auto* edit = FindBound<CPlanParameterEditCtrl>(m_controls, parameterId)) {
        edit->Type(text);
        return true;
    }
    if (auto* list = FindBound<CPlanParameterComboBoxCtrl>(m_controls, parameterId)) {
        list->Type(text);
        return true;
    }
    return false;
}

bool CPlanBasePage::SelectItem(std::int32_t parameterId, int index)
{
    auto* list = FindBound<CPlanParameterComboBoxCtrl>(m_controls, parameterId);
    return list && list->Select(index);
}

bool CPlanBasePage::SetCheck(std::int32_t parameterId, bool checked)
{
    auto* box = FindBound<CPlanParameterButtonCtrl>(m_controls, parameterId);
    if (!box)
        return false;
    box->Click(checked);
    return true;
}

bool CPlanBasePage::ClickRadio(std::size_t control)
{
    CPlanParameterRadioCtrl* clicked = nullptr;
    for (const auto& bound : m_controls)
        if (bound->GetHost() == control)
            clicked = dynamic_cast<CPlanParameterRadioCtrl*>(bound.get());
    if (!clicked || Controls()[control].kind != EPageControl::RadioButton)
        return false;
    for (const auto& bound : m_controls)
        if (auto* radio = dynamic_cast<CPlanParameterRadioCtrl*>(bound.get());
            radio && radio != clicked && radio->GetParameterId() == clicked->GetParameterId())
            radio->Uncheck();
    clicked->Click();
    return true;
}

bool CPlanBasePage::Revert(std::int32_t parameterId)
{
    CPlanParameterCtrl* control = FindControl(parameterId);
    if (!control)
        return false;
    control->Revert();
    return true;
}

CString CPlanBasePage::ShownText(std::int32_t parameterId) const
{
    for (const auto& control : m_controls) {
        if (control->GetParameterId() != parameterId)
            continue;
        if (const auto* edit = dynamic_cast<const CPlanParameterEditCtrl*>(control.get()))
            return edit->GetWindowText();
        if (const auto* list = dynamic_cast<const CPlanParameterComboBoxCtrl*>(control.get()))
            return list->GetWindowText();
        if (const auto* box = dynamic_cast<const CPlanParameterButtonCtrl*>(control.get()))
            return box->GetCheck() == ECheckState::Indeterminate ? CString()
                   : box->GetCheck() == ECheckState::Checked     ? PlanWords().alwaysTrue
                                                                 : PlanWords().alwaysFalse;
        if (const auto* radio = dynamic_cast<const CPlanParameterRadioCtrl*>(control.get())) {
            if (radio->IsChecked())
                return FormatInt(radio->GetValue());
            continue;
        }
        return control->GetValueText();
    }
    return {};
}

bool CPlanBasePage::IsControlEnabled(std::int32_t parameterId) const
{
    const CPlanParameterCtrl* control = FindControl(parameterId);
    return !control || control->IsEnabled();
}

CPlanParameterCtrl* CPlanBasePage::FindControl(std::int32_t parameterId) const
{
    return FindBound<CPlanParameterCtrl>(m_controls, parameterId);
}

CString CPlanBasePage::ToolTipText(std::int32_t parameterId) const
{
    if (!FindControl(parameterId) || !m_evaluator.IsParameterDeclared(parameterId))
        return {};
    return m_evaluator.FindDefinition(parameterId).helpText;
}

CString CPlanBasePage::GetCaption() const
{
    if (!m_ownTitle.empty())
        return m_ownTitle;
    return m_template ? CString(m_template->caption) : CString();
}

std::span<const SPageControl> CPlanBasePage::Controls() const
{
    return m_template ? m_template->controls : std::span<const SPageControl>();
}

CPlanAdvancedParameterCtrl::CPlanAdvancedParameterCtrl(std::int32_t parameterId, EvaPlan& evaluator,
                                                       CKLVListCtrl& list)
    : CPlanParameterCtrl(parameterId, evaluator, CPlanAdvancedParameterPage::kListControl),
      m_list(list)
{
}

void CPlanAdvancedParameterCtrl::Refresh(bool force)
{
    if (IsChanged() && !force)
        return;
    ReadValue();
    const int row = m_list.FindRow(reinterpret_cast<std::intptr_t>(this));
    if (row >= 0) {
        const CParameterDefinition& definition = GetEvaluator().FindDefinition(GetParameterId());
        m_list.SetCell(
            row, 1,
            GetTypeDescription({definition.typeFlags & ~MACRO_FLAG_SINGLET, definition.baseType}));
        m_list.SetCell(row, 2, GetValueText());
        CPlanBaseDlg* dialog = GetPlanDialog();
        m_list.SetCell(row, 3, dialog ? dialog->FindParameterText(GetParameterId()) : CString());
    }
    ClearChanged();
}

int CompareAdvancedParameterRows(const CPlanAdvancedParameterCtrl& a,
                                 const CPlanAdvancedParameterCtrl& b, const CKLVListCtrl& list)
{
    const auto dialogText = [](const CPlanAdvancedParameterCtrl& c) {
        const CPlanBaseDlg* dialog = c.GetPlanDialog();
        return dialog ? dialog->FindParameterText(c.GetParameterId()) : CString();
    };
    int result = 0;
    switch (list.GetSortColumn()) {
    case 0:
        result = CompareIgnoringCase(a.GetParameterName(), b.GetParameterName());
        break;
    case 1: {
        const std::uint32_t x = a.GetEvaluator().FindDefinition(a.GetParameterId()).baseType;
        const std::uint32_t y = b.GetEvaluator().FindDefinition(b.GetParameterId()).baseType;
        result = x == y ? 0 : (x < y ? -1 : 1);
        break;
    }
    case 2:
        result = CompareIgnoringCase(a.GetValueText(), b.GetValueText());
        break;
    case 3:
        result = CompareIgnoringCase(dialogText(a), dialogText(b));
        break;
    default:
        break;
    }
    return list.IsAscending() ? result : -result;
}

CPlanAdvancedParameterPage::CPlanAdvancedParameterPage(EvaPlan& evaluator, bool userSetMode,
                                                       std::uint32_t captionId)
    : CPlanBasePage(evaluator, kTemplateAdvancedParameters, captionId), m_userSetMode(userSetMode)
{
    for (const int header : {kMsgAdvancedParameterHeader, kMsgAdvancedTypeHeader,
                             kMsgEvaluationHeader, kMsgAdvancedFormulaHeader})
        m_list.InsertColumn(MessageText(header));
}

void CPlanAdvancedParameterPage::PrepareValues(CPlanBaseDlg& dialog)
{
    RemoveAddedControls();
    m_list.DeleteAllRows();
    const CPlanBase& plan = GetEvaluator().GetPlan();
    if (m_userSetMode) {
        for (const std::int32_t id : plan.AdvancedParameters())
            if (plan.FindParameter(id))
                AddParameterRow(id);
    } else {
        for (const auto& [id, definition] : plan.Definitions())
            if (!IsInputOrOutput(plan, id))
                AddParameterRow(id);
    }
    CPlanBasePage::PrepareValues(dialog);
}

bool CPlanAdvancedParameterPage::AddParameterRow(std::int32_t id)
{
    const CPlanBase& plan = GetEvaluator().GetPlan();
    const CParameterDefinition* definition = plan.FindParameter(id);
    if (!definition || definition->baseType == MACRO_TYPE_ENTITY)
        return false;
    // The list sorts by its item text as rows go in, ignoring case.
    const CString name = CParameterFactory::Instance()->GetName(id);
    int position = 0;
    while (static_cast<std::size_t>(position) < m_list.Rows().size() &&
           CompareIgnoringCase(m_list.Cell(position, 0), name) <= 0)
        ++position;
    const int row = m_list.InsertRow(position, name);
    if (row < 0)
        return false;
    auto control = std::make_shared<CPlanAdvancedParameterCtrl>(id, GetEvaluator(), m_list);
    m_list.SetItemData(row, reinterpret_cast<std::intptr_t>(control.get()));
    AddControl(std::move(control));
    return true;
}

void CPlanAdvancedParameterPage::SortRows(int column, bool ascending)
{
    m_list.SortRows(column, ascending, [&](std::intptr_t a, std::intptr_t b) {
        return CompareAdvancedParameterRows(*reinterpret_cast<const CPlanAdvancedParameterCtrl*>(a),
                                            *reinterpret_cast<const CPlanAdvancedParameterCtrl*>(b),
                                            m_list);
    });
}

CPlanInputCtrl::CPlanInputCtrl(std::int32_t parameterId, EvaPlan& evaluator, CKLVListCtrl& list)
    : CPlanParameterCtrl(parameterId, evaluator, CPlanInputsPage::kListControl), m_list(list)
{
}

void CPlanInputCtrl::Refresh(bool force)
{
    if (IsChanged() && !force)
        return;
    ReadValue();
    const int row = m_list.FindRow(reinterpret_cast<std::intptr_t>(this));
    if (row >= 0)
        m_list.SetCell(row, 1, GetValueText());
    ClearChanged();
}

CPlanInputsPage::CPlanInputsPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplatePlanInputs, 0)
{
    m_list.InsertColumn(MessageText(kMsgInputHeader));
    m_list.InsertColumn(MessageText(kMsgEvaluationHeader));
}

bool CPlanInputsPage::HasInputs() const
{
    const CPlanBase& plan = GetEvaluator().GetPlan();
    const auto& inputs = plan.Inputs();
    for (const auto& [id, definition] : plan.Definitions()) {
        const auto match =
            std::find_if(inputs.begin(), inputs.end(), [id = id](const CPlanIORecord& r) {
                return r.parameterId == static_cast<std::uint32_t>(id);
            });
        if (match != inputs.end())
            return true;
    }
    return false;
}

void CPlanInputsPage::PrepareValues(CPlanBaseDlg& dialog)
{
    RemoveAddedControls();
    m_list.DeleteAllRows();
    EvaPlan& evaluator = GetEvaluator();
    const CPlanBase& plan = evaluator.GetPlan();
    int row = 0;
    for (const auto& [id, definition] : plan.Definitions()) {
        const std::int32_t input = id;
        if (std::none_of(plan.Inputs().begin(), plan.Inputs().end(), [input](const auto& r) {
                return r.parameterId == static_cast<std::uint32_t>(input);
            }))
            continue;
        const CEntityKey key = InputEntityKey(evaluator, input);
        if (key == kNoEntity || evaluator.Database().ResolvePlanGroup(key) == 0)
            continue;
        if (m_list.InsertRow(row, GetInputDisplayName(input)) < 0)
            continue;
        auto control = std::make_shared<CPlanInputCtrl>(input, evaluator, m_list);
        m_list.SetItemData(row, reinterpret_cast<std::intptr_t>(control.get()));
        m_list.SetImage(row, GetEntityImageIndex(plan, key));
        AddControl(std::move(control));
        ++row;
    }
    CPlanBasePage::PrepareValues(dialog);
}

CEntityKey InputEntityKey(EvaPlan& evaluator, std::int32_t inputId)
{
    CEntityKey key = kNoEntity;
    if (evaluator.FindCachedEntityKey(inputId, key))
        return key;
    try {
        if (!evaluator.EvaluateEntityKey(inputId, key))
            return kNoEntity;
    } catch (const CException&) {
        return kNoEntity;
    }
    evaluator.CacheEntityKey(inputId, key);
    return key;
}

CEntityKey CollectionOfPlansKey(CEntityDatabase& database, CEntityKey plan)
{
    CEntityHolderR<CPlanBase> source(&database, plan);
    return source->FindOutputKey(kParamCollectionOfPlansOut);
}

std::vector<CEntityKey> CollectionMembers(CEntityDatabase& database, CEntityKey collection)
{
    CEntityHolderR<CEntityCollection> members(&database, collection);
    const auto& elements = members->GetMembers().Elements();
    return {elements.begin(), elements.end()};
}

CPlanInputOrderCtrl::CPlanInputOrderCtrl(EvaPlan& evaluator, std::int32_t inputId)
    : m_evaluator(evaluator), m_inputId(inputId)
{
}

void CPlanInputOrderCtrl::InsertColumns()
{
    InsertColumn(CString());
}

void CPlanInputOrderCtrl::FillRows()
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::unique_ptr<EvaPlan> member =
            EvaPlan::EvaPlanInteractive(m_evaluator.Database(), m_keys[i]);
        const int row = AppendRow(member->GetStringParameter(kParamDefaultEntityLabel));
        SetItemData(row, static_cast<std::intptr_t>(i));
    }
}

void CPlanInputOrderCtrl::LoadInputEntities()
{
    CEntityDatabase& database = m_evaluator.Database();
    std::vector<CEntityKey> keys = CollectionMembers(
        database, CollectionOfPlansKey(database, InputEntityKey(m_evaluator, m_inputId)));
    m_keys = std::move(keys);
}
