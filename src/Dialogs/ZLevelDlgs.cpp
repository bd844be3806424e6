/*
 * Assembles the five Z-level machining dialogs from lists of template numbers and runs an extra
 * check when three of them are confirmed. A derived constructor passes its main and advanced lists
 * to AddPages, which makes the pages, keeps them in m_pages and adds them to the sheet around the
 * standard ones. The area clearance, core roughing and zig-zag dialogs route DoModal through
 * DoModalCheckingStepIn, which may hide a page beforehand and may turn a confirmation into a
 * cancel afterwards.
 */
#include "Dialogs/ZLevelDlgs.h"

#include "plans/Framework/UserInterfaceService.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/LinkingPageTemplates.h"
#include "Dialogs/MachiningPassesGeneralPage.h"
#include "Dialogs/ZLevelPageTemplates.h"
#include "plans/Framework/EvaPlan.h"

namespace {
// These numbers are read from the evaluator, and three also appear as controls in the Z-level page
// templates: 7096 as the adaptive stepdown switch, 7100 as the profile step-in and 6802 as the
// first of the two offsets.
constexpr std::int32_t kParamEnableTrimToSurfaces = 6990;
constexpr std::int32_t kParamAdaptiveStepdown = 7096;
constexpr std::int32_t kParamAdaptiveStepDownDiff = 7100;
constexpr std::int32_t kParamMinOffset = 6802;

// The message box of the step-in question: Yes and No with the question
// icon, Yes preselected.
constexpr int kMessageBoxYesNo = 0x4;
constexpr int kMessageBoxIconQuestion = 0x20;

// The order of a list is the order in which its pages are made and added. Of the five dialogs,
// this one alone lists the rest passes and boundary trimming pages.
constexpr std::uint32_t kWaterlineMain[] = {kTemplateWaterlinePasses, kTemplateAdaptiveStepdown,
                                            kTemplateProfileSmoothing, kTemplateLinkingShaftProfile,
                                            kTemplateRestPasses};
constexpr std::uint32_t kWaterlineAdvanced[] = {
    kTemplateUndercutRemoval, kTemplateInflexions, kTemplateVoronoiWeave,
    kTemplateSmoothingOffset, kTemplateThinning,   kTemplateBoundaryTrimming};
constexpr std::uint32_t kAreaClearanceMain[] = {
    kTemplateAreaClearancePasses, kTemplateAdaptiveStepdown, kTemplateOffsetSmoothing,
    kTemplateAntiVibration,       kTemplateEditPasses,       kTemplateLinkingShaftProfile};
// Differs from the area clearance list only in its first page.
constexpr std::uint32_t kCoreRoughingMain[] = {
    kTemplateCoreRoughingPasses, kTemplateAdaptiveStepdown, kTemplateOffsetSmoothing,
    kTemplateAntiVibration,      kTemplateEditPasses,       kTemplateLinkingShaftProfile};
constexpr std::uint32_t kHorizontalAreaMain[] = {kTemplateHorizontalAreaPasses,
                                                 kTemplateOffsetSmoothing, kTemplateAntiVibration,
                                                 kTemplateLinkingShaftProfile};
constexpr std::uint32_t kHorizontalAreaAdvanced[] = {kTemplateThinning};
constexpr std::uint32_t kZigZagMain[] = {kTemplateZigZagRoughingPasses, kTemplateAdaptiveStepdown,
                                         kTemplateOffsetSmoothing, kTemplateEditPasses,
                                         kTemplateLinkingShaftProfile};
// The advanced pages of the area clearance, core roughing and zig-zag
// dialogs.
constexpr std::uint32_t kProfileAdvanced[] = {kTemplateUndercutRemoval, kTemplateInflexions,
                                              kTemplateVoronoiWeave, kTemplateSmoothingOffset,
                                              kTemplateThinning};
}  // namespace

// No pages are made here; a derived constructor must call AddPages in its body.
CZLevelPlanDlg::CZLevelPlanDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter)
{
}

CZLevelPlanDlg::~CZLevelPlanDlg()
{
    // Popping from the back destroys the newest page first, an order that the vector's own
    // destructor does not promise.
    while (!m_pages.empty())
        m_pages.pop_back();
}

