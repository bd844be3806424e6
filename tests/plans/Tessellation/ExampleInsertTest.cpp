#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <vector>

#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESEntityTypes.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/DataExchange/ConvertPlans.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/TopEntityFixture.h"

// The example part that the README's main job machines: its IGES faces must
// all load and tessellate, and its STL must be the same part within the STL's
// chord error, since the gouge test of the main job measures against the STL.
namespace {
namespace P = TessellationParam;

constexpr std::int32_t kLoaderGeometry = 6806;
constexpr std::int32_t kTrimmedSurface = 144;
constexpr std::size_t kFaces = 27;
// What the generator promises of the STL: no point of it is farther than
// this from the exact faces.
constexpr double kSTLChordError = 0.002;  // mm
// The tessellation plan's tolerance, as the main job sets it.
constexpr double kTessellationTolerance = 0.002;  // mm
// Both meshes store float coordinates of values up to 60 mm.
constexpr double kFloatSlack = 1e-5;  // mm

const std::filesystem::path kParts =
    std::filesystem::path(KAVREL_TEST_DATA) / "../../examples/parts";

using STriangle = std::array<Cxyz<double>, 3>;

Cxyz<double> Widen(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

double Dot3(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Cxyz<double> Minus(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Area(const STriangle& t)
{
    const Cxyz<double> u = Minus(t[1], t[0]);
    const Cxyz<double> v = Minus(t[2], t[0]);
    const Cxyz<double> n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return 0.5 * std::sqrt(Dot3(n, n));
}

// The distance from p to the triangle: the nearest point lies in the face,
// on an edge or at a corner, found by the Voronoi regions of the corners and
// edges in turn.
double DistanceToTriangle(const Cxyz<double>& p, const STriangle& t)
{
    const Cxyz<double>& a = t[0];
    const Cxyz<double>& b = t[1];
    const Cxyz<double>& c = t[2];
    const auto at = [&](double v, double w) {
        const Cxyz<double> q{a.x + (b.x - a.x) * v + (c.x - a.x) * w,
                             a.y + (b.y - a.y) * v + (c.y - a.y) * w,
                             a.z + (b.z - a.z) * v + (c.z - a.z) * w};
        const Cxyz<double> d = Minus(p, q);
        return std::sqrt(Dot3(d, d));
    };
    const Cxyz<double> ab = Minus(b, a), ac = Minus(c, a), ap = Minus(p, a);
    const double d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return at(0, 0);
    const Cxyz<double> bp = Minus(p, b);
    const double d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return at(1, 0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return at(d1 / (d1 - d3), 0);
    const Cxyz<double> cp = Minus(p, c);
    const double d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return at(0, 1);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return at(0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return at(1 - w, w);
    }
    const double denominator = 1 / (va + vb + vc);
    return at(vb * denominator, vc * denominator);
}

// Triangles filed in a uniform grid of cubes by their boxes widened by the
// reach, so that a point's cube holds every triangle within the reach of it.
class CTriangleGrid
{
public:
    CTriangleGrid(const std::vector<STriangle>& triangles, double reach) : m_triangles(triangles)
    {
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            std::array<int, 3> low{}, high{};
            for (int axis = 0; axis < 3; ++axis) {
                double lo = std::numeric_limits<double>::max();
                double hi = -lo;
                for (const Cxyz<double>& p : triangles[i]) {
                    lo = std::min(lo, Coordinate(p, axis));
                    hi = std::max(hi, Coordinate(p, axis));
                }
                low[axis] = Cell(lo - reach);
                high[axis] = Cell(hi + reach);
            }
            for (int x = low[0]; x <= high[0]; ++x)
                for (int y = low[1]; y <= high[1]; ++y)
                    for (int z = low[2]; z <= high[2]; ++z)
                        m_cells[{x, y, z}].push_back(i);
        }
    }

    // Infinity when no triangle lies within the reach.
    double Distance(const Cxyz<double>& p) const
    {
        double nearest = std::numeric_limits<double>::infinity();
        const auto found = m_cells.find({Cell(p.x), Cell(p.y), Cell(p.z)});
        if (found == m_cells.end())
            return nearest;
        for (const std::size_t i : found->second)
            nearest = std::min(nearest, DistanceToTriangle(p, m_triangles[i]));
        return nearest;
    }

private:
    static constexpr double kCell = 2.0;  // mm
    static double Coordinate(const Cxyz<double>& p, int axis)
    {
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    }
    static int Cell(double v) { return static_cast<int>(std::floor(v / kCell)); }

    const std::vector<STriangle>& m_triangles;
    std::map<std::array<int, 3>, std::vector<std::size_t>> m_cells;
};

// The facets of triangulated areas, in their stored frame.
template <class T> void AppendTriangles(const T& area, std::vector<STriangle>& triangles)
{
    for (const FacetGroup& group : area.facetGroups)
        ForEachFacetTriangle(group.indexWords, area.vertices.size(),
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 triangles.push_back({Widen(area.vertices[a]),
                                                      Widen(area.vertices[b]),
                                                      Widen(area.vertices[c])});
                             });
}

// The triangles of a binary STL file, read directly: the reference the
// tessellation is measured against does not go through the code under test.
std::vector<STriangle> ReadBinarySTL(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::uint32_t count = 0;
    if (bytes.size() < 84)
        return {};
    std::memcpy(&count, bytes.data() + 80, 4);
    std::vector<STriangle> triangles;
    if (bytes.size() != 84 + 50 * static_cast<std::size_t>(count))
        return {};
    for (std::uint32_t i = 0; i < count; ++i) {
        float v[9];
        std::memcpy(v, bytes.data() + 84 + 50 * static_cast<std::size_t>(i) + 12, sizeof v);
        triangles.push_back({Cxyz<double>{v[0], v[1], v[2]}, Cxyz<double>{v[3], v[4], v[5]},
                             Cxyz<double>{v[6], v[7], v[8]}});
    }
    return triangles;
}

struct SBox
{
    Cxyz<double> low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    Cxyz<double> high{-low.x, -low.y, -low.z};
};

SBox BoxOf(const std::vector<STriangle>& triangles)
{
    SBox box;
    for (const STriangle& t : triangles)
        for (const Cxyz<double>& p : t) {
            box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y),
                       std::min(box.low.z, p.z)};
            box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y),
                        std::max(box.high.z, p.z)};
        }
    return box;
}

