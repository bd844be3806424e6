/*
 * Checks what a parallel cuts plan declares, how its derived defaults, validations and enabling
 * rules react to settings, how its record is saved and loaded, and what happens when a macro
 * queues it. The tests build a local SParallelCuts, set parameter texts on a plan in its database
 * and read values back through an evaluator, so a setting reaches the others through their default
 * expressions. SMacroRun adds a macro file and a wait for the plan queue. The table tests and the
 * definition dump walk the same rows, gathered by ParallelCutsRows, so a group added to the kind
 * must also be added to kParallelCutsGroups.
 */
#include "plans/FiveAxis/FiveAxisParallelCutsPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Macro/RunMacroFile.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/FiveAxis/FiveAxisEvaluators.h"
#include "plans/FiveAxis/FiveAxisParameterTables.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"
#include "plans/MachiningParameters/GroupTexts.h"

using namespace MachParam;

namespace {
// Some ids below have no constant and stay as numbers in the cases. The log text expected in the
// tilt curve test gives the registry name of this one, FiveAxis3to5ToolAxisControl.
constexpr std::int32_t kToolAxisControl = 8022;
constexpr std::int32_t kTiltStrategy = 7956;
constexpr std::int32_t kOutputType = 8020;
constexpr std::int32_t kColl1Status = 7871;
constexpr std::int32_t kColl1Strategy = 7876;
constexpr std::int32_t kColl2Status = 7995;
constexpr std::int32_t kColl2Strategy = 8000;
constexpr std::int32_t kMaxStepover = 8059;
constexpr std::int32_t kMachAngleFromZ = 8128;
constexpr std::int32_t kSideTiltAngle = 8024;
constexpr std::int32_t kSwarfDirForOneWay = 8057;
constexpr std::int32_t kDirForOneWay = 8056;
constexpr std::int32_t kCurMachType = 8055;

// Expected in the log after a plan that passed validation has been run, and absent from it when
// validation stopped the plan, so it tells the two failures apart.
constexpr const char* kEngineMissing =
    "Five-axis machining is not available in this edition yet; the plan made no toolpath.";

// The groups a parallel cuts plan declares, in the order of its steps.
constexpr EFiveAxisGroup kParallelCutsGroups[] = {
    EFiveAxisGroup::BaseSwitches,
    EFiveAxisGroup::Cutting,
    EFiveAxisGroup::ToolAxis,
    EFiveAxisGroup::Collision,
    EFiveAxisGroup::Link,
    EFiveAxisGroup::ParallelCutsPath,
    EFiveAxisGroup::ParallelCutsTilt,
    EFiveAxisGroup::GougeShared,
    EFiveAxisGroup::GougePrimary,
    EFiveAxisGroup::GougeSecondary,
    EFiveAxisGroup::LeadAndClearance,
};

// Tests create this as a local object rather than as a gtest fixture. The case tables make a new
// one per case, so texts set for one case cannot reach the next.
struct SParallelCuts : SRecipeDatabase
{
    // Throws instead of using ASSERT_TRUE, because gtest's fatal assertions need a function that
    // returns void and this one returns the key.
    CEntityKey MakePlan()
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(kTypeFiveAxisParallelCutsPlan, key))
            throw std::runtime_error("no parallel cuts plan");
        return key;
    }

    // A plan whose extents are a box, as a part's surfaces would give them,
    // and whose cutter is a tip radiused cutter of 6.
    CEntityKey MakeSizedPlan()
    {
        const CEntityKey plan = MakePlan();
        // The numbers are picked for the clearance test: 40 by 30 has a diagonal of exactly 50 in
        // XY, while the height of 20.4 is not whole, so rounding up shows.
        SetText(plan, Extents, "[p: MakePoint(0, 0, 0), MakePoint(40, 30, 20.4)]");
        // The arc percentages divide by this diameter, so 6 gives them a finite value that can be
        // checked.
        SetText(plan, ToolCutterDiameter, "6");
        SetText(plan, ToolCornerRadius, "1");
        return plan;
    }

    std::uint32_t FindBaseType(CEntityKey key, std::int32_t id)
    {
        // The id must be one the plan declares, since the result of the lookup is used without a
        // null test.
        CEntityHolderR<CPlanBase> plan(&database, key);
        return plan->FindParameter(id)->baseType;
    }

    bool Enabled(CEntityKey key, std::int32_t id)
    {
        // An evaluator is built per call, after the texts the test has set. The enabling rule is
        // found through the definition and run as a function by its name.
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        bool enabled = false;
        // A rule that cannot be evaluated throws, so a returned false means the rule really gave
        // false.
        if (!evaluator.EvaluateBoolFunction(evaluator.FindDefinition(id).GetEnabledName(), enabled))
            throw std::runtime_error("no enabling value for " + std::to_string(id));
        return enabled;
    }
};

