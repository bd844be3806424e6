#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityStore.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Core/RegistrySettings.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"

namespace {
constexpr std::int32_t kTypeFragilePlan = 9953;

StringList Strings(std::initializer_list<const char*> items)
{
    StringList list;
    for (const char* item : items)
        list.Add(item);
    return list;
}

class CPlanBuilder : public testing::Test
{
protected:
    CPlanBuilder()
    {
        RegisterBuilderTestPlan();
        RegisterTestEntityTypes();
    }

    // The plan-building road of a macro: default plan, dialog, inputs,
    // values, the new plan, the count of its kind.
    CEntityKey BuildThroughRoad(const StringList& names, const StringList& values,
                                const StringList& inputNames = StringList(),
                                const EntityList& inputs = EntityList())
    {
        const CEntityKey defaults = database.GetDefaultPlan(kTypeBuilderTestPlan);
        std::unique_ptr<CPlanBaseDlg> dialog =
            CPlanDlgFactory::Instance()->Create(&database, defaults);
        dialog->SetInputs(inputNames, inputs);
        dialog->SetParameterValues(names, values);
        CEntityKey key = kNoEntity;
        dialog->BuildPlan(key, true, false);
        database.RaisePlanCount(kTypeBuilderTestPlan);
        return key;
    }

    CSettingsSandbox settings;
    CEntityDatabase database;
};
}  // namespace

TEST_F(CPlanBuilder, TwoPlansOfOneKindKeepTheirValuesThroughTheArchive)
{
    const CEntityKey geometry = MakeCommittedEntity(database, kTypeTestEntity);
    EntityList inputs;
    inputs.Add(geometry);
    const CEntityKey first =
        BuildThroughRoad(Strings({"Tolerance"}), Strings({"0.02"}), Strings({"Geometry"}), inputs);
    const CEntityKey second = BuildThroughRoad(Strings({"Tolerance"}), Strings({"0.02"}));
    ASSERT_NE(first, kNoEntity);
    ASSERT_NE(second, kNoEntity);
    EXPECT_NE(first, second);
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(first));
    EXPECT_EQ(database.GetPlanCount(kTypeBuilderTestPlan), 2u);

    for (const auto& [key, instance] : {std::pair{first, 1}, std::pair{second, 2}}) {
        EvaPlan evaluator(database, key);
        EXPECT_DOUBLE_EQ(evaluator.GetRealParameter(kParamTolerance), 0.02);
        EXPECT_EQ(evaluator.GetIntParameter(kParamPlanInstance), instance);
    }
    {
        CEntityHolderR<CPlanBase> plan(&database, first);
        ASSERT_EQ(plan->Inputs().size(), 1u);
        EXPECT_EQ(plan->Inputs()[0].key, geometry);
    }

    const std::map<std::int32_t, std::string> firstTexts = DefinitionTexts(database, first);
    const std::map<std::int32_t, std::string> secondTexts = DefinitionTexts(database, second);
    const CString path = settings.Folder() / "plans.hba";
    SaveEntityArchive(database, path, {first, second});

    CEntityDatabase reopened;
    const std::vector<CEntityKey> loaded = LoadEntityArchive(reopened, path);
    std::vector<CEntityKey> plans;
    for (const CEntityKey key : loaded)
        if (reopened.GetEntityStore().GetEntityType(key) == kTypeBuilderTestPlan)
            plans.push_back(key);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(DefinitionTexts(reopened, plans[0]), firstTexts);
    EXPECT_EQ(DefinitionTexts(reopened, plans[1]), secondTexts);
    EvaPlan evaluator(reopened, plans[0]);
    EXPECT_DOUBLE_EQ(evaluator.GetRealParameter(kParamTolerance), 0.02);
}