double TotalArea(const std::vector<STriangle>& triangles)
{
    double area = 0;
    for (const STriangle& t : triangles)
        area += Area(t);
    return area;
}

// The largest distance from the meshes' points (corners and centroids) to
// the other mesh.
double FarthestPoint(const std::vector<STriangle>& from, const CTriangleGrid& to)
{
    double farthest = 0;
    for (const STriangle& t : from) {
        const Cxyz<double> centroid{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3,
                                    (t[0].z + t[1].z + t[2].z) / 3};
        for (const Cxyz<double>& p : {t[0], t[1], t[2], centroid})
            farthest = std::max(farthest, to.Distance(p));
    }
    return farthest;
}

class ExampleInsertTest : public CTopEntityFixture
{
};

TEST_F(ExampleInsertTest, EveryIGESFaceLoadsAndTessellatesAsTheSTLPart)
{
    const CEntityKey loader = Loader(kParts / "insert.igs");
    const CEntityKey top = MakePlan(kTypeDetectTopSurfacesPlan, loader);
    const CEntityKey tessellation = MakePlan(kTypeSurfaceTessellationPlan, top);
    SetParameter(tessellation, P::Tolerance, "0.002");
    ASSERT_EQ(Run({loader, top, tessellation}), kPlanCompleted);
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{});
    EXPECT_EQ(Lines(kLogWarning), std::vector<std::string>{});

    EXPECT_EQ(Types(top, kLoaderGeometry), std::vector<std::int32_t>(kFaces, kTrimmedSurface));
    EXPECT_TRUE(Output(tessellation, P::BrokenSurfaces).empty());
    const std::vector<CEntityKey> surfaces = Output(tessellation, P::Tessellations);
    ASSERT_EQ(surfaces.size(), kFaces);
    std::vector<STriangle> tessellated;
    for (const CEntityKey key : surfaces) {
        CEntityHolderR<CTriangulatedSurface> surface(&Database(), key);
        const std::size_t before = tessellated.size();
        AppendTriangles(*surface, tessellated);
        EXPECT_GT(tessellated.size(), before) << "a face without facets";
    }

    const std::vector<STriangle> stl = ReadBinarySTL(kParts / "insert.stl");
    ASSERT_FALSE(stl.empty());
    // Same outline and height, same area: a missing or doubled face shows.
    const SBox box = BoxOf(tessellated);
    const SBox expected = BoxOf(stl);
    for (const auto& [got, want] : {std::pair{box.low, expected.low}, {box.high, expected.high}}) {
        EXPECT_NEAR(got.x, want.x, kTessellationTolerance);
        EXPECT_NEAR(got.y, want.y, kTessellationTolerance);
        EXPECT_NEAR(got.z, want.z, kTessellationTolerance + kSTLChordError);
    }
    EXPECT_NEAR(box.low.x, -60, kFloatSlack);
    EXPECT_NEAR(box.high.y, 40, kFloatSlack);
    EXPECT_NEAR(box.low.z, 0, kFloatSlack);
    EXPECT_NEAR(TotalArea(tessellated) / TotalArea(stl), 1, 1e-3);

    // Both ways: each lies within the other's and its own error of the exact
    // faces, so a face the other lacks, moved or misshapen, shows.
    constexpr double kApart = kSTLChordError + kTessellationTolerance + kFloatSlack;
    EXPECT_LE(FarthestPoint(tessellated, CTriangleGrid(stl, kApart)), kApart);
    EXPECT_LE(FarthestPoint(stl, CTriangleGrid(tessellated, kApart)), kApart);
}

