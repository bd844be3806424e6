/*
 * Builds the utility plan dialogs by making their own pages over the dialog's evaluator and adding
 * them to the sheet. Plans whose page needs no special behaviour derive from COnePagePlanDlg and
 * supply just a template number; the select, combine and imported passes dialogs hold page classes
 * of their own. In all of them the dialog owns the page while the sheet refers to it, so
 * constructors add the page once it exists and destructors remove it before it is freed.
 */
#include "Dialogs/UtilityPlanDlgs.h"

#include "Dialogs/UtilityPageTemplates.h"

// The base is constructed before m_general, so GetEvaluator() can already be used in the
// initialiser.
COnePagePlanDlg::COnePagePlanDlg(CEntityDatabase& database, CEntityKey planKey,
                                 std::uint32_t templateId)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), templateId, 0))
{
    AddShownPage(*m_general);
}

COnePagePlanDlg::~COnePagePlanDlg()
{
    // Members are destroyed after this body but before the base class. Without the removal the
    // base would still list a page that no longer exists.
    RemovePage(m_general.get());
}

CPlanarPatchDlg::CPlanarPatchDlg(CEntityDatabase& database, CEntityKey planKey)
    : COnePagePlanDlg(database, planKey, kTemplatePlanarPatchGeneral)
{
}

CShaftProfileDlg::CShaftProfileDlg(CEntityDatabase& database, CEntityKey planKey)
    : COnePagePlanDlg(database, planKey, kTemplateShaftProfileGeneral)
{
}

CToolpathSisterToolingDlg::CToolpathSisterToolingDlg(CEntityDatabase& database, CEntityKey planKey)
    : COnePagePlanDlg(database, planKey, kTemplateSisterToolingGeneral)
{
}

CMetaPlanDlg::CMetaPlanDlg(CEntityDatabase& database, CEntityKey planKey)
    : COnePagePlanDlg(database, planKey, kTemplateMetaPlanGeneral)
{
}

CToolpathCheckerDlg::CToolpathCheckerDlg(CEntityDatabase& database, CEntityKey planKey)
    : COnePagePlanDlg(database, planKey, kTemplateToolpathCheckerGeneral)
{
}

CSelectPlanGeneralPage::CSelectPlanGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateSelectPlanGeneral, 0)
{
}

void CSelectPlanGeneralPage::PrepareValues(CPlanBaseDlg& dialog)
{
    // Made first, so the window is there should the base call lead to UpdateControls, which shows
    // a colour in it.
    m_colour.CreateWindow();
    CPlanBasePage::PrepareValues(dialog);
}

void CSelectPlanGeneralPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    // The colour is read from the evaluator on each update, whatever force says, because no
    // control reports a change of its components.
    m_colour.ShowColour(SelectionColourValue(GetEvaluator()));
}

CSelectPlanDlg::CSelectPlanDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CSelectPlanGeneralPage>(GetEvaluator()))
{
    AddShownPage(*m_general);
}

CSelectPlanDlg::~CSelectPlanDlg()
{
    RemovePage(m_general.get());
}

CCombineToolpathsDlg::CCombineToolpathsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_inputs(std::make_unique<CPlanInputListPage>(
                                           GetEvaluator(), kInputListCombineToolpaths, false))
{
    AddShownPage(*m_inputs);
}

CCombineToolpathsDlg::~CCombineToolpathsDlg()
{
    RemovePage(m_inputs.get());
}

bool CCombineToolpathsDlg::OnInitDialog()
{
    // The pointer is used without a test, so the page must have its order control before this
    // call. Owner and column are set before any entity is loaded.
    CPlanInputOrderCtrl& order = *m_inputs->OrderControl();
    order.SetOwner(this);
    order.InsertColumns();
    // A dialog opened before its input is chosen lists nothing rather than
    // failing on the missing plan.
    if (InputEntityKey(GetEvaluator(), kInputListCombineToolpaths) != kNoEntity)
        order.LoadInputEntities();
    // Runs with or without an input, after the list is filled, so the pages are prepared in both
    // cases.
    PreparePages();
    return true;
}

// The page keeps a reference to the database, which must therefore outlive it.
CImportedPassesGeneralPage::CImportedPassesGeneralPage(EvaPlan& evaluator,
                                                       CEntityDatabase& database)
    : CPlanBasePage(evaluator, kTemplateImportedPassesGeneral, 0), m_database(database)
{
}

CImportedPassesDlg::CImportedPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_general(std::make_unique<CImportedPassesGeneralPage>(GetEvaluator(), database))
{
    AddStandardPages();
    AddShownPage(*m_general);
}

CImportedPassesDlg::~CImportedPassesDlg()
{
    RemovePage(m_general.get());
}
