/*
 * Walks small tessellated areas with VisitTessArea and checks which vertices, edges and facets the
 * visitor receives, and in what order. A recorder turns the points handed to it back into indices,
 * so expectations read as index lists rather than coordinates. Grids, a triangle strip, raw
 * triples and a trimmed surface are covered, as are a vertices-only walk, an area kind the walk
 * rejects, and culling by box.
 */
#include "Machining/BoxSet/BoxSetFuncs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Support/FailureText.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
using Triple = std::vector<int>;

// Keeps every element the walk hands over, as indices into the area's
// vertices.
struct SShapeRecorder
{
    explicit SShapeRecorder(const std::vector<Cxyz<float>>& points) : vertices(points) {}

    // Finds the point by exact float equality, so the walk must hand coordinates over unchanged,
    // hence the identity orientations. A point that is not in the list gives -1, and of equal
    // points the first would win.
    int Index(const Cxyz<float>& p) const
    {
        const auto at = std::find(vertices.begin(), vertices.end(), p);
        return at == vertices.end() ? -1 : static_cast<int>(at - vertices.begin());
    }
    void AddVertex(const Cxyz<float>& p, const Quaternion*) { handed.push_back(Index(p)); }
    void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion*)
    {
        edges.push_back({Index(p), Index(q)});
    }
    // Corners stay in the order received, so comparing facets also checks their winding.
    void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                  const Quaternion*)
    {
        facets.push_back({Index(a), Index(b), Index(c)});
    }

    std::vector<Cxyz<float>> vertices;
    std::vector<int> handed;
    std::vector<Triple> edges;
    std::vector<Triple> facets;
};

// The height i * 10 + j differs from node to node in these small fields, which lets Index tell
// them apart.
std::vector<Cxyz<float>> Nodes(std::int32_t columns, std::int32_t rows)
{
    return NodeField(columns, rows, 0, 0, [](int i, int j) { return float(i * 10 + j); });
}

