#include "Dialogs/AxiallyOffsetPassesDlg.h"

#include "Dialogs/LinkingPageTemplates.h"
#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
constexpr SPageControl kPasses[] = {
    Group("Passes"), Label("&Axial offset:"), Edit(6874), Label("&Number of offsets:"), Edit(6849),
};

const SPageTemplate kTemplates[] = {
    {kTemplateAxiallyOffsetPasses, "Passes", kPasses},
};
}  // namespace

std::span<const SPageTemplate> AxiallyOffsetPageTemplates()
{
    return kTemplates;
}

CAxiallyOffsetPassesDlg::CAxiallyOffsetPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_passes(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateAxiallyOffsetPasses, 0)),
      m_shaftProfile(
          std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateLinkingShaftProfile, 0))
{
    AddShownPage(*m_passes);
    AddShownPage(*m_shaftProfile);
}

CAxiallyOffsetPassesDlg::~CAxiallyOffsetPassesDlg() = default;
