/*
 * Builds rest finishing plans in a test database, opens evaluators on them and checks the
 * settings, the single stages and whole runs. A plan goes from its setting texts through
 * MakeRestPlan to an evaluator, which works out a reference cutter, drops it to find pencil
 * chains, turns those into fillets and writes passes over them. Failures are compared as text
 * through FailureText, and log lines are counted with LinesWith. Tests that call stages by hand
 * must follow the order of a run: the reference cutter goes in before the inputs are read, and the
 * plan's own cutter comes back before the fillets. Each case makes its own database, so entity and
 * log counts start fresh.
 */
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Support/FailureText.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "Support/TestToolpaths.h"
#include "plans/RestFinishing/RestFinishingFixture.h"

using namespace MachParam;
using namespace RestParam;

namespace {
// Must match the logged line word for word, spelling included, because LinesWith searches the log
// for this text.
constexpr const char* kNegativeThickness =
    "The negative thickness you have specified is greater then the corner radius of your cutter.";

// The thickness is added to both radii after they are derived from the diameter and the corner.
// With diameter 10, corner 2 and thickness -1 the shaft becomes 5 - 1 = 4 and the corner 2 - 1 =
// 1. With thickness -3 the shaft is 2, but the corner would be -1, so it is held at 0 and the
// warning is logged once.
TEST(EvaRestFinishingPassesPlan, ReferenceCutterGrowsByTheThicknessAfterTakingItsSize)
{
    struct SCase
    {
        const char* corner;
        const char* thickness;
        double radius, cornerRadius;
        std::size_t warnings;
        // Stands last with a default, so that the rows which don't vary the diameter can leave it
        // out.
        const char* diameter = "10";
    };
    const SCase cases[] = {
        {"5", "0", 5, 5, 0},
        {"5", "0.5", 5.5, 5.5, 0},
        {"2", "-3", 2, 0, 1},
        {"2", "-1", 4, 1, 0},
        // A ball whose diameter is written to fewer decimals than its
        // corner: the diameter's check lets it be, and its half, the shaft,
        // falls short of the corner by less than that check's tolerance.
        {"5", "0", 5, 5, 0, "9.999999995"},
        {"5", "0.5", 5.5, 5.5, 0, "9.999999995"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.diameter) + " " + c.corner + " " + c.thickness);
        SRestFinishingDatabase plans;
        const CEntityKey plan = plans.MakeRestPlan(Groove(), GrooveBox(),
                                                   {{RestReferenceToolCutterDiameter, c.diameter},
                                                    {RestReferenceToolCornerRadius, c.corner},
                                                    {ToolParam::ToolThicknessZ, c.thickness}});
        const auto evaluator = plans.Evaluator(plan);
        // EXPECT_DOUBLE_EQ allows only a few units in the last place. For the diameter 9.999999995
        // the plain half, 4.9999999975, would therefore fail: the shaft has to be raised to the
        // corner radius exactly.
        EXPECT_DOUBLE_EQ(evaluator->ReferenceCutter().radius, c.radius);
        EXPECT_DOUBLE_EQ(evaluator->ReferenceCutter().cornerRadius, c.cornerRadius);
        // Told when the run starts, once the checks have let the stock be.
        EXPECT_EQ(plans.LinesWith(kNegativeThickness), 0u);
        LiveWorkUnit unit;
        EXPECT_EQ(FailureText([&] { evaluator->EvaluateAndCommit(&unit); }), "<no exception>");
        EXPECT_EQ(plans.LinesWith(kNegativeThickness), c.warnings);
    }
}

