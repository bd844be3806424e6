/*
 * Runs a combine plan over small hand-built toolpath plans and compares the moves it puts out with
 * an expected list. Frag makes single moves, ToolpathPlan wraps them in a plan, and MakeCombine
 * lists such plans in order and binds that list to a new combine plan. Run then evaluates it and
 * Moves reads the result back, so the calls must come in that order. Each test has its own job,
 * whose database holds all the entities. The last two tests add to the list after the combine plan
 * exists, to close a loop.
 */
#include "plans/Utility/CombineToolpathsPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/EntityAttributes.h"
#include "Machining/Toolpath/ToolpathEvaluator.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
// Short names for the kinds of move. The rapid break appears in input only, since the combined
// output shows it as a rapid.
constexpr std::int32_t kRapid = kTypeTessToolpathRapid;
constexpr std::int32_t kRapidBreak = kTypeTessToolpathRapidBreak;
constexpr std::int32_t kMill = kTypeTessToolpathMill;

// One output segment in a form that can be compared whole. Equality is exact, which works for the
// small whole coordinates used here because single precision holds them without loss; the rotated
// test compares with a tolerance instead.
struct SMove
{
    std::int32_t toolpathType;
    Cxyz<double> start, end;
    bool operator==(const SMove&) const = default;
};

// Lets a failed comparison print the moves as kind and end points rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const SMove& m)
{
    return out << m.toolpathType << " (" << m.start.x << "," << m.start.y << "," << m.start.z
               << ")-(" << m.end.x << "," << m.end.y << "," << m.end.z << ")";
}

// Plans whose toolpaths are built by hand, a plan list over them and a
// combine plan over the list.
struct SCombineJob : SMachiningBaseDatabase
{
    CEntityKey Frag(Cxyz<float> a, Cxyz<float> b, std::int32_t type)
    {
        return CreateKindFrag(database, a, b, type);
    }

    // A plan whose Toolpath output holds the frags, turned by a about X.
    CEntityKey ToolpathPlan(const std::vector<CEntityKey>& frags, double a = 0, double diameter = 6)
    {
        const CEntityKey collection =
            CreatePassesCollection(database, frags, a, 0, 0, kTypeTessToolpathCollection);
        {
            // The inner scope gives up write access to the collection before a plan is made over
            // it.
            CEntityHolderW<CTessToolpathCollection> c;
            c.Attach(&database, collection);
            // Only the diameter differs between plans, so a test can tell from the output which
            // plan its tool came from.
            c->toolGeometry.ToolCutterDiameter = diameter;
            c->toolGeometry.ToolCornerRadius = 3;
            c->toolMode = CTessBoundaryCollection::kModeToolRecorded;
        }
        return MakeSourcePlan(CombineParam::Toolpath, collection);
    }

    // Puts the plans in a list in the given order and hangs the list on a source plan, which
    // becomes the input of a new combine plan. Duplicates are not filtered here. The outputs are
    // created as well, because OutputKey looks one up after the run.
    CEntityKey MakeCombine(const std::vector<CEntityKey>& plans)
    {
        CEntityKey list = kNoEntity;
        {
            // Constructed with a type and an empty key, the holder makes the list entity and
            // writes its key into list.
            CEntityHolderW<CPlanCollection> collection(&database, kTypePlanCollection, list);
            for (const CEntityKey plan : plans)
                collection->AddKey(plan);
        }
        database.GetEntityStore().CommitEntity(list);
        listKey = list;
        const CEntityKey folder = MakeSourcePlan(kParamCollectionOfPlansOut, list);
        CEntityKey key = kNoEntity;
        // A throw is used because the ASSERT macros of GoogleTest only work in functions that
        // return void.
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeCombineToolpathsPlan), key))
            throw std::runtime_error("no combine plan");
        BindInput(key, CombineParam::CombineToolpathsIn, folder);
        Edit(key, [&](CPlanBase& plan) {
            EvaPlan scratch(database, folder, EvaPlan::SInteractive{});
            EXPECT_TRUE(plan.CreateOutputs(scratch));
        });
        return key;
    }

    // Evaluates the plan and answers its result. An exception is turned into text and fails the
    // test; result then stays false, so a refusal expected by the caller cannot hide a throw.
    bool Run(CEntityKey key)
    {
        bool result = false;
        EXPECT_EQ(FailureText([&] {
                      EvaCombineToolpathsPlan evaluator(database, key);
                      result = evaluator.Evaluate(nullptr);
                  }),
                  "<no exception>");
        return result;
    }

    CEntityKey OutputKey(CEntityKey key)
    {
        CEntityHolderR<CPlanBase> plan(&database, key);
        return plan->FindOutputKey(CombineParam::Toolpath);
    }

    // Every segment of the output with the type of its toolpath, and the
    // toolpath of each frag.
    std::vector<SMove> Moves(CEntityKey key, std::vector<CEntityKey>* toolpaths = nullptr)
    {
        std::vector<SMove> moves;
        CToolpathEvaluator walker(&database, OutputKey(key), 0);
        // The walker already stands on its first segment once built, which is why the loop below
        // reads before it steps. With no frags there is no segment to read, so this check has to
        // come first.
        if (walker.fragCount == 0)
            return moves;
        do {
            const ToolpathSegment& s = walker.segment;
            moves.push_back({s.toolpathType, s.start, s.end});
            if (toolpaths) {
                const CEntityKey toolpath = walker.fragEvaluator->GetFrag().toolpathKey;
                // Only the last key is compared, so a run of segments in one toolpath counts once,
                // while a toolpath met again later would be added again.
                if (toolpaths->empty() || toolpaths->back() != toolpath)
                    toolpaths->push_back(toolpath);
            }
        } while (walker.Next());
        return moves;
    }

    // The list made by the latest MakeCombine call, kept so that a test can add plans to it
    // afterwards.
    CEntityKey listKey = kNoEntity;
};

