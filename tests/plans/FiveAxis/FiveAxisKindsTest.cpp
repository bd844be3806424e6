/*
 * Tests the five-axis plan kinds from their parameter definitions up to a queued run. Some tests
 * set a text or an input on a plan in a database and read back the default, validity or enabling
 * value that follows from it. Others inspect a plan straight from the factory, with no database,
 * or pass its bytes through a memory archive to check record versions. Towards the end plans are
 * made by macros and the queue is waited for, and a last comparison holds the definitions against
 * stored text files.
 */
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
#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Macro/RunMacroFile.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/FiveAxis/FiveAxisConversionPlan.h"
#include "plans/FiveAxis/FiveAxisEvaluators.h"
#include "plans/FiveAxis/FiveAxisMorphPlan.h"
#include "plans/FiveAxis/FiveAxisParameterTables.h"
#include "plans/FiveAxis/FiveAxisSwarfPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

using namespace MachParam;

namespace {
// The tests that must hold for every five-axis kind loop over this list, so a kind added here has
// to satisfy them all: defaults that validate, enabling rules that evaluate and the advanced set.
constexpr std::int32_t kFiveAxisKinds[] = {kTypeFiveAxisMorphBetweenSurfacesPlan,
                                           kTypeFiveAxisConversionPlan,
                                           kTypeFiveAxisSwarfMachiningPlan};

constexpr std::int32_t kPathPattern = 8121;
constexpr std::int32_t kCurCutType = 8048;
constexpr std::int32_t kToolAxisControl = 8022;
constexpr std::int32_t kTiltStrategy = 7956;
constexpr std::int32_t kOutputType = 8020;
constexpr std::int32_t kLagAngle = 8023;
constexpr std::int32_t kMaxStepover = 8059;
constexpr std::int32_t kEntryArcRadius = 8030;
constexpr std::int32_t kPlaneHeight = 7903;
constexpr std::int32_t kLocalLinkStrategy = 8146;
constexpr std::int32_t kColl1Choice = 8189;
constexpr std::int32_t kColl2Choice = 8190;
constexpr std::int32_t kColl1Status = 7871;
constexpr std::int32_t kColl1Strategy = 7876;
constexpr std::int32_t kColl1AvoidStrategy = 7877;
constexpr std::int32_t kColl1AvoidMinTilt = 7890;
constexpr std::int32_t kColl1AvoidMaxTilt = 7891;
constexpr std::int32_t kColl2Strategy = 8000;
constexpr std::int32_t kColl2KeepVertical = 8017;
constexpr std::int32_t kCurves = 7752;
constexpr std::int32_t kLinkZClearance = 6756;

constexpr const char* kEngineMissing =
    "Five-axis machining is not available in this edition yet; the plan made no toolpath.";

struct SFiveAxis : SRecipeDatabase
{
    CEntityKey MakePlan(std::int32_t kind)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(kind, key))
            throw std::runtime_error("no five-axis plan");
        return key;
    }

    // Sets the extents and cutter that default expressions can draw on: a box of 40 by 30 by 20.4
    // from the origin and a Ø6 cutter with a corner radius of 1.
    CEntityKey MakeSizedPlan(std::int32_t kind)
    {
        const CEntityKey plan = MakePlan(kind);
        SetText(plan, Extents, "[p: MakePoint(0, 0, 0), MakePoint(40, 30, 20.4)]");
        SetText(plan, ToolCutterDiameter, "6");
        SetText(plan, ToolCornerRadius, "1");
        return plan;
    }

    // The entity is a committed one of kind kTypeSystemColorDefinition. The tests only need a key
    // that counts as a given input, and they use it for surfaces as well as curves.
    CEntityKey MakeCurve()
    {
        CEntityKey curve = kNoEntity;
        if (!database.CreateEntity(kTypeSystemColorDefinition, curve))
            throw std::runtime_error("no curve");
        database.GetEntityStore().CommitEntity(curve);
        return curve;
    }

    // Evaluates the enabling rule by the function name its definition holds. A rule that cannot be
    // evaluated throws, so false from here means disabled and not failed.
    bool Enabled(CEntityKey key, std::int32_t id)
    {
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        bool enabled = false;
        if (!evaluator.EvaluateBoolFunction(evaluator.FindDefinition(id).GetEnabledName(), enabled))
            throw std::runtime_error("no enabling value for " + std::to_string(id));
        return enabled;
    }

    // A raster passes plan and its linking plan, with the stepover on the
    // passes plan and the lead-in radius and clearance on the linking plan.
    CEntityKey MakeRasterLinking(const char* stepover, const char* leadIn, const char* clearance)
    {
        const CEntityKey raster = MakePlan(kTypeRasterPassesPlan);
        SetText(raster, MachStepover, stepover);
        const CEntityKey linking = MakePlan(kTypeRasterLinkingPlan);
        BindInput(linking, MachiningPasses, raster);
        SetText(linking, LinkVerticalLeadInRadius, leadIn);
        SetText(linking, kLinkZClearance, clearance);
        return linking;
    }
};

