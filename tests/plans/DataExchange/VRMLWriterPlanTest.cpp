/*
 * Evaluates the VRML writer plan over surfaces, stock models, toolpaths and boundaries, then
 * parses the file and checks the scene. The fixture wraps entities in a plan of the wanted kind,
 * gathers plans in a group and hands the group to Run; RunAndRead adds the parsing. Run turns
 * compression off unless told otherwise, and one test leaves the default to check the gzip output.
 * Other tests cover the order of shapes, the viewpoints made from tool axes, arcs, and what stays
 * on disk when a member is bad.
 */
#include "Core/EntityTypeNumbers.h"
#include "plans/DataExchange/VRMLWriterPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestToolpaths.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Support/VRMLReader.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanTestSupport.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace VRMLWriterParam;

// The points are start, centre and end. The indices name the start 0, then the centre 1 with the
// arc flag set in the same number, then the end 2. Start and end coincide, which here means a
// whole turn and not an empty move.
const STestPass kFullCircle{
    {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};
// Anticlockwise from (1, 0) to (0, -1) is 270 degrees. The short way between the same ends is 90,
// so a wrong direction gives a different set of points.
const STestPass kThreeQuarters{
    {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};
const STestPass kLine{{{0, 0, 0}, {2, 0, 0}}, {0, 1}, {}, {}};

// GoogleTest makes a new fixture for each test, so the database, the log and the scratch folder
// start afresh, while several runs within one test share m_path.
class VRMLWriterPlanTest : public ::testing::Test
{
protected:
    VRMLWriterPlanTest() { RegisterTestPlanKinds(); }

    CEntityDatabase& Database() { return m_logged.database; }

    // Creates a plan of the kind and binds the given entity as its output, as if the plan had
    // already been evaluated. An output of kNoEntity leaves the plan without one.
    CEntityKey Plan(std::int32_t kind, std::int32_t outputId, CEntityKey output)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(kind), key));
        if (output != kNoEntity) {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            plan->BindOutput(outputId, output, false, "");
        }
        return key;
    }

    CEntityKey Surfaces(const std::vector<CEntityKey>& members)
    {
        return Plan(kTypeSurfaceTessellationPlan, Tessellations,
                    MakeCollection<CTessSurfaceCollection>(Database(), members,
                                                           kTypeTessSurfaceCollection));
    }

    // Differs from Surfaces in the plan kind alone: output and collection type are the same. Any
    // difference between their shapes in a scene therefore comes from the kind.
    CEntityKey StockModel(const std::vector<CEntityKey>& members)
    {
        return Plan(kTypeStockModelPlan, Tessellations,
                    MakeCollection<CTessSurfaceCollection>(Database(), members,
                                                           kTypeTessSurfaceCollection));
    }

    // The angle a is in radians and turns the tool axis about X; the two angles after it stay 0.
    // With a = 0 the axis isn't tilted.
    CEntityKey Toolpaths(const std::vector<CEntityKey>& frags, double a = 0)
    {
        return Plan(kTypeRasterLinkingPlan, 6832,
                    CreatePassesCollection(Database(), frags, a, 0, 0));
    }

    // Boundaries travel in the same sort of passes collection as toolpaths; the plan kind and the
    // output they are bound to set them apart.
    CEntityKey BoundaryPlan(const std::vector<CEntityKey>& frags)
    {
        return Plan(kTypeBoundariesPlan, VRMLWriterParam::Boundaries,
                    CreatePassesCollection(Database(), frags));
    }

    // Gives the frag 11 colour slots, all m_colour except slot 2, which holds the rapid colour. A
    // frag of the rapid type must then show transparency 0.75, that is 1 - 0.25, and a cut 0,
    // which tells which slot the writer looked up.
    CEntityKey Frag(const STestPass& pass, std::int32_t type = kTypeTessToolpathMill)
    {
        const CEntityKey frag = CreateTestFrag(Database(), pass, type);
        std::vector<CEntityKey> slots(11, m_colour);
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&Database(), frag, true);
        // Cleared first, since Add appends: colours already there would shift the slots, and index
        // 2 would no longer be the rapid's.
        attributes->colours.Clear();
        for (std::size_t i = 0; i < slots.size(); ++i)
            attributes->colours.Add(i == 2 ? m_rapidColour : slots[i]);
        return frag;
    }

    // The block ends the write holder before the collection is committed, and the commit comes
    // before the plan refers to it. A member listed twice is added twice.
    CEntityKey Group(const std::vector<CEntityKey>& members)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CPlanCollection> plans(&Database(), kTypePlanCollection, collection);
            for (const CEntityKey member : members)
                plans->AddKey(member);
        }
        Database().GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypePlanOfPlans, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = collection;
        return key;
    }

    // compressed: the plan's default is left standing.
    bool Run(CEntityKey entities, const std::string& path, bool normals = true,
             bool compressed = false)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeVRMLWriterPlan, key));
        {
            // The write holder lives in this block, so the edits are finished before the evaluator
            // gets the plan.
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            plan->Inputs().front().key = entities;
            plan->FindParameter(FileName)->defaultText = "\"" + path + "\"";
            if (!compressed)
                plan->FindParameter(Compressed)->defaultText = "false";
            plan->FindParameter(OutputNormals)->defaultText = normals ? "true" : "false";
        }
        LiveWorkUnit unit;
        return EvaVRMLWriterPlan(Database(), key).Evaluate(&unit);
    }

    // Uses EXPECT because a fatal assertion can't stand in a function that returns a value. After
    // a failed run the reading still goes ahead.
    SVRMLScene RunAndRead(CEntityKey entities, bool normals = true)
    {
        EXPECT_TRUE(Run(entities, m_path, normals));
        return ReadVRMLFile(m_path);
    }

    // The order matters: m_path is built from m_folder, and both colours are created in this
    // database. These initialisers run before the constructor's body, so the colours exist before
    // the plan kinds are registered.
    SCapturedLogDatabase m_logged;
    CScratchFolder m_folder;
    std::string m_path = m_folder / "part.wrl";
    CEntityKey m_colour = Colour(Database());
    CEntityKey m_rapidColour = Colour(Database(), 0.25f);
};

