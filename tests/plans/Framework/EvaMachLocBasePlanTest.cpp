/*
 * Constructs location evaluators from plans whose parameters are given as texts, then checks the
 * state derived from them and the verdicts on single cutter locations. The constructor turns the
 * texts into Z bands, contact angle limits, a cutter and thinning settings, and the later calls
 * judge against that state. AdjustContactPoint is the central call: 0 keeps a location, -1 rejects
 * it and a positive value is the lift it needs. Some tests assign check surfaces, reference sets
 * or switches by hand after construction, which has to happen before the first judgement that
 * relies on them.
 */
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MachiningBaseFixture.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Machining/Tools/CutterContact.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"

using namespace MachParam;

namespace {

using Texts = std::vector<std::pair<std::int32_t, CString>>;

// Turns the bands into pairs, which compare as whole lists in one EXPECT_EQ, so a missing or extra
// band fails as well as a wrong limit.
std::vector<std::pair<double, double>> Bands(const TArray<SZBand>& bands)
{
    std::vector<std::pair<double, double>> out;
    for (const SZBand& band : bands)
        out.push_back({band.lo, band.hi});
    return out;
}

// A location at height z whose contact has the normal of the code.
SCutterLocation At(double z, std::uint32_t code)
{
    SCutterLocation location;
    location.tip = {0, 0, z};
    location.contact.direction = 0;
    location.contact.code = code;
    return location;
}

// With the flag set the code's fraction p gives the normal (-p, 1 - p).
std::uint32_t NormalCode(double p)
{
    return MakeContactCode(0, true, p);
}

// A flat cutter of radius 3 between heights 0 and 10, every contact angle
// allowed; extra texts follow.
Texts FlatCutterInOpenLimits(const Texts& extra = {})
{
    Texts texts = {{PosZHi, "10"},        {PosZLo, "0"},           {ContactAngleHi, "90"},
                   {ContactAngleLo, "0"}, {ToolCornerRadius, "0"}, {ToolShaftRadius, "3"},
                   {ToolThicknessZ, "0"}, {ToolThicknessXY, "0"}};
    texts.insert(texts.end(), extra.begin(), extra.end());
    return texts;
}

TEST(EvaMachLocBasePlan, RasterPlansSplitTheZRangeIntoStepdownBands)
{
    struct SCase
    {
        std::int32_t kind;
        const char* tolerance;
        std::vector<std::pair<double, double>> bands;
    };
    // Bands are cut from the top: 10 less 4 is 6, less 4 is 2, which leaves a remainder 2 high. A
    // tolerance of 0.5 lets that remainder stand as its own band, while 2.5 is larger than it, so
    // it joins the band above and gives 0 to 6. The area clearance kind takes the range whole
    // despite its stepdown of 4.
    const SCase cases[] = {
        {kTypeRasterPassesPlan, "0.5", {{6, 10}, {2, 6}, {0, 2}}},
        {kTypeRasterPassesPlan, "2.5", {{6, 10}, {0, 6}}},
        {kTypeAreaClearancePassesPlan, "0.5", {{0, 10}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.tolerance);
        SMachiningBaseDatabase plans;
        const CEntityKey plan = plans.MakePlan(c.kind, {{PosZHi, "10"},
                                                        {PosZLo, "0"},
                                                        {Stepdown, "4"},
                                                        {StepMachTolerance, c.tolerance},
                                                        {MachTrimZTolerance, "0.25"}});
        CLocationTestEvaluator evaluator(plans.database, plan);
        EXPECT_EQ(Bands(evaluator.ZBands()), c.bands);
        std::vector<std::pair<double, double>> widened;
        // Each band grows by MachTrimZTolerance at both ends, so 6 to 10 becomes 5.75 to 10.25 and
        // neighbours overlap by 0.5. The numbers are exact in binary, which is why plain equality
        // works here.
        for (const auto& [lo, hi] : c.bands)
            widened.push_back({lo - 0.25, hi + 0.25});
        EXPECT_EQ(Bands(evaluator.ZBandsWithTolerance()), widened);
        EXPECT_EQ(evaluator.currentBand, 0);
    }
}

TEST(EvaMachLocBasePlan, RasterStepdownWithoutProgressIsRefused)
{
    // Stepping down by 0 or by a negative amount would never reach the lower limit, so the plan
    // must abort before bands are built.
    for (const char* stepdown : {"0", "-2"}) {
        SCOPED_TRACE(stepdown);
        SMachiningBaseDatabase plans;
        const CEntityKey plan = plans.MakePlan(
            kTypeRasterPassesPlan,
            {{PosZHi, "10"}, {PosZLo, "0"}, {Stepdown, stepdown}, {StepMachTolerance, "0.5"}});
        EXPECT_EQ(AbortMessage([&] { CLocationTestEvaluator evaluator(plans.database, plan); }),
                  kMsgBadInputData);
        EXPECT_TRUE(Logged(plans, "error: Stepdown is"));
    }
}

TEST(EvaMachLocBasePlan, ContactAngleLimitsSwitchOffNearTheirEnds)
{
    struct SCase
    {
        const char* hi;
        const char* lo;
        double high, highTolerance, low, lowTolerance;
    };
    // One degree in radians, since acos(-1) is pi.
    const double d = std::acos(-1.0) / 180;
    // Limits are stored as cosines, so the high angle gives the lower number. The angles 89.5 and
    // 0.5 lie within a degree of the ends, and their limits move outside the range 0 to 1, to -0.1
    // and 1.1, where no upward unit normal can fail them. With 60 and 30 the limits are 0.5 and
    // about 0.866, and the tolerance of one degree widens them to the cosines of 61 and 29.
    const SCase cases[] = {
        {"89.5", "0.5", -0.1, -0.1, 1.1, 1.1},
        {"60", "30", std::cos(60 * d), std::cos(61 * d), std::cos(30 * d), std::cos(29 * d)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.hi);
        SMachiningBaseDatabase plans;
        const CEntityKey plan = plans.MakePlan(
            kTypeRasterPassesPlan,
            {{ContactAngleHi, c.hi}, {ContactAngleLo, c.lo}, {ContactAngleTol, "1"}});
        CLocationTestEvaluator evaluator(plans.database, plan);
        EXPECT_NEAR(evaluator.contactHigh, c.high, 1e-12);
        EXPECT_NEAR(evaluator.contactHighTolerance, c.highTolerance, 1e-12);
        EXPECT_NEAR(evaluator.contactLow, c.low, 1e-12);
        EXPECT_NEAR(evaluator.contactLowTolerance, c.lowTolerance, 1e-12);
    }
}

TEST(EvaMachLocBasePlan, WithoutSurfacesThePlanFailsWithoutABox)
{
    SMachiningBaseDatabase plans;
    // The final false leaves the plan without surfaces. The test expects both the abort and a
    // logged error, as the log is where the user's wording appears.
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {}, kNoEntity, false);
    EXPECT_EQ(AbortMessage([&] { CLocationTestEvaluator evaluator(plans.database, plan); }),
              kMsgNoSurfacesSelected);
    EXPECT_TRUE(Logged(plans, "error: No surfaces are selected"));
}

TEST(EvaMachLocBasePlan, TrimmingToSurfacesIsSetUpByTheMachiningBaseNotHere)
{
    // The location base builds no trimmer: its passes reach no writer
    // trimmed, and a trim asked of it later is refused there.
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {{EnableTrimToSurfaces, "true"}});
    CLocationTestEvaluator evaluator(plans.database, plan);
    EXPECT_EQ(evaluator.surfaceTrimming.passTrimmer, nullptr);
    EXPECT_FALSE(evaluator.surfaceTrimming.trimmer.IsSetUp());
}

