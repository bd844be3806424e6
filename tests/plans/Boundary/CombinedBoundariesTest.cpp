/*
 * Runs the union, intersection, subtraction, offset and roll plans on small loops and checks the
 * boundaries they write, then checks how they fail on empty, contradictory or unusable input. A
 * test wraps its loops in a collection held by a source plan, binds that source to the plan under
 * test, runs it and reads the output collection back as named extents. Most tests go through the
 * fixture's Run; two build the evaluator directly, so that its own checks are reached. Failing
 * cases also check that the output collection stays empty or that the expected message is given.
 */
#include "plans/Boundary/EvaCombinedBoundariesPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "Database/EntityAttributes.h"
#include "Support/FailureText.h"
#include "plans/Boundary/BoundaryPlanFixture.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/ConvexHullBoundaryPlan.h"

namespace {
// One output boundary reduced to its attribute name and the box around its vertices, which is
// enough to tell the results of these cases apart.
struct SMadeLoop
{
    CString name;
    double xmin, ymin, xmax, ymax;
};

// Adds to the shared boundary fixture a way to build a plan from plain loops and a way to read its
// output back for comparison.
struct SCombineFixture : SBoundaryPlanFixture
{
    // Builds the input chain from the inside out: a frag per loop, a collection of them, a source
    // plan holding that collection, then the plan of the given kind bound to the source. Settings
    // replace the default text of parameters before the plan is finished. The result of
    // FindParameter is dereferenced unchecked, so each id must exist on that kind of plan.
    CEntityKey Plan(std::int32_t kind, const std::vector<XYLoop>& loops,
                    const std::vector<std::pair<std::int32_t, const char*>>& settings = {})
    {
        std::vector<CEntityKey> frags;
        for (const XYLoop& loop : loops)
            frags.push_back(Loop(loop));
        const CEntityKey source = Holding(Collection(frags));
        return Make(kind, kParamBoundariesIn, source, [&](CPlanBase& plan) {
            for (const auto& [id, text] : settings)
                plan.FindParameter(id)->defaultText = text;
        });
    }
    // Must be called after the run, since it follows the output collection to its frags and takes
    // the extent from the vertices and the name from the boundary's attributes.
    std::vector<SMadeLoop> Loops(CEntityKey plan)
    {
        std::vector<SMadeLoop> made;
        for (const CEntityKey frag : Members(OutputOf(plan))) {
            // The extent starts inside out, so the first vertex replaces all four values. A frag
            // without vertices would keep xmin at 1e30 and xmax at -1e30 and so fail a comparison
            // of extents.
            SMadeLoop loop{"", 1e30, 1e30, -1e30, -1e30};
            for (const XYPoint& p : BoundaryVertices(frag)) {
                loop.xmin = std::min(loop.xmin, p.x);
                loop.ymin = std::min(loop.ymin, p.y);
                loop.xmax = std::max(loop.xmax, p.x);
                loop.ymax = std::max(loop.ymax, p.y);
            }
            CEntityHolderR<CToolpathFrag> held(&database, frag);
            // The name belongs to the boundary and not to the frag, so the frag's toolpathKey has
            // to be followed first.
            CEntityHolderR<CTessBoundary> boundary(&database, held->toolpathKey);
            CEntityAttributesHolderR attributes;
            attributes.OpenForEntity(*boundary);
            loop.name = attributes->name;
            made.push_back(loop);
        }
        // Largest first, so that cases can name them in a fixed order.
        std::sort(made.begin(), made.end(), [](const SMadeLoop& a, const SMadeLoop& b) {
            // Only the width counts. The subtraction case gives widths 10 and 4, so the outer
            // square comes first. Loops of equal width have no fixed order, because std::sort is
            // not stable, so a case that names its loops by position needs different widths.
            return (a.xmax - a.xmin) > (b.xmax - b.xmin);
        });
        return made;
    }
};

struct SBox
{
    double xmin, ymin, xmax, ymax;
};
}  // namespace

