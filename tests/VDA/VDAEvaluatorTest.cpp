/*
 * Checks the VDA curve, surface, pcurve and trimmed-face evaluators against values worked out by
 * hand from one small set of elements. The fixture reads that set into a database, and its helpers
 * turn an element name into a key and the key into an evaluator. Exact points show which segment
 * or patch answers at a breakpoint, central differences hold derivatives against positions, and
 * FailureText captures the message of elements that must be refused. The tests share the same
 * cards, so changing one element can change the expected numbers of several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Evaluator/SubEvaluators.h"
#include "Support/FailureText.h"
#include "VDA/VDAEntities.h"
#include "VDAGeometry/EvaVDAClosedCurveSetOnSurface.h"
#include "VDAGeometry/EvaVDACurve.h"
#include "VDAGeometry/EvaVDASurface.h"
#include "VDATestFiles.h"

namespace {

// Elements of every evaluator kind: surfaces with spans of lengths 2, 1 and
// 4, curves with spans of 1, 2 and none, arcs, curves on a plane, and faces
// whose boundaries meet in reverse, start outside their range or mix
// members with and without model-space curves.
const char* const kElements[] = {
    "S1 = SURF / 2, 1, 0., 2., 3., 0., 4., 2, 2, 1., 2., 3., 4., 0., 1., 0.,",
    "  0., 0., 0., 1., 0., 3, 1, 5., 6., 7., 1., 1., 0., 0., 0., 1.",
    "K1 = CURVE / 2, 0., 1., 3., 2, 0., 1., 0., 0., 0., 0., 3, 10., 2., 1.,",
    "  0., 1., 0., 0., 0., 0.",
    "K2 = CURVE / 1, 0., 2., 3, 0., 1., 1., 0., 0., 0., 0., 0., 0.",
    "Z1 = CURVE / 2, 0., 0., 1., 2, 5., 0., 0., 0., 0., 0., 2, 0., 1., 0.,",
    "  0., 0., 0.",
    "A1 = CIRCLE / 1., 2., 3., 10., 1., 0., 0., 0., 1., 0., 10., 200.",
    "A2 = CIRCLE / 0., 0., 0., 1., 1., 0., 0., 0., 1., 0., -30., 30.",
    "A3 = CIRCLE / 0., 0., 0., 1., 1., 0., 0., 0., 1., 0., 0., 90.5",
    "A4 = CIRCLE / 0., 0., 0., 2., 1., 0., 0., 0., .6, .8, 0., 90.",
    "M1 = CONS / S1, K2, 1., 0., 1, 0., 1., 2, 0., 1., 0., 0.",
    "S3 = SURF / 1, 1, 0., 1., 0., 1., 2, 2, 0., 10., 0., 0., 0., 0., 10.,",
    "  0., 0., 0., 0., 0.",
    "E1 = CONS / S3, L1, 0., 1., 1, 0., 1., 2, 0., 1., 0., 0.",
    "E2 = CONS / S3, , 0., 1., 1, 0., 1., 2, 1., 0., 0., 1.",
    "E3 = CONS / S3, , 0., 1., 1, 0., 1., 2, 0., 1., 1., 0.",
    "E4 = CONS / S3, , 0., 2., 1, 0., 2., 2, 0., 0., 1., -1.",
    "L1 = CURVE / 1, 0., 1., 2, 0., 10., 0., 0., 0., 0.",
    "E5 = CONS / S3, , 0., 1., 1, 0., 1., 2, 0., 2., 0., 0.",
    "F3 = FACE / S3, 1, 4, E1, 0., 1., E2, 0., 1., E3, 0., 1., E4, 0., 2.",
    "F4 = FACE / S3, 1, 4, E1, 0., 1., E2, -.5, 1., E3, 0., 1., E4, 0., 2.",
    "F5 = FACE / S3, 1, 1, E1, 0., 1.",
    "F6 = FACE / S3, 1, 0",
    "S4 = SURF / 1, 0, 0., 1., 0.",
    "S5 = SURF / 1, 1, 0., 1., 0., 1., 1, 1, 0., 0., 0X",
    "F7 = FACE / S5, 1, 1, E1, 0., 1.",
    // Breakpoints that fall.
    "S6 = SURF / 2, 1, 0., 1., .5, 0., 1.,",
    "  2, 2, 0., 1., 0., 0., 0., 0., 1., 0., 0., 0., 0., 0.,",
    "  2, 2, 1., 1., 0., 0., 0., 0., 1., 0., 0., 0., 0., 0.",
    "K3 = CURVE / 2, 0., 2., 1., 2, 0., 1., 0., 0., 0., 0., 2, 1., 1., 0.,",
    "  0., 0., 0.",
    "C3 = CONS / S3, , 0., 1., 2, 0., 1., .5, 2, 0., 1., 0., 0., 2, 0., 1.,",
    "  0., 0.",
};

// gtest makes a new fixture object for every test, so the elements are read afresh and the log of
// one test does not reach another.
class VDAEvaluatorTest : public ::testing::Test
{
protected:
    // A failed element does not make Read return false, so the file and its elements are checked
    // separately. S4, S6, K3 and C3 also hold bad values but pass the reading; they are refused
    // later, when an evaluator is made for them.
    void SetUp() override
    {
        CVDACards cards;
        cards.Header(0);
        for (const char* card : kElements)
            cards.Card(card);
        ASSERT_TRUE(m_read.Read(cards.End().Text()));
        // S5 alone fails: its last value is no real.
        ASSERT_EQ(m_read.failed.size(), 1u);
    }

    CEntityDatabase& Db() { return m_read.database(); }
    CEntityKey Key(const char* name) { return m_read.Key(name); }
    EvaluatorHolder<EvaCurve> Curve(const char* name)
    {
        return CreateCurveEvaluatorHolder(Db(), Key(name), 0);
    }
    EvaluatorHolder<EvaSurface> Surface(const char* name)
    {
        return CreateSurfaceEvaluatorHolder(Db(), Key(name), 0);
    }
    // In these tests preference 0 yields the parameter-space form, and 2 the model-space form
    // where the curve has one.
    EvaluatorHolder<EvaPCurve> PCurve(CEntityKey key, std::int32_t preference)
    {
        return CreatePCurveEvaluatorHolder(Db(), key, 0, CEvaluatorHolder(), preference);
    }
    // The boundary i of the face.
    CEntityKey Boundary(const char* face, std::size_t i)
    {
        CEntityHolderR<VDABoundedSurface> bounded(&Db(), Key(face));
        return bounded->boundaries.at(i);
    }

    // Holds the database that the helpers look names up in and make their evaluators from.
    SVDARead m_read;
};

// The tolerance is absolute and applies to each component, so a caller with large values has to
// scale it, as ExpectDerivativeOf does.
void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The derivative against a central difference of the positions.
void ExpectDerivativeOf(EvaCurve& curve, double t, double h = 1e-6)
{
    SCOPED_TRACE(t);
    // The point t must lie more than h away from a breakpoint where the curve jumps. K1 goes from
    // x = 1 to x = 10 at t = 1, where this quotient would be about 9 / 2e-6 and no slope at all.
    const Cxyz<double> difference = (curve.Position(t + h) - curve.Position(t - h)) / (2 * h);
    ExpectNear(curve.Derivative(t, 1), difference, 1e-5 * (1 + Length(difference)));
}

// Each segment is a polynomial in a local a that runs from 0 to 1 over its span. K1 has x = a on
// 0..1, then x = 10 + 2a + a² and y = a on 1..3, so a slope in t is the slope in a divided by the
// span length.
TEST_F(VDAEvaluatorTest, CurveSegmentsAtTheirBreakpoints)
{
    EvaluatorHolder<EvaCurve> curve = Curve("K1");
    EXPECT_EQ(curve->Breakpoints(), (TArray<double>{0, 1, 3}));
    // The last segment at t = 1, an inner breakpoint opens its own segment.
    ExpectNear(curve->Position(3), {12 + 1, 1, 0});
    // At t = 1 the second segment answers with a = 0, hence its constant 10; the first segment
    // would give 1.
    ExpectNear(curve->Position(1), {10, 0, 0});
    ExpectNear(curve->Position(0.5), {0.5, 0, 0});
    // The segment before the breakpoint when asked from below.
    ExpectNear(curve->Derivative(1, -1), {1, 0, 0});
    // The second argument picks the side of the breakpoint. From above, the span of length 2 gives
    // x' = (2 + 2·0) / 2 = 1 and y' = 1 / 2.
    ExpectNear(curve->Derivative(1, 1), {1, 0.5, 0});
    // The points keep clear of the breakpoints. At t = 2.2, for example, a = 0.6 and x' = (2 +
    // 1.2) / 2 = 1.6.
    for (const double t : {0.25, 1.5, 2.2, 2.9})
        ExpectDerivativeOf(*curve.Get(), t);
    ExpectDerivativeOf(*Curve("K2").Get(), 0.7);
    // A span of no length answers without dividing by it.
    EvaluatorHolder<EvaCurve> zero = Curve("Z1");
    // The breakpoints of Z1 are 0, 0 and 1, so t = 0 opens the second segment with its constant 0;
    // the empty first segment would give x = 5.
    ExpectNear(zero->Position(0), {0, 0, 0});
    ExpectNear(zero->Derivative(0, -1), {0, 0, 0});
    EXPECT_TRUE(std::isfinite(zero->Derivative(0, 1).x));
}

TEST_F(VDAEvaluatorTest, ArcsBreakAtQuadrantsAndAnswerArcData)
{
    const struct
    {
        const char* name;
        TArray<double> breakpoints;
    } arcs[] = {{"A1", {10, 90, 180, 200}}, {"A2", {-30, 0, 30}}, {"A3", {0, 90.5}}};
    // Arc parameters are degrees. A1 runs from 10 to 200 and passes the quadrants 90 and 180, A2
    // passes 0, and A3 ends only half a degree after 90, which is then not listed as a breakpoint.
    for (const auto& arc : arcs)
        EXPECT_EQ(Curve(arc.name)->Breakpoints(), arc.breakpoints) << arc.name;
    EvaluatorHolder<EvaCurve> flat = Curve("A1");
    // A quarter turn leads along the second axis: centre (1, 2, 3) plus 10 in y.
    ExpectNear(flat->Position(90), {1, 12, 3});
    // The step is larger because it is in degrees: 1e-6 of a degree would move a point on this
    // radius by less than 2e-7.
    for (const double t : {15.0, 100.0, 190.0})
        ExpectDerivativeOf(*flat.Get(), t, 1e-4);
    Cxyz<double> centre;
    // Both start with values other than the expected ones, so the checks below prove that
    // GetArcData wrote them.
    bool clockwise = true;
    std::int32_t count = 0;
    EXPECT_TRUE(flat->GetArcData(20, centre, clockwise, count));
    ExpectNear(centre, {1, 2, 3});
    EXPECT_FALSE(clockwise);
    EXPECT_EQ(count, 1);
    // The second axis of A4 is (0, .6, .8), which leaves the xy plane.
    EXPECT_FALSE(Curve("A4")->GetArcData(20, centre, clockwise, count)) << "a tilted arc";
}

TEST_F(VDAEvaluatorTest, ACurveOnSurfaceRunsItsModelCurveBackwards)
{
    // M1 gives its model curve the ends 1 and 0, while K2 runs from 0 to 2. A parameter s of the
    // pcurve therefore maps to t = 2 - 2s on K2, although the pcurve's own range still rises from
    // 0 to 1.
    EvaluatorHolder<EvaPCurve> backwards = PCurve(Key("M1"), 2);
    EXPECT_EQ(backwards->GetRepresentation(), EvaPCurve::kModelSpace);
    EvaluatorHolder<EvaCurve> model = Curve("K2");
    EXPECT_EQ(backwards->GetStart(), 0);
    EXPECT_EQ(backwards->GetEnd(), 1);
    ExpectNear(backwards->Position(0), model->Position(2));
    ExpectNear(backwards->Position(1), model->Position(0));
    // Checks the sign and the scale of the mapping at once, as the derivative is -2 times that of
    // K2.
    for (const double t : {0.2, 0.6})
        ExpectDerivativeOf(*backwards.Get(), t);
    EXPECT_EQ(PCurve(Key("M1"), 0)->GetRepresentation(), EvaPCurve::kParameterSpace);
    // Off the surface's range in parameter space: clamped onto its edge.
    EvaluatorHolder<EvaPCurve> beyond = PCurve(Key("E5"), 0);
    // E5 has u = 2t and S3 has x = 10u on 0..1. At t = 1 the parameter point stays at u = 2, but
    // the model point is taken at u = 1, so x = 10 and not 20; at t = 0.25, u = 0.5 is inside and
    // x = 5.
    ExpectNear(beyond->ParameterSpacePosition(1), {2, 0, 0});
    ExpectNear(beyond->Position(1), {10, 0, 0});
    ExpectNear(beyond->Position(0.25), {5, 0, 0});
}

TEST_F(VDAEvaluatorTest, SurfacePatchesCornersAndExtrapolation)
{
    EvaluatorHolder<EvaSurface> surface = Surface("S1");
    EXPECT_EQ(surface->GetUStart(), 0);
    EXPECT_EQ(surface->GetUEnd(), 3);
    EXPECT_EQ(surface->GetVEnd(), 4);
    // A patch corner is its constant coefficient.
    ExpectNear(surface->Position(0, 0), {1, 0, 0});
    // The breakpoint u = 2 belongs to the second patch; the first would end at x = 1 + 2 = 3.
    ExpectNear(surface->Position(2, 0), {5, 1, 0});
    // Beyond the last breakpoint the last patch goes on (a = 3).
    ExpectNear(surface->Position(5, 1), {5 + 18 + 63, 4, 9});
    // The first two points lie in the first patch and the third in the second, away from u = 2
    // where the surface jumps.
    for (const auto& [u, v] : {std::pair{0.5, 1.0}, std::pair{1.7, 3.1}, std::pair{2.5, 2.0}}) {
        SCOPED_TRACE(u + v);
        const double h = 1e-6;
        ExpectNear(surface->DerivativeU(u, v),
                   (surface->Position(u + h, v) - surface->Position(u - h, v)) / (2 * h), 1e-5);
        ExpectNear(surface->DerivativeV(u, v),
                   (surface->Position(u, v + h) - surface->Position(u, v - h)) / (2 * h), 1e-5);
    }
    // S4 has no patch in v, S5 failed while it was read, and the u breakpoints of S6 fall from 1
    // to .5. All three have to stop at the same check.
    for (const char* failed : {"S4", "S5", "S6"})
        EXPECT_EQ(FailureText([&] { Surface(failed); }),
                  "Bad input data. [exception thrown from VDAGeometry\\EvaVDASurface, line 31.]")
            << failed;
    // Fifteen characters are just the message, which leaves the source location out of the
    // comparison.
    EXPECT_EQ(FailureText([&] { Curve("K3"); }).substr(0, 15), "Bad input data.");
    EXPECT_EQ(FailureText([&] { PCurve(Key("C3"), 0); }).substr(0, 15), "Bad input data.");
}

TEST_F(VDAEvaluatorTest, ClosedSetsRunHeadToTail)
{
    // In parameter space the members of F3 go round the unit square: E1 from (0, 0) to (1, 0), E2
    // to (1, 1), E3 backwards to (0, 1), and E4 down to (0, 0).
    EvaluatorHolder<EvaPCurve> set = PCurve(Boundary("F3", 0), 0);
    // A cast to a reference throws on the wrong type, so the test fails here instead of going on
    // with a null pointer.
    auto& chain = dynamic_cast<EvaVDAClosedCurveSetOnSurface&>(*set.Get());
    EXPECT_EQ(set->GetRepresentation(), EvaPCurve::kParameterSpace);
    // Running sums of the members' range lengths 1, 1, 1 and 2, one entry more than there are
    // members.
    EXPECT_EQ(chain.Cumulative(), (std::vector<double>{0, 1, 2, 3, 5}));
    EXPECT_EQ(chain.Starts()[2], 1) << "the third member meets the second in reverse";
    EXPECT_EQ(chain.Ends()[2], 0);
    EXPECT_EQ(chain.Starts()[0], 0) << "the first is never turned";
    // Set parameter 2.5 is halfway along the reversed E3, at (0.5, 1); parameter 4 is E4 at its
    // own 1 of 2, at (0, 0.5). S3 multiplies both coordinates by 10.
    ExpectNear(set->Position(2.5), {5, 10, 0});
    ExpectNear(set->Position(4), {0, 5, 0});
    ExpectNear(set->Position(5), {0, 0, 0});
    ExpectNear(set->Position(0), {0, 0, 0});
    // Every point is inside a member, since the direction turns at the joins; 2.5 covers the
    // reversed one.
    for (const double t : {0.5, 1.5, 2.5, 3.5, 4.5}) {
        ExpectDerivativeOf(*set.Get(), t);
        SCOPED_TRACE(t);
        const double h = 1e-6;
        ExpectNear(set->ParameterSpaceDerivative(t, 1),
                   (set->ParameterSpacePosition(t + h) - set->ParameterSpacePosition(t - h)) /
                       (2 * h),
                   1e-6);
    }
    // Breakpoints of the members are carried over to the parameter of the set. They must stay in
    // rising order even where a member runs backwards.
    const TArray<double> breakpoints = set->Breakpoints();
    for (const double c : chain.Cumulative())
        EXPECT_NE(std::find(breakpoints.begin(), breakpoints.end(), c), breakpoints.end()) << c;
    EXPECT_TRUE(std::is_sorted(breakpoints.begin(), breakpoints.end()));
}

TEST_F(VDAEvaluatorTest, ClosedSetBoundsAndModes)
{
    // Reading the elements in SetUp may already have logged, so only lines added after this count
    // are examined.
    const std::size_t before = m_read.log.window.Texts().size();
    EvaluatorHolder<EvaPCurve> reset = PCurve(Boundary("F4", 0), 0);
    auto& chain = dynamic_cast<EvaVDAClosedCurveSetOnSurface&>(*reset.Get());
    // E2 is asked to start at -.5 but its range begins at 0. Had the start been kept, its length
    // would be 1.5 and the third entry 2.5.
    EXPECT_EQ(chain.Cumulative(), (std::vector<double>{0, 1, 2, 3, 5})) << "every member reset";
    EXPECT_EQ(chain.Starts()[1], 0);
    const std::vector<std::string> all = m_read.log.window.Texts();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.end());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("VDA closed curve set on surface E2: curve 1:  invalid start point "
                            "(-0.500000). Setting to 0.000000."),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("Revaluing ranges for the pcurve"), std::string::npos);

    // One member without a model-space curve keeps the set in parameter space.
    EXPECT_EQ(PCurve(Boundary("F3", 0), 2)->GetRepresentation(), EvaPCurve::kParameterSpace);
    // F5 has E1 as its single member, and E1 names the model curve L1, so preference 2 can be met.
    EvaluatorHolder<EvaPCurve> modelSpace = PCurve(Boundary("F5", 0), 2);
    EXPECT_EQ(modelSpace->GetRepresentation(), EvaPCurve::kModelSpace);
    ExpectNear(modelSpace->Position(0.5), {5, 0, 0});
    // The only boundary of F6 lists no members.
    EXPECT_EQ(FailureText([&] { PCurve(Boundary("F6", 0), 0); }).substr(0, 15), "Bad input data.");
}

TEST_F(VDAEvaluatorTest, FacesHaveTheirBoundaries)
{
    const struct
    {
        const char* face;
        std::int32_t outer, others;
    } faces[] = {{"F3", 1, 0}, {"F6", 1, 0}, {"F7", 1, 0}};
    for (const auto& f : faces) {
        CEntityKey key = Key(f.face);
        CEntityKey none = kNoEntity;
        CEvaluatorHolder noSurface;
        // No member to evaluate, or a surface whose reading failed.
        if (std::string(f.face) != "F3") {
            EXPECT_EQ(FailureText([&] {
                          CreateGeometryEvaluator(Db(), key, none, 0, false, noSurface, -1, none);
                      }).substr(0, 15),
                      "Bad input data.");
            continue;
        }
        std::unique_ptr<EvaBase> evaluator =
            CreateGeometryEvaluator(Db(), key, none, 0, false, noSurface, -1, none);
        auto* trimmed = dynamic_cast<EvaVDABoundedSurface*>(evaluator.get());
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->outerCount, f.outer);
        EXPECT_EQ(trimmed->otherCount, f.others);
        // Compares pointers: the boundary must share the face's surface evaluator, not hold an
        // equal second one.
        EXPECT_EQ(trimmed->outer->GetSurface(), trimmed->surface.Get()) << "one surface evaluator";
    }
}

}  // namespace
