/*
 * Walks the triangles of tessellated areas and checks what reaches the receiver, first with a
 * recorder and then with the writers of raw text and binary STL. The walk hands each triangle to
 * AddFacet as three points and an optional rotation, which the receiver has to apply. The writers
 * gather points in threes until a write call puts them in the file and empties the list. Files are
 * read back from a scratch folder and compared byte for byte or float by float.
 */
#include "Machining/BoxSet/MeshExportVisitors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Quaternion.h"
#include "Database/EntityDatabase.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Display/EvaTessRawSurface.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
// A turn of 0.7 radians about z has w = cos(0.35), about 0.94, so it can't be mistaken for the
// identity, whose w is 1.
const Quaternion kTurn = QuaternionFromAxisAngle({0, 0, 1}, 0.7);

// Keeps what the walk hands over.
struct SFacetRecorder
{
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* r)
    {
        facets.push_back({p1, p2, p3});
        // A missing rotation is kept as the identity, so both lists have one entry per facet and
        // share their index. A null and an identity rotation look the same here.
        rotations.push_back(r ? *r : Quaternion{0, 0, 0, 1});
    }
    std::vector<std::vector<Cxyz<float>>> facets;
    std::vector<Quaternion> rotations;
};

// Rotates in double and narrows to float once at the end. The tests compare the results exactly,
// so another order of rounding could fail them.
Cxyz<float> Turned(const Cxyz<float>& p)
{
    const Cxyz<double> r = QuaternionRotate(kTurn, {p.x, p.y, p.z});
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)};
}
}  // namespace

TEST(VisitTessAreaTriangles, StripsGiveTheirTrianglesInStoredOrientation)
{
    CEntityDatabase database;
    const std::vector<Cxyz<float>> square = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The first entry of a run holds both its kind and its first vertex. The strip 0, 1, 2, 3
    // gives 0 1 2 and then 2 1 3, with two corners swapped so that both face the same way; the fan
    // 3, 2, 1, 0 keeps vertex 3 and gives 3 2 1 and 3 1 0.
    const CEntityKey key = MakeTriangulatedSurface(database, square,
                                                   {{FacetRunStart(kRunTriangleStrip, 0), 1, 2, 3},
                                                    {FacetRunStart(kRunTriangleFan, 3), 2, 1, 0}});
    EvaTriangulatedSurface area(database, key, IdentityOrientation(), 0);
    SFacetRecorder recorder;
    VisitTessAreaTriangles(recorder, &area);
    const std::vector<std::vector<Cxyz<float>>> expected = {{square[0], square[1], square[2]},
                                                            {square[2], square[1], square[3]},
                                                            {square[3], square[2], square[1]},
                                                            {square[3], square[1], square[0]}};
    EXPECT_EQ(recorder.facets, expected);
}

TEST(VisitTessAreaTriangles, PreparedPointsCarryNoRotation)
{
    CEntityDatabase database;
    const CEntityKey key = MakeTwoTriangleSurface(database);
    EvaTriangulatedSurface area(database, key, kTurn, 0);
    SFacetRecorder raw;
    VisitTessAreaTriangles(raw, &area);
    ASSERT_EQ(raw.facets.size(), 2u);
    // Before the vertices are prepared the stored point comes unturned, together with the rotation
    // still to be applied.
    EXPECT_EQ(raw.rotations[0].w, kTurn.w);
    EXPECT_EQ(raw.facets[0][1], (Cxyz<float>{1, 0, 1}));

    // From here on the area gives points already turned. Handing over the rotation as well would
    // turn them twice, so w must now be 1.
    area.PrepareVertices();
    SFacetRecorder prepared;
    VisitTessAreaTriangles(prepared, &area);
    ASSERT_EQ(prepared.facets.size(), 2u);
    EXPECT_EQ(prepared.rotations[0].w, 1.0);
    EXPECT_EQ(prepared.facets[0][1], Turned({1, 0, 1}));
}

