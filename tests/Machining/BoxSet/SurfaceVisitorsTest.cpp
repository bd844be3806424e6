/*
 * Checks how walks over tessellated surfaces hand triangles, points, segments and pick candidates
 * to their targets. Each test builds small surfaces in its own entity database, wraps them in an
 * evaluator or box set, and compares what arrives with counts, point lists or a log of calls. The
 * tests that go through a surface collection need UpdateMembers first: before it no angles are
 * taken over, and members are fetched only after it. Write holders are closed in inner scopes
 * before the entity is evaluated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaDrawSurfaceCollection.h"
#include "Machining/BoxSet/MeshExportVisitors.h"
#include "Machining/BoxSet/SliceVisitors.h"
#include "Machining/BoxSet/SurfacePickVisitor.h"

namespace {
FloatBox Box(float x0, float x1, float y0, float y1, float z0, float z1)
{
    return {6, x0, x1, y0, y1, z0, z1};
}

// Counts what a slice walk hands its target.
struct SSliceTarget
{
    // The corners are ignored, so this target proves how many facets a walk delivers and nothing
    // about where they lie.
    void AddTriangle(const Cxyz<float>&, const Cxyz<float>&, const Cxyz<float>&) { ++facets; }
    int facets = 0;
};

struct SFlatTarget : SSliceTarget
{
    void AddPoint(const Cxyz<float>&) { ++points; }
    void AddSegment(const Cxyz<float>&, const Cxyz<float>&) { ++segments; }
    int points = 0;
    int segments = 0;
};

// A 2 x 3-node grid at height 1 over [0, 2] x [0, 1]: four triangles.
CEntityKey SmallGrid(CEntityDatabase& database)
{
    // Three nodes by two make two cells of two triangles each, hence the four facets the box cases
    // expect.
    return MakeGridSurface(database, NodeField(3, 2, 0, 0, [](int, int) { return 1.0f; }),
                           {InsideGrid(3, 2)});
}
}  // namespace

TEST(SliceVisitors, BoxTestsAndFacetsOnlyWalks)
{
    CEntityDatabase database;
    const CEntityKey grid = SmallGrid(database);
    // An area without a box: a raw triangle list whose entity keeps none.
    CEntityKey raw = kNoEntity;
    {
        // The holder puts the new entity's key into raw. Its scope ends before the commit below,
        // so the entity is no longer held for writing by then.
        CEntityHolderW<CTessRawSurface> mesh(&database, kTypeTessRawSurface, raw);
        mesh->vertices = {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
    }
    database.GetEntityStore().CommitEntity(raw);
    EvaBoxSet set(database, MakeSurfaceCollection(database, {grid, raw}), IdentityOrientation(), 0);
    LiveWorkUnit unit;

    // The grid ends at x = 2 and lies at z = 1. A box starting at x = 2, or flat at z = 1,
    // therefore still touches it and gets the whole grid, while one starting at 2.01 gets nothing.
    // Comparisons with a NaN are false, so an overlap test has to accept on true comparisons to
    // turn the last box away.
    const struct
    {
        const char* name;
        FloatBox box;
        int gridFacets;
    } boxes[] = {
        {"around", Box(-1, 3, -1, 2, 0, 2), 4},
        {"touching at a face", Box(2, 3, -1, 2, 0, 2), 4},
        {"touching in z", Box(-1, 3, -1, 2, 1, 1), 4},
        {"apart", Box(2.01f, 3, -1, 2, 0, 2), 0},
        {"not a number", Box(-1, std::nanf(""), -1, 2, 0, 2), 0},
    };
    for (const auto& c : boxes) {
        SCOPED_TRACE(c.name);
        // The weave's walk visits the unset box, the finder's skips it.
        SSliceTarget weave;
        VisitSliceFacets(weave, set, unit, c.box);
        // The extra one is the raw triangle. It arrives even for the boxes that miss the grid,
        // where the total is 0 + 1.
        EXPECT_EQ(weave.facets, c.gridFacets + 1);
        SFlatTarget flat;
        VisitFlatHeights(flat, set, c.box, false);
        EXPECT_EQ(flat.facets, c.gridFacets);
        // Seven calls come from a grid of six nodes, so this counts deliveries and not distinct
        // points.
        EXPECT_EQ(flat.points, c.gridFacets == 0 ? 0 : 7);
        // Nine is the number of distinct edges in the grid: four along the rows, three across and
        // two diagonals.
        EXPECT_EQ(flat.segments, c.gridFacets == 0 ? 0 : 9);
        SFlatTarget facetsOnly;
        VisitFlatHeights(facetsOnly, set, c.box, true);
        EXPECT_EQ(facetsOnly.facets, c.gridFacets);
        EXPECT_EQ(facetsOnly.points + facetsOnly.segments, 0);
    }
}

TEST(MeshExportVisitors, GridsGiveTheirTrianglesInCornerOrder)
{
    CEntityDatabase database;
    // The height is the column number. Nodes run three to a row, so nodes[3] lies across from
    // nodes[0].
    const std::vector<Cxyz<float>> nodes =
        NodeField(3, 2, 0, 0, [](int i, int) { return float(i); });
    EvaTessUntrimmedSurface area(database, MakeGridSurface(database, nodes, {InsideGrid(3, 2)}),
                                 IdentityOrientation(), 0);
    // Each cell is cut along the diagonal from its second corner: cell 0 gives 0-3-1 and 1-3-4,
    // cell 1 gives 1-4-2 and 2-4-5. A changed corner order would flip the facet normals.
    const std::vector<Cxyz<float>> expected = {nodes[0], nodes[3], nodes[1], nodes[1],
                                               nodes[3], nodes[4], nodes[1], nodes[4],
                                               nodes[2], nodes[2], nodes[4], nodes[5]};
    CSTLTriangleWriter stl("unused.stl");
    stl.VisitTessArea(&area);
    // The comparison uses the points the writer has gathered, not the contents of a file. It is
    // exact because the orientation is the identity.
    EXPECT_EQ(std::vector<Cxyz<float>>(stl.GetPoints().begin(), stl.GetPoints().end()), expected);
    CRAWTriangleWriter raw(std::filesystem::temp_directory_path() / "kavrel-grid-export.raw");
    raw.VisitTessArea(&area);
    EXPECT_EQ(std::vector<Cxyz<float>>(raw.GetPoints().begin(), raw.GetPoints().end()), expected);
    std::filesystem::remove(std::filesystem::temp_directory_path() / "kavrel-grid-export.raw");
}

TEST(MeshExportVisitors, VRMLPrimitivesEndWhereTrianglesStopAdjoining)
{
    // Turns the calls into one string, so that their order is checked along with their number. A
    // material class other than 0 shows as "?", and a call with node classes as "n".
    struct SWriter : IVRMLTriangleSink
    {
        void AddTriangle(const Cxyz<float>&, const Cxyz<float>&, const Cxyz<float>&,
                         std::int32_t materialClass) override
        {
            log += materialClass == 0 ? "t" : "?";
        }
        void AddNodeClassTriangle(const Cxyz<float>&, std::int32_t, const Cxyz<float>&,
                                  std::int32_t, const Cxyz<float>&, std::int32_t, std::int32_t,
                                  bool) override
        {
            log += "n";
        }
        void EndPrimitive() override { log += "|"; }
        std::string log;
    };
    CEntityDatabase database;
    // A 3 x 3-node grid along columns with the cell (1, 1) absent.
    TriangleGridGroup grid = InsideGrid(3, 3);
    // Entry 4 is the middle one of nine, node (1, 1). Marking it absent takes two triangles from
    // the eight that four cells would give.
    grid.indices[4] = NodeCode(4, false);
    EvaTessUntrimmedSurface area(
        database,
        MakeGridSurface(database, NodeField(3, 3, 0, 0, [](int, int) { return 0.0f; }), {grid}),
        IdentityOrientation(), 0);
    SWriter grids;
    CVRMLFacetVisitor(grids).VisitTessArea(&area);
    // Four triangles form the first primitive and two the second. The two closing bars show that
    // EndPrimitive can come with no triangle since the last one, which a sink has to bear.
    EXPECT_EQ(grids.log, "tttt|tt||");

    const std::vector<Cxyz<float>> five = NodeField(5, 1, 0, 0, [](int, int) { return 0.0f; });
    // The strip over nodes 0 to 3 gives two triangles and the fan over 4, 3, 2 gives one. Each run
    // closes its own primitive, even though the two share nodes.
    EvaTriangulatedSurface strips(
        database,
        MakeTriangulatedSurface(database, five,
                                {{FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3},
                                 {FacetRunStart(kRunTriangleFan, 4), 3, 2}}),
        IdentityOrientation(), 0);
    SWriter stripped;
    CVRMLFacetVisitor(stripped).VisitTessArea(&strips);
    EXPECT_EQ(stripped.log, "tt|t|");
}

TEST(MeshExportVisitors, TheRawMeshBuilderWeldsRotatedFacetsAndDropsDegenerateOnes)
{
    CEntityDatabase database;
    // The squares add up to 0.5 + 0.5 = 1, so this is a unit quaternion and the turn keeps
    // lengths.
    const Quaternion turn{0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    EvaTriangulatedSurface rotated(database, MakeTwoTriangleSurface(database), turn, 0);
    std::vector<Cxyz<float>> points;
    std::vector<std::uint32_t> strips;
    {
        // The collector fills the two vectors by reference. They are read only after this scope
        // has ended it.
        CWeldedMeshCollector collector(points, strips);
        CRawMeshBuilder(collector).VisitTessArea(&rotated);
    }
    ASSERT_GE(points.size(), 3u);
    // Exact equality works because the expected point goes through RotateFacetPoint too; a
    // rotation worked out in another way could differ in the last bit.
    EXPECT_EQ(points[0], RotateFacetPoint({0, 0, 1}, &turn));
    EXPECT_EQ(points[1], RotateFacetPoint({1, 0, 1}, &turn));

    // +0.0 and -0.0 are one vertex; a facet with two equal corners adds its
    // points but no triangle.
    const std::vector<Cxyz<float>> corners = {{0, 0, 0.0f},      {1, 0, 0}, {0, 1, 0},
                                              {-0.0f, 0, -0.0f}, {0, 1, 0}, {-1, 0, 0},
                                              {1, 1, 0},         {1, 1, 0}, {2, 2, 0}};
    EvaTriangulatedSurface loose(
        database,
        MakeTriangulatedSurface(database, corners,
                                {{FacetRunStart(kRunTriangleList, 0), 1, 2, 3, 4, 5, 6, 7, 8}}),
        IdentityOrientation(), 0);
    // Both vectors are used again and must start empty, or the counts below would include the
    // rotated surface.
    points.clear();
    strips.clear();
    {
        CWeldedMeshCollector collector(points, strips);
        CRawMeshBuilder(collector).VisitTessArea(&loose);
    }
    // Nine corners weld to six: corner 3 equals corner 0, corner 4 equals corner 2, and corner 7
    // equals corner 6.
    EXPECT_EQ(points.size(), 6u);
    std::set<std::uint32_t> used;
    // The low 24 bits of a strip word are taken as the vertex index and the upper eight are masked
    // off. Vertices 4 and 5 belong to the degenerate facet alone and must not turn up.
    for (const std::uint32_t word : strips)
        used.insert(word & 0xFFFFFF);
    EXPECT_EQ(used, (std::set<std::uint32_t>{0, 1, 2, 3}));
}

TEST(SurfacePick, EdgeRecordsModesAndEdgesOnly)
{
    CEntityDatabase database;
    EvaDrawSurfaceCollection collection(
        database, MakeSurfaceCollection(database, {MakeTwoTriangleSurface(database)}), 11, 11, 0);
    collection.UpdateMembers(true);
    auto* area = dynamic_cast<EvaTessArea*>(collection.GetMember(0));
    ASSERT_NE(area, nullptr);

    // A line straight down from z = 10, with U and V spanning the plane across it. The squared
    // radius 0.01 means a reach of 0.1.
    const auto pickAlongZ = [](double x, double y) {
        CSurfacePick pick;
        pick.direction = {0, 0, -1};
        pick.axisU = {1, 0, 0};
        pick.axisV = {0, 1, 0};
        pick.origin = {x, y, 10};
        pick.radiusSquared = 0.01;
        return pick;
    };

    // Without edge records: vertices and edges, no facet.
    CSurfacePick plain = pickAlongZ(0.5, 0.25);
    collection.AddPickCandidates(plain);
    EXPECT_FALSE(plain.faceHit);
    EXPECT_NE(plain.best, CPickQuery::kNoBest);

    // Vertices are prepared before the edge table is built; the facet hit below depends on the
    // table being there.
    area->PrepareVertices();
    ASSERT_GT(area->BuildEdgeTable(), 0);
    // Through its records the facet under the line is hit.
    CSurfacePick faces = pickAlongZ(0.7, 0.2);
    faces.mode = CPickQuery::kModeFacesOnly;
    collection.AddPickCandidates(faces);
    EXPECT_TRUE(faces.faceHit);
    EXPECT_NEAR(faces.facePoint.z, 1, 1e-6);

    // In a border-edge mode only edges are offered: the nearest edge point.
    ASSERT_TRUE(collection.SetDisplayModes(14, 14));
    // The line passes 0.02 from the edge at y = 0, well within the reach of 0.1.
    CSurfacePick edges = pickAlongZ(0.5, 0.02);
    collection.AddPickCandidates(edges);
    EXPECT_TRUE(edges.edgesOnly);
    EXPECT_FALSE(edges.faceHit);
    EXPECT_TRUE(edges.edgeHit);
    EXPECT_NEAR(edges.edgePoint.y, 0, 1e-6);

    // Mode 1: the diagonal is no open edge.
    CSurfacePick open = pickAlongZ(0.5, 0.5);
    open.mode = CPickQuery::kModeChosenEdges;
    collection.AddPickCandidates(open);
    // The line goes through the diagonal itself, so the diagonal would win at distance zero if it
    // were offered. Having no hit, or a hit on another edge, both pass.
    EXPECT_FALSE(open.edgeHit && std::abs(open.edgePoint.x - open.edgePoint.y) < 1e-6);
}

TEST(EvaDrawSurfaceCollection, ModesDefaultsAndTheCollectionsAngles)
{
    CEntityDatabase database;
    const CEntityKey surface = MakeTwoTriangleSurface(database);
    const CEntityKey key = MakeSurfaceCollection(database, {surface});
    {
        CEntityHolderW<CTessSurfaceCollection> held;
        held.Attach(&database, key);
        held->SetRotation(0.5, 0, 0);
    }
    EvaDrawSurfaceCollection collection(database, key, 11, 11, 0);
    // Construction alone does not read the stored angle of 0.5; it is taken over by the first
    // update that finds members.
    EXPECT_EQ(collection.GetARotation(), 0.0);
    collection.UpdateMembers(true);
    EXPECT_TRUE(collection.IsRotationTaken());
    EXPECT_EQ(collection.GetARotation(), 0.5);

    // With primary mode 12 a requested secondary mode of 15 comes out as 12, while the 11
    // requested further down is kept.
    collection.SetDisplayModes(12, 15);
    EXPECT_EQ(collection.GetPrimaryMode(), 12);
    EXPECT_EQ(collection.GetSecondaryMode(), 12);
    auto* area = dynamic_cast<EvaTessArea*>(collection.GetMember(0));
    // The mode change must also reach the member areas, which get their smoothing parameters from
    // it.
    EXPECT_TRUE(area->GetSmoothingParameters().set);
    collection.SetDisplayModes(12, 11);
    EXPECT_EQ(collection.GetSecondaryMode(), 11);

    // An empty collection takes its angles only once members appear.
    const CEntityKey emptyKey = MakeSurfaceCollection(database, {});
    {
        CEntityHolderW<CTessSurfaceCollection> held;
        held.Attach(&database, emptyKey);
        held->SetRotation(0.25, 0, 0);
    }
    EvaDrawSurfaceCollection empty(database, emptyKey, 11, 11, 0);
    empty.UpdateMembers(true);
    // The flag has to stay false here. Were it set by an update without members, the later update
    // would skip the angle of 0.25.
    EXPECT_FALSE(empty.IsRotationTaken());
    EXPECT_EQ(empty.GetARotation(), 0.0);
    {
        // The member is added to the stored collection behind the evaluator's back, so the next
        // update has to read the entity again.
        CEntityHolderW<CTessSurfaceCollection> held;
        held.Attach(&database, emptyKey);
        held->AddKey(surface);
    }
    empty.UpdateMembers(true);
    EXPECT_TRUE(empty.IsRotationTaken());
    EXPECT_EQ(empty.GetARotation(), 0.25);
    EXPECT_EQ(empty.GetCount(), 1u);
}
