/*
 * Checks two operations of PSMesh: OffsetAlongNormals, which moves the vertices along consistently
 * oriented normals or leaves them all alone, and Analyse, which measures how far the facets are
 * from the surface and how much of the (u, v) box they cover. Most meshes come from GridBuilder by
 * way of Triangulated, which also marks the triangles as inside; one is built by hand so that its
 * normals cannot be oriented. Offsetting works in place, so the tests that compare positions copy
 * the vertices first.
 */
#include <functional>

#include <gtest/gtest.h>

#include "Tessellation/Triangulator/GridBuilder.h"
#include "Tessellation/Triangulator/PSMesh.h"
#include "TriangulatorTestSupport.h"

namespace {

// Compares exactly, since it has to recognise a help direction left as {}, not a small vector.
bool IsZero(const Cxyz<double>& v)
{
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// The grid stage's mesh of the surface at the tolerance, every triangle inside.
std::unique_ptr<PSMesh> Triangulated(EvaSurface& surface, double tolerance)
{
    auto mesh = std::make_unique<PSMesh>();
    GridBuilder builder;
    LiveWorkUnit unit;
    SGridCellAdjustment cells;
    cells.NewTessellationAdjustGridCellSizes = false;
    const SGridOutcome outcome =
        builder.Build(surface, GridRequest(tolerance, 1000, cells), *mesh, unit);
    EXPECT_FALSE(outcome.GaveUp);
    // No loops are trimmed here, so the marks that decide which triangles count are set by hand.
    for (PSTriangle& t : mesh->Triangles)
        t.Inside = kInsideTrimmed;
    return mesh;
}

// A patch of the sphere of radius 10 about the origin, away from its poles.
EvaFunctionSurface::Function SpherePatch()
{
    return [](double u, double v) {
        // For u and v from 0 to 1, a runs from 0 to 90 degrees and b from -30 to 30, so the poles
        // at b = +-90 degrees stay out of reach.
        const double a = u * kPi / 2, b = (v - 0.5) * kPi / 3;
        return Cxyz<double>{10 * std::cos(a) * std::cos(b), 10 * std::sin(a) * std::cos(b),
                            10 * std::sin(b)};
    };
}

TEST(PSMesh, OffsetMovesEveryVertexAlongTheOrientedNormal)
{
    STriangulatorDatabase db;
    auto surface = db.Surface(SpherePatch());
    surface->numericDerivatives = true;
    auto mesh = Triangulated(*surface, 0.01);
    ASSERT_TRUE(mesh->OffsetAlongNormals(*surface, false, {}, 1));
    // Radius 10 plus an offset of 1 gives 11. Inward normals would give 9, so this checks the
    // orientation as well as the distance.
    for (const PSVertex& p : mesh->Vertices)
        EXPECT_NEAR(std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z), 11, 1e-9);
}

TEST(PSMesh, OffsetAtAZeroNormalTakesOneNearBy)
{
    STriangulatorDatabase db;
    // The cone's apex at u = 0 has no normal.
    auto surface = db.Surface(Cone());
    surface->numericDerivatives = true;
    auto mesh = Triangulated(*surface, 0.1);
    std::vector<PSVertex> before(mesh->Vertices.begin(), mesh->Vertices.end());
    ASSERT_TRUE(mesh->OffsetAlongNormals(*surface, true, {0, 0, 1}, 0.5));
    for (std::size_t v = 0; v < before.size(); ++v) {
        const PSVertex& a = before[v];
        const PSVertex& b = mesh->Vertices[v];
        // The apex vertices are included: with a borrowed normal of unit length they too must move
        // by the full 0.5.
        EXPECT_NEAR(std::hypot(b.X - a.X, b.Y - a.Y, b.Z - a.Z), 0.5, 1e-9) << v;
        // The help direction is +z: every normal was turned up.
        EXPECT_GT(b.Z - a.Z, 0) << v;
    }
}

TEST(PSMesh, OffsetThatCannotOrientItsNormalsMovesNothing)
{
    STriangulatorDatabase db;
    // One triangle of a sphere of radius 10 whose corners' normals lie more
    // than a right angle apart, pair by pair: no triangle can seed them.
    const auto sphere = [](double u, double v) {
        return Cxyz<double>{10 * std::cos(u) * std::cos(v), 10 * std::sin(u) * std::cos(v),
                            10 * std::sin(v)};
    };
    const auto spread = [&](EvaSurface&) {
        auto mesh = std::make_unique<PSMesh>();
        // The normals at these corners are the radial directions. Their dot products are about
        // -0.30, -0.57 and -0.47, all negative, so each pair is more than 90 degrees apart.
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.87, 0.0}, {4.0, 0.5}}) {
            const Cxyz<double> p = sphere(u, v);
            mesh->Vertices.push_back({u, v, p.x, p.y, p.z});
        }
        mesh->AddTriangle(0, 1, 2, mesh->AddEdge(0, 1), mesh->AddEdge(1, 2), mesh->AddEdge(2, 0));
        mesh->Triangles[0].Inside = kInsideTrimmed;
        return mesh;
    };
    const auto grid = [](EvaSurface& surface) { return Triangulated(surface, 0.1); };
    struct SCase
    {
        const char* name;
        EvaFunctionSurface::Function f;
        std::function<std::unique_ptr<PSMesh>(EvaSurface&)> mesh;
        Cxyz<double> help;
    };
    // On the sphere patch, normals point below the horizontal for v < 0.5 and above it for v >
    // 0.5, so +z cannot orient them all. On the plane they are at right angles to +x, which gives
    // no sign at all.
    const SCase cases[] = {
        {"normals both along and against the help direction", SpherePatch(), grid, {0, 0, 1}},
        {"normals all perpendicular to it", Plane(), grid, {1, 0, 0}},
        {"no seed triangle", sphere, spread, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = db.Surface(c.f);
        surface->numericDerivatives = true;
        auto mesh = c.mesh(*surface);
        const std::vector<PSVertex> before(mesh->Vertices.begin(), mesh->Vertices.end());
        EXPECT_FALSE(mesh->OffsetAlongNormals(*surface, !IsZero(c.help), c.help, 1));
        // The comparison is exact because a failed offset must not have touched a single vertex,
        // not even to move it and back.
        for (std::size_t v = 0; v < before.size(); ++v) {
            EXPECT_EQ(mesh->Vertices[v].X, before[v].X);
            EXPECT_EQ(mesh->Vertices[v].Y, before[v].Y);
            EXPECT_EQ(mesh->Vertices[v].Z, before[v].Z);
        }
    }
}

