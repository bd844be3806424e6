/*
 * Checks how a loop of sampled curve points is cut into pieces along the triangles and edges of a
 * grid mesh, and how those pieces join into chains of mesh vertices. Some tests run the whole of
 * Imprint on a curve through ImprintCurve; the others call Prepare and then one step, such as
 * Snap, TraceSegment or MergeAndEmitPieces, on points or pieces made by hand. Prepare comes first
 * in those, since it ties the imprinter to a mesh and sets its tolerances and jump limits. GaveUp
 * is state that a step leaves on the imprinter, so tests that expect opposite values use separate
 * imprinters. The last test compares FacetChecker's answers with a plain search over all facets.
 */
#include "Tessellation/Triangulator/LoopImprinter.h"

#include <gtest/gtest.h>

#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/TrimCurveSampler.h"
#include "TriangulatorTestSupport.h"

namespace {

// One loop imprinted into a test grid: its sampled points, the result and the
// flags.
struct SImprint
{
    // Imprint fills the pieces and chains directly, while the three flags are copied from the
    // outcome it returns. Vertex, edge and triangle indices in them refer to the mesh that was
    // imprinted, so they mean nothing without that mesh.
    TArray<LoopPiece> pieces;
    TArray<TGridC> chains;
    bool winds = false, onBox = false, gaveUp = false;
};

Cxyz<double> PointOf(const PSVertex& v)
{
    return {v.X, v.Y, v.Z};
}

// Samples the p-curve at the tolerance and imprints it, with its (u, v)
// points or without.
std::unique_ptr<SImprint> ImprintCurve(PSMesh& mesh, EvaSurface& surface, EvaPCurve& curve,
                                       double tolerance, bool withUV,
                                       TArray<Cxyz<double>>* sampled = nullptr)
{
    // The one tolerance drives the sampling here, and below both the snapping and the imprint
    // itself, so a test's bound on the result need consider a single number.
    const SSampledLoop loop = SampleLoop(curve, tolerance, withUV);
    auto run = std::make_unique<SImprint>();
    LoopImprinter imprinter;
    LiveWorkUnit unit;
    const SImprintOutcome outcome = imprinter.Imprint(mesh, surface,
                                                      {.Points3D = loop.points,
                                                       .PointsUV = loop.uv,
                                                       .SnapTolerance = tolerance,
                                                       .Tolerance = tolerance},
                                                      run->pieces, run->chains, unit);
    run->winds = outcome.Winds;
    run->onBox = outcome.OnBox;
    run->gaveUp = outcome.GaveUp;
    // The sampled loop is local to this call, so a caller that wants to measure against the very
    // points that were imprinted gets a copy.
    if (sampled)
        *sampled = loop.points;
    return run;
}

// Lists the mesh vertex indices of a chain in order. A closed chain repeats its first vertex at
// the end, so n pieces give n + 1 entries.
std::vector<std::int64_t> ChainVertices(const TGridC& chain)
{
    std::vector<std::int64_t> vertices;
    for (std::uint64_t k = 0; k < chain.count; ++k)
        vertices.push_back(static_cast<std::int64_t>(chain.GetGridVal(k).PointIndex()));
    return vertices;
}

TEST(LoopImprinter, JumpLimitsFollowTheRange)
{
    // Each row is a range and its limit. The limit is half the range at 1.2, but already 1.0 and
    // not 0.75 at 1.5; it is still 1.0 at 10, and at 20 it has grown to a tenth of the range.
    const double cases[][2] = {{1.2, 0.6}, {1.5, 1.0}, {10, 1.0}, {20, 2.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ImprintJumpLimit(c[0]), c[1]) << c[0];
}

TEST(LoopImprinter, CircleOnAPlaneBecomesOneClosedChainOfCellPieces)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Plane(1));
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    PSMesh mesh;
    BuildTestGrid(mesh, surface, Steps(0, 1, 10), Steps(0, 1, 10));
    // Counted before either pass. Both passes imprint into this one mesh, so the second meets the
    // vertices that the first one left there.
    const std::size_t gridVertices = mesh.Vertices.size();
    const std::size_t triangles = mesh.Triangles.size(), edges = mesh.Edges.size();
    for (const bool withUV : {true, false}) {
        SCOPED_TRACE(withUV ? "with (u, v) points" : "3-D points only");
        // The circle has radius 0.3 about (0.5, 0.5), so it stays inside the unit box and reaches
        // none of its sides; that is why winding and lying on the box are both ruled out below.
        EvaFunctionPCurve circle(
            db.database, db.key, holder,
            [](double t) {
                return SParameterPair{0.5 + 0.3 * std::cos(t), 0.5 + 0.3 * std::sin(t)};
            },
            {0, 2 * kPi});
        TArray<Cxyz<double>> points;
        const auto run = ImprintCurve(mesh, surface, circle, 0.01, withUV, &points);
        EXPECT_FALSE(run->gaveUp || run->winds || run->onBox);
        // Asserted, not just expected, because the next line reads chain 0.
        ASSERT_EQ(run->chains.size(), 1u);
        const std::vector<std::int64_t> chain = ChainVertices(run->chains[0]);
        EXPECT_EQ(chain.front(), chain.back());
        // Consecutive pieces share a vertex, and the closing vertex is listed twice, hence one
        // entry more than there are pieces.
        EXPECT_EQ(chain.size(), run->pieces.size() + 1);

        double length = 0;
        for (const LoopPiece& piece : run->pieces) {
            // A negative index would turn into a huge one in the cast below, so the test stops
            // here before it reads outside the vertex array.
            ASSERT_GE(piece.startVertex, 0);
            ASSERT_GE(piece.endVertex, 0);
            const PSVertex& a = mesh.Vertices[static_cast<std::size_t>(piece.startVertex)];
            const PSVertex& b = mesh.Vertices[static_cast<std::size_t>(piece.endVertex)];
            length += Length(PointOf(b) - PointOf(a));
            if (piece.alongEdge) {
                ASSERT_GE(piece.edge, 0);
                const PSEdge& e = mesh.Edges[static_cast<std::size_t>(piece.edge)];
                // The piece may run along the edge in either direction, so both vertex pairs are
                // put in ascending order before they are compared.
                EXPECT_EQ(std::minmax(piece.startVertex, piece.endVertex),
                          std::minmax(e.Vertices[0], e.Vertices[1]));
                continue;
            }
            // Both ends in the closed triangle, in (u, v).
            ASSERT_GE(piece.triangle, 0);
            const PSTriangle& t = mesh.Triangles[static_cast<std::size_t>(piece.triangle)];
            for (const PSVertex* end : {&a, &b})
                for (int k = 0; k < 3; ++k) {
                    const PSVertex& p = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
                    const PSVertex& q =
                        mesh.Vertices[static_cast<std::size_t>(t.Vertices[(k + 1) % 3])];
                    // Twice the signed area of p, q and the end point: positive when the point
                    // lies to the left of the side from p to q. With the triangle's corners
                    // counterclockwise in (u, v), a point inside gives three positive values and a
                    // point on a side gives zero there, which the small negative bound allows for
                    // rounding.
                    const double side = (q.U - p.U) * (end->V - p.V) - (q.V - p.V) * (end->U - p.U);
                    EXPECT_GE(side, -1e-12);
                }
        }
        // The samples already run from t = 0 to 2 pi, so the sum of the steps between neighbours
        // is the whole way round and no closing step is added.
        double perimeter = 0;
        for (std::size_t k = 1; k < points.size(); ++k)
            perimeter += Length(points[k] - points[k - 1]);
        // On a plane, cutting a straight segment at the cell borders does not change its length.
        // The pieces must therefore add up to the sampled polygon, apart from what snapping
        // shifts; a lost or doubled piece would show up here.
        EXPECT_NEAR(length, perimeter, 0.01);
        EXPECT_GT(mesh.Vertices.size(), gridVertices);
        // Imprinting adds vertices but leaves the triangles and edges to be split later: their
        // counts stay as they were in both passes.
        EXPECT_EQ(mesh.Triangles.size(), triangles);
        EXPECT_EQ(mesh.Edges.size(), edges);
        EXPECT_EQ(MeshFault(mesh), "");
    }
}