std::vector<SFiveAxisRow> ParallelCutsRows()
{
    // Rows are joined in group order and duplicates are kept, which is what lets the first test
    // notice an id that two groups declare.
    std::vector<SFiveAxisRow> rows;
    for (const EFiveAxisGroup group : kParallelCutsGroups)
        for (const SFiveAxisRow& row : FiveAxisRows(group))
            rows.push_back(row);
    return rows;
}

// Compares the definitions held by a constructed plan with the table rows field by field, then
// pins the list of inputs.
TEST(CFiveAxisParallelCutsPlan, EveryRowIsDeclaredOnceAndTakesEffect)
{
    SParallelCuts plans;
    const CEntityKey key = plans.MakePlan();
    CEntityHolderR<CPlanBase> plan(&plans.database, key);
    std::set<std::int32_t> seen;
    for (const SFiveAxisRow& row : ParallelCutsRows()) {
        SCOPED_TRACE(row.name);
        // insert reports false in second when the id is already in the set, so a repeated id fails
        // here under the name of its second row.
        EXPECT_TRUE(seen.insert(row.id).second) << "declared twice";
        const CParameterDefinition* definition = plan->FindParameter(row.id);
        // Fatal, because the lines below dereference the definition.
        ASSERT_NE(definition, nullptr);
        // No earlier step of the constructor shadows a row, and the row's
        // name is the registry's name of its id.
        EXPECT_EQ(definition->GetName(), row.name);
        EXPECT_EQ(definition->baseType, row.type.code);
        EXPECT_EQ(definition->unitKind, row.unitKind);
        EXPECT_EQ(definition->defaultText, row.defaultText);
        // The row holds a template. It has to be filled in with the row's id before it can equal
        // the text in the definition.
        EXPECT_EQ(definition->validationText, FormatValidationTemplate(row.validation, row.id));
        EXPECT_EQ(definition->enabledText, row.enabled);
        EXPECT_EQ(definition->flag, 0);
        // A row may have no help. The definition then carries the common undocumented text rather
        // than an empty one.
        EXPECT_EQ(definition->helpText, row.help ? CString(row.help) : UndocumentedHelp());
    }
    // Pinned as a literal, because the comparison in the loop would follow a change to the table
    // without failing.
    EXPECT_EQ(plan->FindParameter(8196)->helpText,
              "A switch for gouge checking the tool-tip part of the flute");
    std::vector<std::int32_t> inputs;
    for (const CPlanIORecord& input : plan->Inputs()) {
        inputs.push_back(static_cast<std::int32_t>(input.parameterId));
        EXPECT_EQ(input.kind, kInputDependent);
        EXPECT_TRUE(input.flag);
        // The default text of an input is its own name behind the prefix ek.
        EXPECT_EQ(plan->FindParameter(input.parameterId)->defaultText,
                  "ek" + plan->FindParameter(input.parameterId)->GetName());
    }
    // Vectors compare element by element, so the order of the inputs is checked as well as their
    // ids.
    EXPECT_EQ(inputs,
              (std::vector<std::int32_t>{Surfaces, 8125, ProtectedSurfaces, ConstraintBoundaries}));
}

// Over a plan with extents and a cutter: every default evaluates and passes
// its own validation, and every enabling rule evaluates.
TEST(CFiveAxisParallelCutsPlan, DefaultsPassTheirValidationAndEnablingRulesEvaluate)
{
    SParallelCuts plans;
    const CEntityKey key = plans.MakeSizedPlan();
    EvaPlan evaluator(plans.database, key, EvaPlan::SInteractive{});
    for (const SFiveAxisRow& row : ParallelCutsRows()) {
        SCOPED_TRACE(row.name);
        CString text;
        EXPECT_TRUE(evaluator.GetParameterValueText(row.id, text));
        // Starts as false, so an evaluation that fails without writing a result cannot count as
        // valid.
        bool valid = false;
        // Here the result must be true as well. For the enabling rule below it is enough that it
        // evaluates, since a control may rightly be disabled by default.
        EXPECT_TRUE(evaluator.EvaluateBoolFunction(
                        evaluator.FindDefinition(row.id).GetValidateName(), valid) &&
                    valid);
        bool enabled = false;
        EXPECT_TRUE(evaluator.EvaluateBoolFunction(
            evaluator.FindDefinition(row.id).GetEnabledName(), enabled));
    }
}

