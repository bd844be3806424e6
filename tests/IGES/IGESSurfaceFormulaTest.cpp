#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"

// Each surface entity the reader knows, written to a file and read back: its
// evaluator against the entity's formula written out here, not through any
// evaluator, and its tessellation against the same formula.
namespace {

const double kPi = std::acos(-1.0);

using SPoint = std::array<double, 3>;

std::string Reals(const std::vector<double>& values)
{
    std::string text;
    for (const double value : values)
        text += IGESReal(value) + ",";
    return text;
}

// A rational B-spline surface by de Boor's algorithm in homogeneous
// coordinates; control points and weights run over u fastest, as the file.
struct SBSplineSurface
{
    int degreeU, degreeV;
    std::vector<double> knotsU, knotsV;
    int countU, countV;
    std::vector<SPoint> points;
    std::vector<double> weights;

    static int Span(const std::vector<double>& knots, int degree, int count, double t)
    {
        int k = degree;
        while (k + 1 < count && knots[static_cast<std::size_t>(k + 1)] <= t)
            ++k;
        return k;
    }

    // de Boor over one direction: the degree + 1 homogeneous points of span k.
    static std::array<double, 4> DeBoor(std::vector<std::array<double, 4>> d,
                                        const std::vector<double>& knots, int degree, int k,
                                        double t)
    {
        for (int r = 1; r <= degree; ++r)
            for (int j = degree; j >= r; --j) {
                const int i = k - degree + j;
                const double a = (t - knots[static_cast<std::size_t>(i)]) /
                                 (knots[static_cast<std::size_t>(i + degree - r + 1)] -
                                  knots[static_cast<std::size_t>(i)]);
                for (int c = 0; c < 4; ++c)
                    d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
                        (1 - a) * d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)] +
                        a * d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
            }
        return d[static_cast<std::size_t>(degree)];
    }

    Cxyz<double> Position(double u, double v) const
    {
        const int ku = Span(knotsU, degreeU, countU, u);
        const int kv = Span(knotsV, degreeV, countV, v);
        std::vector<std::array<double, 4>> column;
        for (int i = ku - degreeU; i <= ku; ++i) {
            std::vector<std::array<double, 4>> row;
            for (int j = kv - degreeV; j <= kv; ++j) {
                const auto n = static_cast<std::size_t>(j * countU + i);
                const double w = weights[n];
                row.push_back({points[n][0] * w, points[n][1] * w, points[n][2] * w, w});
            }
            column.push_back(DeBoor(row, knotsV, degreeV, kv, v));
        }
        const std::array<double, 4> h = DeBoor(column, knotsU, degreeU, ku, u);
        return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    }

    std::string Parameters() const
    {
        std::string text = "128," + std::to_string(countU - 1) + "," + std::to_string(countV - 1) +
                           "," + std::to_string(degreeU) + "," + std::to_string(degreeV) +
                           ",0,0,0,0,0," + Reals(knotsU) + Reals(knotsV) + Reals(weights);
        for (const SPoint& p : points)
            text += Reals({p[0], p[1], p[2]});
        return text +
               Reals({knotsU[static_cast<std::size_t>(degreeU)],
                      knotsU[static_cast<std::size_t>(countU)]}) +
               IGESReal(knotsV[static_cast<std::size_t>(degreeV)]) + "," +
               IGESReal(knotsV[static_cast<std::size_t>(countV)]) + ";";
    }
};

// Bicubic by biquadratic over uneven knots, the control net rippled and
// the weights uneven.
SBSplineSurface RippledBSpline()
{
    SBSplineSurface s{3,  2, {0, 0, 0, 0, 0.3, 1.1, 2, 2, 2, 2}, {0, 0, 0, 0.4, 1, 1, 1}, 6, 4,
                      {}, {}};
    for (int j = 0; j < s.countV; ++j)
        for (int i = 0; i < s.countU; ++i) {
            s.points.push_back({4.0 * i, 5.0 * j + 0.7 * i, 2 * std::sin(1.3 * i + 0.9 * j)});
            s.weights.push_back(1 + 0.3 * ((i * 7 + j * 3) % 4));
        }
    return s;
}

