#include "Dialogs/PlanPages.h"

#include <algorithm>

#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

CPlanBasePage::CPlanBasePage(EvaPlan& evaluator, std::uint32_t templateId, std::uint32_t captionId)
    : m_evaluator(evaluator), m_templateId(templateId), m_captionId(captionId)
{
}

CPlanBasePage::~CPlanBasePage() = default;

void CPlanBasePage::PrepareValues(CPlanBaseDlg&) {}

void CPlanBasePage::CommitValues(CPlanBaseDlg&) {}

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