TEST(EvaRestFinishingPassesPlan, PencilCutterIsTheReferenceWithoutOverthickness)
{
    for (const double overthickness : {0.0, 0.5}) {
        SCOPED_TRACE(overthickness);
        SRestFinishingDatabase plans;
        // The string made by to_string lives until the end of this full expression, so its
        // characters stay valid for the whole call of MakeRestPlan.
        const CEntityKey plan =
            plans.MakeRestPlan(Groove(), GrooveBox(),
                               {{PencilOverthickness, std::to_string(overthickness).c_str()},
                                {StepMinHorizontalChange, "0.02"}});
        const auto evaluator = plans.Evaluator(plan);
        // The evaluator opens with the plan's own cutter. The pencil stages work with the
        // reference cutter, so it has to be in place before ReadInputs derives the drop cutter and
        // the net settings from it.
        evaluator->cutter = evaluator->ReferenceCutter();
        LiveWorkUnit unit;
        EXPECT_TRUE(evaluator->ReadInputs(unit));
        EXPECT_EQ(evaluator->PencilOverthicknessIsZero(), overthickness == 0);
        EXPECT_DOUBLE_EQ(evaluator->PencilDropCutter().radius, 5 + overthickness);
        EXPECT_DOUBLE_EQ(evaluator->PencilDropCutter().cornerRadius, 5 + overthickness);
        // The crossing step comes from StepMinHorizontalChange only when there is an
        // overthickness; without one it is -1, whatever that setting holds.
        EXPECT_DOUBLE_EQ(evaluator->PencilNet().crossingStep, overthickness == 0 ? -1 : 0.02);
        EXPECT_DOUBLE_EQ(evaluator->PencilNet().overthickness, overthickness);
        // Fatal on purpose: the next check dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(evaluator->PencilSpacing().test.has_value());
        // Compares addresses, not values. The spacing test has to point at the evaluator's own
        // drop cutter, so PencilDropCutter must hand out a reference to an object that lasts, not
        // a temporary.
        EXPECT_EQ(evaluator->PencilSpacing().test->cutter, &evaluator->PencilDropCutter());
    }
}

TEST(EvaRestFinishingPassesPlan, DebugOutputsTakeThePassesSettingsAndWrongClassesFail)
{
    SRestFinishingDatabase plans;
    const CEntityKey plan = plans.MakeRestPlan(Groove(), GrooveBox());
    // Only the passes: nothing else is opened.
    EXPECT_EQ(FailureText([&] { plans.Evaluator(plan); }), "<no exception>");
    const CEntityKey debug = plans.MakeBoundaries({});
    // An empty boundary set is accepted here, so the class of the bound entity is what counts and
    // not its content.
    plans.Edit(plan, [&](CPlanBase& p) { p.BindOutput(8093, debug, false, "Debug."); });
    EXPECT_EQ(FailureText([&] { plans.Evaluator(plan); }), "<no exception>");
    const CEntityKey wrong = plans.SurfacesOf(FlatFacets(0, 10, 0));
    // Output 8093 keeps its good binding from the step before, so the failure can come only from
    // the surfaces bound to 8094.
    plans.Edit(plan, [&](CPlanBase& p) { p.BindOutput(8094, wrong, false, "Debug."); });
    EXPECT_NE(FailureText([&] { plans.Evaluator(plan); }), "<no exception>");
}

// Two different stages refuse the plan. An empty boundary set already fails while the evaluator is
// being opened, whereas an invalid box set region is found only when the run starts.
TEST(EvaRestFinishingPassesPlan, BoundariesWithoutRegionFailThePlan)
{
    SRestFinishingDatabase plans;
    EXPECT_EQ(FailureText([&] {
                  plans.Evaluator(plans.MakeKindPlan(kTypeRestFinishingPassesPlan, {},
                                                     plans.MakeBoundaries({}),
                                                     plans.SurfacesOf(Groove())));
              }),
              "No boundaries were provided for the process.");
    // Boundaries whose box set has no region (none that the base lets
    // through today) fail the run in the words of the box set.
    const auto evaluator = plans.Evaluator(plans.MakeRestPlan(Groove(), GrooveBox()));
    // Spoils the region by hand after a valid plan was opened, since the opening would refuse a
    // plan that had no boundaries to begin with.
    evaluator->BoundaryToolBoxSet().region.count = 0;
    LiveWorkUnit unit;
    EXPECT_EQ(FailureText([&] { evaluator->Evaluate(&unit); }),
              "ToolBoxSet:: Boxset has invalid region");
    // The failure is both thrown and logged, and logged just once. The missing chain line shows
    // that the run stopped before it reported any chains.
    EXPECT_EQ(plans.LinesWith("ToolBoxSet:: Boxset has invalid region"), 1u);
    EXPECT_EQ(plans.LinesWith("pencil chains"), 0u);
}