void CZLevelPlanDlg::AddPages(std::span<const std::uint32_t> main,
                              std::span<const std::uint32_t> advanced, bool generalFirst)
{
    for (const std::uint32_t id : main) {
        // m_pages is empty only for the first main page, so at most that one becomes a general
        // page. This relies on AddPages being called once per dialog.
        if (generalFirst && m_pages.empty())
            m_pages.push_back(std::make_unique<CMachiningPassesGeneralPage>(GetEvaluator(), id));
        else
            m_pages.push_back(std::make_unique<CPlanBasePage>(GetEvaluator(), id, 0));
        // The plain pointers stay good when m_pages grows, because growth moves the owning
        // pointers and not the pages.
        m_main.push_back(m_pages.back().get());
    }
    for (const std::uint32_t id : advanced) {
        m_pages.push_back(std::make_unique<CPlanBasePage>(GetEvaluator(), id, 0));
        m_advanced.push_back(m_pages.back().get());
    }
    // Standard pages go in after the kind's pages are made but before they are added, which puts
    // them first in the sheet.
    AddStandardPages();
    for (CPlanBasePage* page : m_main)
        AddShownPage(*page);
    for (CPlanBasePage* page : m_advanced)
        AddSecondPage(*page);
}

// The waterline and horizontal area dialogs do not come through here, and their lists hold no
// "Edit Passes" page. Result 2 stands for cancel throughout.
int CZLevelPlanDlg::DoModalCheckingStepIn()
{
    EvaPlan& evaluator = GetEvaluator();
    // Removal takes the page off the sheet only: m_pages still owns it and MainPages() still lists
    // it, so the loop over m_main is not disturbed.
    if (!evaluator.GetBoolParameter(kParamEnableTrimToSurfaces))
        for (CPlanBasePage* page : m_main)
            if (page->GetTemplateId() == kTemplateEditPasses)
                RemovePage(page);
    // The qualified name is needed: the derived DoModal overrides call this function, so a virtual
    // call would recurse without end.
    const int result = CMachiningBaseDlg::DoModal();
    if (result == 2)
        return 2;
    // The step-in matters only with adaptive stepdown on. The parameters are read after the sheet
    // closes, so the values the evaluator holds then are judged: a step-in of 2.0 against an
    // offset of 2.0 asks, 2.1 does not.
    if (!evaluator.GetBoolParameter(kParamAdaptiveStepdown))
        return result;
    // Equal values ask too: the step-in must exceed the minimum offset.
    if (evaluator.GetRealParameter(kParamAdaptiveStepDownDiff) >
        evaluator.GetRealParameter(kParamMinOffset))
        return result;
    const int answer =
        UserInterfaceService().MessageBox(&GetDatabase(), MessageText(kMsgStepInBelowMinOffset),
                                          kMessageBoxYesNo | kMessageBoxIconQuestion);
    // Any answer other than Yes ends in the log entry and the cancel.
    if (answer == kMessageBoxYes)
        return result;
    CLogFilePtr(kLogError, &GetDatabase())
        .AppendString(MessageText(kMsgStepInBelowMinOffsetAborted));
    return 2;
}

CWaterlinePassesDlg::CWaterlinePassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CZLevelPlanDlg(database, planKey)
{
    // The true makes the passes page, first in the list, a CMachiningPassesGeneralPage; with false
    // it would be a plain CPlanBasePage like the rest.
    AddPages(kWaterlineMain, kWaterlineAdvanced, true);
}

CAreaClearancePassesDlg::CAreaClearancePassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CZLevelPlanDlg(database, planKey)
{
    AddPages(kAreaClearanceMain, kProfileAdvanced, false);
}

int CAreaClearancePassesDlg::DoModal()
{
    return DoModalCheckingStepIn();
}

CCoreRoughingPassesDlg::CCoreRoughingPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CZLevelPlanDlg(database, planKey)
{
    AddPages(kCoreRoughingMain, kProfileAdvanced, false);
}

int CCoreRoughingPassesDlg::DoModal()
{
    return DoModalCheckingStepIn();
}

CHorizontalAreaPassesDlg::CHorizontalAreaPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CZLevelPlanDlg(database, planKey)
{
    AddPages(kHorizontalAreaMain, kHorizontalAreaAdvanced, true);
}

CZigZagRoughingPassesDlg::CZigZagRoughingPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CZLevelPlanDlg(database, planKey)
{
    AddPages(kZigZagMain, kProfileAdvanced, false);
}

int CZigZagRoughingPassesDlg::DoModal()
{
    return DoModalCheckingStepIn();
}
