/*
 * Checks how a stock model plan's surfaces reach a recording host as a run of numeric records:
 * 1500 opens the model, a 1700 carries one triangle and 1600 closes it. The tests build plans in
 * an entity database, bind a surface collection as the plan's output, translate, and compare the
 * recorded codes and coordinates exactly. Failures are followed on two paths: straight from the
 * translator, where the exception comes out, and through a session, where it ends as an error
 * record.
 */
#include "Core/EntityTypeNumbers.h"
#include "Host/KLVHBPlanTranslator.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "Core/Quaternion.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Host/HostRecording.h"
#include "Host/KLVHBSession.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Support/FailureText.h"
#include "Support/TestPlanKinds.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr std::int32_t kParamTessellations = 6810;

// A stock model plan whose Tessellations collection holds the members.
CEntityKey MakeStockModelPlan(CEntityDatabase& database, const std::vector<CEntityKey>& members)
{
    CEntityKey plan = kNoEntity;
    CEntityKey collection = kNoEntity;
    // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void and
    // this one returns a key.
    EXPECT_TRUE(database.CreateEntity(kTypeStockModelPlan, plan));
    {
        // The holder starts from kNoEntity and leaves the new collection's key in collection,
        // which BindOutput needs below. The scope ends this write access before the plan is
        // opened.
        CEntityHolderW<CTessSurfaceCollection> surfaces(&database, kTypeTessSurfaceCollection,
                                                        collection);
        EntityList keys(false);
        // Keys go in as the caller lists them; the tests rely on this order for the order of the
        // facets.
        for (const CEntityKey member : members)
            keys.Add(member);
        surfaces->AddKeys(keys);
    }
    CEntityHolderW<CPlanBase> writable;
    writable.Attach(&database, plan);
    writable->BindOutput(kParamTessellations, collection, false, "");
    return plan;
}

// The nine coordinates of a triangle record.
std::array<double, 9> TriangleOf(const SHostRecord& record)
{
    // The nine doubles lie back to back from byte 0, point after point, so value 8 is read at byte
    // 64 and the record must hold at least 72 bytes.
    std::array<double, 9> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = HostRecord::Read<double>(record.data.data(), 8 * i);
    return values;
}

struct SStockFixture
{
    // The translator takes the addresses of database and host, so it is declared after both:
    // members are built in declaration order and destroyed in reverse.
    SStockFixture() : translator(&database, &host) { translator.SwitchScrambleOn(); }

    CHostSandbox sandbox;
    CRecordingHost host;
    CEntityDatabase database;
    CKLVHBPlanTranslator translator;
};
}  // namespace

// The four corners form two triangles that share the edge from point 0 to point 2, hence two 1700
// records between the opening and closing ones.
TEST(CKLVHBPlanTranslator, StockModelSendsEveryFacetWidened)
{
    SStockFixture f;
    // Coordinates that a float holds only approximately: the host gets the
    // float's own value, not the decimal.
    const CEntityKey surface = MakeTriangulatedSurface(
        f.database, {{0.1f, 0.2f, 0.3f}, {1.7f, 0, 0}, {1.7f, 2.9f, -0.3f}, {0, 2.9f, 0}},
        {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
    EXPECT_TRUE(f.translator.Translate(MakeStockModelPlan(f.database, {surface})));
    ASSERT_EQ(CodesOf(f.host.records), (std::vector<std::uint32_t>{1500, 1700, 1700, 1600}));
    // The float literals widen exactly: 0.1f becomes about 0.10000000149. Written as 0.1 the
    // expected value would be another double, and the comparison has no tolerance.
    const double a[3] = {0.1f, 0.2f, 0.3f};
    const double b[3] = {1.7f, 0, 0};
    const double c[3] = {1.7f, 2.9f, -0.3f};
    const double d[3] = {0, 2.9f, 0};
    EXPECT_EQ(TriangleOf(f.host.records[1]),
              (std::array<double, 9>{a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]}));
    EXPECT_EQ(TriangleOf(f.host.records[2]),
              (std::array<double, 9>{a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]}));
}

