/*
 * Builds small curve, surface and boundary entities in the fixture's own database, makes
 * evaluators for them, and checks points, derivatives, parameter ranges and breakpoints against
 * values that can be worked out by hand. The helpers return entity keys, and larger entities refer
 * to smaller ones by key, so parts are added before the whole or while it is being filled. Tests
 * of failures compare the raised message, and where the message alone does not tell the cause they
 * also search the captured log. One test goes on to triangulate a trimmed face and compares the
 * area of the mesh with the exact area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/MathConstants.h"
#include "Database/EntityDatabase.h"
#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/EvaDETKBounded.h"
#include "DETKGeometry/EvaDETKCurves.h"
#include "DETKGeometry/EvaDETKSurfaces.h"
#include "Evaluator/SubEvaluators.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/Triangulator/Triangulator.h"
#include "Tessellation/Triangulator/TriangulatorSettings.h"

namespace {

// Compared as a whole string with what Raised returns, so a change of wording in the evaluators
// breaks these tests.
constexpr const char* kWrongType = "Entity wrong type in evaluator.";
constexpr const char* kBadInput = "Bad input data.";

// The message of the raise, without the source location that follows it.
std::string Raised(const std::function<void()>& f)
{
    // When the marker is absent, find gives npos and substr returns the whole text, so a message
    // without a location still compares unaltered.
    const std::string text = FailureText(f);
    return text.substr(0, text.find(" [exception thrown from"));
}

// The tolerance is absolute and applies to each coordinate by itself. A NaN coordinate fails,
// since EXPECT_NEAR is false for it. Failures are reported at the lines in here rather than at the
// caller, which is why loops of cases add a SCOPED_TRACE.
void ExpectPoint(const Cxyz<double>& actual, const Cxyz<double>& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// GoogleTest makes a new fixture object for each test, so keys and log lines of one test are not
// seen by another.
class DETKEvaluatorTest : public ::testing::Test
{
protected:
    // Creates an entity of type T, lets fill set its fields, commits it and returns its key. The
    // fill function may itself call Add, as the sphere does for its placement, so this must go on
    // working while an outer entity is still open for writing.
    template <class T> CEntityKey Add(const std::function<void(T&)>& fill)
    {
        // Passed to the holder as kNoEntity and read again after it, as the key to commit and
        // return.
        CEntityKey key = kNoEntity;
        {
            // The type number is asked of a default-constructed T, so each entity class used here
            // needs a default constructor.
            const std::int32_t type = T().GetTypeNumber();
            CEntityHolderW<T> entity(&db(), type, key);
            fill(*entity);
        }
        // Stands after the inner block so that the write holder is gone before the entity is
        // committed.
        db().GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityDatabase& db() { return m_log.database; }

    // A B-spline surface with knots, of degree 1 both ways: the plane through
    // (0, 0, 1), (4, 0, 1) and (0, 2, 1), over [0, 1] x [0, 1].
    CEntityKey BilinearPatch()
    {
        // The first index of the control points runs along u and the second along v, which gives x
        // = 4u and y = 2v. Each direction needs 2 + 1 + 1 = 4 knots, and two knots of multiplicity
        // 2 supply them. At (0.25, 0.5) the point is (1, 1, 1).
        return Add<CDETKBSplineSurfaceWithKnots>([](auto& s) {
            s.uDegree = s.vDegree = 1;
            s.uControlPointCount = s.vControlPointCount = 2;
            s.controlPointsX = {{0, 0}, {4, 4}};
            s.controlPointsY = {{0, 2}, {0, 2}};
            s.controlPointsZ = {{1, 1}, {1, 1}};
            s.uKnots = s.vKnots = {0, 1};
            s.uMultiplicities = s.vMultiplicities = {2, 2};
        });
    }

    // With the defaults the frame is that of the coordinate axes, so expected points can be
    // written straight in x and y.
    CEntityKey Placement(Cxyz<double> origin = {0, 0, 0}, Cxyz<double> axis = {0, 0, 1},
                         Cxyz<double> reference = {1, 0, 0})
    {
        return Add<CDETKAxisPlacement3D>([&](CDETKAxisPlacement3D& p) {
            p.location = origin;
            p.axis = axis;
            p.refDirection = reference;
        });
    }
    // The two points must differ, since the direction is divided by their distance. The evaluator
    // runs from 0 to that distance, so a parameter on the line is a length.
    CEntityKey Line(Cxyz<double> from, Cxyz<double> to)
    {
        return Add<CDETKLine>([&](CDETKLine& l) {
            l.pnt = from;
            l.dirMagnitude = Length(to - from);
            l.dirOrientation = (to - from) / l.dirMagnitude;
        });
    }
    CEntityKey Circle(double radius, CEntityKey placement)
    {
        return Add<CDETKCircle>([&](CDETKCircle& c) {
            c.radius = radius;
            c.position = placement;
        });
    }
    // A sameSense of 0 says that the parent curve runs against the composite. The default of 1
    // says that it runs along it.
    CEntityKey Segment(CEntityKey parent, std::int32_t sameSense = 1)
    {
        return Add<CDETKCompositeCurveSegment>([&](CDETKCompositeCurveSegment& s) {
            s.parentCurve = parent;
            s.sameSense = sameSense;
        });
    }
    // A degree-1 B-spline between two points over [t0, t1].
    CEntityKey StraightSpline(Cxyz<double> a, Cxyz<double> b, double t0, double t1)
    {
        // The end multiplicities of 2 make the curve start at a and end at b, with the position
        // linear between t0 and t1. A range such as 5 to 7 lets a test tell the spline's own
        // parameter from that of a composite around it.
        return Add<CDETKBSplineCurveWithKnots>([&](CDETKBSplineCurveWithKnots& c) {
            c.degree = 1;
            c.controlPointCount = 2;
            c.controlPointsX = {a.x, b.x};
            c.controlPointsY = {a.y, b.y};
            c.controlPointsZ = {a.z, b.z};
            c.knots = {t0, t1};
            c.knotMultiplicities = {2, 2};
        });
    }
    // T selects the kind of composite. The surface argument has an effect only for kinds that
    // derive from CDETKCompositeCurveOnSurface; for a plain composite curve it is dropped.
    template <class T>
    CEntityKey Composite(std::vector<CEntityKey> segments, CEntityKey surface = 0)
    {
        return Add<T>([&](T& c) {
            c.segments = segments;
            // Stored apart from the list, so the two must be kept equal by whoever fills the
            // entity.
            c.nSegments = static_cast<std::int32_t>(segments.size());
            // Has to be decided at compile time, because a plain composite has no basisSurface
            // member and an ordinary if would not compile for it.
            if constexpr (std::is_base_of_v<CDETKCompositeCurveOnSurface, T>)
                c.basisSurface = surface;
        });
    }
    // A closed polygon of lines in parameter space, as a boundary curve.
    template <class T = CDETKBoundaryCurve>
    CEntityKey Polygon(const std::vector<Cxyz<double>>& corners, CEntityKey surface)
    {
        // Corner x is u and corner y is v on the surface, with z left at 0. The modulo joins the
        // last corner to the first: with three corners, i = 2 gives (2 + 1) % 3 = 0. Neighbouring
        // corners must differ, as Line divides by their distance.
        std::vector<CEntityKey> segments;
        for (std::size_t i = 0; i < corners.size(); ++i)
            segments.push_back(Segment(Line(corners[i], corners[(i + 1) % corners.size()])));
        return Composite<T>(segments, surface);
    }
    CEntityKey Plane(CEntityKey placement)
    {
        return Add<CDETKPlane>([&](CDETKPlane& p) { p.position = placement; });
    }
    // The returned key may be ignored: a plane takes its range from the bounded surfaces that
    // refer to it, so adding one is enough to change it.
    CEntityKey Bounded(CEntityKey surface, std::vector<CEntityKey> boundaries,
                       std::int32_t implicitOuter = -1)
    {
        return Add<CDETKCurveBoundedSurface>([&](CDETKCurveBoundedSurface& b) {
            b.basisSurface = surface;
            b.boundaries = boundaries;
            b.boundaryCount = static_cast<std::int32_t>(boundaries.size());
            b.implicitOuter = implicitOuter;
        });
    }

    EvaluatorHolder<EvaCurve> CurveOf(CEntityKey key)
    {
        return CreateCurveEvaluatorHolder(db(), key, 0);
    }
    EvaluatorHolder<EvaSurface> SurfaceOf(CEntityKey key)
    {
        return CreateSurfaceEvaluatorHolder(db(), key, 0);
    }
    // Returns the evaluator as its base class, so that a test can find out with dynamic_cast which
    // class was made. It also serves the failure tests, which need only the attempt to build.
    std::unique_ptr<EvaBase> Made(CEntityKey key)
    {
        CEntityKey k = key, noWorkPlane = kNoEntity, noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        return CreateGeometryEvaluator(db(), k, noWorkPlane, 0, false, noSurface, -1, noPlacement);
    }
    std::vector<std::string> LogTexts() { return m_log.window.Texts(); }

    // Holds both the database behind db() and the log window behind LogTexts().
    SCapturedLogDatabase m_log;
};

TEST_F(DETKEvaluatorTest, ConicsLinesAndPolylines)
{
    const CEntityKey identity = Placement();
    auto circle = CurveOf(Circle(2, identity));
    // Circle parameters are in radians, whereas those of the ellipse further down are in degrees.
    ExpectPoint(circle->Position(HalfPi), {0, 2, 0});
    ExpectPoint(circle->Derivative(0, 0), {0, 2, 0});
    // The parameter is given within one turn from 0: (0, -2, 0) is 3 pi / 2 and not -pi / 2, and a
    // point just before the seam is just under 2 pi and not slightly negative.
    EXPECT_NEAR(circle->ParameterOfPoint({0, -2, 0}), 3 * HalfPi, 1e-12);
    EXPECT_NEAR(circle->ParameterOfPoint({2 * std::cos(-0.001), 2 * std::sin(-0.001), 0}),
                TwoPi - 0.001, 1e-12);
    EXPECT_TRUE(circle->IsClosed());
    EXPECT_EQ(circle->Breakpoints(), (TArray<double>{0, TwoPi}));
    Cxyz<double> centre;
    // Starts as true so that the later check for false shows that the call has written it.
    bool clockwise = true;
    std::int32_t count = 0;
    EXPECT_TRUE(circle->GetArcData(1, centre, clockwise, count));
    EXPECT_FALSE(clockwise);

    // A circle about a tilted placement lies in its plane, about its centre.
    auto tilted = CurveOf(Circle(3, Placement({1, 2, 3}, {0, 1, 0}, {0, 0, 1})));
    // The placement's axis is Y, so y stays at the centre's 2 while x and z go round at a distance
    // of 3.
    for (const double t : {0.0, 1.0, 2.5}) {
        const Cxyz<double> p = tilted->Position(t);
        EXPECT_NEAR(p.y, 2, 1e-12);
        EXPECT_NEAR(Length(p - Cxyz<double>{1, 2, 3}), 3, 1e-12);
    }

    auto ellipse = CurveOf(Add<CDETKEllipse>([&](CDETKEllipse& e) {
        e.position = identity;
        e.semiAxis1 = 3;
        e.semiAxis2 = 1;
    }));
    ExpectPoint(ellipse->Position(90), {0, 1, 0});
    // The derivative is taken per degree, so the semi-axis of 1 appears multiplied by pi / 180.
    ExpectPoint(ellipse->Derivative(0, 0), {0, Pi / 180, 0});
    EXPECT_NEAR(ellipse->ParameterOfPoint({-3, 0, 0}), 180, 1e-9);

    auto hyperbola = CurveOf(Add<CDETKHyperbola>([&](CDETKHyperbola& h) {
        h.position = identity;
        h.semiAxis = 2;
        h.semiImagAxis = 1;
    }));
    // The form is (a cosh t, b sinh t), with a = 2 and b = 1 here.
    ExpectPoint(hyperbola->Position(0.5), {2 * std::cosh(0.5), std::sinh(0.5), 0});
    EXPECT_NEAR(hyperbola->ParameterOfPoint(hyperbola->Position(0.7)), 0.7, 1e-12);
    auto parabola = CurveOf(Add<CDETKParabola>([&](CDETKParabola& p) {
        p.position = identity;
        p.focalDist = 0.5;
    }));
    // The form is (f t^2, 2 f t) for focal distance f. With f = 0.5 and t = 2 both coordinates
    // come to 2.
    ExpectPoint(parabola->Position(2), {2, 2, 0});
    EXPECT_NEAR(parabola->ParameterOfPoint({2, 2, 0}), 2, 1e-12);

    auto polyline = CurveOf(Add<CDETKPolyline>([](CDETKPolyline& p) {
        p.pointCount = 3;
        p.pointsX = {0, 1, 1};
        p.pointsY = {0, 0, 2};
        p.pointsZ = {0, 0, 0};
    }));
    // The parameter counts points, so 0, 1 and 2 are the three vertices whatever the lengths
    // between them. The second leg is 2 long and is run in one unit, hence its derivative of (0,
    // 2, 0).
    ExpectPoint(polyline->Position(2), {1, 2, 0});
    // At a corner the second argument picks the side: -1 takes the leg that ends there, 0 the leg
    // that starts there.
    ExpectPoint(polyline->Derivative(1, -1), {1, 0, 0});
    ExpectPoint(polyline->Derivative(1, 0), {0, 2, 0});
    // Only the two ends are listed, not the corner at 1.
    EXPECT_EQ(polyline->Breakpoints(), (TArray<double>{0, 2}));

    auto line = CurveOf(Line({1, 1, 1}, {4, 5, 1}));
    // The points are 3 apart in x and 4 in y, so the length and the end of the range are 5.
    EXPECT_EQ(line->GetEnd(), 5);
    ExpectPoint(line->Position(5), {4, 5, 1});
}

TEST_F(DETKEvaluatorTest, BSplineCurvesOfKnownForm)
{
    // A rational quadratic quarter of the unit circle.
    const double w = std::sqrt(0.5);
    auto arc =
        CurveOf(Add<CDETKRationalBSplineCurveWithKnots>([&](CDETKRationalBSplineCurveWithKnots& c) {
            c.degree = 2;
            c.controlPointCount = 3;
            c.controlPointsX = {1, 1, 0};
            c.controlPointsY = {0, 1, 1};
            c.controlPointsZ = {0, 0, 0};
            c.knots = {0, 1};
            c.knotMultiplicities = {3, 3};
            c.weightsData = {1, w, 1};
        }));
    for (const double t : {0.0, 0.2, 0.5, 0.9, 1.0})
        EXPECT_NEAR(Length(arc->Position(t)), 1, 1e-12);
    ExpectPoint(arc->Position(1), {0, 1, 0});

    auto straight = CurveOf(StraightSpline({0, 0, 0}, {4, 2, 0}, 5, 7));
    EXPECT_EQ(straight->GetStart(), 5);
    ExpectPoint(straight->Position(6), {2, 1, 0});

    // No knots are given, so the evaluator has to make them. Seven points of degree 3 form (7 - 1)
    // / 3 = 2 spans, each one unit long.
    const CEntityKey bezierKey = Add<CDETKBezierCurve>([](CDETKBezierCurve& c) {
        c.degree = 3;
        c.controlPointCount = 7;
        c.controlPointsX = {0, 1, 2, 3, 4, 5, 6};
        c.controlPointsY.assign(7, 0);
        c.controlPointsZ.assign(7, 0);
    });
    auto bezier = CurveOf(bezierKey);
    const auto* generic = dynamic_cast<EvaRationalBSplineCurve*>(bezier.Get());
    // An ASSERT rather than an EXPECT, as the next check goes through the pointer.
    ASSERT_NE(generic, nullptr);
    // The end knots have multiplicity 3 + 1 and the inner knot 3, in all 11 = 7 + 3 + 1.
    EXPECT_EQ(generic->GetKnots().knots, (TArray<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(bezier->GetStart(), 0);
    EXPECT_EQ(bezier->GetEnd(), 2);

    // Closed: the range end gives the start, not the last control point.
    auto closed = CurveOf(Add<CDETKBSplineCurveWithKnots>([](CDETKBSplineCurveWithKnots& c) {
        c.degree = 2;
        c.controlPointCount = 4;
        c.controlPointsX = {0, 1, 2, 3};
        c.controlPointsY = {0, 1, 1, 0};
        c.controlPointsZ.assign(4, 0);
        c.knots = {0, 1, 2};
        c.knotMultiplicities = {3, 1, 3};
        // The first and last control points, (0, 0, 0) and (3, 0, 0), differ on purpose. Only an
        // evaluator that heeds this flag gives the first at the end of the range.
        c.closedCurve = 1;
    }));
    ExpectPoint(closed->Position(closed->GetEnd()), {0, 0, 0});

    auto quasi = CurveOf(Add<CDETKQuasiUniformCurve>([](CDETKQuasiUniformCurve& c) {
        c.degree = 2;
        c.controlPointCount = 4;
        c.controlPointsX = {0, 1, 2, 3};
        c.controlPointsY.assign(4, 0);
        c.controlPointsZ.assign(4, 0);
    }));
    // Four points of degree 2 make 4 - 2 = 2 spans of unit length. The curve reaches its last
    // control point, so the end knots are repeated in full.
    EXPECT_EQ(quasi->GetEnd(), 2);
    ExpectPoint(quasi->Position(2), {3, 0, 0});
}

TEST_F(DETKEvaluatorTest, CompositeCurvesRunTheirSegmentsEndToEnd)
{
    const CEntityKey first = Segment(Line({0, 0, 0}, {1, 0, 0}));
    // This part keeps its own range of 5 to 7 but fills 1 to 3 of the composite, since the line
    // before it is 1 long. Composite parameter 1.5 is therefore 5.5 on the spline, a quarter of
    // the way along, at y = 0.5.
    const CEntityKey second = Segment(StraightSpline({1, 0, 0}, {1, 2, 0}, 5, 7));
    auto composite = CurveOf(Composite<CDETKCompositeCurve>({first, second}));
    EXPECT_EQ(composite->GetStart(), 0);
    EXPECT_EQ(composite->GetEnd(), 3);
    ExpectPoint(composite->Position(1.5), {1, 0.5, 0});
    ExpectPoint(composite->Position(3), {1, 2, 0});
    ExpectPoint(composite->Derivative(1, -1), {1, 0, 0});
    ExpectPoint(composite->Derivative(1, 0), {0, 1, 0});
    EXPECT_EQ(composite->Breakpoints(), (TArray<double>{0, 1, 3}));

    // Stored against the chain, with same_sense 0: joined all the same.
    const CEntityKey reversed = Segment(StraightSpline({1, 2, 0}, {1, 0, 0}, 5, 7), 0);
    auto joined = CurveOf(Composite<CDETKCompositeCurve>({first, reversed}));
    ExpectPoint(joined->Position(1), {1, 0, 0});
    ExpectPoint(joined->Position(1.5), {1, 0.5, 0});
    ExpectPoint(joined->Position(3), {1, 2, 0});
    ExpectPoint(joined->Derivative(2, 0), {0, 1, 0});

    // A composite needs at least one segment; an empty one is refused when the evaluator is made.
    EXPECT_EQ(Raised([&] { Made(Composite<CDETKCompositeCurve>({})); }), kBadInput);
}

TEST_F(DETKEvaluatorTest, TrimmedCurvesSpanTheirTrims)
{
    const CEntityKey circle = Circle(1, Placement());
    // The second trim lies before the first in the sense of the circle, so a full turn is added to
    // it. The range becomes 5 to 1 + 2 pi, about 7.28, and goes across the seam.
    auto trimmed = CurveOf(Add<CDETKTrimmedCurve>([&](CDETKTrimmedCurve& t) {
        t.basisCurve = circle;
        t.trim1.parameter = 5;
        t.trim2.parameter = 1;
        t.senseAgreement = true;
    }));
    EXPECT_NEAR(trimmed->GetStart(), 5, 1e-12);
    EXPECT_NEAR(trimmed->GetEnd(), 1 + TwoPi, 1e-12);
    ExpectPoint(trimmed->Position(7), {std::cos(7 - TwoPi), std::sin(7 - TwoPi), 0});

    const CEntityKey line = Line({0, 0, 0}, {10, 0, 0});
    for (const bool sense : {true, false}) {
        SCOPED_TRACE(sense);
        auto byPoints = CurveOf(Add<CDETKTrimmedCurve>([&](CDETKTrimmedCurve& t) {
            t.basisCurve = line;
            // Both trim points lie half a unit off the line, on opposite sides, and the ends come
            // out at the nearest points on it, x = 2 and x = 7. The sense does not swap them: the
            // start belongs to trim1 in both rounds.
            t.trim1 = {true, -1, {2, 0.5, 0}};
            t.trim2 = {true, -1, {7, -0.5, 0}};
            t.senseAgreement = sense;
        }));
        ExpectPoint(byPoints->Position(byPoints->GetStart()), {2, 0, 0}, 1e-9);
        ExpectPoint(byPoints->Position(byPoints->GetEnd()), {7, 0, 0}, 1e-9);
    }
    // Against the sense of the circle: from 1 down to 5 - 2 pi.
    auto backwards = CurveOf(Add<CDETKTrimmedCurve>([&](CDETKTrimmedCurve& t) {
        t.basisCurve = circle;
        // The sense is not set in this case, so it rests on the default of senseAgreement being
        // against the basis curve.
        t.trim1.parameter = 1;
        t.trim2.parameter = 5;
    }));
    ExpectPoint(backwards->Position(backwards->GetStart()), {std::cos(1), std::sin(1), 0});
    ExpectPoint(backwards->Position(backwards->GetEnd()), {std::cos(5), std::sin(5), 0});
    EXPECT_NEAR(backwards->GetEnd() - backwards->GetStart(), 1 - (5 - TwoPi), 1e-12);
    // The circle's own derivative at 1 is (-sin 1, cos 1, 0); running against it changes the sign
    // of both.
    ExpectPoint(backwards->Derivative(backwards->GetStart(), 0), {std::sin(1), -std::cos(1), 0});
}

TEST_F(DETKEvaluatorTest, SurfacesOfKnownForm)
{
    const CEntityKey identity = Placement();
    auto plane = SurfaceOf(Plane(identity));
    // Without any boundary the range is the unit square widened by 10 on each side.
    EXPECT_EQ(plane->GetUStart(), -10);
    EXPECT_EQ(plane->GetUEnd(), 11);
    EXPECT_EQ(plane->GetVStart(), -10);
    EXPECT_EQ(plane->GetVEnd(), 11);

    const CEntityKey bounded = Plane(identity);
    // The boundary covers 2 to 5 in u and 1 to 3 in v. With the same margin of 10 this gives -8 to
    // 15 and -9 to 13.
    Bounded(bounded, {Polygon({{2, 1, 0}, {5, 1, 0}, {5, 3, 0}, {2, 3, 0}}, bounded)});
    auto boundedPlane = SurfaceOf(bounded);
    EXPECT_NEAR(boundedPlane->GetUStart(), -8, 1e-12);
    EXPECT_NEAR(boundedPlane->GetUEnd(), 15, 1e-12);
    EXPECT_NEAR(boundedPlane->GetVStart(), -9, 1e-12);
    EXPECT_NEAR(boundedPlane->GetVEnd(), 13, 1e-12);
    // A second surface on the plane, made after the first evaluator, counts.
    Bounded(bounded, {Polygon({{0, 0, 0}, {30, 0, 0}, {30, 3, 0}}, bounded)});
    // The range now covers the boundaries of both surfaces: the largest u is 30, so the end is 40,
    // and the smallest v is 0, so the start is -10. A new evaluator is made for each check.
    EXPECT_NEAR(SurfaceOf(bounded)->GetUEnd(), 40, 1e-12);
    EXPECT_NEAR(SurfaceOf(bounded)->GetVStart(), -10, 1e-12);

    // The point (1, 0, 0) turned about Z, the axis given at length 2.
    const CEntityKey axis = Add<CDETKAxis1Placement>([](CDETKAxis1Placement& a) {
        a.axis = {0, 0, 2};
    });
    const CEntityKey revolutionKey = Add<CDETKSurfaceOfRevolution>([&](auto& s) {
        s.sweptCurve = Line({1, 0, 0}, {1, 0, 1});
        s.axisPosition = axis;
    });
    auto revolution = SurfaceOf(revolutionKey);
    ExpectPoint(revolution->Position(0, HalfPi), {0, 1, 0});
    // The length is 1, the distance of the line from the axis, so the axis is brought to unit
    // length first. Otherwise its length of 2 would show here.
    ExpectPoint(revolution->DerivativeV(0, 0), {0, 1, 0});
    ExpectPoint(revolution->DerivativeU(0.5, HalfPi), {0, 0, 1});
    EXPECT_EQ(revolution->GetVStart(), 0);
    EXPECT_EQ(revolution->GetVEnd(), TwoPi);
    const CEntityKey rectangle =
        Add<CDETKRectangularTrimmedSurface>([&](CDETKRectangularTrimmedSurface& r) {
            r.basisSurface = revolutionKey;
            r.u1 = 0.5;
            r.u2 = 2.25;
            r.v1 = 0.5;
            r.v2 = 1.5;
        });
    // The context changes the range of an evaluator that already exists: V was a full turn just
    // before and now follows v1 and v2 of the rectangle.
    revolution->SetContextKey(rectangle);
    EXPECT_EQ(revolution->GetVStart(), 0.5);
    EXPECT_EQ(revolution->GetVEnd(), 1.5);
    auto trimmed = SurfaceOf(rectangle);
    TArray<double> breaks;
    trimmed->GetBreakpointsU(breaks);
    // The trims themselves are breakpoints, with 1 and 2 between them, although the swept line is
    // only 1 long.
    EXPECT_EQ(breaks, (TArray<double>{0.5, 1, 2, 2.25}));
    // Both parameters lie outside the trims, 0 below 0.5 and pi / 2 above 1.5, and yet the point
    // is that of the basis surface. The trims neither clamp nor shift the parameters.
    ExpectPoint(trimmed->Position(0, HalfPi), {0, 1, 0});

    // Coefficient [i][j] belongs to u^i v^j, so this patch is x = x00, y = u, z = v. The constant
    // x names the patch that answered.
    const auto patch = [&](double x00) {
        return Add<CDETKParametricPatch>([&](CDETKParametricPatch& p) {
            p.uCoefficientCount = 2;
            p.vCoefficientCount = 2;
            p.coefficientsX = {{x00, 0}, {0, 0}};
            p.coefficientsY = {{0, 0}, {1, 0}};
            p.coefficientsZ = {{0, 1}, {0, 0}};
        });
    };
    auto power = SurfaceOf(patch(1));
    ExpectPoint(power->Position(0.25, 0.75), {1, 0.25, 0.75});
    ExpectPoint(power->DerivativeU(0.3, 0.4), {0, 1, 0});
    // Patch (i, j) has x = 10i + j, so each of the six can be told from the others by x alone.
    std::vector<std::vector<CEntityKey>> grid(2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            grid[static_cast<std::size_t>(i)].push_back(patch(10 * i + j));
    auto patches = SurfaceOf(Add<CDETKParametricSurface>([&](CDETKParametricSurface& s) {
        s.patches = grid;
        s.nUPatches = 2;
        s.nVPatches = 3;
        s.uEnd = 2;
        s.vEnd = 3;
    }));
    // u = 2 is the end of the range and belongs to the last patch in u, at its local 1. v = 1.5 is
    // the middle of the second patch. Hence x = 10 + 1, y = 1 and z = 0.5.
    ExpectPoint(patches->Position(2, 1.5), {11, 1, 0.5});
    // Emptied before it is used again, so that the values of the trimmed surface cannot enter this
    // comparison.
    breaks.clear();
    patches->GetBreakpointsU(breaks);
    EXPECT_EQ(breaks, (TArray<double>{0, 1, 2}));

    // The poles of a sphere lie on its placement's axis.
    auto sphere = SurfaceOf(Add<CDETKSphericalSurface>([&](CDETKSphericalSurface& s) {
        s.position = Placement({1, 1, 1}, {1, 0, 0}, {0, 1, 0});
        s.radius = 2;
    }));
    // The angles are in degrees, with u going round the axis and v rising from the equator. At v =
    // 90 the point is the centre plus the radius along the axis, 1 + 2 = 3 in x, whatever u is.
    ExpectPoint(sphere->Position(30, 90), {3, 1, 1});
    ExpectPoint(sphere->Position(0, 0), {1, 3, 1});

    // A bilinear B-spline patch is the plane through its corners.
    auto bilinear = SurfaceOf(BilinearPatch());
    ExpectPoint(bilinear->Position(0.25, 0.5), {1, 1, 1});

    auto extrusion = SurfaceOf(Add<CDETKSurfaceOfLinearExtrusion>([&](auto& s) {
        s.sweptCurve = Circle(1, identity);
        s.extrusionAxis = Add<CDETKVector>([](CDETKVector& v) {
            // The orientation is used at the length it has and the magnitude is ignored: V = 1
            // moves the circle by 3, not by 99 or 297.
            v.orientation = {0, 0, 3};
            v.magnitude = 99;
        });
    }));
    EXPECT_EQ(extrusion->GetVEnd(), 1);
    ExpectPoint(extrusion->Position(0, 1), {1, 0, 3});
    // A face gives its extrusion the V range of its boundaries.
    const CEntityKey face = Add<CDETKGenericFace>([&](CDETKGenericFace& f) {
        f.faceGeometry = extrusion->GetEntityKey();
        // The polygon spans -1 to 2 in v, and the extrusion takes over just that range, without
        // the margin that a plane adds.
        f.bounds = {Polygon({{0, -1, 0}, {1, -1, 0}, {1, 2, 0}}, f.faceGeometry)};
    });
    extrusion->SetContextKey(face);
    EXPECT_NEAR(extrusion->GetVStart(), -1, 1e-12);
    EXPECT_NEAR(extrusion->GetVEnd(), 2, 1e-12);
}

TEST_F(DETKEvaluatorTest, BoundedSurfacesCountTheirBoundaries)
{
    const CEntityKey plane = Plane(Placement());
    std::vector<CEntityKey> loops;
    // Three separate triangles, each shifted by 1 in u, so that no two loops are alike.
    for (int i = 0; i < 3; ++i)
        loops.push_back(Polygon({{0.0 + i, 0, 0}, {0.5 + i, 0, 0}, {0.5 + i, 1, 0}}, plane));
    struct Case
    {
        std::int32_t implicitOuter;
        std::int32_t outer, inner;
    };
    // With implicitOuter 1 all three loops are inner ones. With 0 or with -1 the first loop counts
    // as the outer one, which leaves two in the boundaries list.
    for (const Case& c : {Case{1, 0, 3}, Case{0, 1, 2}, Case{-1, 1, 2}}) {
        SCOPED_TRACE(c.implicitOuter);
        auto made = Made(Bounded(plane, loops, c.implicitOuter));
        auto* trimmed = dynamic_cast<EvaTrimmedSurface*>(made.get());
        ASSERT_NE(trimmed, nullptr);
        EXPECT_EQ(trimmed->outerCount, c.outer);
        EXPECT_EQ(trimmed->otherCount, c.inner);
        EXPECT_EQ(trimmed->boundaries.size(), static_cast<std::size_t>(c.inner));
        // Compares pointers, not shapes: each inner boundary must use the very evaluator that the
        // trimmed surface holds.
        for (const auto& boundary : trimmed->boundaries)
            EXPECT_EQ(boundary->GetSurface(), trimmed->surface.Get()) << "one surface shared";
    }
    auto empty = Made(Bounded(plane, {}));
    // With no loops there is no outer one to count, even though implicitOuter is not 1.
    EXPECT_EQ(dynamic_cast<EvaTrimmedSurface&>(*empty).outerCount, 0);
    const CEntityKey face = Add<CDETKGenericFace>([&](CDETKGenericFace& f) {
        f.faceGeometry = plane;
        f.bounds = {loops[0]};
    });
    auto faceEvaluator = Made(face);
    auto& faceTrimmed = dynamic_cast<EvaTrimmedSurface&>(*faceEvaluator);
    EXPECT_EQ(faceTrimmed.outerCount, 1);
    EXPECT_EQ(faceTrimmed.otherCount, 0);

    // No surface: logged, and the boundaries built without one.
    auto bare = Made(Bounded(kNoEntity, {}));
    EXPECT_FALSE(dynamic_cast<EvaTrimmedSurface&>(*bare).surface);
    const auto lines = LogTexts();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.find("has no geometry.  It has been removed from the "
                                             "tessellation.") != std::string::npos;
                           }),
              lines.end());
}

TEST_F(DETKEvaluatorTest, BoundarySegmentsStoredBackwardsRunAlongTheChain)
{
    const CEntityKey plane = Plane(Placement({0, 0, 5}));
    // The second segment is stored from (2, 2) down to (2, 0).
    const CEntityKey boundary = Composite<CDETKBoundaryCurve>({Segment(Line({0, 0, 0}, {2, 0, 0})),
                                                               Segment(Line({2, 2, 0}, {2, 0, 0})),
                                                               Segment(Line({2, 2, 0}, {0, 0, 0}))},
                                                              plane);
    // With an empty surface holder the curve uses the basisSurface of its entity, as the z of 5
    // further down shows.
    auto curve = CreatePCurveEvaluatorHolder(db(), boundary, 0, CEvaluatorHolder(), 0);
    auto* chain = dynamic_cast<EvaDETKBoundaryCurve*>(curve.Get());
    ASSERT_NE(chain, nullptr);
    EXPECT_FALSE(chain->IsOuterBoundary());
    // The first segment takes up 0 to 2, so 2.5 lies half a unit into the second. Run along the
    // chain, that is half a unit up from (2, 0).
    ExpectPoint(curve->ParameterSpacePosition(2.5), {2, 0.5, 0});
    ExpectPoint(curve->ParameterSpaceDerivative(2.5, 0), {0, 1, 0});
    // The point (u, v) is carried through the plane, which lies at z = 5; the derivative gets no z
    // from it.
    ExpectPoint(curve->Position(2.5), {2, 0.5, 5});
    ExpectPoint(curve->Derivative(2.5, 0), {0, 1, 0});
    const TArray<double> breaks = curve->Breakpoints();
    // Three segments of length 2, 2 and 2 times the root of 2 give four breakpoints. The count is
    // asserted first because the next lines index into the array.
    ASSERT_EQ(breaks.size(), 4u);
    EXPECT_EQ(breaks[1], 2);
    EXPECT_EQ(breaks[2], 4);

    const CEntityKey outer =
        Polygon<CDETKOuterBoundaryCurve>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, plane);
    auto outerCurve = CreatePCurveEvaluatorHolder(db(), outer, 0, CEvaluatorHolder(), 0);
    EXPECT_TRUE(dynamic_cast<EvaDETKOuterBoundaryCurve&>(*outerCurve.Get()).IsOuterBoundary());

    // A surface of another entity handed in is refused.
    auto other = SurfaceOf(Plane(Placement()));
    EXPECT_EQ(Raised([&] { CreatePCurveEvaluatorHolder(db(), boundary, 0, other, 0); }),
              kWrongType);
}

TEST_F(DETKEvaluatorTest, SquareWithAHoleTriangulatesOnTheSurface)
{
    const CEntityKey plane = Plane(Placement({0, 0, 5}));
    const CEntityKey square =
        Polygon({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}, plane);
    // The circle lies in parameter space, so it has its own placement at the origin and not the
    // plane's. A single closed segment is enough to form a loop.
    const CEntityKey hole =
        Composite<CDETKBoundaryCurve>({Segment(Circle(10, Placement()))}, plane);
    const CEntityKey face = Bounded(plane, {square, hole});
    Triangulator triangulator;
    LiveWorkUnit unit;
    triangulator.Database = &db();
    auto made = Made(face);
    EvaluatorHolder<EvaTrimmedSurface> trimmed;
    trimmed.Assign(std::move(made));
    // The triangulator is given the surface that the trimmed surface and its boundaries already
    // share, not a second evaluator of the same plane. All its inputs are set before Triangulate
    // is called.
    triangulator.Surface.Assign(trimmed->surface);
    triangulator.TrimmedSurface = trimmed;
    triangulator.Name = "face";
    triangulator.UsePSInfo = true;
    const double tolerance = 0.01;
    triangulator.Settings = PlanDefaultTriangulatorSettings(tolerance, tolerance, 10, true);
    triangulator.Unit = &unit;
    triangulator.Triangulate();
    ASSERT_FALSE(triangulator.Abandoned || triangulator.NoFacets || triangulator.Failed);
    const PSMesh& mesh = triangulator.TrimmedMesh;
    double area = 0;
    std::size_t inside = 0;
    for (const PSTriangle& t : mesh.Triangles) {
        // The mesh also holds triangles outside the trimmed region; they must not count towards
        // the area.
        if (t.Inside != kInsideTrimmed)
            continue;
        ++inside;
        Cxyz<double> p[3];
        for (int k = 0; k < 3; ++k) {
            const PSVertex& v = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            p[k] = {v.X, v.Y, v.Z};
            EXPECT_NEAR(v.Z, 5, tolerance) << "on the plane";
            // The corners of the square, 20 times the root of 2 or about 28.28 from the middle,
            // are the farthest points a vertex may reach.
            EXPECT_LE(std::hypot(v.X, v.Y), 20 * std::sqrt(2.0) + tolerance);
        }
        area += Length(Cross(p[1] - p[0], p[2] - p[0])) / 2;
        const Cxyz<double> centroid = (p[0] + p[1] + p[2]) / 3.0;
        // An edge along the hole is a chord and dips slightly inside the circle, so the limit is
        // lowered by the tolerance.
        EXPECT_GT(std::hypot(centroid.x, centroid.y), 10 - tolerance) << "outside the hole";
    }
    EXPECT_GT(inside, 0u);
    // The exact area is 1600 - 100 pi, about 1285.84. The square's sides are straight, so only the
    // hole adds error: at most a strip one tolerance wide along its circumference of 20 pi, about
    // 0.63.
    EXPECT_NEAR(area, 1600 - 100 * Pi, TwoPi * 10 * tolerance);
}

// The spline kinds that differ from their base by the knots alone check
// their class where they are made: a spline of another of those kinds is
// refused from that place in the evaluator's source.
TEST_F(DETKEvaluatorTest, SplineKindsOfAnotherClassAreRefusedWhereTheyAreChecked)
{
    // Takes the base class, so the one function can fill both the quasi-uniform and the Bezier
    // entity.
    const auto fillCurve = [](CDETKBSplineCurve& c) {
        c.degree = 2;
        c.controlPointCount = 4;
        c.controlPointsX = {0, 1, 2, 3};
        c.controlPointsY.assign(4, 0);
        c.controlPointsZ.assign(4, 0);
    };
    const CEntityKey quasi = Add<CDETKQuasiUniformCurve>(fillCurve);
    const CEntityKey bezier = Add<CDETKBezierCurve>(fillCurve);
    const CEntityKey knotted = BilinearPatch();
    const struct
    {
        const char* kind;
        std::function<void()> make;
        const char* source;
    } cases[] = {
        {"Bezier curve", [&] { EvaDETKBezierCurve(db(), quasi, kNoEntity, 0); },
         "DETKGeometry\\EvaDETKCurves"},
        {"quasi-uniform curve", [&] { EvaDETKQuasiUniformCurve(db(), bezier, kNoEntity, 0); },
         "DETKGeometry\\EvaDETKCurves"},
        {"uniform surface", [&] { EvaDETKUniformSurface(db(), knotted, kNoEntity, 0); },
         "DETKGeometry\\EvaDETKSurfaces"},
    };
    for (const auto& c : cases) {
        // Uses FailureText and not Raised, because the source location is what tells these
        // refusals apart.
        const std::string text = FailureText(c.make);
        const std::string expected =
            std::string(kWrongType) + " [exception thrown from " + c.source + ", line ";
        // Only the text up to the line number is compared, so moving code within the evaluator's
        // source does not break the test.
        EXPECT_EQ(text.substr(0, expected.size()), expected) << c.kind << ": " << text;
    }
}

TEST_F(DETKEvaluatorTest, FailuresRaiseTheirMessages)
{
    const CEntityKey line = Line({0, 0, 0}, {1, 0, 0});
    // The evaluators are constructed directly, since Made is given just a key and could not be
    // asked to make a circle from a line.
    EXPECT_EQ(Raised([&] { EvaDETKCircle(db(), line, kNoEntity, 0); }), kWrongType);
    EXPECT_EQ(Raised([&] { EvaDETKPlane(db(), line, kNoEntity, 0); }), kWrongType);
    EXPECT_EQ(Raised([&] { EvaDETKGenericFace(db(), line, kNoEntity, 0); }), kWrongType);

    const auto spline = [&](std::int32_t degree, std::int32_t count, std::vector<std::int32_t> m,
                            std::vector<double> weights) {
        return Add<CDETKRationalBSplineCurveWithKnots>([&](CDETKRationalBSplineCurveWithKnots& c) {
            c.degree = degree;
            c.controlPointCount = count;
            c.controlPointsX.assign(static_cast<std::size_t>(count), 1);
            c.controlPointsY.assign(static_cast<std::size_t>(count), 0);
            c.controlPointsZ.assign(static_cast<std::size_t>(count), 0);
            c.knots = {0, 1};
            c.knotMultiplicities = m;
            c.weightsData = weights;
        });
    };
    struct Case
    {
        const char* name;
        CEntityKey key;
        const char* logged;
    };
    // All three raise the same message, so the logged text has to tell the cause; nullptr means
    // that the log is not searched. The first has 2 + 1 = 3 knots where 2 + 1 + 1 = 4 are needed.
    const Case cases[] = {
        {"multiplicities short of n + p + 1", spline(1, 2, {2, 1}, {1, 1}), nullptr},
        {"a weight of 0", spline(1, 2, {2, 2}, {1, 0}), "non-positive weight"},
        {"as many points as the degree", spline(2, 2, {2, 2}, {1, 1}), "too few knots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Raised([&] { Made(c.key); }), kBadInput);
        if (c.logged) {
            const auto lines = LogTexts();
            EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) {
                                       return l.find(c.logged) != std::string::npos;
                                   }),
                      lines.end());
        }
    }
    const CEntityKey surface = Add<CDETKBSplineSurfaceWithKnots>([](auto& s) {
        s.uDegree = s.vDegree = 1;
        s.uControlPointCount = s.vControlPointCount = 2;
        s.controlPointsX = s.controlPointsY = s.controlPointsZ = {{0, 0}, {0, 0}};
        s.uKnots = s.vKnots = {0, 1};
        s.uMultiplicities = {2, 2};
        // Sums to 5 where 4 are needed, while the u direction is correct, so v has to be checked
        // as well.
        s.vMultiplicities = {2, 3};
    });
    EXPECT_EQ(Raised([&] { Made(surface); }), kBadInput);

    // A composite that contains itself ends at the depth limit.
    CEntityKey self = kNoEntity;
    // Added first without its segment, because the segment needs the key of this composite before
    // it can refer to it.
    self = Add<CDETKCompositeCurve>([](CDETKCompositeCurve& c) { c.nSegments = 1; });
    const CEntityKey loop = Segment(self);
    {
        // Reopens the composite to close the circle of references. The block ends the write holder
        // before Made reads the entity.
        CEntityHolderW<CDETKCompositeCurve> c;
        c.Attach(&db(), self);
        c->segments = {loop};
    }
    EXPECT_EQ(Raised([&] { Made(self); }), kBadInput);
}

}  // namespace