// The first plan ends at (10, 0, 5) and the second starts at (20, 0, 5), so one move is added
// across the gap: two moves, one connection and two moves make five.
TEST(CCombineToolpathsPlan, JoinsToolpathsInListOrderWithOneConnectingRapid)
{
    SCombineJob job;
    const CEntityKey a = job.ToolpathPlan(
        {job.Frag({0, 0, 0}, {10, 0, 0}, kMill), job.Frag({10, 0, 0}, {10, 0, 5}, kRapid)});
    // A rapid break comes out as a rapid.
    const CEntityKey b = job.ToolpathPlan(
        {job.Frag({20, 0, 5}, {20, 0, 0}, kRapidBreak), job.Frag({20, 0, 0}, {30, 0, 0}, kMill)}, 0,
        10);
    const CEntityKey combine = job.MakeCombine({a, b});
    EXPECT_TRUE(job.Run(combine));
    std::vector<CEntityKey> toolpaths;
    EXPECT_EQ(job.Moves(combine, &toolpaths),
              (std::vector<SMove>{{kMill, {0, 0, 0}, {10, 0, 0}},
                                  {kRapid, {10, 0, 0}, {10, 0, 5}},
                                  {kRapid, {10, 0, 5}, {20, 0, 5}},
                                  {kRapid, {20, 0, 5}, {20, 0, 0}},
                                  {kMill, {20, 0, 0}, {30, 0, 0}}}));
    // The connecting move lies in the one rapid toolpath between the cuts.
    EXPECT_EQ(toolpaths.size(), 3u);

    CEntityHolderR<CTessToolpathCollection> output(&job.database, job.OutputKey(combine));
    // The tool comes from the plan listed first, 6 here, and not from the second plan's 10.
    EXPECT_EQ(output->toolGeometry.ToolCutterDiameter, 6);
    EXPECT_EQ(output->toolMode, CTessBoundaryCollection::kModeToolRecorded);
    EXPECT_EQ(output->aRotation, 0);
}

// With b first, its end at (30, 0, 0) has to be joined to the start of a at (0, 0, 0).
TEST(CCombineToolpathsPlan, ReorderingThePlansReordersTheMoves)
{
    SCombineJob job;
    const CEntityKey a = job.ToolpathPlan({job.Frag({0, 0, 0}, {10, 0, 0}, kMill)});
    const CEntityKey b = job.ToolpathPlan({job.Frag({20, 0, 0}, {30, 0, 0}, kMill)}, 0, 10);
    const CEntityKey combine = job.MakeCombine({b, a});
    EXPECT_TRUE(job.Run(combine));
    // The connecting move takes the kind of the next toolpath's first move.
    EXPECT_EQ(job.Moves(combine), (std::vector<SMove>{{kMill, {20, 0, 0}, {30, 0, 0}},
                                                      {kMill, {30, 0, 0}, {0, 0, 0}},
                                                      {kMill, {0, 0, 0}, {10, 0, 0}}}));
    CEntityHolderR<CTessToolpathCollection> output(&job.database, job.OutputKey(combine));
    // Now b leads the list, so its diameter of 10 is the one taken over.
    EXPECT_EQ(output->toolGeometry.ToolCutterDiameter, 10);
}