// The five-axis ids a plan declares: its inputs and every definition that
// the five-axis tables hold.
std::set<std::int32_t> FiveAxisIds(const CPlanBase& plan)
{
    // The set drops ids found both ways and sorts the rest, which also fixes the line order of
    // DumpDefinitions. Inputs go in whether or not they have a table row, so callers must allow
    // for an id without one.
    std::set<std::int32_t> ids;
    for (const auto& [id, definition] : plan.Definitions())
        if (FindFiveAxisRow(id))
            ids.insert(id);
    for (const CPlanIORecord& input : plan.Inputs())
        ids.insert(static_cast<std::int32_t>(input.parameterId));
    return ids;
}

TEST(FiveAxisKinds, ConversionReadsItsDefaultsThroughTheLinkingPlan)
{
    SFiveAxis plans;
    const CEntityKey linking = plans.MakeRasterLinking("2.5", "0.5", "50");
    const CEntityKey plan = plans.MakePlan(kTypeFiveAxisConversionPlan);
    plans.BindInput(plan, ToolpathIn, linking);
    // The stepover of 2.5 is found two plans away, through ToolpathIn to the linking plan and
    // through MachiningPasses to the raster plan; the plane height of 50 is the linking plan's
    // clearance.
    EXPECT_DOUBLE_EQ(plans.Real(plan, kMaxStepover), 2.5);
    EXPECT_DOUBLE_EQ(plans.Real(plan, kEntryArcRadius), 1);
    EXPECT_DOUBLE_EQ(plans.Real(plan, kPlaneHeight), 50);
    EXPECT_EQ(plans.Int(plan, kLocalLinkStrategy), 5);
}

// Over each kind, on a plan with extents and a cutter: every five-axis
// definition carries the registry's name of its id, its default evaluates
// and passes its own validation, and its enabling rule evaluates.
TEST(FiveAxisKinds, DefaultsPassTheirValidationAndEnablingRulesEvaluate)
{
    for (const std::int32_t kind : kFiveAxisKinds) {
        SFiveAxis plans;
        const CEntityKey key = plans.MakeSizedPlan(kind);
        if (kind == kTypeFiveAxisMorphBetweenSurfacesPlan) {
            // The default pattern, between surfaces, needs the two.
            plans.BindInput(key, 8084, plans.MakeCurve());
            plans.BindInput(key, 8085, plans.MakeCurve());
        }
        std::set<std::int32_t> ids;
        {
            CEntityHolderR<CPlanBase> plan(&plans.database, key);
            ids = FiveAxisIds(*plan);
            for (const std::int32_t id : ids) {
                if (const SFiveAxisRow* row = FindFiveAxisRow(id)) {
                    EXPECT_EQ(plan->FindParameter(id)->GetName(), row->name) << kind;
                }
            }
        }
        EvaPlan evaluator(plans.database, key, EvaPlan::SInteractive{});
        for (const std::int32_t id : ids) {
            SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(id));
            CString text;
            EXPECT_TRUE(evaluator.GetParameterValueText(id, text));
            bool valid = false;
            // Both parts matter: the rule has to evaluate and its answer has to be true. For the
            // enabling rule below only evaluation is asked, since a disabled parameter is a proper
            // result.
            EXPECT_TRUE(evaluator.EvaluateBoolFunction(
                            evaluator.FindDefinition(id).GetValidateName(), valid) &&
                        valid);
            bool enabled = false;
            EXPECT_TRUE(evaluator.EvaluateBoolFunction(
                evaluator.FindDefinition(id).GetEnabledName(), enabled));
        }
    }
}

TEST(FiveAxisKinds, InputsInTheirOrder)
{
    const std::pair<std::int32_t, std::vector<std::int32_t>> cases[] = {
        {kTypeFiveAxisMorphBetweenSurfacesPlan,
         {Surfaces, 8084, 8085, 8141, 8117, 8118, 8142, ProtectedSurfaces, ConstraintBoundaries}},
        {kTypeFiveAxisSwarfMachiningPlan,
         {Surfaces, kCurves, ProtectedSurfaces, ConstraintBoundaries}},
        {kTypeFiveAxisConversionPlan, {ToolpathIn, kCurves}},
    };
    for (const auto& [kind, expected] : cases) {
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        const auto& plan = dynamic_cast<const CPlanBase&>(*entity);
        std::vector<std::int32_t> inputs;
        for (const CPlanIORecord& input : plan.Inputs()) {
            inputs.push_back(static_cast<std::int32_t>(input.parameterId));
            EXPECT_EQ(input.kind, kInputDependent);
            EXPECT_TRUE(input.flag);
            // The default text of an input is its name with ek in front, so ToolpathIn has
            // ekToolpathIn.
            EXPECT_EQ(plan.FindParameter(input.parameterId)->defaultText,
                      "ek" + plan.FindParameter(input.parameterId)->GetName());
        }
        EXPECT_EQ(inputs, expected) << kind;
    }
}