// Distance from the Z axis, z ignored. It serves the arc tests because their circles are centred
// on the origin.
double Radius(const std::array<double, 3>& p)
{
    return std::hypot(p[0], p[1]);
}
}  // namespace

TEST_F(VRMLWriterPlanTest, WithoutPlansNoFileAndOtherKindsOnlyTheViews)
{
    // An empty group succeeds without making a file. A group with a member the writer has no
    // shapes for does make one, holding the ten standard views.
    EXPECT_TRUE(Run(Group({}), m_path));
    EXPECT_FALSE(std::filesystem::exists(m_path));

    CEntityKey other = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(kTypeBareTestPlan, other));
    const SVRMLScene scene = RunAndRead(Group({other}));
    EXPECT_TRUE(scene.shapes.empty());
    ASSERT_EQ(scene.viewpoints.size(), 10u);
    EXPECT_EQ(scene.viewpoints[0].description, "Top View");
    EXPECT_EQ(scene.viewpoints[0].position, (std::array<double, 3>{0, 0, 6}));
}

TEST_F(VRMLWriterPlanTest, SurfacesToolpathsAndBoundariesInTheirOrder)
{
    // This square lies at z = 1, which sets the height the boundaries are lifted from.
    const CEntityKey square = MakeTwoTriangleSurface(Database());
    GiveColours(Database(), square, {m_colour});
    const CEntityKey boundaryPlan = BoundaryPlan({Frag(kLine)});
    // The boundary plan comes first and again last in the group, yet the surface must be shape 0.
    // One surface, two toolpaths and the boundary written twice make the 5 shapes.
    const CEntityKey plans =
        Group({boundaryPlan, Surfaces({square}),
               Toolpaths({Frag(kLine, kTypeTessToolpathRapid), Frag(kLine)}), boundaryPlan});
    const SVRMLScene scene = RunAndRead(plans);
    ASSERT_EQ(scene.shapes.size(), 5u);
    const SVRMLShape& faces = scene.shapes[0];
    EXPECT_TRUE(faces.faces);
    // Only stock models are written with their normals.
    EXPECT_FALSE(faces.smooth);
    // Two triangles with three points each: the shared corners are written twice, and -1 ends each
    // face in the index list.
    EXPECT_EQ(faces.points.size(), 6u);
    EXPECT_EQ(faces.indices, (std::vector<std::int64_t>{0, 1, 2, -1, 3, 4, 5, -1}));
    EXPECT_NEAR(faces.colour[0], 0.5, 1e-7);
    EXPECT_NEAR(faces.transparency, 0, 1e-7);
    // The rapid in its slot's colour, the cut in the cutting slot's.
    EXPECT_NEAR(scene.shapes[1].transparency, 0.75, 1e-7);
    EXPECT_NEAR(scene.shapes[2].transparency, 0, 1e-7);
    // Both boundaries last, flat 3 above everything else (zmax 1).
    for (std::size_t i : {3u, 4u}) {
        // The frags themselves lie at z = 0, so the 4 is the square's z of 1 plus 3, not a shift
        // of their own height.
        EXPECT_FALSE(scene.shapes[i].faces);
        for (const auto& p : scene.shapes[i].points)
            EXPECT_FLOAT_EQ(p[2], 4.0f);
    }
}

