/*
 * Builds two plan dialogs by creating each one's own pages on the base dialog's evaluator and
 * handing them to the base as shown pages. The dialogs own those pages, so each destructor
 * releases them, last built first, before the base part is torn down.
 */
#include "Dialogs/MacroPlanDlgs.h"

#include "Dialogs/AreaDetectionPageTemplates.h"
#include "Dialogs/AssortedPageTemplates.h"

CUVFineFinishingMacroDlg::CUVFineFinishingMacroDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey)
{
    const std::uint32_t templates[] = {kTemplateUVMacroPasses, kTemplateUVMacroLinking,
                                       kTemplateUVMacroCuttingParameters};
    // One template per page: the list must keep as many entries as m_pages has slots, three, or
    // templates[i] reads past its end.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i] = std::make_unique<CPlanBasePage>(GetEvaluator(), templates[i], 0);
        AddShownPage(*m_pages[i]);
    }
}

CUVFineFinishingMacroDlg::~CUVFineFinishingMacroDlg()
{
    for (auto page = m_pages.rbegin(); page != m_pages.rend(); ++page)
        page->reset();
}

CWaterlinePlusParallelPencilPassesDlg::CWaterlinePlusParallelPencilPassesDlg(
    CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_boundaries(
          std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateTheoreticalRestBoundaries, 0)),
      m_passes(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateWaterlinePencilPasses, 0))
{
    AddStandardPages();
    AddShownPage(*m_boundaries);
    AddShownPage(*m_passes);
}

CWaterlinePlusParallelPencilPassesDlg::~CWaterlinePlusParallelPencilPassesDlg()
{
    m_passes.reset();
    m_boundaries.reset();
}