TEST(VisitTessAreaTriangles, AreaDispatchByEntityType)
{
    CEntityDatabase database;
    SFacetRecorder recorder;
    // A null area is accepted and adds no facet, as the check at the end of the test shows.
    VisitTessAreaTriangles(recorder, nullptr);
    struct Case
    {
        std::int32_t type;
        const char* failure;
    };
    const char* kUnspecified =
        "Unspecified exception. [exception thrown from machining\\BoxSetFuncs, line 300.]";
    const Case cases[] = {
        {kTypeTessSurfaceCollection, "<no exception>"},
        {kTypeTessWorkPlane, kUnspecified},
        {kTypeTessUntrimmedSurface, "<no exception>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CEntityKey key = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(c.type, key));
        // The area is of the plain base class in each case, so the cases differ only in the type
        // of the entity behind it.
        EvaTessBase area(database, key, IdentityOrientation(), 0);
        EXPECT_EQ(FailureText([&] { VisitTessAreaTriangles(recorder, &area); }), c.failure);
    }
    // The one recorder served the null area and the three types, so none of them gave a facet,
    // whether it raised or not.
    EXPECT_TRUE(recorder.facets.empty());
}

TEST(CRAWTriangleWriter, CoordinatesInFixedPointWithFifteenDecimals)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The digits are those of the float, not of the literal: 0.1f is stored as about
    // 0.1000000014901161. A tiny negative value rounds to zero but keeps its sign.
    const Case cases[] = {
        {1.5f, "1.500000000000000"},    {0.0f, "0.000000000000000"},
        {-2.25f, "-2.250000000000000"}, {-1e-20f, "-0.000000000000000"},
        {0.1f, "0.100000001490116"},    {123456.5f, "123456.500000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RawCoordinateText(c.value), c.text);
    }
}

TEST(CRAWTriangleWriter, WritesTheNameLineThenOneLinePerTriangle)
{
    CScratchFolder folder;
    CEntityDatabase database;
    const CEntityKey key = MakeTwoTriangleSurface(database);
    const CEntityKey bare = MakeTriangulatedSurface(database, {{0, 0, 0}}, {});
    {
        // The block ends the writer's life before the file is read back.
        CRAWTriangleWriter file(folder / "part.raw");
        EvaTriangulatedSurface area(database, key, IdentityOrientation(), 0);
        file.SetName("Face (3)");
        file.VisitTessArea(&area);
        // Points are held flat, three to a triangle, so two triangles make six.
        EXPECT_EQ(file.GetPoints().size(), 6u);
        file.WriteTriangles();
        // Writing empties the list; otherwise the next surface would repeat these triangles under
        // its own name.
        EXPECT_TRUE(file.GetPoints().empty());
        // A surface without triangles still gets its name line, which is why the file ends with
        // "Bare".
        EvaTriangulatedSurface empty(database, bare, IdentityOrientation(), 0);
        file.SetName("Bare");
        file.VisitTessArea(&empty);
        file.WriteTriangles();
    }
    const std::string z = "1.000000000000000";
    const std::string o = "0.000000000000000";
    // Each line has the nine coordinates of one triangle, parted by single spaces: (0, 0, 1), (1,
    // 0, 1), (1, 1, 1) and then (0, 0, 1), (1, 1, 1), (0, 1, 1).
    EXPECT_EQ(ReadWholeFile(folder / "part.raw"),
              "Face (3)\n" + o + " " + o + " " + z + " " + z + " " + o + " " + z + " " + z + " " +
                  z + " " + z + "\n" + o + " " + o + " " + z + " " + z + " " + z + " " + z + " " +
                  o + " " + z + " " + z + "\nBare\n");
}

TEST(CRAWTriangleWriter, RotatedFacetsAreStoredAtFloatPrecisionInOrder)
{
    CScratchFolder folder;
    CRAWTriangleWriter file(folder / "rotated.raw");
    const Cxyz<float> a{1.25f, 2.5f, 3}, b{-4, 0.1f, 2}, c{0, 0, 7};
    // The rotation is applied as the facet is added, so the list holds final points. The identity
    // must leave them exactly as given, and AddTriangle takes no rotation at all.
    file.AddFacet(a, b, c, &kTurn);
    const Quaternion identity{0, 0, 0, 1};
    file.AddFacet(a, b, c, &identity);
    file.AddTriangle(c, b, a);
    const std::vector<Cxyz<float>> expected = {Turned(a), Turned(b), Turned(c), a, b, c, c, b, a};
    EXPECT_EQ(std::vector<Cxyz<float>>(file.GetPoints().begin(), file.GetPoints().end()), expected);
}

TEST(CRAWTriangleWriter, FileThatCannotBeCreatedRaises)
{
    CScratchFolder folder;
    // The subfolder is never made, so opening the file fails in the constructor, before any
    // triangle is added.
    EXPECT_NE(FailureText([&] { CRAWTriangleWriter(folder / "missing/part.raw"); }),
              "<no exception>");
}

TEST(CSTLTriangleWriter, WritesBinaryFacetsWithUnitNormals)
{
    CScratchFolder folder;
    CEntityDatabase database;
    const CEntityKey key = MakeTwoTriangleSurface(database);
    CSTLTriangleWriter writer(folder / "part.stl");
    EvaTriangulatedSurface area(database, key, IdentityOrientation(), 0);
    writer.VisitTessArea(&area);
    // Three points on one line have no area and so no direction for a normal. The facet is still
    // written and counted, as the third one, starting at byte 84 + 2 * 50 = 184.
    writer.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    // The writer is still alive when the file is read below, so Write itself has to complete the
    // file.
    ASSERT_TRUE(writer.Write());
    EXPECT_TRUE(writer.GetPoints().empty());

    const std::string bytes = ReadWholeFile(folder / "part.stl");
    // Binary STL has an 80 byte header, a 4 byte count and 50 bytes per facet: twelve floats (48)
    // and a 2 byte attribute. Three facets make 234 bytes.
    ASSERT_EQ(bytes.size(), 80u + 4u + 3u * 50u);
    EXPECT_EQ(bytes.substr(0, 33), "Binary STL file written by Kavrel");
    // The text fills bytes 0 to 32, so this is the first byte after it.
    EXPECT_EQ(bytes[33], '\0');
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, 3u);
    const auto floatAt = [&](std::size_t offset) {
        float v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    };
    // First facet: normal up, then (0, 0, 1), (1, 0, 1), (1, 1, 1).
    const std::vector<float> first = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1};
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(floatAt(84 + 4 * i), first[i]) << i;
    // The attribute bytes follow the twelve floats of the first facet and stay zero.
    EXPECT_EQ(bytes.substr(84 + 48, 2), std::string(2, '\0'));
    // The facet without area has the zero normal.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(floatAt(84 + 100 + 4 * i), 0.0f) << i;
}