// A rational quadratic quarter circle of radius 10 about the origin in the
// XY plane over t in [0, 1].
Cxyz<double> QuarterCircle(double t)
{
    const double w = std::sqrt(0.5);
    const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * w, b2 = t * t;
    const double d = b0 + b1 + b2;
    return {(10 * b0 + 10 * b1) / d, (10 * b1 + 10 * b2) / d, 0};
}

const std::string kQuarterCircle = "126,2,2,0,0,0,0,0.,0.,0.,1.,1.,1.,1.," +
                                   IGESReal(std::sqrt(0.5)) +
                                   ",1.,10.,0.,0.,10.,10.,0.,0.,10.,0.,0.,1.,0.,0.,1.;";

// A bicubic patch over u in [1, 3] and v in [0, 2]: the coefficient of
// s^a t^b (s = u - 1, t = v) of each axis at 16 axis + 4 b + a.
std::vector<double> PatchCoefficients()
{
    std::vector<double> c(48);
    for (std::size_t k = 0; k < c.size(); ++k)
        c[k] = std::sin(0.7 * static_cast<double>(k) + 1) / static_cast<double>(1 + k % 16);
    c[1] = 3;       // x grows with s
    c[16 + 4] = 3;  // y with t
    return c;
}

Cxyz<double> PatchPosition(double u, double v)
{
    const std::vector<double> c = PatchCoefficients();
    const double s = u - 1, t = v;
    double x[3] = {0, 0, 0};
    for (std::size_t axis = 0; axis < 3; ++axis)
        for (std::size_t b = 0; b < 4; ++b)
            for (std::size_t a = 0; a < 4; ++a)
                x[axis] += c[16 * axis + 4 * b + a] * std::pow(s, static_cast<double>(a)) *
                           std::pow(t, static_cast<double>(b));
    return {x[0], x[1], x[2]};
}

std::string PatchSurface()
{
    std::string text = "114,3,0,1,1,1.,3.,0.,2.," + Reals(PatchCoefficients());
    for (int k = 0; k < 3 * 48; ++k)
        text += "0.,";
    text.back() = ';';
    return text;
}

// The plane x + 2y + 2z = 3 bounded by a circle of radius 4 about its foot
// point, in the plane's frame: U the Z axis without its normal part, V = n x U.
const Cxyz<double> kPlaneNormal{1.0 / 3, 2.0 / 3, 2.0 / 3};
const Cxyz<double> kPlaneFoot{1.0 / 3, 2.0 / 3, 2.0 / 3};

Cxyz<double> PlanePosition(double u, double v)
{
    const Cxyz<double> z{0, 0, 1};
    Cxyz<double> U = z - kPlaneNormal * Dot(kPlaneNormal, z);
    U = U / Length(U);
    const Cxyz<double> V = Cross(kPlaneNormal, U);
    return kPlaneFoot + U * u + V * v;
}

// The analytic surfaces of form 1 about a location, an axis and a reference
// direction: X the reference without its part along the axis, Y = A x X,
// angles in degrees from X towards Y.
struct SAxialFrame
{
    Cxyz<double> location, axis, x, y;

    SAxialFrame(Cxyz<double> at, Cxyz<double> along, Cxyz<double> reference)
        : location(at), axis(along / Length(along))
    {
        x = reference - axis * Dot(reference, axis);
        x = x / Length(x);
        y = Cross(axis, x);
    }

    Cxyz<double> Around(double degrees) const
    {
        const double a = degrees * kPi / 180;
        return x * std::cos(a) + y * std::sin(a);
    }

    static std::string Vector(const Cxyz<double>& p) { return Reals({p.x, p.y, p.z}); }

    // The location (116), the axis and the reference (123) at directory
    // entries 1, 3 and 5, as the surface's form 1 points at them.
    std::vector<SIGESTestEntry> Entries(const Cxyz<double>& reference) const
    {
        std::string at = "116," + Vector(location), along = "123," + Vector(axis),
                    ref = "123," + Vector(reference);
        for (std::string* text : {&at, &along, &ref})
            text->back() = ';';
        return {{116, at, "00010000"}, {123, along, "00010000"}, {123, ref, "00010000"}};
    }
};

