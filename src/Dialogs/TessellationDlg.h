#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Cxyz.h"
#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

// The five values of one work-plane step: its kind and four values.
using WorkPlaneStepValues = std::array<double, 5>;

// The page listing the steps of a plan's work plane, one row per step in
// step order, and the commands that add, change and clear steps. Every
// command rewrites "Workplane" and "WorkplaneFormulae" together, five values
// per step, through the dialog that prepared the page; a command before the
// page was prepared changes nothing and answers false. The formulae are
// evaluated as the transformation plans evaluate them: one restricted
// expression each.
// The library has no windows: the list and the buttons' states are data.
class CTessellationWorkPlanePage : public CPlanBasePage
{
public:
    CTessellationWorkPlanePage(EvaPlan& evaluator, std::uint32_t templateId);

    // One column with an empty title, then the list and the buttons.
    void OnInitDialog();
    void PrepareValues(CPlanBaseDlg& dialog) override;
    void RefreshControls() override;
    // The rows anew from "WorkplaneFormulae"; a formula that does not
    // evaluate leaves the list empty with the reason in ListError.
    void RefreshList();
    // "&Edit..." needs a selected row, "&Clear All" a row.
    void UpdateButtons();
    // No steps: "[r: ]" and "[s: ]".
    void Reset();

    // Selects one row (-1 for none); false for a row the list lacks.
    bool SelectRow(int row);
    int SelectedRow() const { return m_selected; }

    // Rotation by degrees about an axis, scaling and mirroring about a
    // point: a point other than the origin adds the translations to and
    // from it around the step.
    bool AddRotation(double degrees, const Cxyz<double>& axis, const Cxyz<double>& about);
    bool AddTranslation(const Cxyz<double>& offset);
    bool AddScale(const Cxyz<double>& factors, const Cxyz<double>& about);
    bool AddMirror(const Cxyz<double>& normal, const Cxyz<double>& about);
    // Replaces the selected step's five formulae by the values.
    bool EditSelectedStep(const WorkPlaneStepValues& values);
    void ClearAll() { Reset(); }

    const CKLVListCtrl& List() const { return m_list; }
    bool IsEditEnabled() const { return m_editEnabled; }
    bool IsClearAllEnabled() const { return m_clearEnabled; }
    const CString& ListError() const { return m_error; }

private:
    // The current formulae, or false when they cannot be read.
    bool CurrentFormulae(std::vector<CString>& formulae);
    bool AppendSteps(const std::vector<WorkPlaneStepValues>& steps);
    // Both parameters from the formulae: false, nothing written, when one
    // does not evaluate.
    bool WriteFormulae(const std::vector<CString>& formulae);

    CKLVListCtrl m_list;
    int m_selected = -1;
    bool m_editEnabled = false;
    bool m_clearEnabled = false;
    CString m_error;
};

// The dialog of the surface (5156) and curve (5190) tessellation plans: the
// "General" page of tolerances, trimming and surface edits, then the
// work-plane page. Threads as CPlanBaseDlg.
class CTessellationDlg : public CPlanBaseDlg
{
public:
    CTessellationDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CTessellationDlg() override;

    // The pages are prepared; the note on surfaces tessellated to different
    // tolerances shows when "RedoTriangulation" is on and a "Surfaces" plan
    // with "SurfaceIndices" is named.
    void OnInitDialog();
    // Confirmed runs end with OnOK.
    int DoModal() override;
    // Without re-triangulation and without any text calling the cursor or
    // model extents ("cx()" ... "Mz()"), the plan keeps no "Surfaces".
    void OnOK();

    bool IsDifferentTolerancesNoteShown() const { return m_noteShown; }
    CPlanBasePage& GeneralPage() { return *m_general; }
    CTessellationWorkPlanePage& WorkPlanePage() { return *m_workPlane; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CTessellationWorkPlanePage> m_workPlane;
    bool m_initialised = false;
    bool m_noteShown = false;
};

// The dialog of the work-plane transformation plans (5197-5200, 5206): the
// work-plane page with the repeat count, and the rotate, translate, scale
// and mirror step dialogs as pages over the plan's step parameters (7712 to
// 7759), whose commands add the step those parameters describe.
class CWorkPlaneDlg : public CPlanBaseDlg
{
public:
    enum EStep
    {
        kRotate,
        kTranslate,
        kScale,
        kMirror
    };

    CWorkPlaneDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CWorkPlaneDlg() override;

    void OnInitDialog();
    // The step dialog of a command; not one of the sheet's pages.
    CPlanBasePage& StepPage(EStep step) { return *m_stepPages[step]; }
    // The step dialog answered OK: its page hands its values over, then the
    // step they describe is added. False when the page refuses its values.
    bool OnStep(EStep step);

    CTessellationWorkPlanePage& WorkPlanePage() { return *m_workPlane; }

private:
    std::unique_ptr<CTessellationWorkPlanePage> m_workPlane;
    std::array<std::unique_ptr<CPlanBasePage>, 4> m_stepPages;
};