TEST_F(CPlanBuilder, MissingDefaultPlanIsMadeCommittedAndReused)
{
    const CEntityKey plan = MakeCommittedEntity(database, kTypeBuilderTestPlan);
    CEntityKey defaults = kNoEntity;
    {
        CPlanBaseDlg dialog(database, plan);
        defaults = dialog.GetDefaultEvaluator().GetPlanKey();
        EXPECT_NE(defaults, plan);
        EXPECT_TRUE(database.GetEntityStore().IsCommitted(defaults));
        EXPECT_EQ(dialog.FindParameterText(kParamPlanInstance), "1");
    }
    CPlanBaseDlg again(database, plan);
    EXPECT_EQ(again.GetDefaultEvaluator().GetPlanKey(), defaults);
    EXPECT_EQ(database.GetDefaultPlan(kTypeBuilderTestPlan), defaults);
}

TEST_F(CPlanBuilder, NewPlanTakesTypedOverInitialTextsAndDropsUndeclaredOverrides)
{
    CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    EXPECT_TRUE(dialog.InitParameterValue(kParamTolerance, "0.5"));
    EXPECT_TRUE(dialog.SetParameterValue(kParamTolerance, "0.25"));
    EXPECT_TRUE(dialog.InitRealParameter(kParamMachStepover, 1.5));
    EXPECT_FALSE(dialog.SetParameterEnabled(kParamCaption + 100000, false));
    EXPECT_TRUE(dialog.SetParameterEnabled(kParamMachStepover, false));
    EXPECT_EQ(dialog.FindParameterText(kParamTolerance), "0.25");
    EXPECT_EQ(dialog.FindInitialText(kParamTolerance), "0.5");

    CEntityKey key = kNoEntity;
    dialog.BuildPlan(key, false, false);
    CEntityHolderR<CPlanBase> plan(&database, key);
    EXPECT_EQ(plan->FindParameter(kParamTolerance)->defaultText, "0.25");
    EXPECT_EQ(plan->FindParameter(kParamMachStepover)->defaultText, "1.5");
    EXPECT_EQ(plan->FindParameter(kParamMachStepover)->enabledText, "false");
    EXPECT_EQ(plan->FindParameter(kParamCaption + 100000), nullptr);
}

TEST_F(CPlanBuilder, TextThatDoesNotCompileIsKeptAndAnswersFalse)
{
    CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    EXPECT_FALSE(dialog.SetParameterValue(kParamTolerance, "0.1; } void Evil() {"));
    EXPECT_EQ(dialog.FindParameterText(kParamTolerance), "0.1; } void Evil() {");
    EXPECT_FALSE(dialog.SetParameterValue(123456, "1"));
    EXPECT_EQ(dialog.FindParameterText(123456), "1");
    EXPECT_EQ(dialog.FindInitialText(654321), "");
    // The evaluator keeps the last text that compiled.
    EXPECT_DOUBLE_EQ(dialog.GetEvaluator().GetRealParameter(kParamTolerance), 0.1);
}

TEST_F(CPlanBuilder, DiscardAndResetGoBackToEarlierTexts)
{
    CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    dialog.InitParameterValue(kParamTolerance, "0.3");
    dialog.SetParameterValue(kParamTolerance, "0.4");
    EXPECT_TRUE(dialog.DiscardParameterValue(kParamTolerance));
    EXPECT_EQ(dialog.FindParameterText(kParamTolerance), "0.3");
    EXPECT_TRUE(dialog.ResetParameterValue(kParamTolerance));
    EXPECT_EQ(dialog.FindParameterText(kParamTolerance), "0.1");
    dialog.SetIntParameter(kParamStepdown, 7);
    dialog.SetBoolParameter(kParamMachStepover, true);
    EXPECT_EQ(dialog.FindParameterText(kParamStepdown), "7");
    dialog.ResetParametersToDefaults({kParamStepdown});
    EXPECT_EQ(dialog.FindParameterText(kParamStepdown), "5");
}

