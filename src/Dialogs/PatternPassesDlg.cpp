/*
 * Builds the dialogs of the pattern passes plans from lists of template ids. The shared
 * constructor adds the standard pages, creates one page object for each id, registers it with the
 * base dialog and keeps it in m_pages. The classes for the single plan kinds differ in the two
 * lists they pass, apart from the raster dialog's flag for its opening page.
 */
#include "Dialogs/PatternPassesDlg.h"

#include "Dialogs/MachiningPassesGeneralPage.h"
#include "Dialogs/PatternPageTemplates.h"

CPatternPassesDlg::CPatternPassesDlg(CEntityDatabase& database, CEntityKey planKey,
                                     std::initializer_list<std::uint32_t> shown,
                                     std::initializer_list<std::uint32_t> advanced)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter)
{
    AddStandardPages();
    for (const std::uint32_t id : shown) {
        // The passes page comes first: it swaps the steps for the cusp height.
        if (m_pages.empty())
            m_pages.push_back(std::make_unique<CMachiningPassesGeneralPage>(GetEvaluator(), id));
        else
            m_pages.push_back(std::make_unique<CPlanBasePage>(GetEvaluator(), id, 0));
        // The page sits on the heap, so a reference to it stays good when m_pages grows for the
        // next one.
        AddShownPage(*m_pages.back());
    }
    for (const std::uint32_t id : advanced) {
        m_pages.push_back(std::make_unique<CPlanBasePage>(GetEvaluator(), id, 0));
        AddSecondPage(*m_pages.back());
    }
}

CPatternPassesDlg::~CPatternPassesDlg()
{
    // The standard does not fix the order in which a vector destroys its elements, so the pages
    // are popped from the back. A raster dialog drops thinning (6968) first and its passes page
    // (6966) last.
    while (!m_pages.empty())
        m_pages.pop_back();
}

// The flag is stored after the base constructor has built the pages, so it cannot influence which
// pages exist.
CRasterPassesDlg::CRasterPassesDlg(CEntityDatabase& database, CEntityKey planKey,
                                   std::int32_t showPassesPage)
    : CPatternPassesDlg(
          database, planKey,
          {kTemplateRasterPasses, kTemplateMachiningShaftProfile, kTemplateMachiningRestPasses},
          {kTemplateMachiningSurfaces, kTemplateMachiningStepforward, kTemplateMachiningThinning}),
      m_showPassesPage(showPassesPage)
{
}

CRadialPassesDlg::CRadialPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(
          database, planKey,
          {kTemplateRadialPasses, kTemplateMachiningShaftProfile, kTemplateMachiningRestPasses},
          {kTemplateMachiningSurfaces, kTemplateMachiningStepforward, kTemplateMachiningThinning})
{
}

CSpiralPassesDlg::CSpiralPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(
          database, planKey,
          {kTemplateSpiralPasses, kTemplateMachiningShaftProfile, kTemplateMachiningRestPasses},
          {kTemplateMachiningSurfaces, kTemplateSpiralAdvancedPasses, kTemplateMachiningStepforward,
           kTemplateMachiningThinning})
{
}

// The empty second list means no advanced pages: m_pages ends with three entries, against six for
// raster.
CBoundaryPassesDlg::CBoundaryPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(
          database, planKey,
          {kTemplateBoundaryPasses, kTemplateMachiningShaftProfile, kTemplateMachiningRestPasses},
          {})
{
}

CMorphedPassesDlg::CMorphedPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(
          database, planKey,
          {kTemplateMorphedPasses, kTemplateMachiningShaftProfile, kTemplateMachiningRestPasses},
          {kTemplateMachiningSurfaces, kTemplateMorphedAdvancedPasses,
           kTemplateMachiningStepforward, kTemplateMachiningThinning})
{
}

// With both lists empty, m_pages stays empty and the dialog has just the standard pages.
CUVFineFinishingPassesDlg::CUVFineFinishingPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(database, planKey, {}, {})
{
}
