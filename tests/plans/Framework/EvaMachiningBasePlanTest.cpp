/*
 * Drives the shared base evaluator of machining plans one step at a time, against plans built
 * afresh in an SRecipeDatabase. A plan test usually makes its plan with MachiningPlan, overrides
 * parameter texts, constructs CTestMachiningEvaluator and calls one method. It then reads the
 * result back from the plan's first output or from the evaluator's accessors. The texts must be
 * set before construction, because the constructor already acts on them: it sets up the frag
 * adjacency and, with ShaftProfileEnable on, the shaft grid and its cells. The two ShaftGridCover
 * tests work on a bare grid without a plan. Tests of memory shortage share g_status and must put
 * the previous memory reader back.
 */
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../MachiningParameters/GroupPlanFixture.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"

using namespace MachParam;

namespace {
// Evaluate is overridden to do no work, so whatever a test finds in the outputs comes from the
// constructor or from the step the test calls itself.
class CTestMachiningEvaluator : public EvaMachiningBasePlan
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;
    bool Evaluate(LiveWorkUnit*) override { return true; }
    // Gives a grid to tests that keep ShaftProfileEnable off, where the constructor builds none.
    // Call it before ApplyShaftProfile.
    void BuildGrid() { InitShaftGrid({0, 10}, {0, 10}, 1, {0, 10}); }
};

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Ids under which the two small source plans in MachiningPlan offer their boundaries and surfaces.
constexpr std::int32_t kBoundariesOutput = 6980;
constexpr std::int32_t kTessellationsOutput = 6810;

// A committed collection of the type holding the members.
CEntityKey Collection(CEntityDatabase& database, std::int32_t type,
                      const std::vector<CEntityKey>& members)
{
    // Starts as the null key and is filled in when the holder below creates the entity.
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the write holder's life before CommitEntity runs, so the collection
        // is no longer held for writing when it is committed.
        CEntityHolderW<CEntityCollection> collection(&database, static_cast<std::uint32_t>(type),
                                                     key);
        // Members keep the order of the list, and an empty list gives an empty collection that is
        // committed all the same.
        for (const CEntityKey member : members)
            collection->AddKey(member);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A plan whose only business is one output.
CEntityKey OutputPlan(SRecipeDatabase& plans, std::int32_t id, CEntityKey output)
{
    // Inputs of the plans under test are bound to plans and not to collections, so a collection
    // has to be offered as the output of a small plan like this one.
    return plans.Make([=](CPlanBase& plan) { plan.BindOutput(id, output, false, "Out."); });
}

// A plan of the kind with its whole parameter set, a square boundary 0..10
// and two triangles as its model, whose first output is a passes collection.
CEntityKey MachiningPlan(SRecipeDatabase& plans, std::int32_t kind, bool withOutput = true)
{
    CEntityDatabase& database = plans.database;
    // Two opposite corners are enough to span the square. Tests that trim or offset count on its
    // sides lying at exactly 0 and 10.
    FloatBox square;
    square.Extend({0, 0, 0});
    square.Extend({10, 10, 0});
    const CEntityKey boundaries =
        OutputPlan(plans, kBoundariesOutput,
                   Collection(database, kTypeTessBoundaryCollection,
                              {CreateBoxBoundary(database, square, false)}));
    const CEntityKey surfaces = OutputPlan(
        plans, kTessellationsOutput,
        Collection(database, kTypeTessSurfaceCollection, {MakeTwoTriangleSurface(database)}));
    const CEntityKey key = plans.Make(Driven(kind), kind);
    // Kinds on a source plan read these through it, which a test kind does
    // not reach: they get inputs of their own.
    plans.Edit(key, [](CPlanBase& plan) {
        // Declares an input just where the kind has none, so that the two BindInput calls below
        // find both ids whatever the kind.
        for (const std::int32_t id : {ConstraintBoundaries, Surfaces})
            if (!plan.FindParameter(id))
                plan.DeclareInput(id, kInputDependent, kNoEntity, false, "Input.");
    });
    plans.BindInput(key, ConstraintBoundaries, boundaries);
    plans.BindInput(key, Surfaces, surfaces);
    // Without the output the plan is otherwise complete, which lets a test show that the missing
    // output alone makes construction fail.
    if (withOutput)
        plans.Edit(key, [](CPlanBase& plan) {
            // A failed ASSERT_TRUE returns from the lambda and not from MachiningPlan, so the key
            // is still handed back and the test goes on with a failure recorded.
            ASSERT_TRUE(plan.CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true,
                                          "Passes."));
        });
    return key;
}

