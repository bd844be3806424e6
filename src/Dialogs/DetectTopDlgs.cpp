/*
 * Gives four plan kinds the same dialog with one page: each class passes just its own template
 * number to the shared base, which makes, owns and shows the page.
 */
#include "Dialogs/DetectTopDlgs.h"

CDetectTopDlgBase::CDetectTopDlgBase(CEntityDatabase& database, CEntityKey planKey,
                                     std::uint32_t templateId)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), templateId, 0))
{
    // The base class receives a reference while the member keeps ownership, so the page has to
    // exist before this call.
    AddShownPage(*m_general);
}

CDetectTopDlgBase::~CDetectTopDlgBase() = default;

CDetectTopEntitiesDlg::CDetectTopEntitiesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CDetectTopDlgBase(database, planKey, kTemplateDetectTopEntitiesGeneral)
{
}

CDetectTopSurfacesDlg::CDetectTopSurfacesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CDetectTopDlgBase(database, planKey, kTemplateDetectTopSurfacesGeneral)
{
}

CDetectTopCurvesDlg::CDetectTopCurvesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CDetectTopDlgBase(database, planKey, kTemplateDetectTopCurvesGeneral)
{
}

CDetectTopPointsDlg::CDetectTopPointsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CDetectTopDlgBase(database, planKey, kTemplateDetectTopPointsGeneral)
{
}