TEST_F(CPlanBuilder, ParametersFlaggedForDefaultsTakeTheDefaultPlansText)
{
    const CEntityKey defaults = database.GetDefaultPlan(kTypeBuilderTestPlan);
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, defaults);
        plan->FindParameter(kParamStepdown)->defaultText = "9";
        plan->FindParameter(kParamTolerance)->defaultText = "0.7";
    }
    const CEntityKey edited = MakeCommittedEntity(database, kTypeBuilderTestPlan);
    CPlanBaseDlg dialog(database, edited);
    EXPECT_EQ(dialog.FindParameterText(kParamStepdown), "9");
    EXPECT_EQ(dialog.GetEvaluator().GetIntParameter(kParamStepdown), 9);
    EXPECT_EQ(dialog.FindParameterText(kParamTolerance), "0.1");
}

TEST_F(CPlanBuilder, InputsAndValuesMatchByExactNameOnly)
{
    const CEntityKey geometry = MakeCommittedEntity(database, kTypeTestEntity);
    CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    EntityList entities;
    entities.Add(geometry);
    EXPECT_TRUE(dialog.SetInputs(Strings({"geometry"}), entities).empty());
    // More names than entities: the name without an entity is passed over.
    EXPECT_TRUE(dialog.SetInputs(Strings({"Tolerance", "Geometry"}), entities).empty());
    EXPECT_EQ(dialog.SetInputs(Strings({"Geometry"}), entities),
              std::vector<std::int32_t>{kParamGeometryIn});
    CEntityKey input = kNoEntity;
    EXPECT_TRUE(dialog.GetEvaluator().EvaluateEntityKey(kParamGeometryIn, input));
    EXPECT_EQ(input, geometry);

    dialog.SetParameterValues(Strings({"tolerance", "Nothing", "Tolerance"}),
                              Strings({"1", "2", "0.03"}));
    EXPECT_EQ(dialog.FindParameterText(kParamTolerance), "0.03");
}

TEST_F(CPlanBuilder, SavedDefaultPlanFollowsSettingAndCaller)
{
    CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    CEntityKey key = kNoEntity;
    ASSERT_TRUE(
        CRegistrySettings::Instance().WriteInt("9\\Options\\General", "AutoSaveAsDefaults", 1));
    dialog.BuildPlan(key, true, false);
    EXPECT_FALSE(database.FindPlanDefaults(kTypeBuilderTestPlan).has_value());
    dialog.BuildPlan(key, true, true);
    EXPECT_EQ(database.FindPlanDefaults(kTypeBuilderTestPlan), key);

    ASSERT_TRUE(
        CRegistrySettings::Instance().WriteInt("9\\Options\\General", "AutoSaveAsDefaults", 0));
    const CEntityKey automatic = key;
    dialog.BuildPlan(key, true, true);
    EXPECT_EQ(database.FindPlanDefaults(kTypeBuilderTestPlan), automatic);
    dialog.CreateDefaultPlan(key);
    EXPECT_EQ(database.FindPlanDefaults(kTypeBuilderTestPlan), key);
    EXPECT_EQ(database.GetSingletonEntity(kTypeBuilderTestPlan), key);
}

TEST_F(CPlanBuilder, WatchedParameterNotifiesEveryChange)
{
    struct CCountingDlg : CPlanBaseDlg
    {
        using CPlanBaseDlg::CPlanBaseDlg;
        void OnWatchedParameterChanged(std::int32_t id) override { changes.push_back(id); }
        std::vector<std::int32_t> changes;
    };
    CCountingDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    dialog.SetParameterValue(kParamTolerance, "0.2");
    EXPECT_FALSE(dialog.SetWatchedParameterValue(kParamMachStepover, "(("));
    EXPECT_TRUE(dialog.SetWatchedParameterValue(kParamTolerance, "0.3"));
    dialog.SetParameterValue(kParamTolerance, "0.4");
    dialog.SetParameterValue(kParamTolerance, "((");
    dialog.SetParameterValue(kParamMachStepover, "3");
    EXPECT_EQ(dialog.changes, (std::vector<std::int32_t>{kParamTolerance, kParamTolerance}));
}

