#include "Tessellation/Triangulator/RegionTriangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/LoopImprinter.h"
#include "Tessellation/Triangulator/TrimCurveSampler.h"
#include "TriangulatorTestSupport.h"

namespace {

// A plane over [0, 10]² with a circle of radius 3 about (5, 5) imprinted at
// 0.01, its pieces ready for the region stage.
struct SHolePlane
{
    SHolePlane()
    {
        holder = db.SurfaceHolder(Plane(1), {0, 10}, {0, 10});
        surface = static_cast<EvaSurface*>(holder.Get());
        BuildTestGrid(grid, *surface, Steps(0, 10, 10), Steps(0, 10, 10));
        EvaFunctionPCurve circle(
            db.database, db.key, holder,
            [](double t) {
                return SParameterPair{5 + 3 * std::cos(t), 5 + 3 * std::sin(t)};
            },
            {0, 2 * kPi});
        const SSampledLoop loop = SampleLoop(circle, 0.01, true);
        LoopImprinter imprinter;
        LiveWorkUnit unit;
        TArray<TGridC> chains;
        pieces.emplace_back();
        const SImprintOutcome outcome = imprinter.Imprint(grid, *surface,
                                                          {.Points3D = loop.points,
                                                           .PointsUV = loop.uv,
                                                           .SnapTolerance = 0.01,
                                                           .Tolerance = 0.01},
                                                          pieces[0], chains, unit);
        EXPECT_FALSE(outcome.GaveUp);
    }

    STriangulatorDatabase db;
    CEvaluatorHolder holder;
    EvaSurface* surface = nullptr;
    PSMesh grid;
    TArray<TArray<LoopPiece>> pieces;
};

// The grid mesh of a plane 1 mm square over the unit box, cells by cells.
struct SPlaneGrid
{
    explicit SPlaneGrid(int cells)
    {
        holder = db.SurfaceHolder(Plane(1));
        BuildTestGrid(grid, *static_cast<EvaSurface*>(holder.Get()), Steps(0, 1, cells),
                      Steps(0, 1, cells));
    }

