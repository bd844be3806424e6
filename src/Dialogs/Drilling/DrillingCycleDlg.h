#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityKey.h"
#include "Dialogs/Drilling/CompositeHoleShapeControls.h"
#include "Dialogs/MachiningBaseDlg.h"

class CDrillingCycleDlg;

// The "Cycle" page of the drilling cycle dialog: the cycle's parameters and
// the composite hole its holes belong to, as a list of parts whose number
// choices fill the two part lists. Part values are kept as doubles.
class CDrillingCycleGeneralPage : public CPlanBasePage
{
public:
    CDrillingCycleGeneralPage(EvaPlan& evaluator, CDrillingCycleDlg& dialog);

    // The window's initialisation: the bound controls, then the shape's
    // table, the part count and the two part lists.
    void PrepareValues(CPlanBaseDlg& dialog) override;
    // The page becoming active or refreshed: with the dialog's refresh flag
    // set the shape is looked up and loaded again first.
    void UpdateControls(bool force) override;
    void ReloadShape();

    CCompositeHoleShapeListCtrl& List() { return m_list; }
    CCompositeHoleShapeImageCtrl& Picture() { return m_picture; }
    std::int32_t PartCount() const { return m_partCount; }
    // The items of "&From start of part:" and "&To end of part:".
    const std::vector<CString>& StartPartItems() const { return m_startItems; }
    const std::vector<CString>& EndPartItems() const { return m_endItems; }

private:
    void LoadShape();

    CDrillingCycleDlg& m_dialog;
    CCompositeHoleShapeListCtrl m_list;
    CCompositeHoleShapeImageCtrl m_picture;
    std::int32_t m_partCount = 1;
    std::vector<CString> m_startItems;
    std::vector<CString> m_endItems;
};

// The plan dialog of the drilling cycle plan: the machining pages for the
// tool of its cycle type, then the "Cycle" page.
class CDrillingCycleDlg : public CMachiningBaseDlg
{
public:
    CDrillingCycleDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CDrillingCycleDlg() override;

    bool OnInitDialog() override;
    // The shape of the first drilling data plan's composite holes plan; none
    // when there is no such plan or shape.
    void FindCompositeHoleShape();
    // The shape's parts, or none without a shape.
    void LoadShapeArrays(SHoleShapeParts& parts) const;

    // The title the technology page gets for the tool kind; empty for the
    // kinds that keep the page's own.
    CString TechnologyPageTitle() const;
    CDrillingCycleGeneralPage& GeneralPage() { return m_page; }
    CEntityKey ShapeKey() const { return m_shapeKey; }
    bool RefreshRequested() const { return m_refresh; }
    void RequestRefresh() { m_refresh = true; }

private:
    CDrillingCycleGeneralPage m_page;
    CEntityKey m_planKey;
    CEntityKey m_shapeKey = kNoEntity;
    bool m_refresh = false;
};

// The tool kind of the dialog for a cycle type: reamer, tap, bore, bore mill,
// else drill.
std::int32_t DrillingCycleToolKind(std::int32_t cycleType);