TEST(EvaMachLocBasePlan, AdjustContactPointRejectsOutsideTheBandAndTheAngles)
{
    SMachiningBaseDatabase plans;
    // The stepdown of 20 is larger than the Z range of 10, so there is a single band from 0 to 10
    // and the current band covers the whole range. The contact angles allowed are 30 to 60
    // degrees.
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {{PosZHi, "10"},
                                                                   {PosZLo, "0"},
                                                                   {Stepdown, "20"},
                                                                   {ContactAngleHi, "60"},
                                                                   {ContactAngleLo, "30"},
                                                                   {ContactAngleTol, "1"},
                                                                   {MachTrimZTolerance, "0.5"},
                                                                   {ToolThicknessZ, "0"}});
    CLocationTestEvaluator evaluator(plans.database, plan);
    // n.z of p: 1 at 0, cos 45 degrees at 0.5, 0 at 1.
    struct SCase
    {
        double z;
        double p;
        bool tolerance;
        double answer;
    };
    // At 45 degrees only the height decides: 11 is above 10, 10.4 passes because the tolerance of
    // 0.5 moves the top to 10.5, and -0.6 falls below the widened bottom of -0.5. At height 5 only
    // the angle decides: p = 0 is a flat contact at 0 degrees, under the lower limit of 30, and p
    // = 1 is a wall at 90 degrees, over the upper limit of 60.
    const SCase cases[] = {
        {5, 0.5, false, 0},    {11, 0.5, false, -1}, {10.4, 0.5, true, 0},
        {-0.6, 0.5, true, -1}, {5, 0.0, false, -1},  {5, 1.0, false, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " " + std::to_string(c.p));
        SCutterLocation location = At(c.z, NormalCode(c.p));
        EXPECT_EQ(evaluator.AdjustContactPoint(location, c.tolerance), c.answer);
    }
}

