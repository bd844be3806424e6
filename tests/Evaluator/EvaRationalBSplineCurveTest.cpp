/*
 * Checks the set-up and evaluation of rational B-spline curves. A curve is given its sizes first,
 * then control points, knots, weights and a parameter range, and each setter checks its input
 * against those sizes. Minor faults are repaired with a warning in the fixture's message window;
 * others raise, some with an error line there as well. The tests therefore look at three things:
 * the stored values, the raised text and the messages. The last test covers the archive form of
 * the knot vector.
 */
#include "Evaluator/EvaRationalBSplineCurve.h"

#include <gtest/gtest.h>

#include "EvaluatorTestSupport.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Database/SourceEntity.h"

namespace {

// Each check adds the line number, which shows which of the setters' tests refused the input.
const std::string kBadInput =
    "Bad input data. [exception thrown from evaluator\\EvaRationalBSplineCurve, line ";

// Knot indices begin at -m, so that index 0 is where the curve's own range starts. With m = 2 the
// values {0, 0, 0, 1, 1, 1} have indices -2 to 3, and the range runs from index 0 to index 1.
KnotVector Knots(std::int32_t m, std::initializer_list<double> values)
{
    KnotVector knots;
    knots.start = -m;
    knots.knots.assign(values.begin(), values.end());
    return knots;
}

TArray<double> Reals(std::initializer_list<double> values)
{
    return TArray<double>(values.begin(), values.end());
}

struct SCurveFixture : SEvaluatorDatabase
{
    // Gives the evaluator an entity to refer to; the curve data comes from the setters, not from
    // this line. The initializer uses the base's database, which is constructed before the
    // members.
    CEntityKey entity = MakeLine(database, {}, {1, 0, 0});

    std::unique_ptr<EvaRationalBSplineCurve> Curve(CEntityKey key = kNoEntity)
    {
        // A null key falls back to the shared line entity.
        return std::make_unique<EvaRationalBSplineCurve>(database, key ? key : entity, kNoEntity, 0,
                                                         kNoEntity);
    }

    // A quadratic over the knots with control points along a parabola.
    std::unique_ptr<EvaRationalBSplineCurve> Quadratic(std::initializer_list<double> knots,
                                                       std::int32_t k)
    {
        auto curve = Curve();
        // k is the highest control point index, so there are k + 1 points. The third size must
        // equal k - m + 1, here k - 1, and the knot list then needs that number plus 2m + 1
        // values: 6 for k = 2 and 8 for k = 4.
        curve->SetSizes(k, 2, k - 1);
        TArray<Cxyz<double>> points;
        for (std::int32_t i = 0; i <= k; ++i)
            points.push_back({static_cast<double>(i), static_cast<double>(i * i), 0});
        curve->SetControlPointList(points);
        curve->SetKnots(Knots(2, knots));
        curve->SetUnitWeights();
        return curve;
    }
};

TEST(EvaRationalBSplineCurve, QuarterCircleLiesOnTheCircle)
{
    SCurveFixture f;
    auto curve = f.Curve();
    curve->SetSizes(2, 2, 1);
    curve->SetControlPoints(Reals({1, 1, 0}), Reals({0, 1, 1}), Reals({0, 0, 0}));
    curve->SetKnots(Knots(2, {0, 0, 0, 1, 1, 1}));
    // The middle weight is cos 45, which bends the quadratic over these three corner points into
    // an exact quarter circle.
    curve->SetWeights(false, Reals({1, std::sqrt(0.5), 1}));
    curve->SetParameterRange(0, 1);
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0;
        SCOPED_TRACE(t);
        EXPECT_NEAR(Length(curve->Position(t)), 1, 1e-12);
    }
    ExpectPointNear(curve->Position(0), {1, 0, 0}, 1e-15);
    ExpectPointNear(curve->Position(1), {0, 1, 0}, 1e-15);
    for (const double t : {0.1, 0.5, 0.77}) {
        SCOPED_TRACE(t);
        const double h = 1e-6;
        // A central difference with this step is good to about 1e-10, well inside the 1e-8
        // allowed, and t + h and t - h stay within the range.
        const Cxyz<double> difference = (curve->Position(t + h) - curve->Position(t - h)) / (2 * h);
        ExpectPointNear(curve->Derivative(t, 0), difference, 1e-8);
        // The circle is centred on the origin, so the position is also the radius and must be
        // perpendicular to the tangent.
        EXPECT_NEAR(Dot(curve->Derivative(t, 0), curve->Position(t)), 0, 1e-12)
            << "tangent to the circle";
    }
    // Valid input must pass through every setter without a message.
    EXPECT_TRUE(f.window.Lines().empty());
}

