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

// The dialog of the five-axis morph plan: as the parallel cuts dialog, with
// the morph "Passes" page.
class CFiveAxisMorphBetweenSurfacesDlg : public CMachiningBaseDlg
{
public:
    CFiveAxisMorphBetweenSurfacesDlg(CEntityDatabase& database, CEntityKey planKey);

private:
    CPlanBasePage m_passes;
    CPlanBasePage m_linking;
    CPlanBasePage m_debug;
};

// The dialog of the five-axis swarf machining plan: as the parallel cuts
// dialog, with the swarf "Passes" page.
class CFiveAxisSwarfMachiningDlg : public CMachiningBaseDlg
{
public:
    CFiveAxisSwarfMachiningDlg(CEntityDatabase& database, CEntityKey planKey);

private:
    CPlanBasePage m_passes;
    CPlanBasePage m_linking;
    CPlanBasePage m_debug;
};

// The dialog of the five-axis conversion plan: the tool pages of its own
// flags, "Passes" and the debug page, and no linking page, so the link and
// lead values are those a macro gives or the defaults.
class CFiveAxisConversionDlg : public CMachiningBaseDlg
{
public:
    CFiveAxisConversionDlg(CEntityDatabase& database, CEntityKey planKey);

private:
    CPlanBasePage m_passes;
    CPlanBasePage m_debug;
};