TEST(EvaMachLocBasePlan, ContactOnlyKeepsTheTipSegmentOfARoundCutter)
{
    for (const bool contactOnly : {false, true}) {
        SCOPED_TRACE(contactOnly);
        SMachiningBaseDatabase plans;
        // Equal corner and shaft radii make the cutter round. The Z range and the angle limits are
        // wide open, so the contact segment is the one thing left that can reject a location.
        const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan,
                                               {{PosZHi, "10"},
                                                {PosZLo, "0"},
                                                {ContactAngleHi, "90"},
                                                {ContactAngleLo, "0"},
                                                {ToolCornerRadius, "5"},
                                                {ToolShaftRadius, "5"},
                                                {ToolThicknessZ, "0"},
                                                {ToolThicknessXY, "0"},
                                                {PosContactOnly, contactOnly ? "true" : "false"}});
        CLocationTestEvaluator evaluator(plans.database, plan);
        ASSERT_EQ(evaluator.GetCutter().tipClass, 0);
        // Rule 0 admits contacts on segment 0 alone, and -1 stands for no restriction.
        EXPECT_EQ(evaluator.contactSegmentRule, contactOnly ? 0 : -1);
        SCutterLocation tip = At(5, MakeContactCode(0, false, 0.5));
        // The same height and fraction as the tip contact, but on segment 1, so a different answer
        // can come only from the segment.
        SCutterLocation side = At(5, MakeContactCode(1, false, 0.5));
        EXPECT_EQ(evaluator.AdjustContactPoint(tip, false), 0);
        EXPECT_EQ(evaluator.AdjustContactPoint(side, false), contactOnly ? -1 : 0);
    }
}

TEST(EvaMachLocBasePlan, NegativeThicknessBeyondTheCornerWarnsAndCutsWithIt)
{
    SMachiningBaseDatabase plans;
    // The undersize of 2 exceeds the corner radius of 1, so subtracting it directly would give a
    // corner of -1.
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {{ToolCornerRadius, "1"},
                                                                   {ToolShaftRadius, "5"},
                                                                   {ToolThicknessZ, "-2"},
                                                                   {ToolThicknessXY, "-2"}});
    CLocationTestEvaluator evaluator(plans.database, plan);
    // Told when the run starts: the parameters' checks come between, and a
    // value they refuse is told by them alone.
    EXPECT_FALSE(Logged(plans, "warning: " + MessageText(kMsgNegativeThicknessBeyondCorner)));
    // The run has to succeed as well as warn: the message does not stop the plan.
    EXPECT_TRUE(evaluator.EvaluateAndCommit(nullptr));
    EXPECT_TRUE(Logged(plans, "warning: " + MessageText(kMsgNegativeThicknessBeyondCorner)));
    EXPECT_EQ(MessageText(kMsgNegativeThicknessBeyondCorner),
              "The negative thickness you have specified is greater then the corner radius of "
              "your cutter. Results may be unreliable.");
    // Built with a corner of 2, then shrunk by the 2 of undersize.
    EXPECT_DOUBLE_EQ(evaluator.GetCutter().radius, 3);
    EXPECT_DOUBLE_EQ(evaluator.GetCutter().cornerRadius, 0);
}

