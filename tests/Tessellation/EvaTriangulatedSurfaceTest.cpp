/*
 * Tests the evaluator of a plain triangulated surface: its creation, its refusals, how it prepares
 * vertices and boxes, and the order in which it visits points. Boxes exist before PrepareVertices,
 * derived from those stored with the surface, and are worked out again from the real vertices once
 * a rotation is applied. The last test covers the smooth vertex normals, which are computed from
 * groups and vertices alone, without an evaluator.
 */
#include "Display/EvaTriangulatedSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/Quaternion.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessWorkPlane.h"
#include "Tessellation/TriangulatedSurface.h"

namespace {
// A quarter turn about z.
const Quaternion kQuarterTurn = QuaternionFromAxisAngle({0, 0, 1}, std::acos(-1.0) / 2);

struct SRecordingVisitor : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};

// The fifth vertex lies far outside the others so that it shows at once if it gets into a box.
const std::vector<Cxyz<float>> kVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}, {5, 5, 5}};

// The strip 0, 1, 2, 3 makes two triangles. The fan has only two vertices, both number 4, so it
// makes none and its box stays empty.
CEntityKey MakeSample(CEntityDatabase& database, std::int32_t type = kTypeTriangulatedSurface)
{
    return MakeTriangulatedSurface(
        database, kVertices,
        {{FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3}, {FacetRunStart(kRunTriangleFan, 4), 4}},
        type);
}

// Rotates in double and narrows afterwards. The results are compared for exact equality, so the
// order of these steps matters.
Cxyz<float> Rotated(const Cxyz<float>& p)
{
    const Cxyz<double> r = QuaternionRotate(kQuarterTurn, {p.x, p.y, p.z});
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)};
}
}  // namespace

TEST(EvaTriangulatedSurface, FactoryMakesItForBothSurfaceTypesAndBothCreators)
{
    CEntityDatabase database;
    for (const std::int32_t type : {kTypeTriangulatedSurface, kTypeBadTriangulatedSurface}) {
        SCOPED_TRACE(type);
        CEntityKey key = MakeSample(database, type);
        Quaternion identity = IdentityOrientation();
        const auto general = CreateEvaluator(database, key, identity, 0);
        EXPECT_NE(dynamic_cast<EvaTriangulatedSurface*>(general.get()), nullptr);
        const auto display = CreateEvaluatorWithOptions(database, key, 4, 5);
        auto* surface = dynamic_cast<EvaTriangulatedSurface*>(display.get());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->GetDisplayMode(1.0f), 4);
        // The first mode holds at scale 1.0 and the second takes over just below it.
        EXPECT_EQ(surface->GetDisplayMode(0.999f), 5);
        EXPECT_EQ(surface->GetEntityType(), type);
    }
}

TEST(EvaTriangulatedSurface, RefusesOtherEntitiesAndDeepNesting)
{
    CEntityDatabase database;
    CEntityKey plane = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(kTypeTessWorkPlane, plane));
    // The two constructors report a wrong entity differently: the one taking an orientation names
    // a fixed place that is part of the expected text, while the place in the display one is
    // masked.
    EXPECT_EQ(
        FailureText([&] { EvaTriangulatedSurface(database, plane, IdentityOrientation(), 0); }),
        "Entity wrong type in evaluator. [exception thrown from "
        "Tessellation\\evatessarea, line 171.]");
    EXPECT_EQ(MaskedLine(FailureText([&] { EvaTriangulatedSurface(database, plane, 1, 1, 0); }),
                         "Display\\EvaTriangulatedSurface"),
              "Record is not of the expected type. [exception thrown from "
              "Display\\EvaTriangulatedSurface, line N.]");
    const CEntityKey key = MakeSample(database);
    // The entity is valid here, so the failure is due to the nesting depth of 101 alone.
    EXPECT_EQ(FailureText([&] { EvaTriangulatedSurface(database, key, 1, 1, 101); }),
              "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
}

TEST(EvaTriangulatedSurface, IdentityPreparesOverTheSurfaceItself)
{
    CEntityDatabase database;
    const CEntityKey key = MakeSample(database);
    EvaTriangulatedSurface evaluator(database, key, IdentityOrientation(), 0);
    EXPECT_FALSE(evaluator.HasPreparedPoints());
    ASSERT_EQ(evaluator.GetGroupBoxes().size(), 2u);
    // The box counts the points put into it: four for the strip.
    EXPECT_EQ(evaluator.GetGroupBoxes()[0].count, 4);
    evaluator.PrepareVertices();
    // Without a rotation no copy is made: the active pointer is the surface's own array, so it is
    // only good while that array stays as it is.
    EXPECT_EQ(evaluator.GetActiveVertices(), evaluator.GetSurface().vertices.data());
    // All five vertices are active, including the one no triangle uses, because facet words index
    // the whole array; the area box still counts only the four of the strip.
    EXPECT_EQ(evaluator.GetActiveVertexCount(), kVertices.size());
    EXPECT_EQ(evaluator.GetAreaBox().count, 4);
}

