/*
 * Tests the PSMesh operations on small hand-made meshes: vertex lookup and merging, edge and
 * triangle creation, edge splits and flips, triangle splits and reset. Most tests start from
 * SQuad, a square of two triangles, change it through one operation and then compare indexes,
 * counts and slot order with values worked out by hand. Where the operation must keep triangles
 * and edges linked, MeshFault checks the whole mesh and returns an empty string if it finds
 * nothing wrong. The expected numbers depend on the order in which SQuad creates its vertices,
 * edges and triangles.
 */
#include "Tessellation/Triangulator/PSMesh.h"

#include <gtest/gtest.h>

#include "TriangulatorTestSupport.h"

namespace {

// Puts the 3-D point at (u, v, 0), so distances in parameters and in space agree. It appends
// directly, without the merging that FindOrAddVertex does.
void AddVertex(PSMesh& mesh, double u, double v)
{
    mesh.Vertices.push_back({u, v, u, v, 0});
}

// Two counter-clockwise triangles (0, 1, 2) and (0, 2, 3) over the convex
// quadrilateral of the given corners; their shared edge 0-2 is edge 2.
struct SQuad
{
    explicit SQuad(const double (&corners)[4][2] = kSquare)
    {
        for (const auto& c : corners)
            AddVertex(mesh, c[0], c[1]);
        // The creation order fixes the indexes that tests use as literals: 0-1 is edge 0, 1-2 is
        // 1, 2-3 is 3 and 3-0 is 4.
        const std::int64_t e01 = mesh.AddEdge(0, 1), e12 = mesh.AddEdge(1, 2);
        diagonal = mesh.AddEdge(2, 0);
        const std::int64_t e23 = mesh.AddEdge(2, 3), e30 = mesh.AddEdge(3, 0);
        // Edges are passed in side order: first to second vertex, second to third, third to first.
        mesh.AddTriangle(0, 1, 2, e01, e12, diagonal);
        mesh.AddTriangle(0, 2, 3, diagonal, e23, e30);
    }

    // Adds a vertex that no triangle uses yet and returns its index, 4 for the first call on the
    // default square.
    std::int64_t Vertex(double u, double v)
    {
        AddVertex(mesh, u, v);
        return static_cast<std::int64_t>(mesh.Vertices.size()) - 1;
    }

