/*
 * Connects the loader plan to a file dialog and the closer plan to a dialog with one page. The
 * loader's run goes from the plan's parameters into the file dialog and, on confirmation, back
 * into the plan.
 */
#include "Dialogs/DatabaseLoaderDlg.h"

#include "Dialogs/PlanPages.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/EvaPlan.h"

namespace {
// The file-type codes the loader lists after the documents (code 1): CATIA
// V4 and V5, Parasolid, SolidWorks, STEP, Marlstone and Veldra files.
constexpr std::uint32_t kFileTypeDocuments = 1;
// The order here is the order in which the types are appended, so 19 stands before 17 and 18 on
// purpose of listing, not by number.
constexpr std::uint32_t kLoaderFileTypes[] = {11, 12, 13, 14, 19, 17, 18};

constexpr SPageControl kCloserGeneral[] = {
    {EPageControl::Group, "", 0, false},
    {EPageControl::CheckBox, "&Close application", kParamCloseApplication, false},
};

const SPageTemplate kTemplates[] = {
    {kTemplateDatabaseCloserGeneral, "General", kCloserGeneral},
};
}  // namespace

std::span<const SPageTemplate> DataExchangePageTemplates()
{
    return kTemplates;
}

CDatabaseLoaderFileDlg::CDatabaseLoaderFileDlg(const CString& initialFileName,
                                               bool useMarlstoneReader)
    : CKLVFileDialog(true, initialFileName, false)
{
    SetCheckBox("Use Marlstone Reader", useMarlstoneReader);
}

CDatabaseLoaderDlg::CDatabaseLoaderDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanFileDlg(database, planKey, kFileTypeDocuments, true)
{
    for (const std::uint32_t code : kLoaderFileTypes)
        FileTypes().push_back(code);
}

// The dialog starts from the plan's current file name and reader choice. Only the answer 1 writes
// the check box back, as the text "true" or "false"; with another answer the parameter keeps its
// value, and the caller gets the answer unchanged.
int CDatabaseLoaderDlg::DoModal()
{
    CDatabaseLoaderFileDlg dialog(GetEvaluator().GetStringParameter(kParamFileName),
                                  GetEvaluator().GetBoolParameter(kParamUseMarlstoneReader));
    const int answer = RunFileDialog(dialog);
    if (answer == 1)
        SetParameterValue(kParamUseMarlstoneReader, dialog.UseMarlstoneReader() ? "true" : "false");
    return answer;
}

CDatabaseCloserDlg::CDatabaseCloserDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateDatabaseCloserGeneral, 0))
{
    AddShownPage(*m_general);
}

CDatabaseCloserDlg::~CDatabaseCloserDlg()
{
    // Dropped from the base while the page still exists; the member frees it after this body.
    RemovePage(m_general.get());
}
