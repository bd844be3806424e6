/*
 * Builds surfaces of revolution in a small entity database, by setting fields or by reading
 * parameter text, and checks the evaluator's geometry, the stored angles and the logged lines. A
 * test first makes a generatrix line or arc, passes its key to Revolution, then opens the surface
 * alone or under a trimming entity, which is how trim curves reach it. Table-driven tests build a
 * new fixture for each case, because the expected line counts hold for one surface only.
 */
#include <gtest/gtest.h>

#include "Core/MathConstants.h"
#include "IGES/EvaIGESSurfaceofRevolution.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGESEntityTestSupport.h"

namespace {

// Only the start of the message: counting lines with this prefix catches a warning about any
// range, and tests append the two ranges to check the exact text.
const std::string kWidening = "Angular range on surface of revolution may need widening from ";

struct SRevolutionFixture : SIGESEntityFixture
{
    // The Z axis, made as a member initialiser so that its key exists before a test body adds
    // entities or calls Revolution.
    CEntityKey axis = MakeIGESLine(*this, {0, 0, 0}, {0, 0, 1});

    // Angles are in radians. The generatrix key must come from this same fixture, since the
    // surface refers to both of its curves by key.
    CEntityKey Revolution(CEntityKey generatrix, double sa, double ta)
    {
        return Make<IGESSurfaceofRevolution>(kTypeIGESSurfaceofRevolution,
                                             [&](IGESSurfaceofRevolution& s) {
                                                 s.axisLineKey = axis;
                                                 s.generatrixKey = generatrix;
                                                 s.startAngle = sa;
                                                 s.terminateAngle = ta;
                                             });
    }

