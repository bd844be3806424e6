/*
 * Checks three linking kinds, for imported passes, for machining along a curve and for rest
 * finishing, against the passes plan each one links. An SOverPasses joins a linking plan to a
 * passes plan shaped by a PlanRecipe; Ints, Both and ConstantLevels build these recipes.
 * ExpectValues then compares evaluated defaults and enabling, while ExpectChecks tries values
 * against one parameter's own check and leaves the last one set. Values therefore carry over
 * within a test, and later expectations rely on earlier settings. The last tests follow a refused
 * value into the log.
 */
#include "plans/Linking/LinkingKindsImported.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/EntityTypeNumbers.h"
#include "LinkingPlanFixture.h"
#include "Core/NumberText.h"

using namespace MachParam;

namespace {

// Lies outside 0 and 1, so it cannot be mistaken for an expected state.
constexpr int kAny = -1;

// What a fresh plan answers for one parameter: its value (bools as 0 and 1)
// and, unless kAny, whether it is enabled.
struct SExpected
{
    std::int32_t id;
    double value;
    int enabled = kAny;
};

// Evaluates a parameter with the getter that fits its declared type and returns a double, so that
// one table can mix flags, choices and lengths. The id must be declared by the plan, since the
// lookup is used without a test.
double ValueOf(SLinkingDatabase& plans, CEntityKey key, std::int32_t id)
{
    std::uint32_t type = MACRO_TYPE_REAL;
    {
        // The read hold ends with this scope, before the getters evaluate the same plan.
        CEntityHolderR<CPlanBase> plan(&plans.database, key);
        type = plan->FindParameter(id)->baseType;
    }
    if (type == MACRO_TYPE_BOOL)
        return plans.Bool(key, id) ? 1 : 0;
    if (type == MACRO_TYPE_INT)
        return plans.Int(key, id);
    return plans.Real(key, id);
}

void ExpectValues(SOverPasses& over, std::initializer_list<SExpected> expected)
{
    // Each row is traced by its id, since the values alone would not tell which parameter failed.
    // Enabling is compared only where the row states it.
    for (const SExpected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_NEAR(ValueOf(over.plans, over.plan, e.id), e.value, 1e-9);
        if (e.enabled != kAny) {
            EXPECT_EQ(over.plans.Enabled(over.plan, e.id), e.enabled == 1);
        }
    }
}

// Each value in turn fails (or passes) the parameter's own check.
void ExpectChecks(SOverPasses& over, std::int32_t id,
                  std::initializer_list<std::pair<const char*, bool>> values)
{
    for (const auto& [text, valid] : values) {
        // Nothing puts the old text back, so the last value of the list stays in the plan. Most
        // lists here end with an accepted value for that reason: {"2", false}, {"1", true} leaves
        // a 1 behind for the checks that follow.
        over.Set({{id, text}});
        EXPECT_EQ(over.plans.Valid(over.plan, id), valid) << id << " = " << text;
    }
}

PlanRecipe Ints(std::initializer_list<std::pair<std::int32_t, const char*>> values)
{
    return Declared(MachType::Int, kUnitPlain, values);
}

// Applies the first recipe and then the second to the same plan. The recipes are captured by copy,
// so the result may outlive the arguments; neither may be null, because both are called without a
// test.
PlanRecipe Both(PlanRecipe a, PlanRecipe b)
{
    return [a, b](CPlanBase& plan) {
        a(plan);
        b(plan);
    };
}

PlanRecipe ConstantLevels(bool levels)
{
    return Declared(MachType::Bool, kUnitPlain,
                    {{PassesConstantZLevels, levels ? "true" : "false"}});
}
}  // namespace