// Which morph inputs are given decides the path pattern, the pattern code
// and the tilt preference; a count stops at the first input not given.
TEST(FiveAxisKinds, MorphPatternAndTiltFollowTheGivenInputs)
{
    struct SCase
    {
        const char* name;
        std::vector<std::int32_t> given;
        int pattern, cutType, tilt;
    };
    // The surfaces 8084 and 8085 are counted first: two of them settle the pattern as 2, one as 3.
    // Without a first surface the curves from 8117 on decide. In the row with 8085, 8117 and 8118
    // the surface count stops at the missing 8084, so the plan is treated as having just two
    // curves: pattern 0, code 2.
    const SCase cases[] = {
        {"two surfaces", {8084, 8085}, 2, 5, 1},
        {"two surfaces and a curve", {8084, 8085, 8117}, 2, 5, 4},
        {"two surfaces and two curves", {8084, 8085, 8117, 8118}, 2, 5, 4},
        {"one surface", {8084}, 3, 6, 1},
        {"second surface alone, two curves", {8085, 8117, 8118}, 0, 2, 1},
        {"two curves and a third", {8117, 8118, 8142}, 0, 2, 4},
        {"one curve", {8117}, 1, 3, 1},
        {"one curve and a tilt curve", {8117, 8118}, 0, 2, 1},
        {"nothing", {}, 2, 5, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFiveAxis plans;
        const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisMorphBetweenSurfacesPlan);
        for (const std::int32_t input : c.given)
            plans.BindInput(plan, input, plans.MakeCurve());
        // The tilt preference becomes 4 only when an input is left over for it. Two curves are
        // both used by pattern 0 and leave the tilt at 1; adding 8142 makes it 4.
        EXPECT_EQ(plans.Int(plan, kPathPattern), c.pattern);
        EXPECT_EQ(plans.Int(plan, kCurCutType), c.cutType);
        EXPECT_EQ(plans.Int(plan, kToolAxisControl), c.tilt);
        // With nothing given the pattern still defaults to 2, as if both surfaces were there, but
        // the plan must not pass with it: the value can be read and its check fails.
        EXPECT_EQ(plans.Valid(plan, kPathPattern), !c.given.empty());
    }
    SFiveAxis plans;
    const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisMorphBetweenSurfacesPlan);
    plans.SetText(plan, kOutputType, "2");
    EXPECT_EQ(plans.Int(plan, kToolAxisControl), 0) << "three-axis output does not tilt";
}

TEST(FiveAxisKinds, MorphChecksNameTheCountsGivenAndRequired)
{
    struct SCase
    {
        const char* name;
        std::vector<std::int32_t> given;
        std::int32_t id;
        const char* value;
        std::vector<const char*> messages;
    };
    // Each row forces a value that needs more curves than the one given. Pattern 0 runs between
    // two curves. Tilt choice 4 also comes to two, one for the pattern that a single curve selects
    // and one to tilt through.
    const SCase cases[] = {
        {"between curves with one curve",
         {8117},
         kPathPattern,
         "0",
         {"The number of input curves is fewer than the number required\n\nThe number of input "
          "curves is 1, the number required is 2"}},
        {"tilt through curve from one curve",
         {8117},
         kToolAxisControl,
         "4",
         {"The number of input curves is 1, the number required is 2"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFiveAxis plans;
        const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisMorphBetweenSurfacesPlan);
        for (const std::int32_t input : c.given)
            plans.BindInput(plan, input, plans.MakeCurve());
        plans.SetText(plan, c.id, c.value);
        {
            EvaFiveAxisMorphBetweenSurfacesPlan evaluator(plans.database, plan);
            EXPECT_FALSE(evaluator.ValidateParameters());
        }
        for (const char* message : c.messages)
            EXPECT_TRUE(Logged(plans, message)) << message;
    }
    SFiveAxis plans;
    const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisMorphBetweenSurfacesPlan);
    plans.BindInput(plan, 8117, plans.MakeCurve());
    plans.BindInput(plan, 8118, plans.MakeCurve());
    // Two curves would select pattern 0 and both be used by it. Forcing pattern 1, which takes
    // one, leaves the second for tilt choice 4, so that is valid until the output is set to three
    // axes.
    plans.SetText(plan, kPathPattern, "1");
    plans.SetText(plan, kToolAxisControl, "4");
    EXPECT_TRUE(plans.Valid(plan, kToolAxisControl));
    plans.SetText(plan, kOutputType, "2");
    EXPECT_FALSE(plans.Valid(plan, kToolAxisControl));
    EXPECT_TRUE(Logged(plans, "The tilt preference is not compatible with 3 Axis output"));
}