TEST_F(VRMLWriterPlanTest, ToolAxesAddOneViewAndTessellationsAreWrittenUnrotated)
{
    const CEntityKey square = MakeTwoTriangleSurface(Database());
    GiveColours(Database(), square, {m_colour});
    const double a = 0.5;
    // Two toolpaths with the same tilted axis must give one extra view between them: 10 + 1 = 11.
    const SVRMLScene scene = RunAndRead(
        Group({Toolpaths({Frag(kLine)}, a), Toolpaths({Frag(kLine)}, a), Surfaces({square})}));
    ASSERT_EQ(scene.viewpoints.size(), 11u);
    EXPECT_EQ(scene.viewpoints.back().description.substr(0, 8), "ToolAxis");
    // The line along X is turned about X: it stays on the X axis.
    EXPECT_NEAR(scene.shapes[0].points[1][0], 2, 1e-6);
    ASSERT_EQ(scene.shapes.size(), 3u);
    // The square stays flat at z = 1. Had the tilt of 0.5 been applied to it, corners with
    // different y would have ended at different heights.
    for (const auto& p : scene.shapes[2].points)
        EXPECT_FLOAT_EQ(p[2], 1.0f);
}

TEST_F(VRMLWriterPlanTest, OnlyStockModelsWithNormalsAreSmooth)
{
    const CEntityKey square = MakeTwoTriangleSurface(Database());
    GiveColours(Database(), square, {m_colour});
    struct Case
    {
        bool normals;
        std::vector<bool> smooth;  // stock model, then tessellation
    };
    // The parameter makes a difference to the stock model alone; the tessellation is not smooth in
    // either case. The faces' indices must be the same with normals and without.
    for (const Case& c : {Case{true, {true, false}}, Case{false, {false, false}}}) {
        SCOPED_TRACE(c.normals);
        const SVRMLScene scene =
            RunAndRead(Group({StockModel({square}), Surfaces({square})}), c.normals);
        ASSERT_EQ(scene.shapes.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(scene.shapes[i].faces);
            EXPECT_EQ(scene.shapes[i].smooth, c.smooth[i]) << i;
            EXPECT_EQ(scene.shapes[i].indices,
                      (std::vector<std::int64_t>{0, 1, 2, -1, 3, 4, 5, -1}));
        }
    }
    // The file at m_path is still that of the last case, the one without normals.
    const std::string text = ReadVRMLText(m_path);
    EXPECT_EQ(text.find("creaseAngle"), std::string::npos);
}

TEST_F(VRMLWriterPlanTest, CompressedByDefaultIntoOneGzipMember)
{
    const CEntityKey square = MakeTwoTriangleSurface(Database());
    GiveColours(Database(), square, {m_colour});
    ASSERT_TRUE(Run(Group({Surfaces({square})}), m_path, true, true));
    std::ifstream in(m_path, std::ios::binary);
    const std::string packed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A gzip member takes 10 bytes of header and 8 of trailer at the least, so anything above 18
    // holds data.
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
    const std::string text = ReadVRMLText(m_path);
    // Goes through unsigned char because plain char may be signed: 0xff would widen to 0xffffffff
    // and swamp the other bytes in the OR below.
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(packed[i]));
    };
    const std::size_t n = packed.size();
    // The last four bytes of a gzip member hold the length of its unpacked text, lowest byte
    // first: 2c 01 00 00 means 300. With several members they would count the last one's text
    // alone, so equality with the whole text shows there is one.
    EXPECT_EQ(byte(n - 4) | byte(n - 3) << 8 | byte(n - 2) << 16 | byte(n - 1) << 24, text.size());
    // Has the gzip program check the stream and its checksum, independently of the reader used
    // above. It must be installed where the test runs.
    EXPECT_EQ(std::system(("gzip -t '" + m_path + "'").c_str()), 0);
    EXPECT_EQ(ReadVRMLFile(m_path).shapes.size(), 1u);
}

TEST_F(VRMLWriterPlanTest, AHalfTurnAboutXIsTheViewAlongZ)
{
    // Half a turn about X takes +Z to -Z. The sine of this pi is about 1.2e-16 and not 0, so the
    // axis is only nearly along Z, yet it must match the standard view and add none of its own.
    const SVRMLScene scene = RunAndRead(Group({Toolpaths({Frag(kLine)}, std::numbers::pi)}));
    ASSERT_EQ(scene.viewpoints.size(), 10u);
    bool alongZ = false;
    for (const SVRMLViewpoint& view : scene.viewpoints) {
        EXPECT_NE(view.description.substr(0, 8), "ToolAxis");
        alongZ = alongZ || view.description == "Along Z";
    }
    EXPECT_TRUE(alongZ);
}