    STriangulatorDatabase db;
    CEvaluatorHolder holder;
    PSMesh grid;
};

// The stage's steps from the trim edges on, as Run takes them but without
// dropping unused vertices; whether it gave up.
bool TriangulateEveryRegion(PSMesh& grid, const TArray<TArray<LoopPiece>>& loops, PSMesh& trimmed,
                            TArray<LoopPiece>& trimEdges)
{
    RegionTriangulator stage;
    stage.Prepare(grid, 0.01, trimmed);
    stage.BuildTrimEdges(loops, trimEdges);
    LiveWorkUnit unit;
    stage.TriangulateRegions(trimEdges, unit);
    return stage.Abandoned;
}

TEST(RegionTriangulator, EveryTrimEdgeBecomesOneLinkedMeshEdge)
{
    SHolePlane plane;
    PSMesh trimmed;
    TArray<LoopPiece> trimEdges;
    RegionTriangulator stage;
    LiveWorkUnit unit;
    bool gaveUp = true;
    stage.Run(plane.grid, plane.pieces, 0.01, trimmed, trimEdges, gaveUp, unit);
    ASSERT_FALSE(gaveUp);
    EXPECT_EQ(MeshFault(trimmed), "");
    std::size_t linked = 0;
    for (std::size_t t = 0; t < trimEdges.size(); ++t) {
        const LoopPiece& trim = trimEdges[t];
        if (trim.useCount == 0)
            continue;
        ASSERT_GE(trim.meshEdge, 0) << t;
        const PSEdge& e = trimmed.Edges[static_cast<std::size_t>(trim.meshEdge)];
        EXPECT_EQ(e.TrimEdge, static_cast<std::int64_t>(t));
        EXPECT_EQ(RegionTriangulator::PairOf(e.Vertices[0], e.Vertices[1]),
                  RegionTriangulator::PairOf(trim.startVertex, trim.endVertex));
        ++linked;
    }
    std::size_t named = 0;
    for (const PSEdge& e : trimmed.Edges)
        named += e.TrimEdge != kNoIndex;
    EXPECT_EQ(named, linked);
    // No vertex beyond the grid's is left on no triangle.
    std::vector<bool> used(trimmed.Vertices.size(), false);
    for (const PSTriangle& t : trimmed.Triangles)
        for (const std::int64_t v : t.Vertices)
            used[static_cast<std::size_t>(v)] = true;
    for (std::size_t v = plane.grid.Vertices.size(); v < used.size(); ++v)
        EXPECT_TRUE(used[v]) << v;
    // The triangles still cover the box exactly.
    double area = 0;
    for (const PSTriangle& t : trimmed.Triangles)
        area += trimmed.TwiceArea(t.Vertices[0], t.Vertices[1], t.Vertices[2]) / 2;
    EXPECT_NEAR(area, 100, 1e-9);
}

TEST(RegionTriangulator, TrimEdgesMergeByVertexPairAndSplitAlongGridEdges)
{
    SPlaneGrid plane(2);
    PSMesh& grid = plane.grid;
    const auto piece = [](std::int64_t a, std::int64_t b) {
        LoopPiece p;
        p.startVertex = a;
        p.endVertex = b;
        p.startIsVertex = p.endIsVertex = true;
        return p;
    };
    RegionTriangulator stage;
    PSMesh trimmed;
    stage.Prepare(grid, 0.01, trimmed);
    {
        SCOPED_TRACE("pairs in either direction, and a piece from a vertex to itself");
        TArray<TArray<LoopPiece>> loops(2);
        loops[0].push_back(piece(0, 4));
        loops[0].push_back(piece(4, 4));
        loops[1].push_back(piece(4, 0));
        loops[1].push_back(piece(0, 4));
        TArray<LoopPiece> trimEdges;
        stage.BuildTrimEdges(loops, trimEdges);
        ASSERT_EQ(trimEdges.size(), 2u);
        EXPECT_EQ(trimEdges[0].useCount, 3);
        EXPECT_TRUE(trimEdges[1].removed);
        EXPECT_EQ(trimEdges[1].useCount, 0);
    }
    {
        SCOPED_TRACE("another loop's vertex inside a trim edge along a grid edge");
        // Vertex 9 at (0.25, 0) on the grid edge from vertex 0 (0, 0) to 3 (0.5, 0).
        PSVertex between{0.25, 0, 0.25, 0, 0};
        const std::int64_t p = trimmed.FindOrAddVertex(between, 0.001);
        grid.Vertices.push_back(between);
        const std::int64_t g = 0;  // the first grid edge, 0-3 along v = 0
        ASSERT_EQ(grid.Edges[0].Vertices, (std::array<std::int64_t, 2>{0, 3}));
        LoopPiece along = piece(0, 3);
        along.alongEdge = true;
        along.edge = g;
        // Grid triangle 0 is (0, 3, 1): (0, 0), (0.5, 0), (0, 0.5).
        LoopPiece crossing = piece(p, 1);
        crossing.startIsVertex = false;
        crossing.startOnEdge = true;
        crossing.startEdge = g;
        crossing.triangle = grid.Edges[0].Triangles[0];
        TArray<TArray<LoopPiece>> loops(2);
        loops[0].push_back(along);
        loops[1].push_back(crossing);
        // A vertex at an end of the trim edge does not split it.
        LoopPiece atEnd = piece(3, 1);
        atEnd.startIsVertex = false;
        atEnd.startOnEdge = true;
        atEnd.startEdge = g;
        atEnd.triangle = crossing.triangle;
        loops[1].push_back(atEnd);
        PSMesh out;
        TArray<LoopPiece> trimEdges;
        const bool gaveUp = TriangulateEveryRegion(grid, loops, out, trimEdges);
        ASSERT_EQ(trimEdges.size(), 4u);
        EXPECT_EQ(trimEdges[0].endVertex, p);
        EXPECT_EQ(trimEdges[3].startVertex, p);
        EXPECT_EQ(trimEdges[3].endVertex, 3);
        EXPECT_TRUE(trimEdges[0].endOnEdge && trimEdges[3].startOnEdge);
        EXPECT_FALSE(gaveUp);
        EXPECT_EQ(MeshFault(out), "");
        for (const LoopPiece& t : trimEdges)
            EXPECT_GE(t.meshEdge, 0);
        grid.Vertices.pop_back();
    }
}

TEST(RegionTriangulator, AVertexOnTwoGridEdgesWallsThemOff)
{
    // Vertex 9 at (0.25, 0), which one trim edge puts on grid edge 0. A second
    // trim edge puts it on grid edge 1 too, or inside a triangle.
    struct SCase
    {
        const char* name;
        bool onEdge;
        std::set<std::int64_t> walls;
    };
    const SCase cases[] = {
        {"on another grid edge", true, {0, 1}},
        {"inside a triangle", false, {0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPlaneGrid plane(2);
        PSMesh& grid = plane.grid;
        grid.Vertices.push_back({0.25, 0, 0.25, 0, 0});
        const std::int64_t p = static_cast<std::int64_t>(grid.Vertices.size()) - 1;
        TArray<TArray<LoopPiece>> loops(1);
        LoopPiece& first = loops[0].emplace_back();
        first.startVertex = p;
        first.endVertex = 1;
        first.startOnEdge = true;
        first.startEdge = 0;
        first.endIsVertex = true;
        first.triangle = grid.Edges[0].Triangles[0];
        LoopPiece& second = loops[0].emplace_back();
        second.startVertex = 4;
        second.endVertex = p;
        second.startIsVertex = true;
        second.endOnEdge = c.onEdge;
        second.endEdge = c.onEdge ? 1 : kNoIndex;
        second.triangle = first.triangle;
        PSMesh trimmed;
        TArray<LoopPiece> trimEdges;
        TriangulateEveryRegion(grid, loops, trimmed, trimEdges);
        for (std::size_t e = 0; e < grid.Edges.size(); ++e)
            EXPECT_EQ(grid.Edges[e].Passable, c.walls.count(static_cast<std::int64_t>(e)) == 0)
                << e;
    }
}

TEST(RegionTriangulator, RegionPointsGoIntoTheTriangleOrOnTheSideTheyBelongTo)
{
    // Region 0 of a one-cell grid: (0, 0), (1, 0), (0, 1), its sides 0 on
    // v = 0, 1 the diagonal, 2 on u = 0.
    struct SCase
    {
        const char* name;
        std::vector<SParameterPair> points;  // inserted in order
        int side;                            // of the grid triangle they are put on; -1 inside
        bool otherEdge;                      // put on a grid edge not of the region
        std::size_t triangles;
        bool gaveUp;
    };
    const SCase cases[] = {
        // The second point lies on the side that the first one's triangles share.
        {"inside, then on a shared side", {{0.25, 0.25}, {0.1, 0.1}}, -1, false, 5, false},
        {"inside but on the region's border", {{0.5, 0}}, -1, false, 1, true},
        // Beyond the side in (u, v): the plane tests fail, the copy takes it.
        {"on side 0 of the copy, off it in (u, v)", {{1.5, 0}}, 0, false, 2, false},
        {"on a grid edge of another region", {{0, 0.5}}, 2, true, 2, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPlaneGrid plane(1);
        PSMesh& grid = plane.grid;
        ASSERT_EQ(grid.Triangles.size(), 2u);
        const PSTriangle& region = grid.Triangles[0];
        std::vector<std::int64_t> added;
        for (const SParameterPair& uv : c.points) {
            grid.Vertices.push_back({uv.u, uv.v, uv.u, uv.v, 0});
            added.push_back(static_cast<std::int64_t>(grid.Vertices.size()) - 1);
        }
        RegionTriangulator stage;
        PSMesh trimmed;
        stage.Prepare(grid, 0.01, trimmed);
        TArray<LoopPiece> trimEdges;
        RegionLists& lists = stage.Regions[0];
        if (c.side < 0) {
            LoopPiece& t = trimEdges.emplace_back();
            t.startVertex = added.size() > 1 ? added[0] : region.Vertices[0];
            t.endVertex = added.back();
            t.triangle = 0;
            lists.Pieces.push_back(0);
        } else {
            const std::int64_t g = c.otherEdge ? grid.Triangles[1].Edges[1]
                                               : region.Edges[static_cast<std::size_t>(c.side)];
            if (c.otherEdge) {
                ASSERT_EQ(std::find(region.Edges.begin(), region.Edges.end(), g),
                          region.Edges.end());
            }
            lists.ExtraPoints.push_back(added[0]);
            lists.ExtraPointEdges.push_back(g);
        }
        stage.InsertRegionPoints(trimEdges, 0);
        EXPECT_EQ(stage.Abandoned, c.gaveUp);
        EXPECT_EQ(trimmed.Triangles.size(), c.triangles);
        if (c.side >= 0) {
            // Both halves of the side keep its grid edge.
            const std::int64_t kept = region.Edges[static_cast<std::size_t>(c.side)];
            for (const PSTriangle& t : trimmed.Triangles) {
                EXPECT_NE(std::find(t.Vertices.begin(), t.Vertices.end(), added[0]),
                          t.Vertices.end());
                EXPECT_NE(std::find(t.SourceEdges.begin(), t.SourceEdges.end(), kept),
                          t.SourceEdges.end());
            }
        } else if (!c.gaveUp) {
            EXPECT_EQ(MeshFault(trimmed), "");
        }
    }
}

TEST(RegionTriangulator, GivesUpOnUnheldTrimEdgesAndStopsAtTheFirstFailingRegion)
{
    SPlaneGrid plane(2);
    PSMesh& grid = plane.grid;
    struct SCase
    {
        const char* name;
        PSVertex end;
        std::int64_t triangle;
        std::size_t triangles;  // of the trimmed mesh when the stage ends
    };
    const SCase cases[] = {
        // Every region is still triangulated; the check at the end gives up.
        {"a trim edge no grid triangle holds", {0.3, 0.1, 0.3, 0.1, 0}, -1, grid.Triangles.size()},
        // Region 0 gives up; no later region is started.
        {"a trim-edge end outside its region", {0.9, 0.9, 0.9, 0.9, 0}, 0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        grid.Vertices.push_back(c.end);
        LoopPiece piece;
        piece.startVertex = 0;
        piece.endVertex = static_cast<std::int64_t>(grid.Vertices.size()) - 1;
        piece.startIsVertex = true;
        piece.triangle = c.triangle;
        TArray<TArray<LoopPiece>> loops(1);
        loops[0].push_back(piece);
        RegionTriangulator stage;
        PSMesh trimmed;
        TArray<LoopPiece> trimEdges;
        LiveWorkUnit unit;
        bool gaveUp = false;
        stage.Run(grid, loops, 0.01, trimmed, trimEdges, gaveUp, unit);
        EXPECT_TRUE(gaveUp);
        EXPECT_EQ(trimmed.Triangles.size(), c.triangles);
        grid.Vertices.pop_back();
    }
}

// A vertex whose 3-D point is its (u, v) in the plane z = 0.
PSVertex Flat(double u, double v)
{
    return {u, v, u, v, 0};
}

using VertexPairs = std::set<RegionTriangulator::VertexPair>;

// A trimmed mesh made of counter-clockwise triangles, its edges made in the
// order of the triangles' sides, and a region stage over it whose one region
// holds the trim edges.
struct SRecoveryMesh
{
    SRecoveryMesh(const std::vector<PSVertex>& vertices,
                  const std::vector<std::array<std::int64_t, 3>>& triangles,
                  double tolerance = 0.01)
    {
        mesh.Vertices.assign(vertices.begin(), vertices.end());
        std::map<RegionTriangulator::VertexPair, std::int64_t> made;
        for (const auto& t : triangles) {
            std::array<std::int64_t, 3> e{};
            for (std::size_t k = 0; k < 3; ++k) {
                const auto key = RegionTriangulator::PairOf(t[k], t[(k + 1) % 3]);
                const auto [at, added] = made.emplace(key, kNoIndex);
                if (added)
                    at->second = mesh.AddEdge(t[k], t[(k + 1) % 3]);
                e[k] = at->second;
            }
            mesh.AddTriangle(t[0], t[1], t[2], e[0], e[1], e[2]);
        }
        stage.TrimmedMesh = &mesh;
        stage.Tolerance = tolerance;
        stage.Regions.resize(1);
    }

    std::int64_t Trim(std::int64_t a, std::int64_t b)
    {
        LoopPiece piece;
        piece.startVertex = a;
        piece.endVertex = b;
        piece.triangle = 0;
        trimEdges.push_back(piece);
        const auto t = static_cast<std::int64_t>(trimEdges.size()) - 1;
        stage.Regions[0].Pieces.push_back(t);
        return t;
    }

    std::int64_t EdgeOf(std::int64_t a, std::int64_t b) const
    {
        for (std::size_t e = 0; e < mesh.Edges.size(); ++e)
            if (RegionTriangulator::PairOf(mesh.Edges[e].Vertices[0], mesh.Edges[e].Vertices[1]) ==
                RegionTriangulator::PairOf(a, b))
                return static_cast<std::int64_t>(e);
        return kNoIndex;
    }

    // The vertex pairs of the live trim edges, each checked to be linked both
    // ways to an edge of its two vertices.
    VertexPairs LinkedTrimEdges() const
    {
        VertexPairs pairs;
        for (std::size_t t = 0; t < trimEdges.size(); ++t) {
            const LoopPiece& trim = trimEdges[t];
            if (trim.removed)
                continue;
            const auto pair = RegionTriangulator::PairOf(trim.startVertex, trim.endVertex);
            pairs.insert(pair);
            if (trim.meshEdge == kNoIndex) {
                ADD_FAILURE() << "trim edge " << t << " is not linked";
                continue;
            }
            const PSEdge& e = mesh.Edges[static_cast<std::size_t>(trim.meshEdge)];
            EXPECT_EQ(e.TrimEdge, static_cast<std::int64_t>(t));
            EXPECT_EQ(RegionTriangulator::PairOf(e.Vertices[0], e.Vertices[1]), pair);
        }
        return pairs;
    }

    PSMesh mesh;
    RegionTriangulator stage;
    TArray<LoopPiece> trimEdges;
};

TEST(RegionTriangulator, SplitAtCrossingCarriesTheTrimEdgeAcrossOneEdge)
{
    // The diamond S (0), x (1), y (2), T (3) of two triangles on the edge
    // x-y, with the trim edge from S to T; vertex 4 at (1, 0) on x-y.
    struct SCase
    {
        const char* name;
        double xv;         // v of x
        bool otherOnEdge;  // a trim edge from x to y is linked to x-y
        std::int64_t p;
        VertexPairs linked;
        std::size_t triangles;
    };
    const SCase cases[] = {
        {"inside the edge", -1, false, 4, {{0, 4}, {3, 4}}, 4},
        {"inside an edge another trim edge runs along",
         -1,
         true,
         4,
         {{0, 4}, {3, 4}, {1, 4}, {2, 4}},
         4},
        // The line S-T passes exactly through x: the crossing moves onto x.
        {"through an end of the edge", 0, false, 4, {{0, 1}, {1, 3}}, 2},
        // The crossing snapped onto T, an apex: the edge flips onto S-T.
        {"onto an apex of the edge", -1, false, 3, {{0, 3}}, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRecoveryMesh m({Flat(0, 0), Flat(1, c.xv), Flat(1, 1), Flat(2, 0), Flat(1, 1e-9)},
                        {{0, 1, 2}, {1, 3, 2}});
        std::int64_t t = m.Trim(0, 3);
        const std::int64_t e = m.EdgeOf(1, 2);
        if (c.otherOnEdge) {
            const std::int64_t other = m.Trim(1, 2);
            m.trimEdges[static_cast<std::size_t>(other)].meshEdge = e;
            m.mesh.Edges[static_cast<std::size_t>(e)].TrimEdge = other;
        }
        if (c.xv < 0)
            m.mesh.Vertices[4] = Flat(1, 0);
        m.stage.BuildTrimEdgeKeys(m.trimEdges);
        bool last = false;
        EXPECT_TRUE(m.stage.SplitAtCrossing(m.trimEdges, t, e, c.p, last));
        EXPECT_TRUE(last);  // T is the far apex of x-y
        EXPECT_EQ(m.LinkedTrimEdges(), c.linked);
        EXPECT_EQ(m.mesh.Triangles.size(), c.triangles);
        EXPECT_EQ(MeshFault(m.mesh), "");
    }
}

TEST(RegionTriangulator, RecoveryLinksByMatchingFlippingAndCuttingAtVertices)
{
    // The unit square 0 (0, 0), 1 (1, 0), 2 (1, 1), 3 (0, 1) split along 0-2;
    // the strip S (0), T (1), M (2) on S-T, A (3) above and B (4) below.
    const std::vector<PSVertex> square = {Flat(0, 0), Flat(1, 0), Flat(1, 1), Flat(0, 1)};
    const std::vector<PSVertex> strip = {Flat(0, 0), Flat(2, 0), Flat(1, 0), Flat(1, 1),
                                         Flat(1, -1)};
    struct SCase
    {
        const char* name;
        const std::vector<PSVertex>* vertices;
        std::vector<std::array<std::int64_t, 3>> triangles;
        std::pair<std::int64_t, std::int64_t> trim;
        VertexPairs linked;
    };
    const SCase cases[] = {
        {"already an edge", &square, {{0, 1, 2}, {0, 2, 3}}, {0, 2}, {{0, 2}}},
        {"one flip away", &square, {{0, 1, 2}, {0, 2, 3}}, {1, 3}, {{1, 3}}},
        // Edges M-A and M-B touch S-T at M; S-T is cut there, into S-M and M-T.
        {"through a vertex",
         &strip,
         {{0, 4, 2}, {0, 2, 3}, {2, 4, 1}, {2, 1, 3}},
         {0, 1},
         {{0, 2}, {1, 2}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRecoveryMesh m(*c.vertices, c.triangles);
        m.Trim(c.trim.first, c.trim.second);
        m.stage.BuildTrimEdgeKeys(m.trimEdges);
        m.stage.RecoverTrimEdges(m.trimEdges, 0, 0);
        EXPECT_FALSE(m.stage.Abandoned);
        EXPECT_EQ(m.LinkedTrimEdges(), c.linked);
        EXPECT_EQ(m.mesh.Vertices.size(), c.vertices->size());  // no vertex made
        EXPECT_EQ(m.mesh.Triangles.size(), c.triangles.size());
        EXPECT_EQ(MeshFault(m.mesh), "");
    }
}

TEST(RegionTriangulator, RerouteGoesThroughTheNearestCommonNeighbourWithinTolerance)
{
    // S (0) and T (1) are not joined; F (3) 0.005 below S-T and N (4) 0.001
    // above it are joined to both, F's edges first; B (2) and Y (5) far off.
    const std::vector<PSVertex> vertices = {Flat(0, 0),      Flat(2, 0),     Flat(1, -1),
                                            Flat(1, -0.005), Flat(1, 0.001), Flat(1, 1)};
    const std::vector<std::array<std::int64_t, 3>> triangles = {{0, 2, 3}, {2, 1, 3}, {0, 3, 4},
                                                                {3, 1, 4}, {0, 4, 5}, {4, 1, 5}};
    struct SCase
    {
        double tolerance;
        bool rerouted;
    };
    for (const SCase& c : {SCase{0.01, true}, SCase{0.0005, false}}) {
        SCOPED_TRACE(c.tolerance);
        SRecoveryMesh m(vertices, triangles, c.tolerance);
        const std::int64_t t = m.Trim(0, 1);
        m.stage.BuildTrimEdgeKeys(m.trimEdges);
        EXPECT_EQ(m.stage.RerouteThroughNeighbour(m.trimEdges, t, 0), c.rerouted);
        if (c.rerouted) {
            EXPECT_EQ(m.LinkedTrimEdges(), (VertexPairs{{0, 4}, {1, 4}}));
        } else {
            EXPECT_EQ(m.trimEdges.size(), 1u);
        }
    }
}

TEST(RegionTriangulator, ImproveAnglesFlipsOnlyForAStrictGainAndNeverALinkedEdge)
{
    // The unit square split along 0-2. As a kite in space, 0 and 2 five
    // apart and 1 and 3 one each side of the middle, the split along 1-3
    // has the larger smallest angle; as a square in space, neither is larger.
    const std::vector<PSVertex> kite = {
        {0, 0, -5, 0, 0}, {1, 0, 0, -1, 0}, {1, 1, 5, 0, 0}, {0, 1, 0, 1, 0}};
    const std::vector<PSVertex> square = {Flat(0, 0), Flat(1, 0), Flat(1, 1), Flat(0, 1)};
    struct SCase
    {
        const char* name;
        const std::vector<PSVertex>* vertices;
        bool linked;
        RegionTriangulator::VertexPair diagonal;
    };
    const SCase cases[] = {
        {"a kite", &kite, false, {1, 3}},
        {"a kite whose diagonal is a trim edge", &kite, true, {0, 2}},
        {"a square", &square, false, {0, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRecoveryMesh m(*c.vertices, {{0, 1, 2}, {0, 2, 3}});
        const std::int64_t diagonal = m.EdgeOf(0, 2);
        if (c.linked) {
            m.Trim(0, 2);
            m.stage.BuildTrimEdgeKeys(m.trimEdges);
            m.stage.RecoverTrimEdges(m.trimEdges, 0, 0);
        }
        m.stage.ImproveAngles(0);
        const PSEdge& e = m.mesh.Edges[static_cast<std::size_t>(diagonal)];
        EXPECT_EQ(RegionTriangulator::PairOf(e.Vertices[0], e.Vertices[1]), c.diagonal);
        EXPECT_EQ(MeshFault(m.mesh), "");
    }
}

TEST(RegionTriangulator, ImproveAnglesStopsAfterItsSweepsWithFlipsLeft)
{
    // A fan of slivers from just below the end of a nearly straight chain of
    // 600 points: each sweep undoes only a few of them, so the flips outlast
    // the sweeps.
    constexpr std::int64_t kChain = 600;
    std::vector<PSVertex> vertices = {Flat(0, -0.001)};
    for (std::int64_t i = 0; i <= kChain; ++i) {
        const double u = static_cast<double>(i) / kChain;
        vertices.push_back(Flat(u, 0.01 * std::sin(kPi * u)));
    }
    std::vector<std::array<std::int64_t, 3>> fan;
    for (std::int64_t i = 1; i <= kChain; ++i)
        fan.push_back({0, i + 1, i});
    SRecoveryMesh m(vertices, fan);
    ASSERT_EQ(MeshFault(m.mesh), "");
    const auto edgePairs = [&] {
        VertexPairs pairs;
        for (const PSEdge& e : m.mesh.Edges)
            pairs.insert(RegionTriangulator::PairOf(e.Vertices[0], e.Vertices[1]));
        return pairs;
    };
    m.stage.ImproveAngles(0);
    const VertexPairs afterFirst = edgePairs();
    // A run that ended because a sweep flipped nothing would flip nothing now.
    m.stage.ImproveAngles(0);
    EXPECT_NE(edgePairs(), afterFirst);
    EXPECT_EQ(MeshFault(m.mesh), "");
}

// Every sweep measuring every edge, flipping where the smallest angle grows.
void ImproveAnglesMeasuringEveryEdge(RegionTriangulator& stage)
{
    const PSMesh& mesh = *stage.TrimmedMesh;
    const auto at = [&](std::int64_t v) {
        const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(v)];
        return Cxyz<double>{p.X, p.Y, p.Z};
    };
    const auto smallest = [](const Cxyz<double>& x, const Cxyz<double>& y, const Cxyz<double>& z) {
        return std::min({CornerAngle(x, y, z), CornerAngle(y, z, x), CornerAngle(z, x, y)});
    };
    for (int sweep = 0; sweep < 99; ++sweep) {
        bool flipped = false;
        for (std::size_t e = 0; e < mesh.Edges.size(); ++e) {
            const PSEdge& edge = mesh.Edges[e];
            if (edge.Opposite[0] == kNoIndex || edge.Opposite[1] == kNoIndex)
                continue;
            const auto p = at(edge.Vertices[0]), q = at(edge.Vertices[1]);
            const auto a = at(edge.Opposite[0]), b = at(edge.Opposite[1]);
            if (std::min(smallest(p, a, b), smallest(q, a, b)) >
                    std::min(smallest(p, q, a), smallest(p, q, b)) &&
                !stage.TryFlip(static_cast<std::int64_t>(e)))
                flipped = true;
        }
        if (!flipped)
            break;
    }
}

TEST(RegionTriangulator, ImproveAnglesLeavesTheMeshThatMeasuringEveryEdgeLeaves)
{
    // Sweeps that skip the edges whose corners did not change must end in
    // the same triangles, vertex order and pairing included, as sweeps that
    // measure every edge: a fan of slivers that needs all the sweeps, and a
    // curved sheet that settles after a few.
    constexpr std::int64_t kChain = 600;
    std::vector<PSVertex> chain = {Flat(0, -0.001)};
    std::vector<std::array<std::int64_t, 3>> fan;
    for (std::int64_t i = 0; i <= kChain; ++i) {
        const double u = static_cast<double>(i) / kChain;
        chain.push_back(Flat(u, 0.01 * std::sin(kPi * u)));
        if (i > 0)
            fan.push_back({0, i + 1, i});
    }
    std::vector<PSVertex> sheet;
    std::vector<std::array<std::int64_t, 3>> cells;
    constexpr std::int64_t kSide = 12;
    for (std::int64_t j = 0; j <= kSide; ++j)
        for (std::int64_t i = 0; i <= kSide; ++i) {
            const double u = static_cast<double>(i) / kSide, v = static_cast<double>(j) / kSide;
            sheet.push_back({u, v, 3 * u, v * v + 0.3 * std::sin(7 * u), 0.5 * u * v});
            if (i > 0 && j > 0) {
                const std::int64_t a = (j - 1) * (kSide + 1) + i - 1, b = a + 1;
                const std::int64_t c = a + kSide + 1, d = c + 1;
                cells.push_back({a, b, d});
                cells.push_back({a, d, c});
            }
        }
    struct SCase
    {
        const char* name;
        const std::vector<PSVertex>* vertices;
        const std::vector<std::array<std::int64_t, 3>>* triangles;
    };
    for (const SCase& c :
         {SCase{"a fan of slivers", &chain, &fan}, SCase{"a curved sheet", &sheet, &cells}}) {
        SCOPED_TRACE(c.name);
        SRecoveryMesh skipping(*c.vertices, *c.triangles), measuring(*c.vertices, *c.triangles);
        skipping.stage.ImproveAngles(0);
        ImproveAnglesMeasuringEveryEdge(measuring.stage);
        ASSERT_EQ(skipping.mesh.Edges.size(), measuring.mesh.Edges.size());
        for (std::size_t e = 0; e < skipping.mesh.Edges.size(); ++e) {
            const PSEdge &x = skipping.mesh.Edges[e], &y = measuring.mesh.Edges[e];
            EXPECT_EQ(x.Vertices, y.Vertices) << e;
            EXPECT_EQ(x.Opposite, y.Opposite) << e;
            EXPECT_EQ(x.Triangles, y.Triangles) << e;
        }
        for (std::size_t t = 0; t < skipping.mesh.Triangles.size(); ++t) {
            EXPECT_EQ(skipping.mesh.Triangles[t].Vertices, measuring.mesh.Triangles[t].Vertices)
                << t;
            EXPECT_EQ(skipping.mesh.Triangles[t].Edges, measuring.mesh.Triangles[t].Edges) << t;
        }
        EXPECT_FALSE(skipping.stage.WorkCut);
    }
}

TEST(RegionTriangulator, RunningOutOfWorkStopsTheAnglesOrGivesUp)
{
    // The circle's regions with the whole budget and with too little for the
    // angle improvement: every trim edge is still linked.
    struct SCase
    {
        const char* name;
        std::int64_t angleWork, scanWork;
        bool cut, gaveUp;
    };
    const SCase cases[] = {
        {"no limit", -1, -1, false, false},
        {"ample work", 100000000, 100000000, false, false},
        {"too little for the angles", 50, -1, true, false},
    };
    std::vector<std::array<std::int64_t, 3>> unlimited;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHolePlane plane;
        PSMesh trimmed;
        TArray<LoopPiece> trimEdges;
        RegionTriangulator stage;
        stage.AngleWorkLeft = c.angleWork;
        stage.ScanWorkLeft = c.scanWork;
        LiveWorkUnit unit;
        bool gaveUp = false;
        stage.Run(plane.grid, plane.pieces, 0.01, trimmed, trimEdges, gaveUp, unit);
        EXPECT_EQ(stage.WorkCut, c.cut);
        EXPECT_EQ(gaveUp, c.gaveUp);
        if (c.gaveUp)
            continue;
        EXPECT_EQ(MeshFault(trimmed), "");
        for (const LoopPiece& t : trimEdges)
            EXPECT_TRUE(t.useCount == 0 || t.meshEdge >= 0);
        std::vector<std::array<std::int64_t, 3>> triangles;
        for (const PSTriangle& t : trimmed.Triangles)
            triangles.push_back(t.Vertices);
        if (c.angleWork < 0) {
            unlimited = triangles;
        } else if (!c.cut) {
            EXPECT_EQ(triangles, unlimited);
        }
    }
    // A trim edge across a strip of six triangles that no single flip makes,
    // which recovery finds by scanning the region's edges: with too little
    // scan work the stage gives up instead.
    for (const std::int64_t scans : {std::int64_t{-1}, std::int64_t{5}}) {
        SCOPED_TRACE(scans);
        std::vector<PSVertex> strip;
        for (int k = 0; k < 8; ++k)
            strip.push_back(Flat(k % 4, k / 4));
        std::vector<std::array<std::int64_t, 3>> triangles;
        for (std::int64_t k = 0; k < 3; ++k) {
            triangles.push_back({k, k + 1, k + 5});
            triangles.push_back({k, k + 5, k + 4});
        }
        SRecoveryMesh m(strip, triangles);
        m.Trim(0, 7);
        m.stage.BuildTrimEdgeKeys(m.trimEdges);
        m.stage.ScanWorkLeft = scans;
        m.stage.RecoverTrimEdges(m.trimEdges, 0, 0);
        EXPECT_EQ(m.stage.WorkCut, scans >= 0);
        EXPECT_EQ(m.stage.Abandoned, scans >= 0);
        EXPECT_EQ(MeshFault(m.mesh), "");
    }
}

TEST(RegionTriangulator, SplitAndReplaceKeepTheTrimEdgeListKeyedAndLinked)
{
    const std::vector<PSVertex> square = {Flat(0, 0), Flat(1, 0), Flat(1, 1), Flat(0, 1)};
    for (const bool along : {true, false}) {
        SCOPED_TRACE(along ? "a split along a grid edge" : "a split inside a grid triangle");
        SRecoveryMesh m(square, {{0, 1, 2}, {0, 2, 3}});
        const std::int64_t t = m.Trim(0, 1);
        LoopPiece& trim = m.trimEdges[0];
        trim.alongEdge = along;
        trim.edge = 7;
        trim.useCount = 2;
        trim.startIsVertex = trim.endIsVertex = true;
        const std::int64_t n = m.stage.SplitTrimEdge(m.trimEdges, t, 2);
        const LoopPiece& a = m.trimEdges[static_cast<std::size_t>(t)];
        const LoopPiece& b = m.trimEdges[static_cast<std::size_t>(n)];
        EXPECT_EQ(a.startVertex, 0);
        EXPECT_EQ(a.endVertex, 2);
        EXPECT_EQ(b.startVertex, 2);
        EXPECT_EQ(b.endVertex, 1);
        EXPECT_EQ(a.useCount, 2);
        EXPECT_EQ(b.useCount, 2);
        EXPECT_TRUE(a.startIsVertex && b.endIsVertex);
        EXPECT_EQ(a.endOnEdge, along);
        EXPECT_EQ(b.startOnEdge, along);
        EXPECT_EQ(a.endEdge, along ? 7 : kNoIndex);
        EXPECT_EQ(b.startEdge, along ? 7 : kNoIndex);
        EXPECT_FALSE(a.endIsVertex || b.startIsVertex);
        EXPECT_EQ(m.stage.Regions[0].Pieces.back(), n);
    }
    {
        SCOPED_TRACE("a replacement whose first half exists already");
        SRecoveryMesh m(square, {{0, 1, 2}, {0, 2, 3}});
        std::int64_t i = m.Trim(1, 3);
        const std::int64_t other = m.Trim(1, 0);
        m.stage.BuildTrimEdgeKeys(m.trimEdges);
        // At one of its own ends nothing happens.
        m.stage.ReplaceTrimEdge(m.trimEdges, i, 3, kNoIndex, kNoIndex);
        EXPECT_EQ(i, 0);
        EXPECT_EQ(m.trimEdges.size(), 2u);
        m.stage.ReplaceTrimEdge(m.trimEdges, i, 0, m.EdgeOf(0, 1), m.EdgeOf(0, 3));
        EXPECT_TRUE(m.trimEdges[0].removed);
        EXPECT_EQ(m.trimEdges[0].useCount, 0);
        EXPECT_EQ(m.trimEdges[static_cast<std::size_t>(other)].useCount, 2);
        EXPECT_EQ(i, 2);  // the half beyond vertex 0
        EXPECT_EQ(m.LinkedTrimEdges(), (VertexPairs{{0, 1}, {0, 3}}));
        EXPECT_EQ(m.stage.TrimEdgeKeys.count({1, 3}), 0u);
        EXPECT_EQ(m.stage.TrimEdgeKeys.at({0, 1}), other);
        EXPECT_EQ(m.stage.TrimEdgeKeys.at({0, 3}), i);
    }
}

}  // namespace