TEST(CImportedPassesLinkingPlan, PassesOffConstantLevelsKeepAdjacentOrdering)
{
    // The switch is declared as false rather than left out, so the linking plan's test of the
    // passes reads a real value.
    SOverPasses over(kTypeImportedPassesLinkingPlan, kTypeImportedPassesPlan,
                     ConstantLevels(false));
    ExpectValues(over, {{6767, 1},       // LinkSimpleOrder
                        {7630, 1, 0},    // LinkOrderingType
                        {6943, 2.0},     // LinkMaxStayOnSurface
                        {6928, 1.5},     // LinkORSameLevelOverlap
                        {6931, 1.5},     // LinkORAdjacentLevelOverlap
                        {6945, 1.0},     // LinkVerticalLeadInRadius
                        {6946, 1.0},     // LinkVerticalLeadOutRadius
                        {6909, 0.0, 0},  // HorizontalLeadInRadius
                        {6962, 0.0, 0},  // HorizontalLeadOutRadius
                        {6735, 30},      // SurfaceRampAngle
                        {7857, 0},       // LinkAllowWandering
                        {6740, 0.0, 0},  // RampHeightOffset
                        {7865, 0, 0},    // EnableZProfileRamp
                        {6798, 0, 0},    // ExcludeFirstLevel
                        {6763, 0, 1}});  // LinkReverseDirection, open for one way
    EXPECT_TRUE(over.Runs());
    // Styles 2 and 3 pass here but are refused for constant levels in the next test. The list ends
    // on 3, so the style is set back to 0 before the next checks.
    ExpectChecks(over, 6768, {{"2", true}, {"3", true}});
    over.Set({{6768, "0"}});
    ExpectChecks(over, 7630, {{"2", false}, {"1", true}});
    ExpectChecks(over, 7865, {{"true", false}, {"false", true}});
    ExpectChecks(over, 6798, {{"true", false}, {"false", true}});
    over.Set({{6768, "1"}});
    EXPECT_FALSE(over.plans.Enabled(over.plan, 6763));
}

TEST(CImportedPassesLinkingPlan, ConstantLevelPassesAreLinkedLikePockets)
{
    SOverPasses over(kTypeImportedPassesLinkingPlan, kTypeImportedPassesPlan, ConstantLevels(true));
    // The tool values drive several defaults below. With a shaft radius of 3, the helix diameter
    // is 6.0, half of it gives the horizontal lead-in of 3.0, and the overlaps of 6.6 are 2.2
    // times the radius.
    over.Set({{ToolShaftRadius, "3"}, {ToolCornerRadius, "3"}, {ToolIsBallNosed, "true"}});
    ExpectValues(over,
                 {{7630, 2},      {6926, 1},  // LinkORWholeLevelBeforeNext
                  {6930, 1, 0},               // adjacent-level limit, closed by whole levels
                  {8043, 1, 0},   {6928, 6.6},  {6931, 6.6},
                  {6933, 1},                                      // LinkORAccurateClosestPair
                  {6929, 1},                                      // LinkORSameLevelUseApproach
                  {6945, 2.0},    {6729, 6.0},                    // HelixDiameter of a ball nose
                  {6909, 3.0, 1},                                 // half the helix
                  {6962, 2.0, 1},                                 // the vertical lead-in
                  {6943, 200},    {6735, 5},    {7419, 1000000},  // SurfaceRampMaxVerticalChange
                  {6956, 1.0},                                    // LinkRampHeightOffset
                  {6740, 3.0, 1}, {7857, 1},    {7402, 0},        // LinkRampDownToPasses
                  {7865, 0, 1},   {6785, 1, 1},                   // SurfaceRampStyle
                  {6780, 0.5, 0}});                               // ProfileLinkRadius
    EXPECT_TRUE(over.Runs());
    // Ends on style 1, which is accepted, so that the checks below start from a plan without a
    // refused direction.
    ExpectChecks(over, 6768, {{"2", false}, {"3", false}, {"1", true}});
    ExpectChecks(over, 6805, {{"false", false}, {"true", true}});
    ExpectChecks(over, 7402, {{"true", false}, {"false", true}});
    ExpectChecks(over, 7401, {{"false", false}, {"true", true}});
    // The same switch is refused when the passes are not on constant levels. Turning it on here
    // closes the surface ramp's parameters and opens those of the profile ramp; the values
    // themselves stay, as 6785 at 1 and 6780 at 0.5 show.
    over.Set({{7865, "true"}});
    EXPECT_TRUE(over.plans.Valid(over.plan, 7865));
    ExpectValues(over, {{6785, 1, 0},
                        {6735, 5, 0},
                        {7009, 100, 0},
                        {6780, 0.5, 1},
                        {7293, 1.5, 1},
                        {6787, 1, 1},
                        {7401, 1, 1},
                        {6744, 1, 1}});
}