// Makes a straight toolpath of two points and then sets its number through a write holder. The
// number is what the adjacency lists record for a frag, so frags that are to be told apart need
// different ones.
CEntityKey NumberedToolpath(CEntityDatabase& database, std::int32_t number, float height = 0)
{
    const CEntityKey key =
        CreateTestToolpath(database, {{{0, 0, height}, {5, 0, height}}, {0, 1}, {}, {}});
    CEntityHolderW<CTessToolpath> toolpath;
    toolpath.Attach(&database, key);
    toolpath->toolpathNumber = number;
    return key;
}

// Reads the plan's first output, so the plan must have one. The vector is returned by value and
// stays valid after both read holders are gone.
std::vector<CEntityKey> OutputKeys(SRecipeDatabase& plans, CEntityKey plan)
{
    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    CEntityHolderR<CEntityCollection> output(&plans.database, read->Outputs().front().key);
    return output->GetMembers().Elements();
}

// The answer SmallMemory gives. A test fills it in before the reader is called, and it keeps its
// values from one test to the next, so a test must set both figures it depends on.
SMemoryStatus g_status;
bool SmallMemory(SMemoryStatus& status)
{
    status = g_status;
    return true;
}
}  // namespace

// Three cells lie side by side in x. The line falls 3 over a length of 2, or 1.5 per unit, so it
// stands at 2.25 where x is 1 and at 0.75 where x is 2. A cell keeps the lowest point of the line
// within it: the border on the downhill side, or the line's own end in the last cell.
TEST(ShaftGridCover, KeepsTheEntryPointOfEachCellAndTheLowestOfTwoLines)
{
    CBoxGrid grid;
    grid.InitFromBoundaries({0, 1, 2, 3}, {0, 1}, {0, 10});
    std::vector<SShaftProfileCell> cells(3);
    const double tolerance = 0.1;
    BoxTranslate<BoxLineCover> cover(grid, cells, tolerance);

    cover.CoverLine({0.5f, 0.5f, 3}, {2.5f, 0.5f, 0});
    const float expected[3][3] = {{1, 0.5f, 2.25f}, {2, 0.5f, 0.75f}, {2.5f, 0.5f, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cells[i].covered);
        EXPECT_FLOAT_EQ(cells[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(cells[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(cells[i].z, expected[i][2]);
    }

    // A higher line leaves the cells alone, a lower one through the middle
    // cell replaces its point only; a flat line stores its height.
    cover.CoverLine({1.2f, 0.2f, 5}, {1.8f, 0.8f, 5});
    EXPECT_FLOAT_EQ(cells[1].z, 0.75f);
    cover.CoverLine({1.2f, 0.2f, 0.5f}, {1.8f, 0.8f, 0.5f});
    // No point of a flat line is lower than another, and the cell takes the line's first point,
    // (1.2, 0.2), with the height 0.5, which is below the 0.75 it held.
    EXPECT_FLOAT_EQ(cells[1].x, 1.2f);
    EXPECT_FLOAT_EQ(cells[1].y, 0.2f);
    EXPECT_FLOAT_EQ(cells[1].z, 0.5f);
    // The heights are now 2.25, 0.5 and 0. Cell 1 lies 1.75 below a neighbour, cell 2 lies 0.5
    // below one and cell 0 below none, which gives the candidate order 1, 2, 0 checked last.
    EXPECT_FLOAT_EQ(cells[0].z, 2.25f);
    EXPECT_FLOAT_EQ(cells[2].z, 0);

    // Candidates: deepest below a neighbour first.
    EXPECT_EQ(ShaftProfileCandidates(grid, cells), (std::vector<std::int32_t>{1, 2, 0}));
}

TEST(ShaftGridCover, ShortMemoryEndsWithMessage46)
{
    CBoxGrid grid;
    grid.InitFromBoundaries({0, 1, 2, 3}, {0, 1}, {0, 10});
    std::vector<SShaftProfileCell> cells;
    g_status.totalPhysical = 2 * 38;  // half of it: 38 bytes, below 3 x 13
    // Large enough not to matter: the second allocation succeeds with the same figure, so it is
    // the physical memory that decides here.
    g_status.availablePageFile = 1000;
    // Returns the reader in place until now. The last line of the test puts it back, since later
    // tests in the same process would otherwise see the small memory too.
    const ToolBoxSetMemoryReader before = SetToolBoxSetMemoryReader(&SmallMemory);
    try {
        AllocateShaftGridCells(grid, cells);
        // Records the failure without leaving the test, so the steps below still run and the
        // reader is still put back.
        ADD_FAILURE() << "no memory shortage";
    } catch (const CPlanAbortException& exception) {
        EXPECT_EQ(exception.MessageId(), 46);
        EXPECT_NE(std::string(ExceptionText(exception)).find("shortage of available memory"),
                  std::string::npos);
    }
    // Half of this is 39 bytes, exactly 3 cells of 13. The limit is inclusive: a need equal to the
    // half is still granted, and there is then one element for each grid cell.
    g_status.totalPhysical = 2 * 39;
    AllocateShaftGridCells(grid, cells);
    EXPECT_EQ(cells.size(), 3u);
    SetToolBoxSetMemoryReader(before);
}

TEST(EvaMachiningBasePlan, RecordsOutputFragsAndTheirOrder)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    CTestMachiningEvaluator evaluator(plans.database, plan);
    // Kind 5124 gets its adjacency from the constructor. The assertion is fatal because the lines
    // below dereference the pointer.
    ASSERT_NE(evaluator.FragAdjacency(), nullptr);
    const CEntityKey a = NumberedToolpath(plans.database, 0);
    const CEntityKey b = NumberedToolpath(plans.database, 1);
    evaluator.AddOutputFrag(a);
    evaluator.AddOutputFrag(b);
    // Frags added before StartFragGroup belong to no group.
    EXPECT_TRUE(evaluator.FragAdjacency()->fragGroups.empty());
    evaluator.LinkFrags(a, b);
    // The pairs hold toolpath numbers, with -1 where there is no partner. The link from a to b
    // appears as {1, 0}, the number of the second frag first.
    EXPECT_EQ(evaluator.FragAdjacency()->followPairs, (Pairs{{0, -1}, {-1, 0}, {1, 0}, {-1, 1}}));
    evaluator.LinkFrags(a, b);
    // The list ended with {-1, 1} before this second call and ends with {1, 0} after it, so
    // repeating a link is not ignored.
    EXPECT_EQ(evaluator.FragAdjacency()->followPairs.back(), (std::pair{1, 0}));

    evaluator.StartFragGroup();
    evaluator.AddOutputFrag(NumberedToolpath(plans.database, 2));
    // Just the frag added after StartFragGroup is in the group; numbers 0 and 1 are not taken in
    // afterwards.
    EXPECT_EQ(evaluator.FragAdjacency()->fragGroups, (std::vector<std::vector<std::int32_t>>{{2}}));

    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    CEntityHolderR<CMachiningPassesCollection> passes(&plans.database,
                                                      read->FindOutputKey(MachiningPasses));
    // The passes output carries the key of the adjacency record, so a reader of the output can
    // find it without the evaluator.
    EXPECT_NE(passes->fragAdjacencyKey, kNoEntity);
}

TEST(EvaMachiningBasePlan, EditAndShaftProfilePlansGetNoAdjacency)
{
    for (const std::int32_t kind : {5142, 5134, 5124}) {
        SCOPED_TRACE(kind);
        SRecipeDatabase plans;
        const CEntityKey plan = MachiningPlan(plans, kind);
        // Switched off for the three kinds alike, so that no shaft grid is set up and the kind is
        // the one thing that differs.
        plans.SetText(plan, ShaftProfileEnable, "false");
        // A kind that works on a source plan gets one bound to the input SourceOfKind names. This
        // has to happen before construction, which is the step under test.
        if (SourceOfKind(kind) != MachNullParameter)
            plans.BindInput(plan, SourceOfKind(kind), MachiningPlan(plans, 5124));
        CTestMachiningEvaluator evaluator(plans.database, plan);
        EXPECT_EQ(evaluator.FragAdjacency() != nullptr, kind == 5124);
    }
}

TEST(EvaMachiningBasePlan, AdjacencyWithoutPassesOutputFailsConstruction)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124, false);
    plans.SetText(plan, ShaftProfileEnable, "false");
    // Construction alone is inside the lambda, so the text can only come from the constructor: it
    // throws where the passes output is missing and does not go on without adjacency.
    const std::string text =
        FailureText([&] { CTestMachiningEvaluator evaluator(plans.database, plan); });
    // Searches for the message as a part, because the text may go on with the place the exception
    // was thrown from.
    EXPECT_NE(text.find("Record is not of expected type."), std::string::npos) << text;
}

TEST(EvaMachiningBasePlan, TrimPassesWithEverySwitchOffAddsTheKeys)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    for (const std::int32_t id :
         {EnableTrimToBoundaries, EnableTrimToZRange, EnableTrimToSurfaces, ShaftProfileEnable})
        plans.SetText(plan, id, "false");
    CTestMachiningEvaluator evaluator(plans.database, plan);
    EntityList frags;
    frags.Add(CreateTestFrag(plans.database, {{{0, 0, 0}, {5, 0, 0}}, {0, 1}, {}, {}}, 5073));
    LiveWorkUnit unit;
    evaluator.TrimPasses(frags, nullptr, unit);
    // The very same keys come out, so with nothing to trim the frags are passed on and not copied.
    EXPECT_EQ(OutputKeys(plans, plan), frags.Elements());
}

