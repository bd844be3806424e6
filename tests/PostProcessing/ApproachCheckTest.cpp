#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "Support/CanonProgram.h"
#include "Support/PartGougeCheck.h"

// The approach rule of the rapid check: every rapid that a feed follows
// stops kApproachFeedIn above the cut that feed comes to, however the feed
// runs down to it, and the tool feeds the rest.

namespace {
using V = SCheckPoint;
constexpr int kTool = 1;

// The top of a slab 60 x 30, falling along X from z = 0 at x = 0 by the
// slope in degrees, in 1 mm strips.
std::vector<SPartTriangle> SlabTop(double slope)
{
    const double fall = std::tan(slope * std::numbers::pi / 180);
    std::vector<SPartTriangle> top;
    for (int x = 0; x < 60; ++x) {
        const V a{double(x), 0, -fall * x}, b{x + 1.0, 0, -fall * (x + 1)},
            c{x + 1.0, 30, -fall * (x + 1)}, d{double(x), 30, -fall * x};
        top.push_back({a, b, c});
        top.push_back({a, c, d});
    }
    return top;
}

// A cut along the slab's top that ends at (10, 15, cut), as the approach
// under test starts from it.
CCanonProgram CutEndingAt(double cut)
{
    return CCanonProgram(kTool, {5, 15, cut + 10}).Feed({5, 15, cut}).Feed({10, 15, cut});
}

TEST(CheckRapids, HoldsEachApproachAboveTheCutItsFeedComesTo)
{
    const SCheckCutter finishing{ECheckCutterShape::kBallNose, 3, -0.014};
    SCheckCutter roughing{ECheckCutterShape::kFlatEnd, 3, 0.486};
    roughing.stock = 0.5;
    // A lead-in arc of radius r in XZ from its top at (x, 15, top) down to
    // where it runs vertical, as rs274 plays it back, or as the chords a
    // post writes of it.
    const auto arcDown = [](CCanonProgram program, double x, double top, double r) {
        return program.Arc({x + r, 15, top - r}, {x, 15, top - r}, 1, 1);
    };
    const auto chordsDown = [](CCanonProgram program, double x, double top, double r) {
        for (int k = 1; k <= 24; ++k) {
            const double angle = k * std::numbers::pi / 48;
            program.Feed({x + r * std::sin(angle), 15, top - r + r * std::cos(angle)});
        }
        return program;
    };
    struct Case
    {
        const char* name;
        CCanonProgram program;
        SCheckCutter cutter;
        double slope;  // degrees of the slab's top
        std::size_t shortApproaches;
    };
    const Case cases[] = {
        // A link that rises over an arc and stops at its top, 20 above the
        // cut: the first 2 mm of the arc fall 0.1 only.
        {"an arc from the top of a link 20 above the cut",
         arcDown(CutEndingAt(0).Rapid({10, 15, 20}).Rapid({20, 15, 20}), 20, 20, 20)
             .Feed({45, 15, 0}),
         finishing, 0, 0},
        {"the same arc in chords",
         chordsDown(CutEndingAt(0).Rapid({20, 15, 20}), 20, 20, 20).Feed({45, 15, 0}), finishing, 0,
         0},
        {"the arc from 20 above the stock a roughing leaves",
         arcDown(CutEndingAt(0.5).Rapid({20, 15, 20.5}), 20, 20.5, 20).Feed({45, 15, 0.5}),
         roughing, 0, 0},
        {"a ramp of 3 degrees from 1 above the cut",
         CutEndingAt(0).Rapid({20, 15, 1}).Feed({39.08, 15, 0}).Feed({50, 15, 0}), finishing, 0, 0},
        {"a helix of radius 1.5 falling 0.5 a turn from 1 above the cut",
         CutEndingAt(0).Rapid({20, 15, 1}).Arc({20, 15, 0}, {21.5, 15, 1}, 2, 2).Feed({25, 15, 0}),
         finishing, 0, 0},
        // Too low, however the feed runs on.
        {"an approach onto the cut", CutEndingAt(0).Rapid({20, 15, 0}).Feed({30, 15, 0}), finishing,
         0, 1},
        {"an approach 0.1 above the cut that plunges",
         CutEndingAt(0).Rapid({20, 15, 0.1}).Feed({20, 15, 0}).Feed({30, 15, 0}), finishing, 0, 1},
        {"a link arc whose top is 0.15 above the cut",
         arcDown(CutEndingAt(0).Rapid({20, 15, 0.15}), 20, 0.15, 20), finishing, 0, 1},
        {"a link arc whose top is 0.1 above the stock",
         arcDown(CutEndingAt(0.5).Rapid({20, 15, 0.6}), 20, 0.6, 20), roughing, 0, 1},
        {"a ramp of 1 degree from 0.15 above the cut",
         CutEndingAt(0).Rapid({20, 15, 0.15}).Feed({28.59, 15, 0}).Feed({40, 15, 0}), finishing, 0,
         1},
        // Down a slope of 3 degrees on the part from where the rapid stops:
        // a feed along the part cuts however it runs.
        {"an approach onto a cut that runs down the part",
         CCanonProgram(kTool, {10, 15, 5})
             .Feed({10, 15, -0.5241})
             .Rapid({20, 15, 5})
             .Rapid({20, 15, -1.0481})
             .Feed({50, 15, -2.6204}),
         finishing, 3, 1},
        // Falling in the air and levelling out 0.15 below where it stopped:
        // a level feed may be cutting stock the check does not know of.
        {"a descent in the air that levels out 0.15 below the rapid",
         CutEndingAt(0).Rapid({20, 15, 5}).Feed({28.59, 15, 4.85}).Feed({40, 15, 4.85}), finishing,
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SGougeReport report =
            CheckRapids(c.program.Moves(), SlabTop(c.slope), {{kTool, c.cutter}});
        EXPECT_EQ(report.shortApproaches, c.shortApproaches) << report.Describe();
    }
}
}  // namespace
