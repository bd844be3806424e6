#include "Dialogs/LinkingDlg.h"

#include "Database/EntityDatabase.h"
#include "Dialogs/LinkingPageTemplates.h"

CGeneralLinkerDlg::CGeneralLinkerDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey)
{
}

void CGeneralLinkerDlg::RefreshActivePage()
{
    CPlanBaseDlg::RefreshActivePage();
}

void CGeneralLinkerDlg::Draw(CTessDisplayDrawBase& context, float scale)
{
    CPlanBaseDlg::Draw(context, scale);
}

CEntityKey CGeneralLinkerDlg::CreatePlanEntity(CEntityKey& key, CEntityDatabase& database,
                                               bool createOutputs, bool mayBecomeDefault)
{
    CPlanBaseDlg::CreatePlanEntity(key, database, createOutputs, mayBecomeDefault);
    if (key != kNoEntity && IsAutoSaveAsDefaults())
        database.SetSavedDefaultPlan(kDefaultsKind, key);
    return key;
}

CEntityKey CGeneralLinkerDlg::CreateDefaultPlan(CEntityKey& key)
{
    CPlanBaseDlg::CreateDefaultPlan(key);
    if (key != kNoEntity)
        GetDatabase().SetSavedDefaultPlan(kDefaultsKind, key);
    return key;
}

void CGeneralLinkerDlg::RegisterLinkingPages(
    const std::array<CPlanBasePage*, kLinkingPageCount>& pages)
{
    for (std::size_t i = 0; i < kLinkingPageCount; ++i) {
        if (i < kMainPageCount)
            AddShownPage(*pages[i]);
        else
            AddSecondPage(*pages[i]);
    }
}

CLinkingPages::CLinkingPages(EvaPlan& evaluator, std::uint32_t generalTemplate,
                             std::uint32_t strategyTemplate)
{
    const std::uint32_t templates[CGeneralLinkerDlg::kLinkingPageCount] = {
        generalTemplate,
        strategyTemplate,
        kTemplateLinkingRetracts,
        kTemplateLinkingLeads,
        kTemplateLinkingDownUpMill,
        kTemplateLinkingCleanup,
        kTemplateLinkingShaftProfile,
        kTemplateLinkingAdvanced1,
        kTemplateLinkingAdvanced2,
        kTemplateLinkingAdvanced3,
        kTemplateLinkingAdvanced4,
    };
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i] = std::make_unique<CPlanBasePage>(evaluator, templates[i], 0);
}

CLinkingPages::~CLinkingPages()
{
    for (auto page = m_pages.rbegin(); page != m_pages.rend(); ++page)
        page->reset();
}

std::array<CPlanBasePage*, CGeneralLinkerDlg::kLinkingPageCount> CLinkingPages::Pages() const
{
    std::array<CPlanBasePage*, CGeneralLinkerDlg::kLinkingPageCount> pages{};
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        pages[i] = m_pages[i].get();
    return pages;
}

CGridLinkingDlg::CGridLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateLinkingGeneral, kTemplateLinkingStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}

CBoundaryLinkingDlg::CBoundaryLinkingDlg(CEntityDatabase& database, CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateBoundaryLinkingGeneral, kTemplateLinkingStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}

CConstantStepoverLinkingDlg::CConstantStepoverLinkingDlg(CEntityDatabase& database,
                                                         CEntityKey planKey)
    : CGeneralLinkerDlg(database, planKey),
      m_pages(GetEvaluator(), kTemplateConstantStepoverGeneral, kTemplateConstantStepoverStrategy)
{
    RegisterLinkingPages(m_pages.Pages());
}