// Two loops that both touch the seam of a closed surface. The first ends one whole period away
// from where it began and winds; the second crosses the seam twice, comes back to its start and
// does not.
TEST(LoopImprinter, LoopAroundACylinderWindsOnceThroughTheSeam)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Cylinder());
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    struct SCase
    {
        const char* name;
        EvaFunctionPCurve::ParameterFunction uv;
        std::vector<double> breaks;
        std::size_t chains;
        bool winds;
    };
    const SCase cases[] = {
        {"once around",
         [](double t) {
             // The curve runs from u = 0 to u = 1 at constant v. The two ends are one point of the
             // cylinder, so the loop is closed in space although its ends differ in (u, v).
             return SParameterPair{t, 0.5};
         },
         {0, 0.25, 0.5, 0.75, 1},
         2,
         true},
        // A small circle about the seam, its (u, v) wrapped into the box.
        {"across the seam and back",
         [](double t) {
             // The wrapped u jumps between 0 and 1 where the cosine changes sign, at pi / 2 and 3
             // pi / 2. The breaks below enclose each jump in an interval 1e-9 wide, so on the
             // intervals between them the curve is continuous.
             const double u = 0.05 * std::cos(t);
             // At t = pi, u is -0.05 and becomes 0.95, the same point of the cylinder one period
             // on. At t = 0 it is 0.05 and stays.
             return SParameterPair{u < 0 ? 1 + u : u, 0.5 + 0.2 * std::sin(t)};
         },
         {0, kPi / 2, kPi / 2 + 1e-9, 3 * kPi / 2, 3 * kPi / 2 + 1e-9, 2 * kPi},
         3,
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        PSMesh mesh;
        BuildTestGrid(mesh, surface, Steps(0, 1, 32), Steps(0, 1, 4));
        // The cases mean something only if the grid recognised that u = 0 and u = 1 coincide.
        ASSERT_TRUE(mesh.ClosedInU);
        EvaFunctionPCurve curve(db.database, db.key, holder, c.uv, c.breaks);
        const auto run = ImprintCurve(mesh, surface, curve, 0.01, true);
        EXPECT_FALSE(run->gaveUp);
        EXPECT_EQ(run->winds, c.winds);
        EXPECT_EQ(run->chains.size(), c.chains);
        EXPECT_EQ(MeshFault(mesh), "");
    }
}