CEntityKey RawMesh(CEntityDatabase& database, const std::vector<Cxyz<float>>& vertices)
{
    CEntityKey key = kNoEntity;
    {
        // The inner scope ends the holder's life before the entity is committed; key is read only
        // after that.
        CEntityHolderW<CTessRawSurface> mesh(&database, kTypeTessRawSurface, key);
        mesh->vertices = vertices;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(FacetWalk, ShapesOfGridsStripsAndRawAreas)
{
    struct Case
    {
        const char* name;
        std::int32_t columns, rows;
        std::uint32_t lowerLeft;  // the first quad's lower-left code, 0 to keep it
        std::vector<int> vertices;
        std::size_t edges;
        std::vector<Triple> facets;
    };
    // With two rows of three nodes, node 1 is handed twice because both cells use it, giving seven
    // vertices for six nodes. The nine edges are four along the rows, three across and two
    // diagonals.
    const Case grids[] = {
        {"2 x 2", 2, 2, 0, {3, 2, 1, 0}, 5, {{1, 0, 3}, {3, 0, 2}}},
        {"2 rows x 3 columns",
         3,
         2,
         0,
         {4, 3, 1, 0, 5, 2, 1},
         9,
         {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}}},
        {"lower-left 0x3FFFFFFF", 2, 2, 0x3FFFFFFF, {}, 0, {}},
        {"lower-left 0x50000000", 2, 2, 0x50000000, {}, 0, {}},
    };
    for (const Case& c : grids) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        const std::vector<Cxyz<float>> nodes = Nodes(c.columns, c.rows);
        TriangleGridGroup grid = InsideGrid(c.columns, c.rows);
        if (c.lowerLeft != 0)
            grid.indices[0] = c.lowerLeft;
        const CEntityKey key = MakeGridSurface(database, nodes, {grid});
        EvaTessUntrimmedSurface area(database, key, IdentityOrientation(), 0);
        SShapeRecorder recorder(nodes);
        VisitTessArea(recorder, &area);
        EXPECT_EQ(recorder.handed, c.vertices);
        EXPECT_EQ(recorder.edges.size(), c.edges);
        EXPECT_EQ(recorder.facets, c.facets);
        // Every edge joins two corners of one cell, none twice.
        std::vector<Triple> sorted;
        // Each edge is copied and its ends sorted, so 0-1 and 1-0 count as the same edge and end
        // up adjacent after the outer sort.
        for (Triple e : recorder.edges) {
            std::sort(e.begin(), e.end());
            sorted.push_back(e);
        }
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    }

    CEntityDatabase database;
    const std::vector<Cxyz<float>> five = Nodes(5, 1);
    // The first word carries both the run's kind and its first vertex index. Five vertices give
    // three facets and 2 * 5 - 3 = 7 edges; the middle facet is {2, 1, 3}, which keeps the winding
    // of its neighbours.
    const CEntityKey strip = MakeTriangulatedSurface(
        database, five, {{FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3, 4}});
    EvaTriangulatedSurface triangulated(database, strip, IdentityOrientation(), 0);
    SShapeRecorder stripped(five);
    VisitTessArea(stripped, &triangulated);
    EXPECT_EQ(stripped.handed.size(), 5u);
    EXPECT_EQ(stripped.edges.size(), 7u);
    EXPECT_EQ(stripped.facets, (std::vector<Triple>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}));

    const std::vector<Cxyz<float>> seven = Nodes(7, 1);
    // Raw vertices are taken three at a time: the seventh is still handed as a vertex but forms no
    // facet or edge.
    EvaTessRawSurface raw(database, RawMesh(database, seven), IdentityOrientation(), 0);
    SShapeRecorder triples(seven);
    VisitTessArea(triples, &raw);
    EXPECT_EQ(triples.handed.size(), 7u);
    EXPECT_EQ(triples.edges.size(), 6u);
    EXPECT_EQ(triples.facets, (std::vector<Triple>{{0, 1, 2}, {3, 4, 5}}));

    // Walk parts: vertices only hands neither edges nor facets.
    SShapeRecorder verticesOnly(seven);
    VisitTessArea(verticesOnly, &raw, kVerticesOnly);
    EXPECT_EQ(verticesOnly.handed.size(), 7u);
    EXPECT_TRUE(verticesOnly.edges.empty() && verticesOnly.facets.empty());

    CEntityKey plane = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTessWorkPlane, plane));
    EvaTessBase other(database, plane, IdentityOrientation(), 0);
    // The whole message is compared, including the line number in its text.
    EXPECT_EQ(FailureText([&] { VisitTessArea(triples, &other); }),
              "Unspecified exception. [exception thrown from machining\\BoxSetFuncs, line 300.]");
}

TEST(FacetWalk, TrimmingStripsFollowTheGridsAndAreCulledByTheirBoxes)
{
    CEntityDatabase database;
    std::vector<Cxyz<float>> nodes = Nodes(2, 2);
    nodes.push_back({5, 5, 0});
    nodes.push_back({6, 5, 0});
    nodes.push_back({5, 6, 0});
    // The run starts at index 4 because the grid's nodes take 0 to 3. Its separate triangle adds
    // three edges to the grid's five.
    const CEntityKey key = MakeGridSurface(database, nodes, {InsideGrid(2, 2)},
                                           {{FacetRunStart(kRunTriangleList, 4), 5, 6}});
    EvaTessTrimmedSurface area(database, key, IdentityOrientation(), 0);
    SShapeRecorder all(nodes);
    VisitTessArea(all, &area);
    EXPECT_EQ(all.facets, (std::vector<Triple>{{1, 0, 3}, {3, 0, 2}, {4, 5, 6}}));
    EXPECT_EQ(all.edges.size(), 8u);

    // A visitor whose box reaches only the grid.
    struct SCulling : SShapeRecorder
    {
        using SShapeRecorder::SShapeRecorder;
        // The trimming triangle spans x from 5 to 6, so its box fails the test, while an empty box
        // passes. The method is not virtual and the base lacks it, so the walk has to see the
        // visitor's own type.
        bool AreaInReach(const FloatBox& box) const { return box.count == 0 || box.xmax < 3; }
    } culled(nodes);
    VisitTessArea(culled, &area);
    EXPECT_EQ(culled.facets, (std::vector<Triple>{{1, 0, 3}, {3, 0, 2}}));
}