TEST(EvaMachLocBasePlan, StoresTheToolWithItsHolderThicknessOnTheFirstOutput)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {{ToolHolderThickness, "0.75"},
                                                                   {ToolCornerRadius, "1"},
                                                                   {ToolThicknessZ, "0.2"},
                                                                   {ToolARotation, "90"}});
    {
        // The evaluator is built and destroyed without being run, so the tool must already be
        // recorded on the output by construction alone. Its scope ends before the output is opened
        // for reading below.
        CLocationTestEvaluator evaluator(plans.database, plan);
    }
    CEntityKey output = kNoEntity;
    plans.Edit(plan, [&](CPlanBase& p) { output = p.GetOutputKey(0); });
    CEntityHolderR<CTessBoundaryCollection> passes(&plans.database, output);
    EXPECT_EQ(passes->toolMode, CTessBoundaryCollection::kModeToolRecorded);
    // The holder thickness is kept in ToolExtraValue, so a reader of the stored geometry has to
    // look for it there.
    EXPECT_DOUBLE_EQ(passes->toolGeometry.ToolExtraValue, 0.75);
    EXPECT_DOUBLE_EQ(passes->toolGeometry.ToolCornerRadius, 1);
    EXPECT_DOUBLE_EQ(passes->toolGeometry.ToolThicknessZ, 0.2);
    // The parameter is given in degrees and the collection holds radians: 90 becomes pi / 2, which
    // is acos(0).
    EXPECT_NEAR(passes->aRotation, std::acos(0.0), 1e-12);
}

TEST(EvaMachLocBasePlan, ThinSettingsFollowTheTolerancesAndSwitches)
{
    struct SCase
    {
        const char* tolerance;
        const char* arcs;
        const char* maxEnabled;
        std::int32_t mode;
        double maxLength;
    };
    // A tolerance of 0 gives mode 0 even though arcs are enabled. With a tolerance set, arcs
    // choose between mode 2 and mode 1. The maximum length is independent of the mode: 7 when its
    // switch is on, even in mode 0, and -1 for no limit when it is off.
    const SCase cases[] = {{"0", "true", "true", 0, 7},
                           {"0.01", "true", "false", 2, -1},
                           {"0.01", "false", "true", 1, 7}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.tolerance) + c.arcs + c.maxEnabled);
        SMachiningBaseDatabase plans;
        const CEntityKey plan =
            plans.MakePlan(kTypeRasterPassesPlan, {{ThinCurveTolerance, c.tolerance},
                                                   {ThinArcEnable, c.arcs},
                                                   {ThinSegmentLengthMaxEnable, c.maxEnabled},
                                                   {ThinSegmentLengthMax, "7"}});
        CLocationTestEvaluator evaluator(plans.database, plan);
        EXPECT_EQ(evaluator.thinSettings.mode, c.mode);
        EXPECT_EQ(evaluator.thinSettings.maxLength, c.maxLength);
    }
}

TEST(EvaMachLocBasePlan, DropsOnTheSurfacesAndRisesAboveTheCheckSurfaces)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, FlatCutterInOpenLimits(),
                                           kNoEntity, true, plans.MakeFlatSurfaces(1));
    CLocationTestEvaluator evaluator(plans.database, plan);
    // A drop raises the cutter from the start height onto the facets.
    SCutterLocation location = evaluator.DropCutterAt({0, 0}, -10);
    EXPECT_NEAR(location.tip.z, 1, 1e-5);
    // No check surfaces are assigned yet, so there is nothing to rise above and the answer is 0.
    EXPECT_EQ(evaluator.RaiseAboveCheckSurfaces(location), 0);
    SCompactCutterLocation compact{Cxyz<float>{0, 0, static_cast<float>(location.tip.z)},
                                   location.contact};
    EXPECT_TRUE(evaluator.IsContactInLimits(compact));
    // Only the height changes, from 1 to 11, so the refusal below comes from the upper Z limit of
    // 10.
    compact.tip.z = 11;
    EXPECT_FALSE(evaluator.IsContactInLimits(compact));

    CEntityKey check = plans.MakeFlatSurfaces(3);
    Quaternion identity{0, 0, 0, 1};
    // The check surfaces are put in by hand, with an identity rotation so that their height stays
    // at 3.
    evaluator.checkSurfaces.Assign(CreateEvaluator(plans.database, check, identity, 0));
    // The answer is the distance to rise, not the height reached: from the drop height of 1 up to
    // 3 is 2.
    EXPECT_NEAR(evaluator.RaiseAboveCheckSurfaces(location), 2, 1e-5);
}