// Traces one segment from u = 0.05 to u = 0.95. Straight through the box it would be 0.9 long in
// u, through the seam 0.1, so the trace must leave at u = 0 and go on from u = 1.
TEST(LoopImprinter, SegmentAcrossTheSeamIsSplitThere)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Cylinder());
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    PSMesh mesh;
    BuildTestGrid(mesh, surface, Steps(0, 1, 20), Steps(0, 1, 2));
    LoopImprinter imprinter;
    imprinter.Prepare(mesh, &surface, 0.01, 0.01, false);
    // The range is 1 and the limit half of it. The step of 0.9 between the two end points is above
    // the limit, which is what makes it a crossing of the seam.
    ASSERT_DOUBLE_EQ(imprinter.UJumpLimit, 0.5);
    const auto owned = CheckerOver(mesh);
    const FacetChecker& checker = *owned;
    // Prepares a point for TraceSegment in the order the steps build on each other: the hit
    // supplies the facet, the exact (u, v) then replace what the hit left, and the point is
    // evaluated anew and snapped last.
    const auto located = [&](double u, double v) {
        LocatedPoint point;
        TakeFacetHit(point, checker.NearestInParameterSpace({u, v}));
        point.U = u;
        point.V = v;
        imprinter.Reevaluate(point);
        imprinter.Snap(point, true);
        return point;
    };
    TArray<LoopPiece> pieces;
    EXPECT_FALSE(
        imprinter.TraceSegment(checker, pieces, located(0.05, 0.3), located(0.95, 0.3), false));
    ASSERT_FALSE(pieces.empty());
    std::size_t atSeam = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const LoopPiece& p = pieces[k];
        // No piece crosses the middle of the box: the way round the seam is shorter.
        for (const double u : {p.startPoint.U, p.endPoint.U})
            EXPECT_TRUE(u <= 0.05 + 1e-12 || u >= 0.95 - 1e-12) << k;
        // A seam point has two images. The piece that reaches the seam ends at exactly u = 0 and
        // its successor starts at exactly u = 1, so both comparisons are made without a tolerance.
        // The assertion keeps k + 1 within the pieces.
        if (p.endPoint.U == 0) {
            ++atSeam;
            ASSERT_LT(k + 1, pieces.size());
            EXPECT_EQ(pieces[k + 1].startPoint.U, 1.0);
        }
    }
    // One crossing, hence one change of side: a second would mean that the trace went back over
    // the seam.
    EXPECT_EQ(atSeam, 1u);
    EXPECT_FALSE(imprinter.GaveUp);
}

// The side u = 0 is a single point in space, while v is free there. The loop reaches it at v =
// 0.375 and leaves in the direction of v = 0.625, so corners on that side have to bridge the gap
// in v.
TEST(LoopImprinter, ConeApexSideGetsCornersAndNeverWinds)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Cone());
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    PSMesh mesh;
    BuildTestGrid(mesh, surface, Steps(0, 1, 8), Steps(0, 1, 16));
    ASSERT_TRUE(mesh.CollapsedAtUMin && mesh.ClosedInV);
    // To the apex, then away from it at another v.
    const std::vector<SParameterPair> corners{{0.5, 0.25}, {0, 0.375}, {0.5, 0.625}, {0.5, 0.25}};
    EvaFunctionPCurve curve(
        db.database, db.key, holder,
        [corners](double t) {
            // The whole part of t picks the leg and the rest is the position on it: t = 1.5 gives
            // leg 1 and f = 0.5, which is (0.25, 0.5). Capping at 2 makes t = 3 the end of the
            // last leg; without it, k + 1 would be 4, past the four corners.
            const auto k = static_cast<std::size_t>(std::min(std::floor(t), 2.0));
            const double f = t - static_cast<double>(k);
            return SParameterPair{corners[k].u * (1 - f) + corners[k + 1].u * f,
                                  corners[k].v * (1 - f) + corners[k + 1].v * f};
        },
        {0, 1, 2, 3});
    const SSampledLoop sampled = SampleLoop(curve, 0.01, true);
    LoopImprinter imprinter;
    imprinter.Prepare(mesh, &surface, 0.01, 0.01, true);
    TArray<LocatedPoint> loop;
    // The checker is a temporary that lives until the end of this statement, so it lasts for the
    // whole call and must not be needed afterwards.
    imprinter.Locate(*CheckerOver(mesh), sampled.points, sampled.uv, loop);
    // Arriving at the apex side and leaving it each add a corner on it.
    std::size_t cornersOnApex = 0;
    // A point that stems from a sample carries that sample's index; kNoIndex marks one that Locate
    // put in itself. The sample at the apex also has u = 0, so u alone would not tell the corners
    // apart.
    for (const LocatedPoint& p : loop)
        if (p.SourceIndex == kNoIndex && p.U == 0)
            ++cornersOnApex;
    EXPECT_EQ(cornersOnApex, 2u);

    // The same curve goes through the whole of Imprint. The surface is closed in v, but a loop
    // that passes through the apex and returns to its start must not be reported as winding.
    const auto run = ImprintCurve(mesh, surface, curve, 0.01, true);
    EXPECT_FALSE(run->gaveUp);
    EXPECT_FALSE(run->pieces.empty());
    EXPECT_FALSE(run->winds);
}