// The surface made first is listed last, so records in order of creation would fail here. The
// broken one gives one triangle at height 5, the empty one gives no record at all, and the last
// gives two, the second of which is record 3.
TEST(CKLVHBPlanTranslator, StockModelOfSeveralSurfacesInCollectionOrder)
{
    SStockFixture f;
    const CEntityKey first = MakeTwoTriangleSurface(f.database);
    const CEntityKey broken = MakeTriangulatedSurface(f.database, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}},
                                                      {{FacetRunStart(kRunTriangleFan, 0), 1, 2}},
                                                      kTypeBadTriangulatedSurface);
    const CEntityKey empty = MakeTriangulatedSurface(f.database, {}, {});
    EXPECT_TRUE(f.translator.Translate(MakeStockModelPlan(f.database, {broken, empty, first})));
    ASSERT_EQ(CodesOf(f.host.records), (std::vector<std::uint32_t>{1500, 1700, 1700, 1700, 1600}));
    EXPECT_EQ(TriangleOf(f.host.records[1])[2], 5.0);
    EXPECT_EQ(TriangleOf(f.host.records[3])[2], 1.0);
}

TEST(CKLVHBPlanTranslator, StockModelOfAGridSendsItsCellsTriangles)
{
    SStockFixture f;
    // Three by two nodes make two cells of two triangles each, so four 1700 records. The height
    // equals the column index i, which puts the lower right node of the first cell at (1, 0, 1).
    const CEntityKey grid = MakeGridSurface(
        f.database, NodeField(3, 2, 0, 0, [](int i, int) { return float(i); }), {InsideGrid(3, 2)});
    EXPECT_TRUE(f.translator.Translate(MakeStockModelPlan(f.database, {grid})));
    ASSERT_EQ(CodesOf(f.host.records),
              (std::vector<std::uint32_t>{1500, 1700, 1700, 1700, 1700, 1600}));
    // The first cell's first triangle: (LL, UL, LR).
    EXPECT_EQ(TriangleOf(f.host.records[1]), (std::array<double, 9>{0, 0, 0, 0, 1, 0, 1, 0, 1}));
}

// The collection accepts the work plane; the failure comes when the translator reaches it. By then
// the two triangles of the surface before it have been sent and stay recorded, and no closing 1600
// follows.
TEST(CKLVHBPlanTranslator, StockModelMemberWithoutAreaEvaluatorRaises)
{
    SStockFixture f;
    CEntityKey plane = kNoEntity;
    EXPECT_TRUE(f.database.CreateEntity(kTypeTessWorkPlane, plane));
    const CEntityKey plan =
        MakeStockModelPlan(f.database, {MakeTwoTriangleSurface(f.database), plane});
    EXPECT_EQ(FailureText([&] { f.translator.Translate(plan); }),
              "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, "
              "line 267.]");
    EXPECT_EQ(CodesOf(f.host.records), (std::vector<std::uint32_t>{1500, 1700, 1700}));
}

TEST(CKLVHBPlanTranslator, RotatedFacetPointsAreRoundedToFloatBeforeWidening)
{
    SStockFixture f;
    const Quaternion turn = QuaternionFromAxisAngle({0, 0, 1}, 0.3);
    const Cxyz<float> p{1.1f, 2.2f, 3.3f};
    // Passing one point three times lets a single rotated point check all nine coordinates, with i
    // % 3 picking x, y or z. AddFacet is called directly, so no opening or closing record
    // surrounds the two facets.
    f.translator.AddFacet(p, p, p, &turn);
    const Quaternion identity{0, 0, 0, 1};
    f.translator.AddFacet(p, p, p, &identity);
    ASSERT_EQ(f.host.records.size(), 2u);
    const Cxyz<double> r = QuaternionRotate(turn, {p.x, p.y, p.z});
    // The rotation is done in double and cast to float before it is stored as double again.
    // Without the cast the expected values would keep digits a float cannot hold.
    const std::array<double, 3> rounded = {static_cast<float>(r.x), static_cast<float>(r.y),
                                           static_cast<float>(r.z)};
    const std::array<double, 9> rotated = TriangleOf(f.host.records[0]);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(rotated[i], rounded[i % 3]) << i;
    const std::array<double, 9> unchanged = TriangleOf(f.host.records[1]);
    EXPECT_EQ(unchanged[0], static_cast<double>(p.x));
    EXPECT_EQ(unchanged[8], static_cast<double>(p.z));
}

