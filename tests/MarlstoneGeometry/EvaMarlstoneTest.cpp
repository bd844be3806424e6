/*
 * Checks the evaluators built from Marlstone geometry entities: composite curves, boundaries,
 * analytic surfaces, faces and B-splines. Each test stores entities in the fixture's database,
 * keeps their keys, creates an evaluator from a key and compares its answers with values worked
 * out independently. Curves, frames and surfaces refer to each other by key, so the parts must be
 * made before the entity that uses them. Refused input is checked through the text of the failure,
 * and faces without a surface through the log.
 */
#include "MarlstoneGeometry/EvaMarlstone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Database/EntityAttributes.h"
#include "MarlstoneTestSupport.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Adds to the common fixture the entities several tests share: a turned frame, analytic surfaces
// with given ranges, and a chain with one member stored backwards.
class EvaMarlstoneTest : public ::testing::Test, public CMarlstoneFixture
{
protected:
    // A tilted frame, so that a formula mixing up axes shows.
    CEntityKey TiltedFrame()
    {
        // Turns the x and y axes by 0.3 radians about z and moves the origin off zero. The axes
        // stay perpendicular and of unit length, so distances are unchanged.
        const double c = std::cos(0.3), s = std::sin(0.3);
        return Frame({1, -2, 3}, {c, s, 0}, {-s, c, 0}, {0, 0, 1});
    }

    template <class T>
    CEntityKey Analytic(std::int32_t type, CEntityKey frame, double shape, double u0, double u1,
                        double v0, double v1)
    {
        // One value serves as radius for a cylinder and as half angle for a cone; for a plane it
        // is ignored. The choice is made with if constexpr, so the assignment to radius or
        // halfAngle is compiled only for the type that uses it.
        return Make<T>(type, [&](T& a) {
            a.coordinateSystemKey = frame;
            a.uStart = u0;
            a.uEnd = u1;
            a.vStart = v0;
            a.vEnd = v1;
            if constexpr (std::is_same_v<T, CMarlstoneCylinder>)
                a.radius = shape;
            if constexpr (std::is_same_v<T, CMarlstoneCone>)
                a.halfAngle = shape;
        });
    }

    // Members [0, 1] A-B, [2, 5] from C to B (so reversed in the chain), [0, 2] C-D.
    CEntityKey ThreeMemberChain()
    {
        // The parameter lengths are 1, 3 and 2, equal to the distances between the points, so the
        // curves have unit speed. Laid end to end they cover [0, 1], [1, 4] and [4, 6].
        const CEntityKey first = Line(a, b, 0, 1);
        const CEntityKey second = Line(c, b, 2, 5);
        const CEntityKey third = Line(c, d, 0, 2);
        return Make<CMarlstoneCompositeCurve>(kTypeMarlstoneCompositeCurve,
                                              [&](CMarlstoneCompositeCurve& k) {
                                                  k.segmentKeys = {first, second, third};
                                              });
    }

    const Cxyz<double> a{0, 0, 0}, b{1, 0, 0}, c{1, 3, 0}, d{3, 3, 0};
};
}  // namespace

TEST_F(EvaMarlstoneTest, ChainLaysMembersEndToEnd)
{
    const auto chain = CreateAs<EvaMarlstoneCompositeCurve>(ThreeMemberChain());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetStart(), 0);
    EXPECT_EQ(chain->GetEnd(), 6);
    // The old contents show that the call replaces the array instead of adding to it.
    TArray<double> breakpoints{99, 98};
    EXPECT_EQ(chain->GetBreakpoints(breakpoints), 4);
    EXPECT_EQ(breakpoints, (TArray<double>{0, 1, 4, 6}));
    // At a joint, side -1 picks the member before it and side 0 the one after. At t = 1 that
    // second member is reversed, so it is entered at its end, 5. At t = 2.5 the chain is 1.5 into
    // it, which gives 5 - 1.5 = 3.5. The end of the chain, 6, belongs to the last member for
    // either side.
    const struct
    {
        double t;
        std::int32_t side;
        std::size_t member;
        double parameter;
    } lookups[] = {
        {1, -1, 0, 1}, {1, 0, 1, 5}, {2.5, 0, 1, 3.5}, {4, 0, 2, 0}, {6, 0, 2, 2}, {6, -1, 2, 2},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(testing::Message() << "t " << l.t << " side " << l.side);
        const CCurveChain::SMemberParameter at = chain->Chain().Locate(l.t, l.side);
        EXPECT_EQ(at.index, l.member);
        EXPECT_DOUBLE_EQ(at.parameter, l.parameter);
    }
    // Positions follow the travel: B to C along the reversed member.
    ExpectNear(chain->Position(2.5), (b + c) * 0.5, 1e-12);
    ExpectNear(chain->Position(6), d, 1e-12);
    // The reversed member's derivative points along the chain, not its own way.
    ExpectNear(chain->Derivative(2.5, 0), (c - b) / 3.0, 1e-12);
    // The first member is stored in the chain's direction and spans a parameter length of 1, so
    // its derivative is simply B minus A.
    ExpectNear(chain->Derivative(0.5, 0), b - a, 1e-12);
}

