#include "Dialogs/AreaDetectionDlgs.h"

#include "Dialogs/AreaDetectionPageTemplates.h"
#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/PlanPages.h"

CAreaDetectionDlg::CAreaDetectionDlg(CEntityDatabase& database, CEntityKey planKey,
                                     std::uint32_t firstPage, std::uint32_t lastPage)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgAreaDetection, kToolKindMillingCutter)
{
    AddAreaDetectionPages({firstPage, kTemplateMachiningThinning, lastPage});
}

CAreaDetectionDlg::CAreaDetectionDlg(CEntityDatabase& database, CEntityKey planKey,
                                     std::initializer_list<std::uint32_t> pages)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgAreaDetection, kToolKindMillingCutter)
{
    AddAreaDetectionPages(pages);
}

CAreaDetectionDlg::~CAreaDetectionDlg()
{
    while (!m_pages.empty())
        m_pages.pop_back();
}

void CAreaDetectionDlg::AddAreaDetectionPages(std::initializer_list<std::uint32_t> pages)
{
    AddStandardPages();
    bool first = true;
    for (const std::uint32_t id : pages) {
        m_pages.push_back(std::make_unique<CPlanBasePage>(GetEvaluator(), id, 0));
        if (first)
            AddShownPage(*m_pages.back());
        else
            AddSecondPage(*m_pages.back());
        first = false;
    }
}

CDetectRestAreasDlg::CDetectRestAreasDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaDetectionDlg(database, planKey, kTemplateRestAreaBoundaries, kTemplateAreaSmoothing)
{
}

CDetectTheoreticalRestAreasDlg::CDetectTheoreticalRestAreasDlg(CEntityDatabase& database,
                                                               CEntityKey planKey)
    : CAreaDetectionDlg(database, planKey, kTemplateTheoreticalRestBoundaries,
                        kTemplateAreaSmoothing)
{
}

CDetectShallowAreasDlg::CDetectShallowAreasDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaDetectionDlg(database, planKey, kTemplateShallowAreaBoundaries, kTemplateAreaOffsetting)
{
}

CDetectContactAreasDlg::CDetectContactAreasDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaDetectionDlg(database, planKey, kTemplateContactAreaBoundaries, kTemplateAreaOffsetting)
{
}

CFilletSurfacesDlg::CFilletSurfacesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CAreaDetectionDlg(database, planKey,
                        {kTemplateFilletSurfacesGeneral, kTemplateMachiningStepforward,
                         kTemplateMachiningThinning})
{
}
