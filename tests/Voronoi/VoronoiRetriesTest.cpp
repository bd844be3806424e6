/*
 * Builds diagrams from small pockets and reads the captured log and the finished diagram to tell
 * how many attempts a build took and by how much it perturbed. Other tests skip the builder and
 * link loops, nodes and edges by hand, so that a site parameter, an offset gap or a bottleneck
 * repair can be checked against numbers worked out on paper. Where a log is checked, its capture
 * and thread scope must stand before the call that may write to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Support/LogCapture.h"
#include "Voronoi/VoronoiTestSupport.h"

namespace {

// The closed loop has seven positions for six points, so positions 0 and 6 name the same point and
// must move together; that is why 0 borrows the parity of the last. A positive amount moves
// positions 0, 2, 4 and 6, a negative one 1, 3 and 5.
TEST(VoronoiRetries, PerturbationMovesOnePositionParity)
{
    // Six points on a circle, so that every position has a chord to push along.
    const SPocket pocket({{{10, 0}, {5, 8.66}, {-5, 8.66}, {-10, 0}, {-5, -8.66}, {5, -8.66}}});
    std::vector<FGridC> views = pocket.Views();
    FGridC& grid = views[0];
    const FMsArray points(pocket.points);
    ASSERT_EQ(grid.count, 7u);
    for (double perturbation : {0.001, -0.001}) {
        for (std::uint64_t a = 0; a < grid.count; ++a) {
            const Cxy<double> moved = PerturbedLoopPoint(points, grid, a, perturbation);
            // Measured from the stored float, not the literal: 8.66 has no exact float, and that
            // rounding alone would show as a shift at positions that must stay still.
            const Cxyz<float> original = points.Point(GetGridPoint(grid, a).PointIndex());
            const double shift = Length(moved - Cxy<double>{original.x, original.y});
            const std::uint64_t parityPosition = a == 0 ? grid.count - 1 : a;
            const bool moves = (perturbation > 0) == (parityPosition % 2 == 0);
            if (moves) {
                EXPECT_GT(shift, 0) << a;
                EXPECT_LE(shift, 0.001 + 1e-12) << a;
            } else {
                EXPECT_EQ(shift, 0) << a;
            }
        }
    }
}

TEST(VoronoiRetries, FirstAttemptLogsNothingAndARerunIsIdentical)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    const SPocket pocket({Rectangle(0, 0, 30, 30), Rectangle(10, 10, 20, 20, true)});
    VoiDiagram first = MakeDiagram();
    ASSERT_TRUE(pocket.Build(first));
    EXPECT_TRUE(log.window.Texts().empty());
    VoiDiagram second = MakeDiagram();
    ASSERT_TRUE(pocket.Build(second));
    EXPECT_EQ(Snapshot(first), Snapshot(second));
}

TEST(VoronoiRetries, AFailingPocketTriesEveryPerturbationAndSaysSo)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    // A loop of two distinct points fails every attempt.
    const SPocket pocket({{{0, 0}, {10, 0}, {10, 0}}});
    VoiDiagram diagram = MakeDiagram();
    EXPECT_FALSE(pocket.Build(diagram));
    const std::vector<std::string> texts = log.window.Texts();
    ASSERT_FALSE(texts.empty());
    // One text for the unperturbed attempt, one for each of the six perturbed ones, and the
    // closing summary. The loop below leaves out the first and the last for that reason.
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts.back(), "warning: Perturb times 6\n");
    // The retries perturb by nonzero amounts although the loop's points
    // coincide, so the feature limit is 0.
    for (std::size_t i = 1; i + 1 < texts.size(); ++i)
        EXPECT_EQ(texts[i].find("perturb: 0\n"), std::string::npos) << texts[i];
}

TEST(VoronoiRetries, ASuccessOnTheThirdPerturbedAttemptSaysTwo)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    // The loop passes (3, 4) twice: the unperturbed attempt and the first two
    // perturbed ones leave edges unlinked, the third builds.
    const SPocket pocket({{{4, 0}, {3, 6}, {3, 4}, {1, 7}, {3, 4}, {2, 4}}});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    EXPECT_EQ(CheckDiagram(diagram), "");
    const std::vector<std::string> texts = log.window.Texts();
    ASSERT_FALSE(texts.empty());
    // On success the number is the index, from 0, of the coefficient that worked, so the third
    // attempt reads 2. When none works, as above, it is the number tried.
    EXPECT_EQ(texts.back(), "warning: Perturb times 2\n");
    int failed = 0;
    for (const std::string& text : texts)
        failed += text.find("Failed incrementally build, perturb: ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(failed, 3);
    // The expected amount is the third coefficient times the 0.002 that Build passes by default,
    // capped by this limit. The floor of 2e-6 keeps the cap above 0 even where points coincide.
    const double limit = std::max(
        MinimumFeatureDistance(FMsArray(pocket.points), pocket.Views()) / 2.8284270763397217, 2e-6);
    EXPECT_EQ(diagram.Perturbation, std::min(kVoronoiPerturbationCoefficients[2] * 0.002, limit));
}

TEST(VoronoiRetries, MinimumFeatureDistanceMeetsTheNearestNonAdjacentSegment)
{
    // The notch point (5, 0.25) hangs 0.25 above the bottom side. The two sides that end in it are
    // at distance 0 and must not count, or the answer would be 0.
    const SPocket pocket({{{0, 0}, {10, 0}, {10, 10}, {5, 0.25}, {0, 10}}});
    EXPECT_NEAR(MinimumFeatureDistance(FMsArray(pocket.points), pocket.Views()), 0.25, 1e-6);
}

TEST(VoronoiSites, LineParameterSnapsOnlyWithinItsTolerance)
{
    VoiBLoop loop;
    VoiBVertex* a = loop.AddVertex({0, 0});
    VoiBVertex* b = loop.AddVertex({1, 0});
    const VoiBEdge* line = loop.AddLine(a, b, false);
    // The line runs from x = 0 to 1, so the parameter is the point's x. An overshoot of 1e-11
    // snaps to the end; one of 1e-9 stays negative and still tells that the point lies outside.
    EXPECT_EQ(SiteParameter(*line, {0, 1}), 0);
    EXPECT_EQ(SiteParameter(*line, {-1e-11, 1}), 0);
    EXPECT_LT(SiteParameter(*line, {-1e-9, 1}), 0);
    EXPECT_EQ(SiteParameter(*line, {1 + 1e-11, 1}), 1);

    VoiBVertex* c = loop.AddVertex({1, 0});
    // Both ends coincide, so the line has no direction: its geometry must be 0, not the NaN that
    // dividing by its length would give.
    const VoiBEdge* zero = loop.AddLine(b, c, false);
    EXPECT_EQ(zero->GeomX, 0);
    EXPECT_EQ(zero->GeomY, 0);
    EXPECT_EQ(zero->GeomR, 0);
}

TEST(VoronoiSites, PointSiteWithoutAWedgeHasNoParameter)
{
    VoiBLoop loop;
    VoiBVertex* a = loop.AddVertex({0, 0});
    VoiBVertex* b = loop.AddVertex({0, 0});
    // Equal directions at both vertices span no angle, so the answer is -1, outside the range 0 to
    // 1.
    a->DirX = b->DirX = 1;
    VoiBEdge* site = loop.AddEdge(a, b, false);
    site->IsArc = true;
    EXPECT_EQ(SiteParameter(*site, {1, 1}), -1);
    // The end direction (0, -1) opens a quarter turn from (1, 0), and (1, -1) points along its
    // middle.
    b->DirX = 0;
    b->DirY = -1;
    EXPECT_NEAR(SiteParameter(*site, {1, -1}), 0.5, 1e-12);
}

TEST(VoronoiOffsetRange, OneNodePushesTheWantedClearanceOrFallsBackToTheGap)
{
    struct SCase
    {
        // How far above the wanted 0.95 the answer may go. Clearing the node takes 1.0 + 0.1 =
        // 1.1, a shift of 0.15, which fits a limit of 1.0 but not 0.1; that case settles for
        // 0.975, midway between 0.95 and the node. A limit of 0 leaves no range to search, so 1.1
        // is taken with a warning.
        double limit;
        double answer;
        const char* line;
    };
    const SCase cases[] = {
        {1.0, 1.1, nullptr},
        {0.1, 0.975, "information: Find Best range gap for vroffset revised to 0.025 from 0.1\n"},
        {0.0, 1.1, "warning: Offset displaced to 1.1 beyond 0.95\n"},
    };
    for (const SCase& c : cases) {
        SCapturedLogDatabase log;
        CScopedThreadDatabase scope(&log.database);
        VoiDiagram diagram = MakeDiagram();
        VoiVertex& node = diagram.Vertices.emplace_back();
        node.Type = kVoiPeak;
        node.Clearance = 1.0;
        EXPECT_NEAR(FindOffsetRangeGap(diagram, 0.95, 0.1, c.limit), c.answer, 1e-12) << c.limit;
        const std::vector<std::string> texts = log.window.Texts();
        if (c.line) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], c.line);
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST(VoronoiOffsetRange, CorridorOfConstantClearanceIsAvoided)
{
    const SPocket pocket({Rectangle(0, 0, 40, 10)});
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram));
    // The rectangle's middle line has clearance 5 all along. The wanted 4.95 is closer to it than
    // 0.1, so the answer must climb to 5.1 or more.
    const double r = FindOffsetRangeGap(diagram, 4.95, 0.1, 10);
    EXPECT_GE(r, 5.1 - 1e-12);
}

}  // namespace

namespace {

TEST(VoronoiBottlenecks, ShortEdgeLeadingTheWrongWayIsFlippedInOnePass)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    VoiDiagram diagram = MakeDiagram();
    // The pointers handed out are kept while further vertices are appended, so the container must
    // not move its elements.
    auto vertex = [&diagram](int type, double clearance) {
        VoiVertex& v = diagram.Vertices.emplace_back();
        v.Type = type;
        v.Clearance = clearance;
        return &v;
    };
    auto edge = [&diagram](VoiVertex* lower, VoiVertex* upper) {
        VoiEdge& e = diagram.Edges.emplace_back();
        e.Kind = kVoiLinesBisector;
        e.Lower = lower;
        e.Upper = upper;
        return &e;
    };
    // X has two edges leading up; the short one ends at Y, whose three
    // edges all lead down, 1e-5 higher.
    VoiVertex* x = vertex(kVoiOrdinary, 1.0);
    VoiVertex* y = vertex(kVoiOrdinary, 1.0 + 1e-5);
    VoiVertex* z = vertex(kVoiPeak, 2.0);
    VoiEdge* shortEdge = edge(x, y);
    x->Edge[0] = edge(vertex(kVoiCorner, 0), x);
    x->Edge[1] = shortEdge;
    x->Edge[3] = edge(x, z);
    z->Edge[0] = x->Edge[3];
    y->Edge[0] = shortEdge;
    y->Edge[1] = edge(vertex(kVoiCorner, 0), y);
    y->Edge[3] = edge(vertex(kVoiCorner, 0), y);

    EXPECT_TRUE(DetectBottlenecks(diagram));
    // Turned round, the edge leaves X with one way up, to Z, and gives Y its only one.
    EXPECT_EQ(shortEdge->Upper, x);
    EXPECT_EQ(shortEdge->Lower, y);
    // Turning an edge round is the repair working, not a fault to report.
    EXPECT_TRUE(log.window.Texts().empty());
}

// A plate round two chorded posts, as a roughing level round them gives it:
// the chords' vertices of near-equal clearance come out leading the wrong
// way, and the repair turns every one round in silence.
TEST(VoronoiBottlenecks, ChordedPostsLeadDownFromEveryVertexWithoutAWord)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    std::vector<Loop2> loops{Rectangle(-35, -25, 35, 25)};
    for (const double x : {-12.0, 12.0}) {
        Loop2 post;
        // Counting down makes the post run clockwise, as SPocket expects of an island.
        for (int k = 24; k > 0; --k) {
            const double a = 2 * std::numbers::pi * k / 24;
            post.push_back({x + 8 * std::cos(a), 8 * std::sin(a)});
        }
        loops.push_back(post);
    }
    const SPocket pocket(loops);
    VoiDiagram diagram = MakeDiagram();
    ASSERT_TRUE(pocket.Build(diagram)) << pocket.Describe();
    EXPECT_TRUE(log.window.Texts().empty());
    for (const VoiVertex& x : diagram.Vertices) {
        if (x.Type != kVoiOrdinary)
            continue;
        int down = 0;
        // Of the three edge slots of an ordinary vertex at least two must lead down; an edge whose
        // Split is 1 counts as down from either end.
        for (const int i : {0, 1, 3})
            down += x.Edge[i] && (x.Edge[i]->Upper == &x || x.Edge[i]->Split == 1) ? 1 : 0;
        EXPECT_GE(down, 2) << "vertex at " << x.X << ", " << x.Y;
    }
}

}  // namespace