// What the run driver reports for the plan: the first parameter whose
// validation fails, else the run's own failure.
std::string Refusal(SRestFinishingDatabase& plans, CEntityKey plan)
{
    // Taken before validation, so that a line left by building the plan is not mistaken for the
    // reason of the refusal.
    const std::size_t before = plans.log.window.Texts().size();
    {
        // The inner scope ends this interactive view of the plan before an evaluator is opened on
        // the same plan below.
        EvaPlan check(plans.database, plan, EvaPlan::SInteractive{});
        if (!check.ValidateParameters()) {
            const std::vector<std::string> lines = plans.log.window.Texts();
            // "no line" holds no parameter name, so a validation that fails silently also fails
            // the caller's search for the name.
            return lines.size() > before ? lines.back() : "no line";
        }
    }
    // Opening the evaluator is inside the lambda too, so a refusal at that point is returned just
    // like one thrown during the run.
    return FailureText([&] {
        const auto evaluator = plans.Evaluator(plan);
        LiveWorkUnit unit;
        evaluator->Evaluate(&unit);
    });
}

// Each row spoils one setting of a plan that is otherwise valid and expects its name in the
// refusal. It doesn't matter whether the validation or the run refuses: Refusal joins both into
// one text.
TEST(EvaRestFinishingPassesPlan, SettingsThatAreNoNumbersOrOutOfRangeFailNamingTheParameter)
{
    struct SCase
    {
        std::int32_t id;
        const char* name;
        const char* value;
    };
    // log(-1) has no real value, so those rows test a text that yields no number. The shaft radii
    // 0 and 1 and the area choice 3 are proper numbers that are refused for their range.
    const SCase cases[] = {
        {RestSteepAngle, "RestSteepAngle", "log(-1)"},
        {RestReferenceToolCutterDiameter, "RestReferenceToolCutterDiameter", "log(-1)"},
        {RestReferenceToolShaftRadius, "RestReferenceToolShaftRadius", "log(-1)"},
        {RestReferenceToolShaftRadius, "RestReferenceToolShaftRadius", "0"},
        {RestReferenceToolShaftRadius, "RestReferenceToolShaftRadius", "1"},
        {RestMinDepthOfCut, "RestMinDepthOfCut", "log(-1)"},
        {RestMaxDepthOfCut, "RestMaxDepthOfCut", "log(-1)"},
        {CornerConnectionAngleLimit, "CornerConnectionAngleLimit", "log(-1)"},
        {RestSmoothFilletTolerance, "RestSmoothFilletTolerance", "log(-1)"},
        {RestCleanFoldsAngularThreshold, "RestCleanFoldsAngularThreshold", "log(-1)"},
        {RestCleanFoldsCoarseAngularThreshold, "RestCleanFoldsCoarseAngularThreshold", "log(-1)"},
        {RestCleanFoldsShortSegmentTolerance, "RestCleanFoldsShortSegmentTolerance", "log(-1)"},
        {RestAreasToMachine, "RestAreasToMachine", "3"},
        {Stepdown, "Stepdown", "log(-1)"},
        {MachStepover, "MachStepover", "log(-1)"},
        {PencilOverthickness, "PencilOverthickness", "log(-1)"},
    };
    // The fixture's surfaces carry no tolerance for the tool's own stepover
    // to derive from.
    const RestTexts valid = {{ToolParam::ToolStepOver, "1"}};
    {
        // Shows that the base settings pass on their own. Otherwise a row below could be refused
        // for a reason that has nothing to do with the setting it spoils.
        SRestFinishingDatabase plans;
        const CEntityKey plan = plans.MakeRestPlan(Groove(), GrooveBox(), valid);
        EvaPlan check(plans.database, plan, EvaPlan::SInteractive{});
        ASSERT_TRUE(check.ValidateParameters()) << plans.log.window.Texts().back();
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        SRestFinishingDatabase plans;
        RestTexts texts = valid;
        texts.push_back({c.id, c.value});
        const CEntityKey plan = plans.MakeRestPlan(Groove(), GrooveBox(), texts);
        const std::string text = Refusal(plans, plan);
        // Only the name is searched for, so the words around it may change freely. The whole text
        // is printed when the name is absent.
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
    }
}

