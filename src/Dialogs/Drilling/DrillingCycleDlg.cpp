/*
 * Runs the dialog of a drilling cycle plan and its page for the composite hole the cycle works on.
 * The dialog follows keys from the cycle plan to a shape and keeps only the shape's key; the page
 * asks the dialog for the parts and fills its list, part choices and picture from them. The shape
 * must therefore be found before the page loads it, and again after a refresh request.
 */
#include "Dialogs/Drilling/DrillingCycleDlg.h"

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/Drilling/DrillingDialogMessages.h"
#include "Dialogs/Drilling/DrillingPageTemplates.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
constexpr std::int32_t kParamCycleType = 7548;
constexpr std::int32_t kParamNumberParts = 7701;
constexpr std::int32_t kParamPlansIn = 7547;
constexpr std::int32_t kListOfCyclePage = 0;
constexpr std::int32_t kPictureOfCyclePage = 0;

// Opens an evaluator of its own because the base class needs the tool kind before the dialog's
// evaluator exists. A type that stays 0 leads to tool kind 2.
std::int32_t CycleTypeOf(CEntityDatabase& database, CEntityKey planKey)
{
    EvaPlan evaluator(database, planKey, EvaPlan::SInteractive{});
    int type = 0;
    evaluator.TryGetIntParameter(kParamCycleType, type);
    return type;
}
}  // namespace

std::int32_t DrillingCycleToolKind(std::int32_t cycleType)
{
    switch (cycleType) {
    case 3:
        return 3;
    case 4:
    case 5:
        return 4;
    case 6:
    case 7:
        return 5;
    case 8:
        return 6;
    default:
        return 2;
    }
}

CDrillingCycleGeneralPage::CDrillingCycleGeneralPage(EvaPlan& evaluator, CDrillingCycleDlg& dialog)
    : CPlanBasePage(evaluator, kTemplateDrillingCycleGeneralPage, 0), m_dialog(dialog),
      m_list(kListOfCyclePage), m_picture(evaluator, kPictureOfCyclePage)
{
}

void CDrillingCycleGeneralPage::LoadShape()
{
    m_dialog.LoadShapeArrays(m_list.Parts());
    // A plan whose holes have no shape shows the one empty part.
    m_partCount = std::max<std::int32_t>(1, static_cast<std::int32_t>(m_list.Parts().Count()));
    m_list.DeleteAllItems();
    // FillRows turns an empty shape into one part of zeros, which agrees with the count of 1 taken
    // above.
    m_list.FillRows();
    m_list.SetOwner(this);
    const CString count = FormatInt(m_partCount);
    m_dialog.InitParameterValue(kParamNumberParts, count);
    m_startItems.clear();
    // The end list has a blank choice in front, so its indexes run one ahead of the start list:
    // three parts give 1, 2, 3 and blank, 1, 2, 3.
    m_endItems = {" "};
    for (std::int32_t k = 1; k <= m_partCount; ++k) {
        m_startItems.push_back(FormatInt(k));
        m_endItems.push_back(FormatInt(k));
    }
}

void CDrillingCycleGeneralPage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    LoadShape();
}

void CDrillingCycleGeneralPage::ReloadShape()
{
    m_dialog.FindCompositeHoleShape();
    LoadShape();
    m_list.SetSelection(-1);
    m_picture.Fit(m_list.Parts());
}

void CDrillingCycleGeneralPage::UpdateControls(bool force)
{
    // ReloadShape clears the request through FindCompositeHoleShape, so one request reloads once.
    if (m_dialog.RefreshRequested())
        ReloadShape();
    m_picture.Fit(m_list.Parts());
    m_picture.Draw();
    CPlanBasePage::UpdateControls(force);
}

// The page receives a reference to a dialog whose later members are not yet set, so its
// constructor may store the reference but must not call back through it.
CDrillingCycleDlg::CDrillingCycleDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses,
                        DrillingCycleToolKind(CycleTypeOf(database, planKey))),
      m_page(GetEvaluator(), *this), m_planKey(planKey)
{
    // The cycle's drops need fine settings of their own; they are where a
    // new plan starts, and the user's own values stay.
    InitParameterValue(MachParam::OverThickness, "0.001");
    InitParameterValue(MachParam::DefragmentThickness, "0.1");
    InitParameterValue(MachParam::MachWeaveResolution, "0.1");
    AddStandardPages();
    AddShownPage(m_page);
}

CDrillingCycleDlg::~CDrillingCycleDlg()
{
    // The page is a member and is destroyed before the base class, so it is taken out of the
    // dialog first.
    RemovePage(&m_page);
}

CString CDrillingCycleDlg::TechnologyPageTitle() const
{
    switch (GetToolKind()) {
    case 2:
        return MessageText(kMsgDrillTechnologyTitle);
    case 3:
        return MessageText(kMsgReamerTechnologyTitle);
    case 4:
        return MessageText(kMsgTapTechnologyTitle);
    case 5:
        return MessageText(kMsgBoreTechnologyTitle);
    // Kind 6, which comes from cycle type 8, ends here.
    default:
        return {};
    }
}

bool CDrillingCycleDlg::OnInitDialog()
{
    FindCompositeHoleShape();
    return CMachiningBaseDlg::OnInitDialog();
}

// Goes from the plans-in parameter to the plan of plans, takes the first member of its list, reads
// that plan's hole shape parameter and ends at the first shape; later members are ignored. The key
// is reset at the start, so each early return leaves no shape.
void CDrillingCycleDlg::FindCompositeHoleShape()
{
    m_refresh = false;
    m_shapeKey = kNoEntity;
    CEntityKey plans = kNoEntity;
    GetEvaluator().TryGetEntityKeyParameter(kParamPlansIn, plans);
    if (plans == kNoEntity)
        return;
    EntityList members(false);
    {
        CEntityHolderR<CPlanOfPlans> planOfPlans(&GetDatabase(), plans);
        planOfPlans->AddOwnKey(members);
    }
    if (members.IsEmpty())
        return;
    CEntityKey holesPlan = kNoEntity;
    {
        EvaPlan first(GetDatabase(), members.Elements().front(), EvaPlan::SInteractive{});
        first.TryGetEntityKeyParameter(kParamDrillingHoleShape, holesPlan);
    }
    m_shapeKey = FirstHoleShapeOfPlan(GetDatabase(), holesPlan);
}

void CDrillingCycleDlg::LoadShapeArrays(SHoleShapeParts& parts) const
{
    // Clearing first means that a missing shape gives no parts, not those of the previous load.
    parts.Clear();
    if (m_shapeKey == kNoEntity)
        return;
    CEntityHolderR<CCompositeHoleShape> shape(&GetDatabase(), m_shapeKey);
    parts.lengths = shape->lengths;
    parts.startDiameters = shape->topDiameters;
    parts.endDiameters = shape->bottomDiameters;
}