TEST(CImportedPassesLinkingPlan, TheConstantLevelTestIsOneExpression)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeImportedPassesLinkingPlan);
    const auto& plan = dynamic_cast<const CImportedPassesLinkingPlan&>(*entity);
    EXPECT_EQ(plan.ConstantLevelTest(), "EvaluateB(MachiningPasses(),7863)");
    // The default is the text of ConstantLevelTest followed by the two choices, so a change to
    // that expression has to show up in both expectations.
    EXPECT_EQ(plan.FindParameter(7630)->defaultText, "EvaluateB(MachiningPasses(),7863) ? 2 : 1");
    // The test is evaluated afresh: the input's switch turns the defaults.
    SOverPasses over(kTypeImportedPassesLinkingPlan, kTypeImportedPassesPlan,
                     ConstantLevels(false));
    EXPECT_EQ(over.plans.Int(over.plan, 7630), 1);
    // The edit goes to the passes plan, not to the linking plan. The default still moves from 1 to
    // 2, which it could not do if the first answer had been kept.
    over.plans.SetText(over.passes, PassesConstantZLevels, "true");
    EXPECT_EQ(over.plans.Int(over.plan, 7630), 2);
}

TEST(CMachineAlongCurveLinkingPlan, CompensationComesFromUpTheInputChain)
{
    struct Case
    {
        std::int32_t passesKind;
        const char* compensation;  // null: no plan of the chain declares it
        int expected;
    };
    // The compensation is declared on the passes plan and read from there. The raster passes do
    // not declare it, and the linking plan then falls back to 0 and behaves as with an explicit 0.
    for (const Case c :
         {Case{kTypeMachineAlongCurvePlan, "2", 2}, Case{kTypeMachineAlongCurvePlan, "0", 0},
          Case{kTypeRasterPassesPlan, nullptr, 0}}) {
        SCOPED_TRACE(c.compensation ? c.compensation : "none");
        SOverPasses over(kTypeMachineAlongCurveLinkingPlan, c.passesKind,
                         c.compensation ? Ints({{7870, c.compensation}}) : nullptr);
        const bool on = c.expected != 0;
        // With compensation on, the length is 1, open, and both horizontal leads are 2.0; with it
        // off, all three are 0 and the length is closed.
        ExpectValues(over, {{7870, double(c.expected)},
                            {7769, on ? 1.0 : 0.0, on},  // MachineAlongCurveCutterCompLength
                            {6909, on ? 2.0 : 0.0},
                            {6962, on ? 2.0 : 0.0}});
        EXPECT_TRUE(over.Runs());
        if (on)
            ExpectChecks(over, 7769, {{"0", false}, {"0.5", true}});
        else
            ExpectChecks(over, 7769, {{"0.5", false}, {"0", true}});
    }
}

TEST(CMachineAlongCurveLinkingPlan, AdjacentOrderingOnlyAndFixedRetractValues)
{
    SOverPasses over(kTypeMachineAlongCurveLinkingPlan, kTypeMachineAlongCurvePlan,
                     Ints({{7870, "0"}}));
    // The stepdown is set before the values are read, because the clearance is derived from it:
    // 1.5 + 2 = 3.5.
    over.Set({{Stepdown, "1.5"}});
    ExpectValues(over, {{6970, 4},  // MachWeaveResolution
                        {7630, 1, 1},
                        {6926, 1},  // LinkORWholeLevelBeforeNext
                        {6928, 0},
                        {6945, 0},
                        {6942, 0, 1},  // LinkMaxAllowedTrimming
                        {6952, 3.5},   // LinkClearSurfaceBy: stepdown + 2
                        {6939, 1},
                        {7865, 0}});
    ExpectChecks(over, 7630, {{"0", false}, {"2", false}, {"1", true}});
    ExpectChecks(over, 7865, {{"true", false}, {"false", true}});
    // The three settings together raise 6970 from 4 to 5.5 and close 7630 and 6942. Both keep
    // their values, since closing a parameter does not reset it.
    over.Set({{6787, "5"}, {6767, "true"}, {6940, "0"}});
    ExpectValues(over, {{6970, 5.5}, {7630, 1, 0}, {6942, 0, 0}});
    // Parameters 6947 to 6951 stay closed in all three retract styles, whereas a raster linking
    // plan opens them for style 0. The clearance 6952 closes only for style 2.
    for (const char* style : {"0", "1", "2"}) {
        over.Set({{6939, style}});
        for (const std::int32_t id : {6947, 6948, 6949, 6951})
            EXPECT_FALSE(over.plans.Enabled(over.plan, id)) << style << " " << id;
        EXPECT_EQ(over.plans.Enabled(over.plan, 6952), std::string(style) != "2");
    }
}

