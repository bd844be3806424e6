/*
 * Builds surface and curve records in memory, hands them to the reader through a fake library, and
 * checks the entities that come out in the database. Builder methods allocate records with m_pool
 * and wrap them in selects. ReadSurface, ReadTop and ReadCurve put one record into a model, run
 * Read() and look up the result among m_reader->Made(). The tests then open the key with a typed
 * holder, or evaluate it, and compare with the values put into the record. m_library, m_geometry
 * and m_reader are shared within a test, so a test that reads more than once assigns a new
 * CFakeLibrary before each further read.
 */
#include "DETKFileFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Evaluator/SubEvaluators.h"

namespace detk_test {
namespace {

// Radians in one degree. The sphere cases state u and v in degrees while std::cos and std::sin
// take radians, so u = 90 becomes Pi / 2.
const double kDegree = Pi / 180;

// Record builders and read helpers on top of the base fixture. Builders store the pointers they
// are given without copying the record behind them, which lets a test share one record between two
// parents or make a record refer to itself.
class DETKFileSurfacesTest : public DETKFileTest
{
public:
    // The ratios are stored as given, with no normalising, so a caller that needs a unit vector
    // must pass one, such as (0, 0.6, 0.8).
    const SDetkDirection* Direction(Cxyz<double> ratios)
    {
        auto* d = m_pool.New<SDetkDirection>();
        d->ratios = ratios;
        return d;
    }
    // With the default axis and reference the local frame is parallel to the world axes. The
    // expected formulas in the tests then need only the origin added, with no rotation.
    const SDetkAxisPlacement3D* Placement(Cxyz<double> origin, Cxyz<double> axis = {0, 0, 1},
                                          Cxyz<double> reference = {1, 0, 0})
    {
        auto* p = m_pool.New<SDetkAxisPlacement3D>();
        p->location = Bare(origin.x, origin.y, origin.z);
        p->axis = Direction(axis);
        p->refDirection = Direction(reference);
        return p;
    }
    // What first and second mean depends on the kind: the tests read first back as the radius, or
    // the major radius of a torus, and second as a cone's semi-angle or a torus's minor radius.
    // The result is not const so that a test can still fill in info.
    SDetkElementarySurface* Elementary(std::int32_t kind, Cxyz<double> origin, double first,
                                       double second = 0)
    {
        auto* s = m_pool.New<SDetkElementarySurface>(kind);
        s->position = Placement(origin);
        s->first = first;
        s->second = second;
        return s;
    }
    // The kind is stated twice, in the select and in the record, and the two must agree. A select
    // of this kind over a plane record is one of the cases that fail the read.
    const SDetkSelect* Sphere(Cxyz<double> origin, double radius)
    {
        return Select(detk::kSphericalSurface, Elementary(detk::kSphericalSurface, origin, radius));
    }
    // The evaluation cases expect parameter 0 at the first point and 1 at the second: from (0, 0,
    // 0) to (10, 0, 0), u = 0.3 is x = 3.
    const SDetkSelect* LineSelect(Cxyz<double> from, Cxyz<double> to)
    {
        return Select(detk::kLine, Line(from, to));
    }
    // The circle takes its placement through a select, unlike an elementary surface, which points
    // straight at the placement record.
    const SDetkSelect* Circle(double radius)
    {
        auto* c = m_pool.New<SDetkCircle>();
        c->placement = Select(detk::kAxisPlacement3D, Placement({0, 0, 0}));
        c->radius = radius;
        return Select(detk::kCircle, c);
    }
    // The axis is vertical in each use, so only the point it passes through varies. A null curve
    // could be passed on as it is, since the pointer is just stored.
    SDetkSurfaceOfRevolution* Revolution(const SDetkSelect* curve, Cxyz<double> location)
    {
        auto* axis = m_pool.New<SDetkAxis1Placement>();
        axis->location = Bare(location.x, location.y, location.z);
        axis->axis = Direction({0, 0, 1});
        auto* r = m_pool.New<SDetkSurfaceOfRevolution>();
        r->sweptCurve = curve;
        r->axisPosition = axis;
        return r;
    }
    // A grid of control points on the plane z = 5 + x / 10.
    SDetkBSplineSurface* Spline(std::int32_t kind, std::int32_t nu = 3, std::int32_t nv = 4)
    {
        // Control point (i, j) is (10 i, 7 j, 5 + i). With the default 3 by 4 grid, x runs from 0
        // to 20, y from 0 to 21 and z from 5 to 7, which are the limits the plane case checks.
        auto* s = m_pool.New<SDetkBSplineSurface>(kind);
        s->uDegree = s->vDegree = 1;
        s->uCount = nu;
        s->vCount = nv;
        // Rows are sized up front and columns appended. The cast would turn a negative nu into an
        // enormous size, so callers clamp it to 0 and write the raw count into the record
        // afterwards.
        s->controlPoints.resize(static_cast<std::size_t>(nu));
        for (std::int32_t i = 0; i < nu; ++i)
            for (std::int32_t j = 0; j < nv; ++j)
                s->controlPoints[static_cast<std::size_t>(i)].push_back(Bare(10 * i, 7 * j, 5 + i));
        return s;
    }
    SDetkParametricPatch* PolynomialPatch(double x0, double y0)
    {
        auto* p = m_pool.New<SDetkParametricPatch>();
        // x = x0 + u, y = y0 + v, z = u v
        p->uCount = p->vCount = 2;
        // Entry [i][j] is the coefficient of u^i v^j: the row picks the power of u and the column
        // the power of v. The 1 at x[1][0] is therefore u, the 1 at y[0][1] is v and the 1 at
        // z[1][1] is u v.
        p->x = {{x0, 0}, {1, 0}};
        p->y = {{y0, 1}, {0, 0}};
        p->z = {{0, 0}, {0, 1}};
        return p;
    }
    // The parent may be null; several cases pass nullptr to see how a patch without a parent is
    // handled.
    SDetkSurfacePatch* SurfacePatch(const SDetkSelect* parent)
    {
        auto* p = m_pool.New<SDetkSurfacePatch>();
        p->parentSurface = parent;
        return p;
    }