namespace {
struct SStockSession
{
    SStockSession() : session(&host, "")
    {
        // The stock model plan itself runs as a plan that completes at once;
        // the test gives it its output.
        RegisterSteppingPlan(kTypeStockModelPlan);
    }

    // Runs a macro that makes one stock model plan and answers its tag.
    std::uint32_t RunStockModelMacro()
    {
        // The number 5141 is written out because the macro text cannot see kTypeStockModelPlan;
        // the two must agree. The five names pair with the five values by position, so PosZHi is 1
        // and the others are 0.
        const std::string macro = sandbox.WriteMacro(
            "stock.mco", "entityList main(const entity& t, const entityList& inputs)\n"
                         "{\n"
                         "  entity plan = CreatePlan(5141, [s: ], [e: ], [s: \"PosZLo\", "
                         "\"PosZHi\", \"ToolARotation\", \"ToolBRotation\", "
                         "\"ToolCRotation\"], [s: \"0\", \"1\", \"0\", \"0\", \"0\"], "
                         "false);\n"
                         "  return [e: plan];\n"
                         "}\n");
        std::uint32_t tags[2] = {};
        // Goes in as the room in tags and comes back as the number of tags written. With room for
        // two, a second tag would be noticed, and any count but 1 is answered as 0, which the
        // caller's check for tag 1 rejects.
        std::uint32_t count = 2;
        session.RunMacro(macro, tags, count, nullptr, 0, 0);
        return count == 1 ? tags[0] : 0;
    }

    CHostSandbox sandbox;
    CRecordingHost host;
    CKLVHBSession session;
};
}  // namespace

// Unlike the bare translator, the session does not let the exception out: ReadTag answers false,
// and error 105 follows the opening record in place of a 1600.
TEST(CKLVHBSession, StockModelMemberOfAnotherTypeGivesInternalError)
{
    SStockSession s;
    ASSERT_TRUE(s.session.Open());
    const std::uint32_t tag = s.RunStockModelMacro();
    ASSERT_EQ(tag, 1u);
    CEntityDatabase& database = s.session.Database();
    // Element 0 is the macro's plan because the session is new and has run nothing else.
    const CEntityKey plan = s.session.SessionEntities().Elements()[0];
    CEntityKey plane = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTessWorkPlane, plane));
    CEntityKey collection = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> surfaces(&database, kTypeTessSurfaceCollection,
                                                        collection);
        EntityList keys(false);
        keys.Add(plane);
        surfaces->AddKeys(keys);
    }
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&database, plan);
        // The plan made its own Tessellations output: the test's takes its place.
        for (CPlanIORecord& output : writable->Outputs())
            if (output.parameterId == kParamTessellations)
                output.key = collection;
    }
    // Drops whatever opening the session and running the macro recorded, so the codes below come
    // from ReadTag alone.
    s.host.records.clear();
    EXPECT_FALSE(s.session.ReadTag(tag));
    EXPECT_EQ(CodesOf(s.host.records), (std::vector<std::uint32_t>{1500, 100}));
    EXPECT_EQ(ErrorsOf(s.host.records), (ErrorPairs{{0, 105}}));
}

// A wrong collection type is found before the opening record is sent, so the host hears nothing,
// whereas a wrong member is found after it.
TEST(CKLVHBPlanTranslator, StockModelOutputMustBeASurfaceCollection)
{
    SStockFixture f;
    CEntityKey plan = kNoEntity;
    CEntityKey collection = kNoEntity;
    ASSERT_TRUE(f.database.CreateEntity(kTypeStockModelPlan, plan));
    ASSERT_TRUE(f.database.CreateEntity(kTypeEntityCollection, collection));
    {
        CEntityHolderW<CPlanBase> writable;
        writable.Attach(&f.database, plan);
        writable->BindOutput(kParamTessellations, collection, false, "");
    }
    EXPECT_EQ(
        FailureText([&] { f.translator.Translate(plan); }),
        "Record is not of the expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 111.]");
    EXPECT_TRUE(f.host.records.empty());
}