TEST_F(VRMLWriterPlanTest, FullCirclesAndLongArcsStayOnTheirCircle)
{
    const SVRMLScene scene =
        RunAndRead(Group({Toolpaths({Frag(kFullCircle), Frag(kThreeQuarters)})}));
    ASSERT_EQ(scene.shapes.size(), 2u);
    const auto& circle = scene.shapes[0].points;
    ASSERT_GT(circle.size(), 8u);
    // Compared exactly: the polyline must close on the very point it began with.
    EXPECT_EQ(circle.front(), circle.back());
    bool left = false;
    for (const auto& p : circle) {
        EXPECT_NEAR(Radius(p), 1, 0.02);
        // A point with x below -0.99 lies within about 8 degrees of (-1, 0), so the path did go
        // round the far side.
        left = left || p[0] < -0.99;
    }
    EXPECT_TRUE(left);
    // Anticlockwise from (1, 0) to (0, -1): through (-1, 0), never (0.7, -0.7).
    bool farSide = false;
    for (const auto& p : scene.shapes[1].points) {
        EXPECT_NEAR(Radius(p), 1, 0.02);
        // Turns down the short way round, whose middle is about (0.71, -0.71). The margins of 0.1
        // leave room for the arc's own ends at (1, 0) and (0, -1).
        EXPECT_FALSE(p[0] > 0.1 && p[1] < -0.1) << p[0] << " " << p[1];
        farSide = farSide || p[0] < -0.99;
    }
    EXPECT_TRUE(farSide);
}

TEST_F(VRMLWriterPlanTest, AWrongColourFailsThePlanAndLeavesThePreviousFile)
{
    const CEntityKey first = MakeTwoTriangleSurface(Database());
    GiveColours(Database(), first, {m_colour});
    // The bad surface comes after a good one, so the failure arrives when part of the scene has
    // already been dealt with.
    const CEntityKey second = MakeTriangle(Database(), 3);
    GiveColours(Database(), second, {first});  // a surface, not a colour
    const std::string previous = "#VRML V2.0 utf8\n# the scene written before\n";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the plan runs.
    std::ofstream(m_path, std::ios::binary) << previous;
    EXPECT_THROW(Run(Group({Surfaces({first, second})}), m_path), CException);
    std::ifstream in(m_path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), previous);
}

TEST_F(VRMLWriterPlanTest, BadMembersFailWithTheirMessageAndNaNOrZeroLengthStillParse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CEntityKey surface = MakeTwoTriangleSurface(Database());
    // Starts as a good frag and then loses its link to a toolpath, so that this link is the one
    // thing wrong with it.
    const CEntityKey orphan = Frag(kLine);
    {
        CEntityHolderW<CToolpathFrag> frag;
        frag.Attach(&Database(), orphan);
        frag->toolpathKey = kNoEntity;
    }
    struct Case
    {
        const char* what;
        std::vector<CEntityKey> frags;
        std::string failure;  // empty: the plan succeeds
    };
    // The first two cases put a wrong entity in the passes. The last two are proper frags with odd
    // geometry: a line whose ends are both (1, 1, 0), and a line to a point whose x is NaN.
    const std::vector<Case> cases = {
        {"no frag", {surface}, "Entity wrong type in evaluator."},
        {"no toolpath", {orphan}, "Record is not of expected type."},
        {"zero length", {Frag({{{1, 1, 0}, {1, 1, 0}}, {0, 1}, {}, {}})}, ""},
        {"NaN", {Frag({{{0, 0, 0}, {nan, 0, 0}, {2, 0, 0}}, {0, 1, 1}, {}, {}})}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file from an earlier case would otherwise hide whether this one wrote anything.
        std::filesystem::remove(m_path);
        const CEntityKey plans = Group({Toolpaths(c.frags)});
        // Turns the outcome into text, with "<no exception>" for a plan that ends. An expected
        // failure is compared as a prefix, so the message may go on after it.
        const std::string failure = FailureText([&] { Run(plans, m_path); });
        if (c.failure.empty())
            EXPECT_EQ(failure, "<no exception>");
        else
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        // A failed plan leaves no file; a plan that ends writes the header
        // and the views whatever the members were.
        if (!c.failure.empty()) {
            EXPECT_FALSE(std::filesystem::exists(m_path));
            continue;
        }
        // Reading the file is a check in itself: the scene must still parse with such coordinates
        // in the input.
        const SVRMLScene scene = ReadVRMLFile(m_path);
        EXPECT_EQ(scene.viewpoints.size(), 10u);
    }
}

TEST_F(VRMLWriterPlanTest, RefusesFoldersOutputMayNotGoTo)
{
    // The surface is a valid one, so the folder is what the plan must object to.
    EXPECT_ANY_THROW(
        Run(Group({Surfaces({MakeTwoTriangleSurface(Database())})}), "/proc/part.wrl"));
    EXPECT_FALSE(std::filesystem::exists("/proc/part.wrl"));
}