TEST(PSMesh, AnalysisMeasuresTheInsideFacets)
{
    STriangulatorDatabase db;
    auto surface = db.Surface(Cylinder());
    auto mesh = Triangulated(*surface, 0.01);
    const PSMesh::SAnalysis all = mesh->Analyse(*surface, 0.01, false, false, 0);
    // Flat facets on a curved surface must deviate a little, so a deviation of 0 would mean that
    // nothing had been measured.
    EXPECT_LE(all.deviation, 0.01);
    EXPECT_GT(all.deviation, 0);
    EXPECT_EQ(all.beyond, 0);
    EXPECT_NEAR(all.parameterArea, 1, 1e-9);

    // Oriented: only the inside triangles count.
    for (std::size_t t = 0; t < mesh->Triangles.size(); ++t)
        mesh->Triangles[t].Inside = t % 2 ? kOutsideTrimmed : kInsideTrimmed;
    // Now the inside marks count. Leaving out alternate triangles lowers the covered area, and the
    // remaining ones cannot deviate more than the full set did.
    const PSMesh::SAnalysis half = mesh->Analyse(*surface, 0.01, true, false, 0);
    EXPECT_LT(half.parameterArea, 0.9);
    EXPECT_LE(half.deviation, all.deviation);

    // A mesh without triangles gives zeros, not the leftovers of a search that found nothing.
    PSMesh empty;
    const PSMesh::SAnalysis none = empty.Analyse(*surface, 0.01, false, false, 0);
    EXPECT_EQ(none.deviation, 0);
    EXPECT_EQ(none.beyond, 0);
}

}  // namespace