TEST(FiveAxisKinds, ChecksOfSingleValues)
{
    struct SCase
    {
        std::int32_t kind, id;
        const char* value;
        bool valid;
    };
    // The rows sit at a limit or next to it. A lag angle may reach 90, a stepover must be above 0,
    // and the maximum avoidance tilt must be above the minimum and at most 180. The minimum tilt
    // may equal the maximum, as 20 against a maximum of 20 shows, and the plane height may equal
    // PosZLo.
    const SCase cases[] = {
        {kTypeFiveAxisMorphBetweenSurfacesPlan, kLagAngle, "90", true},
        {kTypeFiveAxisMorphBetweenSurfacesPlan, kLagAngle, "90.5", false},
        {kTypeFiveAxisMorphBetweenSurfacesPlan, kMaxStepover, "0", false},
        {kTypeFiveAxisSwarfMachiningPlan, kMaxStepover, "0", false},
        {kTypeFiveAxisSwarfMachiningPlan, kMaxStepover, "0.01", true},
        {kTypeFiveAxisSwarfMachiningPlan, kColl1AvoidMaxTilt, "0.1",
         false},  // equal to the minimum
        {kTypeFiveAxisSwarfMachiningPlan, kColl1AvoidMaxTilt, "180", true},
        {kTypeFiveAxisSwarfMachiningPlan, kColl1AvoidMaxTilt, "180.5", false},
        {kTypeFiveAxisSwarfMachiningPlan, kColl2Strategy, "2", true},
        {kTypeFiveAxisConversionPlan, kColl1AvoidMinTilt, "30",
         false},  // above the maximum of 20 below
        {kTypeFiveAxisConversionPlan, kColl1AvoidMinTilt, "20", true},
        {kTypeFiveAxisConversionPlan, kEntryArcRadius, "0", false},
        {kTypeFiveAxisConversionPlan, kPlaneHeight, "-1", false},
        {kTypeFiveAxisConversionPlan, kPlaneHeight, "0", true},  // equal to PosZLo
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.id) + " " + c.value);
        SFiveAxis plans;
        const CEntityKey plan = plans.MakeSizedPlan(c.kind);
        // The conversion rows depend on two other parameters, so the maximum tilt and PosZLo are
        // fixed first as their limits.
        if (c.kind == kTypeFiveAxisConversionPlan) {
            plans.SetText(plan, kColl1AvoidMaxTilt, "20");
            plans.SetText(plan, PosZLo, "0");
        }
        plans.SetText(plan, c.id, c.value);
        EXPECT_EQ(plans.Valid(plan, c.id), c.valid);
    }
}

// The swarf kind has no tilt preference, and nothing it declares refers to
// one or to the checks built on it.
TEST(FiveAxisKinds, SwarfHasNoTiltPreferenceAndItsFiveGougeChangesHold)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeFiveAxisSwarfMachiningPlan);
    const auto& plan = dynamic_cast<const CPlanBase&>(*entity);
    EXPECT_EQ(plan.FindParameter(kToolAxisControl), nullptr);
    // Looks through the default, validation and enabling texts of every definition, since a name
    // left in one of them would refer to a tilt preference this plan does not have.
    for (const auto& [id, d] : plan.Definitions())
        for (const char* name : {"FiveAxis3to5ToolAxisControl", "SetDefault5AxFreeColl1Status",
                                 "Is5AxFreeColl1StatusEnabled", "DDV_CollisionCheckStrategy"})
            for (const CString* text : {&d.defaultText, &d.validationText, &d.enabledText})
                EXPECT_EQ(text->find(name), std::string::npos) << id << " " << *text;

    SFiveAxis plans;
    const CEntityKey key = plans.MakeSizedPlan(kTypeFiveAxisSwarfMachiningPlan);
    EXPECT_TRUE(plans.Bool(key, kColl1Status));
    EXPECT_TRUE(plans.Enabled(key, kColl1Status));
    EXPECT_EQ(plans.Int(key, kColl1Strategy), 2);
    EXPECT_FALSE(plans.Enabled(key, kColl1Strategy));
    EXPECT_DOUBLE_EQ(plans.Real(key, kColl1AvoidMaxTilt), 1);
    EXPECT_EQ(plans.Int(key, 7885), 1);
    EXPECT_EQ(plans.Int(key, kTiltStrategy), 1);
    EXPECT_DOUBLE_EQ(plans.Real(key, 8024), 90);
    EXPECT_EQ(plans.Int(key, 8056), 2);
    plans.SetText(key, 8057, "1");
    EXPECT_EQ(plans.Int(key, 8056), 3);
    // The status is a default worked out from other flags: switching 7882 and 7883 off turns it
    // off although it was never set itself.
    plans.SetText(key, 7882, "false");
    plans.SetText(key, 7883, "false");
    EXPECT_FALSE(plans.Bool(key, kColl1Status));
}