TEST(CRestFinishingPassesLinkingPlan, DirectionsFollowTheRestAreasAndSpiralConnections)
{
    struct Case
    {
        const char* areas;  // null: no plan of the chain declares it
        const char* spiral;
        const char* style;
        bool styleValid;
        bool styleEnabled;
        bool reverseEnabled;
        bool steepEnabled;
    };
    // With spiral connections on and areas 0, only style 1 is valid. The style is closed while it
    // holds 1 but open while it holds a refused value, so the user can correct it. Without spirals
    // styles 0, 1 and 3 all pass and stay open. Areas 1 close the style even at 0, and areas 2
    // close 7356. Without the two parameters in the chain, the default of 1 for spirals applies,
    // and the style is closed even when refused.
    for (const Case c : {
             Case{"0", "1", "1", true, false, false, true},
             Case{"0", "1", "0", false, true, true, true},
             Case{"0", "1", "2", false, true, false, true},
             Case{"0", "1", "3", false, true, false, true},
             Case{"0", "0", "1", true, true, false, true},
             Case{"0", "0", "0", true, true, true, true},
             Case{"0", "0", "3", true, true, false, true},
             Case{"1", "0", "0", true, false, false, true},
             Case{"2", "0", "0", true, true, true, false},
             Case{nullptr, nullptr, "1", true, false, false, true},
             Case{nullptr, nullptr, "0", false, false, false, true},
         }) {
        SCOPED_TRACE(std::string(c.areas ? c.areas : "-") + (c.spiral ? c.spiral : "-") + c.style);
        // The rest finishing linker takes its tool stepover from its input.
        const PlanRecipe stepover = Reals({{7530, "1"}});
        // The case without areas uses raster passes, which get the stepover alone, so the linking
        // plan has to manage without either rest finishing parameter.
        const PlanRecipe rest =
            c.areas ? Both(stepover, Ints({{RestAreasToMachine, c.areas}, {8130, c.spiral}}))
                    : stepover;
        SOverPasses over(kTypeRestFinishingPassesLinkingPlan,
                         c.areas ? kTypeRestFinishingPassesPlan : kTypeRasterPassesPlan, rest);
        // The default is 1 in every case, whatever the passes say; the case's style is set only
        // after this.
        EXPECT_EQ(over.plans.Int(over.plan, 6768), 1);
        over.Set({{6768, c.style}});
        EXPECT_EQ(over.plans.Valid(over.plan, 6768), c.styleValid);
        EXPECT_EQ(over.plans.Enabled(over.plan, 6768), c.styleEnabled);
        EXPECT_EQ(over.plans.Enabled(over.plan, 6763), c.reverseEnabled);
        EXPECT_EQ(over.plans.Enabled(over.plan, 7356), c.steepEnabled);
        // Whether the plan runs depends on the style's check alone: nothing else in these plans
        // may be refused, or the valid cases would fail here.
        EXPECT_EQ(over.Runs(), c.styleValid);
    }
}

TEST(CRestFinishingPassesLinkingPlan, StaysOnSurfaceWithinTheReferenceCutter)
{
    SOverPasses over(kTypeRestFinishingPassesLinkingPlan, kTypeRestFinishingPassesPlan,
                     Both(Ints({{RestAreasToMachine, "0"}, {8130, "1"}}),
                          Reals({{RestReferenceToolCutterDiameter, "8"}, {MachStepover, "0.4"}})));
    over.Set({{ToolShaftRadius, "3"}});
    // The stay-on-surface distance of 8 is the reference cutter's diameter and 7009 is the
    // stepover of 0.4, both read from the passes. The tool's shaft radius of 3 gives 2.2 * 3 = 6.6
    // and 0.33 * 3 = 0.99.
    ExpectValues(over, {{6943, 8},
                        {7009, 0.4},
                        {6931, 6.6},
                        {7395, 0.99},  // 0.33 shaft radii
                        {6926, 0},
                        {8043, 0},
                        {6934, 0},
                        {6935, 0},
                        {7356, 0},
                        {6940, 1},
                        {7865, 0}});
    ExpectChecks(over, 7865, {{"true", false}, {"false", true}});
    // Opened after the checks above, because those still write to the plan.
    CEntityHolderR<CPlanBase> plan(&over.plans.database, over.plan);
    EXPECT_EQ(plan->FindParameter(6766)->helpText, "Linking order reversal");
}