TEST_F(CPlanBuilder, PagesOfThePlainDialog)
{
    CPlanBaseDlg withInputs(database, database.GetDefaultPlan(kTypeBuilderTestPlan));
    ASSERT_EQ(withInputs.ShownPages().size(), 1u);
    EXPECT_EQ(withInputs.ShownPages()[0], &withInputs.InputsPage());
    EXPECT_EQ(withInputs.SecondPages().size(), 1u);
    withInputs.RemovePage(&withInputs.InputsPage());
    EXPECT_TRUE(withInputs.ShownPages().empty());

    CPlanBaseDlg without(database, database.GetDefaultPlan(5128));
    EXPECT_FALSE(without.InputsPage().HasInputs());
    EXPECT_TRUE(without.ShownPages().empty());
}

TEST_F(CPlanBuilder, KeyWithoutPlanIsRefusedWithTheReadReferenceError)
{
    EXPECT_NE(FailureText([&] {
                  CPlanBaseDlg dialog(database, 987654);
              }).find("Record is not of expected type."),
              std::string::npos);
}

TEST_F(CPlanBuilder, PlanThatCannotBeCreatedLeavesNoKey)
{
    static bool creatable = true;
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeFragilePlan, {[]() -> std::unique_ptr<CEntityBase> {
                               if (!creatable)
                                   return nullptr;
                               return std::make_unique<CPlanBase>(kTypeFragilePlan);
                           },
                           0, 0, 9});
    (void)registered;
    creatable = true;
    CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeFragilePlan));
    creatable = false;
    CEntityKey key = 77;
    EXPECT_EQ(
        FailureText([&] { dialog.BuildPlan(key, true, false); }),
        "Failed to create new entity. [exception thrown from Templates\\EntityHolderW, line 87.]");
    EXPECT_EQ(key, kNoEntity);
    creatable = true;
}

TEST_F(CPlanBuilder, KeepToolVerticalOfOlderConversionPlansBecomesGougeAvoidance)
{
    constexpr std::int32_t kColl1Strategy = 7876;
    constexpr std::int32_t kColl1GougeAvoidance = 8189;
    constexpr std::int32_t kColl2GougeAvoidance = 8190;
    struct Case
    {
        const char* name;
        const char* keepVertical;
        const char* strategy;  // null: left at the default plan's text
        bool converted;
        const char* defaultPlanStrategy = nullptr;  // the default plan's text, when edited
    };
    const Case cases[] = {
        {"kept vertical, default strategy", "true", nullptr, true},
        {"not kept vertical", "false", nullptr, false},
        {"kept vertical, strategy changed", "true", "2", false},
        // The rule compares with the default plan as edited, not as built.
        {"kept vertical, edited default plan", "true", nullptr, true, "2"},
        {"edited default plan, strategy changed back", "true",
         "Map3to5GougeAvoidanceToExternalCheckStrategy(FiveAxis3to5DlgColl1GougeAvoidance())",
         false, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.defaultPlanStrategy) {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&database, database.GetDefaultPlan(kTypeFiveAxisConversionPlan));
            plan->FindParameter(kColl1Strategy)->defaultText = c.defaultPlanStrategy;
        }
        CPlanBaseDlg dialog(database, database.GetDefaultPlan(kTypeFiveAxisConversionPlan));
        if (c.strategy)
            dialog.SetParameterValue(kColl1Strategy, c.strategy);
        dialog.SetParameterValues(Strings({"FiveAxisColl1KeepToolVertical"}),
                                  Strings({c.keepVertical}));
        EXPECT_EQ(dialog.TypedTexts().count(kColl1GougeAvoidance), c.converted ? 1u : 0u);
        if (c.converted) {
            EXPECT_EQ(dialog.FindParameterText(kColl1GougeAvoidance), "3");
        }
        EXPECT_EQ(dialog.TypedTexts().count(kColl2GougeAvoidance), 0u);
    }
}

TEST(FormatStringListLiteral, QuotesEveryItem)
{
    EXPECT_EQ(FormatStringListLiteral(Strings({})), "[s: ]");
    EXPECT_EQ(FormatStringListLiteral(Strings({"a", "b\"]; Evil(); [\\"})),
              "[s: \"a\", \"b\\\"]; Evil(); [\\\\\"]");
}