TEST(EvaRestFinishingPassesPlan, RunWritesPassesOverItsFillets)
{
    struct SCase
    {
        const char* name;
        PencilMesh mesh;
        FloatBox box;
        bool chains;
    };
    // The flat part has no corner for the ball to touch twice, so its run must succeed with no
    // chains and no passes. The groove and the pocket both have inner corners. The boxes of the
    // flat part and the groove differ from the pocket's, which reaches 5 beyond its 40 by 30
    // outline.
    const SCase cases[] = {
        {"flat", FlatFacets(-20, 20, 0), SMachiningBaseDatabase::Box(-10, 10, -10, 10), false},
        {"groove", Groove(), GrooveBox(), true},
        {"pocket", PocketFacets(0, 0, 40, 30, 10, 10), SMachiningBaseDatabase::Box(-5, 45, -5, 35),
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRestFinishingDatabase plans;
        const CEntityKey plan = plans.MakeRestPlan(c.mesh, c.box);
        CEntityStore& store = plans.database.GetEntityStore();
        // Counted after the plan is made and before the run, so the comparison at the end sees
        // only what the run itself leaves behind.
        const std::size_t before = store.GetKeysOfType(5076).Size();
        const auto evaluator = plans.Evaluator(plan);
        LiveWorkUnit unit;
        // The check inside the lambda is a non-fatal one. A fatal ASSERT would return from the
        // lambda alone and let the test carry on.
        EXPECT_EQ(FailureText([&] { EXPECT_TRUE(evaluator->Evaluate(&unit)); }), "<no exception>");
        const CFilletContext& fillets = evaluator->FilletContext();
        EXPECT_EQ(plans.LinesWith("pencil chains "), 1u);
        // Passes are stored under two entity types. Their sum must match the evaluator's output
        // list, so no pass is written without being listed and none is listed twice.
        const std::size_t passes =
            store.GetKeysOfType(5249).Size() + store.GetKeysOfType(5250).Size();
        EXPECT_EQ(passes, evaluator->OutputFrags().Size());
        if (!c.chains) {
            EXPECT_EQ(plans.LinesWith("pencil chains 0"), 1u);
            EXPECT_TRUE(evaluator->PencilChains().empty());
            EXPECT_EQ(passes, 0u);
        } else {
            EXPECT_FALSE(fillets.shallowFillets.empty());
            EXPECT_GT(passes, 0u);
        }
        // The contact paths that judged the chains are not kept.
        EXPECT_EQ(store.GetKeysOfType(5076).Size(), before);
        // The run swaps in the reference cutter for the pencil stage. The corner radius 3 belongs
        // to the plan's own tool, so any other value here means the swap was not undone.
        EXPECT_EQ(evaluator->cutter.cornerRadius, 3) << "the plan's cutter is back";
    }
}
TEST(EvaRestFinishingPassesPlan, TrimmingToSurfacesKeepsThePassesThatTouchTheProtectedPart)
{
    // The groove's passes run along x from 5 to 45; only the groove up to
    // x = 20 is protected. The grown ball (r 3 + 0.5) cannot touch it past
    // x = 23.5 and still touches its flanks at 20: the kept passes end in
    // between, trimmed after writing or while writing alike.
    for (const bool simultaneous : {false, true}) {
        SCOPED_TRACE(simultaneous ? "while writing" : "after writing");
        SRestFinishingDatabase plans;
        const CEntityKey plan =
            plans.MakeRestPlan(Groove(), GrooveBox(),
                               {{EnableTrimToSurfaces, "true"},
                                {TrimToSurfaceSimultanious, simultaneous ? "true" : "false"},
                                {OverThickness, "0.5"},
                                {TrimToSurfaceResolution, "0.5"},
                                {TrimToSurfaceTolerance, "0.1"}});
        // The protected surfaces are not bound directly: they arrive as the tessellation output of
        // a source plan, whose groove ends at x = 20.
        plans.BindInput(plan, ProtectedSurfaces,
                        plans.MakeSourcePlan(kOutputTessellations,
                                             plans.SurfacesOf(VGrooveFacets(-10, 20, 30))));
        // Declared outside the lambda so that the evaluator outlives the call that opens it and
        // can be run afterwards.
        std::unique_ptr<EvaRestFinishingPassesPlan> evaluator;
        ASSERT_EQ(FailureText([&] { evaluator = plans.Evaluator(plan); }), "<no exception>");
        LiveWorkUnit unit;
        EXPECT_EQ(FailureText([&] { EXPECT_TRUE(evaluator->Evaluate(&unit)); }), "<no exception>");
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(&plans.database,
                                                          read->FindOutputKey(MachiningPasses));
        // Without members the loop would never run and the two extremes would keep their starting
        // values of 1e9 and -1e9, which say nothing about the trimming.
        ASSERT_GT(passes->GetMembers().Size(), 0u);
        double lowest = 1e9, highest = -1e9;
        for (CEntityKey key : passes->GetMembers().Elements()) {
            CFragQueriesHolder frag(plans.database, key, IdentityOrientation(), 0);
            CFragIterator walk(*frag.Get(), false);
            // A new iterator already stands on the first segment, so the body has to run before
            // Next is called; a plain while loop would skip that segment.
            do {
                for (const Cxyz<double>& p : {walk.start, walk.end}) {
                    lowest = std::min(lowest, p.x);
                    highest = std::max(highest, p.x);
                }
            } while (walk.Next());
        }
        EXPECT_LT(lowest, 10) << "the protected stretch is kept";
        // The reach is 20 + 3 + 0.5 = 23.5, and 0.1 is the trimming tolerance set above. With the
        // next check the last kept point has to lie between 20.1 and 23.6.
        EXPECT_LT(highest, 23.5 + 0.1) << "beyond the grown ball's reach";
        EXPECT_GT(highest, 20 + 0.1) << "short of the protected part's end";
    }
}

// Calls the closing stage alone, on one chain list and one pass made by hand, so its effects show
// without a full run.
TEST(EvaRestFinishingPassesPlan, LastStepsProfileThePassesWhenAskedAndCommitTheAdjacency)
{
    for (const bool profile : {false, true}) {
        SCOPED_TRACE(profile);
        SRestFinishingDatabase plans;
        const CEntityKey plan =
            plans.MakeRestPlan(Groove(), GrooveBox(),
                               {{ShaftProfileEnable, profile ? "true" : "false"},
                                {ToolParam::ToolBodyDefinition, "[r: 10, 0, 10, 10]"}});
        const auto evaluator = plans.Evaluator(plan);
        // Puts in an empty list, so that finding none afterwards proves that the stage clears the
        // lists.
        evaluator->PencilChains().emplace_back();
        const CEntityKey toolpath =
            CreateTestFrag(plans.database, {{{10, 0, 0}, {20, 0, 0}}, {0, 1}, {}, {}}, 5073);
        evaluator->AddOutputFrag(toolpath);
        // The reference has to be held at this point; otherwise the null found after the stage
        // would prove nothing.
        ASSERT_NE(evaluator->FragAdjacency(), nullptr);
        LiveWorkUnit unit;
        evaluator->ProfileAndCommitPasses(unit);

        EXPECT_EQ(evaluator->FragAdjacency(), nullptr) << "the write reference has ended";
        EXPECT_TRUE(evaluator->PencilChains().empty());
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(&plans.database,
                                                          read->FindOutputKey(MachiningPasses));
        ASSERT_NE(passes->fragAdjacencyKey, kNoEntity);
        EXPECT_TRUE(plans.database.GetEntityStore().IsCommitted(passes->fragAdjacencyKey));
        {
            CEntityHolderR<CFragAdjacency> adjacency(&plans.database, passes->fragAdjacencyKey);
            // A single pass yields exactly these two pairs. Vectors compare element by element, so
            // their order counts as well.
            EXPECT_EQ(adjacency->followPairs,
                      (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, -1}, {-1, 0}}));
        }
        EXPECT_EQ(passes->shaftProfileSet, profile);
        if (profile) {
            ASSERT_FALSE(passes->shaftProfile.IsEmpty());
            // The profile begins with a diameter while the setting is a radius, hence the factor
            // 2.
            EXPECT_DOUBLE_EQ(passes->shaftProfile.Elements().front(),
                             2 * evaluator->GetRealParameter(ToolShaftRadius));
        }
    }
}

