/*
 * Carries pockets from their first diagram through region labelling to the offset diagram, then
 * places position loops on it and turns each loop into a pass of lines and arcs caught by a
 * recording sink. Each stage needs the one before it: regions are labelled before the offset
 * diagram is built, and records are computed before curves are made from them. Most expected
 * values come from one equilateral triangle, where loops, corners and the peak have simple closed
 * forms. The edge, boundary element and corner classes are also tested on hand-set values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Geometry/ArcSpan2D.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Voronoi/CornerRound.h"
#include "Voronoi/XoiTestSupport.h"

namespace {

// The region offset every pocket here is labelled at.
constexpr double kOffset = 1;
constexpr double kPrecision = 1e-3;  // well above the reach tolerance

// An equilateral triangle whose offset region has inradius 10.
const Loop2 kTriangle = RegularPolygon({0, 0}, 10 + kOffset, 3);

std::vector<double> Clearances(const PositionOffsets& records)
{
    std::vector<double> out;
    for (const PositionOffset& r : records)
        out.push_back(r.Clearance);
    return out;
}

// Copies the index lists into plain vectors, so that a test can compare them with a literal.
std::vector<std::vector<std::int32_t>> Outers(const PositionOffsets& records)
{
    std::vector<std::vector<std::int32_t>> out;
    for (const PositionOffset& r : records)
        out.emplace_back(r.Outer.begin(), r.Outer.end());
    return out;
}

// Distance of p from the nearest side of the triangle's offset region
// shrunk by g: 0 on that loop.
double TriangleLoopDistance(const Cxy<double>& p, double g)
{
    double worst = -1e300;
    for (int i = 0; i < 3; ++i) {
        // The outward normals of the three sides, at 150, 270 and 30 degrees. Each side lies 10 -
        // g from the centre, so the largest signed distance is 0 on the loop, negative inside and
        // positive outside. The top corner (0, 20) gives 0 from two sides and -30 from the third.
        const double a = std::numbers::pi / 2 + std::numbers::pi / 3 + 2 * std::numbers::pi * i / 3;
        worst = std::max(worst, p.x * std::cos(a) + p.y * std::sin(a) - (10 - g));
    }
    return worst;
}

TEST(XoiDiagram, TriangleHasOneLoopUnderItsIncentre)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    const XoiDiagram& d = *p.diagram;
    ASSERT_EQ(d.LoopSeeds.size(), 1u);
    EXPECT_EQ(d.Corners.size(), 3u);
    EXPECT_EQ(d.Edges.size(), 3u);
    ASSERT_EQ(d.Peaks.size(), 1u);
    EXPECT_EQ(d.LoopSeeds[0]->Parent, &d.Peaks[0]);
    EXPECT_EQ(d.Peaks[0].Child, d.LoopSeeds[0]);
    // Clearance counts from the offset region, not from the pocket wall: 11 - 1 = 10.
    EXPECT_NEAR(d.Peaks[0].Clearance, 10, 1e-6);
    EXPECT_NEAR(d.PeakPoint[0], 0, 1e-6);
    EXPECT_NEAR(d.PeakPoint[1], 0, 1e-6);
    // Corners lie on the region's own boundary, the loop at clearance 0.
    for (const XoiVertex& c : d.Corners) {
        EXPECT_EQ(c.Kind, kXoiCorner);
        EXPECT_NEAR(TriangleLoopDistance(c.Position(), 0), 0, 1e-6);
    }
    // The three sides meet at the single peak, so it tops each of them.
    for (const XoiBEdge& b : d.BEdges)
        EXPECT_EQ(b.Top, &d.Peaks[0]);
}

TEST(ComputePositionOffsets, TriangleLoopsStepByTheStepover)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    PositionOffsets records;
    ComputePositionOffsets(*p.diagram, records, 2, 2, 0, 2, 2, 0, 0);
    const std::vector<double> got = Clearances(records);
    // The step of 3 fits a reach of 2 on both sides. A band 2 wide inside one loop ends in a
    // triangle whose corner lies 4 up the bisector, since distance there is twice the clearance
    // gained. A disc of radius 2 on the next loop's corner can sit 2 further up, at 6, which is a
    // clearance of 3. A fifth loop at 12 would lie beyond the peak at 10.
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], 3.0 * i, kPrecision);
    // Outer holds indices into the records: each loop names the one just outside it, and the
    // boundary loop names none.
    EXPECT_EQ(Outers(records), (std::vector<std::vector<std::int32_t>>{{}, {0}, {1}, {2}}));
    for (const PositionOffset& r : records) {
        EXPECT_EQ(r.Lower, p.diagram->LoopSeeds[0]);
        EXPECT_EQ(r.Upper, &p.diagram->Peaks[0]);
    }

    PositionOffsets still;
    // With 0 for the later steps only the boundary loop is placed. The last argument comes back as
    // that record's Limit.
    ComputePositionOffsets(*p.diagram, still, 2, 2, 0, 0, 0, 0, 0.25);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].Clearance, 0);
    EXPECT_EQ(still[0].Limit, 0.25);
    EXPECT_TRUE(still[0].Outer.empty());
}

TEST(ComputePositionOffsets, LaterStepEqualToItsMarginExhaustsTheBudget)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    PositionOffsets records;
    // The records are filled in place, so the loops placed before the throw can still be counted.
    // The budget is what ends the placing once the steps stop making progress.
    EXPECT_EQ(
        FailureText([&] { ComputePositionOffsets(*p.diagram, records, 2, 2, 0, 2, 2, 2, 0); }),
        "Generic algorithm failure. [exception thrown from voronoi\\xoipositionoffsets, "
        "line 231.]");
    // The boundary loop and the one loop placed before the budget ran out.
    EXPECT_EQ(records.size(), 2u);
}

TEST(MakeCyclicRaceCurve, SharpLoopsCloseOnTheOffsetTriangle)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    PositionOffsets records;
    ComputePositionOffsets(*p.diagram, records, 2, 2, 0, 2, 2, 0, 0);
    CRecordingSink sink;
    for (const PositionOffset& r : records)
        MakeCyclicRaceCurve(*p.diagram, sink, r, 0, -1, 0, 0, 32, true);
    ASSERT_EQ(sink.passes.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& moves = sink.passes[i].moves;
        EXPECT_TRUE(sink.passes[i].finished);
        // A start, two further corners and the return to the start.
        ASSERT_EQ(moves.size(), 4u);
        for (const auto& m : moves) {
            EXPECT_NE(m.kind, 'a');
            EXPECT_NEAR(TriangleLoopDistance(m.point, records[i].Clearance), 0, 1e-6);
            // A corner of the triangle: twice the inradius from the incentre.
            EXPECT_NEAR(Length(m.point), 2 * (10 - records[i].Clearance), 1e-6);
        }
        // Compared exactly: the last move must repeat the start point itself, not merely come near
        // it.
        EXPECT_EQ(moves.back().point.x, moves.front().point.x);
        EXPECT_EQ(moves.back().point.y, moves.front().point.y);
    }
}

// Follows a pass and checks each arc is tangent to the move before it and
// the pass ends where it began.
void ExpectSmoothClosedPass(const CRecordingSink::SPass& pass, double maxRadius)
{
    const auto& moves = pass.moves;
    // A failed ASSERT leaves only this helper, and the calling test goes on. It stands here
    // because front() and back() need moves to read.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_NEAR(Length(moves.back().point - moves.front().point), 0, 1e-9);
    for (std::size_t k = 1; k < moves.size(); ++k) {
        const auto& m = moves[k];
        if (m.kind != 'a')
            continue;
        EXPECT_LE(m.radius, maxRadius + 1e-9);
        const Cxy<double> from = moves[k - 1].point;
        // Both ends of the arc must lie on its circle; the previous move's point is where the arc
        // begins.
        EXPECT_NEAR(Length(from - m.centre), m.radius, 1e-6);
        EXPECT_NEAR(Length(m.point - m.centre), m.radius, 1e-6);
        // A tangent line is square to the radius at the point where the arc starts, so the dot
        // product is 0. Dividing by the line's length leaves the error as a distance. The line's
        // own start is two moves back, hence k >= 2.
        if (k >= 2 && moves[k - 1].kind == 'l') {
            const Cxy<double> along = from - moves[k - 2].point;
            EXPECT_NEAR(Dot(along, from - m.centre) / Length(along), 0, 1e-6);
        }
    }
}

TEST(MakeCyclicRaceCurve, SmoothedCornersAreArcsWithinTheMaximumRadius)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    PositionOffsets records;
    ComputePositionOffsets(*p.diagram, records, 2, 2, 0.5, 2, 2, 0.5, 0.5);
    ASSERT_GE(records.size(), 3u);
    constexpr double kMaxRadius = 0.8;
    CRecordingSink sink;
    // Only the boundary loop gets the radius cap; -1 leaves the others uncapped, which is why the
    // check below allows them 1e9.
    for (std::size_t i = 0; i < records.size(); ++i)
        MakeCyclicRaceCurve(*p.diagram, sink, records[i], 0, i == 0 ? kMaxRadius : -1, 0, 0,
                            i == 0 ? 30 : 32, true);
    for (std::size_t i = 0; i < sink.passes.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& moves = sink.passes[i].moves;
        ExpectSmoothClosedPass(sink.passes[i], i == 0 ? kMaxRadius : 1e9);
        const auto arcs =
            std::count_if(moves.begin(), moves.end(), [](const auto& m) { return m.kind == 'a'; });
        // One arc for each corner of the triangle.
        EXPECT_EQ(arcs, 3);
        // Arcs begin and end where they touch the sides, so smoothing leaves each recorded point
        // on the loop.
        for (const auto& m : moves)
            EXPECT_NEAR(TriangleLoopDistance(m.point, records[i].Clearance), 0, 1e-6);
    }
    // The boundary loop's corners reach only the corner tolerance up.
    for (const auto& m : sink.passes[0].moves) {
        // The radius equals the clearance climbed at the corner. The boundary's limit of 0.5 is
        // below the cap of 0.8, so the limit decides.
        if (m.kind == 'a') {
            EXPECT_NEAR(m.radius, 0.5, 1e-6);
        }
    }

    // Arcs below the smallest worth writing become sharp corners again.
    CRecordingSink sharp;
    // No arc in a triangle of inradius 10 reaches a radius of 100, so all three corners turn sharp
    // and the pass has four moves, as in the sharp test.
    MakeCyclicRaceCurve(*p.diagram, sharp, records[1], 0, -1, 100, 0, 32, true);
    ASSERT_EQ(sharp.passes.size(), 1u);
    for (const auto& m : sharp.passes[0].moves)
        EXPECT_NE(m.kind, 'a');
    EXPECT_EQ(sharp.passes[0].moves.size(), 4u);
}

TEST(MakeCyclicRaceCurve, CornerBetweenMarkedAndUnmarkedSitesIsSplit)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    // Each side of the triangle touches two corners, so marking one side leaves a single corner
    // between two unmarked sites.
    p.diagram->BEdges[0].Marked = true;
    PositionOffsets records;
    ComputePositionOffsets(*p.diagram, records, 2, 2, 0.5, 2, 2, 0.5, 0.5);
    CRecordingSink sink;
    MakeCyclicRaceCurve(*p.diagram, sink, records[1], 0, -1, 0, 0, 32, false);
    const auto& moves = sink.passes.at(0).moves;
    ExpectSmoothClosedPass(sink.passes[0], 1e9);
    // Two of the three corners touch the marked site: each in two arcs.
    const auto arcs =
        std::count_if(moves.begin(), moves.end(), [](const auto& m) { return m.kind == 'a'; });
    // Two split corners give two arcs each and the third gives one: 2 + 2 + 1.
    EXPECT_EQ(arcs, 5);
    for (std::size_t k = 1; k + 1 < moves.size(); ++k) {
        if (moves[k].kind != 'a' || moves[k + 1].kind != 'a')
            continue;
        // Joins the two arcs into one, from the point before the first to the end of the second on
        // the first one's circle, and asks where the split falls. Staying within 0.1 to 0.9 keeps
        // either part from shrinking to a sliver.
        const ArcSpan2D arc{
            moves[k].centre.x,    moves[k].centre.y,    moves[k].radius,      moves[k - 1].point.x,
            moves[k - 1].point.y, moves[k + 1].point.x, moves[k + 1].point.y, true};
        const double t = arc.ParameterOfPoint(moves[k].point);
        EXPECT_GE(t, 0.1 - 1e-9);
        EXPECT_LE(t, 0.9 + 1e-9);
    }
    // The flags say whether the point touches an unmarked site.
    EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [](const auto& m) { return !m.flag; }));
}

TEST(CornerRound, CornersMoveOnlyUpAndWithinTheMaximumRadius)
{
    SOffsetPocket p({kTriangle}, kOffset);
    ASSERT_TRUE(p.built);
    const XoiEdge& e = p.diagram->Edges[0];
    CornerRound c(&e, 0, 3);
    EXPECT_EQ(c.Radius, 0);
    // The radius is the climb from the loop's clearance to the centre's: 5 - 3 = 2.
    c.SetClearance(3, 5, -1);
    EXPECT_EQ(c.Clearance, 5);
    EXPECT_EQ(c.Radius, 2);
    // A target below the present clearance of 5 is ignored, so the order of calls cannot lower a
    // corner.
    c.SetClearance(3, 4, -1);
    EXPECT_EQ(c.Clearance, 5);
    // The tangent points are one radius from the centre and still on the loop at clearance 3.
    for (const Cxy<double>& t : {c.LeftTangent, c.RightTangent}) {
        EXPECT_NEAR(Length(t - c.Centre), 2, 1e-9);
        // The triangle's points are stored as float.
        EXPECT_NEAR(TriangleLoopDistance(t, 3), 0, 1e-6);
    }
    CornerRound capped(&e, 0, 3);
    // A maximum radius of 1 stops the climb at 3 + 1 = 4, although 8 is asked for.
    capped.SetClearance(3, 8, 1);
    EXPECT_EQ(capped.Clearance, 4);
    // Up to the peak the edge ends at: its End's own position.
    CornerRound top(&e, 0, 3);
    // Exact equality holds only if the centre is copied from the end vertex; evaluating the edge
    // there could round.
    top.SetClearance(3, e.End->Clearance, -1);
    EXPECT_EQ(top.Centre.x, e.End->X);
    EXPECT_EQ(top.Centre.y, e.End->Y);
}

TEST(XoiDiagram, OffCentreIslandJoinsItsTwoLoopsAtTheNarrowestGap)
{
    // Gaps of 10 on the left, 15 above and below and 20 on the right.
    SOffsetPocket p({Rectangle(0, 0, 40, 40), Rectangle(10, 15, 20, 25, true)}, kOffset);
    ASSERT_TRUE(p.built);
    const XoiDiagram& d = *p.diagram;
    ASSERT_EQ(d.LoopSeeds.size(), 2u);
    const XoiVertex* join = d.LoopSeeds[0]->Parent;
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->Kind, kXoiBottleneck);
    EXPECT_EQ(d.LoopSeeds[1]->Parent, join);
    // Half the narrowest gap of 10 is 5, less the offset of 1. Both boundary loops meet there and
    // go on as one, so there is a single parent.
    EXPECT_NEAR(join->Clearance, 5 - kOffset, 1e-6);
    EXPECT_EQ(join->Parent2, nullptr);
    // Compared as sets because the order of the two children is not fixed.
    EXPECT_EQ((std::set<const XoiVertex*>{join->Child, join->Child2}),
              (std::set<const XoiVertex*>{d.LoopSeeds[0], d.LoopSeeds[1]}));

    PositionOffsets records;
    ComputePositionOffsets(d, records, 1, 1, 0, 1, 1, 0, 0);
    // The last loop of each seed's branch, and the first loop above the join.
    std::int32_t last[2] = {-1, -1};
    const PositionOffset* above = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Later records overwrite earlier ones, which leaves the highest loop of each branch,
        // given that a branch's records come in climbing order.
        for (int s = 0; s < 2; ++s)
            if (records[i].Lower == d.LoopSeeds[s])
                last[s] = static_cast<std::int32_t>(i);
        if (!above && records[i].Lower == join)
            above = &records[i];
    }
    ASSERT_NE(above, nullptr);
    EXPECT_EQ((std::set<std::int32_t>(above->Outer.begin(), above->Outer.end())),
              (std::set<std::int32_t>{last[0], last[1]}));
    // A set hides repeats, so the count is checked as well.
    EXPECT_EQ(above->Outer.size(), 2u);
    CRecordingSink sink;
    for (const PositionOffset& r : records)
        MakeCyclicRaceCurve(d, sink, r, 0, -1, 0, 0, 32, true);
    EXPECT_EQ(sink.passes.size(), records.size());
    for (const auto& pass : sink.passes)
        EXPECT_NEAR(Length(pass.moves.back().point - pass.moves.front().point), 0, 1e-9);
}

TEST(XoiDiagram, DumbbellNeckHasBothLobesAsParents)
{
    const Loop2 dumbbell{{0, 0},   {20, 0},  {20, 8},  {30, 8},  {30, 0},  {50, 0},
                         {50, 20}, {30, 20}, {30, 12}, {20, 12}, {20, 20}, {0, 20}};
    SOffsetPocket p({dumbbell}, kOffset);
    ASSERT_TRUE(p.built);
    const XoiDiagram& d = *p.diagram;
    ASSERT_EQ(d.LoopSeeds.size(), 1u);
    const XoiVertex* neck = nullptr;
    // The neck is 4 high, so its half height of 2 less the offset gives a clearance of 1. The
    // bounds on X keep out a bottleneck in either lobe.
    for (const XoiVertex& b : d.Bottlenecks)
        if (std::fabs(b.Clearance - (2 - kOffset)) < 1e-6 && b.X > 20 && b.X < 30)
            neck = &b;
    ASSERT_NE(neck, nullptr);
    EXPECT_NE(neck->Parent, nullptr);
    // The reverse of the island case: one loop comes in from below and two ways lead up, so there
    // is a second parent but no second child.
    EXPECT_NE(neck->Parent2, nullptr);
    EXPECT_NE(neck->Parent, neck->Parent2);
    EXPECT_EQ(neck->Child2, nullptr);
    PositionOffsets records;
    ComputePositionOffsets(d, records, 1, 1, 0, 1, 1, 0, 0);
    // A splitting neck climbs to both lobes, whose first loops share their
    // outer loops.
    std::vector<const PositionOffset*> firsts;
    for (const XoiVertex* lobe : {neck->Parent, neck->Parent2})
        for (const PositionOffset& r : records)
            if (r.Lower == neck && r.Upper == lobe) {
                // Only the first loop towards each lobe is taken. Later loops in a lobe have their
                // own predecessor as outer loop and would not match.
                firsts.push_back(&r);
                break;
            }
    ASSERT_EQ(firsts.size(), 2u);
    EXPECT_EQ(firsts[0]->Outer, firsts[1]->Outer);
}

TEST(XoiDiagram, VertexWithoutAPlaceIsAnAlgorithmFailure)
{
    const SPocket pocket({kTriangle});
    VoiDiagram voronoi = MakeDiagram();
    ASSERT_TRUE(pocket.Build(voronoi));
    LabelOffsetRegions(voronoi, kOffset);
    // The peaks are retyped only after labelling, so the labelling still works on the diagram as
    // built and the failure comes from BuildXoiDiagram.
    for (VoiVertex& v : voronoi.Vertices)
        if (v.Type == kVoiPeak)
            v.Type = kVoiJunction;
    XoiDiagram d(1e-6, 1e-4, 0.5);
    EXPECT_EQ(FailureText([&] { BuildXoiDiagram(d, voronoi, 0, kOffset); }),
              "Generic algorithm failure. [exception thrown from Voronoi\\xoiDiagram, line 118.]");
}

// Two vertices and a pair of sites, for the edge operations on their own.
struct SEdgeFixture
{
    // Gives an edge from x = 0 at clearance 1 to x = 4 at clearance 3, so x is 2 (c - 1). The edge
    // points at members of the same fixture, so a copy would still refer to the original's
    // vertices and sites.
    SEdgeFixture()
    {
        lower.Clearance = 1;
        upper.Clearance = 3;
        lower.X = 0;
        upper.X = 4;
        edge.Start = &lower;
        edge.End = &upper;
        edge.Left = &left;
        edge.Right = &right;
    }

    XoiVertex lower, upper;
    XoiBEdge left, right;
    XoiEdge edge;
};

TEST(XoiEdge, EvalOfStraightAndCurvedEdges)
{
    SEdgeFixture f;
    f.edge.Kind = kXoiStraight;
    EXPECT_EQ(f.edge.Eval(1).x, 0);
    EXPECT_EQ(f.edge.Eval(2).x, 2);
    EXPECT_EQ(f.edge.Eval(5).x, 8);  // extrapolated, not clamped
    // Level ends leave no slope to interpolate on, so any clearance gives the start point instead
    // of a division by 0.
    f.upper.Clearance = 1;
    EXPECT_EQ(f.edge.Eval(7).x, 0);

    // Two point sites 4 apart meet at clearance 2; below it, the foot point.
    f.edge.Kind = kXoiCurvedPlus;
    f.left = {};
    f.right = {};
    f.left.IsCircle = f.right.IsCircle = true;
    f.right.X = 4;
    const Cxy<double> foot = f.edge.Eval(1);
    EXPECT_EQ(foot.x, 2);
    EXPECT_EQ(foot.y, 0);
    // A point 2.5 from both (0, 0) and (4, 0) has x = 2 and y = sqrt(6.25 - 4) = 1.5. The edge
    // kind picks the sign of y.
    EXPECT_NEAR(f.edge.Eval(2.5).y, 1.5, 1e-12);
    f.edge.Kind = kXoiCurvedMinus;
    EXPECT_NEAR(f.edge.Eval(2.5).y, -1.5, 1e-12);
    // A line y = 0 (normal up) and a point at (0, 4): the parabola's vertex
    // at clearance 2 is its foot.
    f.left = {};
    // For a line, X and Y hold its normal, while for a circle they hold its centre. Resetting the
    // site first also clears its circle flag.
    f.left.Y = 1;
    f.right.Y = 4;
    f.right.X = 0;
    const Cxy<double> vertex = f.edge.Eval(2);
    EXPECT_NEAR(vertex.x, 0, 1e-12);
    EXPECT_NEAR(vertex.y, 2, 1e-12);

    for (std::int32_t kind : {kXoiParallelLines, kXoiParallelArcs, kXoiOther}) {
        f.edge.Kind = kind;
        EXPECT_EQ(FailureText([&] { f.edge.Eval(1); }),
                  "Generic algorithm failure. [exception thrown from Voronoi\\xoiEdge, line 212.]");
    }
}

TEST(XoiEdge, ReverseEvalAndItsFailures)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SEdgeFixture f;
    f.edge.Kind = kXoiStraight;
    // Distance from the origin is 2 (c - 1): 3 at clearance 2.5.
    EXPECT_NEAR(f.edge.ReverseEval({0, 0}, 3, 1, 3, 1e-9, -7), 2.5, 1e-8);
    f.edge.Kind = kXoiParallelLines;
    // Clearance does not vary between parallel lines, so there is nothing to search and the lower
    // bound comes back.
    EXPECT_EQ(f.edge.ReverseEval({0, 0}, 3, 1.25, 3, 1e-9, -7), 1.25);
    f.edge.Kind = kXoiStraight;
    // Never 30 away within the edge: the fallback, with a warning.
    EXPECT_EQ(f.edge.ReverseEval({0, 0}, 30, 1, 3, 1e-9, -7), -7);
    const std::vector<std::string> texts = log.window.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind at position 0 tests only the start of the text; whatever follows may vary.
    EXPECT_EQ(
        texts[0].rfind("warning: XoiEdge::ReverseEval : Failed. rmid 3 gives -26 returning -7", 0),
        0u)
        << texts[0];

    // Reach: the whole edge lies within the distance, so the bound.
    f.upper.Kind = kXoiPeak;
    EXPECT_EQ(f.edge.Reach(1, 9, 30, 1e-9), 9);
    // From clearance 1 a distance of 1 is covered when 2 (c - 1) = 1, at 1.5. In the line above
    // the whole edge is only 4 long, so 30 is never reached.
    EXPECT_NEAR(f.edge.Reach(1, 9, 1, 1e-9), 1.5, 1e-8);
}

TEST(XoiEdge, FlippedEdgeEvaluatesWithAWarning)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SEdgeFixture f;
    f.edge.Kind = kXoiStraight;
    // The clearances now fall from 3 to 1 while x still runs from 0 to 4. Clearance 2 stays
    // halfway, so the answer holds and only the warning is new.
    std::swap(f.lower.Clearance, f.upper.Clearance);
    EXPECT_EQ(f.edge.Eval(2).x, 2);
    const std::vector<std::string> texts = log.window.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("warning: Evalutaion on flipped edge at 2", 0), 0u) << texts[0];
}

TEST(XoiBEdge, ParametersOnCirclesAndLines)
{
    // A quarter of a circle of radius 2 about the origin, clockwise from
    // (0, 2) to (2, 0), as the offset of a pocket's convex corner runs.
    XoiVertex s, e;
    s.Y = 2;
    e.X = 2;
    XoiBEdge circle;
    circle.IsCircle = true;
    circle.Radius = 2;
    circle.StartCorner = &s;
    circle.EndCorner = &e;
    // Only the direction from the centre counts, so (0, 3) gives 0 though it lies off the circle.
    // The centre itself has no direction and also gives 0.
    EXPECT_EQ(circle.Parameter({0, 3}), 0);
    EXPECT_EQ(circle.Parameter({2, 0}), 1);
    EXPECT_NEAR(circle.Parameter({1, 1}), 0.5, 1e-12);
    EXPECT_EQ(circle.Parameter({0, 0}), 0);
    // One unit outside a radius of 2, at half the quarter turn: 3 from the origin at 45 degrees.
    const Cxy<double> mid = circle.OffsetPoint(1, 0.5);
    EXPECT_NEAR(mid.x, 3 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(mid.y, 3 / std::sqrt(2.0), 1e-12);
    circle.Radius = -2;
    EXPECT_EQ(circle.Parameter({1, 1}), -1);

    XoiBEdge line;
    // The normal points up and is used as set, not worked out from the corners. A quarter of the
    // way from (0, 2) to (2, 0) is (0.5, 1.5), and 0.5 along the normal makes it (0.5, 2).
    line.Y = 1;
    line.StartCorner = &s;
    line.EndCorner = &e;
    EXPECT_NEAR(line.Parameter({1, 1}), 0.5, 1e-12);
    const Cxy<double> q = line.OffsetPoint(0.5, 0.25);
    EXPECT_NEAR(q.x, 0.5, 1e-12);
    EXPECT_NEAR(q.y, 2, 1e-12);
}

}  // namespace

namespace {

// A rectangle whose sides wobble by a small wave, with round islands.
std::vector<Loop2> WavyPocketWithIslands()
{
    Loop2 outer;
    constexpr int kSpans = 400;
    constexpr double kWidth = 60, kHeight = 30;
    const double perimeter = 2 * (kWidth + kHeight);
    for (int i = 0; i < kSpans; ++i) {
        double s = perimeter * i / kSpans;
        // Each side holds a whole number of waves, 8 or 4, so the wave is 0 at the corners and the
        // sides meet. It is worked out first because the tests below reduce s.
        const double wave = 0.8 * std::sin(2 * std::numbers::pi * s / 7.5);
        // Each failed test takes its side's length off s: 95 becomes 35, then 5, which lies on the
        // top side at x = 55. The walk runs anticlockwise, and a positive wave pushes outwards on
        // all four sides.
        if (s < kWidth)
            outer.push_back({s, -wave});
        else if ((s -= kWidth) < kHeight)
            outer.push_back({kWidth + wave, s});
        else if ((s -= kHeight) < kWidth)
            outer.push_back({kWidth - s, kHeight + wave});
        else
            outer.push_back({-wave, kHeight - (s - kWidth)});
    }
    std::vector<Loop2> loops{outer};
    for (const Cxy<double>& c : {Cxy<double>{15, 12}, Cxy<double>{38, 17}})
        loops.push_back(RegularPolygon(c, 4, 24, true));
    return loops;
}

TEST(MakeCyclicRaceCurve, EveryRegionOfAWavyPocketGivesClosedSmoothPasses)
{
    const SPocket pocket(WavyPocketWithIslands());
    VoiDiagram voronoi = MakeDiagram();
    ASSERT_TRUE(pocket.Build(voronoi));
    const int regions = LabelOffsetRegions(voronoi, kOffset);
    ASSERT_GE(regions, 1);
    for (int r = 0; r < regions; ++r) {
        SCOPED_TRACE(r);
        XoiDiagram d(1e-6, 1e-4, 0.5);
        BuildXoiDiagram(d, voronoi, r, kOffset);
        PositionOffsets records;
        ComputePositionOffsets(d, records, 1, 1, 0.2, 1, 1, 0.2, 0.2);
        // Enough records for a boundary loop and one further loop for each seed.
        EXPECT_GE(records.size(), d.LoopSeeds.size() * 2);
        // The edges the placing kept are those a fresh climb finds.
        for (const PositionOffset& rec : records) {
            // Records that carry no edges are skipped, as there is nothing to compare.
            if (!rec.Edges.empty()) {
                EXPECT_EQ(rec.Edges, LoopEdges(d, rec.Lower, rec.Upper, rec.Clearance));
            }
        }
        CRecordingSink sink;
        for (std::size_t i = 0; i < records.size(); ++i)
            MakeCyclicRaceCurve(d, sink, records[i], 0, i == 0 ? 1.0 : -1, 0, 0, 32, true);
        ASSERT_EQ(sink.passes.size(), records.size());
        for (const auto& pass : sink.passes) {
            EXPECT_TRUE(pass.finished);
            // Stops the test before front() and back() are read from a pass too short to enclose
            // anything.
            ASSERT_GE(pass.moves.size(), 3u);
            EXPECT_NEAR(Length(pass.moves.back().point - pass.moves.front().point), 0, 1e-9);
        }
    }
}

}  // namespace

namespace {

TEST(XoiDiagram, LevelBottlenecksAreOrderedByTheirIndex)
{
    XoiDiagram d(1e-6, 1e-4, 0.5);
    d.Bottlenecks.resize(3);
    d.Peaks.resize(1);
    for (XoiVertex& b : d.Bottlenecks)
        b.Clearance = 2;
    d.Bottlenecks[2].Clearance = 1;
    d.Peaks[0].Clearance = 2;
    EXPECT_TRUE(d.Precedes(&d.Bottlenecks[0], &d.Bottlenecks[1]));
    EXPECT_FALSE(d.Precedes(&d.Bottlenecks[1], &d.Bottlenecks[0]));
    // A vertex must not precede itself; sorting needs a strict order.
    EXPECT_FALSE(d.Precedes(&d.Bottlenecks[0], &d.Bottlenecks[0]));
    // Clearance comes first: the lower bottleneck precedes the others although its index is the
    // highest. The index only settles ties.
    EXPECT_TRUE(d.Precedes(&d.Bottlenecks[2], &d.Bottlenecks[0]));
    // A level peak comes after every bottleneck.
    EXPECT_TRUE(d.Precedes(&d.Bottlenecks[1], &d.Peaks[0]));
    EXPECT_FALSE(d.Precedes(&d.Peaks[0], &d.Bottlenecks[1]));
}

}  // namespace
