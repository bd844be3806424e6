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

// Rows X, Y and Z under the heads: low, high, centre and length.
constexpr SPageControl kBoundingBoxGeneral[] = {
    Label("Center"), Label("Length"),
    Label("&X:"),    Edit(6835),
    Edit(6836),      Edit(7420),
    Edit(7014),      Label("&Y:"),
    Edit(6837),      Edit(6838),
    Edit(7421),      Edit(7016),
    Label("&Z:"),    Edit(6839),
    Edit(6840),      Edit(7422),
    Edit(7017),      Label("&Offset:"),
    Edit(7013),      Label("&A Rotation:"),
    Edit(7614),      Label("&B Rotation:"),
    Edit(7615),      Label("&C Rotation:"),
    Edit(7616),      Check(7617, "&Reverse rotations"),
};

constexpr SPageControl kSilhouetteGeneral[] = {
    Label("&Min diameter:"), Edit(6985), Label("A&perture:"), Edit(6846),
    Label("&Resolution:"),   Edit(6970),
};

const SPageTemplate kTemplates[] = {
    {kTemplateCombinedBoundariesGeneral, "General", kCombinedGeneral},
    {kTemplateOffsetBoundaryGeneral, "General", kOffsetGeneral},
    {kTemplateRollBoundaryGeneral, "General", kRollGeneral},
    {kTemplateEditableBoundariesGeneral, "General", kEditableGeneral},
    {kTemplateBoundingBoxGeneral, "General", kBoundingBoxGeneral},
    {kTemplateSilhouetteGeneral, "General", kSilhouetteGeneral},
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

CBoundingBoxDlg::CBoundingBoxDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateBoundingBoxGeneral, 0))
{
    AddShownPage(*m_general);
}

CBoundingBoxDlg::~CBoundingBoxDlg() = default;

CSilhouetteBoundaryDlg::CSilhouetteBoundaryDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateSilhouetteGeneral, 0)),
      m_thinning(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateThinning, 0))
{
    AddBoundaryPages(*m_general, *m_thinning);
}

CSilhouetteBoundaryDlg::~CSilhouetteBoundaryDlg() = default;
