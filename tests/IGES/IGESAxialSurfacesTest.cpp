/*
 * Builds small IGES models of cylinders, cones, spheres and tori in a database and checks the
 * evaluators that the factory makes for them: ranges, positions and their inverses, derivatives,
 * refusals, and recognition as a cylinder or cone. The fixture creates entities bottom up, points
 * and directions before the surface that refers to them, and a trim after its surface. The
 * evaluator comes last, since its ranges are measured from the trims found in the database.
 * Parameters that are angles are in degrees, while derivatives are per radian. Messages go to a
 * log that belongs to the fixture, so tests that count lines depend on what was built before. The
 * last test reaches the same evaluators from a loaded file.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/MathConstants.h"
#include "Database/EntityStore.h"
#include "IGES/EvaIGESAxialSurfaces.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESSphere.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGESEntityTestSupport.h"
#include "IGESTestFiles.h"

namespace {

const std::string kNoTrims = "No trimming curves found.  Using arbitrary parameterisation for "
                             "surface.";
const double kDegreesPerRadian = 180 / Pi;

struct SAxialFixture : SIGESEntityFixture
{
    CEntityKey Point(Cxyz<double> p)
    {
        return Make<IGESPoint>(kTypeIGESPoint, [&](IGESPoint& e) {
            e.X = p.x;
            e.Y = p.y;
            e.Z = p.z;
        });
    }
    CEntityKey Direction(Cxyz<double> d)
    {
        return Make<IGESDirection>(kTypeIGESDirection, [&](IGESDirection& e) {
            e.X = d.x;
            e.Y = d.y;
            e.Z = d.z;
        });
    }
    CEntityKey Cylinder(double radius, Cxyz<double> axis = {0, 0, 1}, Cxyz<double> at = {},
                        const Cxyz<double>* reference = nullptr)
    {
        const CEntityKey location = Point(at);
        const CEntityKey direction = Direction(axis);
        // Without a reference the key stays kNoEntity and the form below becomes 0, so that form
        // number and key agree; the evaluator then picks a reference direction itself.
        const CEntityKey ref = reference ? Direction(*reference) : kNoEntity;
        return Make<IGESRightCircularCylindricalSurface>(
            kTypeIGESRightCircularCylindricalSurface, [&](IGESRightCircularCylindricalSurface& s) {
                s.LocationKey = location;
                s.AxisKey = direction;
                s.Radius = radius;
                s.ReferenceDirectionKey = ref;
                s.formNumber = reference ? 1 : 0;
            });
    }
    CEntityKey Cone(double radius, double semiAngle, const Cxyz<double>* reference = nullptr)
    {
        const CEntityKey location = Point({});
        const CEntityKey direction = Direction({0, 0, 1});
        const CEntityKey ref = reference ? Direction(*reference) : kNoEntity;
        return Make<IGESRightCircularConicalSurface>(kTypeIGESRightCircularConicalSurface,
                                                     [&](IGESRightCircularConicalSurface& s) {
                                                         s.LocationKey = location;
                                                         s.AxisKey = direction;
                                                         s.Radius = radius;
                                                         s.SemiAngle = semiAngle;
                                                         s.ReferenceDirectionKey = ref;
                                                         s.formNumber = reference ? 1 : 0;
                                                     });
    }
    CEntityKey Sphere(double radius, Cxyz<double> centre = {}, std::int32_t form = 0)
    {
        const CEntityKey location = Point(centre);
        // Form 1 gives the sphere a pole along Z and puts u = 0 along X. Form 0 has neither, and
        // the evaluator works out a frame of its own.
        const CEntityKey axis = form == 1 ? Direction({0, 0, 1}) : kNoEntity;
        const CEntityKey ref = form == 1 ? Direction({1, 0, 0}) : kNoEntity;
        return Make<IGESSphericalSurface>(kTypeIGESSphericalSurface, [&](IGESSphericalSurface& s) {
            s.LocationKey = location;
            s.Radius = radius;
            s.AxisKey = axis;
            s.ReferenceDirectionKey = ref;
            s.formNumber = form;
        });
    }
    CEntityKey Torus(double major, double minor, Cxyz<double> axis = {0, 0, 1})
    {
        const CEntityKey location = Point({});
        const CEntityKey direction = Direction(axis);
        return Make<IGESToroidalSurface>(kTypeIGESToroidalSurface, [&](IGESToroidalSurface& s) {
            s.LocationKey = location;
            s.AxisKey = direction;
            s.MajorRadius = major;
            s.MinorRadius = minor;
        });
    }
    // The factory's evaluator of the key, when it is a surface.
    std::unique_ptr<EvaSurface> Surface(CEntityKey key)
    {
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        // Exceptions of the factory pass through to the caller; the test of refused surfaces reads
        // their text.
        std::unique_ptr<EvaBase> made = CreateGeometryEvaluator(database, key, noWorkPlane, 0,
                                                                false, noSurface, -1, noPlacement);
        // The type is tested while made still owns the object, so an evaluator of another kind is
        // destroyed on return. Ownership moves only once the cast is known to succeed. A null
        // pointer from the factory ends as null here too.
        if (!dynamic_cast<EvaSurface*>(made.get()))
            return nullptr;
        return std::unique_ptr<EvaSurface>(static_cast<EvaSurface*>(made.release()));
    }
    // A polyline through the points, lying on surface as its model-space trim.
    CEntityKey TrimOn(CEntityKey surface, const std::vector<Cxyz<double>>& points)
    {
        const CEntityKey curve =
            Make<IGESCopiousData>(kTypeIGESCopiousData, [&](IGESCopiousData& c) {
                // IP of 2 marks points with x, y and z, and N has to match the length of the three
                // arrays filled below.
                c.IP = 2;
                c.N = static_cast<std::int32_t>(points.size());
                for (const Cxyz<double>& p : points) {
                    c.X.push_back(p.x);
                    c.Y.push_back(p.y);
                    c.Z.push_back(p.z);
                }
            });
        // The surface gets no link to its trim; the link runs from the trim to the surface through
        // surfaceKey. That is why the tests add the trim before they build the evaluator that
        // measures it.
        return Make<IGESCurveonaParametricSurface>(kTypeIGESCurveonaParametricSurface,
                                                   [&](IGESCurveonaParametricSurface& c) {
                                                       c.surfaceKey = surface;
                                                       c.modelCurveKey = curve;
                                                       c.preference = 2;
                                                   });
    }
};

// Points on the circle of the radius about Z, from one angle to another in
// degrees, rising linearly from z0 to z1.
std::vector<Cxyz<double>> Helix(double radius, double from, double to, double z0, double z1,
                                int steps = 36)
{
    std::vector<Cxyz<double>> points;
    // Both ends are included, so 36 steps give 37 points, and a full turn ends where it began, up
    // to rounding. steps has to be at least 1, because it divides.
    for (int i = 0; i <= steps; ++i) {
        const double f = static_cast<double>(i) / steps;
        const double a = (from + (to - from) * f) * Pi / 180;
        points.push_back({radius * std::cos(a), radius * std::sin(a), z0 + (z1 - z0) * f});
    }
    return points;
}

void ExpectRange(double start, double end, double expectedStart, double expectedEnd,
                 double tolerance = 1e-9)
{
    EXPECT_NEAR(start, expectedStart, tolerance);
    EXPECT_NEAR(end, expectedEnd, tolerance);
}

TEST(IGESAxialSurfaces, CylinderAndConeRangesFromTheirTrims)
{
    SAxialFixture f;
    // A closed loop once round from 100 degrees, between heights 10 and 30:
    // the turn is kept whole about the middle of the curve's unwrapped
    // angles, the height gets 2.5 each side. The scan starts at the first
    // sample after the loop's start, a quarter degree on.
    const CEntityKey trimmed = f.Cylinder(5);
    std::vector<Cxyz<double>> loop = Helix(5, 100, 460, 0, 0);
    // y runs from -5 to 5, so the height runs from 10 to 30. Steps of 10 degrees from 100 pass
    // through 270 and 450, which puts a sample on both extremes.
    for (Cxyz<double>& p : loop)
        p.z = 20 + 2 * p.y;
    f.TrimOn(trimmed, loop);
    auto cylinder = f.Evaluator<EvaIGESRightCircularCylindricalSurface>(trimmed);
    EXPECT_NEAR(cylinder->GetUEnd() - cylinder->GetUStart(), 360, 1e-9);
    EXPECT_NEAR(cylinder->GetUStart(), 100, 0.25);
    ExpectRange(cylinder->GetVStart(), cylinder->GetVEnd(), 7.5, 32.5);
    // Checked before the untrimmed cylinder is built, because that one writes the message to the
    // same log.
    EXPECT_TRUE(f.LinesWith(kNoTrims).empty());

    auto bare = f.Evaluator<EvaIGESRightCircularCylindricalSurface>(f.Cylinder(5));
    ExpectRange(bare->GetUStart(), bare->GetUEnd(), 0, 360);
    // Nothing limits an untrimmed cylinder along its axis, so it gets a wide finite range, even
    // about its location, and the log says so once.
    ExpectRange(bare->GetVStart(), bare->GetVEnd(), -252.5, 252.5);
    EXPECT_EQ(f.LinesWith(kNoTrims).size(), 1u);

    // A quarter turn widens to 2 x 90 + 10 degrees about its middle.
    const CEntityKey quarter = f.Cone(10, 45);
    // At height 2 a cone of radius 10 that opens at 45 degrees has radius 12, so the arc lies on
    // it.
    f.TrimOn(quarter, Helix(12, 0, 90, 2, 2));
    auto partial = f.Evaluator<EvaIGESRightCircularConicalSurface>(quarter);
    // The middle of 0 to 90 is 45 and half of 190 is 95, which gives -50 to 140.
    ExpectRange(partial->GetUStart(), partial->GetUEnd(), -50, 140, 1e-6);

    // Form 1: the reference fixes u = 0, the trims do not move U.
    const Cxyz<double> alongY{0, 1, 0};
    const CEntityKey referenced = f.Cone(10, 45, &alongY);
    f.TrimOn(referenced, Helix(12, 0, 90, 2, 2));
    auto cone = f.Evaluator<EvaIGESRightCircularConicalSurface>(referenced);
    ExpectRange(cone->GetUStart(), cone->GetUEnd(), 0, 360);
    // The trim lies wholly at height 2, so the range is nothing but the margin of 2.5 to each
    // side.
    ExpectRange(cone->GetVStart(), cone->GetVEnd(), -0.5, 4.5);
    ExpectNearPoint(cone->Position(0, 0), {0, 10, 0});
}

TEST(IGESAxialSurfaces, FramesPositionsAndTheirInverse)
{
    SAxialFixture f;
    struct ReferenceCase
    {
        Cxyz<double> axis;
        Cxyz<double> reference;
    };
    // The default reference is X while the axis is near Z, but Z once the axis leans far enough
    // towards X. The two cases lie on either side of that switch.
    for (const ReferenceCase& c :
         {ReferenceCase{{0.1, 0, 0.999}, {1, 0, 0}}, ReferenceCase{{0.5, 0, 0.866}, {0, 0, 1}}}) {
        auto cylinder = f.Evaluator<EvaIGESRightCircularCylindricalSurface>(f.Cylinder(5, c.axis));
        EXPECT_EQ(cylinder->Reference, c.reference);
        // The reference need not be perpendicular to the axis: (0, 0, 1) against (0.5, 0, 0.866)
        // is not. FrameX has to be made so, and FrameY completes a right-handed frame with the
        // axis.
        EXPECT_NEAR(Dot(cylinder->FrameX, cylinder->Axis), 0, 1e-15);
        ExpectNearPoint(Cross(cylinder->FrameX, cylinder->FrameY), cylinder->Axis, 1e-15);
    }

    auto cone = f.Evaluator<EvaIGESRightCircularConicalSurface>(f.Cone(10, 45));
    // The radius grows by tan 45 = 1 per unit of height: 10 + 5 = 15 at v = 5. At v = -10 it is 0,
    // and there different angles give the same apex.
    const Cxyz<double> wide = cone->Position(0, 5);
    EXPECT_NEAR(std::hypot(wide.x, wide.y), 15, 1e-12);
    EXPECT_NEAR(wide.z, 5, 1e-12);
    ExpectNearPoint(cone->Position(0, -10), {0, 0, -10}, 1e-12);
    ExpectNearPoint(cone->Position(123, -10), {0, 0, -10}, 1e-12);
    std::int32_t unused = 0;
    EXPECT_NEAR(cone->VOfPoint({}, unused, wide), 5, 1e-12);

    // Past the seam the angle goes on: 350 then 10 is 370.
    auto cylinder = f.Evaluator<EvaIGESRightCircularCylindricalSurface>(f.Cylinder(5));
    // turns carries the number of full turns from call to call, and the first argument is the
    // point before. Going from 350 to 10 counts one up, going back from 10 to 350 counts one down,
    // so these calls depend on their order.
    std::int32_t turns = 0;
    const Cxyz<double> before = cylinder->Position(350, 0);
    EXPECT_NEAR(cylinder->UOfPoint(before, turns, before), 350, 1e-9);
    EXPECT_NEAR(cylinder->UOfPoint(before, turns, cylinder->Position(10, 0)), 370, 1e-9);
    EXPECT_EQ(turns, 1);
    EXPECT_NEAR(cylinder->UOfPoint(cylinder->Position(10, 0), turns, before), 350, 1e-9);
    EXPECT_EQ(turns, 0);

    // A torus point maps back to its parameters.
    auto torus = f.Evaluator<EvaIGESToroidalSurface>(f.Torus(20, 4, {0, 0.6, 0.8}));
    const Cxyz<double> p = torus->Position(30, 60);
    std::int32_t turnsU = 0;
    std::int32_t turnsV = 0;
    EXPECT_NEAR(torus->UOfPoint(p, turnsU, p), 30, 1e-9);
    EXPECT_NEAR(torus->VOfPoint(p, turnsV, p), 60, 1e-9);
    ExpectRange(torus->GetUStart(), torus->GetUEnd(), 0, 360);
    ExpectRange(torus->GetVStart(), torus->GetVEnd(), 0, 360);
    // The torus is centred on the origin, so its outer rim is 20 + 4 away.
    EXPECT_NEAR(Length(torus->Position(0, 0)), 24, 1e-12);

    auto sphere = f.Evaluator<EvaIGESSphericalSurface>(f.Sphere(10, {1, 2, 3}, 1));
    ExpectNearPoint(sphere->Position(0, 0), {11, 2, 3}, 1e-12);
    ExpectNearPoint(sphere->Position(90, 0), {1, 12, 3}, 1e-12);
    ExpectNearPoint(sphere->Position(0, 90), {1, 2, 13}, 1e-12);
    const Cxyz<double> q = sphere->Position(200, -35);
    // turns is back at 0 after the cylinder checks. An angle past 180 has to come out as 200 here,
    // not as -160.
    EXPECT_NEAR(sphere->UOfPoint(q, turns, q), 200, 1e-9);
    EXPECT_NEAR(sphere->VOfPoint(q, turns, q), -35, 1e-9);
    ExpectRange(sphere->GetVStart(), sphere->GetVEnd(), -90, 90);
}

TEST(IGESAxialSurfaces, SphericalSurfaceOfFormZeroPutsItsTrimsOnTheEquator)
{
    SAxialFixture f;
    // A small ring about the top of the sphere of radius 10 about (1, 2, 3).
    const CEntityKey capped = f.Sphere(10, {1, 2, 3});
    std::vector<Cxyz<double>> ring;
    // A ring of radius 1 raised by the root of 99 lies on the sphere, as 1 + 99 is the square of
    // its radius 10.
    for (const Cxyz<double>& p : Helix(1, 0, 360, 0, 0))
        ring.push_back(Cxyz<double>{1, 2, 3} + Cxyz<double>{p.x, p.y, std::sqrt(99.0)});
    f.TrimOn(capped, ring);
    auto sphere = f.Evaluator<EvaIGESSphericalSurface>(capped);
    // The samples' mean lies a little off the ring's centre, towards its
    // start, which the closed polyline counts twice.
    ExpectNearPoint(sphere->Axis, {1, 0, 0}, 1e-3);
    // The axis is turned across the direction of the ring and the reference is Z, so (0, 0) falls
    // near the top of the sphere. The ring then lies far from the poles, where the u angle is
    // undefined.
    EXPECT_EQ(sphere->Reference, (Cxyz<double>{0, 0, 1}));
    ExpectNearPoint(sphere->Position(0, 0), {1, 2, 13}, 0.01);
    // The ring reaches asin(0.1) to either side of the equator: the range is
    // twice that plus 5 degrees each way, a turn up or down as the merge of
    // an interval about 0 falls.
    const double reach = 2 * std::asin(0.1) * kDegreesPerRadian + 5;
    EXPECT_NEAR(sphere->GetVEnd() - sphere->GetVStart(), 2 * reach, 1e-3);
    // The sine is zero at whole turns, so a middle at 0, 360 or -360 passes alike.
    EXPECT_NEAR(std::sin((sphere->GetVStart() + sphere->GetVEnd()) / 2 / kDegreesPerRadian), 0,
                1e-3);
    EXPECT_TRUE(f.LinesWith(kNoTrims).empty());

    auto bare = f.Evaluator<EvaIGESSphericalSurface>(f.Sphere(10));
    ExpectRange(bare->GetUStart(), bare->GetUEnd(), 0, 360);
    ExpectRange(bare->GetVStart(), bare->GetVEnd(), -90, 90);
    // A whole sphere is bounded in itself, so unlike the untrimmed cylinder it gives no message.
    EXPECT_TRUE(f.LinesWith(kNoTrims).empty());
}

TEST(IGESAxialSurfaces, DerivativesArePerRadianAndOnlyTurnedByTheMatrix)
{
    SAxialFixture f;
    const CEntityKey shift = f.Make<IGESTransformationMatrix>(kTypeIGESTransformationMatrix,
                                                              [](IGESTransformationMatrix& m) {
                                                                  m.R11 = m.R22 = m.R33 = 1;
                                                                  m.T1 = 100;
                                                                  m.Update();
                                                              });
    const Cxyz<double> oblique{0.3, -0.4, 0.866};
    const Cxyz<double> reference{1, 1, 0};
    struct Case
    {
        const char* name;
        CEntityKey key;
        double vScale;  // the V parameter is an angle in degrees
    };
    const Case cases[] = {
        {"cylinder", f.Cylinder(5, oblique, {1, 2, 3}, &reference), 1},
        {"cone", f.Cone(10, 30), 1},
        {"spherical surface", f.Sphere(7, {1, -1, 2}, 1), kDegreesPerRadian},
        {"torus", f.Torus(20, 4, oblique), kDegreesPerRadian},
        {"sphere", f.Make<IGESSphere>(kTypeIGESSphere, [](IGESSphere& s) { s.SphereRadius = 3; }),
         kDegreesPerRadian},
    };
    constexpr double kStep = 1e-5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EvaSurface> surface = f.Surface(c.key);
        ASSERT_NE(surface, nullptr);
        // The V values have to serve as angles and as heights. On the spheres they stay between
        // the poles. The cone of 30 degrees has its apex at v = -10 / tan 30, about -17.3, so -60
        // lies beyond it.
        for (const SParameterPair p : {SParameterPair{10, 20}, {135, -60}, {300, 80}}) {
            SCOPED_TRACE(testing::Message() << p.u << ", " << p.v);
            // The central difference gives the change per degree, and the factor 180 / Pi makes it
            // a change per radian. For V the factor is 1 where v is a length along the axis.
            const Cxyz<double> du =
                (surface->Position(p.u + kStep, p.v) - surface->Position(p.u - kStep, p.v)) /
                (2 * kStep) * kDegreesPerRadian;
            const Cxyz<double> dv =
                (surface->Position(p.u, p.v + kStep) - surface->Position(p.u, p.v - kStep)) /
                (2 * kStep) * c.vScale;
            // The tolerance grows with the derivative, as the error of the difference does; the
            // lower bound of 1 keeps it from vanishing where the derivative is short.
            ExpectNearPoint(surface->DerivativeU(p.u, p.v), du, 1e-6 * std::max(1.0, Length(du)));
            ExpectNearPoint(surface->DerivativeV(p.u, p.v), dv, 1e-6 * std::max(1.0, Length(dv)));
        }
        // Moved by the matrix: positions by 100 in x, derivatives not at all.
        const Cxyz<double> position = surface->Position(40, 50);
        const Cxyz<double> derivativeU = surface->DerivativeU(40, 50);
        const Cxyz<double> derivativeV = surface->DerivativeV(40, 50);
        // The evaluator is let go before its entity is changed, which is why the values to compare
        // are taken above. The inner block ends the life of the entity pointer before Surface
        // opens the same entity again.
        surface.reset();
        {
            CTypedDtbObjectPtrW<IGESBase> entity;
            entity.Attach(&f.database, c.key);
            entity->SetTransformKey(shift);
        }
        const std::unique_ptr<EvaSurface> shifted = f.Surface(c.key);
        ExpectNearPoint(shifted->Position(40, 50), position + Cxyz<double>{100, 0, 0}, 1e-9);
        // A shift must not enter a vector: if it were added here, the result would be off by 100.
        ExpectNearPoint(shifted->DerivativeU(40, 50), derivativeU, 1e-12);
        ExpectNearPoint(shifted->DerivativeV(40, 50), derivativeV, 1e-12);
    }
}

TEST(IGESAxialSurfaces, DegenerateSurfacesAreRefusedWhenBuilt)
{
    struct Case
    {
        const char* name;
        std::function<CEntityKey(SAxialFixture&)> make;
        // The whole text is compared, class name and line number included, so a change to either
        // fails the case.
        const char* failure;  // null: accepted
        // A refusal comes with a line, and a replaced reference gives a line without a failure.
        // Where this is null the log is not checked. The record number is 7 whether two, three or
        // four entities were made, so it does not count them.
        const char* line;
    };
    // Opposite to the axis and not of unit length, so the check for parallel directions may depend
    // on neither sign nor size.
    const Cxyz<double> alongAxis{0, 0, -3};
    const Case cases[] = {
        {"cylinder without axis",
         [](SAxialFixture& f) {
             return f.Cylinder(5, {0, 0, 0});
         },
         "Bad input data. [exception thrown from "
         "IGESGeometry\\EvaIGESRightCircularCylindricalSurface, "
         "line 71.]",
         "Parameter record 7: axis direction has zero length."},
        {"cylinder of radius 0", [](SAxialFixture& f) { return f.Cylinder(0); },
         "Bad input data. [exception thrown from "
         "IGESGeometry\\EvaIGESRightCircularCylindricalSurface, "
         "line 40.]",
         "Parameter record 7: a radius of zero gives no surface."},
        {"cone without radius or opening", [](SAxialFixture& f) { return f.Cone(0, 0); },
         "Bad input data. [exception thrown from IGESGeometry\\EvaIGESRightCircularConicalSurface, "
         "line 41.]",
         "Parameter record 7: a radius of zero gives no surface."},
        {"cone opened flat", [](SAxialFixture& f) { return f.Cone(1, 90); },
         "Bad input data. [exception thrown from IGESGeometry\\EvaIGESRightCircularConicalSurface, "
         "line 45.]",
         "Parameter record 7: cone semi-angle (90.000000000000000) is not between -90 and 90 "
         "degrees."},
        {"spherical surface of radius 0", [](SAxialFixture& f) { return f.Sphere(0); },
         "Bad input data. [exception thrown from IGESGeometry\\EvaIGESSphericalSurface, line 42.]",
         "Parameter record 7: a radius of zero gives no surface."},
        {"torus without tube", [](SAxialFixture& f) { return f.Torus(5, 0); },
         "Bad input data. [exception thrown from IGESGeometry\\EvaIGESToroidalSurface, line 44.]",
         "Parameter record 7: a radius of zero gives no surface."},
        {"torus without axis",
         [](SAxialFixture& f) {
             return f.Torus(5, 1, {0, 0, 0});
         },
         "Bad input data. [exception thrown from IGESGeometry\\EvaIGESToroidalSurface, line 71.]",
         "Parameter record 7: axis direction has zero length."},
        {"cone from its apex", [](SAxialFixture& f) { return f.Cone(0, 30); }, nullptr, nullptr},
        {"cylinder of negative radius", [](SAxialFixture& f) { return f.Cylinder(-5); }, nullptr,
         nullptr},
        {"reference along the axis",
         [&](SAxialFixture& f) {
             return f.Cylinder(5, {0, 0, 1}, {}, &alongAxis);
         },
         nullptr,
         "Parameter record 7: reference direction is parallel to the axis. Using the default "
         "reference direction."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAxialFixture f;
        const CEntityKey key = c.make(f);
        std::unique_ptr<EvaSurface> surface;
        const std::string failure = FailureText([&] { surface = f.Surface(key); });
        // FailureText returns this text when nothing was thrown, which is what the accepted cases
        // expect.
        EXPECT_EQ(failure, c.failure ? c.failure : "<no exception>");
        if (c.line) {
            EXPECT_EQ(f.LinesWith(c.line).size(), 1u);
        }
        // After a refusal surface is still null, because the exception came before the assignment.
        if (c.failure)
            continue;
        ASSERT_NE(surface, nullptr);
        // Every accepted one has a frame to go round: the normal exists.
        const Cxyz<double> normal =
            Cross(surface->DerivativeU(30, 10), surface->DerivativeV(30, 10));
        // The cone that starts from its apex has radius 10 tan 30, about 5.77, at v = 10. At v = 0
        // its U derivative would be zero and there would be no normal to measure.
        EXPECT_GT(Length(normal), 1e-9);
    }
    SAxialFixture f;
    auto negative = f.Evaluator<EvaIGESRightCircularCylindricalSurface>(f.Cylinder(-5));
    // The sign of the radius is kept, so u = 0 lies opposite to the reference direction X.
    ExpectNearPoint(negative->Position(0, 0), {-5, 0, 0}, 1e-12);
    // A cone may have radius 0 as long as it opens. Its apex is then at v = 0, where the angle of
    // 77 makes no difference.
    auto apex = f.Evaluator<EvaIGESRightCircularConicalSurface>(f.Cone(0, 30));
    ExpectNearPoint(apex->Position(77, 0), {0, 0, 0}, 1e-12);
}

TEST(IGESAxialSurfaces, ConeAndCylinderAnswerTheirAxialShape)
{
    SAxialFixture f;
    const CEntityKey wall = f.Cylinder(5);
    f.TrimOn(wall, Helix(5, 0, 360, 10, 30));
    const CEntityKey quarter = f.Cylinder(5);
    f.TrimOn(quarter, Helix(5, 0, 90, 10, 30));
    // Radius 10 + v: the axis ends at v = 2 and 6 have diameters 24 and 32.
    const CEntityKey funnel = f.Cone(10, 45);
    // The curve keeps radius 12, while the cone has radius 16 at height 6. The curve supplies the
    // heights; the diameter 32 comes from the surface at v = 6.
    f.TrimOn(funnel, Helix(12, 0, 360, 2, 6));
    struct Case
    {
        const char* name;
        CEntityKey key;
        bool allowCone;
        double angleTolerance;  // radians
        // As the cases expect it: 0 for no match, 1 for a full cylinder, 2 for a full cone, 3 for
        // part of a cylinder.
        std::int32_t kind;
        // first and second are the diameters at the axis ends low and high. The ends are the
        // heights of the trim itself, 10 and 30 for the cylinders, without the margin of 2.5 that
        // the V range adds.
        double first, second, low, high;
    };
    // The side of the cone leans by 45 degrees, about 0.785 radians. That is more than 0.01, so it
    // counts as a cone, and less than 1.5, so it passes as a cylinder, though its diameters are
    // still reported as 24 and 32.
    const Case cases[] = {
        {"full cylinder", wall, true, 0.01, 1, 10, 10, 10, 30},
        {"quarter cylinder", quarter, true, 0.01, 3, 10, 10, 10, 30},
        {"full cone", funnel, true, 0.01, 2, 24, 32, 2, 6},
        {"cone taken as a cylinder", funnel, true, 1.5, 1, 24, 32, 2, 6},
        {"cone not wanted", funnel, false, 0.01, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<EvaSurface> surface = f.Surface(c.key);
        ASSERT_NE(surface, nullptr);
        SAxisSegment axis{};
        double first = 0, second = 0;
        // Both flags start as the opposite of what is expected, so a call that leaves them
        // untouched fails.
        bool straightIsU = true, exact = false;
        EXPECT_EQ(surface->DetectCylinderOrCone(0.01, c.angleTolerance, c.allowCone, axis, first,
                                                second, straightIsU, exact),
                  c.kind);
        // Nothing was recognised, so the outputs are not looked at.
        if (c.kind == 0)
            continue;
        // The straight lines of a cylinder or cone run along its axis direction, which is V here.
        EXPECT_FALSE(straightIsU);
        EXPECT_TRUE(exact);
        EXPECT_NEAR(first, c.first, 1e-9);
        EXPECT_NEAR(second, c.second, 1e-9);
        ExpectNearPoint(axis.start, {0, 0, c.low}, 1e-9);
        ExpectNearPoint(axis.end, {0, 0, c.high}, 1e-9);
    }
}

TEST(IGESAxialSurfaces, LoadReadsEveryFormAndFindsTrimsThatFollowTheSurface)
{
    SIGESLoadFixture load;
    // 1 point, 3 axis, 5 reference, 7 cylinder, 9 cone, 11 sphere, 13 torus,
    // 15 cylinder of form 1, 17 sphere of form 1, 19 the arc, 21 the curve
    // on the first cylinder, 23 its trimmed surface, 25 a cone of form 2.
    const std::string status = "00010000";
    // An entity fills two directory lines, so the nth has the number 2n - 1, and records refer to
    // each other by these numbers. The arc starts and ends at (5, 0) at height 20, which makes it
    // a full circle on the first cylinder of radius 5.
    ASSERT_EQ(load.Load(BuildIGES({
                  {116, "116,0.,0.,0.;"},
                  {123, "123,0.,0.,1.;"},
                  {123, "123,0.,1.,0.;"},
                  {192, "192,1,3,5.;", "00000000"},
                  {194, "194,1,3,10.,45.;", status},
                  {196, "196,1,8.;", status},
                  {198, "198,1,3,20.,4.;", status},
                  {192, "192,1,3,6.,5;", status, 0, 0, 1},
                  {196, "196,1,8.,3,5;", status, 0, 0, 1},
                  {100, "100,20.,0.,0.,5.,0.,5.,0.;"},
                  {142, "142,0,7,0,19,2;", "00010500"},
                  {144, "144,7,1,0,21;"},
                  {194, "194,1,3,10.,45.;", status, 0, 0, 2},
              })),
              kIGESLoaded);
    CEntityDatabase& database = load.log.database;
    // Picks the nth loaded entity of a type, counted from 0 in the order of Elements. When there
    // are too few it returns kNoEntity, which is how a dropped record shows.
    const auto keyOf = [&](std::int32_t type, std::size_t nth) {
        std::vector<CEntityKey> keys;
        for (const CEntityKey key : load.loaded.Elements())
            if (database.GetEntityStore().GetEntityType(key) == type)
                keys.push_back(key);
        return nth < keys.size() ? keys[nth] : kNoEntity;
    };
    {
        CEntityHolderR<IGESRightCircularCylindricalSurface> cylinder(
            &database, keyOf(kTypeIGESRightCircularCylindricalSurface, 0));
        EXPECT_EQ(cylinder->LocationKey, keyOf(kTypeIGESPoint, 0));
        EXPECT_EQ(cylinder->AxisKey, keyOf(kTypeIGESDirection, 0));
        EXPECT_EQ(cylinder->Radius, 5);
        EXPECT_EQ(cylinder->ReferenceDirectionKey, kNoEntity);
        // The file gives this cylinder the status 00000000, so the 1 does not come from its own
        // digits but is set during loading.
        EXPECT_EQ(cylinder->subordinateSwitch, 1) << "physically dependent";
        CEntityHolderR<IGESRightCircularCylindricalSurface> referenced(
            &database, keyOf(kTypeIGESRightCircularCylindricalSurface, 1));
        EXPECT_EQ(referenced->Radius, 6);
        EXPECT_EQ(referenced->ReferenceDirectionKey, keyOf(kTypeIGESDirection, 1));
        CEntityHolderR<IGESRightCircularConicalSurface> cone(
            &database, keyOf(kTypeIGESRightCircularConicalSurface, 0));
        EXPECT_EQ(cone->SemiAngle, 45);
        CEntityHolderR<IGESSphericalSurface> sphere(&database, keyOf(kTypeIGESSphericalSurface, 0));
        EXPECT_EQ(sphere->Radius, 8);
        EXPECT_EQ(sphere->AxisKey, kNoEntity);
        CEntityHolderR<IGESSphericalSurface> poled(&database, keyOf(kTypeIGESSphericalSurface, 1));
        EXPECT_EQ(poled->AxisKey, keyOf(kTypeIGESDirection, 0));
        EXPECT_EQ(poled->ReferenceDirectionKey, keyOf(kTypeIGESDirection, 1));
        CEntityHolderR<IGESToroidalSurface> torus(&database, keyOf(kTypeIGESToroidalSurface, 0));
        EXPECT_EQ(torus->MajorRadius, 20);
        EXPECT_EQ(torus->MinorRadius, 4);
    }
    EXPECT_EQ(keyOf(kTypeIGESRightCircularConicalSurface, 1), kNoEntity) << "form 2 is dropped";
    EXPECT_EQ(load.LinesWith("Directory record 25: invalid form number (2).").size(), 1u);

    // The trimmed cylinder sizes itself from the circle at height 20 that
    // was read after it.
    CEntityKey trimmedKey = keyOf(kTypeIGESTrimmedParametricSurface, 0);
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    auto made = CreateGeometryEvaluator(database, trimmedKey, noWorkPlane, 0, false, noSurface, 0,
                                        noPlacement);
    auto* trimmed = dynamic_cast<EvaTrimmedSurface*>(made.get());
    ASSERT_NE(trimmed, nullptr);
    // The circle has the single height 20, so the range is 20 less and plus the margin of 2.5.
    ExpectRange(trimmed->surface->GetVStart(), trimmed->surface->GetVEnd(), 17.5, 22.5);
    EXPECT_NEAR(trimmed->surface->GetUEnd() - trimmed->surface->GetUStart(), 360, 1e-9);
    // Record 21 has 0 in place of a curve in parameter space and names only the arc, so the outer
    // boundary has to be evaluated in model space.
    EXPECT_EQ(trimmed->outer->GetRepresentation(), EvaPCurve::kModelSpace);
    EXPECT_TRUE(load.LinesWith(kNoTrims).empty());
}

}  // namespace
