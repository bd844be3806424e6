/*
 * Tests the surface evaluators: cone, sphere, plane and cylinder from four vectors each, networks
 * of nodes with tangents, and trimmed surfaces with their loops. A fixture helper stores the
 * entity, CreateAs builds the evaluator from its key, and results are compared with hand-worked
 * points or with central differences of Position. Turning surfaces count v in quarter turns, so v
 * = 4 is a full circle; networks take one unit per patch, so whole parameters fall on nodes. Much
 * of the effort goes into places where a plain formula gives no derivative: apex, poles, zero
 * factors and grids of one row.
 */
#include "Kavrel/EvaKVSurfaces.h"

#include <gtest/gtest.h>

#include "Kavrel/EvaKVPolysurf.h"
#include "KVEvaluatorTestSupport.h"

namespace {
class EvaKVSurfacesTest : public ::testing::Test, public CKVEvaluatorFixture
{
protected:
    // One helper serves all four types because they share a base record. It sets just the range
    // ends and leaves the starts at their defaults.
    CEntityKey Analytic(std::int32_t type, Cxyz<double> a, Cxyz<double> b, Cxyz<double> c,
                        Cxyz<double> d, double uEnd, double vEnd)
    {
        return Make<KVAnalyticBase>(type, [&](KVAnalyticBase& s) {
            s.A = a;
            s.B = b;
            s.C = c;
            s.D = d;
            s.rangeEnd1 = uEnd;
            s.rangeEnd2 = vEnd;
        });
    }

    // A network of the nodes over its whole grid.
    template <class T = KVPolysurf>
    CEntityKey Network(std::int32_t type, std::int32_t M, std::int32_t N, double factor,
                       const std::function<Cxyz<double>(int, int)>& at)
    {
        return Make<T>(type, [&](T& n) {
            n.M = M;
            n.N = N;
            // A grid with a single row still gets a range of length 1, so that the parameter
            // interval is not empty.
            n.rangeEnd1 = M == 0 ? 1 : M;
            n.rangeEnd2 = N == 0 ? 1 : N;
            // The nodes go in with j running fastest, (M + 1) * (N + 1) in all. The tangents,
            // twists and four factor lists below have to keep the same order and length.
            for (int i = 0; i <= M; ++i)
                for (int j = 0; j <= N; ++j) {
                    n.positions.push_back(at(i, j));
                    n.uTangents.push_back({1, 0, 0.1 * j});
                    n.vTangents.push_back({0, 1, 0.1 * i});
                    // Large on purpose: a twist that entered the formula would throw the positions
                    // and derivatives far off.
                    n.twists.push_back({100, 100, 100});
                }
            const std::size_t count = n.positions.size();
            for (auto* f : {&n.uStartFactors, &n.uEndFactors, &n.vStartFactors, &n.vEndFactors})
                f->assign(count, factor);
        });
    }
};

Cxyz<double> Bumpy(int i, int j)
{
    // A flat grid with a spacing of 10, raised to 3 where i and j are both odd; on a 3 by 3 grid
    // that is just the middle node.
    return {10.0 * i, 10.0 * j, (i * j) % 2 == 0 ? 0.0 : 3.0};
}

// Steps 1e-6 to each side, so (u, v) has to lie inside a patch; on an edge the difference would
// mix two patches.
void ExpectPartialsMatch(EvaSurface& s, double u, double v, double tolerance)
{
    const double h = 1e-6;
    ExpectNear(s.DerivativeU(u, v), (s.Position(u + h, v) - s.Position(u - h, v)) / (2 * h),
               tolerance);
    ExpectNear(s.DerivativeV(u, v), (s.Position(u, v + h) - s.Position(u, v - h)) / (2 * h),
               tolerance);
}
}  // namespace

