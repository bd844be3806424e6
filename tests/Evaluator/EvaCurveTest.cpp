/*
 * Checks how the curve evaluator samples a curve: against a chord, into a grid, for extents, and
 * what the plain interface answers by default. Each test writes line or arc entities into its own
 * SEvaluatorDatabase and wraps the key in an EvaTestCurve, whose sampled list holds the parameters
 * it was evaluated at. The tests compare that list, as well as the returned values, so a change in
 * sampling density or order shows up here.
 */
#include "Evaluator/EvaCurve.h"

#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"
#include "Geometry/GridC.h"
#include "Support/FailureText.h"

namespace {

TEST(EvaCurve, ChordTestSamplesByChordLength)
{
    struct Case
    {
        const char* name;
        double chord;
        // Expected parameters in the order they are tried. The span tested is 0 to 1, so fraction
        // and parameter are the same number.
        std::vector<double> fractions;
    };
    // The midpoint comes first in each row. A chord of 2 stops there, 2.5 goes on to the thirds
    // and 30 to the sevenths.
    const Case cases[] = {
        {"squared length exactly 1", 1.0, {0.5}},
        {"length 2", 2.0, {0.5}},
        {"length 2.5", 2.5, {0.5, 1.0 / 3, 2.0 / 3}},
        {"length 30", 30.0, {0.5, 1.0 / 7, 2.0 / 7, 3.0 / 7, 4.0 / 7, 5.0 / 7, 6.0 / 7}},
    };
    SEvaluatorDatabase db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey key = MakeLine(db.database, {0, 0, 0}, {c.chord, 0, 0});
        const auto line = GeometryEvaluatorAs<EvaTestCurve>(db.database, key);
        double t = -1;
        Cxyz<double> p;
        // Since no sample deviates, the test cannot stop early and the whole sampling sequence
        // gets recorded.
        EXPECT_FALSE(line->SpanDeviatesFromChord(0, 1, {0, 0, 0}, {c.chord, 0, 0}, 1e-12, t, p))
            << "a line never leaves its own chord";
        ASSERT_EQ(line->sampled.size(), c.fractions.size());
        for (std::size_t i = 0; i < c.fractions.size(); ++i)
            EXPECT_DOUBLE_EQ(line->sampled[i], c.fractions[i]);
    }
}

TEST(EvaCurve, ChordTestReportsTheDeviatingSample)
{
    SEvaluatorDatabase db;
    const CEntityKey key = MakeArc(db.database, {0, 0, 0}, 10, 0, 90);
    const auto arc = GeometryEvaluatorAs<EvaTestCurve>(db.database, key);
    double t = -1;
    Cxyz<double> p;
    const Cxyz<double> a{10, 0, 0};
    const Cxyz<double> b{0, 10, 0};
    // The sagitta of a quarter of radius 10 is 10 (1 - cos 45) = 2.93.
    EXPECT_TRUE(arc->SpanDeviatesFromChord(0, 90, a, b, 2.9 * 2.9, t, p));
    // Arc parameters are degrees, so the first sample of the span 0 to 90 is 45, also the point
    // farthest from the chord.
    EXPECT_EQ(t, 45);
    ExpectPointNear(p, {10 * std::sqrt(0.5), 10 * std::sqrt(0.5), 0}, 1e-12);
    // A limit of 3.0 lies above the 2.93 sagitta, so no sample can exceed it. Tolerances are
    // passed squared.
    EXPECT_FALSE(arc->SpanDeviatesFromChord(0, 90, a, b, 3.0 * 3.0, t, p));
}

TEST(EvaCurve, FullCircleSampledIntoClosedGrid)
{
    SEvaluatorDatabase db;
    const auto circle =
        GeometryEvaluatorAs<EvaTestCurve>(db.database, MakeArc(db.database, {1, 1, 0}, 2, 0, 360));
    TArray<Cxyz<double>> points;
    CGrid grid;
    circle->AppendSamplesToGrid(points, grid);
    // With a step of 18 degrees, 360 is reached on the 21st point, so the seam is stored as two
    // points.
    ASSERT_EQ(points.size(), 21u);
    // One code per point plus a repeat of the first code, which closes the outline.
    ASSERT_EQ(grid.codes.size(), 22u);
    EXPECT_EQ(grid.codes.back(), grid.codes.front());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(grid.codes[i].PointIndex(), i);
        EXPECT_NEAR(Length(points[i] - Cxyz<double>{1, 1, 0}), 2, 1e-12);
    }
    EXPECT_DOUBLE_EQ(circle->sampled[1], 18);
}