TEST(EvaRationalBSplineCurve, KnotRepair)
{
    SCurveFixture f;
    struct Case
    {
        std::initializer_list<double> knots;
        std::vector<double> repaired;
    };
    // In the first row 2 and 1 decrease and both become their mean, 1.5. In the second the run 5,
    // 4, 3 settles at 4, and the last two 3s, now too low, are raised to 4 as well.
    const Case cases[] = {
        {{0, 0, 0, 2, 1, 3, 3, 3}, {0, 0, 0, 1.5, 1.5, 3, 3, 3}},
        {{0, 0, 0, 5, 4, 3, 3, 3}, {0, 0, 0, 4, 4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        auto curve = f.Quadratic(c.knots, 4);
        const std::vector<double> knots(curve->GetKnots().knots.begin(),
                                        curve->GetKnots().knots.end());
        EXPECT_EQ(knots, c.repaired);
    }
    // The repair is not silent: it can flatten half a curve's knots.
    const std::vector<std::string> lines = f.window.Texts();
    // One warning for each curve, however many knots it changed.
    ASSERT_EQ(lines.size(), 2u);
    // Knots 1 and 2 in the text are indices counted from -2, so they are the fourth and fifth
    // values of the list.
    EXPECT_EQ(
        lines[0],
        "warning: Parameter record 0: rational b-spline knots 1 to 2 decrease and have been set "
        "to 1.500000000000000.\n");
}

TEST(EvaRationalBSplineCurve, UnrepairableKnotsAreRefused)
{
    struct Case
    {
        std::int32_t k, m;
        std::initializer_list<double> knots;
    };
    // With k = m = 1 there is a single span, between the knots at index 0 and 1. It runs backwards
    // in both rows: from 2 to 1, and from 1 to 0.
    const Case cases[] = {{1, 1, {3, 2, 1, 0}}, {1, 1, {1, 1, 0, 1}}};
    for (const Case& c : cases) {
        // A new fixture for each case keeps the message window down to that case's own line.
        SCurveFixture f;
        auto curve = f.Curve();
        curve->SetSizes(c.k, c.m, c.k - c.m + 1);
        EXPECT_EQ(FailureText([&] { curve->SetKnots(Knots(c.m, c.knots)); }), kBadInput + "208.]");
        EXPECT_EQ(f.window.Texts(),
                  std::vector<std::string>{
                      "error: Parameter record 0: rational b-spline knot sequence decreases.\n"});
    }
}

TEST(EvaRationalBSplineCurve, SizesAndArraysMustAgree)
{
    SCurveFixture f;
    auto curve = f.Curve();
    // For k = m = 2 the third size has to be 1; 0 leaves no span at all and is the one size error
    // that also writes a message.
    EXPECT_EQ(FailureText([&] { curve->SetSizes(2, 2, 0); }), kBadInput + "57.]");
    EXPECT_EQ(f.window.Texts(),
              std::vector<std::string>{
                  "error: Parameter record 0: rational b-spline curve has too few knots.\n"});
    // Too few control points for the degree: 1 - 2 + 1 is 0, not 1. The next call errs the other
    // way, as 3 - 2 + 1 is 2.
    EXPECT_EQ(FailureText([&] { curve->SetSizes(1, 2, 1); }), kBadInput + "60.]");
    EXPECT_EQ(FailureText([&] { curve->SetSizes(3, 2, 1); }), kBadInput + "60.]");
    // Valid sizes for the checks that follow: 4 control points, 4 weights and 7 knots starting at
    // index -2.
    curve->SetSizes(3, 2, 2);
    EXPECT_EQ(
        FailureText([&] {
            curve->SetControlPoints(Reals({0, 1, 2}), Reals({0, 1, 2, 3}), Reals({0, 1, 2, 3}));
        }),
        kBadInput + "120.]");
    EXPECT_EQ(FailureText([&] {
                  // One knot short of the seven needed.
                  curve->SetKnots(Knots(2, {0, 0, 0, 1, 2, 2}));
              }),
              kBadInput + "208.]");
    EXPECT_EQ(FailureText([&] {
                  // The count is right this time, but the list starts at index -1 when m = 2 calls
                  // for -2.
                  curve->SetKnots(Knots(1, {0, 0, 0, 1, 2, 2, 2}));
              }),
              kBadInput + "208.]");
    EXPECT_EQ(f.window.Lines().size(), 1u) << "only the too-few-knots line: nothing decreased";
    EXPECT_EQ(FailureText([&] {
                  curve->SetWeights(false, Reals({1, 1, 1}));
              }),
              kBadInput + "240.]");
    EXPECT_EQ(FailureText([&] { curve->Position(0.5); }), kBadInput + "330.]") << "not set up";
}

TEST(EvaRationalBSplineCurve, WeightRules)
{
    SCurveFixture f;
    auto polynomial = f.Quadratic({0, 0, 0, 1, 1, 1}, 2);
    // The flag declares the curve polynomial and wins over the weights given: the 2 is replaced by
    // 1.
    polynomial->SetWeights(true, Reals({1, 2, 1}));
    EXPECT_TRUE(polynomial->IsPolynomial());
    EXPECT_EQ(std::vector<double>(polynomial->GetWeights().begin(), polynomial->GetWeights().end()),
              (std::vector<double>{1, 1, 1}));

    // For a source with these names the weights win over the flag, so the same call keeps the 2
    // and the curve counts as rational.
    const CEntityKey source =
        MakeEntity<CSourceEntity>(f.database, kTypeSourceEntity, [](CSourceEntity& s) {
            s.text2 = "Unigraphics Version 15.0";
            s.text3 = "UG/IGES Version 15.0";
        });
    const CEntityKey fromUnigraphics = MakeEntity<CTestCurve>(
        f.database, kTypeTestLine, [&](CTestCurve& c) { c.SetSourceKey(source); });
    auto mislabelled = f.Curve(fromUnigraphics);
    // Weights are checked against the sizes alone, so neither knots nor control points are needed
    // here.
    mislabelled->SetSizes(2, 2, 1);
    mislabelled->SetWeights(true, Reals({1, 2, 1}));
    EXPECT_FALSE(mislabelled->IsPolynomial());
    EXPECT_EQ(mislabelled->GetWeights()[1], 2);

    auto rational = f.Quadratic({0, 0, 0, 1, 1, 1}, 2);
    EXPECT_EQ(FailureText([&] {
                  // Zero is refused as well as -1, hence the count of 2 in the message.
                  rational->SetWeights(false, Reals({1, 0, -1}));
              }),
              kBadInput + "268.]");
    EXPECT_EQ(
        f.window.Texts(),
        std::vector<std::string>{
            "error: Parameter record 0: rational b-spline curve has 2 non-positive weight(s).\n"});
}

TEST(EvaRationalBSplineCurve, RangeCorrection)
{
    SCurveFixture f;
    auto curve = f.Quadratic({0, 0, 0, 1, 1, 1}, 2);
    curve->SetParameterRange(-0.5, 1.0);
    EXPECT_EQ(curve->GetStart(), 0);
    EXPECT_EQ(curve->GetEnd(), 1);
    // An overshoot of 1e-7 is clamped without a message, which is why only two warnings are
    // expected at the end.
    curve->SetParameterRange(-1e-7, 1.0 + 1e-7);
    EXPECT_EQ(curve->GetStart(), 0);
    EXPECT_EQ(curve->GetEnd(), 1);
    // The ends are corrected independently: 0.25 is kept while 2 is brought back to 1.
    curve->SetParameterRange(0.25, 2);
    EXPECT_EQ(curve->GetStart(), 0.25);
    EXPECT_EQ(f.window.Texts(), (std::vector<std::string>{
                                    "warning: Parameter record 0: rational b-spline curve has "
                                    "invalid starting parameter value "
                                    "(-0.500000000000000). Correcting to 0.000000000000000.\n",
                                    "warning: Parameter record 0: rational b-spline curve has "
                                    "invalid ending parameter value "
                                    "(2.000000000000000). Correcting to 1.000000000000000.\n"}));
}

TEST(EvaRationalBSplineCurve, BreakpointsInsideTheRange)
{
    SCurveFixture f;
    auto curve = f.Quadratic({0, 0, 0, 1, 1, 2, 3, 3, 3}, 5);
    struct Case
    {
        double v0, v1;
        std::vector<double> expected;
    };
    // The double knot at 1 is listed once. Range ends that are not knots, such as 0.5 and 1.5, are
    // added, and ends that fall on a knot are not repeated.
    const Case cases[] = {{0, 3, {0, 1, 2, 3}}, {0.5, 1.5, {0.5, 1, 1.5}}, {1, 2, {1, 2}}};
    for (const Case& c : cases) {
        curve->SetParameterRange(c.v0, c.v1);
        // Longer than any expected result, so leftover entries would show.
        TArray<double> list{9.0, 9.0, 9.0, 9.0, 9.0, 9.0};
        EXPECT_EQ(curve->GetBreakpoints(list), static_cast<std::int64_t>(c.expected.size()));
        EXPECT_EQ(std::vector<double>(list.begin(), list.end()), c.expected);
    }
}

TEST(EvaRationalBSplineCurve, GeneratedKnotsAndDefault)
{
    SCurveFixture f;
    auto bezier = f.Curve();
    // k = 6 is twice m = 3, giving two segments: inner knots repeat m times and end knots m + 1
    // times.
    bezier->SetSizes(6, 3, 4);
    bezier->SetBezierKnots();
    EXPECT_EQ(std::vector<double>(bezier->GetKnots().knots.begin(), bezier->GetKnots().knots.end()),
              (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    auto quasi = f.Curve();
    // Ends repeat m + 1 times as above, but the inner knots are single and one apart.
    quasi->SetSizes(4, 2, 3);
    quasi->SetQuasiUniformKnots();
    EXPECT_EQ(std::vector<double>(quasi->GetKnots().knots.begin(), quasi->GetKnots().knots.end()),
              (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    auto uniform = f.Curve();
    uniform->SetSizes(2, 1, 2);
    uniform->SetUniformKnots();
    // Uniform knots equal their own index, from -1 to 3, with no repeats at the ends. At takes
    // that index, not a position in the list.
    EXPECT_EQ(uniform->GetKnots().At(-1), -1);
    EXPECT_EQ(uniform->GetKnots().At(3), 3);

    const CEntityKey moved =
        MakeLine(f.database, {}, {1, 0, 0}, MakeMatrix(f.database, kIdentityRows, {4, 5, 6}));
    auto constant = f.Curve(moved);
    // The default is a constant curve over 0 to 1, fixed at the point to which the entity's matrix
    // sends the origin.
    constant->SetDefault();
    EXPECT_EQ(constant->GetStart(), 0);
    EXPECT_EQ(constant->GetEnd(), 1);
    for (const double t : {0.0, 0.3, 1.0}) {
        ExpectPointNear(constant->Position(t), {4, 5, 6}, 0);
        ExpectPointNear(constant->Derivative(t, 0), {0, 0, 0}, 0);
    }
}

TEST(EvaRationalBSplineCurve, ClosedCurveEndReadsItsStart)
{
    SCurveFixture f;
    auto curve = f.Quadratic({0, 0, 0, 1, 2, 2, 2}, 3);
    curve->SetParameterRange(0, 2);
    // Both values are read before closed is set, for comparison afterwards.
    const Cxyz<double> end = curve->Position(2);
    const Cxyz<double> lastDerivative = curve->Derivative(2, 0);
    curve->closed = true;
    // With the flag set, the position at the end is taken from the start, so the two match exactly
    // even though the control points do not close. The derivative still belongs to the end.
    ExpectPointNear(curve->Position(2), curve->Position(0), 0);
    ExpectPointNear(curve->Derivative(2, 0), lastDerivative, 0);
    ExpectPointNear(end, {3, 9, 0}, 1e-12);
    EXPECT_FALSE(curve->IsClosed()) << "the flag does not change the query";
}

TEST(KnotVector, ArchiveFormAndVersion)
{
    KnotVector knots = Knots(2, {0, 0, 0, 1, 1, 1});
    CMemoryArchive archive;
    WriteKnotVector(archive, knots);
    // 4 bytes for the version, 4 for the start index, 8 for the count, then six doubles: 64 in
    // all.
    EXPECT_EQ(archive.Bytes().size(), 4u + 4u + 8u + 6u * 8u);
    KnotVector loaded;
    ReadKnotVector(archive, loaded);
    EXPECT_EQ(loaded.start, -2);
    EXPECT_EQ(std::vector<double>(loaded.knots.begin(), loaded.knots.end()),
              std::vector<double>(knots.knots.begin(), knots.knots.end()));
    CMemoryArchive newer;
    // The version is read first. This archive holds nothing else, so the error must be raised
    // before any further read.
    newer.WriteValue(std::int32_t{2});
    EXPECT_EQ(FailureText([&] { ReadKnotVector(newer, loaded); }),
              "This archive was created with a newer version of the software or is corrupt. Some "
              "or all of the "
              "archive has not been read.");
}

}  // namespace