TEST_F(EvaKVSurfacesTest, ConeApexTakesItsFrameAlongTheGenerator)
{
    const auto cone = CreateAs<EvaKVCone>(
        Analytic(kTypeKVCone, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 1}, 1, 4));
    ExpectNear(cone->Position(0, 0), {0, 0, 0}, 1e-12);
    // The radius is 0 at the apex, so turning moves nothing and the plain v derivative would
    // vanish. A short vector in the turning direction is expected instead, so that the surface
    // still has a frame there.
    ExpectNear(cone->DerivativeV(0, 0), {0, 0.0111, 0}, 1e-4);
    ExpectNear(cone->DerivativeU(0, 0), {1, 0, 1}, 1e-12);
    // One unit along the generator to (1, 0, 1), then a quarter turn about z.
    ExpectNear(cone->Position(1, 1), {0, 1, 1}, 1e-12);
    ExpectPartialsMatch(*cone, 0.5, 0.3, 1e-5);
}

TEST_F(EvaKVSurfacesTest, SphereHasPolesAtItsRangeEnds)
{
    const auto sphere = CreateAs<EvaKVSphere>(
        Analytic(kTypeKVSphere, {0, 0, -2}, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, 2, 4));
    // Height runs evenly with u, z = -2 + 2u, so 0 and 2 are the poles and 1 is the equator, where
    // v = 1 points along y. At 2.5 the height is 3, beyond the radius of 2, and the square root
    // would be of a negative number; the point then stays on the axis.
    ExpectNear(sphere->Position(0, 1.5), {0, 0, -2}, 1e-12);
    ExpectNear(sphere->Position(2, 0.5), {0, 0, 2}, 1e-12);
    ExpectNear(sphere->Position(1, 1), {0, 2, 0}, 1e-12);
    // Beyond its range the radius is 0, not an error.
    ExpectNear(sphere->Position(2.5, 0), {0, 0, 3}, 1e-12);
    TArray<double> breaks;
    sphere->GetBreakpointsU(breaks);
    EXPECT_EQ(std::vector<double>(breaks.begin(), breaks.end()), (std::vector<double>{0, 1, 2}));
    // Along the meridian away from the poles.
    const Cxyz<double> du = sphere->DerivativeU(0.5, 0);
    // The cross product compares directions alone; the length of the derivative is left open.
    const Cxyz<double> secant = sphere->Position(0.5 + 1e-6, 0) - sphere->Position(0.5 - 1e-6, 0);
    EXPECT_NEAR(Length(Cross(du, secant)) / (Length(du) * Length(secant)), 0, 1e-6);
    // At a pole the circle of latitude shrinks to a point, yet the derivative must not be zero.
    EXPECT_GT(Length(sphere->DerivativeV(0, 0)), 0);
}

TEST_F(EvaKVSurfacesTest, PlaneAndCylinderFollowTheirPoints)
{
    // The first two points coincide, so u has no effect and its derivative is zero. Unlike three
    // equal points this is accepted: half of v goes from y = 1 to y = 2.
    const auto plane = CreateAs<EvaKVPlane>(
        Analytic(kTypeKVPlane, {1, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 0, 0}, 1, 1));
    ExpectNear(plane->Position(0.5, 0.5), {1, 2, 0}, 1e-12);
    ExpectNear(plane->DerivativeU(0, 0), {0, 0, 0}, 0);
    const auto cylinder = CreateAs<EvaKVCylinder>(
        Analytic(kTypeKVCylinder, {0, 0, 0}, {0, 0, 5}, {1, 0, 5}, {0, 0, 1}, 1, 4));
    // Half of the height 5 gives z = 2.5, and v = 2 is half a turn, which takes x from 1 to -1.
    ExpectNear(cylinder->Position(0.5, 2), {-1, 0, 2.5}, 1e-12);
    ExpectPartialsMatch(*cylinder, 0.5, 0.7, 1e-5);
}