    static constexpr double kSquare[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    PSMesh mesh;
    std::int64_t diagonal = kNoIndex;
};

TEST(PSMesh, FitBoxToInsideCoversOnlyInsideTriangles)
{
    SQuad quad;
    PSRange u, v;
    quad.mesh.FitBoxToInside(u, v);
    EXPECT_TRUE(u.IsUnset());
    EXPECT_TRUE(v.IsUnset());
    quad.mesh.Triangles[1].Inside = kInsideTrimmed;  // (0, 2, 3)
    // Vertex 2 belongs to the inside triangle, so the box must follow it to 1.5. Vertex 1 still
    // has u = 2 but lies only on triangle 0, which is not inside; counting it would give a high of
    // 2.
    quad.mesh.Vertices[2].U = 1.5;
    quad.mesh.FitBoxToInside(u, v);
    EXPECT_EQ(u.low, 0);
    EXPECT_EQ(u.high, 1.5);
    EXPECT_EQ(v.low, 0);
    EXPECT_EQ(v.high, 2);
}

TEST(PSMesh, FindVertexByParameterPrefersTheExactMatch)
{
    PSMesh mesh;
    EXPECT_EQ(mesh.FindVertexByParameter(0, 0), kNoIndex);
    AddVertex(mesh, 1 + 1e-13, 1);
    AddVertex(mesh, 1, 1);
    AddVertex(mesh, 5, 5);
    // Vertex 0 is only 1e-13 away and comes first, yet the exact match at index 1 must win.
    EXPECT_EQ(mesh.FindVertexByParameter(1, 1), 1);
    // No vertex matches, so the nearest is returned: (5, 5) is at squared distance 1.25, (1, 1) at
    // 21.25.
    EXPECT_EQ(mesh.FindVertexByParameter(4, 4.5), 2);
    AddVertex(mesh, 1e6, 0);
    // A separate mesh is needed because the first one has vertices close to the origin. Here the
    // only candidate has squared distance 1e12.
    PSMesh far;
    AddVertex(far, 1e6, 0);
    EXPECT_EQ(far.FindVertexByParameter(0, 0), kNoIndex) << "1e12 is beyond the search";
}

TEST(PSMesh, ResetKeepsStorageAndClearsState)
{
    SQuad quad;
    PSVertex p{0.5, 0.5, 9, 9, 9};
    // Goes through FindOrAddVertex rather than AddVertex so that the position index has entries
    // for Reset to clear.
    quad.mesh.FindOrAddVertex(p, 0.01);
    quad.mesh.ClosedInU = quad.mesh.CollapsedAtVMax = quad.mesh.OpenSidesExhausted = true;
    quad.mesh.Box = {0, 1, 0, 1};
    const std::size_t capacity = quad.mesh.Triangles.capacity();
    quad.mesh.Reset();
    EXPECT_TRUE(quad.mesh.Vertices.empty() && quad.mesh.Triangles.empty() &&
                quad.mesh.Edges.empty());
    EXPECT_TRUE(quad.mesh.PositionIndex.empty() && quad.mesh.ParameterIndex.empty());
    EXPECT_FALSE(quad.mesh.ClosedInU || quad.mesh.CollapsedAtVMax || quad.mesh.OpenSidesExhausted);
    EXPECT_EQ(quad.mesh.Box.UMax, 0);
    EXPECT_EQ(quad.mesh.Triangles.capacity(), capacity);
}

TEST(PSMesh, FindOrAddVertexMergesOnlyTheSameVertex)
{
    struct Case
    {
        const char* name;
        PSVertex p;
        double tolerance;
        bool merged;
        double storedU;  // the caller's u afterwards
    };
    // The parameter limit lies between 1e-10 and 1e-8 and is separate from the tolerance argument,
    // which applies to the 3-D point: 0.005 off merges at 0.01, 0.02 off does not. Both tests must
    // pass for a merge, and a merge overwrites the caller's u with the stored 0.5.
    const Case cases[] = {
        {"same point, parameters 1e-10 apart", {0.5 + 1e-10, 0.5, 1, 2, 3}, 0.01, true, 0.5},
        {"same point, parameters 1e-8 apart", {0.5 + 1e-8, 0.5, 1, 2, 3}, 0.01, false, 0.5 + 1e-8},
        {"same parameters, point within tolerance", {0.5, 0.5, 1, 2, 3.005}, 0.01, true, 0.5},
        {"same parameters, point beyond tolerance", {0.5, 0.5, 1, 2, 3.02}, 0.01, false, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PSMesh mesh;
        // These two vertices bypass the position index, so the call below has to index them as
        // well for the sizes to match.
        mesh.Vertices.push_back({0.5, 0.5, 1, 2, 3});
        mesh.Vertices.push_back({7, 7, 7, 7, 7});
        PSVertex p = c.p;
        const std::int64_t index = mesh.FindOrAddVertex(p, c.tolerance);
        EXPECT_EQ(index, c.merged ? 0 : 2);
        EXPECT_EQ(p.U, c.storedU);
        EXPECT_EQ(mesh.PositionIndex.size(), mesh.Vertices.size());
        // The last vertex is (7, 7) at index 1 after a merge, or p at index 2 after an addition;
        // looking it up again must add nothing.
        PSVertex last{7, 7, 7, 7, 7};
        if (!c.merged)
            last = p;
        EXPECT_EQ(mesh.FindOrAddVertex(last, c.tolerance),
                  static_cast<std::int64_t>(mesh.Vertices.size()) - 1)
            << "a repeat of the last vertex";
    }
}

TEST(PSMesh, AddEdgeAndAddTriangleSlots)
{
    PSMesh mesh;
    const std::int64_t e = mesh.AddEdge(5, 3);
    EXPECT_EQ(mesh.Edges[0].Vertices, (std::array<std::int64_t, 2>{3, 5}));
    EXPECT_EQ(mesh.Edges[0].TrimEdge, kNoIndex);
    EXPECT_TRUE(mesh.Edges[0].Passable);
    const std::int64_t f = mesh.AddEdge(3, 9), g = mesh.AddEdge(9, 5);
    const std::int64_t h = mesh.AddEdge(3, 4), k = mesh.AddEdge(4, 5);
    mesh.AddTriangle(9, 3, 5, f, e, g);  // apex 9 on edge 3-5
    mesh.AddTriangle(4, 5, 3, k, e, h);  // apex 4 on the same edge
    // Triangle 1 with apex 4 ends up in slot 0, ahead of triangle 0 with apex 9. Triangles and
    // Opposite share this order, so one slot number describes the same triangle in both.
    EXPECT_EQ(mesh.Edges[0].Triangles, (std::array<std::int64_t, 2>{1, 0}));
    EXPECT_EQ(mesh.Edges[0].Opposite, (std::array<std::int64_t, 2>{4, 9}));
    EXPECT_EQ(mesh.Triangles[1].SourceEdges, (std::array<std::int64_t, 3>{-1, -1, -1}));
}

TEST(PSMesh, SplitEdgeAtTheDiagonalMiddle)
{
    SQuad quad;
    const std::int64_t w = quad.Vertex(1, 1);
    PSSplitEdges out;
    ASSERT_TRUE(quad.mesh.SplitEdge(quad.diagonal, w, &out));
    // Each of the two triangles is halved, giving 4. The 5 edges gain the second half of the
    // diagonal and one edge to each apex, giving 8; the first half keeps the diagonal's index.
    EXPECT_EQ(quad.mesh.Triangles.size(), 4u);
    EXPECT_EQ(quad.mesh.Edges.size(), 8u);
    EXPECT_EQ(out.c0, quad.diagonal);
    EXPECT_EQ(MeshFault(quad.mesh), "");
    for (const PSEdge& edge : quad.mesh.Edges)
        EXPECT_TRUE(edge.Vertices[0] == w || edge.Vertices[1] == w || edge.Triangles[1] == kNoIndex)
            << "every inner edge meets the new vertex";
}

TEST(PSMesh, SplitEdgeRefusesAVertexOrAnOutsidePoint)
{
    // In order: the position of apex 1, a point beyond the end of the diagonal, and the middle of
    // side 1-2. The first and last would leave a triangle without area.
    for (const auto& at :
         {std::array<double, 2>{2, 0}, std::array<double, 2>{5, 5}, std::array<double, 2>{2, 1}}) {
        SCOPED_TRACE(at[0] * 10 + at[1]);
        SQuad quad;
        const std::int64_t w = quad.Vertex(at[0], at[1]);
        EXPECT_FALSE(quad.mesh.SplitEdge(quad.diagonal, w));
        EXPECT_EQ(quad.mesh.Triangles.size(), 2u);
        EXPECT_EQ(MeshFault(quad.mesh), "") << "a refusal leaves a valid mesh";
    }
    SQuad quad;
    EXPECT_FALSE(quad.mesh.SplitEdge(quad.diagonal, 1)) << "the apex itself";
}

TEST(PSMesh, SplitEdgeOfOneTriangle)
{
    SQuad quad;
    // The point lies below edge 0-1, outside triangle 0. A boundary split accepts it, since both
    // halves, (0, 4, 2) and (4, 1, 2), stay counter-clockwise.
    const std::int64_t w = quad.Vertex(1, -0.5);
    // Edge 0-1 carries triangle 0 alone, in slot 0: a boundary split.
    ASSERT_TRUE(quad.mesh.SplitEdge(0, w));
    EXPECT_EQ(quad.mesh.Triangles.size(), 3u);
    EXPECT_EQ(MeshFault(quad.mesh), "");

    SQuad moved;
    // Moves the lone triangle to slot 1, with its apex, because the slots of both arrays belong
    // together. SplitEdge refuses this layout but still returns the triangle to slot 0.
    std::swap(moved.mesh.Edges[0].Triangles[0], moved.mesh.Edges[0].Triangles[1]);
    std::swap(moved.mesh.Edges[0].Opposite[0], moved.mesh.Edges[0].Opposite[1]);
    EXPECT_FALSE(moved.mesh.SplitEdge(0, moved.Vertex(1, -0.5)));
    EXPECT_EQ(moved.mesh.Edges[0].Triangles[0], 0) << "slots swapped back";
    EXPECT_EQ(moved.mesh.Triangles.size(), 2u);
}

TEST(PSMesh, FlipEdge)
{
    SQuad quad;
    // A copy, not a reference, so it keeps the state from before the flip.
    const auto edges = quad.mesh.Edges;
    quad.mesh.FlipEdge(0);  // a boundary edge
    for (std::size_t e = 0; e < edges.size(); ++e) {
        EXPECT_EQ(quad.mesh.Edges[e].Triangles, edges[e].Triangles);
        EXPECT_EQ(quad.mesh.Edges[e].Vertices, edges[e].Vertices);
    }
    quad.mesh.FlipEdge(quad.diagonal);
    EXPECT_EQ(quad.mesh.Edges[static_cast<std::size_t>(quad.diagonal)].Vertices,
              (std::array<std::int64_t, 2>{1, 3}));
    EXPECT_EQ(MeshFault(quad.mesh), "");
}

TEST(PSMesh, InsertVertexInTriangle)
{
    SQuad quad;
    // The refused vertex stays in the mesh as index 4 on no triangle, so the next one is index 5.
    EXPECT_FALSE(quad.mesh.InsertVertexInTriangle(0, quad.Vertex(1, 0))) << "on a side";
    ASSERT_TRUE(quad.mesh.InsertVertexInTriangle(0, quad.Vertex(1.5, 0.5)));
    EXPECT_EQ(quad.mesh.Triangles.size(), 4u);
    EXPECT_EQ(MeshFault(quad.mesh), "");
}

TEST(PSMesh, RotateTriangleToLast)
{
    SQuad quad;
    quad.mesh.Triangles[0].SourceEdges = {10, 11, 12};
    // Vertex 3 is not a corner of triangle 0, so nothing may change.
    quad.mesh.RotateTriangleToLast(0, 3);
    EXPECT_EQ(quad.mesh.Triangles[0].Vertices, (std::array<std::int64_t, 3>{0, 1, 2}));
    // The corners turn cyclically until vertex 0 is last, which preserves the winding; the source
    // edges must turn with them to stay on their sides.
    quad.mesh.RotateTriangleToLast(0, 0);
    EXPECT_EQ(quad.mesh.Triangles[0].Vertices, (std::array<std::int64_t, 3>{1, 2, 0}));
    EXPECT_EQ(quad.mesh.Triangles[0].SourceEdges, (std::array<std::int64_t, 3>{11, 12, 10}));
    EXPECT_EQ(MeshFault(quad.mesh), "");
}

TEST(PSMesh, TriangleListSplitsCarrySourceEdges)
{
    using Split = void (PSMesh::*)(std::int64_t, std::int64_t);
    using Triple = std::array<std::int64_t, 3>;
    struct Case
    {
        const char* name;
        Split split;
        std::vector<Triple> vertices;  // the rewritten triangle, then the appended ones
        std::vector<Triple> sources;
    };
    // Sides 0-1, 1-2 and 2-0 start with sources 10, 11 and 12. Both halves of a cut side inherit
    // its source, and new inner sides get -1: cutting side 0 at 9 gives 9-1 and 0-9 source 10,
    // while 9-2 gets -1.
    const Case cases[] = {
        {"side 0",
         &PSMesh::SplitTriangleSide0,
         {{9, 1, 2}, {0, 9, 2}},
         {{10, 11, -1}, {10, -1, 12}}},
        {"side 1",
         &PSMesh::SplitTriangleSide1,
         {{0, 9, 2}, {0, 1, 9}},
         {{-1, 11, 12}, {10, 11, -1}}},
        {"side 2",
         &PSMesh::SplitTriangleSide2,
         {{0, 1, 9}, {9, 1, 2}},
         {{10, -1, 12}, {-1, 11, 12}}},
        {"in three",
         &PSMesh::SplitTriangleInThree,
         {{0, 1, 9}, {9, 1, 2}, {0, 9, 2}},
         {{10, -1, -1}, {-1, 11, -1}, {-1, -1, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SQuad quad;
        quad.mesh.Triangles[0].SourceEdges = {10, 11, 12};
        (quad.mesh.*c.split)(0, 9);
        ASSERT_EQ(quad.mesh.Triangles.size(), 1 + c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            // Triangle 1 of the quad is untouched, so appended triangles start at index 2.
            const PSTriangle& t = quad.mesh.Triangles[i == 0 ? 0 : i + 1];
            EXPECT_EQ(t.Vertices, c.vertices[i]);
            EXPECT_EQ(t.SourceEdges, c.sources[i]);
            // These splits leave the edge links unset, even on the rewritten triangle, which is
            // why MeshFault is not called here.
            EXPECT_EQ(t.Edges, (Triple{-1, -1, -1}));
        }
    }
}

}  // namespace
