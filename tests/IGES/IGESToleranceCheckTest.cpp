// The meshes of IGES faces against the exact surfaces, measured here and not
// by the triangulator: within the tolerance, or the run said it was not and
// by how much.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <sstream>
#include <string>
#include <vector>

#include "IGES/IGESBase.h"
#include "IGESExactSurfaces.h"
#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"
#include "Support/FaceTriangulation.h"
#include "Support/MeshDeviation.h"
#include "Templates/EntityHolder.h"

namespace {

struct SExactFace
{
    const char* name;
    std::vector<SIGESTestEntry> entries;
    std::function<double(const Cxyz<double>&)> distance;  // to the exact surface, mm
};

// Torus about z, radii major and minor.
double TorusDistance(const Cxyz<double>& p, double major, double minor)
{
    return std::abs(std::hypot(std::hypot(p.x, p.y) - major, p.z) - minor);
}

std::string Real(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    const std::string s = text.str();
    return s.find_first_of(".e") == std::string::npos ? s + "." : s;
}

TEST(IGESFaceMeshes, StayWithinTheToleranceOfTheExactSurfaceOrSaySo)
{
    const SExactFace faces[] = {
        {"a trimmed B-spline torus", TrimmedTorusEntries(60, 15),
         [](const Cxyz<double>& p) { return TorusDistance(p, 60, 15); }},
        {"a small B-spline torus", TrimmedTorusEntries(8, 3),
         [](const Cxyz<double>& p) { return TorusDistance(p, 8, 3); }},
        {"a B-spline patch trimmed by a circle", TrimmedCircleEntries(),
         [](const Cxyz<double>& p) { return std::abs(p.z); }},
    };
    for (const SExactFace& face : faces) {
        SCOPED_TRACE(face.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(face.entries, "\r\n", MillimetreGlobal())), kIGESLoaded);
        const CEntityKey key = LoadedKeysOfType(load, 144).at(0);
        for (const double tolerance : {0.01, 0.001}) {
            SCOPED_TRACE(tolerance);
            const std::size_t warnedBefore = load.LinesWith("is too large").size();
            Triangulator triangulator;
            ASSERT_TRUE(TriangulateFaceMesh(triangulator, load.log.database,
                                            TrimmedEvaluator(load.log.database, key), tolerance));
            const double deviation =
                SampledFacetDeviation(triangulator.ResultMesh(), face.distance, true);
            // The sampled points of a facet lie on it, not at the checker's
            // own points: a hair over the tolerance is the sampling's.
            constexpr double kFloatSlack = 1e-6;  // mm
            if (!triangulator.Approximate) {
                EXPECT_LE(deviation, tolerance + kFloatSlack);
                continue;
            }
            EXPECT_EQ(load.LinesWith("is too large").size(), warnedBefore + 1);
            EXPECT_LE(deviation, triangulator.KeptTolerance + kFloatSlack);
        }
    }
}

// A bicubic B-spline of 7 x 7 control points over 100 x 100 mm whose heights
// wave by some millimetres, with interior knots both ways.
std::string WavyPatchParameters()
{
    std::string text = "128,6,6,3,3,0,0,1,0,0,";
    for (int pass = 0; pass < 2; ++pass)
        text += "0.,0.,0.,0.,0.25,0.5,0.75,1.,1.,1.,1.,";
    for (int i = 0; i < 49; ++i)
        text += "1.,";
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            text += Real(i * 100.0 / 6) + "," + Real(j * 100.0 / 6) + "," +
                    Real(6 * std::sin(1.3 * i) * std::cos(0.9 * j) + 0.2 * i * j) + ",";
    return text + "0.,1.,0.,1.;";
}