TEST(EvaCombinedBoundariesPlan, OperationsOnTheWeave)
{
    constexpr double kWithin = 0.5;  // the weave resolution
    struct Case
    {
        const char* name;
        std::int32_t kind;
        std::vector<XYLoop> input;
        std::vector<std::pair<std::int32_t, const char*>> settings;
        const char* label;
        std::vector<SBox> loops;  // largest first
    };
    // The offset cases set no distance, so they rest on the parameter's default of 1, and the
    // first one also on the default direction, outwards. Direction "0" goes inwards and "2" gives
    // both sides: the 0 to 10 square becomes one loop from -1 to 11 and one from 1 to 9, with
    // widths 12 and 8.
    const Case cases[] = {
        {"union of two squares",
         kTypeUnionBoundariesPlan,
         {Rectangle(0, 0, 10, 10), Rectangle(5, 0, 15, 10)},
         {},
         "Union",
         {{0, 0, 15, 10}}},
        {"intersection of two squares",
         kTypeIntersectBoundariesPlan,
         {Rectangle(0, 0, 10, 10), Rectangle(5, 0, 15, 10)},
         {},
         "Intersection",
         {{5, 0, 10, 10}}},
        {"a square inside a square is subtracted",
         kTypeSubtractBoundariesPlan,
         {Rectangle(0, 0, 10, 10), Rectangle(3, 3, 7, 7)},
         {},
         "Subtraction",
         {{0, 0, 10, 10}, {3, 3, 7, 7}}},
        {"offset out by 1",
         kTypeOffsetBoundariesPlan,
         {Rectangle(0, 0, 10, 10)},
         {},
         "Offset Out 1",
         {{-1, -1, 11, 11}}},
        {"offset in by 1",
         kTypeOffsetBoundariesPlan,
         {Rectangle(0, 0, 10, 10)},
         {{kParamOffsetDirection, "0"}},
         "Offset In 1",
         {{1, 1, 9, 9}}},
        {"offset both sides by 1",
         kTypeOffsetBoundariesPlan,
         {Rectangle(0, 0, 10, 10)},
         {{kParamOffsetDirection, "2"}},
         "Offset 1",
         {{-1, -1, 11, 11}, {1, 1, 9, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case keeps entities and log lines of one case out of the next.
        SCombineFixture f;
        const CEntityKey plan = f.Plan(c.kind, c.input, c.settings);
        ASSERT_TRUE(f.Run(plan));
        const std::vector<SMadeLoop> made = f.Loops(plan);
        // A wrong count does not stop the case. The loop below therefore runs to the smaller of
        // the two sizes, which keeps both indices in range and still reports the extents that can
        // be compared.
        EXPECT_EQ(made.size(), c.loops.size());
        for (std::size_t i = 0; i < std::min(made.size(), c.loops.size()); ++i) {
            EXPECT_EQ(made[i].name, c.label);
            EXPECT_NEAR(made[i].xmin, c.loops[i].xmin, kWithin);
            EXPECT_NEAR(made[i].ymin, c.loops[i].ymin, kWithin);
            EXPECT_NEAR(made[i].xmax, c.loops[i].xmax, kWithin);
            EXPECT_NEAR(made[i].ymax, c.loops[i].ymax, kWithin);
        }
        CEntityHolderR<CTessBoundaryCollection> output(&f.database, f.OutputOf(plan));
        EXPECT_EQ(output->toolMode, CTessBoundaryCollection::kModeRotationOnly);
        // The streamed front() is evaluated only when the expectation fails, and then there is a
        // line to show, so an empty list is never read.
        EXPECT_TRUE(f.ErrorLines().empty()) << f.ErrorLines().front();
    }
}

TEST(EvaCombinedBoundariesPlan, RollOfDistanceZeroWritesALoopPerBoundary)
{
    SCombineFixture f;
    const CEntityKey plan =
        f.Plan(kTypeRollBoundariesPlan, {Rectangle(0, 0, 10, 10), Rectangle(20, 0, 30, 10)},
               {{kParamOffsetDistance, "0"}});
    // Counted after the input loops exist and before the run, so the difference afterwards is what
    // the run leaves behind.
    const std::size_t before = f.database.GetEntityStore().GetKeysOfType(kTypeTessBoundary).Size();
    ASSERT_TRUE(f.Run(plan));
    const std::vector<SMadeLoop> made = f.Loops(plan);
    ASSERT_EQ(made.size(), 2u);
    for (const SMadeLoop& loop : made) {
        EXPECT_EQ(loop.name, "Roll");
        // At distance zero the size must come back almost unchanged, so the tolerance is 1e-4 here
        // and not the 0.5 granted to the weave. Only sizes are compared, which fits both squares
        // whichever comes first.
        EXPECT_NEAR(loop.xmax - loop.xmin, 10, 1e-4);
        EXPECT_NEAR(loop.ymax - loop.ymin, 10, 1e-4);
    }
    // The first two passes' boundaries are gone: only the output's stay.
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeTessBoundary).Size(), before + 2);
}

TEST(EvaCombinedBoundariesPlan, RollRoundsInnerCornersOnly)
{
    // An L shape rolled by 1: its outer corners stay sharp, the inner one
    // gets a fillet, so the extent is that of the input.
    SCombineFixture f;
    const CEntityKey plan =
        f.Plan(kTypeRollBoundariesPlan, {{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}},
               {{kParamOffsetDistance, "1"}});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<SMadeLoop> made = f.Loops(plan);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].xmin, 0, 1e-3);
    EXPECT_NEAR(made[0].xmax, 10, 1e-3);
    EXPECT_NEAR(made[0].ymax, 10, 1e-3);
}

