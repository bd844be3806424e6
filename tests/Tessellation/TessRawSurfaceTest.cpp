#include "Tessellation/TessRawSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/Quaternion.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "Display/EvaTessRawSurface.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

const std::vector<Cxyz<float>> kMeshVertices = {
    {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 1, 4}, {-5, 0, 9}};

FacetGroup FanGroup()
{
    return {{FacetRunStart(kRunTriangleFan, 0), 1, 3, 2}, {}};
}

CEntityKey MakeMesh(CEntityDatabase& database, bool withGroup,
                    std::int32_t type = kTypeTessRawSurface)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessRawSurface> mesh(&database, static_cast<std::uint32_t>(type), key);
        mesh->vertices = kMeshVertices;
        if (withGroup)
            mesh->facetGroups = {FanGroup()};
        mesh->RecomputeExtents();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

struct SRecordingVisitor : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};
}  // namespace

TEST(CTessRawSurface, RecordsRoundTripAndOlderOnesHaveNoGroups)
{
    CTessStereoLithographySurface written;
    written.SetMesh(kMeshVertices, FanGroup());
    CMemoryArchive archive;
    written.Save(archive);
    CTessStereoLithographySurface read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.vertices, kMeshVertices);
    ASSERT_EQ(read.facetGroups.size(), 1u);
    EXPECT_EQ(read.facetGroups[0].indexWords, FanGroup().indexWords);
    EXPECT_EQ(read.box.count, written.box.count);

    CMemoryArchive first;
    first.WriteValue(std::int32_t{1});
    written.WriteTessAreaPart(first);
    WritePointVector(first, kMeshVertices);
    CTessRawSurface older;
    older.facetGroups = {FanGroup()};
    older.Load(first);
    EXPECT_EQ(first.BytesLeft(), 0u);
    EXPECT_EQ(older.vertices, kMeshVertices);
    EXPECT_TRUE(older.facetGroups.empty());

    CMemoryArchive newer;
    newer.WriteValue(std::int32_t{3});
    EXPECT_EQ(FailureText([&] { older.Load(newer); }), kNewerVersion);
    CMemoryArchive wrapped;
    wrapped.WriteValue(std::int32_t{2});
    EXPECT_EQ(FailureText([&] { read.Load(wrapped); }), kNewerVersion);
}

TEST(CTessRawSurface, ExtentsWithAndWithoutFacetGroups)
{
    CTessRawSurface mesh;
    mesh.vertices = kMeshVertices;
    mesh.RecomputeExtents();
    // Without groups every vertex is a facet vertex.
    EXPECT_EQ(mesh.box.count, 5);
    EXPECT_EQ(mesh.box.xmin, -5.0f);
    EXPECT_EQ(mesh.box.zmax, 9.0f);

    mesh.facetGroups = {{{}, {}}, FanGroup()};
    mesh.RecomputeExtents();
    EXPECT_EQ(mesh.box.count, 4);
    EXPECT_EQ(mesh.box.xmin, 0.0f);
    EXPECT_EQ(mesh.box.zmax, 4.0f);
    EXPECT_EQ(mesh.facetGroups[0].box.count, 0);

    mesh.facetGroups = {{{}, {}}};
    mesh.RecomputeExtents();
    EXPECT_EQ(mesh.box.count, 0);
    EXPECT_EQ(mesh.box.xmin, 99999.99f);
}