TEST(FiveAxisKinds, UserAdvancedSetsAfterTheSecondPass)
{
    for (const std::int32_t kind : kFiveAxisKinds) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        const auto& plan = dynamic_cast<const CPlanBase&>(*entity);
        std::set<std::int32_t> expected;
        // The shared list covers ids that a kind may not have, so the expected set keeps only
        // those this plan defines.
        for (const std::int32_t id : FiveAxisUserAdvancedIds())
            if (plan.FindParameter(id))
                expected.insert(id);
        EXPECT_EQ(plan.AdvancedParameters(), expected);
        for (const std::int32_t id : {kMaxStepover, kTiltStrategy, kColl2Strategy})
            EXPECT_TRUE(plan.AdvancedParameters().count(id)) << id;
        EXPECT_FALSE(plan.AdvancedParameters().count(8055));
        if (kind == kTypeFiveAxisMorphBetweenSurfacesPlan) {
            // Morph defines every id on the shared list, so its count checks the list itself; the
            // 87 has to change whenever an id is added or taken away.
            EXPECT_EQ(plan.AdvancedParameters().size(), 87u) << "every listed id";
        }
    }
}
TEST(FiveAxisKinds, ConversionChoicesFollowTheTiltPreference)
{
    struct SCase
    {
        const char* name;
        bool curve;
        const char* lagAngle;
        int tilt, primary, strategy, avoidStrategy;
    };
    // The numbers after the lag angle are the tilt preference, the first gouge choice, and the
    // strategy and avoidance strategy that go with it. A lag angle of 5 leaves the tilt at 1 but
    // moves the choice from 4 to 5 and the avoidance from 7 to 1. A tilt curve moves the tilt to 4
    // and the choice to 1, with strategy 0.
    const SCase cases[] = {
        {"no tilt angles", false, "0", 1, 4, 2, 7},
        {"a lag angle of 5", false, "5", 1, 5, 2, 1},
        {"a tilt curve", true, "0", 4, 1, 0, 7},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFiveAxis plans;
        const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisConversionPlan);
        if (c.curve)
            plans.BindInput(plan, kCurves, plans.MakeCurve());
        plans.SetText(plan, kLagAngle, c.lagAngle);
        EXPECT_EQ(plans.Int(plan, kToolAxisControl), c.tilt);
        EXPECT_EQ(plans.Int(plan, kColl1Choice), c.primary);
        EXPECT_TRUE(plans.Bool(plan, kColl1Status));
        EXPECT_EQ(plans.Int(plan, kColl1Strategy), c.strategy);
        EXPECT_EQ(plans.Int(plan, kColl1AvoidStrategy), c.avoidStrategy);
        EXPECT_FALSE(plans.Enabled(plan, 7897)) << "keep vertical is for the choice Tilt";
        EXPECT_EQ(plans.Int(plan, kColl2Choice), 1);
        EXPECT_TRUE(plans.Bool(plan, 7995));
        EXPECT_FALSE(plans.Enabled(plan, 7872));
        EXPECT_FALSE(plans.Enabled(plan, 7873));
    }
    SFiveAxis plans;
    const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisConversionPlan);
    plans.BindInput(plan, kCurves, plans.MakeCurve());
    // The curve makes the tilt preference 4, which already decides how the tool leans. Choice 3
    // would tilt it again to avoid a gouge, and the two are refused together.
    plans.SetText(plan, kColl1Choice, "3");
    EXPECT_FALSE(plans.Valid(plan, kColl1Choice));
    EXPECT_TRUE(
        Logged(plans, "A tilting gouge avoidance strategy conflicts with the tilt preference"));
}

// The input plan lacking what is read, or a chain that comes back to the
// plan itself, gives the fallback values rather than a recursion.
TEST(FiveAxisKinds, ConversionOverAPlanWithoutTheValuesOrAroundACycleFallsBack)
{
    struct SCase
    {
        const char* name;
        int input;  // 0: a plan of another kind, 1: the plan itself, 2: a second conversion plan
    };
    for (const SCase& c :
         {SCase{"a morph plan", 0}, SCase{"itself", 1}, SCase{"a plan that reads back", 2}}) {
        SCOPED_TRACE(c.name);

        SFiveAxis plans;
        const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisConversionPlan);
        CEntityKey input = kNoEntity;
        if (c.input == 0)
            input = plans.MakeSizedPlan(kTypeFiveAxisMorphBetweenSurfacesPlan);
        else if (c.input == 1)
            input = plan;
        else {
            // Makes a ring of two: the plan reads input, and input reads the plan. Following
            // ToolpathIn for a stepover would go round for ever, so the search has to end on the
            // way back and give 0.
            input = plans.MakeSizedPlan(kTypeFiveAxisConversionPlan);
            plans.BindInput(input, ToolpathIn, plan);
        }
        plans.BindInput(plan, ToolpathIn, input);
        EXPECT_DOUBLE_EQ(plans.Real(plan, kMaxStepover), 0);
        EXPECT_DOUBLE_EQ(plans.Real(plan, kEntryArcRadius), 1);
        EXPECT_DOUBLE_EQ(plans.Real(plan, kPlaneHeight), 0);
        {
            // Validation has to come back as well; whether it passes does not matter here.
            EvaFiveAxisConversionPlan evaluator(plans.database, plan);
            (void)evaluator.ValidateParameters();
        }
    }
}