TEST(CFiveAxisParallelCutsPlan, UserAdvancedSetHoldsTheListedIdsTheKindDeclares)
{
    SParallelCuts plans;
    const CEntityKey key = plans.MakePlan();
    CEntityHolderR<CPlanBase> plan(&plans.database, key);
    // The expected set is the listed ids cut down to those this plan declares, so listed ids of
    // other kinds drop out.
    std::set<std::int32_t> expected;
    for (const std::int32_t id : FiveAxisUserAdvancedIds())
        if (plan->FindParameter(id))
            expected.insert(id);
    EXPECT_EQ(plan->AdvancedParameters(), expected);
    // The comparison above would also hold for two empty sets; these ids prove that the set has
    // the expected content.
    for (const std::int32_t id : {kMaxStepover, 8049, kTiltStrategy, kColl1Status, kColl2Strategy})
        EXPECT_TRUE(plan->AdvancedParameters().count(id)) << id;
    EXPECT_FALSE(plan->AdvancedParameters().count(kCurMachType));
    // Declared by the morph kind only.
    EXPECT_FALSE(plan->AdvancedParameters().count(8150));
    // Counts the whole list, including ids that this kind may not declare.
    EXPECT_EQ(FiveAxisUserAdvancedIds().size(), 87u);
}

// A kind that does not list the set again (the conversion kind) keeps what
// the base constructor found declared, and steps by distance.
TEST(CFiveAxisPlanBase, TheBaseAloneListsOnlyWhatItDeclares)
{
    // The base class is constructed directly with the type number of a kind. That number alone
    // decides the distance flag: true for 5242, false for 5245.
    const CFiveAxisPlanBase conversion(5242);
    EXPECT_EQ(conversion.FindParameter(kParamFiveAxisDistanceFlag)->defaultText, "true");
    // This id and kColl1Status are in the set of a parallel cuts plan, as the test above shows.
    // The base does not have them in its set.
    EXPECT_TRUE(conversion.AdvancedParameters().count(kMaxStepover) == 0);
    EXPECT_TRUE(conversion.AdvancedParameters().count(8058));
    EXPECT_TRUE(conversion.AdvancedParameters().count(8177));
    EXPECT_FALSE(conversion.AdvancedParameters().count(kColl1Status));
    const CFiveAxisPlanBase other(5245);
    EXPECT_EQ(other.FindParameter(kParamFiveAxisDistanceFlag)->defaultText, "false");
}

TEST(CFiveAxisParallelCutsPlan, DerivedDefaultsFollowTiltCurveAndOutputType)
{
    struct SCase
    {
        const char* name;
        bool tiltCurve;
        const char* outputType;
        int control, strategy;
        bool coll1, coll1Enabled;
        int coll1Strategy;
    };
    // In each case only the output type and the curve are given; the values expected are what the
    // default expressions make of them. A curve turns control 1 into 4 and strategy 1 into 7, and
    // switches the first collision strategy off.
    const SCase cases[] = {
        {"no tilt curve", false, "0", 1, 1, true, true, 2},
        {"a tilt curve", true, "0", 4, 7, false, false, 0},
        {"3-axis output", false, "2", 0, 0, false, false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SParallelCuts plans;
        const CEntityKey plan = plans.MakeSizedPlan();
        plans.SetText(plan, kOutputType, c.outputType);
        if (c.tiltCurve) {
            CEntityKey curve = kNoEntity;
            ASSERT_TRUE(plans.database.CreateEntity(5101, curve));
            // The curve is committed before it is bound to the plan as an input.
            plans.database.GetEntityStore().CommitEntity(curve);
            plans.BindInput(plan, kParamFiveAxisTiltCurve, curve);
        }
        EXPECT_EQ(plans.Int(plan, kToolAxisControl), c.control);
        EXPECT_EQ(plans.Int(plan, kTiltStrategy), c.strategy);
        EXPECT_EQ(plans.Bool(plan, kColl1Status), c.coll1);
        EXPECT_EQ(plans.Enabled(plan, kColl1Status), c.coll1Enabled);
        EXPECT_EQ(plans.Int(plan, kColl1Strategy), c.coll1Strategy);
        // The second collision strategy does not follow the tilt: it is on with strategy 0 in all
        // three cases.
        EXPECT_TRUE(plans.Bool(plan, kColl2Status));
        EXPECT_EQ(plans.Int(plan, kColl2Strategy), 0);
    }
}

TEST(CFiveAxisParallelCutsPlan, ChecksOfPathTiltAndLinkValues)
{
    struct SCase
    {
        std::int32_t id;
        const char* value;
        bool valid;
    };
    // Neighbouring values bracket the limits: 90 passes and 91 fails for the angle from Z, 180
    // passes and 180.5 fails for the side tilt, and a stepover of 0 fails where 0.001 passes.
    const SCase cases[] = {
        {kMaxStepover, "0", false},
        {kMaxStepover, "0.001", true},
        {kMaxStepover, "12", true},
        {kMachAngleFromZ, "0", true},
        {kMachAngleFromZ, "90", true},
        {kMachAngleFromZ, "91", false},
        {kSideTiltAngle, "-180", true},
        {kSideTiltAngle, "180", true},
        {kSideTiltAngle, "180.5", false},
        {7983, "0", false},  // cutting tolerance
        {8058, "0", false},  // number of steps
        {8195, "0", false},  // collision max tilt angle
        {8195, "3", true},
        {7891, "0.05", false},  // primary max tilt angle
        {7890, "-5", true},     // primary min tilt angle takes anything
        {8030, "0", false},     // lead-in arc radius
        {7903, "-1", false},    // clearance plane below PosZLo
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.value);
        SParallelCuts plans;
        // The extents matter to the clearance plane check: the box starts at Z 0, so the plane at
        // -1 lies below it.
        const CEntityKey plan = plans.MakeSizedPlan();
        plans.SetText(plan, c.id, c.value);
        EXPECT_EQ(plans.Valid(plan, c.id), c.valid);
    }
}

