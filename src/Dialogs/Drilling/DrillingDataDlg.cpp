/*
 * Runs the dialog of a drilling data plan, where the parts of a composite hole are kept in a list.
 * The page reads the parts from the hole shape plan its evaluator names and checks them on apply.
 * Changed parts are not written back into that shape: on confirmation the dialog looks up the
 * shape for them, finds or creates a plan holding it, and makes that plan the input. OnInitDialog
 * has to run before the page is applied, which DoModal sees to.
 */
#include "Dialogs/Drilling/DrillingDataDlg.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/Drilling/DrillingPageTemplates.h"
#include "Dialogs/KLVFileDialog.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Macro/MacroFileLookup.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"

namespace {
constexpr std::int32_t kPictureOfDrillingDataPage = 1;
constexpr std::int32_t kListOfDrillingDataPage = 1;

CEntityKey HoleShapePlanOf(EvaPlan& evaluator)
{
    CEntityKey key = kNoEntity;
    evaluator.TryGetEntityKeyParameter(kParamDrillingHoleShape, key);
    return key;
}

// The parts of the first shape of the composite holes plan; none for a plan
// whose collection holds no shape.
void ReadShapeParts(CEntityDatabase& database, CEntityKey holesPlan, SHoleShapeParts& parts)
{
    // Each early return below then leaves an empty table, not the parts of the plan shown before.
    parts.Clear();
    if (holesPlan == kNoEntity)
        return;
    const CEntityKey shapeKey = FirstHoleShapeOfPlan(database, holesPlan);
    if (shapeKey == kNoEntity)
        return;
    CEntityHolderR<CCompositeHoleShape> shape(&database, shapeKey);
    parts.lengths = shape->lengths;
    parts.startDiameters = shape->topDiameters;
    parts.endDiameters = shape->bottomDiameters;
}
}  // namespace

CDrillingDataGeneralPage::CDrillingDataGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateDrillingDataGeneral, 0), m_list(kListOfDrillingDataPage),
      m_picture(evaluator, kPictureOfDrillingDataPage)
{
    m_rotations[0] = evaluator.GetRealParameter(kParamDisplayARotation);
    m_rotations[1] = evaluator.GetRealParameter(kParamDisplayBRotation);
    m_rotations[2] = evaluator.GetRealParameter(kParamDisplayCRotation);
    m_list.SetOwner(this);
}

void CDrillingDataGeneralPage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    LoadTable();
    m_list.DeleteAllItems();
    m_list.FillRows();
}

void CDrillingDataGeneralPage::LoadTable()
{
    CEntityDatabase& database = *GetEvaluator().GetDatabase();
    ReadShapeParts(database, HoleShapePlanOf(GetEvaluator()), m_list.Parts());
}

// FillRows appends, so the old rows go first. The selection is dropped because its row may not
// exist in the new table.
void CDrillingDataGeneralPage::ReloadTable()
{
    LoadTable();
    m_list.DeleteAllItems();
    m_list.FillRows();
    m_list.SetSelection(-1);
    m_picture.Fit(m_list.Parts());
}

void CDrillingDataGeneralPage::UpdateControls(bool force)
{
    const CEntityKey current = HoleShapePlanOf(GetEvaluator());
    // Reloads only when the plan itself has changed; a plain refresh must not overwrite parts
    // edited in the list.
    if (m_holeShape != kNoEntity && m_holeShape != current) {
        ReloadTable();
        m_holeShape = current;
    }
    m_picture.Fit(m_list.Parts());
    m_picture.Draw();
    CPlanBasePage::UpdateControls(force);
}

bool CDrillingDataGeneralPage::OnApply(CPlanBaseDlg& dialog)
{
    // Refused parts stop the apply before the base class handles it, and DoModal then ends with 2.
    if (!m_list.ValidateShape(&dialog.GetDatabase()))
        return false;
    return CPlanBasePage::OnApply(dialog);
}