// The boundary of the parameter box, walked once round, as a model-space
// polyline (106 form 12) through points of the formula: each corner of the
// polyline lies on the surface, whatever the surface's own parameters.
SIGESTestEntry BoxBoundary(const std::function<Cxyz<double>(double, double)>& position, double u0,
                           double u1, double v0, double v1)
{
    const int steps = 24;
    std::vector<Cxyz<double>> points;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < steps; ++k) {
            const double f = static_cast<double>(k) / steps;
            const double corners[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
            const auto& a = corners[side];
            const auto& b = corners[side + 1];
            points.push_back(position(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f));
        }
    points.push_back(points.front());
    std::string text = "106,2," + std::to_string(points.size()) + ",";
    for (const Cxyz<double>& p : points)
        text += SAxialFrame::Vector(p);
    text.back() = ';';
    return {106, text, "00010000", 0, 0, 12};
}

// The entries of a form-1 analytic surface bounded by the parameter box: its
// frame at 1 to 5, the surface at 7, the boundary at 9, the curve on the
// surface at 11 and the face at 13.
std::vector<SIGESTestEntry>
BoxedSurface(const SAxialFrame& frame, const Cxyz<double>& reference, SIGESTestEntry surface,
             const std::function<Cxyz<double>(double, double)>& position, double u0, double u1,
             double v0, double v1)
{
    std::vector<SIGESTestEntry> entries = frame.Entries(reference);
    surface.form = 1;
    entries.push_back(surface);
    entries.push_back(BoxBoundary(position, u0, u1, v0, v1));
    entries.push_back({142, "142,0,7,0,9,2;", "00010500"});
    entries.push_back({144, "144,7,1,0,11;"});
    return entries;
}

struct SFormulaCase
{
    const char* name;
    std::vector<SIGESTestEntry> entries;  // the face last
    std::int32_t type;
    SDirectSurface direct;
    double tolerance;  // of the tessellation
};

