/*
 * Tests the evaluators for biarcs, lines, circles and curves on surfaces, and the helper that
 * lists whole-number breakpoints. Each test stores an entity with chosen geometry, creates its
 * evaluator and compares positions, derivatives and arc data with values worked out by hand or by
 * central differences. In a biarc or a curve on a surface one span covers one unit of parameter,
 * while a circle counts quarter turns, so many expected values can be read straight from the
 * nodes. Input that gives no curve has to be refused when the evaluator is created.
 */
#include "Kavrel/EvaKVCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Kavrel/EvaKVSurfaces.h"
#include "KVEvaluatorTestSupport.h"

namespace {
class EvaKVCurvesTest : public ::testing::Test, public CKVEvaluatorFixture
{
protected:
    // Stores the nodes with a range of one unit per span, so three nodes run from 0 to 2. The list
    // must not be empty: size() - 1 is unsigned and would wrap to a huge range.
    CEntityKey Biarc(const std::vector<KVBiarcNode>& nodes)
    {
        return Make<KVBiarc>(kTypeKVBiarc, [&](KVBiarc& b) {
            b.nodes = nodes;
            b.rangeStart1 = 0;
            b.rangeEnd1 = static_cast<double>(nodes.size() - 1);
        });
    }
};

constexpr double kPi = std::numbers::pi;
}  // namespace

