/*
 * Builds the five-axis plan dialogs by adding their own pages to the tool pages of the machining
 * dialog. The passes kinds differ only in the template number they hand to CFiveAxisPassesDlg, and
 * the pages are constructed on the evaluator that the base dialog already holds.
 */
#include "Dialogs/FiveAxisDlgs.h"

#include "Dialogs/FiveAxisPageTemplates.h"

CFiveAxisPassesDlg::CFiveAxisPassesDlg(CEntityDatabase& database, CEntityKey planKey,
                                       std::uint32_t passesTemplate)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_passes(GetEvaluator(), passesTemplate, 0),
      m_linking(GetEvaluator(), kTemplateFiveAxisLinking, 0),
      m_debug(GetEvaluator(), kTemplateFiveAxisDebug, 0)
{
    // The calls fix the page order, with the tool pages first. The pages are members, so the
    // dialog registers objects that live exactly as long as it does.
    AddStandardPages();
    AddShownPage(m_passes);
    AddShownPage(m_linking);
    AddSecondPage(m_debug);
}

CFiveAxisParallelCutsDlg::CFiveAxisParallelCutsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CFiveAxisPassesDlg(database, planKey, kTemplateFiveAxisParallelCutsPasses)
{
}

CFiveAxisMorphBetweenSurfacesDlg::CFiveAxisMorphBetweenSurfacesDlg(CEntityDatabase& database,
                                                                   CEntityKey planKey)
    : CFiveAxisPassesDlg(database, planKey, kTemplateFiveAxisMorphPasses)
{
}

CFiveAxisSwarfMachiningDlg::CFiveAxisSwarfMachiningDlg(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : CFiveAxisPassesDlg(database, planKey, kTemplateFiveAxisSwarfPasses)
{
}

// Derives from the machining dialog directly, because the passes base would add the linking page.
CFiveAxisConversionDlg::CFiveAxisConversionDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgFiveAxisConversion, kToolKindMillingCutter),
      m_passes(GetEvaluator(), kTemplateFiveAxisConversionPasses, 0),
      m_debug(GetEvaluator(), kTemplateFiveAxisDebug, 0)
{
    AddStandardPages();
    AddShownPage(m_passes);
    AddSecondPage(m_debug);
}