TEST(FiveAxisKinds, ConversionPlaneBelowTheBottomFailsWithMessage70)
{
    SFiveAxis plans;
    const CEntityKey linking = plans.MakeRasterLinking("2.5", "0.5", "50");
    const CEntityKey plan = plans.MakeSizedPlan(kTypeFiveAxisConversionPlan);
    plans.BindInput(plan, ToolpathIn, linking);
    // The height is given as text, so the 50 of the linking plan no longer counts. The lower limit
    // is PosZLo, -2, and -2.5 is below it; the message names the limit and not the value entered.
    plans.SetText(plan, PosZLo, "-2");
    plans.SetText(plan, kPlaneHeight, "-2.5");
    {
        EvaFiveAxisConversionPlan evaluator(plans.database, plan);
        EXPECT_FALSE(evaluator.ValidateParameters());
    }
    EXPECT_TRUE(Logged(plans, "Please enter a number greater than or equal to -2"));
}

// Copies the first count 32-bit words in the machine's own byte order. The caller must ask for no
// more than bytes holds, as memcpy does not check.
std::vector<std::int32_t> Words(const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    std::vector<std::int32_t> words(count);
    std::memcpy(words.data(), bytes.data(), count * 4);
    return words;
}

std::vector<std::uint8_t> Saved(CPlanBase& plan)
{
    CMemoryEntityArchive archive;
    plan.Save(archive);
    return archive.Bytes();
}

// Fills an archive with the bytes and loads a new plan of that kind from it. left, when given,
// receives the number of bytes the load did not read; 0 means the record was read to its end.
std::unique_ptr<CEntityBase> Loaded(std::int32_t kind, const std::vector<std::uint8_t>& bytes,
                                    std::size_t* left = nullptr)
{
    CMemoryEntityArchive archive;
    archive.Write(bytes.data(), bytes.size());
    std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
    entity->Load(archive);
    if (left)
        *left = archive.BytesLeft();
    return entity;
}

TEST(FiveAxisKinds, RecordsStartWithTheirVersionsAndRefuseOthers)
{
    for (const auto& [kind, first] : {std::pair{kTypeFiveAxisMorphBetweenSurfacesPlan, 1},
                                      std::pair{kTypeFiveAxisSwarfMachiningPlan, 1},
                                      std::pair{kTypeFiveAxisConversionPlan, 2}}) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        auto& plan = dynamic_cast<CPlanBase&>(*entity);
        plan.FindParameter(kMaxStepover)->defaultText = "2.25";
        const std::vector<std::uint8_t> bytes = Saved(plan);
        EXPECT_EQ(Words(bytes, 3), (std::vector<std::int32_t>{first, 1, 5}));
        std::size_t left = 1;
        const std::unique_ptr<CEntityBase> back = Loaded(kind, bytes, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(dynamic_cast<CPlanBase&>(*back).FindParameter(kMaxStepover)->defaultText, "2.25");
        // Word 0 becomes 3 and word 1 becomes 2, each above any value the plans write there, so
        // the record counts as newer and the load refuses it.
        for (const auto& [word, value] : {std::pair{0, 3}, std::pair{1, 2}}) {
            std::vector<std::uint8_t> wrong = bytes;
            std::memcpy(wrong.data() + 4 * word, &value, 4);
            // The archive is kept in the test here, rather than inside Loaded, because how far the
            // load got is checked after it fails.
            CMemoryEntityArchive archive;
            archive.Write(wrong.data(), wrong.size());
            const std::unique_ptr<CEntityBase> refused = CDatabaseFactory::Instance().Create(kind);
            EXPECT_EQ(FailureText([&] { refused->Load(archive); }), kArchiveNewerVersionText);
            // The load has to stop at the word it refuses. With word 0 wrong 4 bytes have been
            // read, with word 1 wrong 8.
            EXPECT_EQ(archive.BytesLeft(), wrong.size() - 4 * (word + 1));
        }
    }
}