TEST(EvaMachiningBasePlan, TrimPassesToBoundariesWithoutBoundariesAddsNothing)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    plans.SetText(plan, EnableTrimToBoundaries, "true");
    plans.SetText(plan, ShaftProfileEnable, "false");
    CTestMachiningEvaluator evaluator(plans.database, plan);
    EntityList frags;
    frags.Add(CreateTestFrag(plans.database, {{{0, 0, 0}, {5, 0, 0}}, {0, 1}, {}, {}}, 5073));
    LiveWorkUnit unit;
    evaluator.TrimPasses(frags, nullptr, unit);
    // With the boundary switch on and null as the second argument of TrimPasses, the frag is left
    // out. It is not passed on untrimmed, as it is with the switch off.
    EXPECT_TRUE(OutputKeys(plans, plan).empty());
}

// Kind 5216 reverses the frags it puts out, but a single pass of kind 30 or 31 in one frag stops
// that for the whole list. The marked pass is in the second frag, so looking at the first alone
// would not be enough.
TEST(EvaMachiningBasePlan, CoreRoughingReversesUnlessAFragLiesOnAPocketPass)
{
    for (const std::int32_t passKind : {0, 30, 31}) {
        SCOPED_TRACE(passKind);
        SRecipeDatabase plans;
        const CEntityKey plan = MachiningPlan(plans, 5216);
        for (const std::int32_t id :
             {EnableTrimToBoundaries, EnableTrimToZRange, EnableTrimToSurfaces, ShaftProfileEnable})
            plans.SetText(plan, id, "false");
        CTestMachiningEvaluator evaluator(plans.database, plan);
        EntityList frags;
        const CEntityKey first =
            CreateTestFrag(plans.database, {{{0, 0, 0}, {5, 0, 0}}, {0, 1}, {}, {}}, 5073);
        const CEntityKey second =
            CreateTestFrag(plans.database, {{{0, 1, 0}, {5, 1, 0}}, {0, 1}, {}, {}}, 5073);
        {
            // The frag only refers to its toolpath and the pass kind is stored in the toolpath, so
            // the frag is read for the key and the toolpath is opened for writing.
            CEntityHolderR<CToolpathFrag> frag(&plans.database, second);
            CEntityHolderW<CTessLinearBase> toolpath;
            toolpath.Attach(&plans.database, frag->toolpathKey);
            toolpath->passes[0].passKind = passKind;
        }
        frags.Add(first);
        frags.Add(second);
        LiveWorkUnit unit;
        evaluator.TrimPasses(frags, nullptr, unit);
        const std::vector<CEntityKey> out = OutputKeys(plans, plan);
        ASSERT_EQ(out.size(), 2u);
        if (passKind != 0) {
            // The unreversed case demands the same keys in the same order. The reversed case below
            // checks the count and the flag, and leaves open which keys come out.
            EXPECT_EQ(out, frags.Elements());
            continue;
        }
        for (const CEntityKey key : out) {
            CEntityHolderR<CToolpathFrag> frag(&plans.database, key);
            EXPECT_TRUE(frag->reversed);
        }
    }
}

