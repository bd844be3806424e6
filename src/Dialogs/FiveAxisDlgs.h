#pragma once
#include <cstdint>

#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PlanPages.h"

// The dialog of a five-axis passes plan: the machining dialog's tool pages,
// then the kind's own "Passes" page and the shared "Linking" page, with the
// shared "Advanced::Debug" page last among the advanced ones. The members
// are destroyed in reverse order: debug, linking, passes. Threads as the
// plan dialog.
class CFiveAxisPassesDlg : public CMachiningBaseDlg
{
protected:
    // passesTemplate: the page template of the kind's "Passes" page.
    CFiveAxisPassesDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t passesTemplate);

private:
    CPlanBasePage m_passes;
    CPlanBasePage m_linking;
    CPlanBasePage m_debug;
};

// The dialog of the five-axis parallel cuts plan.
class CFiveAxisParallelCutsDlg : public CFiveAxisPassesDlg
{
public:
    CFiveAxisParallelCutsDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The dialog of the five-axis morph plan, with the morph "Passes" page.
class CFiveAxisMorphBetweenSurfacesDlg : public CFiveAxisPassesDlg
{
public:
    CFiveAxisMorphBetweenSurfacesDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The dialog of the five-axis swarf machining plan, with the swarf "Passes"
// page.
class CFiveAxisSwarfMachiningDlg : public CFiveAxisPassesDlg
{
public:
    CFiveAxisSwarfMachiningDlg(CEntityDatabase& database, CEntityKey planKey);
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
