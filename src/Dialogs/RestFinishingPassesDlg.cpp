/*
 * Hands the pattern passes base two lists of page template ids, first the shown pages and then the
 * advanced ones; the class adds no behaviour of its own.
 */
#include "Dialogs/RestFinishingPassesDlg.h"

#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/RestFinishingPageTemplates.h"
#include "Dialogs/ZLevelPageTemplates.h"

CRestFinishingPassesDlg::CRestFinishingPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(database, planKey,
                        {kTemplateRestFinishingPasses, kTemplateMachiningShaftProfile},
                        {kTemplateBitangency, kTemplateMachiningStepforward,
                         kTemplateMachiningThinning, kTemplateBoundaryTrimming})
{
}