std::vector<SFormulaCase> Cases()
{
    const SBSplineSurface spline = RippledBSpline();
    std::vector<SFormulaCase> cases;
    cases.push_back({"rational B-spline (128)",
                     {{128, spline.Parameters(), "00010000"}, {144, "144,1,0,0,0;"}},
                     128,
                     {[spline](double u, double v) { return spline.Position(u, v); }, 0, 2, 0, 1},
                     0.005});
    // A line from (5, 0, 0) to (8, 0, 6) turned from 0.3 to 2.5 radians
    // about the vertical through (1, 1, 0).
    cases.push_back({"surface of revolution (120)",
                     {{110, "110,1.,1.,0.,1.,1.,1.;", "00010000"},
                      {110, "110,5.,0.,0.,8.,0.,6.;", "00010000"},
                      {120, "120,1,3,0.3,2.5;", "00010000"},
                      {144, "144,5,0,0,0;"}},
                     120,
                     {[](double u, double v) {
                          const Cxyz<double> g{5 + 3 * u - 1, 0 - 1, 6 * u};
                          return Cxyz<double>{1 + g.x * std::cos(v) - g.y * std::sin(v),
                                              1 + g.x * std::sin(v) + g.y * std::cos(v), g.z};
                      },
                      0, 1, 0.3, 2.5},
                     0.005});
    // The quarter circle swept to (1, 2, 15) past its start.
    cases.push_back({"tabulated cylinder (122)",
                     {{126, kQuarterCircle, "00010000"},
                      {122, "122,1,11.,2.,15.;", "00010000"},
                      {144, "144,3,0,0,0;"}},
                     122,
                     {[](double u, double v) {
                          return QuarterCircle(u) + Cxyz<double>{1, 2, 15} * v;
                      },
                      0, 1, 0, 1},
                     0.005});
    cases.push_back({"parametric spline surface (114)",
                     {{114, PatchSurface(), "00010000"}, {144, "144,1,0,0,0;"}},
                     114,
                     {PatchPosition, 1, 3, 0, 2},
                     0.005});
    cases.push_back({"sphere (158)",
                     {{158, "158,5.,1.,2.,3.;", "00010000"}, {144, "144,1,0,0,0;"}},
                     158,
                     {[](double u, double v) {
                          const double a = u * kPi / 180, b = v * kPi / 180;
                          return Cxyz<double>{1 + 5 * std::cos(a) * std::cos(b),
                                              2 + 5 * std::sin(a) * std::cos(b),
                                              3 + 5 * std::sin(b)};
                      },
                      0, 360, -90, 90, 180 / kPi, 180 / kPi},
                     0.005});
    cases.push_back({"bounded plane (108)",
                     {{100, "100,0.,0.,0.,4.,0.,4.,0.;", "00010000"},
                      {108, "108,1.,2.,2.,3.,1,0.,0.,0.,0.;", "00000000", 0, 0, 1}},
                     108,
                     {PlanePosition, -7, 7, -7, 7},
                     0.005});
    // The analytic surfaces, each about an axis oblique to the model's and a
    // reference that is not across it.
    const Cxyz<double> reference{1, 1, 0};
    const SAxialFrame frame({1, 2, 3}, {0, 0.6, 0.8}, reference);
    const auto plane = [frame](double u, double v) {
        return frame.location + frame.x * u + frame.y * v;
    };
    cases.push_back(
        {"plane surface (190)",
         BoxedSurface(frame, reference, {190, "190,1,3,5;", "00010000"}, plane, -3, 4, -2, 5),
         190,
         {plane, -3, 4, -2, 5},
         0.005});
    const auto cylinder = [frame](double u, double v) {
        return frame.location + frame.axis * v + frame.Around(u) * 5.0;
    };
    cases.push_back({"right circular cylindrical surface (192)",
                     BoxedSurface(frame, reference, {192, "192,1,3,5.,5;", "00010000"}, cylinder,
                                  30, 150, 2, 8),
                     192,
                     {cylinder, 30, 150, 2, 8, 180 / kPi},
                     0.005});
    // Radius 3 at the location, opening by 20 degrees along the axis.
    const auto cone = [frame](double u, double v) {
        return frame.location + frame.axis * v +
               frame.Around(u) * (3 + v * std::tan(20 * kPi / 180));
    };
    cases.push_back({"right circular conical surface (194)",
                     BoxedSurface(frame, reference, {194, "194,1,3,3.,20.,5;", "00010000"}, cone,
                                  -40, 200, -4, 5),
                     194,
                     // Across u = 0, which form 1 puts at the reference:
                     // the face lies from 320 to 360 and from 0 to 200.
                     {cone, -40, 360, -4, 5, 180 / kPi},
                     0.005});
    // The whole sphere and the whole torus, poles and seams included: form 1
    // takes all of u and v, the face no boundary.
    const auto whole = [&](const char* name, std::int32_t type, const std::string& parameters,
                           std::function<Cxyz<double>(double, double)> position, double v0,
                           double v1) {
        std::vector<SIGESTestEntry> entries = frame.Entries(reference);
        entries.push_back({type, parameters, "00010000", 0, 0, 1});
        entries.push_back({144, "144,7,0,0,0;"});
        cases.push_back(
            {name, entries, type, {position, 0, 360, v0, v1, 180 / kPi, 180 / kPi}, 0.005});
    };
    whole(
        "spherical surface (196)", 196, "196,1,6.,3,5;",
        [frame](double u, double v) {
            const double b = v * kPi / 180;
            return frame.location + frame.Around(u) * (6 * std::cos(b)) +
                   frame.axis * (6 * std::sin(b));
        },
        -90, 90);
    // u round the tube from the outer equator towards the axis, v round the
    // axis.
    whole(
        "toroidal surface (198)", 198, "198,1,3,10.,3.,5;",
        [frame](double u, double v) {
            const double a = u * kPi / 180;
            return frame.location + frame.Around(v) * (10 + 3 * std::cos(a)) +
                   frame.axis * (3 * std::sin(a));
        },
        0, 360);
    return cases;
}

TEST(IGESSurfaceFormulas, EvaluatorsAndTessellationsFollowEachEntitysFormula)
{
    for (const SFormulaCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(c.entries, "\n", MillimetreGlobal())), kIGESLoaded);
        const CEntityKey key = LoadedKeysOfType(load, c.type).at(0);
        ExpectEvaluatorFollowsFormula(*SurfaceEvaluator(load.log.database, key).Get(), c.direct,
                                      1e-9);
        ExpectTessellationOnFormula(
            load.log.database,
            TrimmedEvaluator(load.log.database, LoadedKeysOfType(load, 144).back()), c.direct,
            c.tolerance);
    }
}

}  // namespace