TEST_F(EvaKVSurfacesTest, NetworkPassesThroughItsNodesAndJoinsSmoothly)
{
    const auto surface = CreateAs<EvaKVPolysurf>(Network(kTypeKVPolysurf, 2, 2, 0.3, Bumpy));
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            ExpectNear(surface->Position(i, j), Bumpy(i, j), 1e-9);
    // One sample in the first patch and one in the second along u.
    ExpectPartialsMatch(*surface, 0.4, 0.6, 1e-4);
    ExpectPartialsMatch(*surface, 1.3, 0.2, 1e-4);
    // Across the patch edge u = 1 the position and tangent direction agree.
    const double e = 1e-9;
    ExpectNear(surface->Position(1 - e, 0.5), surface->Position(1 + e, 0.5), 1e-6);
    const Cxyz<double> below = surface->DerivativeU(1 - e, 0.5);
    const Cxyz<double> above = surface->DerivativeU(1 + e, 0.5);
    // Only the directions have to agree across the edge; the lengths may differ from patch to
    // patch.
    EXPECT_NEAR(Length(Cross(below, above)) / (Length(below) * Length(above)), 0, 1e-6);
    // The twist vector has no effect: it is 100 everywhere here.
}

TEST_F(EvaKVSurfacesTest, ZeroFactorsStillGiveDerivatives)
{
    // Factors of 0 take away the tangents' influence on the patch, but the derivatives inside it
    // must still have a usable length.
    const auto surface = CreateAs<EvaKVPolysurf>(Network(kTypeKVPolysurf, 1, 1, 0, Bumpy));
    EXPECT_GT(Length(surface->DerivativeU(0.5, 0.5)), 0.01);
    EXPECT_GT(Length(surface->DerivativeV(0.5, 0.5)), 0.01);
    // Last node: the node's unit tangents.
    ExpectNear(surface->DerivativeU(1, 1), NormalizeVector({1, 0, 0.1}), 1e-12);
}