TEST(EvaMachiningBasePlan, ShaftProfileWithoutCoveredCellsKeepsTheProbePair)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    // Keeps the constructor from building a grid of its own; BuildGrid supplies one below.
    plans.SetText(plan, ShaftProfileEnable, "false");
    plans.SetText(plan, ToolShaftRadius, "5");
    plans.SetText(plan, ShaftProfileMinShaftRadius, "6");
    plans.SetText(plan, ShaftProfileSliceHeight, "40");
    plans.SetText(plan, ToolFluteLength, "20");
    plans.SetText(plan, ToolBodyDefinition, "[r: 10, 0, 10, 10]");
    plans.SetText(plan, ShaftProfileTolerance, "0.1");
    plans.SetText(plan, ToolHolderThickness, "0");
    CTestMachiningEvaluator evaluator(plans.database, plan);
    evaluator.BuildGrid();
    LiveWorkUnit unit;
    // No line was laid over the grid, so no cell is covered. The profile is written although the
    // switch is off, which shows that this method does not depend on ShaftProfileEnable.
    evaluator.ApplyShaftProfile(unit);

    CEntityHolderR<CPlanBase> read(&plans.database, plan);
    // The passes output is opened through CTessBoundaryCollection, the type that holds the shaft
    // profile. The profile keeps the body's heights 0 and 10, while its other numbers become 12 in
    // place of 10, twice the minimum shaft radius of 6.
    CEntityHolderR<CTessBoundaryCollection> output(&plans.database, read->Outputs().front().key);
    EXPECT_TRUE(output->shaftProfileSet);
    EXPECT_EQ(output->shaftProfile.Elements(), (std::vector<double>{12, 0, 12, 10}));
}