TEST(CTessRawSurface, MirroredCopyKeepsItsIndexLists)
{
    CEntityDatabase database;
    const CEntityKey source = MakeMesh(database, true);
    {
        CTypedDtbObjectPtrW<CTessRawSurface> mesh;
        mesh.Attach(&database, source);
        mesh->sourceKey = 31;
    }
    CEntityKey plane = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> mirror(&database, kTypeTessWorkPlane, plane);
        mirror->transform.xAxis = {-1, 0, 0};
        mirror->transform.origin = {0, 0, 1};
    }
    CEntityKey copyKey = kNoEntity;
    CEntityHolderW<CTessRawSurface> copy(&database, kTypeTessRawSurface, copyKey);
    {
        CEntityHolderR<CEntityBase> from(&database, source);
        copy->TransformFrom(*from, plane, 55, 0.001, 0.001, {0, 0, 0, 1}, {0, 0, 0, 1});
    }
    ASSERT_EQ(copy->facetGroups.size(), 1u);
    EXPECT_EQ(copy->facetGroups[0].indexWords, FanGroup().indexWords);
    EXPECT_EQ(copy->vertices[1], (Cxyz<float>{-2, 0, 1}));
    EXPECT_EQ(copy->vertices[4], (Cxyz<float>{5, 0, 10}));
    EXPECT_EQ(copy->box.count, 4);
    EXPECT_EQ(copy->box.xmin, -2.0f);
    EXPECT_EQ(copy->sourceKey, kNoEntity);
    EXPECT_EQ(copy->workPlaneKey, 55u);
    EXPECT_EQ(
        FailureText([&] {
            CEntityHolderR<CEntityBase> from(&database, source);
            copy->TransformFrom(*from, kNoEntity, kNoEntity, 0, 0, {0, 0, 0, 1}, {0, 0, 0, 1});
        }),
        "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 64.]");
}

TEST(EvaTessRawSurface, FactoryMakesItForBothMeshTypes)
{
    CEntityDatabase database;
    for (const std::int32_t type : {kTypeTessRawSurface, kTypeTessStereoLithographySurface}) {
        SCOPED_TRACE(type);
        CEntityKey key = MakeMesh(database, true, type);
        Quaternion identity = IdentityOrientation();
        const auto general = CreateEvaluator(database, key, identity, 0);
        auto* viewed = dynamic_cast<EvaTessRawSurface*>(general.get());
        ASSERT_NE(viewed, nullptr);
        EXPECT_TRUE(viewed->GetVertexNormals().empty());
        const auto display = CreateEvaluatorWithOptions(database, key, 1, 1);
        auto* drawn = dynamic_cast<EvaTessRawSurface*>(display.get());
        ASSERT_NE(drawn, nullptr);
        // The fan's vertices, each with the average of its triangles' normals.
        EXPECT_EQ(drawn->GetVertexNormals().size(), 4u);
    }
    CEntityKey plane = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTessWorkPlane, plane));
    EXPECT_EQ(FailureText([&] { EvaTessRawSurface(database, plane, IdentityOrientation(), 0); }),
              "Entity wrong type in evaluator. [exception thrown from "
              "Tessellation\\evatessarea, line 171.]");
    EXPECT_EQ(MaskedLine(FailureText([&] { EvaTessRawSurface(database, plane, 1, 1, 0); }),
                         "Display\\EvaTessRawSurface"),
              "Record is not of the expected type. [exception thrown from "
              "Display\\EvaTessRawSurface, line N.]");
}

TEST(EvaTessRawSurface, MeshWithoutGroupsVisitsAndBoxesEveryVertex)
{
    CEntityDatabase database;
    const CEntityKey key = MakeMesh(database, false);
    const Quaternion turn = QuaternionFromAxisAngle({1, 0, 0}, 0.4);
    EvaTessRawSurface evaluator(database, key, turn, 0);
    SRecordingVisitor visitor;
    evaluator.VisitPoints(visitor);
    EXPECT_EQ(visitor.points, kMeshVertices);
    evaluator.UpdateRotatedVertices();
    ASSERT_EQ(evaluator.GetActiveVertexCount(), kMeshVertices.size());
    EXPECT_EQ(evaluator.GetAreaBox().count, 5);
    const Cxyz<double> last = QuaternionRotate(turn, {-5, 0, 9});
    EXPECT_EQ(evaluator.GetActiveVertices()[4],
              (Cxyz<float>{static_cast<float>(last.x), static_cast<float>(last.y),
                           static_cast<float>(last.z)}));
}