    // Reads one model whose only record is a curve-bounded surface over the
    // given surface, and answers the key the surface became.
    CEntityKey ReadSurface(const SDetkSelect* surface)
    {
        // The surface travels as the basis of a bounded surface, so it goes through the reader's
        // dispatch on kind just as a nested reference would.
        auto* bounded = m_pool.New<SDetkCurveBoundedSurface>();
        bounded->basisSurface = surface;
        m_library.models = {Model({{detk::kCurveBoundedSurface, 1, 0, bounded}})};
        // Emptied before each read so that a later Contains or Size check sees this read's output
        // and nothing left by the one before.
        m_geometry.Clear();
        EXPECT_TRUE(Read());
        // The basis key may itself be kNoEntity, which several tests expect. A read that made no
        // bounded surface also returns kNoEntity, but records a failure first, and that tells the
        // two apart.
        for (const CEntityKey key : m_reader->Made())
            if (Type(key) == kTypeDETKCurveBoundedSurface)
                return CEntityHolderR<CDETKCurveBoundedSurface>(&db(), key)->basisSurface;
        ADD_FAILURE() << "no bounded surface";
        return kNoEntity;
    }
    // Reads one model holding the record as it stands at the top.
    bool ReadTop(std::int32_t kind, const SDetkRecord* record)
    {
        // Returns the outcome of Read() instead of checking it, so the caller decides what a
        // failure means. The record pointer may be any record type as long as kind matches it.
        m_library.models = {Model({{kind, 1, 0, record}})};
        m_geometry.Clear();
        return Read();
    }
    // Keys come back in the order Made() lists them. Tests that index the result, such as
    // patches[0] to patches[5], depend on that order following the record order.
    std::vector<CEntityKey> MadeOf(std::int32_t type)
    {
        std::vector<CEntityKey> keys;
        for (const CEntityKey key : m_reader->Made())
            if (Type(key) == type)
                keys.push_back(key);
        return keys;
    }
    // A curve's key through the curve dispatcher, as the parent of a
    // one-segment composite curve read at the top.
    CEntityKey ReadCurve(const SDetkSelect* curve)
    {
        auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
        segment->parentCurve = curve;
        auto* composite = m_pool.New<SDetkCompositeCurve>();
        composite->segments = {segment};
        // The count is stored beside the list and has to match it, because the reader treats a
        // count larger than its list as damage.
        composite->segmentCount = 1;
        EXPECT_TRUE(ReadTop(detk::kCompositeCurve, composite));
        const std::vector<CEntityKey> segments = MadeOf(kTypeDETKCompositeCurveSegment);
        // No failure is recorded here. The kNoEntity returned makes the caller's own check on the
        // type, or on the evaluator, fail.
        if (segments.size() != 1)
            return kNoEntity;
        return CEntityHolderR<CDETKCompositeCurveSegment>(&db(), segments[0])->parentCurve;
    }
};

// The tolerance is absolute and applies to each coordinate by itself, not to the distance between
// the points.
void ExpectNear(const Cxyz<double>& actual, const Cxyz<double>& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The strongest check of a conversion: its entity, evaluated, lies on the
// surface the record describes.
TEST_F(DETKFileSurfacesTest, ConvertedSurfacesEvaluateOnTheSurfacesTheirRecordsDescribe)
{
    struct SCase
    {
        const char* name;
        std::int32_t type;
        // A function instead of a finished record, so each record is built when its case runs and
        // the table can use the fixture's builders through the argument.
        std::function<const SDetkSelect*(DETKFileSurfacesTest&)> record;
        // Left empty by a case that sets onSurface, since its sample points come from the
        // evaluator's own parameter range.
        std::vector<std::pair<double, double>> uv;
        // The point at (u, v), or the test a point must pass when only
        // "on the surface" can be said.
        std::function<Cxyz<double>(double, double)> expected;
        std::function<void(const Cxyz<double>&)> onSurface;
    };
    const Cxyz<double> o{1, 2, 3};
    // The returned lambda copies o and r. It outlives this call, so a reference to the parameter r
    // would dangle.
    const auto sphereAt = [o](double r) {
        return [o, r](double u, double v) {
            // With o = (1, 2, 3) and r = 2, the parameters (90, 0) give cu = 0, su = 1, cv = 1, sv
            // = 0, so the expected point is (1, 4, 3).
            const double cu = std::cos(u * kDegree), su = std::sin(u * kDegree);
            const double cv = std::cos(v * kDegree), sv = std::sin(v * kDegree);
            return o + Cxyz<double>{r * cv * cu, r * cv * su, r * sv};
        };
    };
    // The line x = 1 (z from 0 to 1) turned about the vertical through (2, 0).
    const auto turned = [](double u, double v) {
        // The line starts one unit from the axis on its negative x side, hence 2 - cos(v). At v =
        // Pi / 2 the point is (2, -1, u). Here u runs along the line and v is an angle in radians,
        // not in degrees as on the sphere.
        return Cxyz<double>{2 - std::cos(v), -std::sin(v), u};
    };
    // Shared by both revolution cases, which must give the same surface. The angle 4 is past Pi,
    // so the second half turn is sampled too.
    const std::vector<std::pair<double, double>> angles = {
        {0, 0}, {0.5, HalfPi}, {0.25, 2.5}, {1, 4}};
    const SCase cases[] = {
        {"sphere, angles in degrees",
         2067,
         [o](auto& t) { return t.Sphere(o, 2); },
         {{0, 0}, {90, 0}, {45, 30}, {200, -60}, {10, 90}},
         sphereAt(2),
         nullptr},
        {"wrapped sphere",
         2067,
         [o](auto& t) {
             // The parameter t is declared auto, so its type is dependent and the template keyword
             // is needed for New<...> to parse. The expected type is that of the sphere: the
             // wrapper is looked through and the key leads straight to what it refers to.
             auto* nested = t.m_pool.template New<SDetkNested>(detk::kNestedSurface);
             nested->reference = t.Sphere(o, 2);
             return t.Select(detk::kNestedSurface, nested);
         },
         {{45, 30}},
         sphereAt(2),
         nullptr},
        {"offset of a sphere by 1",
         2061,
         [o](auto& t) {
             auto* offset = t.m_pool.template New<SDetkOffsetSurface>();
             // Basis radius 2 plus distance 1 gives the expected radius 3 about the same centre.
             // The distance acts along the sphere's outward normal, and the offset direction (0,
             // 0, 1) does not shift the expected points.
             offset->basisSurface = t.Sphere(o, 2);
             offset->distance = 1;
             offset->offsetDirection = t.Direction({0, 0, 1});
             return t.Select(detk::kOffsetSurface, offset);
         },
         // Normals are taken off the ends of the parameter range: no point at u = 0.
         {{10, 0}, {45, 30}, {300, -20}},
         sphereAt(3),
         nullptr},
        {"revolution of a wrapped line", kTypeDETKSurfaceOfRevolution,
         [](auto& t) {
             auto* nested = t.m_pool.template New<SDetkNested>(detk::kNestedCurve);
             nested->reference = t.LineSelect({1, 0, 0}, {1, 0, 1});
             return t.Select(detk::kSurfaceOfRevolution,
                             t.Revolution(t.Select(detk::kNestedCurve, nested), {2, 0, 0}));
         },
         angles, turned, nullptr},
        {"swept surface naming a revolution", kTypeDETKSurfaceOfRevolution,
         [](auto& t) {
             auto* swept = t.m_pool.template New<SDetkSweptSurface>();
             // subKind names the actual form and swept points at the record of that form. The
             // reader is expected to make the revolution itself, with the same points as the
             // revolution read directly.
             swept->subKind = detk::kSurfaceOfRevolution;
             swept->swept = t.Revolution(t.LineSelect({1, 0, 0}, {1, 0, 1}), {2, 0, 0});
             return t.Select(detk::kSweptSurface, swept);
         },
         angles, turned, nullptr},
        {"extrusion of a circle",
         2070,
         [](auto& t) {
             auto* vector = t.m_pool.template New<SDetkVector>();
             vector->direction = t.Direction({0, 0, 1});
             // The expected height is v itself, so v = 1 lies at z = 1 and not at z = 4: the
             // vector's magnitude is expected not to scale the surface's parameter.
             vector->magnitude = 4;
             auto* e = t.m_pool.template New<SDetkSurfaceOfLinearExtrusion>();
             e->sweptCurve = t.Circle(3);
             e->extrusionAxis = vector;
             return t.Select(detk::kSurfaceOfLinearExtrusion, e);
         },
         {{0, 0}, {HalfPi, 0.5}, {4, 1}},
         [](double u, double v) {
             return Cxyz<double>{3 * std::cos(u), 3 * std::sin(u), v};
         },
         nullptr},
        {"extrusion of a Bezier curve",
         2070,
         [](auto& t) {
             auto* bezier = t.m_pool.template New<SDetkBSplineCurve>(detk::kBezierCurve);
             bezier->degree = 2;
             bezier->controlPointCount = 3;
             // A quadratic over these points has x = 2u(1 - u) + 2u^2 = 2u and y = 2 * 2u(1 - u) =
             // 4u(1 - u). At u = 0.25 that is (0.5, 0.75), which the extrusion then lifts by v.
             bezier->controlPoints = {t.Bare(0, 0), t.Bare(1, 2), t.Bare(2, 0)};
             auto* vector = t.m_pool.template New<SDetkVector>();
             vector->direction = t.Direction({0, 0, 1});
             auto* e = t.m_pool.template New<SDetkSurfaceOfLinearExtrusion>();
             e->sweptCurve = t.Select(detk::kBezierCurve, bezier);
             e->extrusionAxis = vector;
             return t.Select(detk::kSurfaceOfLinearExtrusion, e);
         },
         {{0, 0}, {0.25, 0.5}, {0.5, 1}},
         [](double u, double v) {
             return Cxyz<double>{2 * u, 4 * u * (1 - u), v};
         },
         nullptr},
        {"ruled, curves the same way",
         2102,
         [](auto& t) {
             auto* r = t.m_pool.template New<SDetkRuledSurface>();
             r->curve1 = t.LineSelect({0, 0, 0}, {10, 0, 0});
             r->curve2 = t.LineSelect({0, 5, 2}, {10, 5, 2});
             // Sense 0 joins equal parameters of the two lines. At (0.3, 0.5) the ends are (3, 0,
             // 0) and (3, 5, 2), so the expected point is their middle, (3, 2.5, 1).
             r->sense = 0;
             return t.Select(detk::kRuledSurface, r);
         },
         {{0, 0}, {0.3, 0.5}, {1, 1}},
         [](double u, double v) {
             return Cxyz<double>{10 * u, 5 * v, 2 * v};
         },
         nullptr},
        {"ruled, second curve against the first",
         2102,
         [](auto& t) {
             auto* r = t.m_pool.template New<SDetkRuledSurface>();
             r->curve1 = t.LineSelect({0, 0, 0}, {10, 0, 0});
             r->curve2 = t.LineSelect({0, 5, 2}, {10, 5, 2});
             // Sense 1 runs the second curve backwards, joining u on the first to 1 - u on the
             // second. At (0.3, 0.5) the ends have x = 3 and x = 7, giving x = 5 where the case
             // above gives 3.
             r->sense = 1;
             return t.Select(detk::kRuledSurface, r);
         },
         {{0, 0}, {0.3, 0.5}, {1, 1}},
         [](double u, double v) {
             return Cxyz<double>{(1 - v) * 10 * u + v * 10 * (1 - u), 5 * v, 2 * v};
         },
         nullptr},
        {"rectangular trim of the bilinear patch",
         kTypeDETKRectangularTrimmedSurface,
         [](auto& t) {
             auto* r = t.m_pool.template New<SDetkRectangularTrimmedSurface>();
             r->basisSurface = t.Select(detk::kBSplineSurfaceWithKnots, t.Patch());
             // The trimmed surface is expected to keep the parameters of its basis and not to
             // stretch them to 0..1: u = 0.25, v = 0.5 is the trim's corner and lies at (10, 20,
             // 5).
             r->u1 = 0.25;
             r->u2 = 0.75;
             r->v1 = 0.5;
             r->v2 = 1;
             return t.Select(detk::kRectangularTrimmedSurface, r);
         },
         {{0.25, 0.5}, {0.5, 0.75}, {0.75, 1}},
         [](double u, double v) {
             return Cxyz<double>{40 * u, 40 * v, 5};
         },
         nullptr},
        {"uniform spline on a plane",
         2004,
         [](auto& t) { return t.Select(detk::kUniformSurface, t.Spline(detk::kUniformSurface)); },
         {},
         nullptr,
         [](const Cxyz<double>& p) {
             // The exact point depends on the knots the reader supplies, but a spline without
             // weights keeps any plane its control points lie on and stays within their hull. The
             // plane and the box 0..20 by 0..21 therefore hold at each parameter value, with 1e-9
             // left for rounding.
             EXPECT_NEAR(p.z, 5 + p.x / 10, 1e-9);
             EXPECT_GE(p.x, -1e-9);
             EXPECT_LE(p.x, 20 + 1e-9);
             EXPECT_GE(p.y, -1e-9);
             EXPECT_LE(p.y, 21 + 1e-9);
         }},
        {"parametric surface of two patches",
         2002,
         [](auto& t) {
             auto* s = t.m_pool.template New<SDetkParametricSurface>();
             s->rowCount = 1;
             s->columnCount = 2;
             // One row with two columns places the patches side by side along v, so v from 0 to 1
             // belongs to the first patch and from 1 to 2 to the second.
             s->patches = {{t.PolynomialPatch(0, 0), t.PolynomialPatch(0, 1)}};
             s->uEnd = 1;
             s->vEnd = 2;
             return t.Select(detk::kParametricSurface, s);
         },
         {{0, 0}, {0.5, 0.25}, {0.5, 1.5}, {1, 2}},
         [](double u, double v) {
             // Each patch is evaluated with a parameter that restarts at 0. For (0.5, 1.5), w is
             // 0.5 and the point is (0.5, 1.5, 0.25). On the seam v = 1 the first patch gives z =
             // u and the second z = 0, so no sample is placed there.
             const double w = v < 1 ? v : v - 1;
             return Cxyz<double>{u, v, u * w};
         },
         nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        const CEntityKey key = ReadSurface(c.record(*this));
        // An assert, because creating an evaluator and comparing points would say little once the
        // type is wrong. It ends the whole test, so later cases do not run.
        ASSERT_EQ(Type(key), c.type);
        // Being in the database is not enough: the converted surface must also be on the output
        // list the caller receives.
        EXPECT_TRUE(m_geometry.Contains(key));
        auto surface = CreateSurfaceEvaluatorHolder(db(), key, 0);
        ASSERT_TRUE(surface);
        if (c.onSurface) {
            const double u0 = surface->GetUStart(), u1 = surface->GetUEnd();
            const double v0 = surface->GetVStart(), v1 = surface->GetVEnd();
            ASSERT_LT(u0, u1);
            ASSERT_LT(v0, v1);
            // The fractions are mapped onto whatever range the evaluator reports, so the case does
            // not rely on a particular parametrisation. 0 and 1 put samples on the borders, where
            // an end-of-range error would show.
            for (const double a : {0.0, 0.3, 0.7, 1.0})
                for (const double b : {0.0, 0.45, 1.0})
                    c.onSurface(surface->Position(u0 + a * (u1 - u0), v0 + b * (v1 - v0)));
            continue;
        }
        for (const auto& [u, v] : c.uv) {
            SCOPED_TRACE(std::to_string(u) + ", " + std::to_string(v));
            ExpectNear(surface->Position(u, v), c.expected(u, v));
        }
    }
    EXPECT_EQ(MadeOf(2060).size(), 0u) << "no swept surface of its own";
}

// Feeds the same placement and sizes through four kinds and checks that each value lands in the
// field that fits the kind. The values are stored and never computed with, so they are compared
// exactly.
TEST_F(DETKFileSurfacesTest, ElementarySurfacesKeepTheirPlacementAndSizes)
{
    // Each check answers the surface's placement key.
    struct SCase
    {
        std::int32_t kind;
        std::int32_t type;
        // Opens the entity as its own type, which is why the check is part of the table. The key
        // it returns lets the loop test the placement the same way for all four kinds.
        std::function<CEntityKey(DETKFileSurfacesTest&, CEntityKey)> check;
    };
    const SCase cases[] = {
        {detk::kCylindricalSurface, 2065,
         [](auto& t, CEntityKey key) {
             CEntityHolderR<CDETKCylindricalSurface> cylinder(&t.db(), key);
             EXPECT_EQ(cylinder->radius, 4);
             EXPECT_EQ(cylinder->blankedStatus, 1);
             return cylinder->position;
         }},
        {detk::kConicalSurface, 2066,
         [](auto& t, CEntityKey key) {
             CEntityHolderR<CDETKConicalSurface> cone(&t.db(), key);
             EXPECT_EQ(cone->radius, 4);
             EXPECT_EQ(cone->semiAngle, 0.5);
             return cone->position;
         }},
        {detk::kSphericalSurface, 2067,
         [](auto& t, CEntityKey key) {
             CEntityHolderR<CDETKSphericalSurface> sphere(&t.db(), key);
             EXPECT_EQ(sphere->radius, 4);
             return sphere->position;
         }},
        {detk::kToroidalSurface, 2068,
         [](auto& t, CEntityKey key) {
             CEntityHolderR<CDETKToroidalSurface> torus(&t.db(), key);
             EXPECT_EQ(torus->majorRadius, 4);
             EXPECT_EQ(torus->minorRadius, 0.5);
             return torus->position;
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        m_library = CFakeLibrary();
        // The second size, 0.5, is passed for each kind, though the cylinder and sphere checks
        // read back the first one alone.
        auto* record = Elementary(c.kind, {1, 2, 3}, 4, 0.5);
        record->info.layer = 9;
        record->info.blankedStatus = 1;
        const CEntityKey key = ReadSurface(Select(c.kind, record));
        ASSERT_EQ(Type(key), c.type);
        const CEntityKey position = c.check(*this, key);
        ASSERT_EQ(Type(position), 2025);
        EXPECT_EQ((CEntityHolderR<CDETKAxisPlacement3D>(&db(), position)->location),
                  (Cxyz<double>{1, 2, 3}));
        EXPECT_TRUE(m_geometry.Contains(key));
        // The placement is an output in its own right, not merely something the surface points to.
        EXPECT_TRUE(m_geometry.Contains(position));
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), key, true);
        // The record's layer is read back as the level held in the attributes that belong to the
        // key, while the blanked status is a field of the entity.
        EXPECT_EQ(attributes->level, 9);
    }
}

// Follows references in three settings: a grid of patches, a patch over a surface that is not
// bounded, and one basis record used from two places. Common to them is that a reference ends up
// as the key of an entity made earlier, or as kNoEntity.
TEST_F(DETKFileSurfacesTest, ReferencesAreConvertedFirstAndKeptAsKeys)
{
    // A composite of 2 by 3 patches: six patches before the composite, each
    // an output of its own, rows of three keys in record order.
    auto* composite = m_pool.New<SDetkRectangularCompositeSurface>();
    composite->nU = 2;
    composite->nV = 3;
    composite->patches.resize(2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            // The patch at row 0, column 1 gets a select whose record is null. It must still be
            // made and keep its place in the grid, with no parent.
            auto* patch = SurfacePatch(
                Select(detk::kBSplineSurfaceWithKnots, i == 0 && j == 1 ? nullptr : Patch()));
            // A label that encodes the grid position, so a swapped or transposed patch is noticed:
            // row 1, column 1 carries 11.
            patch->uTransition = 10 * i + j;
            patch->uSense = -1;
            patch->vSense = 0;
            composite->patches[static_cast<std::size_t>(i)].push_back(patch);
        }
    const CEntityKey key = ReadSurface(Select(detk::kRectangularCompositeSurface, composite));
    ASSERT_EQ(Type(key), 2075);
    const std::vector<CEntityKey> patches = MadeOf(2080);
    ASSERT_EQ(patches.size(), 6u);
    {
        CEntityHolderR<CDETKRectangularCompositeSurface> e(&db(), key);
        EXPECT_EQ(e->nU, 2);
        EXPECT_EQ(e->nV, 3);
        EXPECT_EQ(e->segments,
                  (std::vector<std::vector<CEntityKey>>{{patches[0], patches[1], patches[2]},
                                                        {patches[3], patches[4], patches[5]}}));
    }
    for (std::size_t n = 0; n < patches.size(); ++n) {
        // Keys grow as entities are made, so a smaller key shows that the patch existed before the
        // composite that lists it.
        EXPECT_LT(patches[n], key);
        EXPECT_TRUE(m_geometry.Contains(patches[n]));
        CEntityHolderR<CDETKSurfacePatch> patch(&db(), patches[n]);
        // Turns the flat index back into the label: n = 4 is row 4 / 3 = 1, column 4 % 3 = 1,
        // giving 11.
        EXPECT_EQ(patch->uTransition, static_cast<std::int32_t>(10 * (n / 3) + n % 3));
        EXPECT_EQ(patch->uSense, -1);
        EXPECT_EQ(patch->vSense, 0);
        // Index 1 is row 0, column 1, the patch built with the null parent record.
        if (n == 1)
            EXPECT_EQ(patch->parentSurface, kNoEntity) << "a null parent record";
        else
            EXPECT_EQ(Type(patch->parentSurface), 2076);
    }

    // The parent of a patch must be bounded: an elementary one gives 0.
    m_library = CFakeLibrary();
    const CEntityKey onSphere =
        ReadSurface(Select(detk::kSurfacePatch, SurfacePatch(Sphere({0, 0, 0}, 1))));
    ASSERT_EQ(Type(onSphere), 2080);
    EXPECT_EQ((CEntityHolderR<CDETKSurfacePatch>(&db(), onSphere)->parentSurface), kNoEntity);
    // The sphere that cannot serve as a parent must not be converted and left behind as an entity
    // nothing refers to.
    EXPECT_TRUE(MadeOf(2067).empty());

    // A shared basis record becomes one entity per use.
    m_library = CFakeLibrary();
    // One select, reached by two chains: a trim over a replica over this sphere, and a trim over
    // an offset of it.
    const SDetkSelect* basis = Sphere({0, 0, 0}, 1);
    auto* replica = m_pool.New<SDetkSurfaceReplica>();
    replica->parentSurface = basis;
    auto* transformation = m_pool.New<SDetkTransformationOperator3D>();
    transformation->scale = 2;
    replica->transformation = transformation;
    auto* offset = m_pool.New<SDetkOffsetSurface>();
    offset->basisSurface = basis;
    offset->distance = -0.5;
    offset->selfIntersect = 3;
    offset->offsetDirection = Direction({0, 0.6, 0.8});
    auto* trimmed = m_pool.New<SDetkRectangularTrimmedSurface>();
    trimmed->basisSurface = Select(detk::kSurfaceReplica, replica);
    trimmed->usense = -1;
    trimmed->vsense = 0;
    auto* outer = m_pool.New<SDetkRectangularTrimmedSurface>();
    outer->basisSurface = Select(detk::kOffsetSurface, offset);
    // Two bounded surfaces in one model, so ReadSurface does not fit and the list is set up by
    // hand. Each record is built by a lambda called on the spot, because the entry needs an
    // expression there.
    m_library.models = {Model({
        {detk::kCurveBoundedSurface, 1, 0,
         [&] {
             auto* b = m_pool.New<SDetkCurveBoundedSurface>();
             b->basisSurface = Select(detk::kRectangularTrimmedSurface, trimmed);
             return b;
         }()},
        {detk::kCurveBoundedSurface, 1, 0,
         [&] {
             auto* b = m_pool.New<SDetkCurveBoundedSurface>();
             b->basisSurface = Select(detk::kRectangularTrimmedSurface, outer);
             return b;
         }()},
    })};
    m_geometry.Clear();
    ASSERT_TRUE(Read());
    // One sphere record but two sphere entities: sharing in the source is not carried over, so
    // changing one result leaves the other alone.
    EXPECT_EQ(MadeOf(2067).size(), 2u);
    const std::vector<CEntityKey> trims = MadeOf(kTypeDETKRectangularTrimmedSurface);
    ASSERT_EQ(trims.size(), 2u);
    {
        // Trims come in model order, so the first belongs to the replica chain and the second to
        // the offset chain.
        CEntityHolderR<CDETKRectangularTrimmedSurface> t(&db(), trims[0]);
        EXPECT_EQ(t->usense, -1);
        EXPECT_EQ(t->vsense, 0);
        CEntityHolderR<CDETKSurfaceReplica> r(&db(), t->basisSurface);
        EXPECT_EQ(Type(r->parentSurface), 2067);
        EXPECT_EQ((CEntityHolderR<CDETKCartesianTransformationOperator3D>(&db(), r->transformation)
                       ->scale),
                  2);
    }
    {
        CEntityHolderR<CDETKRectangularTrimmedSurface> t(&db(), trims[1]);
        CEntityHolderR<CDETKOffsetSurface> o(&db(), t->basisSurface);
        EXPECT_EQ(o->distance, -0.5);
        EXPECT_EQ(o->selfIntersect, 3);
        EXPECT_EQ((CEntityHolderR<CDETKDirection>(&db(), o->offsetDirection)->directionRatios),
                  (Cxyz<double>{0, 0.6, 0.8}));
        EXPECT_EQ(Type(o->basisSurface), 2067);
    }
}

// Covers how a form or flag code selects the result: the subKind of a swept surface, the sense
// byte of a ruled surface, and an axis whose own references are null.
TEST_F(DETKFileSurfacesTest, SweptAndRuledRecordsTakeTheirFormsAndFlags)
{
    struct SCase
    {
        const char* name;
        std::int32_t subKind;
        std::int32_t type;  // 0: nothing made
    };
    const SCase cases[] = {
        {"own swept surface", detk::kSweptSurface, 2060},
        {"own swept surface, -1", -1, 2060},
        {"extrusion", detk::kSurfaceOfLinearExtrusion, 2070},
        {"revolution", detk::kSurfaceOfRevolution, kTypeDETKSurfaceOfRevolution},
        {"unknown form", 5, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        auto* swept = m_pool.New<SDetkSweptSurface>();
        swept->subKind = c.subKind;
        // Set for each case, including those that name another form. The named form brings its own
        // curve in the record that swept points to.
        swept->sweptCurve = LineSelect({0, 0, 0}, {1, 0, 0});
        if (c.subKind == detk::kSurfaceOfLinearExtrusion) {
            auto* e = m_pool.New<SDetkSurfaceOfLinearExtrusion>();
            e->sweptCurve = LineSelect({0, 0, 0}, {0, 1, 0});
            swept->swept = e;
        } else if (c.subKind == detk::kSurfaceOfRevolution) {
            swept->swept = Revolution(LineSelect({1, 0, 0}, {1, 0, 1}), {0, 0, 0});
        }
        const CEntityKey key = ReadSurface(Select(detk::kSweptSurface, swept));
        // An unknown form is not a failed read: the bounded surface is still made and its basis
        // key has the type kTypeUnknownEntity.
        EXPECT_EQ(Type(key), c.type == 0 ? kTypeUnknownEntity : c.type);
        // When the record names an extrusion or a revolution, only that entity may appear. An
        // extra plain swept surface next to it would be caught here.
        EXPECT_EQ(MadeOf(2060).size(), c.type == 2060 ? 1u : 0u);
        if (c.type == 2060) {
            EXPECT_EQ(Type(CEntityHolderR<CDETKSweptSurface>(&db(), key)->sweptCurve), 2014);
        }
        if (c.type == 2070) {
            CEntityHolderR<CDETKSurfaceOfLinearExtrusion> e(&db(), key);
            EXPECT_EQ(e->extrusionAxis, kNoEntity) << "a null vector record";
        }
    }

    // Ruled surface: flag 1 is set by a sense byte of 0 only; flag 2 never.
    for (const std::int8_t sense : {std::int8_t{0}, std::int8_t{1}, std::int8_t{-1}}) {
        // std::int8_t is a character type, so without the cast the trace would print an unreadable
        // character instead of the number.
        SCOPED_TRACE(static_cast<int>(sense));
        m_library = CFakeLibrary();
        auto* r = m_pool.New<SDetkRuledSurface>();
        r->curve1 = LineSelect({0, 0, 0}, {1, 0, 0});
        r->sense = sense;
        // Six different values, 0.5 to 5.5, so a range stored in the wrong slot cannot pass
        // unnoticed.
        for (int i = 0; i < 6; ++i)
            r->ranges[i] = i + 0.5;
        const CEntityKey key = ReadSurface(Select(detk::kRuledSurface, r));
        CEntityHolderR<CDETKRuledSurface> ruled(&db(), key);
        // The test is for equality with 0, not for sign: both 1 and -1 leave the flag clear.
        EXPECT_EQ(ruled->flag1, sense == 0);
        EXPECT_FALSE(ruled->flag2);
        EXPECT_EQ(Type(ruled->curve1), 2014);
        EXPECT_EQ(ruled->curve2, kNoEntity);
        EXPECT_EQ(ruled->ranges, (std::array<double, 6>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
    }

    // An axis without its location or direction records is stored as zeros.
    m_library = CFakeLibrary();
    auto* bare = m_pool.New<SDetkSurfaceOfRevolution>();
    // The axis record exists but the records it refers to do not. The axis entity must still be
    // made and listed, and its direction stays (0, 0, 0) instead of being replaced by a default
    // axis.
    bare->axisPosition = m_pool.New<SDetkAxis1Placement>();
    const CEntityKey key = ReadSurface(Select(detk::kSurfaceOfRevolution, bare));
    CEntityHolderR<CDETKSurfaceOfRevolution> revolution(&db(), key);
    EXPECT_EQ(revolution->sweptCurve, kNoEntity);
    CEntityHolderR<CDETKAxis1Placement> axis(&db(), revolution->axisPosition);
    EXPECT_EQ(axis->location, (Cxyz<double>{}));
    EXPECT_EQ(axis->axis, (Cxyz<double>{}));
    EXPECT_TRUE(m_geometry.Contains(revolution->axisPosition));
}

// The grid must come through with its raw counts even when it is empty or a count is negative.
// Five kinds are read through the one holder type CDETKBSplineSurface, and the rational kind is
// then opened again for its weights.
TEST_F(DETKFileSurfacesTest, SplineSurfacesWithoutKnotsKeepTheirGridsAsTheyCome)
{
    struct SCase
    {
        std::int32_t kind;
        std::int32_t type;
        std::int32_t nu, nv;
    };
    const SCase cases[] = {
        {detk::kBSplineSurface, 2049, 3, 4},         {detk::kUniformSurface, 2004, 3, 4},
        {detk::kQuasiUniformSurface, 2077, 3, 4},    {detk::kBezierSurface, 2078, 3, 4},
        {detk::kRationalBSplineSurface, 2079, 3, 4}, {detk::kBezierSurface, 2078, 2, 0},
        {detk::kBSplineSurface, 2049, 0, 4},         {detk::kRationalBSplineSurface, 2079, -1, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.nu) + "x" +
                     std::to_string(c.nv));
        m_library = CFakeLibrary();
        auto* s = Spline(c.kind, std::max(c.nu, 0), std::max(c.nv, 0));
        // Spline received clamped counts, so the raw ones are put back here. For -1 by 2 the
        // record then holds a count of -1 beside an empty grid.
        s->uCount = c.nu;
        s->vCount = c.nv;
        s->surfaceForm = 3;
        s->uClosed = 1;
        s->selfIntersect = 2;
        for (std::int32_t i = 0; i < c.nu; ++i)
            s->weights.emplace_back(static_cast<std::size_t>(std::max(c.nv, 0)), 0.5 + i);
        const CEntityKey key = ReadSurface(Select(c.kind, s));
        ASSERT_EQ(Type(key), c.type);
        CEntityHolderR<CDETKBSplineSurface> e(&db(), key);
        // The count is kept exactly as it came, so -1 stays -1, although the grid below it is
        // compared with max(-1, 0) = 0 rows.
        EXPECT_EQ(e->uControlPointCount, c.nu);
        EXPECT_EQ(e->vControlPointCount, c.nv);
        EXPECT_EQ(e->surfaceForm, 3);
        EXPECT_EQ(e->uClosed, 1);
        EXPECT_EQ(e->selfIntersect, 2);
        const std::size_t rows = static_cast<std::size_t>(std::max(c.nu, 0));
        ASSERT_EQ(e->controlPointsX.size(), rows);
        ASSERT_EQ(e->controlPointsZ.size(), rows);
        for (std::size_t i = 0; i < rows; ++i) {
            ASSERT_EQ(e->controlPointsY[i].size(), static_cast<std::size_t>(std::max(c.nv, 0)));
            for (std::size_t j = 0; j < e->controlPointsY[i].size(); ++j) {
                EXPECT_EQ(e->controlPointsX[i][j], 10.0 * static_cast<double>(i));
                EXPECT_EQ(e->controlPointsY[i][j], 7.0 * static_cast<double>(j));
                EXPECT_EQ(e->controlPointsZ[i][j], 5.0 + static_cast<double>(i));
            }
        }
        if (c.type == 2079) {
            CEntityHolderR<CDETKRationalBSplineSurface> rational(&db(), key);
            EXPECT_EQ(rational->weightsData, s->weights);
        }
    }
}

// Reads a 2 by 3 parametric surface at the top of a model and checks that its patches are made
// first, listed row by row and counted as outputs. The last patch has no coefficient rows, to
// cover the empty end of the range.
TEST_F(DETKFileSurfacesTest, ParametricSurfacesMakeTheirPatchesFirst)
{
    auto* s = m_pool.New<SDetkParametricSurface>();
    s->rowCount = 2;
    s->columnCount = 3;
    s->patches.resize(2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            s->patches[static_cast<std::size_t>(i)].push_back(PolynomialPatch(i, j));
    auto* empty = PolynomialPatch(1, 2);
    // Takes the place of the patch built for row 1, column 2, and the pointer is kept so that the
    // patch can be altered further down.
    s->patches[1][2] = empty;
    s->sourceFlag = 1;
    s->sourceValue1 = 7;
    s->sourceValue2 = 8;
    s->uStart = 0.5;
    s->uEnd = 2;
    s->vStart = -1;
    s->vEnd = 3;
    // The coefficient lists still hold two rows, but the count governs: the entity must end up
    // with empty lists. vCount stays 2, which shows that the two counts are carried over
    // separately.
    empty->uCount = 0;
    empty->sourceValue1 = 4;
    empty->sourceValue2 = 5;
    empty->sourceReals[3] = 9.5;
    // At the top of a model.
    ASSERT_TRUE(ReadTop(detk::kParametricSurface, s));
    const std::vector<CEntityKey> surfaces = MadeOf(2002), patches = MadeOf(2003);
    ASSERT_EQ(surfaces.size(), 1u);
    ASSERT_EQ(patches.size(), 6u);
    CEntityHolderR<CDETKParametricSurface> e(&db(), surfaces[0]);
    EXPECT_EQ(e->patches,
              (std::vector<std::vector<CEntityKey>>{{patches[0], patches[1], patches[2]},
                                                    {patches[3], patches[4], patches[5]}}));
    EXPECT_EQ(e->nUPatches, 2);
    EXPECT_EQ(e->nVPatches, 3);
    EXPECT_TRUE(e->sourceFlag);
    EXPECT_EQ(e->sourceValue1, 7);
    EXPECT_EQ(e->sourceValue2, 8);
    EXPECT_EQ(e->uStart, 0.5);
    EXPECT_EQ(e->vEnd, 3);
    for (const CEntityKey patch : patches) {
        EXPECT_LT(patch, surfaces[0]);
        EXPECT_TRUE(m_geometry.Contains(patch));
    }
    // patches[5] is row 1, column 2, the one with the zero count. Its other fields must survive
    // although it has no coefficients.
    CEntityHolderR<CDETKParametricPatch> last(&db(), patches[5]);
    EXPECT_TRUE(last->coefficientsX.empty());
    EXPECT_TRUE(last->coefficientsZ.empty());
    EXPECT_EQ(last->uCoefficientCount, 0);
    EXPECT_EQ(last->vCoefficientCount, 2);
    EXPECT_EQ(last->sourceValue1, 4);
    EXPECT_EQ(last->sourceValue2, 5);
    EXPECT_EQ(last->sourceReals, (std::array<double, 4>{0, 0, 0, 9.5}));
    CEntityHolderR<CDETKParametricPatch> first(&db(), patches[1]);
    // patches[1] is row 0, column 1, built with y0 = 1, so its y is 1 + v: the constant and the v
    // coefficient are both 1 and the u row is zero.
    EXPECT_EQ(first->coefficientsY, (std::vector<std::vector<double>>{{1, 1}, {0, 0}}));
}

// Curves here are read as the parent of a composite curve's segment, so they pass through the
// reader's dispatch on curve kind. The last part evaluates one, to see that the stored fields form
// a usable curve.
TEST_F(DETKFileSurfacesTest, CurvesConvertedAmongTheSurfacesKeepTheirFields)
{
    const auto spline = [&](std::int32_t kind) {
        auto* c = m_pool.New<SDetkBSplineCurve>(kind);
        c->degree = 2;
        c->controlPointCount = 3;
        // The middle point alone has a y and a z, with different values, so the coordinate lists
        // must read {0, 2, 0} and {0, 3, 0}. An exchange of the two would show.
        c->controlPoints = {Bare(0, 0), Bare(1, 2, 3), Bare(2, 0)};
        c->weights = {1, 0.5, 1};
        c->curveForm = 2;
        c->closedCurve = 1;
        c->selfIntersect = 0;
        return c;
    };
    for (const auto& [kind, type] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{detk::kUniformCurve, 2057},
                                                            {detk::kBezierCurve, 2058},
                                                            {detk::kRationalBSplineCurve, 2059}}) {
        SCOPED_TRACE(kind);
        m_library = CFakeLibrary();
        const CEntityKey key = ReadCurve(Select(kind, spline(kind)));
        ASSERT_EQ(Type(key), type);
        CEntityHolderR<CDETKBSplineCurve> e(&db(), key);
        EXPECT_EQ(e->degree, 2);
        EXPECT_EQ(e->controlPointCount, 3);
        EXPECT_EQ(e->controlPointsY, (std::vector<double>{0, 2, 0}));
        EXPECT_EQ(e->controlPointsZ, (std::vector<double>{0, 3, 0}));
        EXPECT_EQ(e->curveForm, 2);
        EXPECT_EQ(e->closedCurve, 1);
        EXPECT_EQ(e->selfIntersect, 0);
        // Each of the three kinds is given weights, but only the rational type has a field to hold
        // them.
        if (type == 2059) {
            EXPECT_EQ((CEntityHolderR<CDETKRationalBSplineCurve>(&db(), key)->weightsData),
                      (std::vector<double>{1, 0.5, 1}));
        }
    }

    m_library = CFakeLibrary();
    auto* offset = m_pool.New<SDetkOffsetCurve2D>();
    offset->basisCurve = LineSelect({0, 0, 0}, {1, 0, 0});
    offset->distance = 2.5;
    offset->selfIntersect = 1;
    const CEntityKey offsetKey = ReadCurve(Select(detk::kOffsetCurve2D, offset));
    ASSERT_EQ(Type(offsetKey), 2052);
    {
        CEntityHolderR<CDETKOffsetCurve2D> e(&db(), offsetKey);
        EXPECT_EQ(Type(e->basisCurve), 2014);
        EXPECT_EQ(e->distance, 2.5);
        EXPECT_EQ(e->selfIntersect, 1);
    }

    m_library = CFakeLibrary();
    auto* replica = m_pool.New<SDetkCurveReplica>();
    replica->parentCurve = Circle(2);
    auto* operator3D = m_pool.New<SDetkTransformationOperator3D>();
    operator3D->scale = 3;
    auto* transformation = m_pool.New<SDetkTransformation>();
    // A curve's replica reaches its operator through this extra record, where subKind names the
    // form and selected points at it. The surface replica above points at the operator directly.
    // The key must lead to the operator itself in both.
    transformation->subKind = detk::kTransformationOperator3D;
    transformation->selected = operator3D;
    replica->transformation = transformation;
    const CEntityKey replicaKey = ReadCurve(Select(detk::kCurveReplica, replica));
    ASSERT_EQ(Type(replicaKey), 2050);
    CEntityHolderR<CDETKCurveReplica> e(&db(), replicaKey);
    EXPECT_EQ(Type(e->parentCurve), 2023);
    EXPECT_EQ(Type(e->transformation), kTypeDETKCartesianTransformationOperator3D);

    // A Bezier curve evaluates as one.
    m_library = CFakeLibrary();
    auto* bezier = spline(detk::kBezierCurve);
    // Flat points replace the earlier ones, so the curve is (2u, 4u(1 - u), 0) and u = 0.25 gives
    // (0.5, 0.75, 0).
    bezier->controlPoints = {Bare(0, 0), Bare(1, 2), Bare(2, 0)};
    auto curve = CreateCurveEvaluatorHolder(db(), ReadCurve(Select(detk::kBezierCurve, bezier)), 0);
    ASSERT_TRUE(curve);
    ExpectNear(curve->Position(0.25), {0.5, 0.75, 0});
}

// A reference that is null or of a kind the reader does not know must not stop the entity that
// holds it from being made; that field alone becomes kNoEntity. This differs from a known kind
// over the wrong record, which fails the read.
TEST_F(DETKFileSurfacesTest, NullReferencesGiveKeyZeroAndTheEntityIsMadeAllTheSame)
{
    struct SCase
    {
        const char* name;
        std::int32_t kind;
        std::function<const SDetkRecord*(DETKFileSurfacesTest&)> record;
        std::int32_t type;
        // Returns the field that should be empty, which lies in a different entity type for each
        // case.
        std::function<CEntityKey(DETKFileSurfacesTest&, CEntityKey)> reference;
    };
    const SCase cases[] = {
        {"cylinder without placement", detk::kCylindricalSurface,
         [](auto& t) {
             return t.m_pool.template New<SDetkElementarySurface>(detk::kCylindricalSurface);
         },
         2065,
         [](auto& t, CEntityKey k) {
             return CEntityHolderR<CDETKCylindricalSurface>(&t.db(), k)->position;
         }},
        {"offset without basis", detk::kOffsetSurface,
         [](auto& t) { return t.m_pool.template New<SDetkOffsetSurface>(); }, 2061,
         [](auto& t, CEntityKey k) {
             return CEntityHolderR<CDETKOffsetSurface>(&t.db(), k)->basisSurface;
         }},
        {"replica without parent", detk::kSurfaceReplica,
         [](auto& t) { return t.m_pool.template New<SDetkSurfaceReplica>(); }, 2062,
         [](auto& t, CEntityKey k) {
             return CEntityHolderR<CDETKSurfaceReplica>(&t.db(), k)->parentSurface;
         }},
        {"trim over an unknown kind", detk::kRectangularTrimmedSurface,
         [](auto& t) {
             auto* r = t.m_pool.template New<SDetkRectangularTrimmedSurface>();
             // 299 is a kind without a conversion. The record under it is a sound patch, so it is
             // the kind alone that leaves the trim without a basis.
             r->basisSurface = t.Select(299, t.Patch());
             return r;
         },
         kTypeDETKRectangularTrimmedSurface,
         [](auto& t, CEntityKey k) {
             return CEntityHolderR<CDETKRectangularTrimmedSurface>(&t.db(), k)->basisSurface;
         }},
        {"patch without parent", detk::kSurfacePatch,
         [](auto& t) { return t.SurfacePatch(nullptr); }, 2080,
         [](auto& t, CEntityKey k) {
             return CEntityHolderR<CDETKSurfacePatch>(&t.db(), k)->parentSurface;
         }},
        {"composite with a null patch", detk::kRectangularCompositeSurface,
         [](auto& t) {
             auto* c = t.m_pool.template New<SDetkRectangularCompositeSurface>();
             c->nU = c->nV = 1;
             c->patches = {{nullptr}};
             return c;
         },
         2075,
         [](auto& t, CEntityKey k) {
             // The null patch keeps its cell in the grid, holding kNoEntity. Using at() means that
             // a dropped row or cell throws instead of reading past the end.
             return CEntityHolderR<CDETKRectangularCompositeSurface>(&t.db(), k)
                 ->segments.at(0)
                 .at(0);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        const CEntityKey key = ReadSurface(Select(c.kind, c.record(*this)));
        ASSERT_EQ(Type(key), c.type);
        EXPECT_EQ(c.reference(*this, key), kNoEntity);
    }
    // A null record makes nothing and joins no output.
    m_library = CFakeLibrary();
    EXPECT_EQ(ReadSurface(Select(detk::kToroidalSurface, nullptr)), kNoEntity);
    EXPECT_EQ(m_reader->Made().size(), 2u) << "the source and the bounded surface";
    // The exact counts show that the null torus left no trace: the bounded surface is the one
    // output.
    EXPECT_EQ(m_geometry.Size(), 1u);
    // The V5 reader's surfaces all arrive as rational splines with knots.
    CCATIAv5File v5(m_library, "part.CATPart");
    // Called directly, with no read started. Neither the sphere nor the circle is converted by
    // this reader, and the answer is the null key, not a failure.
    EXPECT_EQ(v5.ConvertSurface(Sphere({0, 0, 0}, 1)), kNoEntity);
    EXPECT_EQ(v5.ConvertCurve(Circle(1)), kNoEntity);
}

// Each record here contradicts itself: a count beyond its data, a reference back to itself,
// nesting that is too deep, or a record of another type than its kind says. For each, the read
// must fail, log the cause and leave neither entities nor output.
TEST_F(DETKFileSurfacesTest, HostileSurfaceRecordsFailTheReadAndLeaveNothing)
{
    struct SCase
    {
        const char* name;
        std::function<const SDetkSelect*(DETKFileSurfacesTest&)> surface;
        const char* logged;
    };
    const SCase cases[] = {
        {"patch rows fewer than the count",
         [](auto& t) {
             auto* c = t.m_pool.template New<SDetkRectangularCompositeSurface>();
             // A million rows are claimed and one is present, so the count has to be compared with
             // the list before it is used to index it.
             c->nU = 1000000;
             c->nV = 1;
             c->patches = {{t.SurfacePatch(nullptr)}};
             return t.Select(detk::kRectangularCompositeSurface, c);
         },
         "Damaged Catia record of kind 220"},
        {"patch columns fewer than the count",
         [](auto& t) {
             auto* c = t.m_pool.template New<SDetkRectangularCompositeSurface>();
             c->nU = 1;
             // The row count is right this time and the row itself is too short, so checking the
             // outer list alone would not be enough.
             c->nV = 2;
             c->patches = {{t.SurfacePatch(nullptr)}};
             return t.Select(detk::kRectangularCompositeSurface, c);
         },
         "Damaged Catia record of kind 220"},
        {"coefficient rows fewer than the count",
         [](auto& t) {
             auto* p = t.PolynomialPatch(0, 0);
             // The coefficient lists hold two rows. The log must name kind -12, the patch's own
             // record, and not kind 245, the surface around it.
             p->uCount = 3;
             auto* s = t.m_pool.template New<SDetkParametricSurface>();
             s->rowCount = s->columnCount = 1;
             s->patches = {{p}};
             return t.Select(detk::kParametricSurface, s);
         },
         "Damaged Catia record of kind -12"},
        {"parametric grid beyond its patches",
         [](auto& t) {
             auto* s = t.m_pool.template New<SDetkParametricSurface>();
             s->rowCount = 2;
             s->columnCount = 1;
             s->patches = {{t.PolynomialPatch(0, 0)}};
             return t.Select(detk::kParametricSurface, s);
         },
         "Damaged Catia record of kind 245"},
        {"control points fewer than the count",
         [](auto& t) {
             auto* s = t.Spline(detk::kBezierSurface, 2, 2);
             // Both rows exist with two points each, so the mismatch shows up only when a row's
             // length is compared with vCount.
             s->vCount = 100000;
             return t.Select(detk::kBezierSurface, s);
         },
         "Damaged Catia record of kind 234"},
        {"weights fewer than the points",
         [](auto& t) {
             auto* s = t.Spline(detk::kRationalBSplineSurface, 2, 2);
             s->weights = {{1, 1}};
             return t.Select(detk::kRationalBSplineSurface, s);
         },
         "Damaged Catia record of kind 235"},
        {"weights of a curve fewer than its points",
         [](auto& t) {
             auto* c = t.m_pool.template New<SDetkBSplineCurve>(detk::kRationalBSplineCurve);
             // The weights are left out altogether while two points are declared. The log names
             // kind 125, the curve, although the damage is met while a ruled surface is read.
             c->controlPointCount = 2;
             c->controlPoints = {t.Bare(0, 0), t.Bare(1, 0)};
             auto* r = t.m_pool.template New<SDetkRuledSurface>();
             r->curve1 = t.Select(detk::kRationalBSplineCurve, c);
             return t.Select(detk::kRuledSurface, r);
         },
         "Damaged Catia record of kind 125"},
        {"a patch inside its own parent",
         [](auto& t) {
             auto* c = t.m_pool.template New<SDetkRectangularCompositeSurface>();
             // The loop passes through two records: the composite lists the patch, and the patch
             // names the composite as its parent. Comparing a record only with its direct parent
             // would not find it.
             auto* p = t.SurfacePatch(t.Select(detk::kRectangularCompositeSurface, c));
             c->nU = c->nV = 1;
             c->patches = {{p}};
             return t.Select(detk::kRectangularCompositeSurface, c);
         },
         "refers to itself"},
        {"an offset of itself",
         [](auto& t) {
             auto* o = t.m_pool.template New<SDetkOffsetSurface>();
             o->basisSurface = t.Select(detk::kOffsetSurface, o);
             return t.Select(detk::kOffsetSurface, o);
         },
         "refers to itself"},
        {"a wrapper of itself",
         [](auto& t) {
             auto* n = t.m_pool.template New<SDetkNested>(detk::kNestedSurface);
             n->reference = t.Select(detk::kNestedSurface, n);
             return t.Select(detk::kNestedSurface, n);
         },
         "refers to itself"},
        {"a curve wrapper of itself, swept",
         [](auto& t) {
             // The loop sits in curve wrappers, so it must be detected on the curve path as well
             // as on the surface path.
             auto* n = t.m_pool.template New<SDetkNested>(detk::kNestedCurve);
             n->reference = t.Select(detk::kNestedCurve, n);
             auto* s = t.m_pool.template New<SDetkSweptSurface>();
             s->sweptCurve = t.Select(detk::kNestedCurve, n);
             return t.Select(detk::kSweptSurface, s);
         },
         "refers to itself"},
        {"offsets nested past the depth cap",
         [](auto& t) {
             const SDetkSelect* inner = t.Sphere({0, 0, 0}, 1);
             // Each of the 120 offsets is a record of its own, so there is no loop to detect. The
             // limit of 100 is what ends the descent.
             for (int i = 0; i < 120; ++i) {
                 auto* o = t.m_pool.template New<SDetkOffsetSurface>();
                 o->basisSurface = inner;
                 inner = t.Select(detk::kOffsetSurface, o);
             }
             return inner;
         },
         "nested deeper than 100 records"},
        {"a sphere kind over a plane record",
         [](auto& t) {
             auto* plane = t.m_pool.template New<SDetkPlane>();
             return t.Select(detk::kSphericalSurface, plane);
         },
         "Damaged Catia record of kind 204"},
        {"a swept surface naming a revolution over an extrusion",
         [](auto& t) {
             auto* s = t.m_pool.template New<SDetkSweptSurface>();
             s->subKind = detk::kSurfaceOfRevolution;
             // The form says revolution and the record is an extrusion. The record's real type
             // must be checked before it is used as the named form.
             s->swept = t.m_pool.template New<SDetkSurfaceOfLinearExtrusion>();
             return t.Select(detk::kSweptSurface, s);
         },
         "Damaged Catia record of kind 212"},
        {"a patch over a wrong parent record",
         [](auto& t) {
             return t.Select(detk::kSurfacePatch,
                             t.SurfacePatch(t.Select(detk::kBSplineSurface,
                                                     t.m_pool.template New<SDetkPlane>())));
         },
         "Damaged Catia record of kind 230"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        auto* bounded = m_pool.New<SDetkCurveBoundedSurface>();
        bounded->basisSurface = c.surface(*this);
        // A good line comes before the bad record, so something can already have been converted
        // when the failure occurs. It has to be withdrawn too, or the checks for empty results
        // below fail.
        m_library.models = {Model({LineEntry(), {detk::kCurveBoundedSurface, 1, 0, bounded}})};
        m_geometry.Clear();
        // Starts as true because a read that raises never assigns it. A failure may show as a
        // false result or as raised text, and either one is accepted.
        bool ok = true;
        const std::string raised = FailureText([&] { ok = Read(); });
        EXPECT_TRUE(!ok || !raised.empty());
        EXPECT_TRUE(m_reader->Made().empty());
        EXPECT_TRUE(m_geometry.IsEmpty());
        EXPECT_TRUE(LogHas(c.logged));
        // The library must be ended exactly once, even when the read is broken off part way.
        EXPECT_EQ(m_library.ended, 1);
    }
}

// The base reader's own boundaries, as a V5 file's curve-bounded surfaces
// would hand them over: each bounds the basis surface.
class CBaseReader : public CDETKFile
{
public:
    using CDETKFile::CDETKFile;
    // Calls Begin with the database and output list, so that a test can convert a single record
    // without running a whole read.
    void Start(CEntityDatabase& database, EntityList* keys) { Begin(database, keys); }
};

// Converts a face with an outer boundary and a hole by calling the reader directly, then checks
// that both boundaries lie on the face's own basis and that the area inside them is right.
TEST_F(DETKFileSurfacesTest, TheBaseFormBoundsItsSurfaceByTheRecordsOwnBoundaries)
{
    const auto boundary = [&](const std::vector<Cxyz<double>>& corners) {
        auto* b = m_pool.New<SDetkBoundaryCurve>();
        // A boundary curve is a composite curve in its own record type, so the segments and their
        // count are taken over from a polygon. Both must be copied, as the count is checked
        // against the list.
        const SDetkCompositeCurve* polygon = Polygon(corners);
        b->segments = polygon->segments;
        b->segmentCount = polygon->segmentCount;
        return b;
    };
    auto* outer = m_pool.New<SDetkBoundaryCurve>();
    outer->subKind = detk::kOuterBoundaryCurve;
    // The outer boundary is a wrapper: subKind names the form and outer points at the record with
    // the segments. The corners go anticlockwise round the unit square, while the hole in the list
    // below goes clockwise.
    outer->outer = boundary({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    auto* face = m_pool.New<SDetkCurveBoundedSurface>();
    face->basisSurface = Select(detk::kBSplineSurfaceWithKnots, Patch());
    face->boundaryCount = 2;
    face->boundaries = {
        outer, boundary({{0.25, 0.25, 0}, {0.25, 0.75, 0}, {0.75, 0.75, 0}, {0.75, 0.25, 0}})};
    face->implicitOuter = -1;
    CBaseReader reader(m_library, "part");
    reader.Start(db(), &m_geometry);
    const CEntityKey key = reader.ConvertCurveBoundedSurface(face);
    ASSERT_EQ(Type(key), kTypeDETKCurveBoundedSurface);
    CEntityKey basis = kNoEntity;
    std::vector<CEntityKey> boundaries;
    {
        CEntityHolderR<CDETKCurveBoundedSurface> e(&db(), key);
        EXPECT_EQ(e->boundaryCount, 2);
        EXPECT_EQ(e->implicitOuter, -1);
        // The keys are copied out so that they can be used after the holder has gone out of scope
        // at the end of this block.
        basis = e->basisSurface;
        boundaries = e->boundaries;
    }
    ASSERT_EQ(Type(basis), 2076);
    ASSERT_EQ(boundaries.size(), 2u);
    EXPECT_EQ(Type(boundaries[0]), kTypeDETKOuterBoundaryCurve);
    EXPECT_EQ(Type(boundaries[1]), kTypeDETKBoundaryCurve);
    for (const CEntityKey b : boundaries)
        EXPECT_EQ((CEntityHolderR<CDETKBoundaryCurve>(&db(), b)->basisSurface), basis);
    // The corners are in the patch's parameters, where one unit is 40 in length. The square covers
    // 40 * 40 = 1600 and the hole 20 * 20 = 400, which leaves 1200.
    EXPECT_NEAR(TrimmedArea(key, true), 1200, 1);

    // The count is checked against the list before anything is read.
    face->boundaryCount = 3;
    EXPECT_NE(FailureText([&] { reader.ConvertCurveBoundedSurface(face); }), "");
    EXPECT_TRUE(LogHas("Damaged Catia record of kind 222"));
}

}  // namespace
}  // namespace detk_test