    // The surface trimmed by one boundary whose (u, v) curve runs from a to b.
    std::unique_ptr<EvaIGESTrimmedParametricSurface> Trimmed(CEntityKey surface, Cxyz<double> a,
                                                             Cxyz<double> b)
    {
        // The line lives in parameter space: its x is the surface's u and its y is v, with z left
        // at 0.
        const CEntityKey uv = MakeIGESLine(*this, a, b);
        const CEntityKey boundary = Make<IGESCurveonaParametricSurface>(
            kTypeIGESCurveonaParametricSurface, [&](IGESCurveonaParametricSurface& c) {
                c.surfaceKey = surface;
                c.parameterCurveKey = uv;
                // Preference 1 selects the parameter-space curve, the only representation given
                // here; no model-space curve is set.
                c.preference = 1;
            });
        const CEntityKey trimmed = Make<IGESTrimmedParametricSurface>(
            kTypeIGESTrimmedParametricSurface, [&](IGESTrimmedParametricSurface& t) {
                t.SurfaceKey = surface;
                // With flag 0 the outer boundary would be the edge of the surface's own parameter
                // domain, not the curve given by the key.
                t.OuterBoundaryFlag = 1;
                t.OuterBoundaryKey = boundary;
            });
        return std::make_unique<EvaIGESTrimmedParametricSurface>(database, trimmed, kNoEntity, 0,
                                                                 1);
    }
};

TEST(IGESSurfaceofRevolution, TurnsItsGeneratrixAboutTheAxis)
{
    SRevolutionFixture f;
    const CEntityKey wall = MakeIGESLine(f, {4, 0, 0}, {4, 0, 10});
    // Halfway up the wall is (4, 0, 5), and a quarter turn takes it to (0, 4, 5). The u derivative
    // is the wall's whole vector (0, 0, 10), unchanged by the turn because it is parallel to the
    // axis; the v derivative is axis cross radius, (-4, 0, 0).
    auto surface = f.Evaluator<EvaIGESSurfaceofRevolution>(f.Revolution(wall, 0, TwoPi));
    ExpectNearPoint(surface->Position(0.5, HalfPi), {0, 4, 5});
    ExpectNearPoint(surface->DerivativeU(0.5, HalfPi), {0, 0, 10});
    ExpectNearPoint(surface->DerivativeV(0.5, HalfPi), {-4, 0, 0});
    EXPECT_EQ(surface->GetVEnd(), TwoPi);

    // Coincident ends give the axis no direction. The generatrix stays valid, so the failure can
    // only come from the axis, and the expected text does name the line evaluator.
    const CEntityKey point = MakeIGESLine(f, {1, 1, 1}, {1, 1, 1});
    const CEntityKey noAxis = f.Make<IGESSurfaceofRevolution>(kTypeIGESSurfaceofRevolution,
                                                              [&](IGESSurfaceofRevolution& s) {
                                                                  s.axisLineKey = point;
                                                                  s.generatrixKey = wall;
                                                                  s.terminateAngle = 1;
                                                              });
    EXPECT_EQ(FailureText([&] { f.Evaluator<EvaIGESSurfaceofRevolution>(noAxis); }),
              "Bad input data. [exception thrown from IGESGeometry\\EvaIGESLine, line 88.]");
    EXPECT_EQ(f.LinesWith("Parameter record 7: line has coincident end points").size(), 1u);

    // The fields are axis, generatrix, start angle and end angle. An end below the start is logged
    // and throws, while equal angles, read next, are accepted.
    EXPECT_EQ(FailureText([&] {
                  f.Read<IGESSurfaceofRevolution>(kTypeIGESSurfaceofRevolution, "0,0,1.,0.5;");
              }),
              "Bad input data. [exception thrown from IGESGeometry\\IGESSurfaceOfRevolution, line "
              "68.]");
    EXPECT_TRUE(
        f.Read<IGESSurfaceofRevolution>(kTypeIGESSurfaceofRevolution, "0,0,0.5,0.5;").answer);
    EXPECT_EQ(f.LinesWith("Parameter record 7: surface of revolution start and end angles out of "
                          "order. (SA = 1.000000000000000. TA = 0.500000000000000)")
                  .size(),
              1u);
}

// Past one turn the surface repeats itself: one turn is read, from the end
// nearer 0, and the entity is named; a sweep of a turn or less stays.
TEST(IGESSurfaceofRevolution, SweepsPastAFullTurnAreReadAsOneTurn)
{
    const std::string kPast = "Parameter record 7: surface of revolution sweeps more than a full "
                              "turn";
    struct Case
    {
        const char* parameters;
        double start, terminate;
        // An empty string still demands a warning but leaves its wording after kPast unchecked.
        const char* warning;  // after kPast; null for none
    };
    // From 1 to 100 the start is nearer 0, so it stays and the end becomes 1 + 2 pi = 7.283. From
    // -3.2 to 3.2 the ends tie and the start stays, giving an end of about 3.083. The last two
    // rows sweep exactly one turn and slightly less, so they pass unchanged.
    const Case cases[] = {
        {"0,0,-1.E9,0.;", -TwoPi, 0,
         " (SA = -1000000000.000000000000000. TA = 0.000000000000000); reading one turn, SA = "
         "-6.283185307179586. TA = 0.000000000000000."},
        {"0,0,1.,100.;", 1, 1 + TwoPi,
         " (SA = 1.000000000000000. TA = 100.000000000000000); reading one turn, SA = "
         "1.000000000000000. TA = 7.283185307179586."},
        {"0,0,-3.2,3.2;", -3.2, -3.2 + TwoPi, ""},
        {"0,0,0.,6.283185307179586;", 0, TwoPi, nullptr},
        {"0,0,-3.14159,3.14159;", -3.14159, 3.14159, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        SRevolutionFixture f;
        const auto read =
            f.Read<IGESSurfaceofRevolution>(kTypeIGESSurfaceofRevolution, c.parameters);
        ASSERT_TRUE(read.answer);
        const auto& surface = f.Entity<IGESSurfaceofRevolution>(read.key);
        EXPECT_NEAR(surface.startAngle, c.start, 1e-12);
        EXPECT_NEAR(surface.terminateAngle, c.terminate, 1e-12);
        EXPECT_EQ(f.LinesWith(kPast).size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(f.LinesWith(kPast + c.warning).size(), 1u);
        }
    }
}

TEST(IGESSurfaceofRevolution, WarnsWhenItsTrimsLeaveTheAngularRange)
{
    struct Case
    {
        double vEnd;
        bool warns;
    };
    // Both ends lie beyond pi/2 = 1.570796, but 1.5708 exceeds it by only about 4e-6 and must stay
    // silent: the comparison has a tolerance.
    const Case cases[] = {{1.6, true}, {1.5708, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vEnd);
        SRevolutionFixture f;
        const CEntityKey wall = MakeIGESLine(f, {4, 0, 0}, {4, 0, 10});
        auto trimmed = f.Trimmed(f.Revolution(wall, 0, HalfPi), {0, 0, 0}, {1, c.vEnd, 0});
        EXPECT_EQ(trimmed->surface->GetVEnd(), HalfPi) << "nothing is widened";
        EXPECT_EQ(f.LinesWith(kWidening).size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(f.LinesWith(kWidening + "(0, 1.570796326794897) to (0, 1.6)").size(), 1u);
        }
    }
    SRevolutionFixture f;
    const CEntityKey wall = MakeIGESLine(f, {4, 0, 0}, {4, 0, 10});
    auto alone = f.Evaluator<EvaIGESSurfaceofRevolution>(f.Revolution(wall, 0, HalfPi));
    EXPECT_TRUE(f.LinesWith(kWidening).empty()) << "no context, no trims";
}

// A face and a bounded surface give the surface their loops and boundaries
// as the trims to check.
TEST(IGESSurfaceofRevolution, FacesAndBoundedSurfacesHandOnTheirTrims)
{
    for (const std::int32_t type : {kTypeIGESFace, kTypeIGESBoundedSurface}) {
        SCOPED_TRACE(type);
        SRevolutionFixture f;
        const CEntityKey wall = MakeIGESLine(f, {4, 0, 0}, {4, 0, 10});
        const CEntityKey surface = f.Revolution(wall, 0, HalfPi);
        const CEntityKey uv = MakeIGESLine(f, {0, 0, 0}, {1, 1.6, 0});
        // Takes the base type, so the same setup fills both a loop and a boundary below.
        const auto onSurface = [&](IGESCurveonaParametricSurface& c) {
            c.surfaceKey = surface;
            c.parameterCurveKey = uv;
            c.preference = 1;
        };
        // Held through the common base so that one set of expectations serves both entity types.
        std::unique_ptr<EvaTrimmedSurface> trimmed;
        if (type == kTypeIGESFace) {
            const CEntityKey loop = f.Make<IGESLoop>(kTypeIGESLoop, onSurface);
            const CEntityKey face = f.Make<IGESFace>(type, [&](IGESFace& face) {
                face.SurfaceKey = surface;
                face.LoopCount = 1;
                face.LoopKeys = {loop};
            });
            trimmed = std::make_unique<EvaIGESFace>(f.database, face, kNoEntity, 0, 1);
        } else {
            const CEntityKey boundary = f.Make<IGESBoundary>(kTypeIGESBoundary, onSurface);
            const CEntityKey bounded = f.Make<IGESBoundedSurface>(type, [&](IGESBoundedSurface& b) {
                b.SurfaceKey = surface;
                b.BoundaryCount = 1;
                b.BoundaryKeys = {boundary};
            });
            trimmed = std::make_unique<EvaIGESBoundedSurface>(f.database, bounded, kNoEntity, 0, 1);
        }
        EXPECT_EQ(trimmed->otherCount, 1);
        EXPECT_EQ(f.LinesWith(kWidening + "(0, 1.570796326794897) to (0, 1.6)").size(), 1u);
    }
}

TEST(IGESSurfaceofRevolution, ArcTrimsATurnBelowShiftTheGeneratrix)
{
    struct Case
    {
        double u0, u1;
        bool shifted;
    };
    // One turn added to -2.8 and -1.7 gives about 3.48 and 4.58, both inside the arc's [pi, 2 pi],
    // so the generatrix shifts down to [-pi, 0]. For -0.5 to 0.5 the result is 5.78 to 6.78, which
    // runs past 2 pi, so no shift fits and the range stays.
    const Case cases[] = {{-2.8, -1.7, true}, {-0.5, 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u0);
        SRevolutionFixture f;
        // Over [pi, 2 pi]: from (-1, 0) anticlockwise to (1, 0).
        const CEntityKey arc =
            f.Make<IGESCircularArc>(kTypeIGESCircularArc, [](IGESCircularArc& a) {
                a.X2 = -1;
                a.X3 = 1;
            });
        // The v values 0.1 to 0.2 lie well inside the full sweep, leaving u as the only direction
        // out of range.
        auto trimmed = f.Trimmed(f.Revolution(arc, 0, TwoPi), {c.u0, 0.1, 0}, {c.u1, 0.2, 0});
        auto& surface = dynamic_cast<EvaIGESSurfaceofRevolution&>(*trimmed->surface.Get());
        EXPECT_EQ(surface.GeneratrixShifted, c.shifted);
        EXPECT_DOUBLE_EQ(surface.GetUStart(), c.shifted ? Pi - TwoPi : Pi);
        EXPECT_DOUBLE_EQ(surface.GetUEnd(), c.shifted ? 0 : TwoPi);
        // The start point is the same in both cases: a shift renames the parameters by a whole
        // turn and must not move the geometry.
        ExpectNearPoint(surface.Position(surface.GetUStart(), 0), {-1, 0, 0});
    }
}

TEST(IGESSurfaceofRevolution, RecognisesCylindersAndCones)
{
    struct Case
    {
        const char* name;
        Cxyz<double> a, b;
        double ta;
        // Kind expected from DetectCylinderOrCone: 1 for the full cylinder, 3 for the half
        // cylinder, 2 for the cone and 0 for neither.
        std::int32_t kind;
        // Diameters, not radii: a wall at distance 4 gives 8. For the cone the apex, where its
        // line starts, is reported second, as 0.
        double first, second;
    };
    const Case cases[] = {
        {"full cylinder", {4, 0, 0}, {4, 0, 10}, TwoPi, 1, 8, 8},
        {"half cylinder", {4, 0, 0}, {4, 0, 10}, Pi, 3, 8, 8},
        {"cone from the apex", {0, 0, 0}, {4, 0, 10}, TwoPi, 2, 8, 0},
        {"ring", {2, 0, 0}, {4, 0, 0}, TwoPi, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SRevolutionFixture f;
        auto surface = f.Evaluator<EvaIGESSurfaceofRevolution>(
            f.Revolution(MakeIGESLine(f, c.a, c.b), 0, c.ta));
        // The outputs start at zero and false, so the true flags expected below must have been set
        // by the call.
        SAxisSegment axis{};
        double first = 0, second = 0;
        bool straightIsU = false, exact = false;
        EXPECT_EQ(surface->DetectCylinderOrCone(1e-3, 1e-3, true, axis, first, second, straightIsU,
                                                exact),
                  c.kind);
        if (c.kind == 0)
            continue;
        EXPECT_NEAR(first, c.first, 1e-9);
        EXPECT_NEAR(second, c.second, 1e-9);
        // The straight generatrix runs along u, while v is the angle of turn.
        EXPECT_TRUE(straightIsU);
        EXPECT_TRUE(exact);
    }
}

}  // namespace
