#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"

// Faces on surfaces that close on themselves: trims across the seam and
// surfaces that come to a point.
namespace {

const double kPi = std::acos(-1.0);

// A cylinder of radius 10 and height 10 as a rational B-spline closed in u
// (a quadratic circle over knots 0 to 2 pi, quarter turns at the multiples
// of pi / 2), linear in v over [0, 1].
std::string ClosedCylinder()
{
    std::string text = "128,8,1,2,1,1,0,0,0,0,";
    for (const double k : {0., 0., 0., 1., 1., 2., 2., 3., 3., 4., 4., 4.})
        text += IGESReal(k * kPi / 2) + ",";
    text += "0.,0.,1.,1.,";
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 9; ++i)
            text += (i % 2 == 0 ? std::string("1.") : IGESReal(std::sqrt(0.5))) + ",";
    const double corners[9][2] = {{10, 0},    {10, 10}, {0, 10},   {-10, 10}, {-10, 0},
                                  {-10, -10}, {0, -10}, {10, -10}, {10, 0}};
    for (const double z : {0., 10.})
        for (const auto& c : corners)
            text += IGESReal(c[0]) + "," + IGESReal(c[1]) + "," + IGESReal(z) + ",";
    return text + "0.," + IGESReal(2 * kPi) + ",0.,1.;";
}

// A closed polyline in (u, v) through the corners, as a degree-1 B-spline.
std::string ParameterPolyline(const std::vector<std::pair<double, double>>& corners)
{
    const std::size_t n = corners.size();
    std::string text = "126," + std::to_string(n - 1) + ",1,0,0,1,0,0.,";
    for (std::size_t k = 0; k < n; ++k)
        text += IGESReal(static_cast<double>(k)) + ",";
    text += IGESReal(static_cast<double>(n - 1)) + ",";
    for (std::size_t k = 0; k < n; ++k)
        text += "1.,";
    for (const auto& [u, v] : corners)
        text += IGESReal(u) + "," + IGESReal(v) + ",0.,";
    return text + "0.," + IGESReal(static_cast<double>(n - 1)) + ",0.,0.,1.;";
}

TEST(IGESClosedSurface, ATrimAcrossTheSeamKeepsTheWholeBand)
{
    // u from -pi/2 to pi/2 crosses the seam at u = 0: half a turn of the
    // cylinder, v from 0.2 to 0.8 a height of 6.
    const double h = kPi / 2;
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(
                  {
                      {128, ClosedCylinder(), "00010000"},
                      {126, ParameterPolyline({{-h, .2}, {h, .2}, {h, .8}, {-h, .8}, {-h, .2}}),
                       "00010500"},
                      {142, "142,0,1,3,0,2;", "00010500"},
                      {144, "144,1,1,0,5;"},
                  },
                  "\n", MillimetreGlobal())),
              kIGESLoaded);
    const STriangulatedFace face = TriangulateFace(
        load.log.database, TrimmedEvaluator(load.log.database, LoadedKeysOfType(load, 144).at(0)));
    ASSERT_FALSE(face.failed);
    const double area = kPi * 10 * 6;
    EXPECT_NEAR(face.area, area, 0.005 * area);
    EXPECT_NEAR(face.low.y, -10, 0.01);
    EXPECT_NEAR(face.high.y, 10, 0.01);
    EXPECT_NEAR(face.high.x, 10, 0.01);
    EXPECT_GT(face.low.x, -0.01);
    EXPECT_TRUE(load.LinesWith("trimming curve leaves").empty());
}

TEST(IGESClosedSurface, ATrimLeavingAnOpenSurfaceIsAWarning)
{
    // The unit patch is open: the half of the square past u = 1 is lost,
    // and said so.
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(
                  {
                      {128, PatchParameters(0, 0, 1), "00010000"},
                      {126, ParameterPolyline({{.5, .2}, {1.5, .2}, {1.5, .8}, {.5, .8}, {.5, .2}}),
                       "00010500"},
                      {142, "142,0,1,3,0,2;", "00010500"},
                      {144, "144,1,1,0,5;"},
                  },
                  "\n", MillimetreGlobal())),
              kIGESLoaded);
    TrimmedEvaluator(load.log.database, LoadedKeysOfType(load, 144).at(0));
    EXPECT_EQ(
        load.LinesWith("Parameter record 7: trimming curve leaves the parameter range").size(), 1u);
}

}  // namespace