bool CDrillingDataGeneralPage::BrowsePointsFile(CPlanBaseDlg& dialog)
{
    CKLVFileDialog chooser(true, ShownText(kParamDrillingFilename), false);
    chooser.SetUseFileTypes(false);
    chooser.SetFilters({{"Text documents (*.txt)", "*.txt"}}, "txt");
    if (chooser.DoModal() != 1)
        return false;
    // The edit stores the path as the macro string it is.
    EditText(kParamDrillingFilename, chooser.GetPathName());
    // The new path is committed before the refresh, so that the page is refreshed with the value
    // already stored.
    CommitValues(dialog);
    dialog.RefreshActivePage();
    return true;
}

CDrillingDataDlg::CDrillingDataDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_page(GetEvaluator())
{
    AddShownPage(m_page);
}

CDrillingDataDlg::~CDrillingDataDlg()
{
    // As a member the page is destroyed before the base class, which must not keep hold of it.
    RemovePage(&m_page);
}

void CDrillingDataDlg::OnInitDialog()
{
    m_initialised = true;
    // Remembered at the start, so the first update finds no change of plan and does not load the
    // parts a second time.
    m_page.SetRememberedHoleShape(HoleShapePlanOf(GetEvaluator()));
    PreparePages();
}

int CDrillingDataDlg::DoModal()
{
    // A sheet already shown keeps what was edited on it.
    if (!m_initialised)
        OnInitDialog();
    // Without a window the sheet is confirmed as it stands, unless its page
    // refuses the parts.
    const int result = m_page.OnApply(*this) ? 1 : 2;
    OnSheetClosed(result);
    return result;
}

void CDrillingDataDlg::OnSheetClosed(int result)
{
    if (result != 1)
        return;
    const SHoleShapeParts& parts = m_page.List().Parts();
    const CEntityKey shape = GetDatabase().FindCompositeHoleShape(
        HoleShapeKey(parts.lengths, parts.startDiameters, parts.endDiameters));
    SetInputEntity(kParamDrillingHoleShape,
                   FindOrCreateHoleShapePlan(GetDatabase(), GetEvaluator(), shape));
}

// Searches the hole shape plans that drilling data plans refer to and reuses the one whose first
// shape is shapeKey. If they lead to plans with shapes 1 and 2, asking for shape 2 returns the
// second plan, while shape 3 creates a new one. A plan that no data plan refers to is not found. A
// failed creation throws.
CEntityKey FindOrCreateHoleShapePlan(CEntityDatabase& database, EvaPlan& evaluator,
                                     CEntityKey shapeKey)
{
    CEntityStore& store = database.GetEntityStore();
    const EntityList dataPlans = store.GetKeysOfType(kTypeDrillingDataPlan);
    for (const CEntityKey plan : dataPlans.Elements()) {
        CEntityKey holesPlan = kNoEntity;
        {
            CEntityHolderR<CPlanBase> data(&database, plan);
            holesPlan = DrillingHoleShapePlanOf(*data);
        }
        if (holesPlan != kNoEntity &&
            store.GetEntityType(holesPlan) == kTypeCompositeHoleShapePlan &&
            FirstHoleShapeOfPlan(database, holesPlan) == shapeKey)
            return holesPlan;
    }
    CEntityKey key = kNoEntity;
    if (!database.CreateEntity(kTypeCompositeHoleShapePlan, key))
        ThrowSourceLocationException(kMsgFailedToCreateEntity);
    CEntityKey shapes = kNoEntity;
    {
        // The collection is an output of the plan, so CreateOutputs must run before its key can be
        // found and the shape added.
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        plan->CreateOutputs(evaluator);
        shapes = plan->FindOutputKey(kParamCompositeHoleShape);
    }
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&database, shapes);
        collection->AddKey(shapeKey);
    }
    // Both write holders have ended with their blocks by now; the collection is committed before
    // the plan it belongs to.
    store.CommitEntity(shapes);
    store.CommitEntity(key);
    return key;
}