TEST(CSTLTriangleWriter, NothingToWriteIsAFailedWrite)
{
    // The log has to be the thread's database before Write runs, so that its message can be read
    // from the window afterwards.
    SCapturedLogDatabase log;
    CScopedThreadDatabase context(&log.database);
    CScratchFolder folder;
    CSTLTriangleWriter writer(folder / "none.stl");
    EXPECT_FALSE(writer.Write());
    // A failed write must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "none.stl"));
    const std::vector<std::string> texts = log.window.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("There are no facets.  The STL file has not been written"),
              std::string::npos);
}

TEST(VisitTessAreaTriangles, RawMeshWithoutGroupsGivesWholeTriplesOnly)
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    std::vector<Cxyz<float>> points;
    // Seven points make two whole triples, 0 to 2 and 3 to 5; point 6 is left over and must not
    // start a triangle.
    for (int i = 0; i < 7; ++i)
        points.push_back({static_cast<float>(i), 0, 0});
    {
        // The holder creates the mesh and fills in its key. The block closes it before the area
        // reads the mesh.
        CEntityHolderW<CTessRawSurface> mesh(&database, kTypeTessRawSurface, key);
        mesh->vertices = points;
        mesh->RecomputeExtents();
    }
    EvaTessRawSurface area(database, key, IdentityOrientation(), 0);
    SFacetRecorder recorder;
    VisitTessAreaTriangles(recorder, &area);
    const std::vector<std::vector<Cxyz<float>>> expected = {{points[0], points[1], points[2]},
                                                            {points[3], points[4], points[5]}};
    EXPECT_EQ(recorder.facets, expected);
}