namespace {

// A cone from radius r at z = 0 to radius R at z = H as a line turned a full
// turn about Z (120), and two faces on it bounded by model-space curves only:
// one by the seam down, the circle round the tip, the seam up and the circle
// round the top (directory 19), one by the top circle outside and the tip
// circle inside (directory 25).
std::vector<SIGESTestEntry> ConeEntries(double r, double R, double H)
{
    const std::string tip = IGESReal(r);
    const std::string top = IGESReal(R) + ",0.," + IGESReal(H);
    return {
        {110, "110,0.,0.,0.,0.,0.,1.;", "00010000"},
        {110, "110," + tip + ",0.,0.," + top + ";", "00010000"},
        {120, "120,1,3,0.," + IGESReal(2 * kPi) + ";", "00010000"},
        {110, "110," + top + "," + tip + ",0.,0.;", "00010000"},
        {100, "100,0.,0.,0.," + tip + ",0.," + tip + ",0.;", "00010000"},
        {110, "110," + tip + ",0.,0.," + top + ";", "00010000"},
        {100, "100," + IGESReal(H) + ",0.,0.," + IGESReal(R) + ",0.," + IGESReal(R) + ",0.;",
         "00010000"},
        {102, "102,4,7,9,11,13;", "00010000"},
        {142, "142,0,5,0,15,1;", "00010500"},
        {144, "144,5,1,0,17;"},
        {142, "142,0,5,0,13,1;", "00010500"},
        {142, "142,0,5,0,9,1;", "00010500"},
        {144, "144,5,1,1,21,23;"},
    };
}

struct SMeshFigures
{
    double area = 0;
    std::size_t nonManifoldEdges = 0;
    double nearestToAxis = 1e300;  // of the inside triangles' corners
};

// The distance of a point from the z axis.
double FromZAxis(const Cxyz<double>& p)
{
    return std::hypot(p.x, p.y);
}

SMeshFigures MeshFigures(const PSMesh& mesh,
                         const std::function<double(const Cxyz<double>&)>& fromAxis = FromZAxis)
{
    SMeshFigures figures;
    std::map<std::pair<std::int64_t, std::int64_t>, int> uses;
    ForEachInsideTriangle(mesh, [&](const PSTriangle& t, const std::array<Cxyz<double>, 3>& p) {
        for (std::size_t k = 0; k < 3; ++k) {
            figures.nearestToAxis = std::min(figures.nearestToAxis, fromAxis(p[k]));
            const std::int64_t a = t.Vertices[k], b = t.Vertices[(k + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
        figures.area += Length(Cross(p[1] - p[0], p[2] - p[0])) / 2;
    });
    for (const auto& [edge, count] : uses)
        if (count > 2)
            ++figures.nonManifoldEdges;
    return figures;
}

// The figures of the face's mesh at each tolerance from 0.1 to 0.0001 mm, in
// that order, handed to check with the tolerance.
void ForEachTolerance(SIGESLoadFixture& load, CEntityKey key,
                      const std::function<void(double, const SMeshFigures&)>& check,
                      const std::function<double(const Cxyz<double>&)>& fromAxis = FromZAxis)
{
    for (const double tolerance : {0.1, 0.01, 0.001, 0.0001}) {
        SCOPED_TRACE(tolerance);
        Triangulator triangulator;
        ASSERT_TRUE(TriangulateFaceMesh(triangulator, load.log.database,
                                        TrimmedEvaluator(load.log.database, key), tolerance));
        check(tolerance, MeshFigures(triangulator.ResultMesh(), fromAxis));
    }
}

TEST(IGESClosedSurface, AConeTipIsCoveredAndItsAreaConverges)
{
    const double r = 0.034;
    struct Case
    {
        double R, H;
        std::size_t face;
    };
    for (const Case c : {Case{10, 10, 0}, Case{2, 24, 0}, Case{2, 24, 1}}) {
        SCOPED_TRACE(c.R);
        SCOPED_TRACE(c.face);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(ConeEntries(r, c.R, c.H), "\n", MillimetreGlobal())),
                  kIGESLoaded);
        const CEntityKey key = LoadedKeysOfType(load, 144).at(c.face);
        const double area = kPi * (c.R + r) * std::hypot(c.R - r, c.H);
        double previous = 0;
        ForEachTolerance(load, key, [&](double tolerance, const SMeshFigures& figures) {
            EXPECT_EQ(figures.nonManifoldEdges, 0u);
            // The mesh reaches the circle round the tip: no hole there.
            EXPECT_LE(figures.nearestToAxis, r + tolerance);
            // Chords lie inside the cone: the area falls short by what the
            // tolerance allows, and comes closer as it shrinks.
            EXPECT_LE(figures.area, area + 1e-9);
            EXPECT_GE(figures.area, area * (1 - std::sqrt(tolerance) / 10));
            EXPECT_GE(figures.area, previous - 1e-9);
            previous = figures.area;
        });
    }
}

}  // namespace

namespace {

// A cone as a CAD system writes one: a line turned a full turn about Z (120)
// and a face bounded by model-space curves only, the tip 0.034 from the axis.
struct SConeShape
{
    const char* name;
    double phi;      // where the generatrix, and so the seam, lies about Z
    bool fromTop;    // the generatrix runs from the wide end to the tip
    bool axisDown;   // the axis line points down Z: u turns clockwise
    bool reversed;   // the loop is walked the other way
    bool tipCircle;  // the loop passes round the tip by its circle
    bool tipAtTop;   // the tip at z = H, the wide end at z = 0
};

// A circle about Z at height z from the angle phi, turning counter-clockwise
// seen from +Z, or clockwise: then a 124 turns it half a turn about X.
void AddCircle(std::vector<SIGESTestEntry>& entries, double radius, double z, double phi,
               bool clockwise)
{
    const double side = clockwise ? -1 : 1;
    const std::string start =
        IGESReal(radius * std::cos(phi)) + "," + IGESReal(side * radius * std::sin(phi));
    std::int32_t matrix = 0;
    if (clockwise) {
        entries.push_back({124, "124,1.,0.,0.,0.,0.,-1.,0.,0.,0.,0.,-1.,0.;", "00010000"});
        matrix = static_cast<std::int32_t>(2 * entries.size() - 1);
    }
    entries.push_back({100, "100," + IGESReal(side * z) + ",0.,0.," + start + "," + start + ";",
                       "00010000", 0, matrix});
}

// The entries of the shape, its face the last.
std::vector<SIGESTestEntry> ConeShapeEntries(const SConeShape& shape, double r, double R, double H)
{
    const double zTip = shape.tipAtTop ? H : 0, zWide = shape.tipAtTop ? 0 : H;
    const auto at = [&](double radius, double z) {
        return IGESReal(radius * std::cos(shape.phi)) + "," +
               IGESReal(radius * std::sin(shape.phi)) + "," + IGESReal(z);
    };
    const std::string tip = at(r, zTip), wide = at(R, zWide);
    const auto line = [](const std::string& from, const std::string& to) {
        return SIGESTestEntry{110, "110," + from + "," + to + ";", "00010000"};
    };
    std::vector<SIGESTestEntry> entries{
        {110, shape.axisDown ? "110,0.,0.,1.,0.,0.,0.;" : "110,0.,0.,0.,0.,0.,1.;", "00010000"},
        shape.fromTop ? line(wide, tip) : line(tip, wide),
        {120, "120,1,3,0.," + IGESReal(2 * kPi) + ";", "00010000"},
    };
    // With u turning about the axis line: round the tip with u, up the seam,
    // back round the wide end, down the seam; reversed the other way.
    const bool uTurnsClockwise = shape.axisDown;
    std::string composite;
    std::size_t pieces = 0;
    const auto piece = [&](const auto& add) {
        add();
        composite += "," + std::to_string(2 * entries.size() - 1);
        ++pieces;
    };
    const auto tipCircle = [&](bool withU) {
        if (shape.tipCircle)
            piece([&] { AddCircle(entries, r, zTip, shape.phi, withU == uTurnsClockwise); });
    };
    if (!shape.reversed)
        tipCircle(true);
    piece([&] { entries.push_back(line(tip, wide)); });
    piece([&] { AddCircle(entries, R, zWide, shape.phi, shape.reversed == uTurnsClockwise); });
    piece([&] { entries.push_back(line(wide, tip)); });
    if (shape.reversed)
        tipCircle(false);
    entries.push_back({102, "102," + std::to_string(pieces) + composite + ";", "00010000"});
    const std::string curve = std::to_string(2 * entries.size() - 1);
    entries.push_back({142, "142,0,5,0," + curve + ",1;", "00010500"});
    entries.push_back({144, "144,5,1,0," + std::to_string(2 * entries.size() - 1) + ";"});
    return entries;
}

TEST(IGESClosedSurface, AConeTipBoundedInModelSpaceIsWholeAtEveryTolerance)
{
    const double r = 0.034, R = 5, H = 8.33;
    const double area = kPi * (R + r) * std::hypot(R - r, H);  // 153.4
    // Those without the tip circle lost the whole face at the finer
    // tolerances: a point of the wide circle landed an ulp inside the side
    // of the parameter box, and the loop along the sides enclosed nothing.
    const SConeShape shapes[] = {
        {"the seam and the wide circle only", 1, false, false, false, false, false},
        {"the same, the generatrix and the axis reversed", 1, true, true, false, false, false},
        {"round the tip, the loop reversed", 1, false, false, true, true, false},
        {"the tip at the top", 2.5, false, false, false, false, true},
        {"round the tip at the top, clockwise", 4, true, true, true, true, true},
    };
    for (const SConeShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(ConeShapeEntries(shape, r, R, H), "\n", MillimetreGlobal())),
                  kIGESLoaded);
        const CEntityKey key = LoadedKeysOfType(load, 144).at(0);
        ForEachTolerance(load, key, [&](double tolerance, const SMeshFigures& figures) {
            EXPECT_EQ(figures.nonManifoldEdges, 0u);
            EXPECT_LE(figures.nearestToAxis, r + tolerance);
            EXPECT_LE(figures.area, area + 1e-9);
            EXPECT_GE(figures.area, area * (1 - std::sqrt(tolerance) / 10));
        });
    }
}

}  // namespace

