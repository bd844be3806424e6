#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/PatternPassesDlg.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

// Templates of the constant-stepover plans' own pages.
inline constexpr std::uint32_t kTemplateConstantStepoverPasses = 5905;
inline constexpr std::uint32_t kTemplateConstantStepoverAdvanced = 5906;

std::span<const SPageTemplate> ConstantStepoverPageTemplates();

// The builders of the constant-stepover plans that start from passes and
// from 3D boundaries: the general passes page and the shaft profile page
// shown (with the rest passes page for passes), the advanced passes,
// stepforward and thinning pages second (with boundary trimming for
// passes). The pages are destroyed in reverse order.
class CConstantStepoverPassesDlg : public CPlanBaseDlg
{
public:
    CConstantStepoverPassesDlg(CEntityDatabase& database, CEntityKey planKey, bool fromPasses);
    ~CConstantStepoverPassesDlg() override;

private:
    std::vector<std::unique_ptr<CPlanBasePage>> m_pages;
};

class CConstantStepoverPassesFromPassesDlg final : public CConstantStepoverPassesDlg
{
public:
    CConstantStepoverPassesFromPassesDlg(CEntityDatabase& database, CEntityKey planKey)
        : CConstantStepoverPassesDlg(database, planKey, true)
    {
    }
};

class CConstantStepoverPassesFrom3DBoundariesDlg final : public CConstantStepoverPassesDlg
{
public:
    CConstantStepoverPassesFrom3DBoundariesDlg(CEntityDatabase& database, CEntityKey planKey)
        : CConstantStepoverPassesDlg(database, planKey, false)
    {
    }
};

// The builder of the constant-stepover plan from 2D boundaries: the machining
// dialog's standard pages (passes flags, milling cutters), then the general
// passes, shaft profile and rest passes pages shown and the advanced passes,
// stepforward and thinning pages second.
class CConstantStepoverPassesFrom2DBoundariesDlg final : public CPatternPassesDlg
{
public:
    CConstantStepoverPassesFrom2DBoundariesDlg(CEntityDatabase& database, CEntityKey planKey);
};