TEST(CCombineToolpathsPlan, ARotatedSourceComesOutInTheModelFrame)
{
    SCombineJob job;
    // Turned by A = 90 about X: (x, y, z) is (x, -z, y) in the model.
    const CEntityKey a = job.ToolpathPlan({job.Frag({0, 1, 2}, {10, 1, 2}, kMill)}, Pi / 2);
    const CEntityKey combine = job.MakeCombine({a});
    EXPECT_TRUE(job.Run(combine));
    const std::vector<SMove> moves = job.Moves(combine);
    // Stops the test here on a wrong count, since the lines below index the first move.
    ASSERT_EQ(moves.size(), 1u);
    constexpr double kStored = 1e-5;  // single precision points
    EXPECT_NEAR(moves[0].start.x, 0, kStored);
    // The source start (0, 1, 2) becomes (0, -2, 1) in the model.
    EXPECT_NEAR(moves[0].start.y, -2, kStored);
    EXPECT_NEAR(moves[0].start.z, 1, kStored);
    EXPECT_NEAR(moves[0].end.x, 10, kStored);
    CEntityHolderR<CTessToolpathCollection> output(&job.database, job.OutputKey(combine));
    // The turn is already in the points, so the output must carry no angle of its own.
    EXPECT_EQ(output->aRotation, 0);
}

TEST(CCombineToolpathsPlan, AListNamingThePlanItselfIsRefused)
{
    SCombineJob job;
    const CEntityKey a = job.ToolpathPlan({job.Frag({0, 0, 0}, {10, 0, 0}, kMill)});
    const CEntityKey combine = job.MakeCombine({a});
    {
        // The combine plan's key exists only after MakeCombine, so it is added to the finished
        // list here.
        CEntityHolderW<CPlanCollection> list;
        list.Attach(&job.database, job.listKey);
        list->AddKey(combine);
    }
    {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&job.database, combine, true);
        // The name is set so that the message can be checked word for word, quoted name included.
        attributes->SetName("Joined");
    }
    EXPECT_FALSE(job.Run(combine));
    EXPECT_EQ(job.log.window.Texts(),
              std::vector<std::string>{"error: The combine plan \"Joined\" lists itself among the "
                                       "plans it combines and would read its own output.\n"});
    // A refused run leaves no moves in the output.
    EXPECT_TRUE(job.Moves(combine).empty());
}

// The loop is indirect: the combine plan reads its list, which names the inner plan, whose own
// list names the combine plan again.
TEST(CCombineToolpathsPlan, AListNamingThePlanThroughAPlanOfPlansIsRefused)
{
    SCombineJob job;
    const CEntityKey a = job.ToolpathPlan({job.Frag({0, 0, 0}, {10, 0, 0}, kMill)});
    CEntityKey inner = kNoEntity;
    const CEntityKey combine = job.MakeCombine({a});
    CEntityKey innerList = kNoEntity;
    {
        CEntityHolderW<CPlanCollection> list(&job.database, kTypePlanCollection, innerList);
        list->AddKey(combine);
    }
    job.database.GetEntityStore().CommitEntity(innerList);
    ASSERT_TRUE(job.database.CreateEntity(kTypePlanOfPlans, inner));
    job.BindInput(inner, kParamCollectionOfPlansIn, innerList);
    job.Edit(inner, [&](CPlanBase& plan) {
        EvaPlan scratch(job.database, a, EvaPlan::SInteractive{});
        EXPECT_TRUE(plan.CreateOutputs(scratch));
    });
    {
        CEntityHolderW<CPlanCollection> list;
        list.Attach(&job.database, job.listKey);
        list->AddKey(inner);
    }
    EXPECT_FALSE(job.Run(combine));
    const std::vector<std::string> lines = job.log.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    // This plan was given no name, so only the text up to the opening quote is compared; rfind
    // from position 0 tests for a prefix.
    EXPECT_EQ(lines[0].rfind("error: The combine plan \"", 0), 0u);
}
}  // namespace