namespace {

// A cone of radius r at its tip and R at its wide end, H apart, on an axis
// tilted 30 degrees about X and moved off the origin: a line turned a full
// turn about a line (120), and a face bounded in model space only (PREF 2,
// no parameter-space curve) by three B-splines (126): a line from the tip
// point at one angle to the wide end at another, the wide circle from there,
// and the same line back. Angles are about the axis in the cone's own frame;
// the surface's seam lies where its generatrix does.
struct STiltedCone
{
    double generatrixAngle = 0, tipAngle = 0, seamAngle = 0;

    static constexpr double r = 0.034, R = 5, H = 8.33;
    static constexpr double kTilt = 0.5235987755982988;  // 30 degrees

    Cxyz<double> Place(const Cxyz<double>& p) const
    {
        const double c = std::cos(kTilt), s = std::sin(kTilt);
        return {p.x + 3, c * p.y - s * p.z - 2, s * p.y + c * p.z + 1};
    }
    static Cxyz<double> At(double radius, double angle, double z)
    {
        return {radius * std::cos(angle), radius * std::sin(angle), z};
    }
    std::string Point(const Cxyz<double>& p) const
    {
        const Cxyz<double> q = Place(p);
        return IGESReal(q.x) + "," + IGESReal(q.y) + "," + IGESReal(q.z);
    }
    std::string Line(const Cxyz<double>& a, const Cxyz<double>& b) const
    {
        return "110," + Point(a) + "," + Point(b) + ";";
    }
    std::string SplineLine(const Cxyz<double>& a, const Cxyz<double>& b) const
    {
        return "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.," + Point(a) + "," + Point(b) +
               ",0.,1.,0.,0.,0.;";
    }
    // The wide circle as four rational quarters from the seam's angle on.
    std::string WideCircle() const
    {
        const double w = std::sqrt(0.5);
        std::string weights, points;
        for (int k = 0; k <= 8; ++k) {
            weights += (k % 2 ? IGESReal(w) : std::string("1.")) + ",";
            points += Point(At(k % 2 ? R / w : R, seamAngle + k * kPi / 4, H)) + ",";
        }
        return "126,8,2,1,1,0,0,0.,0.,0.,.25,.25,.5,.5,.75,.75,1.,1.,1.," + weights + points +
               "0.,1.,0.,0.,1.;";
    }
    std::vector<SIGESTestEntry> Entries() const
    {
        const Cxyz<double> tip = At(r, tipAngle, 0), wide = At(R, seamAngle, H);
        return {
            {110, Line({0, 0, 0}, {0, 0, 1}), "00010000"},
            {110, Line(At(r, generatrixAngle, 0), At(R, generatrixAngle, H)), "00010000"},
            {120, "120,1,3,0.," + IGESReal(2 * kPi) + ";", "00010000"},
            {126, SplineLine(tip, wide), "00010000"},
            {126, WideCircle(), "00010000"},
            {126, SplineLine(wide, tip), "00010000"},
            {102, "102,3,7,9,11;", "00010000"},
            {142, "142,0,5,0,13,2;", "00010500"},
            {144, "144,5,1,0,15;"},
        };
    }
    static double Slant() { return std::hypot(R - r, H); }
    static double Area() { return kPi * (R + r) * Slant(); }
    double DistanceFromAxis(const Cxyz<double>& p) const
    {
        const Cxyz<double> origin = Place({0, 0, 0});
        const Cxyz<double> along = Place({0, 0, 1}) - origin;
        return Length(Cross(p - origin, along)) / Length(along);
    }
};

// A line from the tip at one angle to the wide end at another lies inside
// the cone, 0.068 mm at most where it passes the axis, and its nearest
// points on the surface jump half a turn there; the line runs there and
// back, so that in (u, v) it bounds nothing and the face is the whole cone.
TEST(IGESClosedSurface, ATiltedConeBoundedByALineToItsTipPointAndBackIsWhole)
{
    struct Case
    {
        const char* name;
        double generatrix, tip, seam;
    };
    const Case cases[] = {
        {"the line passes the axis, the loop's seam half a turn from the surface's", 0, 0, kPi},
        {"the line passes the axis, the loop's seam on the surface's", kPi, 0, kPi},
        {"the line on the cone half a turn from the surface's seam", 0, kPi, kPi},
        {"the line on the cone off the grid's lines", 0, 2, 2},
        {"the line inside the cone, off the grid's lines", 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const STiltedCone cone{c.generatrix, c.tip, c.seam};
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(cone.Entries(), "\n", MillimetreGlobal())), kIGESLoaded);
        EXPECT_TRUE(load.LinesWith("error").empty());
        const CEntityKey key = LoadedKeysOfType(load, 144).at(0);
        const auto fromAxis = [&](const Cxyz<double>& p) { return cone.DistanceFromAxis(p); };
        ForEachTolerance(
            load, key,
            [&](double tolerance, const SMeshFigures& figures) {
                EXPECT_EQ(figures.nonManifoldEdges, 0u);
                EXPECT_LE(figures.nearestToAxis, STiltedCone::r + tolerance)
                    << "the mesh reaches the tip";
                // A chord within the tolerance of a circle of radius rho cuts
                // off about 2 pi tolerance / 3 of its length, whatever rho;
                // half as much again for triangles that lie across the
                // circles.
                EXPECT_LE(figures.area, STiltedCone::Area() + 1e-9);
                EXPECT_GE(figures.area,
                          STiltedCone::Area() - kPi * tolerance * STiltedCone::Slant());
            },
            fromAxis);
    }
}

}  // namespace