TEST(LoopImprinter, OnBoxSides)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder plane = db.SurfaceHolder(Plane(1));
    const CEvaluatorHolder cylinder = db.SurfaceHolder(Cylinder());
    // OnBoxSides is given points that carry nothing but their (u, v); the other fields keep their
    // defaults.
    const auto point = [](double u, double v) {
        LocatedPoint p;
        p.U = u;
        p.V = v;
        return p;
    };
    struct SCase
    {
        const char* name;
        const CEvaluatorHolder* surface;
        std::vector<LocatedPoint> loop;
        bool onBox;
    };
    // Lying on the box is a matter of the segments as well as the points. In the first case (0.5,
    // 0) in the middle of a side does no harm; in the second, one point inside the box is enough
    // to fail. In the last, all three points are on sides, but the segment from (1, 1) to (0, 0.5)
    // cuts through the interior.
    const SCase cases[] = {
        {"four sides",
         &plane,
         {point(0, 0), point(0.5, 0), point(1, 0), point(1, 1), point(0, 1), point(0, 0)},
         true},
        {"through the middle",
         &plane,
         {point(0, 0), point(1, 0), point(0.5, 0.5), point(0, 0)},
         false},
        // Down u = 1, across the seam, up u = 0 and back across.
        {"two sides of a seam",
         &cylinder,
         {point(1, 0), point(1, 1), point(0, 1), point(0, 0)},
         true},
        {"two sides without a seam", &plane, {point(1, 0), point(1, 1), point(0, 0.5)}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        PSMesh mesh;
        BuildTestGrid(mesh, *static_cast<EvaSurface*>(c.surface->Get()), Steps(0, 1, 4),
                      Steps(0, 1, 4));
        LoopImprinter imprinter;
        imprinter.Prepare(mesh, static_cast<EvaSurface*>(c.surface->Get()), 0.01, 0.01, false);
        const TArray<LocatedPoint> loop(c.loop.begin(), c.loop.end());
        EXPECT_EQ(imprinter.OnBoxSides(loop), c.onBox);
    }
}

// A triangle A (0, 0), B (4, 0), C (0, 3) in the plane z = 0, (u, v) = (x, y):
// side 0 on v = 0, side 1 on 3u + 4v = 12, side 2 on u = 0.
struct STriangleMesh
{
    STriangleMesh()
    {
        // Each vertex is written as u, v, x, y, z. Using the same two numbers for (u, v) and (x,
        // y) lets a test compare a snapped point's parameters directly with its position.
        for (const auto& p : {std::array<double, 2>{0, 0}, {4, 0}, {0, 3}})
            mesh.Vertices.push_back({p[0], p[1], p[0], p[1], 0});
        // Edge k of the triangle joins its corners k and k + 1, with the last one leading back to
        // corner 0. AddTriangle is given the edges in that order, which is what makes t.Edges[k]
        // side k in the cases below.
        const std::int64_t ab = mesh.AddEdge(0, 1), bc = mesh.AddEdge(1, 2),
                           ca = mesh.AddEdge(2, 0);
        mesh.AddTriangle(0, 1, 2, ab, bc, ca);
        mesh.Box = {0, 4, 0, 3};
    }
    PSMesh mesh;
};