TEST(EvaCurve, OneBreakpointGivesOnePointAndNoneRaises)
{
    SEvaluatorDatabase db;
    const CEntityKey single = MakeEntity<CTestCurve>(db.database, kTypeTestLine, [](CTestCurve& c) {
        c.b = {1, 0, 0};
        c.breakpoints = {0.5};
    });
    const auto curve = GeometryEvaluatorAs<EvaTestCurve>(db.database, single);
    TArray<Cxyz<double>> points;
    CGrid grid;
    curve->AppendSamplesToGrid(points, grid);
    EXPECT_EQ(points.size(), 1u);
    // The closing code is added even for a lone point, so both codes name the same one.
    ASSERT_EQ(grid.codes.size(), 2u);
    EXPECT_EQ(grid.codes[0], grid.codes[1]);
    SInterval u{}, v{};
    // One breakpoint spans no interval: the query answers false and does not raise.
    EXPECT_FALSE(curve->GetParameterSpaceExtents(u, v, true));

    // A curve that reports no breakpoint at all has nothing to sample.
    class EvaEmpty : public EvaTestCurve
    {
    public:
        using EvaTestCurve::EvaTestCurve;
        std::int64_t GetBreakpoints(TArray<double>& list) override
        {
            list.clear();
            return 0;
        }
    };
    // Uses the same entity as the curve above, so the overridden breakpoint query is the only
    // difference.
    EvaEmpty empty(db.database, single, kNoEntity, 0);
    // N takes the place of the line number, which lets one string serve all three calls.
    const std::string bad = "Bad input data. [exception thrown from Evaluator\\EvaCurve, line N.]";
    EXPECT_EQ(MaskedLine(FailureText([&] { empty.AppendSamplesToGrid(points, grid); }),
                         "Evaluator\\EvaCurve"),
              bad);
    SInterval x{}, y{}, z{};
    EXPECT_EQ(
        MaskedLine(FailureText([&] { empty.GetSampledExtents(x, y, z); }), "Evaluator\\EvaCurve"),
        bad);
    EXPECT_EQ(MaskedLine(FailureText([&] { empty.GetParameterSpaceExtents(u, v, false); }),
                         "Evaluator\\EvaCurve"),
              bad);
}

TEST(EvaCurve, SampledAndParameterSpaceExtents)
{
    SEvaluatorDatabase db;
    const auto line =
        GeometryEvaluatorAs<EvaTestCurve>(db.database, MakeLine(db.database, {0, 0, 0}, {1, 0, 0}));
    SInterval u{}, v{};
    // Passing true widens the range by a quarter of its length at both ends: 0 to 1 becomes -0.25
    // to 1.25. A curve has no second parameter, so v stays at 0.
    ASSERT_TRUE(line->GetParameterSpaceExtents(u, v, true));
    EXPECT_DOUBLE_EQ(u.low, -0.25);
    EXPECT_DOUBLE_EQ(u.high, 1.25);
    EXPECT_EQ(v.low, 0);
    EXPECT_EQ(v.high, 0);
    ASSERT_TRUE(line->GetParameterSpaceExtents(u, v, false));
    EXPECT_EQ(u.low, 0);
    EXPECT_EQ(u.high, 1);

    const auto arc =
        GeometryEvaluatorAs<EvaTestCurve>(db.database, MakeArc(db.database, {0, 0, 5}, 1, 0, 180));
    SInterval x{}, y{}, z{};
    ASSERT_TRUE(arc->GetSampledExtents(x, y, z));
    EXPECT_DOUBLE_EQ(x.low, -1);
    EXPECT_DOUBLE_EQ(x.high, 1);
    EXPECT_EQ(y.low, 0);
    // The top of the half circle falls between the samples.
    EXPECT_LT(y.high, 1);
    // 0.98 is the cosine of about 11.5 degrees, so some sample must lie that close to the top.
    EXPECT_GT(y.high, 0.98);
    EXPECT_EQ(z.low, 5);
    EXPECT_EQ(z.high, 5);
}

TEST(EvaCurve, DefaultsOfTheInterface)
{
    SEvaluatorDatabase db;
    const auto line =
        GeometryEvaluatorAs<EvaTestCurve>(db.database, MakeLine(db.database, {0, 0, 0}, {1, 0, 0}));
    // Recognisable values, so that a write to start would be noticed.
    Cxyz<double> start{7, 7, 7};
    Cxyz<double> direction{8, 8, 8};
    // The default answers false even for a real line and leaves start alone.
    EXPECT_FALSE(line->IsStraight(start, direction));
    ExpectPointNear(start, {7, 7, 7}, 0);
    // The true parameter of this point would be 0.5; the default returns 0 whatever the point.
    EXPECT_EQ(line->ParameterOfPoint({0.5, 0, 0}), 0);
    EXPECT_FALSE(line->IsClosed());
    Cxyz<double> centre{1, 1, 1};
    bool clockwise = true;
    std::int32_t count = 5;
    // Unlike IsStraight, this default resets its outputs, hence the non-default values they start
    // with.
    EXPECT_FALSE(line->GetArcData(0, centre, clockwise, count));
    ExpectPointNear(centre, {0, 0, 0}, 0);
    EXPECT_FALSE(clockwise);
    EXPECT_EQ(count, 0);
}

}  // namespace
