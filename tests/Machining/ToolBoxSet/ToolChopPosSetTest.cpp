/*
 * Compares the heights found over a set with its cells built and over the same rows left unbuilt,
 * then checks one cell holding a high and a low arc. The cells may change which segments are
 * looked at, never the height that results. Rows are made through SRows, whose views are taken
 * once the last row is in and passed on to the sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ToolBoxSet/ToolChopPos.h"
#include "Support/TestCutters.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// Rows over one point array: polylines and flat arcs (centre codes of kind
// 4 or 5 between their ends).
struct SRows
{
    TMsArray points;
    std::vector<TGridC> rows;
    std::vector<FGridC> views;

    std::uint32_t Add(const Cxyz<float>& p)
    {
        points.AppendPoint(p);
        return static_cast<std::uint32_t>(points.PointCount() - 1);
    }
    void Row(const std::vector<CGridVal>& codes) { rows.emplace_back(codes.data(), codes.size()); }
    // Returns a pointer into the member views, which the next call clears and refills; a row added
    // later is not in it.
    const FGridC* Views()
    {
        views.clear();
        for (const TGridC& row : rows)
            views.emplace_back(row);
        return views.data();
    }
};

double Chop(ToolBoxSet& set, double x, double y, double start, const CCutter& cutter)
{
    // A new object per position, because height carries the result and is only lowered from start.
    // If nothing reaches the position, start comes back.
    CToolChopPos chop(x, y, start, cutter, 0.01);
    chop.ChopToolBoxSet(set, kIdentity);
    return chop.height;
}

TEST(CToolChopPos, BuiltAndUnbuiltSetsChopAlike)
{
    std::mt19937 random(4811);
    std::uniform_real_distribution<float> xy(0, 60);
    std::uniform_real_distribution<float> z(-5, 5);
    SRows rows;
    for (int r = 0; r < 40; ++r) {
        std::vector<CGridVal> codes;
        // Values in braces are evaluated from left to right, so the draws keep their order and the
        // seed gives the same rows with any compiler's argument order.
        const std::uint32_t a = rows.Add({xy(random), xy(random), z(random)});
        codes.emplace_back(a);
        for (int k = 0; k < 3; ++k)
            codes.emplace_back(rows.Add({xy(random), xy(random), z(random)}));
        if (r % 4 == 0) {
            // A flat arc from the last point around a centre 3 away.
            const Cxyz<float> from = rows.points.Point(rows.points.PointCount() - 1);
            // Both ends lie 3 from the centre, which makes a level half circle: from (10, 20, 1)
            // the centre is (13, 20, 1) and the end (16, 20, 1).
            codes.emplace_back(rows.Add({from.x + 3, from.y, from.z}), CGridVal::kKindClockwiseArc);
            codes.emplace_back(rows.Add({from.x + 6, from.y, from.z}));
        }
        rows.Row(codes);
    }
    const FGridC* views = rows.Views();
    const auto n = static_cast<std::uint32_t>(rows.rows.size());
    ToolBoxSetRaw unbuilt(FMsArray(rows.points), views, n, 0.01, true, false, true);
    ToolBoxSetRaw built(FMsArray(rows.points), views, n, 0.01, true, false, true);
    built.BuildToolBoxSetRoundEverything(true, 5, 1);
    ASSERT_TRUE(built.built);
    ASSERT_FALSE(unbuilt.built);
    const CCutter cutters[] = {CutterFromRadii(3, 0), CutterFromRadii(3, 3), CutterFromRadii(5, 1),
                               TaperedBullNoseCutter()};
    for (const CCutter& cutter : cutters) {
        for (int i = 0; i < 200; ++i) {
            const double x = xy(random), y = xy(random);
            SCOPED_TRACE(std::to_string(cutter.kind) + " at " + std::to_string(x) + ", " +
                         std::to_string(y));
            // Compared exactly, with no tolerance. The start of 50 lies far above the points,
            // whose heights stay within 5 of zero, so a position out of reach gives 50 from both
            // sets.
            EXPECT_EQ(Chop(built, x, y, 50, cutter), Chop(unbuilt, x, y, 50, cutter));
        }
    }
}

TEST(CToolChopPos, AnArcAboveTheHeightDoesNotHideALowerOneInItsCell)
{
    // Arc entries keep their insertion order: the high arc comes first.
    SRows rows;
    const std::uint32_t a0 = rows.Add({2, 0, 20}), ac = rows.Add({1, 0, 20}),
                        a1 = rows.Add({0, 0, 20});
    const std::uint32_t b0 = rows.Add({2, 1, 0}), bc = rows.Add({1, 1, 0}),
                        b1 = rows.Add({0, 1, 0});
    rows.Row({CGridVal(a0), CGridVal(ac, CGridVal::kKindClockwiseArc), CGridVal(a1)});
    rows.Row({CGridVal(b0), CGridVal(bc, CGridVal::kKindClockwiseArc), CGridVal(b1)});
    ToolBoxSetRaw set(FMsArray(rows.points), rows.Views(), 2, 0.01, true, false, true);
    set.BuildToolBoxSetRoundEverything(true, 50, 1);
    ASSERT_TRUE(set.built);
    const CCutter flat = CutterFromRadii(3, 0);
    // The arc at 20 cannot lower a start of 10, while the one at 0 passes within 1 of the
    // position. Stopping at the first arc that is too high would leave 10.
    EXPECT_EQ(Chop(set, 1, 1, 10, flat), 0);
}
}  // namespace
