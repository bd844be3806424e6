/*
 * Measures how close two frags come, with both the limit and the result as squared distances.
 * MinDistanceBetweenFrags works through a set built over the frags and returns a value, while
 * FragsWithinDistance takes the database and answers yes or no. Frags must be in the fixture's
 * database before an evaluator is opened on them or a set is built over them.
 */
#include "Machining/Toolpath/FragDistances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Evaluator/EvaluatorFactory.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragSetFixture.h"
#include "Support/FailureText.h"

namespace {
struct FragDistances : ::testing::Test
{
    CFragQueriesHolder Open(CEntityKey key)
    {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder frag;
        frag.Assign(CreateEvaluator(f.Database(), key, identity, 0));
        return frag;
    }
    // Builds the set over the given frags; the measured pair must be among them, as the test below
    // passes the same two keys it opens.
    std::unique_ptr<IFragSetMeasures> SetOver(std::vector<CEntityKey> keys)
    {
        EntityList list(true);
        for (const CEntityKey key : keys)
            list.Add(key);
        return MakeFragSetOverFrags(f.Database(), list);
    }

    SSquareBoundaryFixture f;
};
}  // namespace

TEST_F(FragDistances, SmallestDistanceThroughTheSetOfFrags)
{
    const CEntityKey a = f.Frag({{0, 0, 0}, {10, 0, 0}});
    struct SCase
    {
        // Names the case in the trace, so a failed check tells which row it came from.
        const char* name;
        // An empty list selects the arc, which needs a toolpath with an arc entry and cannot be
        // given as plain points.
        std::vector<Cxyz<float>> b;
        bool planOnly;
        // Both values are squared: frags 0.5 apart give 0.25. With nothing in reach the result is
        // the squared search radius, 1.1 * 1.1 * s, so 1.21 for s = 1. In space, 0.4 beside and
        // 0.6 above give 0.16 + 0.36 = 0.52.
        double s, expected;
    } cases[] = {
        {"parallel, 0.5 apart", {{0, 0.5f, 0}, {10, 0.5f, 0}}, true, 1, 0.25},
        {"nothing within 1.1 sqrt(s)", {{0, 5, 0}, {10, 5, 0}}, true, 1, 1.21},
        {"crossing", {{5, -5, 0}, {5, 5, 0}}, true, 1, 0},
        // Above a by 0.6 and beside it by 0.4: only the plan distance counts in XY.
        {"above, in plan", {{0, 0.4f, 0.6f}, {10, 0.4f, 0.6f}}, true, 1, 0.16},
        {"above, in space", {{0, 0.4f, 0.6f}, {10, 0.4f, 0.6f}}, false, 1, 0.52},
        // A half circle of radius 2 about (5, 3): its lowest point is 1 above a.
        {"arc", {}, true, 4, 1},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The arc entry refers to point 1, the centre. Clockwise from (7, 3) to (3, 3) passes
        // through (5, 1), at distance 1 from a; the other way round would pass through (5, 5).
        const CEntityKey b =
            test.b.empty() ? f.toolpaths.AddWholePassFrag(f.toolpaths.AddToolpath(
                                 {{7, 3, 0}, {5, 3, 0}, {3, 3, 0}}, {{0, kClockwiseEntry | 1, 2}}))
                           : f.Frag(test.b);
        const CFragQueriesHolder fa = Open(a), fb = Open(b);
        const std::unique_ptr<IFragSetMeasures> set = SetOver({a, b});
        EXPECT_NEAR(MinDistanceBetweenFrags(*set, *fa.Get(), *fb.Get(), test.s, test.planOnly),
                    test.expected, 1e-5);
    }
}

TEST_F(FragDistances, TouchingFragsAreWithinALimitOfZero)
{
    const CEntityKey a = f.Frag({{0, 0, 0}, {10, 0, 0}});
    const CEntityKey meeting = f.Frag({{10, 0, 0}, {10, 10, 0}});
    const CEntityKey crossing = f.Frag({{5, -5, 0}, {5, 5, 0}});
    const CEntityKey apart = f.Frag({{0, 0.1f, 0}, {10, 0.1f, 0}});
    const CFragQueriesHolder fa = Open(a);
    // The holder returned by Open is a temporary that lives until the end of the full expression,
    // so its evaluator can be used throughout the call.
    EXPECT_TRUE(FragsWithinDistance(f.Database(), *fa.Get(), *Open(meeting).Get(), 0, true, true));
    EXPECT_TRUE(
        FragsWithinDistance(f.Database(), *fa.Get(), *Open(crossing).Get(), 0, false, false));
    // The frags are 0.1 apart, which is 0.01 squared: over a limit of 0 but under the 0.02 of the
    // next check.
    EXPECT_FALSE(FragsWithinDistance(f.Database(), *fa.Get(), *Open(apart).Get(), 0, true, false));
    EXPECT_TRUE(
        FragsWithinDistance(f.Database(), *fa.Get(), *Open(apart).Get(), 0.02, true, false));
    // Far apart in their boxes: no measure at all.
    const CEntityKey far = f.Frag({{0, 50, 0}, {10, 50, 0}});
    // The gap is 50, or 2500 squared, so a limit of 100 is not met. Read as a plain distance, 100
    // would have let it pass.
    EXPECT_FALSE(FragsWithinDistance(f.Database(), *fa.Get(), *Open(far).Get(), 100, true, false));
}

TEST_F(FragDistances, ASetThatHoldsNoFragsIsRefused)
{
    const CEntityKey a = f.Frag({{0, 0, 0}, {10, 0, 0}});
    TMsArray points;
    points.AppendPoint({0, 0, 0});
    points.AppendPoint({10, 0, 0});
    // The row's codes 0 and 1 refer to the two points above, which gives the raw set a line but no
    // frag behind it.
    TGridC row;
    row.Append(CGridVal::FromCode(0));
    row.Append(CGridVal::FromCode(1));
    const FGridC view(row);
    ToolBoxSetRaw raw(FMsArray(points), &view, 1, 0.01, true, true, true);
    const std::unique_ptr<IFragSetMeasures> set = MakeToolBoxSetFragMeasures(raw);
    const CFragQueriesHolder fa = Open(a);
    // The same valid frag is passed on both sides, so the refusal can only come from the set.
    const std::string text =
        FailureText([&] { MinDistanceBetweenFrags(*set, *fa.Get(), *fa.Get(), 1, true); });
    EXPECT_EQ(text.rfind("Entity wrong type in evaluator.", 0), 0u) << text;
}