TEST_F(ExampleInsertTest, TheHoleWallsAnswerWholeCylindersAtTheHoleCentres)
{
    const CEntityKey loader = Loader(kParts / "insert.igs");
    const CEntityKey top = MakePlan(kTypeDetectTopSurfacesPlan, loader);
    ASSERT_EQ(Run({loader, top}), kPlanCompleted);
    struct SWall
    {
        double x, y, diameter, low, high;
    };
    std::vector<SWall> whole;
    int partial = 0;
    for (CEntityKey key : Output(top, kLoaderGeometry)) {
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        std::unique_ptr<EvaBase> made = CreateGeometryEvaluator(Database(), key, noWorkPlane, 0,
                                                                false, noSurface, 1, noPlacement);
        auto* face = dynamic_cast<EvaTrimmedSurface*>(made.get());
        ASSERT_NE(face, nullptr);
        SAxisSegment axis{};
        double first = -1;
        double second = -1;
        bool straightIsU = false;
        bool exact = false;
        const std::int32_t kind =
            face->DetectCylinderOrCone(0.001, 0.001, true, axis, first, second, straightIsU, exact);
        const bool vertical = std::abs(axis.start.x - axis.end.x) < 1e-9 &&
                              std::abs(axis.start.y - axis.end.y) < 1e-9;
        if (kind == 1) {
            EXPECT_TRUE(vertical);
            EXPECT_NEAR(first, second, 1e-9);
            whole.push_back({axis.start.x, axis.start.y, first, std::min(axis.start.z, axis.end.z),
                             std::max(axis.start.z, axis.end.z)});
        } else if (kind == 3 && vertical) {
            EXPECT_NEAR(first, 2 * 8.0, 1e-9);
            ++partial;
        }
    }
    // The four holes alone, through from the bottom to the top; the pocket's
    // corner walls are quarter turns, and so are the fillets along its walls,
    // which their edges bound.
    ASSERT_EQ(whole.size(), 4u);
    std::ranges::sort(whole, [](const SWall& a, const SWall& b) {
        return std::pair{a.x, a.y} < std::pair{b.x, b.y};
    });
    const double centres[][2] = {{-50, -30}, {-50, 30}, {50, -30}, {50, 30}};
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(whole[i].x, centres[i][0], 1e-6);
        EXPECT_NEAR(whole[i].y, centres[i][1], 1e-6);
        EXPECT_NEAR(whole[i].diameter, 8, 1e-6);
        EXPECT_NEAR(whole[i].low, 0, 1e-3);
        EXPECT_GT(whole[i].high, 34);
    }
    EXPECT_EQ(partial, 4);
}

