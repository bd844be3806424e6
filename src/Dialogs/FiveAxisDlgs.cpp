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
