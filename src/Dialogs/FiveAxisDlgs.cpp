#include "Dialogs/FiveAxisDlgs.h"

#include "Dialogs/FiveAxisPageTemplates.h"

CFiveAxisParallelCutsDlg::CFiveAxisParallelCutsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_passes(GetEvaluator(), kTemplateFiveAxisParallelCutsPasses, 0),
      m_linking(GetEvaluator(), kTemplateFiveAxisLinking, 0),
      m_debug(GetEvaluator(), kTemplateFiveAxisDebug, 0)
{
    AddStandardPages();
    AddShownPage(m_passes);
    AddShownPage(m_linking);
    AddSecondPage(m_debug);
}

CFiveAxisMorphBetweenSurfacesDlg::CFiveAxisMorphBetweenSurfacesDlg(CEntityDatabase& database,
                                                                   CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_passes(GetEvaluator(), kTemplateFiveAxisMorphPasses, 0),
      m_linking(GetEvaluator(), kTemplateFiveAxisLinking, 0),
      m_debug(GetEvaluator(), kTemplateFiveAxisDebug, 0)
{
    AddStandardPages();
    AddShownPage(m_passes);
    AddShownPage(m_linking);
    AddSecondPage(m_debug);
}

CFiveAxisSwarfMachiningDlg::CFiveAxisSwarfMachiningDlg(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_passes(GetEvaluator(), kTemplateFiveAxisSwarfPasses, 0),
      m_linking(GetEvaluator(), kTemplateFiveAxisLinking, 0),
      m_debug(GetEvaluator(), kTemplateFiveAxisDebug, 0)
{
    AddStandardPages();
    AddShownPage(m_passes);
    AddShownPage(m_linking);
    AddSecondPage(m_debug);
}

CFiveAxisConversionDlg::CFiveAxisConversionDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgFiveAxisConversion, kToolKindMillingCutter),
      m_passes(GetEvaluator(), kTemplateFiveAxisConversionPasses, 0),
      m_debug(GetEvaluator(), kTemplateFiveAxisDebug, 0)
{
    AddStandardPages();
    AddShownPage(m_passes);
    AddSecondPage(m_debug);
}