TEST(CFiveAxisParallelCutsPlan, OneWayDirectionFollowsTheCuttingDirection)
{
    SParallelCuts plans;
    const CEntityKey plan = plans.MakePlan();
    // The direction is never set in this test. It is read from its default expression, so it can
    // change after each new text of the parameter it follows.
    EXPECT_EQ(plans.Int(plan, kDirForOneWay), 2);
    // Cutting direction 1 gives 3, while 5 and 0 both give 2, the value also found before anything
    // is set.
    for (const auto& [swarf, external] :
         {std::pair{"1", 3}, std::pair{"5", 2}, std::pair{"0", 2}}) {
        plans.SetText(plan, kSwarfDirForOneWay, swarf);
        EXPECT_EQ(plans.Int(plan, kDirForOneWay), external) << swarf;
    }
    // The same plan goes on from the loop above, with its cutting direction left at 0. Of the
    // three machining types only 1 disables the control.
    for (const auto& [type, enabled] :
         {std::pair{"0", true}, std::pair{"1", false}, std::pair{"2", true}}) {
        plans.SetText(plan, kCurMachType, type);
        EXPECT_EQ(plans.Enabled(plan, kSwarfDirForOneWay), enabled) << type;
    }
}

// How switches of one group drive values and enabling in another, each case
// from a fresh plan with the settings given.
TEST(CFiveAxisParallelCutsPlan, SwitchesDriveTheValuesAndControlsThatDependOnThem)
{
    enum EAsk
    {
        kValue,
        kEnabled
    };
    struct SCase
    {
        const char* name;
        // Applied in the order given; an empty list asks about the defaults of the sized plan.
        std::vector<std::pair<std::int32_t, const char*>> settings;
        std::int32_t id;
        EAsk ask;
        double expected;  // 1 and 0 for true and false
    };
    // Cases in pairs show both sides of a rule. The rapid distance, for one, is 20 for a safety
    // distance of 5 but 35 for one of 35, so the larger of 20 and the safety distance wins.
    const SCase cases[] = {
        {"no surface test leaves the primary strategy off",
         {{7882, "false"}, {7883, "false"}},
         kColl1Status,
         kValue,
         0},
        {"the tilting strategy fails a tilt through a point",
         {{kColl1Status, "true"}, {kToolAxisControl, "2"}},
         kColl1Strategy,
         kValue,
         2},
        {"check-surface clearance needs neither strategy on the drive",
         {{7882, "false"}, {8002, "false"}},
         8149,
         kEnabled,
         1},
        {"a drive test disables the check-surface clearance", {}, 8149, kEnabled, 0},
        {"stock to leave follows the clearance off the drive",
         {{7882, "false"}, {8002, "false"}, {8149, "0.3"}},
         7888,
         kValue,
         0.3},
        {"stock to leave is 0 on the drive", {{8149, "0.3"}}, 8008, kValue, 0},
        {"the holder test follows either strategy",
         {{7882, "false"}, {7883, "false"}, {8002, "false"}, {8003, "false"}},
         8116,
         kValue,
         0},
        {"rapid distance is at least 20", {{7911, "5"}}, 7910, kValue, 20},
        {"rapid distance follows a larger safety distance", {{7911, "35"}}, 7910, kValue, 35},
        {"a direct link strategy takes no lead macro", {{8146, "0"}, {8028, "1"}}, 7942, kValue, 0},
        {"a retract strategy with a lead takes the macro",
         {{8146, "3"}, {8028, "1"}},
         7942,
         kValue,
         1},
        {"chaining tolerance follows the cutting tolerance", {{6860, "0.02"}}, 8050, kValue, 0.1},
        {"the cone axis needs its own axis choice", {{7978, "true"}}, 7980, kEnabled, 0},
        {"the cone axis vector for choice 3", {{7978, "true"}, {7979, "3"}}, 7980, kEnabled, 1},
        {"the sphere's radius on a cylinder", {{7901, "1"}}, 8066, kEnabled, 0},
        {"the cylinder's radius on a cylinder", {{7901, "1"}}, 7904, kEnabled, 1},
        {"the rapid angle step on a plane", {}, 7908, kEnabled, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SParallelCuts plans;
        const CEntityKey plan = plans.MakeSizedPlan();
        for (const auto& [id, text] : c.settings)
            plans.SetText(plan, id, text);
        // The parameter's declared type picks the reader. Integer parameters such as
        // kColl1Strategy go through Real too, and the conditional turns a bool into 1 or 0 to
        // match expected.
        const double got = c.ask == kEnabled ? plans.Enabled(plan, c.id)
                           : plans.FindBaseType(plan, c.id) == MACRO_TYPE_BOOL
                               ? plans.Bool(plan, c.id)
                               : plans.Real(plan, c.id);
        // A small tolerance, because values such as 0.1 and 0.3 have no exact binary form.
        EXPECT_NEAR(got, c.expected, 1e-12);
    }
    // The tilting strategy kept on under a tilt through a point is refused.
    SParallelCuts plans;
    // These are the settings of the second case above. There the strategy still evaluates to 2;
    // refusing it is left to its validation, which also writes the message looked up below.
    const CEntityKey plan = plans.MakeSizedPlan();
    plans.SetText(plan, kColl1Status, "true");
    plans.SetText(plan, kToolAxisControl, "2");
    EXPECT_FALSE(plans.Valid(plan, kColl1Strategy));
    EXPECT_TRUE(
        Logged(plans, "A tilting gouge avoidance strategy conflicts with the tilt preference"));
}

// The percentages of the cutter diameter never divide by a diameter of 0:
// they fail their validation instead.
TEST(CFiveAxisParallelCutsPlan, ArcPercentagesRefuseACutterOfNoDiameter)
{
    SParallelCuts plans;
    const CEntityKey plan = plans.MakeSizedPlan();
    // With the diameter of 6 this is 20 / 6 * 100, about 333.3 percent.
    EXPECT_DOUBLE_EQ(plans.Real(plan, 7922), 2.0 * 10 / 6 * 100);
    EXPECT_TRUE(plans.Valid(plan, 7922));
    plans.SetText(plan, ToolCutterDiameter, "0");
    // Reading exactly 0 shows that the default expression still evaluates with a diameter of 0 and
    // gives no infinity. The validation then refuses that value.
    for (const std::int32_t id : {7922, 7931}) {
        EXPECT_FALSE(plans.Valid(plan, id)) << id;
        EXPECT_EQ(plans.Real(plan, id), 0.0) << id;
    }
}

// The clearance area lies outside the part: its height and radii round up.
TEST(CFiveAxisParallelCutsPlan, ClearanceAreaRoundsAwayFromThePart)
{
    SParallelCuts plans;
    const CEntityKey plan = plans.MakeSizedPlan();
    // The top of the box at 20.4 rounds up to 21.
    EXPECT_EQ(plans.Real(plan, 7903), 21.0);
    // The half diagonal is already whole, so rounding up leaves it as it is.
    EXPECT_EQ(plans.Real(plan, 7904), 25.0);  // half of the 50 diagonal in XY
    // The root is a little over 54 (54 squared is 2916, the sum is 2916.16), so a sphere radius of
    // 27 would be too small and fail here.
    EXPECT_GE(plans.Real(plan, 8066), 0.5 * std::sqrt(40.0 * 40 + 30 * 30 + 20.4 * 20.4));
    // This and the next value match the middle of the box, 40 / 2 in X and 30 / 2 in Y.
    EXPECT_EQ(plans.Real(plan, 7905), 20.0);
    EXPECT_EQ(plans.Real(plan, 7906), 15.0);
    // Lead choice 4 enables 7920 but not 7921 and moves 7916 to 6. Choice 0, set further down,
    // disables both along with 8030 and moves 7916 to 1.
    plans.SetText(plan, 8028, "4");
    EXPECT_TRUE(plans.Enabled(plan, 7920));
    EXPECT_FALSE(plans.Enabled(plan, 7921));
    EXPECT_EQ(plans.Int(plan, 7916), 6);
    plans.SetText(plan, 8028, "0");
    for (const std::int32_t id : {7920, 7921, 8030})
        EXPECT_FALSE(plans.Enabled(plan, id)) << id;
    EXPECT_FALSE(plans.Bool(plan, 7913));
    EXPECT_EQ(plans.Int(plan, 7916), 1);
}

TEST(CFiveAxisParallelCutsPlan, TiltCurveCheckNamesTheCurvesAndStopsTheRun)
{
    SParallelCuts plans;
    const CEntityKey plan = plans.MakeSizedPlan();
    // Control 4 is what a bound tilt curve would give by default. Setting it by hand without a
    // curve leaves the check one curve short.
    plans.SetText(plan, kToolAxisControl, "4");
    {
        // Validates the whole plan through the kind's own evaluator, unlike Valid, which is asked
        // about a single parameter. The block ends its life before the log is read and the plan is
        // changed.
        EvaFiveAxisParallelCutsPlan evaluator(plans.database, plan);
        EXPECT_FALSE(evaluator.ValidateParameters());
    }
    EXPECT_TRUE(Logged(plans, "The number of input curves is fewer than the number required"));
    EXPECT_TRUE(Logged(plans, "The number of input curves is 0, the number required is 1"));
    // The entry names the parameter with its id, the text set, the validation function with its
    // arguments, and the value reached.
    EXPECT_TRUE(Logged(plans, "Validation of parameter FiveAxis3to5ToolAxisControl (8022) failed. "
                              "Function is 4. Validation function is DDV_TiltCurve("
                              "FiveAxis3to5ToolAxisControl(), FiveAxisCurOutputType(), "
                              "TiltCurve()). Current evaluation is 4"));
    // Left alone, the control would follow output type 2 and become 0. The explicit 2 on the next
    // line keeps a tilt and so brings out the conflict.
    plans.SetText(plan, kOutputType, "2");
    plans.SetText(plan, kToolAxisControl, "2");
    EXPECT_FALSE(plans.Valid(plan, kToolAxisControl));
    EXPECT_TRUE(Logged(plans, "The tilt preference is not compatible with 3 Axis output"));
}

std::vector<std::int32_t> Words(const CMemoryEntityArchive& archive, std::size_t count)
{
    // The archive must hold at least count * 4 bytes. Copying with memcpy avoids reading the byte
    // buffer through a pointer of another type.
    std::vector<std::int32_t> words(count);
    std::memcpy(words.data(), archive.Bytes().data(), count * 4);
    return words;
}

TEST(CFiveAxisParallelCutsPlan, RecordIsOneOneFiveAndReloadsEveryDefinition)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeFiveAxisParallelCutsPlan);
    auto& plan = dynamic_cast<CFiveAxisParallelCutsPlan&>(*entity);
    // Two defaults are changed before saving. Otherwise a load that restored nothing could pass,
    // because a new plan already has the standard texts.
    plan.FindParameter(kMaxStepover)->defaultText = "2.25";
    plan.FindParameter(8146)->defaultText = "3";
    CMemoryEntityArchive archive;
    plan.Save(archive);
    EXPECT_EQ(Words(archive, 3), (std::vector<std::int32_t>{1, 1, 5}));

    // The saved bytes are written into a second archive, from which the new plan then loads.
    CMemoryEntityArchive copy;
    copy.Write(archive.Bytes().data(), archive.Bytes().size());
    const std::unique_ptr<CEntityBase> loaded =
        CDatabaseFactory::Instance().Create(kTypeFiveAxisParallelCutsPlan);
    loaded->Load(copy);
    // Load has to consume exactly what Save wrote; bytes left over would mean that the two
    // disagree on the layout.
    EXPECT_EQ(copy.BytesLeft(), 0u);
    const auto& back = dynamic_cast<CPlanBase&>(*loaded);
    // Equal sizes, together with finding every saved id below, mean that both plans declare the
    // same ids. Fatal, since the comparison is pointless otherwise.
    ASSERT_EQ(back.Definitions().size(), plan.Definitions().size());
    for (const auto& [id, definition] : plan.Definitions()) {
        const CParameterDefinition* read = back.FindParameter(id);
        ASSERT_NE(read, nullptr) << id;
        EXPECT_EQ(read->defaultText, definition.defaultText) << id;
        EXPECT_EQ(read->validationText, definition.validationText) << id;
        EXPECT_EQ(read->enabledText, definition.enabledText) << id;
        EXPECT_EQ(read->unitKind, definition.unitKind) << id;
    }

    // Raises one of the first two words from 1 to 2 at a time and expects the newer version error.
    // The third word, 5, is not varied here.
    for (const std::size_t word : {0u, 1u}) {
        SCOPED_TRACE(word);
        std::vector<std::uint8_t> bytes = archive.Bytes();
        const std::int32_t two = 2;
        // Word 0 starts at byte 0 and word 1 at byte 4; the rest of the record stays as saved.
        std::memcpy(bytes.data() + 4 * word, &two, 4);
        CMemoryEntityArchive wrong;
        wrong.Write(bytes.data(), bytes.size());
        const std::unique_ptr<CEntityBase> refused =
            CDatabaseFactory::Instance().Create(kTypeFiveAxisParallelCutsPlan);
        EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
        // Nothing past the refused word was read.
        EXPECT_EQ(wrong.BytesLeft(), bytes.size() - 4 * (word + 1));
    }
}