// A planar cubic directrix from the origin, for the swept surfaces.
std::string WavyCurveParameters(double z)
{
    std::string text = "126,4,3,1,0,1,0,0.,0.,0.,0.,0.5,1.,1.,1.,1.,1.,1.,1.,1.,1.,";
    const double points[5][2] = {{0, 0}, {20, 30}, {40, -30}, {60, 10}, {80, 0}};
    for (const auto& p : points)
        text += Real(p[0]) + "," + Real(p[1]) + "," + Real(z) + ",";
    return text + "0.,1.,0.,0.,1.;";
}

struct SShape
{
    const char* name;  // for the test's own name
    std::string file;
};

void PrintTo(const SShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// The fixtures the reader's tests load and the shapes the tests generate,
// one of each surface kind the reader evaluates.
std::vector<SShape> Shapes()
{
    std::vector<SIGESTestEntry> trimmedWavy = TrimmedCircleEntries();
    trimmedWavy[0].parameters = WavyPatchParameters();
    const std::string mm = MillimetreGlobal();
    std::vector<SShape> shapes = {
        {"TrimmedRationalTorus", BuildIGES(TrimmedTorusEntries(60, 15), "\r\n", mm)},
        {"PatchTrimmedByCircle", BuildIGES(TrimmedCircleEntries(), "\r\n", mm)},
        {"WavyBicubicPatch", BuildIGES({{128, WavyPatchParameters()}}, "\r\n", mm)},
        {"WavyPatchTrimmedByCircle", BuildIGES(trimmedWavy, "\r\n", mm)},
        {"SkewRevolutionAboutTiltedAxis", BuildIGES({{110, "110,0.,0.,0.,3.,2.,10.;", "00010000"},
                                                     {110, "110,5.,0.,0.,20.,3.,30.;", "00010000"},
                                                     {120, "120,1,3,0.,6.283185307179586;"}},
                                                    "\r\n", mm)},
        {"TabulatedCylinderOverCubic",
         BuildIGES({{126, WavyCurveParameters(0), "00010000"}, {122, "122,1,10.,5.,40.;"}}, "\r\n",
                   mm)},
        {"RuledCubicToHalfCircle", BuildIGES({{126, WavyCurveParameters(0), "00010000"},
                                              {100, "100,30.,40.,0.,80.,0.,0.,0.;", "00010000"},
                                              {118, "118,1,3,0,0;"}},
                                             "\r\n", mm)},
        {"OffsetOfWavyPatch",
         BuildIGES({{128, WavyPatchParameters(), "00010000"}, {140, "140,0.,0.,1.,2.5,1;"}}, "\r\n",
                   mm)},
    };
    // The B-rep fixture loads no surface: its face fails by design.
    const std::filesystem::path data(KAVREL_TEST_DATA);
    const std::pair<const char*, const char*> fixtures[] = {
        {"TrimmedSurfaceFixture", "iges/trimmed-surface-lf.igs"},
        {"ExampleInsert", "../../examples/parts/insert.igs"}};
    for (const auto& [name, path] : fixtures)
        shapes.push_back({name, ReadTestFile(data / path)});
    return shapes;
}

// The inside triangles of a mesh filed by the cells of a uniform grid
// that their boxes touch, for the distance of a point to the nearest one.
class CTriangleGrid
{
public:
    explicit CTriangleGrid(const PSMesh& mesh)
    {
        ForEachInsideTriangle(mesh, [&](const PSTriangle&, const std::array<Cxyz<double>, 3>& t) {
            m_triangles.push_back(t);
            for (const Cxyz<double>& p : t) {
                m_low = {std::min(m_low.x, p.x), std::min(m_low.y, p.y), std::min(m_low.z, p.z)};
                m_high = {std::max(m_high.x, p.x), std::max(m_high.y, p.y),
                          std::max(m_high.z, p.z)};
            }
        });
        const Cxyz<double> size = m_high - m_low;
        // About one triangle a cell over the box's largest face.
        const double area = std::max({size.x * size.y, size.y * size.z, size.z * size.x, 1e-12});
        m_cell = std::max(std::sqrt(area / std::max<double>(1, m_triangles.size())), 1e-6);
        for (std::size_t i = 0; i < m_triangles.size(); ++i) {
            const auto& t = m_triangles[i];
            Cxyz<double> low = t[0], high = t[0];
            for (const Cxyz<double>& p : t) {
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
            ForEachCell(low, high, [&](std::int64_t cell) { m_cells[cell].push_back(i); });
        }
    }

    // The distance from p to the nearest triangle, or limit when none is
    // nearer than that.
    double Distance(const Cxyz<double>& p, double limit) const
    {
        double best = limit;
        const Cxyz<double> reach{limit, limit, limit};
        ForEachCell(p - reach, p + reach, [&](std::int64_t cell) {
            const auto found = m_cells.find(cell);
            if (found == m_cells.end())
                return;
            for (const std::size_t i : found->second) {
                const auto& t = m_triangles[i];
                best = std::min(best, PointTriangleDistance(p, t[0], t[1], t[2]));
            }
        });
        return best;
    }

private:
    template <class Visit>
    void ForEachCell(const Cxyz<double>& low, const Cxyz<double>& high, Visit visit) const
    {
        const auto index = [&](double value, double origin) {
            return static_cast<std::int64_t>(std::floor((value - origin) / m_cell));
        };
        constexpr std::int64_t kSide = 1 << 20;
        for (std::int64_t i = index(low.x, m_low.x); i <= index(high.x, m_low.x); ++i)
            for (std::int64_t j = index(low.y, m_low.y); j <= index(high.y, m_low.y); ++j)
                for (std::int64_t k = index(low.z, m_low.z); k <= index(high.z, m_low.z); ++k)
                    visit((i * kSide + j) * kSide + k);
    }

    static constexpr double kBig = std::numeric_limits<double>::max();
    std::vector<std::array<Cxyz<double>, 3>> m_triangles;
    Cxyz<double> m_low{kBig, kBig, kBig}, m_high{-kBig, -kBig, -kBig};
    double m_cell = 1;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

// The worst distances both ways between a mesh and its exact surface.
struct SDeviation
{
    double meshToSurface = 0;  // mm
    double surfaceToMesh = 0;  // mm
};

// Points spread over every inside triangle measured against the exact
// surface; where the surface has a parameterisation, its points at the
// same (u, v) measured against the mesh: against their own triangle first,
// and against every triangle when that one is not near enough.
SDeviation MeasureMesh(const PSMesh& mesh, const SExactSurface& exact, double tolerance)
{
    SDeviation worst;
    const CTriangleGrid grid(mesh);
    ForEachFacetSample(mesh, true, [&](const PSVertex* const(&v)[3], double a, double b) {
        const double c = 1 - a - b;
        const double u = c * v[0]->U + a * v[1]->U + b * v[2]->U;
        const double w = c * v[0]->V + a * v[1]->V + b * v[2]->V;
        const Cxyz<double> p = PointOf(*v[0]) * c + PointOf(*v[1]) * a + PointOf(*v[2]) * b;
        // A coarse start for the projection: the nearest of the corners'
        // parameters and the point's own.
        double su = u, sv = w;
        if (exact.parametric) {
            double nearest = Length(exact.parametric->position(u, w) - p);
            for (const PSVertex* corner : v) {
                const double d = Length(exact.parametric->position(corner->U, corner->V) - p);
                if (d < nearest) {
                    nearest = d;
                    su = corner->U;
                    sv = corner->V;
                }
            }
        }
        worst.meshToSurface = std::max(worst.meshToSurface, exact.distance(p, su, sv));
        if (!exact.parametric)
            return;
        const Cxyz<double> s = exact.parametric->position(u, w);
        double distance = PointTriangleDistance(s, PointOf(*v[0]), PointOf(*v[1]), PointOf(*v[2]));
        if (distance > tolerance)
            distance = grid.Distance(s, distance);
        worst.surfaceToMesh = std::max(worst.surfaceToMesh, distance);
    });
    return worst;
}

// The exact surface at a grid of parameters inside its trims, by the
// test's own loop test, against the whole mesh: a part of the face the
// mesh leaves out stands at limit. Points nearer the loops than a
// hundredth of the box are left out, as the mesh follows the loops only
// within the tolerance.
double TrimmedSurfaceToMesh(const PSMesh& mesh, const SDirectSurface& surface,
                            const STrimLoops& trims, double limit)
{
    constexpr int kSteps = 80;
    const CTriangleGrid grid(mesh);
    const double margin = 0.01 * std::max(surface.u1 - surface.u0, surface.v1 - surface.v0);
    double worst = 0;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            const double u = surface.u0 + (surface.u1 - surface.u0) * i / kSteps;
            const double v = surface.v0 + (surface.v1 - surface.v0) * j / kSteps;
            if (!InsideTrims(trims, u, v) || DistanceToTrims(trims, u, v) < margin)
                continue;
            worst = std::max(worst, grid.Distance(surface.position(u, v), limit));
        }
    return worst;
}

int DirectoryNumber(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CEntityBase> entity(&database, key);
    const auto* iges = dynamic_cast<const IGESBase*>(entity.Get());
    return iges ? iges->sequenceNumber : 0;
}

class IGESShapeMeshes : public testing::TestWithParam<SShape>
{
};

TEST_P(IGESShapeMeshes, KeepTheToleranceOfTheExactSurfacesOrSaySo)
{
    {
        const SShape& shape = GetParam();
        ASSERT_FALSE(shape.file.empty());
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(shape.file), kIGESLoaded);
        const CDirectIGESFile file(shape.file);
        const std::vector<CEntityKey> surfaces = TopLevelSurfaces(load);
        ASSERT_FALSE(surfaces.empty());
        for (const CEntityKey key : surfaces) {
            const int number = DirectoryNumber(load.log.database, key);
            SCOPED_TRACE("directory record " + std::to_string(number));
            const std::optional<SExactSurface> exact = ExactSurface(file, number);
            ASSERT_TRUE(exact.has_value());
            const int type = file.Find(number)->type;
            const bool trimmed = type == 144 || type == 143 || type == 510;
            for (const double tolerance : {0.01, 0.001}) {
                SCOPED_TRACE(tolerance);
                const std::size_t warnedBefore = load.LinesWith("is too large").size();
                Triangulator triangulator;
                ASSERT_TRUE(
                    trimmed
                        ? TriangulateFaceMesh(triangulator, load.log.database,
                                              TrimmedEvaluator(load.log.database, key), tolerance)
                        : TriangulateSurfaceMesh(
                              triangulator, SurfaceEvaluator(load.log.database, key), tolerance));
                const SDeviation deviation =
                    MeasureMesh(triangulator.ResultMesh(), *exact, tolerance);
                // A sampled point lies on its facet within rounding, and the
                // projection stops within a hair of the foot.
                constexpr double kSlack = 1e-6;  // mm
                double kept = tolerance;
                if (triangulator.Approximate) {
                    EXPECT_EQ(load.LinesWith("is too large").size(), warnedBefore + 1);
                    kept = triangulator.KeptTolerance > 0 ? triangulator.KeptTolerance
                                                          : std::numeric_limits<double>::max();
                }
                EXPECT_LE(deviation.meshToSurface, kept + kSlack);
                EXPECT_LE(deviation.surfaceToMesh, kept + kSlack);
                const std::optional<STrimLoops> trims = TrimLoops(file, number);
                if (exact->parametric && trims) {
                    EXPECT_LE(TrimmedSurfaceToMesh(triangulator.ResultMesh(), *exact->parametric,
                                                   *trims, 100 * tolerance),
                              kept + kSlack);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachShape, IGESShapeMeshes, testing::ValuesIn(Shapes()),
                         [](const testing::TestParamInfo<SShape>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