TEST(CImportedLinkingKinds, OutputsOfTheirFamilies)
{
    struct Case
    {
        std::int32_t kind;
        std::int32_t passes;
        // Pairs of output parameter id and entity type. The whole list is compared, so a missing,
        // added or reordered output fails.
        std::vector<std::pair<std::uint32_t, std::int32_t>> outputs;
    };
    for (const Case& c : {
             Case{kTypeMachineAlongCurveLinkingPlan,
                  kTypeMachineAlongCurvePlan,
                  {{6960, 5104}, {7296, 5108}, {7527, 5103}}},
             Case{kTypeImportedPassesLinkingPlan,
                  kTypeImportedPassesPlan,
                  {{6960, 5104}, {7296, 5108}}},
             Case{
                 kTypeRestFinishingPassesLinkingPlan, kTypeRestFinishingPassesPlan, {{6960, 5104}}},
         }) {
        SCOPED_TRACE(c.kind);
        SOverPasses over(c.kind, c.passes);
        EXPECT_EQ(over.Outputs(), c.outputs);
    }
}

TEST(CImportedLinkingKinds, PercentBoundsStayUnconvertedInInches)
{
    struct SInches
    {
        // Switches the shared length unit and keeps the former one. The destructor puts it back on
        // any way out of the test, which matters because the index is global and would otherwise
        // change the lengths in later tests. Declared before the plans, the object is also
        // destroyed after them.
        SInches() : previous(LengthUnitIndex.exchange(1)) {}
        ~SInches() { LengthUnitIndex = previous; }
        std::int32_t previous;
    } inches;
    SOverPasses over(kTypeImportedPassesLinkingPlan, kTypeImportedPassesPlan,
                     ConstantLevels(false));
    over.Set({{6953, "150"}});  // LinkCutterNarrowByPercent
    EXPECT_FALSE(over.Runs());
    EXPECT_TRUE(Logged(
        over.plans,
        "Please enter a number between 0 and 100 for parameter LinkCutterNarrowByPercent (150)."));
    // A bound treated as a length would have been divided by 25.4, and 100 / 25.4 is 3.937, so
    // this number in the log would betray the conversion.
    EXPECT_FALSE(Logged(over.plans, "3.937"));
    // The percentage is corrected in the same step, so that the second refusal is due to the
    // negative distance and not to the first value.
    over.Set({{6953, "50"}, {6952, "-1"}});
    EXPECT_FALSE(over.Runs());
    // A distance keeps its bound in the length unit.
    EXPECT_TRUE(Logged(over.plans, "LinkClearSurfaceBy"));
    over.Set({{6952, "2"}});
    EXPECT_TRUE(over.Runs());
}