TEST_F(EvaMarlstoneTest, ParameterSpaceLoopsClampAndChainsWithGapsAnswerNoArc)
{
    // The plane lies at height 12, so a result still in parameter space, with z = 0, cannot be
    // taken for a model point.
    const CEntityKey plane = Analytic<CMarlstonePlane>(
        kTypeMarlstonePlane, Frame({0, 0, 12}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0, 0, 10, 0, 10);
    // A (u, v) line from (-5, 5) to (15, 5): its ends leave the plane's ranges.
    const CEntityKey across = Line({-5, 5, 0}, {15, 5, 0});
    const CEntityKey loop =
        Make<CMarlstoneBoundary>(kTypeMarlstoneBoundary, [&](CMarlstoneBoundary& l) {
            l.curveKeys = {across};
            l.surfaceKey = plane;
            l.modelSpace = false;
        });
    const auto boundary = CreateAs<EvaMarlstoneBoundary>(loop);
    ASSERT_TRUE(boundary);
    EXPECT_EQ(boundary->GetRepresentation(), EvaPCurve::kParameterSpace);
    // The line starts at u = -5, which is clamped to 0, and ends at u = 15, clamped to 10. The
    // middle, u = 5, is inside the range and unchanged.
    ExpectNear(boundary->Position(0), {0, 5, 12}, 1e-12);
    ExpectNear(boundary->Position(0.5), {5, 5, 12}, 1e-12);
    ExpectNear(boundary->Position(1), {10, 5, 12}, 1e-12);
    // The parameter-space position is the curve's own point, without the clamping: u stays 15.
    ExpectNear(boundary->ParameterSpacePosition(1), {15, 5, 0}, 1e-12);
    // The outputs start with values the call would not leave by chance, so it shows whether they
    // were written. Here the count is set to 0.
    Cxyz<double> centre{1, 1, 1};
    bool clockwise = true;
    std::int32_t count = 7;
    EXPECT_FALSE(boundary->GetArcData(0.5, centre, clockwise, count));
    EXPECT_EQ(count, 0);

    // Two members 1 apart: the chain has a gap and leaves the outputs alone.
    const CEntityKey first = Line({0, 0, 0}, {1, 0, 0});
    const CEntityKey second = Line({2, 0, 0}, {3, 0, 0});
    const auto gapped = CreateAs<EvaMarlstoneCompositeCurve>(Make<CMarlstoneCompositeCurve>(
        kTypeMarlstoneCompositeCurve, [&](CMarlstoneCompositeCurve& k) {
            k.segmentKeys = {first, second};
        }));
    ASSERT_TRUE(gapped);
    EXPECT_TRUE(gapped->Chain().HasGap());
    // The boundary's call above set the count to 0, so it is given 7 again to show that the gapped
    // chain does not touch it.
    count = 7;
    EXPECT_FALSE(gapped->GetArcData(0.5, centre, clockwise, count));
    EXPECT_EQ(count, 7);
}

TEST_F(EvaMarlstoneTest, AnalyticSurfacesFollowTheirFormulas)
{
    const CEntityKey frame = TiltedFrame();
    const double cs = std::cos(0.3), sn = std::sin(0.3);
    // The same origin and axes as in TiltedFrame, written out again so the expected points do not
    // pass through the stored frame.
    const Cxyz<double> o{1, -2, 3}, x{cs, sn, 0}, y{-sn, cs, 0}, z{0, 0, 1};
    const double r = 2.5, alpha = 0.4;
    // The unit vector at angle u in the frame's x-y plane, shared by the cylinder and cone
    // formulas.
    const auto radial = [&](double u) { return x * std::cos(u) + y * std::sin(u); };
    const struct
    {
        const char* name;
        CEntityKey key;
        // The expected point as a closed formula. For the cone, v is the height along the axis
        // measured from the apex, and the radius there is v times the tangent of the half angle.
        std::function<Cxyz<double>(double, double)> exact;
    } cases[] = {
        {"plane", Analytic<CMarlstonePlane>(kTypeMarlstonePlane, frame, 0, -3, 4, -1, 2),
         [&](double u, double v) { return o + x * u + y * v; }},
        {"cylinder",
         Analytic<CMarlstoneCylinder>(kTypeMarlstoneCylinder, frame, r, 0, 2 * kPi, -1, 2),
         [&](double u, double v) { return o + radial(u) * r + z * v; }},
        {"cone", Analytic<CMarlstoneCone>(kTypeMarlstoneCone, frame, alpha, 0, 2 * kPi, 1, 4),
         [&](double u, double v) { return o + z * v + radial(u) * (v * std::tan(alpha)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto surface = CreateAs<EvaSurface>(c.key);
        ASSERT_TRUE(surface);
        // The v values lie inside the ranges of all three surfaces. The last u, -0.7, is below the
        // start of the cylinder and the cone, so the formulas must hold there without clamping.
        for (const auto& [u, v] : {std::pair{0.0, 1.5}, {1.1, 1.0}, {2.0, 1.9}, {-0.7, 1.2}}) {
            ExpectNear(surface->Position(u, v), c.exact(u, v), 1e-12);
            // Derivatives are compared with central differences of the exact formula. Dividing
            // rounding errors by a step this small costs digits, hence the tolerance of 1e-6
            // instead of the 1e-12 used for positions.
            const double h = 1e-6;
            ExpectNear(surface->DerivativeU(u, v),
                       (c.exact(u + h, v) - c.exact(u - h, v)) / (2 * h), 1e-6);
            ExpectNear(surface->DerivativeV(u, v),
                       (c.exact(u, v + h) - c.exact(u, v - h)) / (2 * h), 1e-6);
        }
        // In v the surfaces have no inner breakpoints, just the two ends of their range.
        TArray<double> ends;
        surface->GetBreakpointsV(ends);
        EXPECT_EQ(ends, (TArray<double>{surface->GetVStart(), surface->GetVEnd()}));
    }
}

TEST_F(EvaMarlstoneTest, CylindersAndConesReportTheirAxes)
{
    const CEntityKey frame = Frame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const double tolerance = 1e-3;
    // The two numbers are the diameters at the ends of the axis. Radius 3 gives 6 and 6; the 45
    // degree cone over v from 1 to 5 has radii 1 and 5, so 2 and 10. With half angle 0 the radius
    // stays 0 along the whole axis, and the answer is code 1, the cylinder's.
    const struct
    {
        const char* name;
        CEntityKey key;
        std::int32_t code;
        double first, second;
    } cases[] = {
        {"cylinder",
         Analytic<CMarlstoneCylinder>(kTypeMarlstoneCylinder, frame, 3, 0, 2 * kPi, 1, 5), 1, 6, 6},
        {"cone of half angle 0",
         Analytic<CMarlstoneCone>(kTypeMarlstoneCone, frame, 0, 0, 2 * kPi, 1, 5), 1, 0, 0},
        {"cone of 45 degrees",
         Analytic<CMarlstoneCone>(kTypeMarlstoneCone, frame, kPi / 4, 0, 2 * kPi, 1, 5), 2, 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto surface = CreateAs<EvaSurface>(c.key);
        ASSERT_TRUE(surface);
        // The starting values differ from the expected ones, so an output the call did not set
        // makes the test fail.
        SAxisSegment axis{};
        double first = -1, second = -1;
        bool straightIsU = true, exact = false;
        const bool allowCone = true;
        EXPECT_EQ(surface->DetectCylinderOrCone(tolerance, tolerance, allowCone, axis, first,
                                                second, straightIsU, exact),
                  c.code);
        EXPECT_NEAR(first, c.first, 1e-12);
        EXPECT_NEAR(second, c.second, 1e-12);
        // The axis runs over the v range, from height 1 to height 5, and the straight lines of the
        // surface run along v, not u.
        ExpectNear(axis.start, {0, 0, 1}, 1e-12);
        ExpectNear(axis.end, {0, 0, 5}, 1e-12);
        EXPECT_FALSE(straightIsU);
        EXPECT_TRUE(exact);
    }
}

TEST_F(EvaMarlstoneTest, FacesTakeTheirLoopsAndWarnOnceWithoutASurface)
{
    const CEntityKey plane = Analytic<CMarlstonePlane>(
        kTypeMarlstonePlane, Frame({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 0, 0, 10, 0, 10);
    // A closed loop of two lines, from x0 to x0 + 1 and back, lying on the plane at y = 1.
    // Different values of x0 keep the loops of one face apart.
    const auto loop = [&](double x0) {
        const CEntityKey a0 = Line({x0, 1, 0}, {x0 + 1, 1, 0});
        const CEntityKey a1 = Line({x0 + 1, 1, 0}, {x0, 1, 0});
        return Make<CMarlstoneBoundary>(kTypeMarlstoneBoundary, [&](CMarlstoneBoundary& l) {
            l.curveKeys = {a0, a1};
            l.surfaceKey = plane;
            l.modelSpace = true;
        });
    };
    const std::vector<CEntityKey> loops = {loop(1), loop(3), loop(5)};
    // The first boundary counts as the outer one unless the face says it has none, so three loops
    // give 1 and 2, or 0 and 3. A face without boundaries counts no outer one even though
    // noOuterBoundary is false.
    const struct
    {
        const char* name;
        bool noOuter;
        std::size_t boundaries;
        std::int32_t outer, others;
    } cases[] = {
        {"outer and holes", false, 3, 1, 2},
        {"no outer", true, 3, 0, 3},
        {"no boundaries", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto face = CreateAs<EvaMarlstoneFace>(
            Make<CMarlstoneFace>(kTypeMarlstoneFace, [&](CMarlstoneFace& f) {
                f.surfaceKey = plane;
                // Takes the first loops of the list, so the number in a case must not exceed the
                // three made above.
                f.boundaryKeys.assign(loops.begin(),
                                      loops.begin() + static_cast<std::ptrdiff_t>(c.boundaries));
                f.noOuterBoundary = c.noOuter;
            }));
        ASSERT_TRUE(face);
        EXPECT_EQ(face->outerCount, c.outer);
        EXPECT_EQ(face->otherCount, c.others);
        // The loops share the face's surface evaluator.
        for (const auto& hole : face->boundaries)
            EXPECT_EQ(hole->GetSurface(), face->surface.Get());
    }

    // A face with neither surface nor boundaries. Its attributes are what the warning uses to name
    // it.
    const CEntityKey bare = Make<CMarlstoneFace>(kTypeMarlstoneFace, [](CMarlstoneFace&) {});
    {
        // The block ends the holder's access to the attributes before the evaluator is created.
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&Database(), bare, true);
        attributes->name = "Lid";
        attributes->number = 7;
        attributes->showNumber = true;
    }
    const auto face = CreateAs<EvaMarlstoneFace>(bare);
    // The missing surface does not make the creation fail: the face exists with a null surface,
    // and the log is where the problem shows.
    ASSERT_TRUE(face);
    EXPECT_FALSE(face->surface);
    // The whole log is compared, so the faces created above must have written nothing and this one
    // a single warning, with the name and number set in the attributes.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"warning: Surface Lid (7) has no geometry.  "
                                                    "It has been removed from the "
                                                    "tessellation.\n"}));
}

TEST_F(EvaMarlstoneTest, BadSplinesAndEmptyChainsAreRefused)
{
    // Three points of degree 1 need 3 + 1 + 1 = 5 knots, and five are given, so the count is right
    // and the step from 2 down to 1 is the reason for the refusal.
    const CEntityKey falling =
        Make<CMarlstoneBSplineCurve>(kTypeMarlstoneBSplineCurve, [](CMarlstoneBSplineCurve& c) {
            c.degree = 1;
            c.controlPoints = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
            c.knots = {0, 0, 2, 1, 1};
        });
    const CEntityKey emptyLoop =
        Make<CMarlstoneBoundary>(kTypeMarlstoneBoundary, [](CMarlstoneBoundary&) {});
    const CEntityKey emptyComposite = Make<CMarlstoneCompositeCurve>(
        kTypeMarlstoneCompositeCurve, [](CMarlstoneCompositeCurve&) {});
    // Four knots of degree 1 in each direction mean 2 by 2 points, but only three are stored.
    const CEntityKey shortSurface = Make<CMarlstoneBSplineSurface>(
        kTypeMarlstoneBSplineSurface, [](CMarlstoneBSplineSurface& s) {
            s.SetData(1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
        });
    // The texts are compared whole, including the source name and line number inside them, so
    // these are part of the expected result.
    const struct
    {
        const char* name;
        CEntityKey key;
        const char* text;
    } cases[] = {
        {"falling knots", falling,
         "Bad input data. [exception thrown from evaluator\\EvaRationalBSplineCurve, line 208.]"},
        {"empty loop", emptyLoop,
         "Bad input data. [exception thrown from MarlstoneGeometry\\EvaMarlstoneBoundary, line "
         "42.]"},
        {"empty composite", emptyComposite,
         "Bad input data. [exception thrown from MarlstoneGeometry\\EvaMarlstoneCompositeCurve, "
         "line 42.]"},
        {"surface short of points", shortSurface,
         "Bad input data. [exception thrown from MarlstoneGeometry\\EvaMarlstoneBSplineSurface, "
         "line 30.]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal comes while the evaluator is being created, before a position can be asked
        // for.
        EXPECT_EQ(CreationFailure(c.key), c.text);
    }
}

TEST_F(EvaMarlstoneTest, SplinesEvaluateTheStoredData)
{
    // A quarter circle as a rational quadratic: weights kept, exact radius.
    const double w = std::sqrt(0.5);
    // The middle weight is the cosine of 45 degrees, which makes the curve an exact circle.
    // Without it the point at t = 0.5 would be (0.75, 0.75), about 1.06 from the centre instead of
    // 1.
    const auto arc = CreateAs<EvaCurve>(
        Make<CMarlstoneBSplineCurve>(kTypeMarlstoneBSplineCurve, [&](CMarlstoneBSplineCurve& c) {
            c.degree = 2;
            c.controlPoints = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            c.knots = {0, 0, 0, 1, 1, 1};
            c.weights = {1, w, 1};
        }));
    ASSERT_TRUE(arc);
    for (const double t : {0.0, 0.2, 0.5, 0.9, 1.0})
        EXPECT_NEAR(Length(arc->Position(t)), 1.0, 1e-12) << t;
    // A bilinear patch over [0, 2] x [0, 3]: the point (i, j) is element i nV + j.
    const auto patch = CreateAs<EvaSurface>(Make<CMarlstoneBSplineSurface>(
        kTypeMarlstoneBSplineSurface, [](CMarlstoneBSplineSurface& s) {
            // The V index runs fastest: the second point, (0, 3, 0), is the next one along v. The
            // two knot ranges differ in length, so exchanging u and v would show in the ends
            // checked below.
            s.SetData(1, 1, {0, 0, 2, 2}, {0, 0, 3, 3},
                      {{0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {2, 3, 6}}, {});
        }));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->GetUEnd(), 2);
    EXPECT_EQ(patch->GetVEnd(), 3);
    // The middle of both ranges is the mean of the four corners, and one corner alone has height
    // 6, so z is 6 / 4 = 1.5.
    ExpectNear(patch->Position(1, 1.5), {1, 1.5, 1.5}, 1e-12);
    ExpectNear(patch->Position(2, 3), {2, 3, 6}, 1e-12);
}
