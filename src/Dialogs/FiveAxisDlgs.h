#pragma once
#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PlanPages.h"

// The dialog of the five-axis parallel cuts plan: the machining dialog's
// tool pages, then "Passes" and the shared "Linking" page, with the shared
// "Advanced::Debug" page last among the advanced ones. The members are
// destroyed in reverse order: debug, linking, passes. Threads as the plan
// dialog.
class CFiveAxisParallelCutsDlg : public CMachiningBaseDlg
{
public:
    CFiveAxisParallelCutsDlg(CEntityDatabase& database, CEntityKey planKey);

private:
    CPlanBasePage m_passes;
    CPlanBasePage m_linking;
    CPlanBasePage m_debug;
};
