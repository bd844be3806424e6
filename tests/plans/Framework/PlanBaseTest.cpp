/*
 * Tests the plan base class, from declaring parameters to the macro program built from them. A
 * declaration turns a typed value into expression text, and that text is what later gets compiled
 * and evaluated. Inputs and outputs are kept as records beside the definitions, so several tests
 * check that the two lists follow different rules. Most tests work on a plan object alone; those
 * that create outputs or labels need the database fixture, where changes go through Edit and are
 * read back afterwards.
 */
#include <gtest/gtest.h>

#include "Database/EntityAttributes.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"
#include "PlanTestSupport.h"
#include "Support/FailureText.h"
#include "plans/Framework/EvaPlan.h"

namespace {
// Both ids are registered under the name TrimBoundaries, so a search by that name has two possible
// answers.
constexpr std::int32_t kTrimBoundariesInput = 7363;
constexpr std::int32_t kTrimBoundariesOutput = 7801;
// These two ids differ but have the same display name.
constexpr std::int32_t kCollectionOfPlansIn = 6775;
constexpr std::int32_t kCollectionOfPlansIn2 = 7852;
constexpr std::int32_t kEntities = 6829;
constexpr std::int32_t kTolerance = 6813;
constexpr std::int32_t kRasterAngle = 6872;
constexpr std::int32_t kFileName = 6807;
}  // namespace

TEST(CPlanBase, ConstructionDeclaresTheFourCommonParameters)
{
    CBareTestPlan plan;
    ASSERT_EQ(plan.Definitions().size(), 4u);
    const CParameterDefinition& label = *plan.FindParameter(kParamDefaultEntityLabel);
    EXPECT_EQ(label.flag, 1);
    EXPECT_EQ(label.helpText,
              "The name that will appear in the tree view for the plan when it is executed.");
    // The default is an expression, not a fixed text: the caption follows whatever Strategy()
    // returns.
    EXPECT_EQ(plan.FindParameter(kParamCaption)->defaultText, "Strategy()");
    EXPECT_EQ(plan.FindParameter(kParamPlanInstance)->defaultText, "0");
    EXPECT_EQ(plan.Description(), "Kavrel undocumented plan");

    // A kind that is not registered can still be constructed; its strategy is then an empty text
    // without the quotes a declared string gets.
    CPlanBase unregistered(31000);
    EXPECT_EQ(unregistered.FindParameter(kParamStrategy)->defaultText, "");
}

TEST(CPlanBase, FirstDeclarationWinsAndUnnamedIdsAreIgnored)
{
    CBareTestPlan plan;
    // True does not mean that something was added: the earlier text and help stay as they were.
    EXPECT_TRUE(plan.DeclareStringParameter(kParamStrategy, "Other", "Other help"));
    EXPECT_EQ(plan.FindParameter(kParamStrategy)->defaultText, "\"Test\"");
    EXPECT_EQ(plan.FindParameter(kParamStrategy)->helpText, "The base name of the operation.");
    // An id without a name is also answered with true, yet no definition is made and the count
    // stays at four.
    EXPECT_TRUE(plan.DeclareIntegerParameter(kParamRetiredOutput, 1, "true", "true", "", 0));
    EXPECT_EQ(plan.FindParameter(kParamRetiredOutput), nullptr);
    EXPECT_EQ(plan.Definitions().size(), 4u);
}