TEST(EvaTriangulatedSurface, RotationPreparesARotatedCopyAndItsBoxes)
{
    CEntityDatabase database;
    const CEntityKey key = MakeSample(database);
    EvaTriangulatedSurface evaluator(database, key, kQuarterTurn, 0);
    // Before preparing: the corners of each stored box, rotated; the empty
    // box of the short fan stays empty.
    ASSERT_EQ(evaluator.GetGroupBoxes().size(), 2u);
    // A count of 8 means the box was built from eight rotated corners. Such a box may be larger
    // than the facets need, which is why preparing replaces it.
    EXPECT_EQ(evaluator.GetGroupBoxes()[0].count, 8);
    EXPECT_EQ(evaluator.GetGroupBoxes()[1].count, 0);
    EXPECT_EQ(evaluator.GetExtents().count, 8);

    evaluator.PrepareVertices();
    ASSERT_EQ(evaluator.GetActiveVertexCount(), kVertices.size());
    EXPECT_NE(evaluator.GetActiveVertices(), evaluator.GetSurface().vertices.data());
    for (std::size_t i = 0; i < kVertices.size(); ++i)
        EXPECT_EQ(evaluator.GetActiveVertices()[i], Rotated(kVertices[i])) << i;
    const FloatBox& box = evaluator.GetGroupBoxes()[0];
    // Now built from the strip's four rotated vertices. Turning about z leaves z alone, so the
    // largest z is still the 2 of vertex 3.
    EXPECT_EQ(box.count, 4);
    EXPECT_EQ(box.zmax, 2.0f);
    EXPECT_EQ(evaluator.GetGroupBoxes()[1].count, 0);
    EXPECT_EQ(evaluator.GetAreaBox().count, 4);
    // The vertex (5, 5, 5) that no facet uses widens nothing.
    EXPECT_LT(evaluator.GetAreaBox().zmax, 5.0f);
}

TEST(EvaTriangulatedSurface, PointsFollowTheFacetVertexOrder)
{
    CEntityDatabase database;
    const CEntityKey key = MakeTriangulatedSurface(
        database, kVertices,
        {{FacetRunStart(kRunTriangleFan, 0), 1, 2, 3},
         {FacetRunStart(kRunTriangleList, 4), 3, 2, 1, 0, FacetRunStart(kRunTriangleStrip, 1), 2}});
    // The rotation of the evaluator does not reach the visited points.
    EvaTriangulatedSurface evaluator(database, key, kQuarterTurn, 0);
    // The fan 0, 1, 2, 3 is visited as 2, 0, 1 and then 3, each vertex once. The list of five
    // vertices holds one full triangle, 4, 3, 2; its leftover 1 and 0 are skipped, as is the strip
    // of two. That makes seven points.
    SRecordingVisitor visitor;
    evaluator.VisitPoints(visitor);
    const std::vector<Cxyz<float>> expected = {kVertices[2], kVertices[0], kVertices[1],
                                               kVertices[3], kVertices[4], kVertices[3],
                                               kVertices[2]};
    EXPECT_EQ(visitor.points, expected);
}

TEST(EvaTessArea, VertexNormalsAverageTheUnitNormalsOfTheirTriangles)
{
    // Two facets folded along the x axis, one in the XY and one in the XZ
    // plane, and a triangle without area that adds nothing.
    const std::vector<Cxyz<float>> vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
    const std::vector<FacetGroup> groups = {
        {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 3, 1}, {}},
        {{FacetRunStart(kRunTriangleList, 0), 1, 1}, {}}};
    VertexNormalMap normals;
    EvaTessArea::ComputeSmoothVertexNormals(normals, groups, vertices);
    // The unit normals are (0, 0, 1) for 0, 1, 2 and (0, 1, 0) for 0, 3, 1. Vertices 0 and 1 lie
    // in both and get the plain mean (0, 0.5, 0.5), neither weighted by area (the cross products
    // have lengths 6 and 8) nor brought back to length 1. Counting the flat triangle would have
    // pulled vertex 0 down to thirds.
    const VertexNormalMap expected = {
        {0, {0, 0.5, 0.5}}, {1, {0, 0.5, 0.5}}, {2, {0, 0, 1}}, {3, {0, 1, 0}}};
    EXPECT_EQ(normals, expected);

    // A strip's odd triangles are turned so that every one keeps its winding.
    const std::vector<Cxyz<float>> square = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    VertexNormalMap flat;
    // Taken as stored, the second triangle 1, 2, 3 would face -z: vertices 1 and 2 would then
    // average to zero and vertex 3 would point down.
    EvaTessArea::ComputeSmoothVertexNormals(
        flat, {{{FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3}, {}}}, square);
    ASSERT_EQ(flat.size(), 4u);
    for (const auto& [vertex, normal] : flat)
        EXPECT_EQ(normal, (Cxyz<double>{0, 0, 1})) << vertex;
}