// The plunge scans see the evaluator through their own interface: the drop
// from the surfaces' floor, and a judge that rises above the check surfaces
// before it applies the limits.
TEST(EvaMachLocBasePlan, AnswersThePlungeScansDropAndJudge)
{
    SMachiningBaseDatabase plans;
    Texts texts = FlatCutterInOpenLimits();
    // Lowers the top of the Z range from 10 to 2. The drop height of 1 then still passes, while
    // the height of 3 that the check surfaces force later does not; with the top at 10 both would
    // pass and the last check would prove nothing.
    for (auto& [id, text] : texts)
        if (id == PosZHi)
            text = "2";
    const CEntityKey plan =
        plans.MakePlan(kTypeRasterPassesPlan, texts, kNoEntity, true, plans.MakeFlatSurfaces(1));
    CLocationTestEvaluator evaluator(plans.database, plan);
    IPlungeScanOwner& owner = evaluator;
    const SDropContact drop = owner.PlungeDrop(0, 0);
    EXPECT_NEAR(drop.tip.z, 1, 1e-5);
    // Judged before check surfaces are assigned, so the same drop is accepted here and refused at
    // the end, with the surfaces as the only difference.
    EXPECT_EQ(owner.PlungeJudge(drop), 0);
    // Compares addresses: the scan must work with the evaluator's own cutter, not with an equal
    // copy that could drift from it.
    EXPECT_EQ(&owner.PlungeCutter(), &evaluator.GetCutter());
    CEntityKey check = plans.MakeFlatSurfaces(3);
    Quaternion identity{0, 0, 0, 1};
    evaluator.checkSurfaces.Assign(CreateEvaluator(plans.database, check, identity, 0));
    EXPECT_EQ(owner.PlungeJudge(drop), -1);  // raised to 3, above the Z range
}

TEST(EvaMachLocBasePlan, ModelMarginCoversTheToolAndTheBoxWidth)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {{SurfaceBoxWidth, "2"},
                                                                   {ToolCornerRadius, "0"},
                                                                   {ToolShaftRadius, "3"},
                                                                   {ToolThicknessZ, "0"},
                                                                   {ToolThicknessXY, "0"},
                                                                   {ShaftProfileEnable, "false"}});
    CLocationTestEvaluator evaluator(plans.database, plan);
    // Taken from the cutter's own profile, so the expectation follows the radius actually built
    // and not the parameter text.
    const double largest = evaluator.GetCutter().profile.back().radius;
    // With a largest radius of 3 the sum is 4 + 3 + 1 + 0.1 = 8.1, where the 4 is twice the box
    // width of 2.
    EXPECT_FLOAT_EQ(evaluator.GetModelMargin(evaluator.GetCutter(), 1), 2 * 2 + largest + 1 + 0.1);
}

TEST(EvaMachLocBasePlan, RasterStepoverModesSetTheirLimits)
{
    struct SCase
    {
        const char* mode;
        const char* cutoff;
        std::int32_t stored;
        double first, second;
    };
    // The stepover of 2 over a cutoff of 4 gives 0.5, whose arc cosine is 60 degrees.
    const double a = std::acos(0.5);
    // Modes 1 and 2 both arrive at 0.5 for this ratio. A cutoff of 0 would leave the ratio without
    // a value, so the limits are expected to be 0 while the mode is kept. Mode 3 is stored as 0
    // with both limits at 0.
    const SCase cases[] = {{"1", "4", 1, 0.5, 0.5},
                           {"2", "4", 2, std::cos(a), std::cos(a)},
                           {"2", "0", 2, 0, 0},
                           {"3", "4", 0, 0, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.cutoff);
        SMachiningBaseDatabase plans;
        const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan,
                                               {{RasterStepoverMode, c.mode}, {MachStepover, "2"}});
        // The cutoff parameter is declared on the plan by the test and gets its value as default
        // text. This has to come before the evaluator is built, because the limits are worked out
        // in its constructor.
        plans.Edit(plan, [&](CPlanBase& p) {
            p.DeclareDistanceParameter(7519, 0, "true", "true", "Cutoff.");
            p.FindParameter(7519)->defaultText = c.cutoff;
        });
        CLocationTestEvaluator evaluator(plans.database, plan);
        EXPECT_EQ(evaluator.rasterStepoverMode, c.stored);
        EXPECT_NEAR(evaluator.rasterStepoverLimits[0], c.first, 1e-12);
        EXPECT_NEAR(evaluator.rasterStepoverLimits[1], c.second, 1e-12);
    }
}

