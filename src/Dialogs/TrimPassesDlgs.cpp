#include "Dialogs/TrimPassesDlgs.h"

#include "Dialogs/PageControls.h"
#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/ZLevelPageTemplates.h"
#include "plans/Framework/EvaPlan.h"

using namespace PageControls;

namespace {
constexpr std::int32_t kEnableTrimToZRange = 7008;
constexpr std::int32_t kPosZLo = 6855;
constexpr std::int32_t kPosZHi = 6856;

constexpr SPageControl kGeneral[] = {
    Label("&Overthickness:"), Edit(6993), Label("R&esolution:"),     Edit(6999),
    Label("&Tolerance:"),     Edit(7001), Label("&Pass extension:"), Edit(7007),
    Label("&Join gaps of:"),  Edit(7003),
};

constexpr SPageControl kAdvanced[] = {
    Label("&Defragmentation:"),  Edit(6997), Label("&Fragmentation allowance:"), Edit(7005),
    Label("&Weave resolution:"), Edit(6970),
};

constexpr const char* kKeptSides[] = {"Inside", "Outside"};

constexpr SPageControl kEditingGeneral[] = {
    Check(6975, "&Use boundaries and keep:"),
    List(6978, kKeptSides),
    Check(kEnableTrimToZRange, "Edit &Z limits:"),
    Label("Min"),
    Edit(kPosZLo),
    Label("Max"),
    Edit(kPosZHi),
};

const SPageTemplate kTemplates[] = {
    {kTemplateTrimPassesGeneral, "General", kGeneral},
    {kTemplateTrimPassesAdvanced, "Advanced", kAdvanced},
    {kTemplateToolpathEditingGeneral, "General", kEditingGeneral},
};

// General and shaft profile shown, advanced second.
void AddTrimPages(CPlanBaseDlg& dialog, std::vector<std::unique_ptr<CPlanBasePage>>& pages)
{
    for (const std::uint32_t id : {kTemplateTrimPassesGeneral, kTemplateMachiningShaftProfile,
                                   kTemplateTrimPassesAdvanced}) {
        pages.push_back(std::make_unique<CPlanBasePage>(dialog.GetEvaluator(), id, 0));
        if (id == kTemplateTrimPassesAdvanced)
            dialog.AddSecondPage(*pages.back());
        else
            dialog.AddShownPage(*pages.back());
    }
}

void DestroyInReverse(std::vector<std::unique_ptr<CPlanBasePage>>& pages)
{
    while (!pages.empty())
        pages.pop_back();
}
}  // namespace

std::span<const SPageTemplate> TrimPassesPageTemplates()
{
    return kTemplates;
}

CTrimPassesToSurfaceDlg::CTrimPassesToSurfaceDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey)
{
    AddTrimPages(*this, m_pages);
}

CTrimPassesToSurfaceDlg::~CTrimPassesToSurfaceDlg()
{
    DestroyInReverse(m_pages);
}

CTrimPassesToToolHolderDlg::CTrimPassesToToolHolderDlg(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgToolholder, kToolKindMillingCutter)
{
    AddStandardPages();
    AddTrimPages(*this, m_pages);
}

CTrimPassesToToolHolderDlg::~CTrimPassesToToolHolderDlg()
{
    DestroyInReverse(m_pages);
}

CToolpathEditingGeneralPage::CToolpathEditingGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateToolpathEditingGeneral, 0)
{
}

void CToolpathEditingGeneralPage::UpdateControls(bool force)
{
    CPlanBaseDlg* dialog = GetPlanDialog();
    if (dialog && !GetEvaluator().GetBoolParameter(kEnableTrimToZRange)) {
        for (const std::int32_t id : {kPosZLo, kPosZHi}) {
            const CString initial = dialog->FindInitialText(id);
            if (dialog->FindParameterText(id) != initial)
                dialog->InitParameterValue(id, initial);
        }
    }
    CPlanBasePage::UpdateControls(force);
}

CToolpathEditingDlg::CToolpathEditingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CToolpathEditingGeneralPage>(GetEvaluator())),
      m_trimming(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateBoundaryTrimming, 0))
{
    AddShownPage(*m_general);
    AddSecondPage(*m_trimming);
}

CToolpathEditingDlg::~CToolpathEditingDlg() = default;