TEST(EvaMachiningBasePlan, ShaftProfileRefusesAnEmptyBody)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    plans.SetText(plan, ShaftProfileEnable, "false");
    // Takes the range from 1 to 0 of a list of one real, which leaves an empty list that still has
    // the right type. The text therefore evaluates, and the refusal comes from the profile step.
    plans.SetText(plan, ToolBodyDefinition, "[r: 1][1:0]");
    const std::string text = FailureText([&] {
        CTestMachiningEvaluator evaluator(plans.database, plan);
        evaluator.BuildGrid();
        LiveWorkUnit unit;
        evaluator.ApplyShaftProfile(unit);
    });
    EXPECT_NE(text.find("Bad input data."), std::string::npos) << text;
    // The place is checked because the lambda covers several steps that could throw. The pattern
    // stops before the line number, so moving the throw within its source does not break the test.
    EXPECT_NE(text.find("[exception thrown from "
                        "plans\\Framework\\Machining\\EvaMachiningBasePlanShaftProfile, line "),
              std::string::npos)
        << text;
}

TEST(EvaMachiningBasePlan, ComparesTheToolWithTheRootSourcePlan)
{
    SRecipeDatabase plans;
    const CEntityKey own = MachiningPlan(plans, 5124);
    const CEntityKey thicker = MachiningPlan(plans, 5124);
    plans.SetText(thicker, ToolHolderThickness, "0.5");
    const CEntityKey otherHolder = MachiningPlan(plans, 5124);
    plans.SetText(otherHolder, ToolHolderDefinition, "[r: 120, 0, 120, 30]");
    // Makes a 5142 plan that takes its passes from source, the link FindRootSourcePlan follows
    // back.
    const auto editing = [&](CEntityKey source) {
        const CEntityKey key = plans.Make(Driven(5142), 5142);
        plans.BindInput(key, MachiningPassesIn, source);
        return key;
    };

    CTestMachiningEvaluator evaluator(plans.database, own);
    // A plan without a passes input is its own root, so it is compared with itself and nothing
    // differs.
    EXPECT_EQ(evaluator.FindRootSourcePlan(own), own);
    EXPECT_FALSE(evaluator.ToolDiffersFromSource(own));
    EXPECT_FALSE(evaluator.HolderDiffersFromSource(own));
    const CEntityKey onThicker = editing(thicker);
    EXPECT_EQ(evaluator.FindRootSourcePlan(onThicker), thicker);
    // The evaluator's own plan is compared with the root behind onThicker. A changed
    // ToolHolderThickness counts as a difference of the tool.
    EXPECT_TRUE(evaluator.ToolDiffersFromSource(onThicker));
    const CEntityKey onOtherHolder = editing(otherHolder);
    // A different holder outline alone leaves the tool equal, so the two questions have to be
    // asked separately.
    EXPECT_FALSE(evaluator.ToolDiffersFromSource(onOtherHolder));
    EXPECT_TRUE(evaluator.HolderDiffersFromSource(onOtherHolder));

    // A Meta plan whose source has no passes input is the root.
    const CEntityKey meta = plans.Make(
        [](CPlanBase& plan) {
            plan.DeclareInput(SourcePlan, kInputDependent, kNoEntity, false, "Source.");
        },
        5158);
    plans.BindInput(meta, SourcePlan, own);
    EXPECT_EQ(evaluator.FindRootSourcePlan(editing(meta)), meta);
}