struct SMacroRun : SParallelCuts
{
    CScratchFolder folder;

    // Runs main(ekTarget, elPlans) with the given body and waits for the queue.
    std::vector<CEntityKey> Run(const std::string& body, EntityList inputs = EntityList(false))
    {
        const std::string path = folder / "job.mco";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the macro file is opened to be run. A named stream would need closing first.
        std::ofstream(path)
            << "entityList main(const entity& ekTarget, const entityList& elPlans)\n"
               "{\n"
            << body << "}\n";
        EntityList made(false);
        if (!RunMacroFile(&database, path, "main", kNoEntity, inputs, made))
            throw std::runtime_error("the macro did not run");
        CPlanScheduler& queue = database.GetPlanScheduler();
        // Bounds the wait so that a stuck queue cannot hang the tests. Running out of time does
        // not throw; the caller's own checks then see the unfinished plan.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!queue.IsAllFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return {made.Elements().begin(), made.Elements().end()};
    }

    std::int32_t StateOf(CEntityKey plan)
    {
        for (const SPlanEntryState& entry : database.GetPlanScheduler().GetEntryStates())
            if (entry.planKey == plan)
                return entry.state;
        // No entry in the queue belongs to this plan.
        return -1;
    }
};

TEST(CFiveAxisParallelCutsPlan, AMacroMakesThePlanAndItsTiltFollowsTheCurve)
{
    struct SCase
    {
        const char* name;
        const char* create;
        int control, strategy;
        bool coll1;
    };
    // Same expectations as the derived defaults test, but the plan comes from a macro. The
    // bracketed lists go in pairs: input names with their entities, then parameter names with
    // their texts.
    const SCase cases[] = {
        {"no tilt curve", "CreatePlan(5251, [s: ], [e: ], [s: ], [s: ], true)", 1, 1, true},
        {"a tilt curve", "CreatePlan(5251, [s: \"TiltCurve\"], elPlans, [s: ], [s: ], true)", 4, 7,
         false},
        {"3-axis output",
         "CreatePlan(5251, [s: ], [e: ], [s: \"FiveAxisCurOutputType\"], [s: \"2\"], true)", 0, 0,
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMacroRun run;
        EntityList inputs(false);
        CEntityKey curve = kNoEntity;
        // The curve is made and handed to main in every case, but only the second case passes
        // elPlans on to the plan, so its mere presence must change nothing.
        ASSERT_TRUE(run.database.CreateEntity(5101, curve));
        run.database.GetEntityStore().CommitEntity(curve);
        inputs.Add(curve);
        const std::vector<CEntityKey> made =
            run.Run(std::string("    return [e: ") + c.create + "];\n", inputs);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(run.Int(made[0], kToolAxisControl), c.control);
        EXPECT_EQ(run.Int(made[0], kTiltStrategy), c.strategy);
        EXPECT_EQ(run.Bool(made[0], kColl1Status), c.coll1);
        EXPECT_EQ(run.Int(made[0], kColl1Strategy), c.coll1 ? 2 : 0);
    }
}

// A valid plan runs into the missing engine: the run says so, fails, and
// leaves both outputs made and empty. An invalid one is not evaluated.
TEST(CFiveAxisParallelCutsPlan, AQueuedPlanFailsWithItsOutputsEmptyAndSaysWhy)
{
    struct SCase
    {
        const char* name;
        const char* parameters;
        bool evaluated;
    };
    // The plans have no surfaces bound, so both cases give the extents as text. The second also
    // asks for tilt control 4 without a curve, which validation refuses.
    const SCase cases[] = {
        {"valid", "[s: \"Extents\"], [s: \"[p: MakePoint(0, 0, 0), MakePoint(40, 30, 20)]\"]",
         true},
        {"tilt curve missing",
         "[s: \"Extents\", \"FiveAxis3to5ToolAxisControl\"], "
         "[s: \"[p: MakePoint(0, 0, 0), MakePoint(40, 30, 20)]\", \"4\"]",
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMacroRun run;
        const std::vector<CEntityKey> made =
            run.Run(std::string("    return [e: CreatePlan(5251, [s: ], [e: ], ") + c.parameters +
                    ", true)];\n");
        ASSERT_EQ(made.size(), 1u);
        // Both cases end in the same state, so it cannot show how far the plan got. The two log
        // checks that follow do, as exactly one of the messages must appear.
        EXPECT_EQ(run.StateOf(made[0]), kPlanFailed);
        EXPECT_EQ(Logged(run, kEngineMissing), c.evaluated);
        EXPECT_EQ(
            Logged(run, "Validation of the plan parameters failed. The plan will not be run."),
            !c.evaluated);
        CEntityHolderR<CPlanBase> plan(&run.database, made[0]);
        ASSERT_EQ(plan->Outputs().size(), 2u);
        // Pairs of output parameter id and the entity type of the collection made for it, in the
        // order the plan lists its outputs.
        const std::pair<std::int32_t, std::int32_t> outputs[] = {{6960, 5104}, {8163, 5059}};
        for (std::size_t i = 0; i < 2; ++i) {
            const CPlanIORecord& output = plan->Outputs()[i];
            EXPECT_EQ(output.parameterId, static_cast<std::uint32_t>(outputs[i].first));
            EXPECT_EQ(run.database.GetEntityStore().GetEntityType(output.key), outputs[i].second);
            CEntityHolderR<CEntityCollection> collection(&run.database, output.key);
            EXPECT_EQ(collection->GetMembers().Size(), 0u);
            // The cast gives null for a collection of another type, so the adjacency key is
            // checked just where it exists.
            if (const auto* toolpaths =
                    dynamic_cast<const CTessToolpathCollection*>(collection.Get())) {
                EXPECT_EQ(toolpaths->fragAdjacencyKey, kNoEntity);
            }
            // Commitment is checked for the evaluated plan alone; for the refused one the test
            // says nothing about it.
            if (c.evaluated) {
                EXPECT_TRUE(run.database.GetEntityStore().IsCommitted(output.key));
            }
        }
    }
}

// One line per definition the five-axis tables and the kind's inputs give a
// parallel cuts plan, as the plan holds it after construction.
std::string DumpDefinitions(const CPlanBase& plan)
{
    // The set sorts by id and drops repeats, so the dump does not depend on the order of groups or
    // inputs.
    std::set<std::int32_t> ids;
    for (const SFiveAxisRow& row : ParallelCutsRows())
        ids.insert(row.id);
    for (const CPlanIORecord& input : plan.Inputs())
        ids.insert(static_cast<std::int32_t>(input.parameterId));
    std::ostringstream dump;
    for (const std::int32_t id : ids) {
        const CParameterDefinition* d = plan.FindParameter(id);
        if (!d) {
            // A missing definition becomes a line of its own, so it shows as a difference in the
            // dump instead of a null access.
            dump << id << " missing\n";
            continue;
        }
        dump << id << " | " << d->GetName() << " | {" << d->typeFlags << "," << d->baseType
             << "} | " << d->unitKind << " | " << d->defaultText << " | " << d->validationText
             << " | " << d->enabledText << "\n";
    }
    return dump.str();
}

TEST(CFiveAxisParallelCutsPlan, DefinitionsMatchTheGoldenDump)
{
    const CFiveAxisParallelCutsPlan plan;
    const std::string dump = DumpDefinitions(plan);
    const std::string path =
        std::string(KAVREL_TEST_DATA) + "/fiveaxis/parallel-cuts-definitions.txt";
    std::ifstream golden(path);
    ASSERT_TRUE(golden) << path;
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string expected((std::istreambuf_iterator<char>(golden)),
                               std::istreambuf_iterator<char>());
    if (dump != expected) {
        // The new dump is written beside the golden file so that the two can be compared. After an
        // intended change to the tables, the golden file has to be updated to match.
        std::ofstream(path + ".actual") << dump;
        FAIL() << "the definitions differ from " << path << "; see " << path << ".actual";
    }
}
}  // namespace