TEST(EvaCombinedBoundariesPlan, LoopOfTheMinimumDiameterIsDropped)
{
    // A 3 x 4 rectangle measures 5 across.
    for (const char* minimum : {"5", "4.99"}) {
        SCOPED_TRACE(minimum);
        SCombineFixture f;
        const CEntityKey plan = f.Plan(kTypeRollBoundariesPlan, {Rectangle(0, 0, 3, 4)},
                                       {{kParamOffsetDistance, "0"}, {kParamMinDiameter, minimum}});
        ASSERT_TRUE(f.Run(plan));
        // The diameter is the diagonal, sqrt(9 + 16) = 5, and distance zero keeps the roll from
        // changing it. A minimum of 5 drops the loop, so the limit itself counts as too small,
        // while 4.99 keeps it.
        EXPECT_EQ(f.Loops(plan).size(), std::string(minimum) == "5" ? 0u : 1u);
    }
}

TEST(EvaCombinedBoundariesPlan, EmptyInputFailsAndWritesNothing)
{
    SCombineFixture f;
    // No loops still gives a bound source plan with an empty collection, so this tests an empty
    // input and not an unbound one.
    const CEntityKey plan = f.Plan(kTypeUnionBoundariesPlan, {});
    EXPECT_FALSE(f.Run(plan));
    EXPECT_EQ(f.ErrorLines(), std::vector<std::string>{"error: There are no boundaries\n"});
    EXPECT_TRUE(f.Members(f.OutputOf(plan)).empty());
    CEntityHolderR<CTessBoundaryCollection> output(&f.database, f.OutputOf(plan));
    // The tool mode is still unset, which shows that a failed run does not reach the stamping that
    // successful runs show as kModeRotationOnly.
    EXPECT_EQ(output->toolMode, CTessBoundaryCollection::kModeNone);
}

