#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

// Template of the axially offset passes plan's own page.
inline constexpr std::uint32_t kTemplateAxiallyOffsetPasses = 5904;

std::span<const SPageTemplate> AxiallyOffsetPageTemplates();

// The builder of the axially offset passes plan: its passes page (the axial
// offset and the number of offsets) and the shaft profile page.
class CAxiallyOffsetPassesDlg : public CPlanBaseDlg
{
public:
    CAxiallyOffsetPassesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CAxiallyOffsetPassesDlg() override;

private:
    std::unique_ptr<CPlanBasePage> m_passes;
    std::unique_ptr<CPlanBasePage> m_shaftProfile;
};
