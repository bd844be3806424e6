/*
 * Checks which tool parameters a plan takes from the plan its input names and which it keeps for
 * itself. Recipes declare a passes plan with its own cutter and dependent plans whose tool groups
 * are given a source expression; the tests bind the one to the other, change texts on either side
 * and evaluate the result. The last test replaces the passes plan with toolpaths that carry a
 * recorded cutter, from which the values are then read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MachiningPlanFixture.h"
#include "Support/TestToolpaths.h"
#include "plans/Framework/ParameterCall.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"

namespace {
using namespace MachParam;

// A passes plan with its own cutter, unrotated.
PlanRecipe PassesPlan()
{
    return [](CPlanBase& plan) {
        plan.DeclareInput(Surfaces, kInputDependent, kNoEntity, false, "Surfaces.");
        DeclareDefaultCutterParameters(plan, 5124, true);
        DeclareFixedToolRotationParameters(plan);
        DeclareDefaultToolCatalogueParameters(plan);
        DeclareDefaultToolDataParameters(plan, 5124);
    };
}

// A plan that works on the output its source input names, as the machining
// parameter sets give it the tool groups.
PlanRecipe Dependent(std::int32_t kind, std::int32_t category, std::int32_t sourceId)
{
    return [=](CPlanBase& plan) {
        plan.DeclareInput(sourceId, kInputDependent, kNoEntity, false, "Source.");
        // The input id becomes the text of a call, and the four groups receive the same text, so
        // they read from one source.
        const CString source = MakeParameterCall(sourceId);
        DeclareCutterParameters(plan, kind, category, source, true);
        DeclareToolRotationParameters(plan, source);
        DeclareToolDataParameters(plan, source);
        DeclareToolCatalogueParameters(plan, source);
    };
}

RealList Reals(std::initializer_list<double> values)
{
    RealList list(false);
    for (const double v : values)
        list.Add(v);
    return list;
}

// A toolpath collection recording a tool, as a plan's passes hold it.
CEntityKey RecordedToolpath(CEntityDatabase& database, double corner, double diameter,
                            double shaftRadius, double thicknessXY, double thicknessZ)
{
    CEntityKey key = kNoEntity;
    {
        // The key is empty on entry and names the new collection afterwards. The block closes the
        // write holder before the entity is committed below.
        CEntityHolderW<CTessToolpathCollection> toolpaths(&database, kTypeTessToolpathCollection,
                                                          key);
        toolpaths->toolGeometry.Init(corner, diameter, 0, shaftRadius, corner,
                                     Reals({diameter, 0, diameter, 20}), Reals({}), thicknessXY,
                                     thicknessZ, 0);
        toolpaths->toolMode = CTessBoundaryCollection::kModeToolRecorded;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(InheritedToolParameters, LinkingPlanFollowsItsPassesPlan)
{
    SRecipeDatabase plans;
    const CEntityKey passes = plans.Make(PassesPlan());
    const CEntityKey linking = plans.Make(Dependent(5163, 7, MachiningPasses));
    plans.BindInput(linking, MachiningPasses, passes);
    // A text is an expression, so a string value needs its own quotes inside it.
    plans.SetText(passes, DatabaseForTool, "\"Shop\"");
    plans.SetText(passes, ToolLibraryToolHolderID, "4");
    EXPECT_EQ(plans.Real(linking, ToolCutterDiameter), 20);
    EXPECT_NEAR(plans.Real(linking, ToolFlatRadius), 6.5, 1e-12);
    EXPECT_EQ(plans.Real(linking, ToolShankDiameter), -1.0) << "not inherited";
    EXPECT_EQ(plans.Real(linking, ToolBodyLength), -1.0);
    EXPECT_EQ(plans.String(linking, DatabaseForTool), "Shop");
    // The passes hold 4 here, so -1 shows that the linking plan keeps its own default.
    EXPECT_EQ(plans.Int(linking, ToolLibraryToolHolderID), -1) << "never inherited";
    EXPECT_EQ(plans.Real(linking, ToolARotation), 0);
    EXPECT_EQ(plans.String(linking, PreferredRotationModel), "");

    // These edits come after the linking plan has been bound and evaluated once. The new values
    // below show that it reads its source anew and does not keep what it found at first.
    plans.SetText(passes, ToolCutterDiameter, "12");
    plans.SetText(passes, ToolARotation, "30");
    plans.SetText(passes, PreferredRotationModel, "\"XYZ\"");
    plans.SetText(passes, ToolTaperAngle, "2.5");
    EXPECT_EQ(plans.Real(linking, ToolCutterDiameter), 12);
    EXPECT_EQ(plans.Real(linking, ToolARotation), 30) << "degrees, unconverted";
    EXPECT_EQ(plans.Real(linking, ToolTaperAngle), 2.5);
    EXPECT_EQ(plans.String(linking, PreferredRotationModel), "XYZ");
    EXPECT_EQ(plans.Int(linking, ToolToolType), plans.Int(passes, ToolToolType));
}

TEST(InheritedToolParameters, TrimToHolderReplacesTheBodyOnlyWhenGivenOne)
{
    SRecipeDatabase plans;
    const CEntityKey passes = plans.Make(PassesPlan());
    const CEntityKey trim =
        plans.Make(Dependent(kTypeTrimPassesToHolderPlan, 8, MachiningPassesIn));
    plans.BindInput(trim, MachiningPassesIn, passes);
    // With neither a shank diameter nor a body length given, the trim plan passes the source's
    // body through unchanged.
    EXPECT_EQ(plans.Reals(trim, ToolBodyDefinition), plans.Reals(passes, ToolBodyDefinition))
        << "both -1.0: the source's body";

    // The source's body ends at 36.5 over a flute length of 3.5.
    plans.SetText(trim, ToolShankDiameter, "8");
    // The body is listed as pairs of diameter and height. The new shank is 8 wide from 0 up to 40,
    // which is 36.5 plus the flute length of 3.5.
    EXPECT_EQ(plans.Reals(trim, ToolBodyDefinition), (std::vector<double>{8, 0, 8, 40}));
    // Back to -1.0, so that the next result depends on the body length alone.
    plans.SetText(trim, ToolShankDiameter, "-1.0");
    plans.SetText(trim, ToolBodyLength, "50");
    const std::vector<double> body = plans.Reals(trim, ToolBodyDefinition);
    // Stops the test before the elements are read by index.
    ASSERT_EQ(body.size(), 4u);
    EXPECT_NEAR(body[0], 20, 1e-12) << "the source's largest diameter";
    EXPECT_EQ(body[3], 50);
}

TEST(InheritedToolParameters, LoadedToolpathGivesItsRecordedCutter)
{
    SRecipeDatabase plans;
    // The arguments are corner, diameter, shaft radius and the two thicknesses. The first cutter
    // has a corner of 1 on a diameter of 12, so it has a flat; the second has a corner of 3 on a
    // diameter of 6, which makes it a ball.
    const CEntityKey first = RecordedToolpath(plans.database, 1, 12, 6, 0.5, 0.2);
    const CEntityKey second = RecordedToolpath(plans.database, 3, 6, 3, 0, 0);
    const CEntityKey toolpaths = CreatePassesCollection(plans.database, {first, second});
    // The source is an empty plan with just an output, so the cutter values cannot come from tool
    // parameters of its own.
    const CEntityKey source = plans.Make([](CPlanBase&) {});
    plans.Edit(source, [&](CPlanBase& plan) {
        plan.BindOutput(MachiningPasses, toolpaths, false, "Toolpaths.");
    });
    const CEntityKey loaded = plans.Make([](CPlanBase& plan) {
        plan.DeclareInput(MachiningPasses, kInputDependent, kNoEntity, false, "Toolpaths.");
        plan.DeclareIntegerParameter(ToolpathNumber, 0, "true", "true", "Which toolpath.", 0);
        DeclareLoadedToolpathCutterParameters(plan);
        DeclareToolpathToolRotationParameters(plan);
    });
    plans.BindInput(loaded, MachiningPasses, source);

    EXPECT_EQ(plans.Real(loaded, ToolCutterDiameter), 12);
    // The thicknesses are 0.5 and 0.2. Their difference of 0.3 would show here if it were added to
    // the diameter.
    EXPECT_EQ(plans.Real(loaded, ToolCutterDiameterAdjusted), 12)
        << "not widened by the thickness difference";
    EXPECT_EQ(plans.Real(loaded, ToolThicknessXY), 0.5);
    EXPECT_EQ(plans.Real(loaded, ToolThicknessZ), 0.2);
    EXPECT_FALSE(plans.Bool(loaded, ToolIsBallNosed));
    // The shaft radius of 6 less the corner of 1 gives 5.
    EXPECT_EQ(plans.Real(loaded, ToolFlatRadius), 5) << "the recorded shaft radius minus 1";

    // Toolpaths count from 0, so this picks the second one, and the values that follow change with
    // it.
    plans.SetText(loaded, ToolpathNumber, "1");
    EXPECT_EQ(plans.Real(loaded, ToolCutterDiameter), 6);
    EXPECT_EQ(plans.Real(loaded, ToolCornerRadius), 3);
    EXPECT_TRUE(plans.Bool(loaded, ToolIsBallNosed));
}