TEST(EvaMachiningBasePlan, ProtectedSurfacesMustShareTheToolAxis)
{
    struct SCase
    {
        const char* theirs[3];
        const char* ours[3];
        bool match;
    };
    // A turn of 360 degrees has the quaternion part cos 180 = -1 where no turn has cos 0 = 1. Both
    // are the same orientation, so the comparison must accept opposite signs. One degree about B
    // is already a mismatch.
    const SCase cases[] = {
        {{"0", "0", "0"}, {"0", "1", "0"}, false},
        {{"360", "0", "0"}, {"0", "0", "0"}, true},  // q against -q
        {{"10", "20", "30"}, {"10", "20", "30"}, true},
    };
    for (const SCase& c : cases) {
        // The B angles 1, 0 and 20 differ between the cases, so this text alone tells which one
        // failed.
        SCOPED_TRACE(c.ours[1]);
        SRecipeDatabase plans;
        const CEntityKey stock = MachiningPlan(plans, 5124);
        const CEntityKey plan = MachiningPlan(plans, 5124);
        const std::int32_t ids[3] = {ToolARotation, ToolBRotation, ToolCRotation};
        for (int i = 0; i < 3; ++i) {
            plans.SetText(stock, ids[i], c.theirs[i]);
            plans.SetText(plan, ids[i], c.ours[i]);
        }
        plans.BindInput(plan, ProtectedSurfaces, stock);
        // Protected surfaces switch trimming to surfaces on, which this
        // edition refuses.
        plans.SetText(plan, EnableTrimToSurfaces, "false");
        CTestMachiningEvaluator evaluator(plans.database, plan);
        EXPECT_EQ(evaluator.CheckProtectedSurfacesToolAxis(), c.match);
        // The message is wanted exactly when the axes differ. The text holds the angles of the
        // first case, so another mismatching case would need a text of its own.
        EXPECT_EQ(Logged(plans, "Stock model toolaxis (0.000000, 0.000000, 0.000000) does not "
                                "match current toolaxis (0.000000, 1.000000, 0.000000)"),
                  !c.match);
    }
}

TEST(EvaMachiningBasePlan, ResolvesConstraintBoundariesAndOffsetsThemForCoreRoughing)
{
    SRecipeDatabase plans;
    const CEntityKey raster = MachiningPlan(plans, 5124);
    {
        CTestMachiningEvaluator evaluator(plans.database, raster);
        evaluator.ResolveConstraintBoundaries();
        // Fatal, because the next line dereferences the set.
        ASSERT_TRUE(evaluator.SharedBoundaryBoxSet());
        EXPECT_FALSE(evaluator.SharedBoundaryBoxSet()->frags.empty());
    }

    const CEntityKey core = MachiningPlan(plans, 5216);
    // The offset parameter and output 7525 are added before the evaluator is constructed.
    // Resolving the boundaries writes the offset outline to that output.
    plans.Edit(core, [](CPlanBase& plan) {
        plan.DeclareDistanceParameter(CoreRoughingTrimOffset, 3, "true", "true", "Offset.");
        ASSERT_TRUE(plan.CreateOutput(7525, kTypeTessBoundaryCollection, true, "Trim."));
    });
    CTestMachiningEvaluator evaluator(plans.database, core);
    evaluator.ResolveConstraintBoundaries();
    CEntityHolderR<CPlanBase> read(&plans.database, core);
    CEntityHolderR<CTessBoundaryCollection> trim(&plans.database, read->FindOutputKey(7525));
    ASSERT_FALSE(trim->GetMembers().IsEmpty());
    // The offset outline is compared to within the plan's own weave resolution. The square 0..10
    // grown by 3 on each side should reach from -3 to 13.
    const float resolution = static_cast<float>(plans.Real(core, MachWeaveResolution));
    EXPECT_NEAR(trim->extent.xmin, -3, resolution);
    EXPECT_NEAR(trim->extent.xmax, 13, resolution);
    EXPECT_NEAR(trim->extent.ymin, -3, resolution);
    EXPECT_NEAR(trim->extent.ymax, 13, resolution);
    EXPECT_FALSE(evaluator.SharedBoundaryBoxSet()->frags.empty());
}