TEST_F(EvaKVSurfacesTest, NetworksOfOneRowOrColumn)
{
    const struct
    {
        const char* name;
        std::int32_t M, N;
        Cxyz<double> end;  // the position at (M, N) and beyond the first node
    } cases[] = {
        {"M = 0: a curve along v", 0, 2, {0, 20, 0}},
        {"N = 0: a curve along u", 2, 0, {20, 0, 0}},
        {"both 0: a point", 0, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto surface =
            CreateAs<EvaKVPolysurf>(Network(kTypeKVPolysurf, c.M, c.N, 1, [](int i, int j) {
                return Cxyz<double>{10.0 * i, 10.0 * j, 0};
            }));
        ExpectNear(surface->Position(c.M, c.N), c.end, 1e-9);
        // Half the range is half the distance, since the nodes are evenly spaced and all lie on a
        // line. A grid with M = 0 is asked at u = 0 throughout.
        ExpectNear(surface->Position(0.5 * c.M, 0.5 * c.N), c.end * 0.5, 1e-9);
    }
}

TEST_F(EvaKVSurfacesTest, RuledSurfaceJoinsColumnsStraight)
{
    const auto ruled = CreateAs<EvaKVRulsurf>(Network<KVRulsurf>(kTypeKVRulsurf, 1, 2, 1, Bumpy));
    // Between columns: straight lines.
    ExpectNear(ruled->Position(0.5, 0.25),
               ruled->Position(0.5, 0) * 0.75 + ruled->Position(0.5, 1) * 0.25, 1e-9);
    // Between two columns the surface is linear in v, so its derivative is the whole step from one
    // column to the next.
    ExpectNear(ruled->DerivativeV(0.5, 0.25), ruled->Position(0.5, 1) - ruled->Position(0.5, 0),
               1e-9);
    // v = 1 is a column where two strips meet, and the derivative must not vanish there.
    EXPECT_GT(Length(ruled->DerivativeV(0.5, 1)), 0);
    // One column: its curve (mended: it no longer reads columns it lacks).
    const auto single = CreateAs<EvaKVRulsurf>(Network<KVRulsurf>(kTypeKVRulsurf, 2, 0, 1, Bumpy));
    // With N = 0 the value of v has no effect, so 0.5 still gives the nodes of the one column.
    ExpectNear(single->Position(1, 0.5), Bumpy(1, 0), 1e-9);
    ExpectNear(single->Position(2, 0.5), Bumpy(2, 0), 1e-9);
}

TEST_F(EvaKVSurfacesTest, RevolvedSurfaceTurnsItsFirstColumn)
{
    // The first column is a line at x = 5 and the second one at x = 6; the radius of 5 in the
    // results shows that the first is turned.
    const CEntityKey key = Network<KVRevsurf>(kTypeKVRevsurf, 1, 1, 1, [](int i, int j) {
        return Cxyz<double>{5.0 + j, 0, 10.0 * i};
    });
    {
        CTypedDtbObjectPtrW<KVRevsurf> surface;
        surface.Attach(&Database(), key);
        // The axis is given with length 2 on purpose, as the turn must not depend on it. The range
        // end replaces the 1 set by Network, to allow a full turn of 4 quarters. The scope closes
        // this write access before the evaluator is created.
        surface->axisDirection = {0, 0, 2};
        surface->rangeEnd2 = 4;
    }
    const auto revolved = CreateAs<EvaKVRevsurf>(key);
    ExpectNear(revolved->Position(1, 1), {0, 5, 10}, 1e-9);
    // Half a turn takes (5, 0, 0) to (-5, 0, 0).
    ExpectNear(revolved->Position(0, 2), {-5, 0, 0}, 1e-9);
    ExpectPartialsMatch(*revolved, 0.5, 0.5, 1e-4);
}

TEST_F(EvaKVSurfacesTest, TabulatedChainIsAHermiteCurve)
{
    const CEntityKey key = Network<KVTabcyl>(kTypeKVTabcyl, 2, 0, 1, Bumpy);
    const auto chain = CreateAs<EvaKVTabcyl>(key);
    ExpectNear(chain->Position(1), Bumpy(1, 0), 1e-9);
    // Tested in the middle of a span, away from the nodes where two spans meet.
    ExpectNear(chain->Derivative(0.5, 1), CentralDifference(*chain, 0.5), 1e-5);
}

TEST_F(EvaKVSurfacesTest, TrimmedSurfaceLoops)
{
    const CEntityKey plane =
        Analytic(kTypeKVPlane, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, 1, 1);
    // Stores a new curve on each call, so the three loops below are separate entities. The last
    // point repeats the first to close the triangle.
    const auto pcurve = [&] {
        return Make<KVPCurve>(kTypeKVPCurve, [&](KVPCurve& c) {
            c.surfaceKey = plane;
            c.points = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
        });
    };
    const auto trimmed = [&](CEntityKey boundary) {
        return Make<KVTrimmedSurface>(kTypeKVTrimmedSurface, [&](KVTrimmedSurface& t) {
            t.surfaceKey = plane;
            t.boundaryKey = boundary;
        });
    };
    // A single curve given directly as the boundary counts as the outer loop.
    const auto byCurve = CreateAs<EvaKVTrimmedSurface>(trimmed(pcurve()));
    EXPECT_EQ(byCurve->outerCount, 1);
    EXPECT_EQ(byCurve->otherCount, 0);
    // Parameter 1 is the second point, (1, 0), which the plane of side 10 maps to (10, 0, 0).
    ExpectNear(byCurve->outer->Position(1), {10, 0, 0}, 1e-12);
    // In a boundary with several members the first becomes the outer loop and the other two are
    // counted apart.
    const CEntityKey loops = Make<KVBoundary>(kTypeKVBoundary, [&](KVBoundary& b) {
        b.members = {pcurve(), pcurve(), pcurve()};
    });
    const auto byBoundary = CreateAs<EvaKVTrimmedSurface>(trimmed(loops));
    EXPECT_EQ(byBoundary->outerCount, 1);
    EXPECT_EQ(byBoundary->otherCount, 2);
    // A boundary without members is no error: the surface is simply left without loops.
    const CEntityKey empty = Make<KVBoundary>(kTypeKVBoundary, [](KVBoundary&) {});
    const auto none = CreateAs<EvaKVTrimmedSurface>(trimmed(empty));
    EXPECT_EQ(none->outerCount, 0);
    EXPECT_EQ(none->otherCount, 0);
}