TEST(EvaCombinedBoundariesPlan, BadResolutionOrBothSwitchesFail)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, const char*>> settings;
        const char* raised;  // null: answers false with an error line
    };
    // The plan is of the offset kind, so turning roll on as well makes the two switches contradict
    // each other. That case is reported by a false answer, the resolutions by a raised failure.
    const Case cases[] = {
        {"resolution 0", {{kParamMachWeaveResolution, "0"}}, "Bad input data."},
        {"negative resolution", {{kParamMachWeaveResolution, "-1"}}, "Bad input data."},
        {"offset and roll both on", {{kParamEnableRoll, "true"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCombineFixture f;
        const CEntityKey plan =
            f.Plan(kTypeOffsetBoundariesPlan, {Rectangle(0, 0, 10, 10)}, c.settings);
        // Evaluated without the validation the run driver does first.
        EvaCombinedBoundariesPlan evaluator(f.database, plan);
        if (c.raised) {
            // rfind with position 0 can match only at the start of the text, so a result of 0
            // means that the text begins with the expected words. Whatever follows them is not
            // compared.
            EXPECT_EQ(FailureText([&] { evaluator.Evaluate(nullptr); }).rfind(c.raised, 0), 0u);
        } else {
            EXPECT_FALSE(evaluator.Evaluate(nullptr));
            // An ASSERT, because the next lines read front() and must not do so on an empty list.
            ASSERT_EQ(f.ErrorLines().size(), 1u);
            EXPECT_NE(f.ErrorLines().front().find("EnableOffset"), std::string::npos);
            EXPECT_NE(f.ErrorLines().front().find("EnableRoll"), std::string::npos);
        }
        EXPECT_FALSE(f.ErrorLines().empty());
        EXPECT_TRUE(f.Members(f.OutputOf(plan)).empty());
    }
}

TEST(EvaCombinedBoundariesPlan, WeaveBeyondTheFibreBudgetFailsWithAMessage)
{
    SCombineFixture f;
    // A square 1000 wide at a resolution of 0.0001 would need 1000 / 0.0001 = 10,000,000 steps in
    // each direction, so the weave has to be refused by its size.
    const CEntityKey plan = f.Plan(kTypeUnionBoundariesPlan, {Rectangle(0, 0, 1000, 1000)},
                                   {{kParamMachWeaveResolution, "0.0001"}});
    EvaCombinedBoundariesPlan evaluator(f.database, plan);
    EXPECT_EQ(FailureText([&] {
                  evaluator.Evaluate(nullptr);
              }).rfind("The task has been terminated due to a shortage of available memory.", 0),
              0u);
}

TEST(EvaCombinedBoundariesPlan, BoundaryWithANaNPointFailsWithBadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::int32_t kind;
        // The input parameter differs by kind: the combining plans read boundaries, the hull and
        // convert plans read tessellations.
        std::int32_t input;
    };
    const Case cases[] = {
        {"union", kTypeUnionBoundariesPlan, kParamBoundariesIn},
        {"offset", kTypeOffsetBoundariesPlan, kParamBoundariesIn},
        {"convex hull", kTypeConvexHullBoundaryPlan, kParamTessellations},
        {"convert", kTypeConvertToBoundaryPlan, kParamTessellations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCombineFixture f;
        XYLoop bad = Rectangle(5, 0, 15, 10);
        // Only x of one corner is not a number, and the other loop is good. A single bad
        // coordinate must still fail the whole run.
        bad[2] = {nan, 10};
        const CEntityKey source =
            f.Holding(f.Collection({f.Loop(Rectangle(0, 0, 10, 10)), f.Loop(bad)}));
        const CEntityKey plan = f.Make(c.kind, c.input, source);
        // The failure leaves Run as an exception, and the same text must also have been logged as
        // an error line.
        EXPECT_EQ(FailureText([&] { f.Run(plan); }).rfind("Bad input data.", 0), 0u);
        EXPECT_EQ(f.ErrorLines(), std::vector<std::string>{"error: Bad input data.\n"});
        EXPECT_TRUE(f.Members(f.OutputOf(plan)).empty());
    }
}