TEST(CPlanBase, DefaultTextsOfTheTypedDeclarations)
{
    struct Case
    {
        const char* name;
        double value;
        const char* text;
    };
    const Case reals[] = {
        {"small", 0.02, "0.02"},    {"whole", 5, "5"},         {"angle", 360, "360"},
        {"negative", -0.5, "-0.5"}, {"minus zero", -0.0, "0"},
    };
    for (const Case& c : reals) {
        SCOPED_TRACE(c.name);
        // A new plan for each case, because a second declaration of the same id would be ignored.
        CBareTestPlan plan;
        plan.DeclareDistanceParameter(kTolerance, c.value, "true", "true", "");
        EXPECT_EQ(plan.FindParameter(kTolerance)->defaultText, c.text);
        EXPECT_EQ(plan.FindParameter(kTolerance)->unitKind, kUnitDistance);
    }
    CBareTestPlan plan;
    plan.DeclareIntegerParameter(kToolThickness, -12, "true", "true", "", 2);
    plan.DeclareStringParameter(kFileName, "C:\\a \"b\"", "");
    plan.DeclareStringParameter(kParamDefaultEntityLabel + 1, "", "");
    plan.DeclareAngleParameter(kRasterAngle, 45.5, "true", "true", "");
    EXPECT_EQ(plan.FindParameter(kToolThickness)->defaultText, "-12");
    EXPECT_EQ(plan.FindParameter(kToolThickness)->flag, 2);
    EXPECT_EQ(plan.FindParameter(kFileName)->defaultText, "\"C:\\a \"b\"\"");
    EXPECT_EQ(plan.FindParameter(kRasterAngle)->unitKind, kUnitAngle);
    EXPECT_EQ(plan.FindParameter(kRasterAngle)->defaultText, "45.5");
}

