#pragma once
#include <cstdint>
#include <memory>

#include "Dialogs/KLVColorButton.h"
#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PostProcessorDlg.h"

// A plan dialog with one page of its own on a template, shown after the
// plan dialog's pages; the page goes before the dialog. Threads as
// CPlanBaseDlg.
class COnePagePlanDlg : public CPlanBaseDlg
{
public:
    ~COnePagePlanDlg() override;

    CPlanBasePage& GeneralPage() { return *m_general; }

protected:
    COnePagePlanDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t templateId);

private:
    std::unique_ptr<CPlanBasePage> m_general;
};

// The planar patch plan's dialog (kind 5180): the height; the other
// parameters are on the advanced page.
class CPlanarPatchDlg : public COnePagePlanDlg
{
public:
    CPlanarPatchDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The shaft profile plan's dialog (kind 5134): tolerance, slice height and
// the shaft diameters.
class CShaftProfileDlg : public COnePagePlanDlg
{
public:
    CShaftProfileDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The sister tooling plan's dialog (kind 5207).
class CToolpathSisterToolingDlg : public COnePagePlanDlg
{
public:
    CToolpathSisterToolingDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The meta plan's dialog (kind 5158): output id, operation and indices.
class CMetaPlanDlg : public COnePagePlanDlg
{
public:
    CMetaPlanDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The toolpath checker plan's dialog (kind 5247); the checked plan is
// chosen on the inputs page.
class CToolpathCheckerDlg : public COnePagePlanDlg
{
public:
    CToolpathCheckerDlg(CEntityDatabase& database, CEntityKey planKey);
};

// The select plan's page: the level and colour switches, the levels, and a
// colour button whose swatch follows the colour components, which have no
// controls of their own.
class CSelectPlanGeneralPage : public CPlanBasePage
{
public:
    explicit CSelectPlanGeneralPage(EvaPlan& evaluator);

    // Showing the page makes the button's window.
    void PrepareValues(CPlanBaseDlg& dialog) override;
    // The controls, then the swatch.
    void UpdateControls(bool force) override;

    const CKLVColorButton& ColourButton() const { return m_colour; }

private:
    CKLVColorButton m_colour;
};

// The select plan's dialog (kind 5212).
class CSelectPlanDlg : public CPlanBaseDlg
{
public:
    CSelectPlanDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CSelectPlanDlg() override;

    CSelectPlanGeneralPage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CSelectPlanGeneralPage> m_general;
};

// The combine toolpaths plan's dialog (kind 5234): one page listing the
// plans of "CombineToolpathsIn", in the order the user gives them.
class CCombineToolpathsDlg : public CPlanBaseDlg
{
public:
    CCombineToolpathsDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CCombineToolpathsDlg() override;

    // The order control takes the dialog as its owner and its column, and
    // the members of the input once it names a plan; then the pages show.
    bool OnInitDialog();

    CPlanInputListPage& InputListPage() { return *m_inputs; }

private:
    std::unique_ptr<CPlanInputListPage> m_inputs;
};

// The imported passes plan's page: file name, constant Z levels and the
// ordering switches, over the database the file is read into.
class CImportedPassesGeneralPage : public CPlanBasePage
{
public:
    CImportedPassesGeneralPage(EvaPlan& evaluator, CEntityDatabase& database);
    CEntityDatabase& GetDatabase() const { return m_database; }

private:
    CEntityDatabase& m_database;
};

// The imported passes plan's dialog (kind 5236): the machining dialog's tool
// pages, then "General".
class CImportedPassesDlg : public CMachiningBaseDlg
{
public:
    CImportedPassesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CImportedPassesDlg() override;

    CImportedPassesGeneralPage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CImportedPassesGeneralPage> m_general;
};