// A choice or a flag that the linking takes only in part for the passes it
// links is refused with the values it takes, as the user set it and it is
// the one to change. Once the refusal named only what else the check reads
// (the passes, as an empty text), and the user changed the wrong thing.
TEST(CImportedLinkingKinds, ValueRefusedForThePassesSaysWhichValuesTheyTake)
{
    struct Case
    {
        std::int32_t kind;
        std::int32_t passesKind;
        PlanRecipe passes;
        // The order matters: LinkHeadNorthwards is refused only under pocket ordering, so its case
        // sets 7630 to 2 before it sets 6805 to false.
        std::vector<std::pair<std::int32_t, const char*>> set;  // the refused one last
        const char* told;                                       // the line after the failure
    };
    // Areas 0 with spiral connections on is the combination that leaves style 1 as the only
    // choice.
    const PlanRecipe spiralRest =
        Both(Reals({{7530, "1"}}), Ints({{RestAreasToMachine, "0"}, {8130, "1"}}));
    // The texts are compared whole, with the quoted check expression and the final newline.
    // Rewording a check in one of these plans therefore changes what is expected here. Two cases
    // refuse 7630 for different reasons: 2 needs constant levels, while 0 is refused even with
    // them, so the list of accepted values grows from 1 to 1 or 2.
    const Case cases[] = {
        {kTypeRestFinishingPassesLinkingPlan,
         kTypeRestFinishingPassesPlan,
         spiralRest,
         {{6768, "2"}},
         "error: LinkDirectionStyle is 2 (Down mill), and a plan of kind 5252 (Rest "
         "Finishing Passes Linker Plan) takes only 1 (Bi-directional) for it while its "
         "check ((EvaluateIRecursively(MachiningPasses(), 8130, 1)) == 0) ? true : false ? "
         "true : (LinkDirectionStyle() == 1) reads SpiralConnections of the plan "
         "MachiningPasses names, so the plan was not run. Give LinkDirectionStyle 1, or "
         "change what the check reads.\n"},
        {kTypeImportedPassesLinkingPlan,
         kTypeImportedPassesPlan,
         ConstantLevels(true),
         {{6768, "3"}},
         "error: LinkDirectionStyle is 3 (Up mill), and a plan of kind 5237 (Imported "
         "Linking Plan ) takes only 0 (One way) or 1 (Bi-directional) for it while its "
         "check !( EvaluateB(MachiningPasses(),7863) && (LinkDirectionStyle() == 2 || "
         "LinkDirectionStyle() == 3) ) reads PassesConstantZLevels of the plan "
         "MachiningPasses names, so the plan was not run. Give LinkDirectionStyle 0 or 1, "
         "or change what the check reads.\n"},
        {kTypeImportedPassesLinkingPlan,
         kTypeImportedPassesPlan,
         ConstantLevels(false),
         {{7630, "2"}},
         "error: LinkOrderingType is 2 (Pocket ordering), and a plan of kind 5237 "
         "(Imported Linking Plan ) takes only 1 (Adjacent ordering) for it while its check "
         "LinkOrderingType() == 1 || (LinkOrderingType() == 2 && "
         "EvaluateB(MachiningPasses(),7863)) reads PassesConstantZLevels of the plan "
         "MachiningPasses names, so the plan was not run. Give LinkOrderingType 1, or "
         "change what the check reads.\n"},
        {kTypeImportedPassesLinkingPlan,
         kTypeImportedPassesPlan,
         ConstantLevels(true),
         {{7630, "0"}},
         "error: LinkOrderingType is 0 (Simple ordering), and a plan of kind 5237 "
         "(Imported Linking Plan ) takes only 1 (Adjacent ordering) or 2 (Pocket ordering) "
         "for it while its check LinkOrderingType() == 1 || (LinkOrderingType() == 2 && "
         "EvaluateB(MachiningPasses(),7863)) reads PassesConstantZLevels of the plan "
         "MachiningPasses names, so the plan was not run. Give LinkOrderingType 1 or 2, or "
         "change what the check reads.\n"},
        {kTypeImportedPassesLinkingPlan,
         kTypeImportedPassesPlan,
         ConstantLevels(true),
         {{7630, "2"}, {6805, "false"}},
         "error: LinkHeadNorthwards is false, and a plan of kind 5237 (Imported Linking "
         "Plan ) takes only true for it while its check LinkOrderingType() == 2 && "
         "EvaluateB(MachiningPasses(),7863) ? LinkHeadNorthwards() : true reads "
         "PassesConstantZLevels of the plan MachiningPasses names; LinkOrderingType = 2, "
         "so the plan was not run. Give LinkHeadNorthwards true, or change what the check "
         "reads.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.set.back().second);
        SOverPasses over(c.kind, c.passesKind, c.passes);
        for (const auto& [id, text] : c.set)
            over.Set({{id, text}});
        const std::int32_t refused = c.set.back().first;
        EXPECT_FALSE(over.Runs());
        const std::vector<std::string> texts = over.plans.log.window.Texts();
        // Looks for the failure line of the refused parameter. The id is matched with its brackets
        // and the word after it, so that a number elsewhere in the text is not taken for it.
        const auto failed = std::ranges::find_if(texts, [&](const std::string& text) {
            return text.starts_with("error: Validation of parameter ") &&
                   text.find(" (" + std::to_string(refused) + ") failed.") != std::string::npos;
        });
        // Both asserts guard the dereference below: the failure line has to exist, and it must not
        // be the last one in the window.
        ASSERT_NE(failed, texts.end());
        ASSERT_NE(failed + 1, texts.end());
        // The explanation must be the very next line, so that the user reads it together with the
        // failure it belongs to.
        EXPECT_EQ(*(failed + 1), c.told);
    }
}