// A version-1 record stored the strategies; loading rebuilds the choices
// from them, and the plan is saved as version 2 from then on.
TEST(FiveAxisKinds, ConversionVersionOneRecordsGetTheirChoicesBack)
{
    struct SCase
    {
        const char* name;
        const char* strategy;
        const char* keepVertical;
        const char* choice;
    };
    // Strategies 0, 1 and 2 map to choices 1, 2 and 3. For strategy 4 keep-vertical decides: true
    // gives 3, the same as tilting, and false gives 7.
    const SCase cases[] = {
        {"retract along tool axis", "0", "false", "1"},
        {"retract in Z", "1", "false", "2"},
        {"tilt", "2", "false", "3"},
        {"other, kept vertical", "4", "true", "3"},
        {"other, not kept vertical", "4", "false", "7"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CEntityBase> entity =
            CDatabaseFactory::Instance().Create(kTypeFiveAxisConversionPlan);
        auto& plan = dynamic_cast<CPlanBase&>(*entity);
        plan.FindParameter(kColl2Strategy)->defaultText = c.strategy;
        plan.FindParameter(kColl2KeepVertical)->defaultText = c.keepVertical;
        // Except in the last row, 7 is not the expected answer, so the choice must have been
        // rebuilt from the strategy and not just read.
        plan.FindParameter(kColl2Choice)->defaultText = "7";
        std::vector<std::uint8_t> bytes = Saved(plan);
        const std::int32_t one = 1;
        // Overwriting the first word makes the load take the record for version 1; the rest of the
        // bytes stay as they were saved.
        std::memcpy(bytes.data(), &one, 4);
        const std::unique_ptr<CEntityBase> upgraded = Loaded(kTypeFiveAxisConversionPlan, bytes);
        auto& read = dynamic_cast<CPlanBase&>(*upgraded);
        EXPECT_EQ(read.FindParameter(kColl2Choice)->defaultText, c.choice);
        EXPECT_EQ(read.FindParameter(kColl1Choice)->defaultText,
                  plan.FindParameter(kColl1Choice)->defaultText)
            << "the primary strategy was the default expression";

        // Saved again it is version 2, and a reload leaves the choice alone.
        read.FindParameter(kColl2Choice)->defaultText = "6";
        // No row yields 6, so if the reload rebuilt the choice from the strategy once more, the 6
        // would be lost.
        const std::vector<std::uint8_t> again = Saved(read);
        EXPECT_EQ(Words(again, 1), std::vector<std::int32_t>{2});
        const std::unique_ptr<CEntityBase> reloaded = Loaded(kTypeFiveAxisConversionPlan, again);
        EXPECT_EQ(dynamic_cast<CPlanBase&>(*reloaded).FindParameter(kColl2Choice)->defaultText,
                  "6");
    }
}

struct SMacroRun : SFiveAxis
{
    CScratchFolder folder;

    // Wraps the body in a macro function, runs it and waits for the queue. The inputs arrive in
    // the macro as elPlans, and ekTarget is kNoEntity. The result holds the entities the macro
    // returned, so the body has to contain its own return.
    std::vector<CEntityKey> Run(const std::string& body, EntityList inputs = EntityList(false))
    {
        const std::string path = folder / "job.mco";
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the macro is run. Opening it again for a second body replaces the first one.
        std::ofstream(path)
            << "entityList main(const entity& ekTarget, const entityList& elPlans)\n"
               "{\n"
            << body << "}\n";
        EntityList made(false);
        if (!RunMacroFile(&database, path, "main", kNoEntity, inputs, made))
            throw std::runtime_error("the macro did not run");
        CPlanScheduler& queue = database.GetPlanScheduler();
        // Bounds the wait to a minute so a stuck queue cannot hang the tests. Running out of time
        // is not reported here; a caller can see it in the state of the plan.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!queue.IsAllFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return {made.Elements().begin(), made.Elements().end()};
    }

    // Gives -1 for a plan that has no entry in the queue.
    std::int32_t StateOf(CEntityKey plan)
    {
        for (const SPlanEntryState& entry : database.GetPlanScheduler().GetEntryStates())
            if (entry.planKey == plan)
                return entry.state;
        return -1;
    }
};

TEST(FiveAxisKinds, AQueuedValidPlanFailsWithItsOutputsEmptyAndSaysWhy)
{
    const std::string extents =
        "[s: \"Extents\"], [s: \"[p: MakePoint(0, 0, 0), MakePoint(40, 30, 20)]\"]";
    // A conversion plan queued while the toolpath it reads is still queued
    // would fail with that toolpath, never running: its inputs are made by
    // a macro of their own, run to the end first.
    struct SCase
    {
        std::int32_t kind;
        std::string inputs;
        std::string body;
    };
    // For conversion the first macro returns only the linking plan, so elPlans holds exactly the
    // one entity that ToolpathIn takes.
    const SCase cases[] = {
        {kTypeFiveAxisMorphBetweenSurfacesPlan, "",
         "    return [e: CreatePlan(5233, [s: \"MorphSurfaces1\", \"MorphSurfaces2\"], "
         "elPlans, " +
             extents + ", true)];\n"},
        {kTypeFiveAxisSwarfMachiningPlan, "",
         "    return [e: CreatePlan(5245, [s: ], [e: ], " + extents + ", true)];\n"},
        {kTypeFiveAxisConversionPlan,
         "    entity ekRaster = CreatePlan(5124, [s: ], [e: ], [s: \"ToolCutterDiameter\", "
         "\"ToolCornerRadius\"], [s: \"6\", \"0\"], false);\n"
         "    return [e: CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekRaster], "
         "[s: ], [s: ], false)];\n",
         "    return [e: CreatePlan(5242, [s: \"ToolpathIn\"], elPlans, " + extents +
             ", true)];\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        SMacroRun run;
        EntityList inputs(false);
        // Rows without an inputs macro get two ready entities, which become the two morph
        // surfaces; the swarf body does not use them.
        if (c.inputs.empty()) {
            inputs.Add(run.MakeCurve());
            inputs.Add(run.MakeCurve());
        } else {
            for (const CEntityKey key : run.Run(c.inputs))
                inputs.Add(key);
        }
        const std::vector<CEntityKey> made = run.Run(c.body, inputs);
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(run.StateOf(made.back()), kPlanFailed);
        EXPECT_TRUE(Logged(run, kEngineMissing));
        CEntityHolderR<CPlanBase> plan(&run.database, made.back());
        ASSERT_EQ(plan->Outputs().size(), 2u);
        for (const CPlanIORecord& output : plan->Outputs()) {
            // A failed plan still leaves its two outputs committed and empty, so a plan that reads
            // them finds collections without members and not missing entities.
            EXPECT_TRUE(run.database.GetEntityStore().IsCommitted(output.key));
            CEntityHolderR<CEntityCollection> collection(&run.database, output.key);
            EXPECT_EQ(collection->GetMembers().Size(), 0u);
        }
    }
}

// The builder's keep-vertical rule on a conversion plan made by a macro.
TEST(FiveAxisKinds, MacroKeepToolVerticalBecomesTheTiltChoice)
{
    struct SCase
    {
        const char* name;
        const char* names;
        const char* values;
        int choice;
    };
    // Keep-vertical turns into choice 3 only when the macro names no strategy. With a strategy
    // given, or with false, the choice stays at 4, the default for a plan without tilt angles.
    const SCase cases[] = {
        {"kept vertical", "\"FiveAxisColl1KeepToolVertical\"", "\"true\"", 3},
        {"kept vertical with a strategy",
         "\"FiveAxisColl1KeepToolVertical\", \"FiveAxisColl1Strategy\"", "\"true\", \"0\"", 4},
        {"not kept vertical", "\"FiveAxisColl1KeepToolVertical\"", "\"false\"", 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMacroRun run;
        const std::vector<CEntityKey> made =
            run.Run(std::string("    return [e: CreatePlan(5242, [s: ], [e: ], [s: ") + c.names +
                    "], [s: " + c.values + "], false)];\n");
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(run.Int(made[0], kColl1Choice), c.choice);
    }
}

// One line per five-axis definition of a plan, as it holds it after
// construction.
std::string DumpDefinitions(const CPlanBase& plan)
{
    std::ostringstream dump;
    for (const std::int32_t id : FiveAxisIds(plan)) {
        // Relies on every id having a definition, inputs included, since d is read straight away.
        const CParameterDefinition* d = plan.FindParameter(id);
        dump << id << " | " << d->GetName() << " | {" << d->typeFlags << "," << d->baseType
             << "} | " << d->unitKind << " | " << d->defaultText << " | " << d->validationText
             << " | " << d->enabledText << "\n";
    }
    return dump.str();
}

TEST(FiveAxisKinds, DefinitionsMatchTheGoldenDumps)
{
    for (const auto& [kind, file] : {std::pair{kTypeFiveAxisMorphBetweenSurfacesPlan, "morph"},
                                     std::pair{kTypeFiveAxisSwarfMachiningPlan, "swarf"},
                                     std::pair{kTypeFiveAxisConversionPlan, "conversion"}}) {
        SCOPED_TRACE(file);
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
        const std::string dump = DumpDefinitions(dynamic_cast<const CPlanBase&>(*entity));
        const std::string path =
            std::string(KAVREL_TEST_DATA) + "/fiveaxis/" + file + "-definitions.txt";
        std::ifstream golden(path);
        ASSERT_TRUE(golden) << path;
        // The extra parentheses round the first argument keep this from being read as the
        // declaration of a function.
        const std::string expected((std::istreambuf_iterator<char>(golden)),
                                   std::istreambuf_iterator<char>());
        // Compares the whole text, so a changed name, default or rule fails the test. The dump is
        // then written next to the golden file as .actual, where the two can be compared; take it
        // over as the new golden text only if the change is meant.
        if (dump != expected) {
            std::ofstream(path + ".actual") << dump;
            ADD_FAILURE() << "the definitions differ from " << path << "; see " << path
                          << ".actual";
        }
    }
}
}  // namespace