TEST(EvaMachLocBasePlan, FilletAndWaterlinePencilPlansStoreNoTool)
{
    for (const std::int32_t kind :
         {kTypeFilletSurfacesPlan, kTypeWaterlinePlusParallelPencilPassesPlan}) {
        SCOPED_TRACE(kind);
        SMachiningBaseDatabase plans;
        const CEntityKey plan = plans.MakePlan(kind, {});
        {
            CLocationTestEvaluator evaluator(plans.database, plan);
        }
        CEntityKey output = kNoEntity;
        plans.Edit(plan, [&](CPlanBase& p) { output = p.GetOutputKey(0); });
        CEntityHolderR<CTessBoundaryCollection> passes(&plans.database, output);
        // A raster plan's first output is marked kModeToolRecorded after the same steps, so
        // kModeNone here shows that these two kinds skip the recording.
        EXPECT_EQ(passes->toolMode, CTessBoundaryCollection::kModeNone);
    }
}

TEST(EvaMachLocBasePlan, LinkingPlansFloorUnderTheirPassesAndLeads)
{
    struct SCase
    {
        std::int32_t kind;
        float floor;
    };
    // Passes down to -3, leads of 2 and 1; the 5148 kind keeps its leads
    // above the passes.
    for (const SCase& c : {SCase{kTypeRasterLinkingPlan, -5}, SCase{5148, -3}}) {
        SCOPED_TRACE(c.kind);
        SMachiningBaseDatabase plans;
        const CEntityKey passesPlan = plans.MakePlan(kTypeRasterPassesPlan, {});
        // Gives the passes a known depth before the linking plan is evaluated. The write holder
        // lives only inside the lambda, so it is gone by the time the evaluator reads the
        // collection.
        plans.Edit(passesPlan, [&](CPlanBase& p) {
            CEntityHolderW<CMachiningPassesCollection> passes;
            passes.Attach(&plans.database, p.GetOutputKey(0));
            passes->extent.count = 6;
            passes->extent.zmin = -3;
            passes->extent.zmax = 4;
        });
        const CEntityKey plan = plans.MakePlan(c.kind, {{PosZLo, "0"},
                                                        {PosZHi, "10"},
                                                        {LinkVerticalLeadInRadius, "2"},
                                                        {LinkVerticalLeadOutRadius, "1"},
                                                        {PosContactOnly, "false"}});
        // The input is the passes plan, not its collection: the extent set above on the plan's
        // first output has to be found through the plan.
        plans.BindInput(plan, MachiningPasses, passesPlan);
        std::unique_ptr<CLocationTestEvaluator> made;
        ASSERT_EQ(FailureText([&] {
                      made = std::make_unique<CLocationTestEvaluator>(plans.database, plan);
                  }),
                  "<no exception>");
        CLocationTestEvaluator& evaluator = *made;
        // The larger lead counts, not the sum: -3 less 2 is -5, where both leads together would
        // give -6. PosZLo of 0 lies above the passes and does not hold the floor up.
        EXPECT_FLOAT_EQ(evaluator.Surfaces().baseZ, c.floor);
    }
}

TEST(EvaMachLocBasePlan, ConstraintSurfaceCheckKeepsTheCutterClearOfTheCheckSurfaces)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, FlatCutterInOpenLimits(),
                                           kNoEntity, true, plans.MakeFlatSurfaces(0));
    CLocationTestEvaluator evaluator(plans.database, plan);
    Quaternion identity{0, 0, 0, 1};
    CEntityKey check = plans.MakeFlatSurfaces(3);
    evaluator.checkSurfaces.Assign(CreateEvaluator(plans.database, check, identity, 0));
    // The check uses a cutter of its own, separate from the one the plan describes, so it has to
    // be given radii before the switch is turned on.
    evaluator.probeCutter.InitFromRadii(1, 0);
    evaluator.constraintSurfaceCheck = true;
    // Both heights lie within the Z range of 0 to 10 and the contact is flat, so only the check
    // surface at 3 can separate them. A location at 1 is rejected outright, not lifted by 2 as
    // RaiseAboveCheckSurfaces would report.
    SCutterLocation below = At(1, NormalCode(0));
    SCutterLocation above = At(5, NormalCode(0));
    EXPECT_EQ(evaluator.AdjustContactPoint(below, false), -1);
    EXPECT_EQ(evaluator.AdjustContactPoint(above, false), 0);
}

