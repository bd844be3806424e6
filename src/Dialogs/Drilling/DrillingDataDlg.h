#pragma once
#include <cstdint>

#include "Core/EntityKey.h"
#include "Dialogs/Drilling/CompositeHoleShapeControls.h"
#include "Dialogs/PlanBaseDlg.h"

class CDrillingDataDlg;

// The one page of the drilling data dialog: the tool axis, the point sources
// and the composite hole shape to drill as a table of parts. Part values are
// kept as doubles from the shape to the table and back.
class CDrillingDataGeneralPage : public CPlanBasePage
{
public:
    explicit CDrillingDataGeneralPage(EvaPlan& evaluator);

    // The window's initialisation: the bound controls take the dialog's
    // texts, the table takes the shape of the plan's composite holes plan.
    void PrepareValues(CPlanBaseDlg& dialog) override;
    // The page becoming active or refreshed: a plan that opened with a shape
    // and now names another reloads the table.
    void UpdateControls(bool force) override;
    // Apply: false, the sheet staying open, while the parts are no shape.
    bool OnApply(CPlanBaseDlg& dialog) override;
    // The file edit's browse: the chosen points file becomes the typed text
    // of "DrillingFilename" as a macro string literal; false when cancelled.
    bool BrowsePointsFile(CPlanBaseDlg& dialog);

    CCompositeHoleShapeListCtrl& List() { return m_list; }
    CCompositeHoleShapeImageCtrl& Picture() { return m_picture; }
    CEntityKey RememberedHoleShape() const { return m_holeShape; }
    void SetRememberedHoleShape(CEntityKey key) { m_holeShape = key; }
    const double* DisplayedRotations() const { return m_rotations; }

private:
    void LoadTable();
    void ReloadTable();

    CCompositeHoleShapeListCtrl m_list;
    CCompositeHoleShapeImageCtrl m_picture;
    double m_rotations[3] = {0, 0, 0};
    CEntityKey m_holeShape = kNoEntity;
};

// The plan dialog of the drilling data plan. Confirmed, its table becomes
// the shared composite hole shape of those parts, held by a composite holes
// plan that the plan then names as "DrillingHoleShape".
class CDrillingDataDlg : public CPlanBaseDlg
{
public:
    CDrillingDataDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CDrillingDataDlg() override;

    // The sheet's run, then OnSheetClosed with its result, which is answered.
    int DoModal() override;
    // What ends the modal run: with OK (1) the shape and its plan are looked
    // up or made and bound; any other result changes nothing.
    void OnSheetClosed(int result);
    void OnInitDialog();

    CDrillingDataGeneralPage& GeneralPage() { return m_page; }

private:
    CDrillingDataGeneralPage m_page;
    bool m_initialised = false;
};

// The composite holes plan that holds the shape: one that a drilling data
// plan of the database already names and whose first shape it is, else a new
// one holding only that shape. In place of the shell's graphics frame, which
// the library has not. The dialog's thread.
CEntityKey FindOrCreateHoleShapePlan(CEntityDatabase& database, EvaPlan& evaluator,
                                     CEntityKey shapeKey);