// Runs Snap on one triangle with sides of 3, 4 and 5. The cases fix three rules: the tolerance is
// inclusive, the nearest side wins, and in a tie the later side or the later end of a side is
// taken.
TEST(LoopImprinter, SnapChoosesSidesAndVerticesByTheirRules)
{
    STriangleMesh triangle;
    const PSTriangle& t = triangle.mesh.Triangles[0];
    struct SCase
    {
        const char* name;
        double x, y, snapTolerance;
        std::int64_t edge;    // -1: inside
        std::int64_t vertex;  // -1: none
    };
    // The distance to side 1 is |3x + 4y - 12| / 5. For (0.625, 1.75) that is 3.125 / 5 = 0.625,
    // equal to x, the distance to side 2. The point (0.5, 0.5) goes to (0, 0.5) on side 2, which
    // is 0.5 from A and within 0.55, so it moves on to the vertex. The last point lands on (2, 0),
    // 2 away from both A and B, and B is taken.
    const SCase cases[] = {
        {"exactly the tolerance from side 0", 2, 0.5, 0.5, t.Edges[0], -1},
        {"just beyond it", 2, 0.5, 0.4999, -1, -1},
        // 0.625 from both side 1 and side 2, 1.75 from side 0.
        {"as near side 1 as side 2", 0.625, 1.75, 0.7, t.Edges[2], -1},
        {"as near side 0 as side 2", 0.5, 0.5, 0.55, t.Edges[2], 0},
        {"nearest side 0", 2, 0.3, 0.5, t.Edges[0], -1},
        {"on side 0 as near A as B", 2, 0.1, 2.5, t.Edges[0], 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopImprinter imprinter;
        // There is no surface here, so the expected results come from the triangle alone.
        imprinter.Prepare(triangle.mesh, nullptr, c.snapTolerance, 0.01, false);
        LocatedPoint p;
        // U and V are not set. The comparison with X and Y further down therefore shows that Snap
        // works them out itself.
        p.X = c.x;
        p.Y = c.y;
        p.GridTriangle = 0;
        // Weights of B and C for the point's own (u, v).
        p.Weight1 = c.x / 4;
        // A takes the remaining weight: for (2, 0.5) the weights of B and C are 1/2 and 1/6, which
        // leaves 1/3 for A.
        p.Weight2 = c.y / 3;
        imprinter.Snap(p, false);
        EXPECT_EQ(p.OnEdge, c.edge != -1);
        EXPECT_EQ(p.GridEdge, c.edge);
        EXPECT_EQ(p.OnVertex, c.vertex != -1);
        EXPECT_EQ(p.GridVertex, c.vertex);
        // Of the cases that stop on a side, none expects side 1. That leaves y as the distance to
        // side 0 or x as the distance to side 2, and the choice between two is enough.
        if (c.edge != -1 && c.vertex == -1) {
            // On the side in 3-D and in (u, v).
            const double height = c.edge == t.Edges[0] ? p.Y : p.X;
            EXPECT_NEAR(height, 0, 1e-15);
            EXPECT_NEAR(p.U, p.X, 1e-12);
            EXPECT_NEAR(p.V, p.Y, 1e-12);
        }
    }
}

// Feeds hand-made pieces to MergeAndEmitPieces. The plane is ten times as large as its (u, v) box,
// so a length in u has to be multiplied by 10 before it is compared with the tolerance of 0.01.
TEST(LoopImprinter, MergingFoldsPiecesAlongEdgesAndShortPieces)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Plane(10));
    PSMesh mesh;
    BuildTestGrid(mesh, *static_cast<EvaSurface*>(holder.Get()), Steps(0, 1, 4), Steps(0, 1, 4));
    LoopImprinter imprinter;
    imprinter.Prepare(mesh, static_cast<EvaSurface*>(holder.Get()), 0.01, 0.01, false);
    // Gives the position that matches (u, v) on Plane(10). One piece below deliberately uses a
    // point that does not match.
    const auto at = [](double u, double v) { return PSVertex{u, v, 10 * u, 10 * v, 0}; };
    // A piece from p to q: along an edge, or in a triangle.
    const auto piece = [](PSVertex p, PSVertex q, std::int64_t edge, std::int64_t triangle) {
        LoopPiece piece;
        piece.startPoint = p;
        piece.endPoint = q;
        piece.alongEdge = edge != -1;
        piece.edge = edge;
        piece.triangle = triangle;
        return piece;
    };
    struct SCase
    {
        const char* name;
        std::vector<LoopPiece> working;
        // (start u, end u) of each emitted piece
        std::vector<std::pair<double, double>> emitted;
    };
    // In the second case the two pieces fold into one that ends where it began, so nothing is
    // emitted. In the third, the middle piece is dropped for its equal (u, v) although its ends
    // lie far apart in space. The short piece of the last two cases is 0.0005 long in u, or 0.005
    // in space, below the tolerance: it joins its predecessor when both are in triangle 3, but
    // survives in triangle 5, since a piece must not span two triangles.
    const SCase cases[] = {
        {"two along one edge in a row",
         {piece(at(0.1, 0.1), at(0.2, 0), -1, 0), piece(at(0.2, 0), at(0.22, 0), 0, -1),
          piece(at(0.22, 0), at(0.24, 0), 0, -1), piece(at(0.24, 0), at(0.1, 0.1), -1, 0)},
         {{0.1, 0.2}, {0.2, 0.24}, {0.24, 0.1}}},
        {"along an edge and back",
         {piece(at(0.1, 0), at(0.2, 0), 0, -1), piece(at(0.2, 0), at(0.1, 0), 0, -1)},
         {}},
        {"same (u, v) at both ends",
         {piece(at(0.1, 0.1), at(0.2, 0.1), -1, 0),
          piece(at(0.2, 0.1), PSVertex{0.2, 0.1, 5, 5, 5}, -1, 0),
          piece(at(0.2, 0.1), at(0.1, 0.1), -1, 0)},
         {{0.1, 0.2}, {0.2, 0.1}}},
        {"short piece in its predecessor's triangle",
         {piece(at(0.1, 0.05), at(0.2, 0.05), -1, 3), piece(at(0.2, 0.05), at(0.2005, 0.05), -1, 3),
          piece(at(0.2005, 0.05), at(0.1, 0.05), -1, 7)},
         {{0.1, 0.2005}, {0.2005, 0.1}}},
        {"short piece between other triangles",
         {piece(at(0.1, 0.05), at(0.2, 0.05), -1, 3), piece(at(0.2, 0.05), at(0.2005, 0.05), -1, 5),
          piece(at(0.2005, 0.05), at(0.1, 0.05), -1, 7)},
         {{0.1, 0.2}, {0.2, 0.2005}, {0.2005, 0.1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<LoopPiece> working(c.working.begin(), c.working.end()), emitted;
        // The emitted pieces refer to mesh vertices. The end points used here coincide with no
        // vertex of the grid, whose steps are 0.25, so this call has to supply them, and the mesh
        // grows from case to case.
        imprinter.MergeAndEmitPieces(working, emitted);
        // The loop below indexes the expected pairs by the emitted count, so a difference has to
        // end the test here.
        ASSERT_EQ(emitted.size(), c.emitted.size());
        for (std::size_t k = 0; k < emitted.size(); ++k) {
            EXPECT_NEAR(mesh.Vertices[static_cast<std::size_t>(emitted[k].startVertex)].U,
                        c.emitted[k].first, 1e-12);
            EXPECT_NEAR(mesh.Vertices[static_cast<std::size_t>(emitted[k].endVertex)].U,
                        c.emitted[k].second, 1e-12);
        }
    }
}

TEST(LoopImprinter, GivesUpOnEndlessWalksAndLostSeamPoints)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Plane(1));
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    // 6,000 columns: one segment across them crosses more than 10,000 edges.
    PSMesh mesh;
    // With a single row, a line at v = 0.4 meets an upright edge and a diagonal in nearly each
    // column, close to 12,000 crossings in all.
    BuildTestGrid(mesh, surface, Steps(0, 1, 6000), Steps(0, 1, 1));
    for (const bool withUV : {false, true}) {
        SCOPED_TRACE(withUV ? "with (u, v) points" : "3-D points only");
        EvaFunctionPCurve curve(
            db.database, db.key, holder,
            [](double t) {
                // Goes from u = 0.0001 to 0.9999 at t = 1 and back the same way. The curve is
                // straight on the plane, so sampling has no reason to break the long run into
                // short segments.
                return SParameterPair{0.0001 + 0.9998 * (t < 1 ? t : 2 - t), 0.4};
            },
            {0, 1, 2});
        const auto run = ImprintCurve(mesh, surface, curve, 0.01, withUV);
        // Giving up leaves no partial result: the pieces traced before the limit was reached are
        // not handed out either.
        EXPECT_TRUE(run->gaveUp);
        EXPECT_TRUE(run->pieces.empty());
        EXPECT_TRUE(run->chains.empty());
        EXPECT_FALSE(run->winds);
    }

    const CEvaluatorHolder cylinder = db.SurfaceHolder(Cylinder());
    PSMesh seam;
    BuildTestGrid(seam, *static_cast<EvaSurface*>(cylinder.Get()), Steps(0, 1, 8), Steps(0, 1, 2));
    LoopImprinter imprinter;
    imprinter.Prepare(seam, static_cast<EvaSurface*>(cylinder.Get()), 0.01, 0.01, false);
    LocatedPoint lost;
    lost.U = 1;
    lost.V = 1.5;  // beyond every seam edge
    imprinter.PlaceOnSeamEdge(lost, true);
    EXPECT_TRUE(imprinter.GaveUp);

    // The first imprinter has given up by now, so the successful case needs one whose GaveUp is
    // still false.
    LoopImprinter found;
    found.Prepare(seam, static_cast<EvaSurface*>(cylinder.Get()), 0.01, 0.01, false);
    LocatedPoint onSeam;
    onSeam.U = 1;
    onSeam.V = 0.25;
    found.PlaceOnSeamEdge(onSeam, true);
    EXPECT_FALSE(found.GaveUp);
    EXPECT_TRUE(onSeam.OnEdge && !onSeam.OnVertex);
    // Two steps in v put the seam vertices at 0, 0.5 and 1. The point at v = 0.25 is halfway along
    // the first seam edge, so the parameter is 0.5 whichever way that edge runs.
    EXPECT_DOUBLE_EQ(onSeam.EdgeParameter, 0.5);
}

