#pragma once
#include <array>
#include <memory>

#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

// The dialog of the UV fine finishing macro plan (kind 5224): the passes,
// linking and cutting parameters pages after the base's. The thicknesses
// show disabled, as the plan's enabling expressions have them.
// Threads as CPlanBaseDlg.
class CUVFineFinishingMacroDlg : public CPlanBaseDlg
{
public:
    CUVFineFinishingMacroDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CUVFineFinishingMacroDlg() override;

    CPlanBasePage& Page(std::size_t index) { return *m_pages[index]; }

private:
    std::array<std::unique_ptr<CPlanBasePage>, 3> m_pages;
};

// The dialog of the waterline plus parallel pencil passes plan (kind 5225):
// the machining dialog's standard pages, then the boundaries and passes
// pages. Threads as CPlanBaseDlg.
class CWaterlinePlusParallelPencilPassesDlg : public CMachiningBaseDlg
{
public:
    CWaterlinePlusParallelPencilPassesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CWaterlinePlusParallelPencilPassesDlg() override;

    CPlanBasePage& BoundariesPage() { return *m_boundaries; }
    CPlanBasePage& PassesPage() { return *m_passes; }

private:
    std::unique_ptr<CPlanBasePage> m_boundaries;
    std::unique_ptr<CPlanBasePage> m_passes;
};
