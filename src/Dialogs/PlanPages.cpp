#include "Dialogs/PlanPages.h"

#include <algorithm>

#include "Core/NumberText.h"
#include "Dialogs/BoundaryDlgs.h"
#include "Dialogs/DatabaseLoaderDlg.h"
#include "Dialogs/DetectHolesDlg.h"
#include "Dialogs/Drilling/DrillingPageTemplates.h"
#include "Dialogs/LinkingPageTemplates.h"
#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/StockModelDlgs.h"
#include "Dialogs/RestFinishingPageTemplates.h"
#include "Dialogs/PostProcessorDlg.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/ZLevelPageTemplates.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CString kNoText;

bool IsParameterId(std::int32_t id)
{
    return id > 0 && !CParameterFactory::Instance()->GetName(id).empty();
}
}  // namespace

const SPageTemplate* FindPageTemplate(std::uint32_t templateId)
{
    for (const auto& templates :
         {BoundaryPageTemplates(), LinkingPageTemplates(), PostProcessorPageTemplates(),
          ZLevelPageTemplates(), PatternPageTemplates(), DataExchangePageTemplates(),
          DrillingPageTemplates(), DrillingPlanPageTemplates(), StockModelPageTemplates(),
          RestFinishingPageTemplates()})
        for (const SPageTemplate& page : templates)
            if (page.id == templateId)
                return &page;
    return nullptr;
}

CPlanBasePage::CPlanBasePage(EvaPlan& evaluator, std::uint32_t templateId, std::uint32_t captionId)
    : m_evaluator(evaluator), m_templateId(templateId), m_captionId(captionId),
      m_template(FindPageTemplate(templateId))
{
    const std::span<const SPageControl> controls = Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const SPageControl& control = controls[i];
        if (control.kind == EPageControl::RadioButton) {
            // The buttons after a group's first carry ids of their own that
            // take no part in the binding.
            if (!control.groupStart || !IsParameterId(control.id))
                continue;
            std::int32_t value = 0;
            m_bindings.push_back({i, control.id, value});
            while (i + 1 < controls.size() && controls[i + 1].kind == EPageControl::RadioButton &&
                   !controls[i + 1].groupStart)
                m_bindings.push_back({++i, control.id, ++value});
            continue;
        }
        if ((control.kind == EPageControl::Edit || control.kind == EPageControl::CheckBox ||
             control.kind == EPageControl::DropDownList) &&
            IsParameterId(control.id))
            m_bindings.push_back({i, control.id, 0});
    }
}

CPlanBasePage::~CPlanBasePage() = default;

void CPlanBasePage::PrepareValues(CPlanBaseDlg& dialog)
{
    m_changed.clear();
    for (const SControlBinding& binding : m_bindings)
        m_shown[binding.parameterId] = dialog.FindParameterText(binding.parameterId);
}

void CPlanBasePage::CommitValues(CPlanBaseDlg& dialog)
{
    for (const auto& [id, text] : m_changed)
        dialog.SetParameterValue(id, text);
    m_changed.clear();
}

bool CPlanBasePage::EditText(std::int32_t parameterId, const CString& text)
{
    const auto bound = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const auto& b) {
        const EPageControl kind = Controls()[b.control].kind;
        return b.parameterId == parameterId &&
               (kind == EPageControl::Edit || kind == EPageControl::DropDownList);
    });
    if (bound == m_bindings.end())
        return false;
    SetShown(parameterId, text);
    return true;
}

bool CPlanBasePage::SetCheck(std::int32_t parameterId, bool checked)
{
    const auto bound = std::find_if(m_bindings.begin(), m_bindings.end(), [&](const auto& b) {
        return b.parameterId == parameterId && Controls()[b.control].kind == EPageControl::CheckBox;
    });
    if (bound == m_bindings.end())
        return false;
    SetShown(parameterId, checked ? PlanWords().alwaysTrue : PlanWords().alwaysFalse);
    return true;
}

bool CPlanBasePage::ClickRadio(std::size_t control)
{
    const auto bound = std::find_if(m_bindings.begin(), m_bindings.end(),
                                    [&](const auto& b) { return b.control == control; });
    if (bound == m_bindings.end() || Controls()[control].kind != EPageControl::RadioButton)
        return false;
    SetShown(bound->parameterId, FormatInt(bound->value));
    return true;
}

const CString& CPlanBasePage::ShownText(std::int32_t parameterId) const
{
    const auto found = m_shown.find(parameterId);
    return found == m_shown.end() ? kNoText : found->second;
}

CString CPlanBasePage::GetCaption() const
{
    return m_template ? CString(m_template->caption) : CString();
}

std::span<const SPageControl> CPlanBasePage::Controls() const
{
    return m_template ? m_template->controls : std::span<const SPageControl>();
}

void CPlanBasePage::SetShown(std::int32_t parameterId, const CString& text)
{
    m_shown[parameterId] = text;
    m_changed[parameterId] = text;
}

CPlanAdvancedParameterPage::CPlanAdvancedParameterPage(EvaPlan& evaluator, bool userSetMode,
                                                       std::uint32_t captionId)
    : CPlanBasePage(evaluator, kTemplateAdvancedParameters, captionId), m_userSetMode(userSetMode)
{
}

CPlanInputsPage::CPlanInputsPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplatePlanInputs, 0)
{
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