// One coordinate that is not a number among three points must stop the whole loop, and nothing may
// be emitted for the two good points.
TEST(LoopImprinter, LoopPointsThatAreNotNumbersGiveUp)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Plane(1));
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    PSMesh mesh;
    BuildTestGrid(mesh, surface, Steps(0, 1, 4), Steps(0, 1, 4));
    TArray<Cxyz<double>> points;
    points.push_back({0.2, 0.2, 0});
    points.push_back({std::nan(""), 0.5, 0});
    points.push_back({0.2, 0.6, 0});
    SImprint run;
    LoopImprinter imprinter;
    LiveWorkUnit unit;
    const TArray<SParameterPair> noUV;
    const SImprintOutcome outcome = imprinter.Imprint(
        mesh, surface,
        {.Points3D = points, .PointsUV = noUV, .SnapTolerance = 0.01, .Tolerance = 0.01},
        run.pieces, run.chains, unit);
    EXPECT_TRUE(outcome.GaveUp);
    EXPECT_TRUE(run.pieces.empty() && run.chains.empty());
}

}  // namespace

namespace {

TEST(LoopImprinter, SeamSidesAreChosenOnNarrowRangesToo)
{
    STriangulatorDatabase db;
    // Closed in u over [0, 0.5]: a quarter of the range is 0.125.
    const CEvaluatorHolder holder = db.SurfaceHolder(
        [](double u, double v) {
            return Cxyz<double>{10 * std::cos(4 * kPi * u), 10 * std::sin(4 * kPi * u), 10 * v};
        },
        {0, 0.5});
    PSMesh mesh;
    BuildTestGrid(mesh, *static_cast<EvaSurface*>(holder.Get()), Steps(0, 0.5, 10), Steps(0, 1, 4));
    ASSERT_TRUE(mesh.ClosedInU);
    LoopImprinter imprinter;
    imprinter.Prepare(mesh, static_cast<EvaSurface*>(holder.Get()), 0.01, 0.01, false);
    const auto point = [](double u, double v) {
        LocatedPoint p;
        p.U = u;
        p.V = v;
        return p;
    };
    // Leaves the seam at u = 0.5 towards u = 0.05: the loop lies beside u = 0.
    TArray<LocatedPoint> loop;
    // The last point repeats the first, so both have to change sides together or the loop would
    // come apart. Points 1 and 2 lie 0.05 from u = 0, within the quarter range, and they decide
    // the side for the seam points 0, 3 and 4.
    for (const auto& [u, v] :
         {std::pair{0.5, 0.3}, {0.05, 0.3}, {0.05, 0.6}, {0.5, 0.6}, {0.5, 0.3}})
        loop.push_back(point(u, v));
    EXPECT_TRUE(imprinter.ChooseSeamSides(loop));
    EXPECT_FALSE(imprinter.GaveUp);
    // The seam points must land on exactly 0 and be marked as lying on an edge; a value merely
    // close to 0 would not be on the seam.
    for (const std::size_t k : {0u, 3u, 4u}) {
        EXPECT_EQ(loop[k].U, 0) << k;
        EXPECT_TRUE(loop[k].OnEdge) << k;
    }
    EXPECT_EQ(loop[1].U, 0.05);
}

TEST(LoopImprinter, RelocateSpikesMovesALoneJumpBackBesideItsNeighbours)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Plane(1), {0, 10}, {0, 10});
    auto* surface = static_cast<EvaSurface*>(holder.Get());
    PSMesh mesh;
    BuildTestGrid(mesh, *surface, Steps(0, 10, 10), Steps(0, 10, 10));
    const std::unique_ptr<FacetChecker> checker = CheckerOver(mesh);
    // A small closed loop, its points 0.4 apart; one of them was located at
    // u = 9, far beyond the jump limit of 1 from both its neighbours.
    const std::vector<SParameterPair> square = {
        {4, 4}, {4.4, 4}, {4.8, 4}, {5.2, 4}, {5.2, 4.4}, {4.8, 4.4}, {4.4, 4.4}, {4, 4.4}, {4, 4}};
    struct SCase
    {
        const char* name;
        std::size_t spike;
        double lift;  // of its loop point off the surface
        bool closed;
        double u;  // where the spike ends up
    };
    // A spike moves if its loop point, projected beside its neighbours, fits the surface. Lifted
    // by 1 against a tolerance of 0.01 it does not fit, and the point stays at 9. The first point
    // of an open loop has no neighbour before it, and stays as well.
    const SCase cases[] = {
        {"inside the loop", 2, 0, true, 4.8},
        {"whose loop point is off the surface", 2, 1, true, 9},
        {"at the start of a closed loop, so at its end too", 0, 0, true, 4},
        {"at the start of a loop that is not closed", 0, 0, false, 9},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<Cxyz<double>> points3D;
        TArray<LocatedPoint> loop;
        for (std::size_t k = 0; k < square.size(); ++k) {
            SParameterPair uv = square[k];
            // Shifting the last point from v = 4 to 4.05 parts it from the first one, which is
            // what makes this loop open.
            if (!c.closed && k + 1 == square.size())
                uv.v = 4.05;
            points3D.push_back({uv.u, uv.v, k == c.spike ? c.lift : 0.0});
            LocatedPoint p;
            const bool jumped =
                k == c.spike || (c.closed && c.spike == 0 && k + 1 == square.size());
            // The located point is put at 9 in space as well as in u, while points3D keeps the
            // true position. That disagreement is what gives a spike away.
            p.U = p.X = jumped ? 9 : uv.u;
            p.V = p.Y = uv.v;
            p.SourceIndex = static_cast<std::int64_t>(k);
            loop.push_back(p);
        }
        LoopImprinter imprinter;
        imprinter.Prepare(mesh, surface, 0.001, 0.01, false);
        imprinter.RelocateSpikes(*checker, points3D, loop);
        const bool moved = c.u != 9;
        EXPECT_NEAR(loop[c.spike].U, c.u, 1e-9);
        EXPECT_NEAR(loop[c.spike].V, square[c.spike].v, 1e-9);
        // A moved point no longer counts as the one located for its sample, so it loses its source
        // index; one that stayed keeps it.
        EXPECT_EQ(loop[c.spike].SourceIndex == kNoIndex, moved);
        if (c.spike == 0) {
            // In a closed loop the last point is the first one again and has to follow it to 4. In
            // the open loop it was never displaced and is at 4 anyway.
            EXPECT_NEAR(loop.back().U, c.closed ? c.u : 4, 1e-9);
        }
        for (std::size_t k = 1; k + 1 < loop.size(); ++k) {
            if (k != c.spike) {
                EXPECT_EQ(loop[k].U, square[k].u) << k;
            }
        }
    }
}