TEST_F(ExampleInsertTest, TheSTLPartLoadsThroughTheMeshReaders)
{
    const std::vector<STriangle> stl = ReadBinarySTL(kParts / "insert.stl");
    const CEntityKey loader = Loader(kParts / "insert.stl");
    ASSERT_EQ(Run({loader}), kPlanCompleted);
    EXPECT_EQ(Lines(kLogError), std::vector<std::string>{});
    std::vector<STriangle> loaded;
    for (const CEntityKey key : Output(loader, kLoaderGeometry)) {
        ASSERT_EQ(Database().GetEntityStore().GetEntityType(key),
                  kTypeTessStereoLithographySurface);
        CEntityHolderR<CTessRawSurface> mesh(&Database(), key);
        AppendTriangles(*mesh, loaded);
    }
    ASSERT_EQ(loaded.size(), stl.size());
    const SBox box = BoxOf(loaded);
    const SBox expected = BoxOf(stl);
    EXPECT_EQ(box.low.x, expected.low.x);
    EXPECT_EQ(box.high.z, expected.high.z);
    EXPECT_NEAR(TotalArea(loaded), TotalArea(stl), 1e-6 * TotalArea(stl));
}

TEST(ExampleInsertSTL, IsClosedAndFacesOutwards)
{
    // Each edge once each way: no gap, no flipped facet. The divergence
    // theorem then gives the solid's volume, positive when facets face out.
    const std::vector<STriangle> stl = ReadBinarySTL(kParts / "insert.stl");
    ASSERT_FALSE(stl.empty());
    using SPoint = std::array<double, 3>;
    std::map<std::pair<SPoint, SPoint>, int> edges;
    double volume = 0;
    for (const STriangle& t : stl) {
        for (int i = 0; i < 3; ++i) {
            const Cxyz<double>& a = t[static_cast<std::size_t>(i)];
            const Cxyz<double>& b = t[static_cast<std::size_t>((i + 1) % 3)];
            ++edges[{SPoint{a.x, a.y, a.z}, SPoint{b.x, b.y, b.z}}];
        }
        const Cxyz<double>& a = t[0];
        const Cxyz<double>& b = t[1];
        const Cxyz<double>& c = t[2];
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x)) /
                  6;
    }
    std::size_t unmatched = 0;
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            ++unmatched;
    }
    EXPECT_EQ(unmatched, 0u);
    // The block less the pocket and the holes, under a top of 34.8 to 39.3 mm.
    EXPECT_GT(volume, 120 * 80 * 34.0 - 60 * 40 * 20.0 - 4 * 3.1416 * 16 * 40);
    EXPECT_LT(volume, 120 * 80 * 39.4 - 60 * 40 * 14.0);
}
}  // namespace

// The convert p-curve plan over the tessellated faces gathers the boundary
// keys of every trimmed face behind them, in the faces' order.
TEST_F(ExampleInsertTest, TheTopCurvesAreTheBoundariesOfEveryFace)
{
    const CEntityKey loader = Loader(kParts / "insert.igs");
    const CEntityKey top = MakePlan(kTypeDetectTopSurfacesPlan, loader);
    const CEntityKey tessellation = MakePlan(kTypeSurfaceTessellationPlan, top);
    SetParameter(tessellation, P::Tolerance, "0.002");
    const CEntityKey curves = MakePlan(kTypeConvertPCurveToTopCurvePlan, tessellation);
    ASSERT_EQ(Run({loader, top, tessellation, curves}), kPlanCompleted);
    std::vector<CEntityKey> expected;
    for (const CEntityKey key : Output(tessellation, P::Tessellations)) {
        ASSERT_EQ(Database().GetEntityStore().GetEntityType(key), kTypeTriangulatedSurface);
        CEntityHolderR<CTriangulatedSurface> surface(&Database(), key);
        CEntityHolderR<IGESTrimmedParametricSurface> face(&Database(), surface->sourceKey);
        if (face->OuterBoundaryFlag != 0)
            expected.push_back(face->OuterBoundaryKey);
        for (const CEntityKey inner : face->InnerBoundaryKeys)
            expected.push_back(inner);
    }
    EXPECT_GE(expected.size(), kFaces);
    EXPECT_EQ(Output(curves, ConvertParam::Geometry), expected);
}