TEST(EvaMachLocBasePlan, RestPassesKeepOnlyWhatTheReferenceToolLeft)
{
    SMachiningBaseDatabase plans;
    // A floor at 0 and, from x = 2 on, a step up to 5: a reference tool of
    // radius 5 at the origin stands on the step, a small one reaches the floor.
    const CEntityKey floor = MakeTriangulatedSurface(
        plans.database, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}},
        {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
    const CEntityKey step = MakeTriangulatedSurface(
        plans.database, {{2, -50, 5}, {50, -50, 5}, {50, 50, 5}, {2, 50, 5}},
        {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
    CEntityKey surfaces = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&plans.database,
                                                          kTypeTessSurfaceCollection, surfaces);
        collection->AddKey(floor);
        collection->AddKey(step);
    }
    // Committed after the block above has ended its write holder, and before a plan refers to the
    // collection.
    plans.database.GetEntityStore().CommitEntity(surfaces);

    struct SCase
    {
        const char* referenceRadius;
        double answer;
    };
    // The reference tool of radius 5 at x = 0 reaches past the step's edge at 2 and cannot get
    // down to the floor, so material is left and the location is kept. With radius 1 it reaches
    // only to x = 1, has already cut the floor, and the location is rejected.
    for (const SCase& c : {SCase{"5", 0}, SCase{"1", -1}}) {
        SCOPED_TRACE(c.referenceRadius);
        const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan,
                                               {{PosZHi, "10"},
                                                {PosZLo, "-1"},
                                                {ContactAngleHi, "90"},
                                                {ContactAngleLo, "0"},
                                                {ToolCornerRadius, "0"},
                                                {ToolShaftRadius, "1"},
                                                {ToolThicknessZ, "0"},
                                                {ToolThicknessXY, "0"},
                                                {RestPassesAllowed, "true"},
                                                {RestPassesEnable, "true"},
                                                {RestReferenceToolShaftRadius, c.referenceRadius},
                                                {RestReferenceToolCornerRadius, "0"},
                                                {RestReferenceToolZThickness, "0"},
                                                {RestReferenceToolXYThickness, "0"},
                                                {RestOffSurfacePerturbation, "0.01"}},
                                               kNoEntity, true, surfaces);
        CLocationTestEvaluator evaluator(plans.database, plan);
        // Without this the kept case would pass even with the rest check switched off, since an
        // ordinary location in limits also answers 0.
        ASSERT_TRUE(evaluator.restPassesOn);
        SCutterLocation onFloor = At(0, NormalCode(0));
        EXPECT_EQ(evaluator.AdjustContactPoint(onFloor, false), c.answer);
    }
}

TEST(EvaMachLocBasePlan, SilhouettePlansGetOnlyTheirBoundariesTurned)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(5131, {{ToolShaftRadius, "4"}, {ToolBRotation, "90"}});
    const CEntityKey boundaries =
        plans.MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection);
    // The boundaries output is added by hand before the evaluator is built, because the
    // constructor is what writes the rotation into it.
    plans.Edit(plan, [&](CPlanBase& p) {
        p.Outputs().push_back(
            {static_cast<std::uint32_t>(kOutputBoundaries), kOutputKind, boundaries, false});
    });
    CLocationTestEvaluator evaluator(plans.database, plan);
    EXPECT_DOUBLE_EQ(evaluator.shaftRadius, 4);
    EXPECT_EQ(evaluator.GetCutter().kind, 0);
    // This kind gets its shaft radius but no bands, so there is no Z range to judge a location
    // against.
    EXPECT_TRUE(evaluator.ZBands().empty());
    EXPECT_EQ(evaluator.contactSegmentRule, -1);
    SCutterLocation location = At(0, NormalCode(0));
    // Asking for a judgement must fail loudly here: an answer of -1 would look like an ordinary
    // rejection.
    EXPECT_NE(
        FailureText([&] { evaluator.AdjustContactPoint(location, false); }).find("Bad input data."),
        std::string::npos);
    CEntityHolderR<CTessBoundaryCollection> turned(&plans.database, boundaries);
    EXPECT_NEAR(turned->bRotation, std::acos(0.0), 1e-12);
}

