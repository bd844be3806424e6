/*
 * Sweeps a flat cutter of radius 1 along a square loop through AddGridProfile and checks which
 * loops leave intervals on the x fibres. SSquareProfile supplies the points and a grid of indices
 * into them, SquareWeave an empty weave at the loop's height. A loop that is swept is then checked
 * on the fibre nearest y = 5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Fibre/WeaveFixtures.h"

namespace {
// The square loop x, y 2..8 at height 0, every step with the flag part.
struct SSquareProfile
{
    // Indices wrap modulo 4, so the default five positions read 0, 1, 2, 3, 0, and the fifth
    // closes the loop with the left side, from (2, 8) back to (2, 2). One position makes no step
    // at all.
    explicit SSquareProfile(std::int32_t flags, std::size_t positions = 5)
    {
        for (const Cxyz<float>& p :
             std::vector<Cxyz<float>>{{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}})
            points.AppendPoint(p);
        std::vector<CGridVal> codes;
        for (std::uint64_t k = 0; k < positions; ++k)
            codes.emplace_back(k % 4, 0, flags);
        grid = TGridC(codes.data(), codes.size());
    }
    TMsArray points;
    TGridC grid;
};

CWeave SquareWeave()
{
    CWeave weave({6, 0, 10, 0, 10, 0, 0}, 0, 0.5f);
    weave.cutter = FlatCutter(1);
    weave.sliceHeight = 0;
    // Every edge lies within the weave's height box.
    const float box[4] = {-100, 100, -100, 100};
    std::copy_n(box, 4, weave.box);
    return weave;
}

std::size_t Intervals(const CWeave& weave)
{
    std::size_t count = 0;
    for (std::int32_t i = 0; i < weave.xFibres.count; ++i)
        count += weave.xFibres.Fibre(i).size();
    return count;
}
}  // namespace

TEST(CWeave, AddGridProfileSweepsEveryStepButBorderSteps)
{
    struct SCase
    {
        const char* name;
        std::int32_t flags;
        std::size_t positions;
        bool swept;
    };
    const SCase cases[] = {
        {"plain loop", 0, 5, true},
        {"every step on the border", CGridVal::kFlagsClassMinus, 5, false},
        {"a single position", 0, 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSquareProfile profile(c.flags, c.positions);
        CWeave weave = SquareWeave();
        weave.AddGridProfile(FMsArray(profile.points), profile.grid, weave.sliceHeight + 10);
        EXPECT_EQ(Intervals(weave) != 0, c.swept);
        if (!c.swept)
            continue;
        // The fibre through y = 5 meets the left and right sides, each
        // widened by the cutter's radius.
        const std::int32_t fibre = weave.xFibres.NearestFibre(5);
        bool left = false, right = false;
        for (const SFibreInterval& iv : weave.xFibres.Fibre(fibre)) {
            left = left || (iv.low <= 2 && 2 <= iv.high);
            right = right || (iv.low <= 8 && 8 <= iv.high);
            // The sides at x = 2 and x = 8, widened by radius 1, reach from 1 to 9; the bounds
            // leave 0.1 of slack beyond that.
            EXPECT_GE(iv.low, 0.9f);
            EXPECT_LE(iv.high, 9.1f);
        }
        EXPECT_TRUE(left);
        EXPECT_TRUE(right);
    }
}
