/*
 * Feeds hand-built boundaries through the whole morphing and checks the nodes, edges and patches
 * of the graph, together with the warnings logged on the way. A test fills run.boundaries first
 * and then calls Run once, which builds the graph, strips and passes from them; only then are
 * run.graph and run.Warnings() ready to read. Refused input therefore also goes through the later
 * stages, with few or no patches to work on. Boundaries flagged perpendicular are the sides a pass
 * runs between, the others the sides it runs along.
 */
#include "plans/Pattern/MorphGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plans/Pattern/MorphFixture.h"

namespace {
bool StartsWith(const std::string& text, const std::string& start)
{
    // A search from the back that may start no later than index 0 can match at the beginning
    // alone, so the rest of a long line is not scanned.
    return text.rfind(start, 0) == 0;
}

TEST(MorphGraph, RejectionsAreLoggedOnceAndTheRunGoesOn)
{
    struct SCase
    {
        const char* name;
        std::vector<MorphBoundary> boundaries;
        std::vector<std::string> lines;  // each the start of one warning line, in order
        // Patches that must remain after the rejection; 0 where the case holds nothing usable.
        std::size_t patches;
    };
    const std::string w = "warning: Morphing Boundaries: ";
    std::vector<SCase> cases;
    // The expected text stops at "Edge{", so the order in which the edges are listed is left open.
    cases.push_back(
        {"four perpendicular sides",
         {MorphPolyline({{0, 0}, {10, 0}}, true), MorphPolyline({{10, 0}, {10, 5}}, true),
          MorphPolyline({{10, 5}, {0, 5}}, true), MorphPolyline({{0, 5}, {0, 0}}, true)},
         {w + "Not considering patch with following edges (all perpendicular edge "
              "type): Edge{"},
         0});
    // A clockwise pentagon whose last side runs against the walk.
    cases.push_back(
        {"five sides",
         {MorphPolyline({{0, 0}, {0, 10}}, false), MorphPolyline({{0, 10}, {10, 15}}, true),
          MorphPolyline({{10, 15}, {20, 10}}, false), MorphPolyline({{20, 10}, {20, 0}}, true),
          MorphPolyline({{0, 0}, {20, 0}}, false)},
         {w + "Patch must have three or four distinct edges. Not considering patch with "
              "following 5 edges: Edge{"},
         0});
    // The lower side runs from x 0 to 100 and the upper one from 100 back to 0. With both towards
    // +x, as AddMorphRectangle makes them, the same outline would give a patch.
    cases.push_back(
        {"one parallel side reversed",
         {MorphPolyline({{0, 0}, {100, 0}}, false), MorphPolyline({{100, 20}, {0, 20}}, false),
          MorphPolyline({{0, 0}, {0, 20}}, true), MorphPolyline({{100, 0}, {100, 20}}, true)},
         {w + "Badly oriented parallel type edge, not considering patch with following "
              "edges: Edge{"},
         0});
    {
        // The rectangle must survive as the one patch while the chain hung on its corner (100, 20)
        // is taken away.
        SCase dangling{"a dangling chain", {}, {}, 1};
        MorphBoundaryList rectangle;
        AddMorphRectangle(rectangle, 0, 100, 20);
        dangling.boundaries.assign(rectangle.begin(), rectangle.end());
        dangling.boundaries.push_back(MorphPolyline({{100, 20}, {120, 40}}, false));
        dangling.boundaries.push_back(MorphPolyline({{120, 40}, {140, 40}}, false));
        dangling.boundaries.push_back(MorphPolyline({{140, 40}, {160, 60}}, false));
        // The section with the free end at (160, 60) goes first. The two edges left behind it then
        // share one line, the outer one named before the one at the rectangle.
        dangling.lines = {
            w + "discarding boundary section between: (140.000000, 40.000000) and (160.000000, "
                "60.000000)",
            w + "Removing following edges because associated nodes do not form a closed patch: "
                "Edge{(120.000000, 40.000000), (140.000000, 40.000000)}, Edge{(100.000000, "
                "20.000000), (120.000000, 40.000000)}"};
        cases.push_back(dangling);
    }
    // The newline at the end of the expected text pins the end of the message too: nothing may
    // follow the last coordinate.
    cases.push_back({"a lone open boundary",
                     {MorphPolyline({{0, 0}, {10, 0}}, false)},
                     {w + "discarding boundary section between: (0.000000, 0.000000) and "
                          "(10.000000, 0.000000)\n"},
                     0});
    cases.push_back({"a closed ring meeting nothing",
                     {MorphPolyline({{1, 2}, {5, 2}, {5, 6}}, false, true)},
                     {w + "discarding closed boundary with no associated nodes containing the "
                          "point: (1.000000, 2.000000)\n"},
                     0});
    cases.push_back({"a point that is not a number",
                     {MorphPolyline({{0, 0}, {std::nanf(""), 0}}, false)},
                     {w + "discarding boundary with a point that is not a number"},
                     0});
    // Two one-point boundaries meet, but have no section between nodes.
    cases.push_back({"boundaries of one point",
                     {MorphPolyline({{3, 3}}, false), MorphPolyline({{3, 3}}, true)},
                     {},
                     0});
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SMorphRun run;
        run.boundaries.assign(c.boundaries.begin(), c.boundaries.end());
        run.Run();
        const std::vector<std::string> lines = run.Warnings();
        // Fatal, since the loop below indexes lines by the expected count. Surplus lines pass
        // here, so that the texts are still compared before the exact count is checked.
        ASSERT_GE(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(StartsWith(lines[i], c.lines[i])) << lines[i];
        EXPECT_EQ(lines.size(), c.lines.size());
        EXPECT_EQ(run.graph->Patches.size(), c.patches);
    }
}

TEST(MorphGraph, RectangleOfTwoLinesAndTwoBridgesIsOnePatch)
{
    SMorphRun run;
    run.boundaries.push_back(MorphPolyline({{0, 0}, {100, 0}}, false));
    run.boundaries.push_back(MorphPolyline({{0, 20}, {100, 20}}, false));
    // The third argument asks for bridges, which are appended to the boundaries before the graph
    // is built; the two lines alone enclose nothing.
    run.Run(6, 0.01, true);
    ASSERT_EQ(run.boundaries.size(), 4u);
    for (std::size_t b = 2; b < 4; ++b) {
        EXPECT_TRUE(run.boundaries[b].perpendicular);
        EXPECT_FALSE(run.boundaries[b].closed);
        ASSERT_EQ(run.boundaries[b].Count(), 2u);
    }
    // Flattens a boundary's two points to x, y, x, y for one comparison; the count of 2 asserted
    // above keeps the indexing in range.
    const auto ends = [&](std::size_t b) {
        const MorphBoundary& x = run.boundaries[b];
        return std::vector<float>{x.positions[0].x, x.positions[0].y, x.positions[1].x,
                                  x.positions[1].y};
    };
    // The bridges join start to start and end to end, both from the lower line to the upper one,
    // at indices 2 and 3 behind the given lines.
    EXPECT_EQ(ends(2), (std::vector<float>{0, 0, 0, 20}));
    EXPECT_EQ(ends(3), (std::vector<float>{100, 0, 100, 20}));
    EXPECT_TRUE(run.Warnings().empty());
    EXPECT_EQ(run.graph->Nodes.size(), 4u);
    ASSERT_EQ(run.graph->Patches.size(), 1u);
    const MorphPatch& patch = run.graph->Patches[0];
    EXPECT_DOUBLE_EQ(patch.SideLengths[0], 100);
    EXPECT_DOUBLE_EQ(patch.SideLengths[2], 20);
    // Side 0 lies on y = 0 and side 2 on x = 0.
    EXPECT_EQ(patch.CornerA.y, 0);
    EXPECT_EQ(patch.CornerA.x, 0);
    EXPECT_EQ(patch.CornerD.x, 100);
    EXPECT_EQ(patch.CornerD.y, 20);
    // The first fraction runs along side 0 and the second along side 2: 0.25 * 100 = 25 and 0.5 *
    // 20 = 10.
    const Cxy<double> mid = patch.PointAt(0.25, 0.5);
    EXPECT_NEAR(mid.x, 25, 1e-9);
    EXPECT_NEAR(mid.y, 10, 1e-9);
    // Every edge bounds the patch on exactly one side.
    for (const MorphEdge& edge : run.graph->Edges)
        EXPECT_EQ((edge.PatchForward == 0) + (edge.PatchReverse == 0), 1);
}

TEST(MorphGraph, AnEdgeSharedByTwoPatchesHasBothSidesSet)
{
    SMorphRun run;
    // Both lines have a point at x = 100, where the middle perpendicular side meets them.
    run.boundaries.push_back(MorphPolyline({{0, 0}, {100, 0}, {200, 0}}, false));
    run.boundaries.push_back(MorphPolyline({{0, 20}, {100, 20}, {200, 20}}, false));
    for (const float x : {0.0f, 100.0f, 200.0f})
        run.boundaries.push_back(MorphPolyline({{x, 0}, {x, 20}}, true));
    run.Run();
    EXPECT_TRUE(run.Warnings().empty());
    ASSERT_EQ(run.graph->Patches.size(), 2u);
    // Patch indices start at 0, so 0 counts as a patch here. Only the side at x = 100 lies between
    // the two cells; the outer edges have a patch on one side.
    int shared = 0;
    for (const MorphEdge& edge : run.graph->Edges)
        shared += edge.PatchForward >= 0 && edge.PatchReverse >= 0;
    EXPECT_EQ(shared, 1);
}

TEST(MorphGraph, AFaceAroundAnotherPartOfTheGraphIsRefused)
{
    SMorphRun run;
    AddMorphRectangle(run.boundaries, 0, 100, 60);
    MorphBoundaryList inner;
    AddMorphRectangle(inner, 40, 60, 20);
    // AddMorphRectangle starts at y = 0, so the inner one is lifted by 20 to lie at y 20 to 40,
    // touching no side of the outer rectangle.
    for (MorphBoundary& b : inner) {
        for (MorphPosition& p : b.positions)
            p.y += 20;
        run.boundaries.push_back(b);
    }
    run.Run();
    ASSERT_EQ(run.graph->Patches.size(), 1u) << "the inner rectangle alone";
    // Tells the two rectangles apart: the outer one has its corners at x 0 and 100.
    EXPECT_EQ(run.graph->Patches[0].CornerA.x, 40);
    const std::vector<std::string> lines = run.Warnings();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], "warning: Morphing Boundaries: Not considering patch with a "
                                     "hole inside it, with following edges: Edge{"));
}