TEST(EvaMachLocBasePlan, ReferenceToolpathsLiftOrRejectALocation)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan =
        plans.MakePlan(kTypeRasterPassesPlan, FlatCutterInOpenLimits({{ToolFluteLength, "20"}}),
                       kNoEntity, true, plans.MakeFlatSurfaces(0));
    // The flute length is the one text added to the open flat cutter, and the surfaces lie at
    // height 0.
    CLocationTestEvaluator evaluator(plans.database, plan);
    // The earlier machining: a loop at height 0 round x 0..10, y 0..20.
    Quaternion identity{0, 0, 0, 1};
    CEntityKey earlier = plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 10, 0, 20)});
    EvaluatorHolder<ToolBoxSet> reference;
    reference.Assign(CreateEvaluator(plans.database, earlier, identity, 0));
    // The earlier machining cut with the same cutter: its set is chopped with it.
    reference->cutter = evaluator.GetCutter();
    // The cutter is set on the reference before it goes into the list, and the check is switched
    // on last, when the set it consults is complete.
    evaluator.referenceBoxSets.push_back(reference);
    evaluator.referenceToolpathCheck = true;

    struct SCase
    {
        double x, z;
        double answer;
    };
    // The flat cutter's contact lies 3 along +x of its tip. Far from the
    // loop nothing stands above the contact up to the surfaces' top + 1; on
    // the loop the earlier cut reached 0.
    const SCase cases[] = {{2, 0, 1}, {-3, 0.5, -1}, {-3, 0, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z));
        SCutterLocation location = At(c.z, NormalCode(0));
        // The tip starts at the origin and is moved beside the middle of the loop's long side, 10
        // away from both of its ends.
        location.tip.x = c.x;
        location.tip.y = 10;
        EXPECT_NEAR(evaluator.AdjustContactPoint(location, false), c.answer, 1e-6);
    }
}

}  // namespace

// The cutter is built before the parameters are validated: a measure that
// would overflow its single-precision geometry ends the plan there, naming
// the parameter, instead of in a floating-point trap.
TEST(EvaMachLocBasePlan, OversizedCutterMeasureEndsThePlanNamingTheParameter)
{
    struct SCase
    {
        std::int32_t id;
        const char* value;
        const char* line;
    };
    // The limit is on size, so -1e12 is refused like its positive counterpart, and 20000 is
    // refused although single precision could hold it. The shaft radius is reported through the
    // diameter, which is twice as large: 5e299 becomes 1E+300.
    const SCase cases[] = {
        {ToolShaftRadius, "5e299",
         "error: ToolCutterDiameter is 1E+300 mm, more than the 10000 mm a cutter may measure "
         "either way. Give it a value within 10000 mm."},
        {ToolFluteLength, "20000",
         "error: ToolFluteLength is 20000 mm, more than the 10000 mm a cutter may measure either "
         "way. Give it a value within 10000 mm."},
        // The shaft radius is given here: the adjusted diameter is named as
        // itself, not as the diameter.
        {ToolCutterDiameterAdjusted, "1e9",
         "error: ToolCutterDiameterAdjusted is 1E+009 mm, more than the 10000 mm a cutter may "
         "measure either way. Give it a value within 10000 mm."},
        {ToolThicknessXY, "-1e12",
         "error: ToolThicknessXY is -1E+012 mm, more than the 10000 mm a cutter may measure "
         "either way. Give it a value within 10000 mm."},
    };
    for (const SCase& c : cases) {
        // A new database for each case, so a line logged by an earlier case cannot satisfy a later
        // check.
        SMachiningBaseDatabase plans;
        // The case's own text comes last. For ToolShaftRadius the list then holds the parameter
        // twice, and the expected message holds only if the later text replaces the 5.
        const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {{ToolCornerRadius, "1"},
                                                                       {ToolShaftRadius, "5"},
                                                                       {ToolThicknessZ, "0"},
                                                                       {c.id, c.value}});
        EXPECT_THROW(CLocationTestEvaluator(plans.database, plan), CPlanAbortException) << c.value;
        // The exception only shows that the plan ended; the log is where the parameter is named,
        // and it must still be readable after the throw.
        EXPECT_TRUE(Logged(plans, c.line)) << c.line;
    }
}