TEST(EvaMachiningBasePlan, ShaftGridOverTheBoundariesCollectsTheLowestPassPoints)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    for (const std::int32_t id : {EnableTrimToBoundaries, EnableTrimToZRange, EnableTrimToSurfaces})
        plans.SetText(plan, id, "false");
    plans.SetText(plan, ShaftProfileEnable, "true");
    plans.SetText(plan, ShaftProfileTolerance, "1.4");

    // Not enough memory for the cells ends the construction.
    g_status.totalPhysical = 2 * 13;
    g_status.availablePageFile = 1000;
    const ToolBoxSetMemoryReader before = SetToolBoxSetMemoryReader(&SmallMemory);
    try {
        CTestMachiningEvaluator evaluator(plans.database, plan);
        ADD_FAILURE() << "no memory shortage";
    } catch (const CPlanAbortException& exception) {
        EXPECT_EQ(exception.MessageId(), 46);
    }
    // Must come before the second evaluator, whose cells need the memory the previous reader
    // reports.
    SetToolBoxSetMemoryReader(before);

    CTestMachiningEvaluator evaluator(plans.database, plan);
    ASSERT_TRUE(evaluator.CellsReady());
    const CBoxGrid& grid = evaluator.ShaftGrid();
    // The grid reaches at least 1 past the square 0..10 on both sides in x.
    EXPECT_LE(grid.xmin, -1.0);
    EXPECT_GE(grid.xmax, 11.0);
    EXPECT_EQ(evaluator.ShaftCells().size(), static_cast<std::size_t>(grid.count));

    EntityList frags;
    frags.Add(CreateTestFrag(plans.database, {{{2, 5, 3}, {8, 5, 1}}, {0, 1}, {}, {}}, 5073));
    LiveWorkUnit unit;
    // With the three trims off the frag itself passes through, but the enabled shaft profile still
    // has its line laid over the cells.
    evaluator.TrimPasses(frags, nullptr, unit);
    // Cells are stored row by row, x running fastest, so the index is the x cell plus the y cell
    // times nx. The line falls from 3 to 1, which makes its end at x = 8 the lowest point in that
    // cell.
    const SShaftProfileCell& end =
        evaluator.ShaftCells()[static_cast<std::size_t>(grid.CellX(8) + grid.CellY(5) * grid.nx)];
    EXPECT_TRUE(end.covered);
    EXPECT_FLOAT_EQ(end.z, 1);
    std::size_t covered = 0;
    for (const SShaftProfileCell& cell : evaluator.ShaftCells())
        covered += cell.covered;
    // The line keeps to y = 5 and so to one row of cells. Both end cells count, hence the added 1.
    EXPECT_EQ(covered, static_cast<std::size_t>(grid.CellX(8) - grid.CellX(2) + 1));
}

TEST(EvaMachiningBasePlan, ToolCuttersCarryShankAndHolderAndGrowByTheThicknesses)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    plans.SetText(plan, ToolHolderDefinition, "[r: 40, 0, 40, 30]");
    plans.SetText(plan, ToolThicknessXY, "0.25");
    plans.SetText(plan, ToolHolderThickness, "1");
    EvaPlan evaluator(plans.database, plan, EvaPlan::SInteractive{});
    CCutter cutter, grown;
    // Static, so a plain evaluator is enough to supply the thickness and holder parameters.
    EvaMachiningBasePlan::BuildToolCutters(evaluator, 5, 1, 0.5, cutter, grown);
    EXPECT_EQ(cutter.radius, 5);
    EXPECT_EQ(cutter.cornerRadius, 1);
    EXPECT_LT(cutter.cuttingSegmentCount, cutter.outline.size());  // the holder follows
    // The radius grows by the 0.5 passed in and by ToolThicknessXY, 5 + 0.5 + 0.25 = 5.75. The
    // corner radius takes the 0.5 alone and becomes 1.5. ToolHolderThickness enters neither
    // figure.
    EXPECT_DOUBLE_EQ(grown.radius, 5 + 0.5 + 0.25);
    EXPECT_DOUBLE_EQ(grown.cornerRadius, 1 + 0.5);
}