TEST(CPlanBase, ValidationTemplatesGetTheParameterCall)
{
    struct Case
    {
        const char* templateText;
        const char* validation;
    };
    // Each %1 becomes the call of the declared parameter and %% becomes a single percent sign, so
    // "%1 %% 2 == 0" turns into a remainder test. Text without a marker passes unchanged.
    const Case cases[] = {
        {"DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)",
         "DDV_MinRealEx(RasterAngle(), 0) && DDV_MaxRealEx(RasterAngle(), 90)"},
        {"true", "true"},
        {"%1 %% 2 == 0", "RasterAngle() % 2 == 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateText);
        CBareTestPlan plan;
        plan.DeclareAngleParameter(kRasterAngle, 0, c.templateText, "true", "");
        EXPECT_EQ(plan.FindParameter(kRasterAngle)->validationText, c.validation);
    }
    // These helpers fill in only the limit and leave %1 standing, which the declaration replaces
    // later. The limit may be a number, a parameter id that becomes a call, or a finished text.
    EXPECT_EQ(MakeDistanceValidationValue(kMinDistance, 0.5), "DDV_MinDistance(%1, 0.5)");
    EXPECT_EQ(MakeDistanceValidationParameter(kMaxDistanceEx, kToolCutterDiameter),
              "DDV_MaxDistanceEx(%1, ToolCutterDiameter())");
    EXPECT_EQ(MakeDistanceValidation(kMaxDistance, "2"), "DDV_MaxDistance(%1, 2)");
}

TEST(CPlanBase, OutputRecordsAndAdvancedParameters)
{
    CToolTestPlan plan;
    plan.BindOutput(kMachiningPasses, 11, false, "");
    // A second output of the same id is kept as a record of its own. Looking it up by id finds the
    // first, key 11, so the second is reached by its position.
    plan.BindOutput(kMachiningPasses, 12, true, "");
    EXPECT_EQ(plan.Outputs().size(), 2u);
    EXPECT_EQ(plan.FindOutputKey(kMachiningPasses), 11u);
    EXPECT_EQ(plan.GetOutputKey(1), 12u);
    // A position past the end gives no entity and does not fail.
    EXPECT_EQ(plan.GetOutputKey(2), kNoEntity);
    EXPECT_EQ(plan.FindOutputKey(kEntities), kNoEntity);
    EXPECT_EQ(plan.FindParameter(kMachiningPasses)->defaultText, "ekMachiningPasses");

    // Inputs, outputs and undeclared ids are refused. A plain parameter is accepted, and adding it
    // again also returns true while the set still holds it once.
    EXPECT_FALSE(plan.AddAdvancedParameter(kMachiningPassesIn));
    EXPECT_FALSE(plan.AddAdvancedParameter(kMachiningPasses));
    EXPECT_FALSE(plan.AddAdvancedParameter(kTolerance));
    EXPECT_TRUE(plan.AddAdvancedParameter(kToolCutterDiameter));
    EXPECT_TRUE(plan.AddAdvancedParameter(kToolCutterDiameter));
    EXPECT_EQ(plan.AdvancedParameters(), std::set<std::int32_t>{kToolCutterDiameter});

    plan.BindOutput(kParamRetiredOutput, 13, false, "");
    EXPECT_EQ(plan.Outputs().size(), 3u) << "bound although the id has no name";
    // Removes just the retired record. The second call finds nothing and leaves the other two
    // outputs alone.
    plan.RemoveRetiredOutput();
    EXPECT_EQ(plan.Outputs().size(), 2u);
    plan.RemoveRetiredOutput();
    EXPECT_EQ(plan.Outputs().size(), 2u);
}

TEST(CPlanBase, NamesToIdsAndDisplayNames)
{
    CBareTestPlan plan;
    // The search covers only what this plan declares, so a registered name is not enough.
    EXPECT_FALSE(plan.FindParameterIdByName("TrimBoundaries"));
    plan.BindOutput(kTrimBoundariesOutput, kNoEntity, false, "");
    EXPECT_EQ(plan.FindParameterIdByName("TrimBoundaries"), kTrimBoundariesOutput);
    plan.DeclareInput(kTrimBoundariesInput, kInputDependent, kNoEntity, true, "");
    // With both ids declared, 7363 is found although it was declared second.
    EXPECT_EQ(plan.FindParameterIdByName("TrimBoundaries"), kTrimBoundariesInput);

    EXPECT_EQ(GetInputDisplayName(kCollectionOfPlansIn), "Collection Of Plans In");
    EXPECT_EQ(GetInputDisplayName(kCollectionOfPlansIn2), "Collection Of Plans In");
    // This output shows a wording of its own, whereas the input of the same registered name is
    // merely split into words.
    EXPECT_EQ(GetOutputDisplayName(kTrimBoundariesOutput), "Trimming Boundaries");
    EXPECT_EQ(GetInputDisplayName(kTrimBoundariesInput), "Trim Boundaries");
    // A parameter that is no output has an empty output name.
    EXPECT_EQ(GetOutputDisplayName(kToolCutterDiameter), "");
}

TEST(CPlanBase, CopyParametersLeavesInputsAndOutputsAlone)
{
    CToolTestPlan edited;
    edited.FindParameter(kToolCutterDiameter)->defaultText = "10";
    edited.FindParameter(kMachiningPassesIn)->defaultText = "ekOther";
    edited.BindOutput(kMachiningPasses, 5, false, "");
    // The bare plan starts without a tool diameter, so copying has to add missing parameters and
    // not just overwrite existing ones.
    CBareTestPlan target;
    target.CopyParametersFrom(edited);
    EXPECT_EQ(target.FindParameter(kToolCutterDiameter)->defaultText, "10");
    EXPECT_EQ(target.FindParameter(kMachiningPassesIn), nullptr);
    EXPECT_EQ(target.FindParameter(kMachiningPasses), nullptr);
}

TEST(CPlanBase, InputKeysForTheQueue)
{
    CToolTestPlan plan;
    plan.Inputs()[0].key = 21;
    // An independent input: its key 22 must be absent from both lists below.
    plan.DeclareInput(kEntities, kInputIndependent, 22, false, "");
    plan.DeclareInput(kSourcePlan, kInputDependent, 20, true, "");
    // A list made with true keeps its keys sorted, giving 20, 21. The default list keeps the order
    // of the inputs, giving 21, 20.
    EntityList sorted(true);
    plan.CollectInputKeys(sorted);
    EXPECT_EQ(sorted.Elements(), (std::vector<CEntityKey>{20, 21}));
    EntityList unsorted;
    plan.CollectInputKeys(unsorted);
    EXPECT_EQ(unsorted.Elements(), (std::vector<CEntityKey>{21, 20}));
}

TEST(CPlanBase, PlanInDatabaseBindsInputsCreatesOutputsAndLabels)
{
    SPlanFixture fixture;
    const CEntityKey source = fixture.Create(kTypeBareTestPlan);
    const CEntityKey edited = fixture.Create(kTypeToolTestPlan);
    const CEntityKey key = fixture.Create(kTypeToolTestPlan);
    {
        // As a dialog fills a new plan from the evaluator of the one it edited.
        EvaPlan evaluator(fixture.database, edited);
        // The source is set in the evaluator of one plan and must arrive in the other plan through
        // BindInputsFromEvaluator.
        ASSERT_TRUE(evaluator.SetInputEntities(kMachiningPassesIn, source));
        fixture.Edit(key, [&](CPlanBase& plan) {
            plan.BindInputsFromEvaluator(evaluator);
            EXPECT_TRUE(plan.CreateOutput(kMachiningPasses, kTypeEntityCollection, false, ""));
            // No entity can be created for this type. The call reports false and records no
            // output, so the plan ends up with one.
            EXPECT_FALSE(plan.CreateOutput(kEntities, 31337, false, ""));
            plan.ApplyLabel(evaluator);
        });
        CEntityKey cached = kNoEntity;
        EXPECT_TRUE(evaluator.FindCachedEntityKey(kMachiningPassesIn, cached));
    }
    CEntityHolderR<CPlanBase> plan(&fixture.database, key);
    EXPECT_EQ(plan->Inputs()[0].key, source);
    ASSERT_EQ(plan->Outputs().size(), 1u);
    const CEntityKey output = plan->Outputs()[0].key;
    // Creating an output does not commit it; at this point the entity merely exists.
    EXPECT_FALSE(fixture.database.GetEntityStore().IsCommitted(output));

    CEntityAttributesHolderR outputName;
    outputName.OpenByKey(&fixture.database, output, true);
    // The output is labelled with the display name of its id, the plan with its evaluated default
    // label.
    EXPECT_EQ(outputName->name, "Machining Passes");
    CEntityAttributesHolderR planName;
    planName.OpenByKey(&fixture.database, key, true);
    EXPECT_EQ(planName->name, "Test 1");
    EXPECT_EQ(plan->GetPlanType(), kTypeToolTestPlan);
}

TEST(CPlanBase, OutputCollectionsTakeKeys)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [&](CPlanBase& plan) {
        ASSERT_TRUE(plan.CreateOutput(kMachiningPasses, kTypeEntityCollection, false, ""));
        plan.AddToOutputCollection(kMachiningPasses, 7);
        EntityList more;
        more.Add(9);
        more.Add(8);
        plan.AddKeysToOutputCollection(kMachiningPasses, more);
        // The plan has no output of this id and thus no collection to open. The call fails with
        // this text and does not ignore the key. FailureText catches the exception, so the edit
        // around it continues.
        EXPECT_EQ(FailureText([&] { plan.AddToOutputCollection(kEntities, 7); }),
                  "Record is not of expected type. [exception thrown from "
                  "templates\\TypedDtbObjectPtrW, line 86.]");
    });
    CEntityHolderR<CPlanBase> plan(&fixture.database, key);
    CEntityHolderR<CEntityCollection> collection(&fixture.database,
                                                 plan->FindOutputKey(kMachiningPasses));
    EXPECT_EQ(collection->GetMembers().Size(), 3u);
}

TEST(CPlanBase, ParameterProgramDefinesFunctionsAndGlobals)
{
    SPlanFixture fixture;
    CToolTestPlan plan;
    // No entity with key 77 was created: building the program only passes the key on.
    plan.Inputs()[0].key = 77;
    CMacroEnvironment environment(&fixture.database);
    auto context = plan.BuildParameterProgram(environment, &fixture.database);
    // A parameter yields three functions: its value, its validation and its enabled state. An
    // input is callable by name as well.
    for (const char* name : {"ToolCutterDiameter", "ToolCutterDiameter_Validate",
                             "ToolCutterDiameter_Enabled", "MachiningPassesIn", "Caption"})
        EXPECT_NE(environment.FindFunctionByName(name), nullptr) << name;
    // A bound input is held in a global named "ek" plus the parameter name, as a list even for a
    // single key.
    const EntityList* bound = AsEntityList(context->FindGlobal("ekMachiningPassesIn"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Elements(), std::vector<CEntityKey>{77});
    EntityList value;
    // Calling the input's function must give the same list as the global.
    ASSERT_TRUE(context->CallFunction("MachiningPassesIn", &value, {}));
    EXPECT_EQ(value.Elements(), std::vector<CEntityKey>{77});
}