TEST(LoopImprinter, HoldSeamRunKeepsSeamPointsOnTheSideThePieceReached)
{
    // Closed in u over [0, 1]: a cylinder, and a cone with its apex at v = 0.
    STriangulatorDatabase db;
    const CEvaluatorHolder cylinder = db.SurfaceHolder(Cylinder());
    const CEvaluatorHolder cone = db.SurfaceHolder([](double u, double v) {
        return Cxyz<double>{10 * v * std::cos(2 * kPi * u), 10 * v * std::sin(2 * kPi * u), 10 * v};
    });
    struct SCase
    {
        const char* name;
        const CEvaluatorHolder* surface;
        SParameterPair end;  // of the piece before point 0
        std::vector<SParameterPair> loop;
        std::vector<double> u;  // of the points afterwards
    };
    // The piece before the loop's first point has reached u = 0, so seam points given at u = 1
    // change to 0 until a point off the seam ends the run; a later seam point keeps its 1. At the
    // apex all u are the same point in space, so the side reached says nothing, and the next point
    // decides: 0.7 is nearer to 1, 0.2 nearer to 0.
    const SCase cases[] = {
        {"a run down the seam", &cylinder, {0, 0.2}, {{1, 0.3}, {1, 0.5}, {0.1, 0.6}}, {0, 0, 0.1}},
        {"a run cut short by a point off the seam",
         &cylinder,
         {0, 0.2},
         {{1, 0.3}, {0.1, 0.4}, {1, 0.5}},
         {0, 0.1, 1}},
        {"a run after a piece inside the box", &cylinder, {0.5, 0.2}, {{1, 0.3}}, {1}},
        {"from the apex towards the far half", &cone, {0, 0}, {{1, 0}, {0.7, 0.3}}, {1, 0.7}},
        {"from the apex towards the near half", &cone, {0, 0}, {{1, 0}, {0.2, 0.3}}, {0, 0.2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* surface = static_cast<EvaSurface*>(c.surface->Get());
        PSMesh mesh;
        BuildTestGrid(mesh, *surface, Steps(0, 1, 8), Steps(0, 1, 4));
        ASSERT_TRUE(mesh.ClosedInU);
        // The last two cases depend on the side v = 0 being one point, and the others on it being
        // a full circle, so the grid's view of both is checked first.
        ASSERT_EQ(mesh.CollapsedAtVMin, c.surface == &cone);
        LoopImprinter imprinter;
        imprinter.Prepare(mesh, surface, 0.001, 0.01, false);
        LoopPiece piece;
        piece.endPoint.U = c.end.u;
        piece.endPoint.V = c.end.v;
        TArray<LocatedPoint> loop;
        for (const SParameterPair& uv : c.loop) {
            LocatedPoint p;
            p.U = uv.u;
            p.V = uv.v;
            loop.push_back(p);
        }
        imprinter.HoldSeamRun(piece, loop, 0);
        EXPECT_FALSE(imprinter.GaveUp);
        for (std::size_t k = 0; k < loop.size(); ++k) {
            EXPECT_EQ(loop[k].U, c.u[k]) << k;
            // A moved point lies on a grid edge of the seam line.
            if (loop[k].U != c.loop[k].u) {
                EXPECT_TRUE(loop[k].OnEdge) << k;
            }
        }
    }
}

TEST(FacetChecker, BucketedQueriesAnswerAsTheSearchOverAllFacets)
{
    STriangulatorDatabase db;
    const CEvaluatorHolder holder = db.SurfaceHolder(Cylinder(10, 40));
    PSMesh mesh;
    BuildTestGrid(mesh, *static_cast<EvaSurface*>(holder.Get()), Steps(0, 1, 40), Steps(0, 1, 30));
    FacetChecker checker(1, 1);
    std::vector<std::array<Cxyz<double>, 3>> facets;
    std::vector<std::array<FacetUV, 3>> parameters;
    for (const PSTriangle& t : mesh.Triangles) {
        Cxyz<double> p[3];
        FacetUV uv[3];
        for (int k = 0; k < 3; ++k) {
            const PSVertex& v = mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            p[k] = PointOf(v);
            uv[k] = {v.U, v.V};
        }
        // Facets are added in the order of the mesh's triangles, and the two lists grow alongside,
        // so facet f is the same triangle in the checker and in the plain search.
        checker.AddParameterFacet(p, uv);
        facets.push_back({p[0], p[1], p[2]});
        parameters.push_back({uv[0], uv[1], uv[2]});
    }
    EvaSurface& surface = *static_cast<EvaSurface*>(holder.Get());
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        // Points on and beside the surface, and grid vertices.
        const double u = std::fmod(k * 0.618034, 1.0), v = std::fmod(k * 0.414214, 1.0);
        // Scaling about the origin by 1, 1.01 or 1.02 leaves each third point on the surface and
        // lifts the others off it.
        const Cxyz<double> p = surface.Position(u, v) * (1 + 0.01 * (k % 3));
        double nearest = HUGE_VAL;
        for (const auto& f : facets)
            nearest = std::min(nearest, PointFacetDistanceSquared(p, f[0], f[1], f[2]));
        const FacetHit hit = checker.NearestPointNoHint(p);
        // Distances are compared and not facet numbers: a point above a shared edge or vertex is
        // equally near to several facets, and either answer would be right.
        EXPECT_NEAR(hit.distanceSquared, nearest, 1e-9);

        // The first facet in index order that holds the (u, v) point.
        const FacetUV at = k % 4 == 0 ? FacetUV{(k % 40) / 40.0, (k % 30) / 30.0} : FacetUV{u, v};
        std::int64_t first = -1;
        // Stops at the first facet whose three sides all have the point on their left or, within
        // rounding, on them. If none does, first stays -1.
        for (std::size_t f = 0; f < parameters.size() && first < 0; ++f) {
            const auto& t = parameters[f];
            const auto side = [&](const FacetUV& a, const FacetUV& b) {
                return (b.u - a.u) * (at.v - a.v) - (b.v - a.v) * (at.u - a.u);
            };
            if (side(t[0], t[1]) >= -1e-12 && side(t[1], t[2]) >= -1e-12 &&
                side(t[2], t[0]) >= -1e-12)
                first = static_cast<std::int64_t>(f);
        }
        EXPECT_EQ(checker.NearestInParameterSpace(at).facet, first);
    }
}

}  // namespace