TEST(EvaMachiningBasePlan, MachineAlongCurveOffsetsOnlyWithoutASelectedBoundary)
{
    for (const std::string selected : {"Yes", "No"}) {
        SCOPED_TRACE(selected);
        SRecipeDatabase plans;
        const CEntityKey plan = MachiningPlan(plans, 5231);
        plans.Edit(plan, [&](CPlanBase& p) {
            p.DeclareStringParameter(HaveBoundarySelected, "", "Selected.");
            // A default text is an expression, so a string value needs quotes of its own inside
            // the text.
            p.FindParameter(HaveBoundarySelected)->defaultText = "\"" + selected + "\"";
            p.DeclareDistanceParameter(7803, 2, "true", "true", "Offset.");
            p.DeclareDistanceParameter(MachWeaveResolution, 0.1, "true", "true", "Spacing.");
            ASSERT_TRUE(p.CreateOutput(7801, kTypeTessBoundaryCollection, true, "Trim."));
        });
        CTestMachiningEvaluator evaluator(plans.database, plan);
        evaluator.ResolveConstraintBoundaries();
        EXPECT_FALSE(evaluator.SharedBoundaryBoxSet()->frags.empty());
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        CEntityHolderR<CTessBoundaryCollection> trim(&plans.database, read->FindOutputKey(7801));
        // The shared box set is filled either way. Only the offset outline in output 7801 depends
        // on the answer: it stays empty with "Yes" and is written with "No".
        EXPECT_EQ(trim->GetMembers().IsEmpty(), selected == "Yes");
    }
}

TEST(EvaMachiningBasePlan, ShaftGridFollowsArcsByChords)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    for (const std::int32_t id : {EnableTrimToBoundaries, EnableTrimToZRange, EnableTrimToSurfaces})
        plans.SetText(plan, id, "false");
    plans.SetText(plan, ShaftProfileEnable, "true");
    plans.SetText(plan, ShaftProfileTolerance, "1.4");
    CTestMachiningEvaluator evaluator(plans.database, plan);
    // Anticlockwise from west to east about (5, 5): the lower half circle.
    constexpr std::uint64_t kAnticlockwiseCentre = 0x5000000;
    EntityList frags;
    // The points are the west end, the centre and the east end of a half circle of radius 4. The
    // flag on the second index marks that point as a centre and not as a point of the path.
    frags.Add(CreateTestFrag(
        plans.database,
        {{{1, 5, 2}, {5, 5, 2}, {9, 5, 2}}, {0, 1 | kAnticlockwiseCentre, 2}, {}, {}}, 5073));
    LiveWorkUnit unit;
    evaluator.TrimPasses(frags, nullptr, unit);
    const CBoxGrid& grid = evaluator.ShaftGrid();
    // The return type is spelled out so that the lambda hands back the stored cell and not a copy
    // of it.
    const auto cellAt = [&](double x, double y) -> const SShaftProfileCell& {
        return evaluator
            .ShaftCells()[static_cast<std::size_t>(grid.CellX(x) + grid.CellY(y) * grid.nx)];
    };
    // The arc's southernmost point is (5, 1). The lookup is 0.05 inside it, as chords run slightly
    // inside the circle.
    EXPECT_TRUE(cellAt(5, 1.05).covered);
    EXPECT_FLOAT_EQ(cellAt(5, 1.05).z, 2);
    // The mirrored point on the upper half would be covered if the direction were read the wrong
    // way round.
    EXPECT_FALSE(cellAt(5, 8.95).covered);
    // The centre would be covered if it were taken for a path point, or if the ends were joined by
    // one straight line.
    EXPECT_FALSE(cellAt(5, 5).covered);
}

TEST(EvaMachiningBasePlan, TrimPassesToBoundariesKeepsTheInsidePiece)
{
    SRecipeDatabase plans;
    const CEntityKey plan = MachiningPlan(plans, 5124);
    for (const std::int32_t id : {EnableTrimToZRange, EnableTrimToSurfaces, ShaftProfileEnable})
        plans.SetText(plan, id, "false");
    plans.SetText(plan, EnableTrimToBoundaries, "true");
    plans.SetText(plan, KeepExteriorOfPasses, "false");
    CTestMachiningEvaluator evaluator(plans.database, plan);
    EntityList frags;
    // Runs from x = -5 to 15 through the square 0..10, so the cuts at 0 and 10 leave two outside
    // pieces and one inside.
    const CEntityKey across =
        CreateTestFrag(plans.database, {{{-5, 5, 0}, {15, 5, 0}}, {0, 1}, {}, {}}, 5073);
    frags.Add(across);
    LiveWorkUnit unit;
    // Called directly, without ResolveConstraintBoundaries before it.
    evaluator.TrimPassesToBoundaries(frags, unit);
    const std::vector<CEntityKey> out = OutputKeys(plans, plan);
    ASSERT_EQ(out.size(), 1u);
    // The piece is a new frag and not the input frag cut in place.
    EXPECT_NE(out[0], across);
    CEntityHolderR<CToolpathFrag> piece(&plans.database, out[0]);
    EXPECT_GE(piece->box.xmin, -0.1f);
    EXPECT_LE(piece->box.xmax, 10.1f);
}