TEST(MorphGraph, ThousandsOfBoundariesThroughOneNodeEndCleanly)
{
    // A fan of 2,000 spokes closed by a ring through their far ends: every
    // triangle between two spokes is either a patch or one warning line.
    SMorphRun run;
    constexpr int kSpokes = 2000;
    MorphBoundary ring;
    ring.closed = true;
    for (int k = 0; k < kSpokes; ++k) {
        const double a = 2 * 3.141592653589793 * k / kSpokes;
        // The same float point ends the spoke and enters the ring, so the two meet exactly and no
        // rounding can part them.
        const Cxy<float> end{static_cast<float>(100 * std::cos(a)),
                             static_cast<float>(100 * std::sin(a))};
        // Even spokes are perpendicular and odd ones are not, so each triangle has one spoke of
        // either type.
        run.boundaries.push_back(MorphPolyline({{0, 0}, end}, k % 2 == 0));
        ring.positions.push_back({end.x, end.y, 0});
    }
    ring.positions.push_back(ring.positions.front());
    run.boundaries.push_back(ring);
    run.Run(6, 0.01);
    // One node for each spoke's far end and one for the centre they share: 2,001.
    EXPECT_EQ(run.graph->Nodes.size(), kSpokes + 1u);
    EXPECT_EQ(run.graph->Nodes[0].EdgeEnds.size(), static_cast<std::size_t>(kSpokes));
    // The sum holds whichever way a triangle is decided, but fails if one is dropped silently or
    // reported twice.
    EXPECT_EQ(run.graph->Patches.size() + run.Warnings().size(), static_cast<std::size_t>(kSpokes));
}
}  // namespace
