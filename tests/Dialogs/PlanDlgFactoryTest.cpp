/*
 * Checks that the dialog factory maps a plan's kind to the right dialog class. A table of
 * expectations is run against the factory singleton: the number of rows must equal the number of
 * registered creators, and the dialog built for each row is checked by its dynamic type. The other
 * tests cover the fallback to the plain dialog, the refusal of a second registration, and the
 * building of a new object on each call. The tests share the one factory instance, so none of them
 * may leave a changed registration behind, while each creates its own database.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "Database/EntityDatabase.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/PatternPassesDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Dialogs/PlanFileDlg.h"
#include "Support/FailureText.h"

namespace {
// The class each kind's dialog is built as until its own dialog class is
// written: the plain plan dialog, the machining dialog with its flags, or
// the file dialog with its first file type. A kind whose own class lands
// moves from here to that class's expectation.
enum EBuiltAs
{
    kPlain,
    kMachining,
    kFile,
    kOwn  // the class of the name
};

// One row of the expectations: the plan kind to build a dialog for, and what the result must look
// like. How the last field is read depends on builtAs.
struct SKindCase
{
    std::int32_t kind;
    // Searched for in the runtime type name of a kOwn dialog. For the other cases it only labels
    // the trace, as CDatabaseArchiverDlg does for kind 5161, whose dialog is really a
    // CPlanFileDlg.
    const char* dialogClass;
    EBuiltAs builtAs;
    // Compared in the kMachining and kFile cases; a kOwn row is judged by its class name alone.
    std::uint32_t detail;  // machining flags, or the file type
};

// Needs one row for each registered kind, because the row count is compared with the factory's
// size: registering a new creator without adding a row here fails the test. Several kinds may
// share a class, as 5197 to 5200 and 5206 share CWorkPlaneDlg, but a kind must not appear twice,
// or the count would hide a missing one.
const SKindCase kKinds[] = {
    {5124, "CRasterPassesDlg", kOwn, 0},
    {5130, "CDetectShallowAreasDlg", kOwn, 0},
    {5131, "CSilhouetteBoundaryDlg", kOwn, 0},
    {5132, "CConstantStepoverPassesFrom2DBoundariesDlg", kOwn, 0},
    {5133, "CConstantStepoverPassesFromPassesDlg", kOwn, 0},
    {5134, "CShaftProfileDlg", kOwn, 0},
    {5135, "CPencilPassesDlg", kOwn, 0},
    {5136, "CDetectRestAreasDlg", kOwn, 0},
    {5138, "CBoundaryPassesDlg", kOwn, 0},
    {5140, "CPostProcessorDlg", kOwn, 0},
    {5141, "CStockModelDlg", kOwn, 0},
    {5142, "CToolpathEditingDlg", kOwn, 0},
    {5143, "CRadialPassesDlg", kOwn, 0},
    {5144, "CSpiralPassesDlg", kOwn, 0},
    {5148, "CWaterlineLinkingDlg", kOwn, 0},
    {5149, "CAreaClearanceLinkingDlg", kOwn, 0},
    {5151, "CTrimPassesToSurfaceDlg", kOwn, 0},
    {5152, "CConstantStepoverLinkingDlg", kOwn, 0},
    {5153, "CDatabaseLoaderDlg", kOwn, 0},
    {5154, "CDetectTopCurvesDlg", kOwn, 0},
    {5155, "CDetectTopSurfacesDlg", kOwn, 0},
    {5156, "CTessellationDlg", kOwn, 0},
    {5157, "CBoundingBoxDlg", kOwn, 0},
    {5158, "CMetaPlanDlg", kOwn, 0},
    {5160, "CEditableBoundariesDlg", kOwn, 0},
    {5161, "CDatabaseArchiverDlg", kFile, 0},
    {5162, "CFontGeometryDlg", kOwn, 0},
    {5163, "CRasterLinkingDlg", kOwn, 0},
    {5164, "CSpiralLinkingDlg", kOwn, 0},
    {5165, "CRadialLinkingDlg", kOwn, 0},
    {5166, "CBoundaryLinkingDlg", kOwn, 0},
    {5167, "CMorphedLinkingDlg", kOwn, 0},
    {5168, "CEditableBoundariesDlg", kOwn, 0},
    {5170, "CDetectTheoreticalRestAreasDlg", kOwn, 12},
    {5171, "CMorphedPassesDlg", kOwn, 0},
    {5172, "CDetectContactAreasDlg", kOwn, 0},
    {5173, "CAreaClearancePassesDlg", kOwn, 0},
    {5174, "CWaterlinePassesDlg", kOwn, 0},
    {5177, "CFilletSurfacesDlg", kOwn, 0},
    {5178, "CHorizontalAreaPassesDlg", kOwn, 0},
    {5179, "CAxiallyOffsetPassesDlg", kOwn, 0},
    {5180, "CPlanarPatchDlg", kOwn, 0},
    {5181, "COffsetBoundaryDlg", kOwn, 0},
    {5182, "CUnionBoundariesDlg", kOwn, 0},
    {5183, "CIntersectBoundariesDlg", kOwn, 0},
    {5184, "CSubtractBoundariesDlg", kOwn, 0},
    {5185, "CVRMLWriterDlg", kFile, 8},
    {5186, "CPencilLinkingDlg", kOwn, 0},
    {5188, "CRollBoundaryDlg", kOwn, 0},
    {5189, "CConstantStepoverPassesFrom3DBoundariesDlg", kOwn, 0},
    {5190, "CTessellationDlg", kOwn, 0},
    {5194, "CCuttingParametersDlg", kOwn, 0},
    {5196, "CHorizontalAreaLinkingDlg", kOwn, 0},
    {5197, "CWorkPlaneDlg", kOwn, 0},
    {5198, "CWorkPlaneDlg", kOwn, 0},
    {5199, "CWorkPlaneDlg", kOwn, 0},
    {5200, "CWorkPlaneDlg", kOwn, 0},
    {5201, "CProjectSettingsDlg", kOwn, 0},
    {5202, "CBitmapWriterDlg", kOwn, 0},
    {5203, "CToolsheetDlg", kOwn, 0},
    {5205, "CDatabaseCloserDlg", kOwn, 0},
    {5206, "CWorkPlaneDlg", kOwn, 0},
    {5207, "CToolpathSisterToolingDlg", kOwn, 0},
    {5209, "CTrimPassesToToolHolderDlg", kOwn, 0},
    {5211, "C2DStockModelDlg", kOwn, 0},
    {5212, "CSelectPlanDlg", kOwn, 0},
    {5216, "CCoreRoughingPassesDlg", kOwn, 0},
    {5217, "CCoreRoughingLinkingDlg", kOwn, 0},
    {5218, "CInspectionVectorsDlg", kOwn, 0},
    {5219, "CInspectionCNCFileDlg", kOwn, 0},
    {5220, "CInspectionResultsDlg", kOwn, 0},
    {5221, "CDrillingDataDlg", kOwn, 0},
    {5222, "CDrillingCycleDlg", kOwn, 0},
    {5223, "CDrillingCycleLinkingDlg", kOwn, 0},
    {5224, "CUVFineFinishingMacroDlg", kOwn, 0},
    {5225, "CWaterlinePlusParallelPencilPassesDlg", kOwn, 14},
    {5226, "CDetectHolesDlg", kOwn, 0},
    {5227, "CRAWWriterDlg", kFile, 9},
    {5228, "CSTLWriterDlg", kFile, 10},
    {5229, "CCompositeHoleShapeDlg", kOwn, 0},
    {5231, "CMachineAlongCurveDlg", kOwn, 0},
    {5232, "CMachineAlongCurveLinkingDlg", kOwn, 0},
    {5233, "CFiveAxisMorphBetweenSurfacesDlg", kOwn, 0},
    {5234, "CCombineToolpathsDlg", kOwn, 0},
    {5235, "CUVFineFinishingPassesDlg", kOwn, 0},
    {5236, "CImportedPassesDlg", kOwn, 0},
    {5237, "CImportedPassesLinkingDlg", kOwn, 0},
    {5238, "CAPTWriterDlg", kFile, 15},
    {5239, "CPostProcessorKPOSTDlg", kOwn, 0},
    {5240, "CZigZagRoughingPassesDlg", kOwn, 0},
    {5241, "CZigZagRoughingLinkingDlg", kOwn, 0},
    {5242, "CFiveAxisConversionDlg", kOwn, 0},
    {5243, "CDetectTopPointsDlg", kOwn, 0},
    {5244, "CDetectTopEntitiesDlg", kOwn, 0},
    {5245, "CFiveAxisSwarfMachiningDlg", kOwn, 0},
    {5247, "CToolpathCheckerDlg", kOwn, 0},
    {5248, "CRestFinishingPassesDlg", kOwn, 0},
    {5251, "CFiveAxisParallelCutsDlg", kOwn, 0},
    {5252, "CRestFinishingPassesLinkingDlg", kOwn, 0},
    {5253, "CConvertToStockModelDlg", kOwn, 0},
};

// A creator that must never take effect: if it replaced the registered one, kind 5124 would come
// out as a bare CPlanBaseDlg and the type check would show it.
std::unique_ptr<CPlanBaseDlg> AlwaysPlain(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<CPlanBaseDlg>(database, key);
}
}  // namespace

TEST(CPlanDlgFactory, EveryRegisteredKindGetsItsDialog)
{
    CEntityDatabase database;
    CPlanDlgFactory& factory = *CPlanDlgFactory::Instance();
    // Together with the lookup of each row's kind below, equal counts mean that the factory knows
    // no kind that the table leaves out.
    EXPECT_EQ(factory.Size(), std::size(kKinds));
    for (const SKindCase& c : kKinds) {
        // Names the row in any failure of this pass, since the checks below are the same for all
        // rows.
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.dialogClass);
        EXPECT_NE(factory.FindCreator(c.kind), nullptr);
        const std::unique_ptr<CPlanBaseDlg> dialog =
            factory.Create(&database, database.GetDefaultPlan(c.kind));
        // Fatal, because the dialog is dereferenced next. It ends the whole test, so later rows
        // are not tried after a null dialog.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetPlanKind(), c.kind);
        switch (c.builtAs) {
        case kPlain:
            // typeid of the dereferenced pointer gives the dynamic class, and the comparison is
            // exact: a class derived from CPlanBaseDlg does not pass.
            EXPECT_EQ(typeid(*dialog), typeid(CPlanBaseDlg));
            break;
        case kMachining: {
            // Must stop the test on a mismatch, because the static_cast below is valid only for an
            // object that really is of this class.
            ASSERT_EQ(typeid(*dialog), typeid(CMachiningBaseDlg));
            const auto& machining = static_cast<const CMachiningBaseDlg&>(*dialog);
            EXPECT_EQ(machining.GetFlags(), c.detail);
            break;
        }
        case kOwn: {
            // The text of a type name depends on the compiler, which may add a length or the word
            // class around it, so the class name is looked for inside it instead of being compared
            // whole. This also lets the table hold names as plain strings.
            const std::string name = typeid(*dialog).name();
            EXPECT_NE(name.find(c.dialogClass), std::string::npos) << name;
            break;
        }
        case kFile: {
            ASSERT_EQ(typeid(*dialog), typeid(CPlanFileDlg));
            auto& file = static_cast<CPlanFileDlg&>(*dialog);
            // The braces make a list of one element with that value: for kind 5185 it is {8}, not
            // eight zeros.
            EXPECT_EQ(file.FileTypes(), std::vector<std::uint32_t>{c.detail});
            EXPECT_FALSE(file.IsOpen());
            break;
        }
        }
    }
}

TEST(CPlanDlgFactory, KindsWithoutCreatorGetThePlainDialog)
{
    // Has to come before the loop, which asks the database for the default plan of this test kind
    // as well.
    RegisterBuilderTestPlan();
    CEntityDatabase database;
    CPlanDlgFactory& factory = *CPlanDlgFactory::Instance();
    for (const std::int32_t kind : {5128, 5159, 5169, 5175, 5191, 5192, 5193, 5195, 5204, 5208,
                                    5210, 5214, 5215, 5230, 5246, kTypeBuilderTestPlan}) {
        SCOPED_TRACE(kind);
        // The missing creator is checked first, so that the plain dialog below is known to come
        // from the factory's fallback and not from a registered creator.
        EXPECT_EQ(factory.FindCreator(kind), nullptr);
        const auto dialog = factory.Create(&database, database.GetDefaultPlan(kind));
        EXPECT_EQ(typeid(*dialog), typeid(CPlanBaseDlg));
    }
    // No entity reads as type 1, which has no creator: the plain dialog's
    // constructor refuses the key.
    EXPECT_EQ(factory.FindCreator(1), nullptr);
    // The message is searched for a part, so text around it does not matter.
    EXPECT_NE(FailureText([&] {
                  factory.Create(&database, 424242);
              }).find("Record is not of expected type."),
              std::string::npos);
}

TEST(CPlanDlgFactory, FirstRegistrationWins)
{
    CPlanDlgFactory& factory = *CPlanDlgFactory::Instance();
    // Taken before the second registration, so that the comparison afterwards shows the entry is
    // unchanged.
    const PlanDlgCreator first = factory.FindCreator(5124);
    EXPECT_FALSE(factory.Register(5124, &AlwaysPlain));
    EXPECT_EQ(factory.FindCreator(5124), first);
    CEntityDatabase database;
    // Builds a dialog too, so that the rule is checked by its result and not only by the stored
    // pointer.
    const auto dialog = factory.Create(&database, database.GetDefaultPlan(5124));
    EXPECT_EQ(typeid(*dialog), typeid(CRasterPassesDlg));
}

TEST(CPlanDlgFactory, EachCallBuildsADistinctDialog)
{
    CEntityDatabase database;
    // The same key serves both calls, so a factory that kept one dialog for each plan would fail
    // here.
    const CEntityKey key = database.GetDefaultPlan(5197);
    // Both dialogs are kept alive until the comparison; if the first were destroyed earlier, the
    // second could be given the same address.
    const auto first = CPlanDlgFactory::Instance()->Create(&database, key);
    const auto second = CPlanDlgFactory::Instance()->Create(&database, key);
    EXPECT_NE(first.get(), second.get());
}
