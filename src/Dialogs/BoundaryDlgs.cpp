#include "Dialogs/BoundaryDlgs.h"

#include "Dialogs/PageControls.h"
#include "Dialogs/ZLevelPageTemplates.h"

namespace {
using namespace PageControls;

constexpr const char* kOffsetDirections[] = {"Inwards", "Outwards", "Both"};

constexpr SPageControl kCombinedGeneral[] = {
    Label("&Resolution:"),
    Edit(6970),
    Label("&Min diameter:"),
    Edit(6985),
};

constexpr SPageControl kOffsetGeneral[] = {
    Label("&Distance:"),   Edit(7013), Label("D&irection:"),    List(7121, kOffsetDirections),
    Label("&Resolution:"), Edit(6970), Label("&Min diameter:"), Edit(6985),
};

constexpr SPageControl kRollGeneral[] = {
    Label("&Roll radii:"),   Edit(7013), Label("Re&solution:"), Edit(6970),
    Label("&Min diameter:"), Edit(6985),
};

constexpr SPageControl kEditableGeneral[] = {
    Label("&A rotation:"),
    Edit(7614),
    Label("&B rotation:"),
    Edit(7615),
    Label("&C rotation:"),
    Edit(7616),
    Check(7617, "&Reverse rotations"),
};

const SPageTemplate kTemplates[] = {
    {kTemplateCombinedBoundariesGeneral, "General", kCombinedGeneral},
    {kTemplateOffsetBoundaryGeneral, "General", kOffsetGeneral},
    {kTemplateRollBoundaryGeneral, "General", kRollGeneral},
    {kTemplateEditableBoundariesGeneral, "General", kEditableGeneral},
};
}  // namespace

std::span<const SPageTemplate> BoundaryPageTemplates()
{
    return kTemplates;
}

CCombinedBoundariesDlg::CCombinedBoundariesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CCombinedBoundariesDlg(database, planKey, kTemplateCombinedBoundariesGeneral)
{
}

CCombinedBoundariesDlg::CCombinedBoundariesDlg(CEntityDatabase& database, CEntityKey planKey,
                                               std::uint32_t generalTemplate)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), generalTemplate, 0)),
      m_thinning(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateThinning, 0))
{
    AddBoundaryPages(*m_general, *m_thinning);
}

CCombinedBoundariesDlg::~CCombinedBoundariesDlg() = default;

COffsetBoundaryDlg::COffsetBoundaryDlg(CEntityDatabase& database, CEntityKey planKey)
    : CCombinedBoundariesDlg(database, planKey, kTemplateOffsetBoundaryGeneral)
{
}

CRollBoundaryDlg::CRollBoundaryDlg(CEntityDatabase& database, CEntityKey planKey)
    : CCombinedBoundariesDlg(database, planKey, kTemplateRollBoundaryGeneral)
{
}

CEditableBoundariesDlg::CEditableBoundariesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_general(std::make_unique<CPlanBasePage>(
                                           GetEvaluator(), kTemplateEditableBoundariesGeneral, 0))
{
    AddShownPage(*m_general);
}

CEditableBoundariesDlg::~CEditableBoundariesDlg() = default;