// A pocket's corner: the floor z = 0 over x, y >= 0 and two walls leaning
// out at the angle to it, x = -z / tan(angle) and y = -z / tan(angle),
// meeting at right angles in plan along the diagonal x = y; the top z = 60
// beyond them, out to -40.
PencilMesh LeaningCorner(double degrees)
{
    const float h = 60;
    // The horizontal run of a wall over its height. At 80 degrees it is 60 / 5.671, about 10.58.
    // At 90 degrees the tangent is huge but finite in floating point, so the run comes out as
    // practically zero and the walls stand upright without a special case.
    const auto a = static_cast<float>(h / std::tan(degrees * std::acos(-1.0) / 180));
    PencilMesh mesh(5);
    AddQuad(mesh[0], {0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0});
    // Both walls contain the edge from the origin to (-a, -a, h). This shared edge is the inner
    // corner that the steep fillet has to follow, so the two quads must use the same points for
    // it.
    AddQuad(mesh[1], {0, 0, 0}, {0, 20, 0}, {-a, 20, h}, {-a, -a, h});
    AddQuad(mesh[2], {0, 0, 0}, {-a, -a, h}, {20, -a, h}, {20, 0, 0});
    // The top is an L around the walls, split into two quads that meet along x = -a.
    AddQuad(mesh[3], {-40, -40, h}, {-a, -40, h}, {-a, 20, h}, {-40, 20, h});
    AddQuad(mesh[4], {-a, -40, h}, {20, -40, h}, {20, -a, h}, {-a, -a, h});
    return mesh;
}