TEST_F(EvaKVCurvesTest, StraightSpansRunAlongTheChord)
{
    // Two ways to get a straight span: no radius, or nodes so close that the radius of 5 is
    // disregarded.
    const struct
    {
        const char* name;
        KVBiarcNode first, second;
    } cases[] = {
        {"radius 0", {0, 0, 0, 0.3, 0}, {4, 3, 5, 0.1, 0}},
        {"nodes 0.001 apart", {0, 0, 5, 0, 1}, {0.001, 0, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto curve = CreateAs<EvaKVBiarc>(Biarc({c.first, c.second}));
        const Cxyz<double> chord{c.second.x - c.first.x, c.second.y - c.first.y, 0};
        // Halfway along the first case's chord from (0, 0) to (4, 3) is (2, 1.5). A span takes one
        // unit of parameter, so its derivative is the full chord (4, 3).
        ExpectNear(curve->Position(0.5), Cxyz<double>{c.first.x, c.first.y, 0} + chord * 0.5,
                   1e-12);
        ExpectNear(curve->Derivative(0.5, 1), chord, 1e-12);
        Cxyz<double> centre;
        bool clockwise = true;
        // Starts at 7 to show that GetArcData sets the count to 0 even when it returns false.
        std::int32_t count = 7;
        EXPECT_FALSE(curve->GetArcData(0.5, centre, clockwise, count));
        EXPECT_EQ(count, 0);
    }
}

TEST_F(EvaKVCurvesTest, DegenerateCurvesAreRefused)
{
    // A single node has no span.
    EXPECT_EQ(CreationFailure(Biarc({{0, 0, 1, 0, 0}})),
              "Bad input data. [exception thrown from Kavrel\\EvaKVBiarc, line 37.]");
    // Sets just the range and leaves the points at their defaults, so the line has no direction.
    const CEntityKey line = Make<KVLine>(kTypeKVLine, [](KVLine& l) { l.rangeEnd1 = 1; });
    EXPECT_EQ(CreationFailure(line),
              "Bad input data. [exception thrown from Kavrel\\EvaKVLine, line 33.]");
    // All three corners coincide, so the plane has no extent in either direction.
    const CEntityKey plane = Make<KVPlane>(kTypeKVPlane, [](KVPlane& p) {
        p.rangeEnd1 = p.rangeEnd2 = 1;
        p.A = p.B = p.C = {1, 1, 1};
    });
    EXPECT_EQ(CreationFailure(plane),
              "Bad input data. [exception thrown from Kavrel\\EvaKVPlane, line 33.]");
    // The evaluator is constructed directly on a point entity, to reach the type check in its
    // constructor.
    const CEntityKey wrong = Make<KVPoint>(kTypeKVPoint, [](KVPoint&) {});
    CEntityKey noWorkPlane = kNoEntity;
    EXPECT_EQ(
        FailureText([&] { EvaKVLine(Database(), wrong, noWorkPlane, 0, kNoEntity); }),
        "Entity wrong type in evaluator. [exception thrown from Kavrel\\EvaKVLine, line 24.]");
}

// Derivatives agree with the positions on every kind of span; the two-arc
// span's derivative is the true one, twice its arcs' r psi.
TEST_F(EvaKVCurvesTest, DerivativesMatchCentralDifferences)
{
    const struct
    {
        const char* name;
        std::vector<KVBiarcNode> nodes;
    } cases[] = {
        {"straight", {{0, 0, 0, 0, 0}, {3, 4, 0, 0, 0}}},
        {"minor arc", {{0, 0, 10, 0, 1}, {6, 0, 0, 0, 0}}},
        {"major arc", {{0, 0, -4, 0, 2}, {6, 0, 0, 0, 0}}},
        {"two arcs", {{0, 0, 5, 0, 0}, {8, 2, -5, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto curve = CreateAs<EvaKVBiarc>(Biarc(c.nodes));
        // 0.5 is left out because the two-arc span changes arcs there, and a central difference
        // would mix both sides.
        for (const double t : {0.1, 0.3, 0.45, 0.55, 0.8, 0.95}) {
            SCOPED_TRACE(t);
            ExpectNear(curve->Derivative(t, 1), CentralDifference(*curve, t), 1e-5);
        }
        // Each span ends on its end node.
        ExpectNear(curve->Position(1), Cxyz<double>{c.nodes[1].x, c.nodes[1].y, 0}, 1e-9);
    }
}

TEST_F(EvaKVCurvesTest, ArcCountsOfSingleAndTwoArcSpans)
{
    // A half circle of radius 3: two quarter turns at the start.
    const auto half = CreateAs<EvaKVBiarc>(Biarc({{0, 0, 3, 0, 1}, {6, 0, 0, 0, 0}}));
    Cxyz<double> centre;
    bool clockwise = true;
    std::int32_t count = 0;
    EXPECT_TRUE(half->GetArcData(0, centre, clockwise, count));
    EXPECT_EQ(count, 2);
    ExpectNear(centre, {3, 0, 0}, 1e-9);
    EXPECT_FALSE(clockwise);
    EXPECT_TRUE(half->GetArcData(0.5, centre, clockwise, count));
    EXPECT_EQ(count, 1);

    // Radii of opposite sign give an S shape. From the start both arcs lie ahead, so the count is
    // 2; at 0.7 the second arc is under way, the count is 1 and the sense has turned clockwise.
    const auto two = CreateAs<EvaKVBiarc>(Biarc({{0, 0, 5, 0, 0}, {8, 2, -5, 0, 0}}));
    const SKVBiarcSpan& span = two->SpanAt(0.2);
    ASSERT_EQ(span.kind, SKVBiarcSpan::kTwoArcs);
    EXPECT_TRUE(two->GetArcData(0, centre, clockwise, count));
    EXPECT_EQ(count, 2);
    ExpectNear(centre, {0, 5, 0}, 1e-9);
    EXPECT_TRUE(two->GetArcData(0.7, centre, clockwise, count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(clockwise);
}

TEST_F(EvaKVCurvesTest, NegativeParametersStayOnTheFirstSpan)
{
    const auto curve = CreateAs<EvaKVBiarc>(Biarc({{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));
    // The first span is extended backwards and not clamped: half a unit before (0, 0) on a chord
    // of 2 is x = -1.
    ExpectNear(curve->Position(-0.5), {-1, 0, 0}, 1e-12);
}

TEST_F(EvaKVCurvesTest, CircleRangeRunsForwardByWholeTurns)
{
    const CEntityKey key = Make<KVCircle>(kTypeKVCircle, [](KVCircle& c) {
        c.A = {1, 2, 0};
        c.B = {1, 2, 1};
        c.C = {3, 2, 1};
        c.D = {0, 0, 1};
        // The end lies before the start, so the evaluator adds one whole turn of 4 quarters: 3 to
        // 1 becomes 3 to 5.
        c.rangeStart2 = 3;
        c.rangeEnd2 = 1;
    });
    const auto circle = CreateAs<EvaKVCircle>(key);
    EXPECT_EQ(circle->GetStart(), 3.0);
    EXPECT_EQ(circle->GetEnd(), 5.0);
    // Quarter turns: at 0 the radius points along C - B, at 1 a quarter on.
    ExpectNear(circle->Position(0), {3, 2, 0}, 1e-12);
    // The centre is (1, 2, 0) and the radius vector C - B = (2, 0, 0). A quarter turn about z
    // makes it (0, 2, 0), which gives (1, 4, 0). Parameter 5 is one full turn further and has to
    // give the same point.
    ExpectNear(circle->Position(1), {1, 4, 0}, 1e-12);
    ExpectNear(circle->Position(5), circle->Position(1), 1e-12);
    ExpectNear(circle->Derivative(0.5, 1), CentralDifference(*circle, 0.5), 1e-6);
    TArray<double> breaks;
    circle->GetBreakpoints(breaks);
    EXPECT_EQ(std::vector<double>(breaks.begin(), breaks.end()), (std::vector<double>{3, 4, 5}));
    Cxyz<double> centre;
    bool clockwise = true;
    std::int32_t count = 0;
    EXPECT_TRUE(circle->GetArcData(3.5, centre, clockwise, count));
    EXPECT_FALSE(clockwise);
    // A tilted circle still reports its centre and sense, not an arc.
    const CEntityKey tilted = Make<KVCircle>(kTypeKVCircle, [](KVCircle& c) {
        c.B = {0, 1, 1};
        c.C = {1, 1, 1};
        c.D = {0, 1, 1};
        c.rangeEnd2 = 4;
    });
    EXPECT_FALSE(CreateAs<EvaKVCircle>(tilted)->GetArcData(0, centre, clockwise, count));
    ExpectNear(centre, {0, 0, 0}, 0);
    EXPECT_FALSE(clockwise);
}

TEST_F(EvaKVCurvesTest, PCurveDerivativeSideAtWholeParameters)
{
    const CEntityKey plane = Make<KVPlane>(kTypeKVPlane, [](KVPlane& p) {
        p.B = {10, 0, 0};
        p.C = {10, 10, 0};
        p.rangeEnd1 = p.rangeEnd2 = 1;
    });
    const CEntityKey key = Make<KVPCurve>(kTypeKVPCurve, [&](KVPCurve& c) {
        c.surfaceKey = plane;
        c.points = {{0, 0}, {0.5, 0}, {0.5, 0.5}};
    });
    const auto curve = CreateAs<EvaKVPCurve>(key);
    EXPECT_EQ(curve->GetEnd(), 2.0);
    // At the shared point 1 the side decides: -1 takes the segment before it, (0.5, 0), and +1 the
    // one after it, (0, 0.5). At the end, 2, nothing follows, so +1 also gets the last segment.
    ExpectNear(curve->ParameterSpaceDerivative(1, -1), {0.5, 0, 0}, 0);
    ExpectNear(curve->ParameterSpaceDerivative(1, 1), {0, 0.5, 0}, 0);
    ExpectNear(curve->ParameterSpaceDerivative(2, 1), {0, 0.5, 0}, 0);
    // 1.5 is halfway up the second segment, at (0.5, 0.25), and the plane is 10 units wide each
    // way.
    ExpectNear(curve->Position(1.5), {5, 2.5, 0}, 1e-12);
    ExpectNear(curve->Derivative(0.5, 1), {5, 0, 0}, 1e-12);
    // Outside the surface's range the point is clamped.
    const CEntityKey outside = Make<KVPCurve>(kTypeKVPCurve, [&](KVPCurve& c) {
        c.surfaceKey = plane;
        c.points = {{0, 0}, {2, 0}};
    });
    ExpectNear(CreateAs<EvaKVPCurve>(outside)->Position(1), {10, 0, 0}, 1e-12);
    // Without a surface key there is nothing to map the points through.
    const CEntityKey lonely = Make<KVPCurve>(kTypeKVPCurve, [&](KVPCurve& c) {
        c.points = {{0, 0}, {2, 0}};
    });
    EXPECT_EQ(CreationFailure(lonely),
              "Bad input data. [exception thrown from Kavrel\\EvaKVPCurve, line 35.]");
}

// Ranges come from the file as any float; the whole steps stop where they
// would fill memory or never end.
TEST(KVUnitSteps, WholeNumbersInsideOrOnlyTheEnds)
{
    // Near 1e20 neighbouring doubles are 16384 apart, so adding 1 changes nothing and a loop of
    // unit steps would not advance. The distance of about 1e5 is small enough to pass the limit on
    // the number of steps, so this case needs a check of its own.
    const double huge = 1e20;
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // An empty expected list stands for the long case, which is checked by size and last value.
    // 100,000 steps are still listed, making 100,001 entries with both ends; one step more leaves
    // just the two ends.
    const struct
    {
        const char* name;
        double start, end;
        std::vector<double> expected;
    } cases[] = {
        {"fractional ends", 0.5, 3.25, {0.5, 1, 2, 3, 3.25}},
        {"whole ends", 0, 2, {0, 1, 2}},
        {"empty", 1, 1, {1, 1}},
        {"100,000 steps", 0, 100000, {}},
        {"too many steps", 0, 100001, {0, 100001}},
        {"past 2^52", huge, huge + 1e5, {huge, huge + 1e5}},
        {"not a number", 0, nan, {0, nan}},
        {"infinite", -inf, 0, {-inf, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<double> list;
        const std::int64_t count = KVUnitStepBreakpoints(list, c.start, c.end);
        ASSERT_EQ(count, static_cast<std::int64_t>(list.size()));
        if (c.expected.empty()) {
            EXPECT_EQ(list.size(), 100001u);
            EXPECT_EQ(list.back(), 100000);
            continue;
        }
        ASSERT_EQ(list.size(), c.expected.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // NaN is unequal to itself, so it needs its own test.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(list[i]));
            else
                EXPECT_EQ(list[i], c.expected[i]);
        }
    }
}