TEST(EvaRestFinishingPassesPlan, WallsLeaningTogetherGiveASteepFilletAndUprightOnesNoChainBetween)
{
    struct SCase
    {
        double wall;
        bool steep;
    };
    // At 80 degrees the walls lean apart, so a ball dropped from above can rest on both of them.
    // At 90 degrees it can only reach the floor corners.
    for (const SCase c : {SCase{80, true}, SCase{90, false}}) {
        SCOPED_TRACE(c.wall);
        SRestFinishingDatabase plans;
        const CEntityKey plan = plans.MakeRestPlan(LeaningCorner(c.wall),
                                                   SMachiningBaseDatabase::Box(-30, 15, -30, 15));
        const auto evaluator = plans.Evaluator(plan);
        LiveWorkUnit unit;
        // The stages up to the fillets, as a run takes them: the chains go
        // once a run has written its passes.
        const CCutter own = evaluator->cutter;
        // The chains are found with the reference cutter and the fillets are built for the plan's
        // own one. This is why the own cutter was saved first and is put back between
        // TestContactPaths and PrepareFilletPlan.
        evaluator->cutter = evaluator->ReferenceCutter();
        FailureText([&] {
            evaluator->ReadInputs(unit);
            evaluator->BuildPencilChains(unit);
            for (TList<PencilChain>& list : evaluator->PencilChains())
                evaluator->TestContactPaths(list);
            evaluator->cutter = own;
            evaluator->PrepareFilletPlan();
            evaluator->BuildFillets();
        });
        const CFilletContext& fillets = evaluator->FilletContext();
        EXPECT_FALSE(fillets.shallowFillets.empty()) << "the floor-wall corners";
        // Items inside the corner, clear of the floor and the top: none
        // where the walls stand upright, whose corner no dropped ball meets.
        std::size_t inside = 0;
        // Heights between 1 and 50 leave out the chains along the floor at z = 0 and whatever lies
        // near the top at z = 60. What remains can only come from the corner between the walls.
        for (const TList<PencilChain>& list : evaluator->PencilChains())
            for (const PencilChain& chain : list)
                for (const PencilChainItem& item : chain) {
                    const float z = item.Position(0, false).z;
                    inside += z > 1 && z < 50 ? 1 : 0;
                }
        EXPECT_EQ(inside > 0, c.steep) << inside;
        if (!c.steep)
            continue;
        ASSERT_EQ(fillets.steepFillets.size(), 1u);
        const CFillet& fillet = fillets.steepFillets.front();
        // The direction below is taken from the first section to the last, so there must be two
        // different ones.
        ASSERT_GE(fillet.sections.size(), 2u);
        const FilletPoint p = fillet.sections.front().Centre();
        const FilletPoint q = fillet.sections.back().Centre();
        // The diagonal of the walls rises at atan(tan 80 / sqrt 2), 76 degrees.
        const double rise = std::atan2(std::fabs(q.z - p.z), std::hypot(q.x - p.x, q.y - p.y)) *
                            180 / std::acos(-1.0);
        EXPECT_NEAR(rise, 76, 1.5);
        // The corner lies in the plane x = y, so a ball that touches both walls equally has its
        // centre there too.
        EXPECT_NEAR(p.x - p.y, 0, 0.05) << "along the diagonal";
    }
}
}  // namespace
