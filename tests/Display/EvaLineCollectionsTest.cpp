/*
 * Tests the display evaluators for collections of toolpath frags and of simple curves: how the
 * tool mode changes what is drawn, and which points are offered to a pick. Helpers store and
 * commit the entities, and the factory makes the evaluator for the collection's key. Drawing is
 * checked through recorded calls, picking through the best point left in a CSurfacePick after
 * AddPickCandidates. The pick tests call UpdateMembers first, since nothing has been drawn before,
 * and use no offscreen context.
 */
#include "Display/EvaLineCollections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Display/DisplayFixtures.h"
#include "Display/SurfacePick.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
// A line at height 1 from (0, 0, 1) to (2, 0, 1).
const STestPass kRaisedLine{{{0, 0, 1}, {2, 0, 1}}, {0, 1}, {}, {}};
// A quarter helical turn at height 0 about the origin from (1, 0, 0) to
// (0, 1, 0).
const STestPass kQuarterTurn{
    {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};

// Stores a collection holding the frags. The angle c is stored whatever the tool mode is; the mode
// decides later whether the evaluator takes it over.
CEntityKey BoundaryCollection(CEntityDatabase& database, const std::vector<CEntityKey>& frags,
                              std::int32_t toolMode, double c = 0)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessBoundaryCollection> collection(&database, kTypeTessBoundaryCollection,
                                                           key);
        EntityList members(false);
        for (const CEntityKey frag : frags)
            members.Add(frag);
        collection->AddKeys(members);
        collection->aRotation = 0;
        collection->cRotation = c;
        collection->toolMode = toolMode;
    }
    // The holder has left its scope by now, so the record is complete when it is committed.
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Ownership passes from the factory's pointer to one of the derived type, so that tests can call
// RefreshFragMode, DrawMembers and the like directly.
std::unique_ptr<EvaDrawTessBoundaryCollection> Boundaries(CEntityDatabase& database, CEntityKey key,
                                                          std::int32_t mode = 4)
{
    auto evaluator = CreateEvaluatorWithOptions(database, key, mode, mode);
    return std::unique_ptr<EvaDrawTessBoundaryCollection>(
        dynamic_cast<EvaDrawTessBoundaryCollection*>(evaluator.release()));
}

// A pick along -Z through (x, y).
CSurfacePick PickDown(double x, double y)
{
    // The pick starts at z = 100, above the test geometry, which lies at heights 0 and 1. Its U
    // and V axes are X and Y, so distances across the pick are plain distances in XY.
    CSurfacePick pick;
    pick.direction = {0, 0, -1};
    pick.axisU = {1, 0, 0};
    pick.axisV = {0, 1, 0};
    pick.origin = {x, y, 100};
    pick.radiusSquared = 1;
    return pick;
}

// Keeps the points in the order visited, so that a test can index them.
struct SPointRecorder : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};
}  // namespace

TEST(EvaDrawTessBoundaryCollection, ToolModeDecidesRotationAndFragMode)
{
    COffscreenContext gl;
    struct SCase
    {
        std::int32_t toolMode;
        bool fragMode;
        bool rotated;
        // Start of the expected call; the edge number that follows the "e" is left open.
        std::string line;
    };
    const std::vector<SCase> cases = {
        {0, false, false, "line (0, 0, 1) (2, 0, 1) e"},
        {1, true, true, "line (0, 0, 0) (2, 0, 0) e"},
        // A recorded tool turns the members but draws them as they lie.
        {2, false, true, "line (0, 0, 1) (2, 0, 1) e"},
    };
    for (const SCase& c : cases) {
        CEntityDatabase database;
        const CEntityKey frag = CreateTestFrag(database, kRaisedLine, 5076);
        const auto collection =
            Boundaries(database, BoundaryCollection(database, {frag}, c.toolMode, 0.5));
        // The call reports a change and not the state: coming from plain mode it gives true for
        // tool mode 1, and the repeated call gives false because nothing has changed since.
        EXPECT_EQ(collection->RefreshFragMode(), c.fragMode) << c.toolMode;
        EXPECT_FALSE(collection->RefreshFragMode());
        EXPECT_EQ(collection->IsPlain(), !c.fragMode);
        CRecordingDrawTarget target(&database);
        collection->DrawMembers(target, 1.0f, true, 0, 2);
        // The stored angle of 0.5 is taken over for tool modes 1 and 2, while mode 0 leaves the
        // evaluator at 0.
        EXPECT_EQ(collection->GetCRotation(), c.rotated ? 0.5 : 0.0) << c.toolMode;
        const std::vector<std::string> lines = target.CallsStartingWith("line");
        ASSERT_EQ(lines.size(), 1u) << c.toolMode;
        EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line) << c.toolMode;

        SPointRecorder visited;
        collection->VisitMembers(visited);
        ASSERT_EQ(visited.points.size(), 2u);
        // In frag mode the line at height 1 comes down to 0 for visitors just as it does in the
        // drawing.
        EXPECT_EQ(visited.points[1].z, c.fragMode ? 0.0f : 1.0f);
    }
}

TEST(EvaDrawTessBoundaryCollection, DrawsNothingWhenPartialOrEmptyInFragMode)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey frag = CreateTestFrag(database, kRaisedLine, 5076);
    const auto partial = Boundaries(database, BoundaryCollection(database, {frag}, 0));
    // The frag is present, but partial display holds it back: the draw still returns 0 and records
    // no call of any kind.
    partial->SetPartialDisplay(true);
    CRecordingDrawTarget target(&database);
    EXPECT_EQ(partial->DrawMembers(target, 1.0f, true, 0, 0), 0);
    EXPECT_TRUE(target.calls.empty());

    const auto empty = Boundaries(database, BoundaryCollection(database, {}, 1));
    empty->RefreshFragMode();
    EXPECT_EQ(empty->DrawMembers(target, 1.0f, true, 0, 0), 0);
    // Just line calls are ruled out here; other recorded calls would not fail the test.
    EXPECT_TRUE(target.CallsStartingWith("line").empty());
}

TEST(EvaDrawTessBoundaryCollection, PicksHelixEndsAndCentre)
{
    CEntityDatabase database;
    const CEntityKey turn = CreateTestFrag(database, kQuarterTurn, 5076);
    const auto collection = Boundaries(database, BoundaryCollection(database, {turn}, 0));
    collection->UpdateMembers(false);
    struct SCase
    {
        double x, y;
        Cxyz<float> best;
    };
    // Each pick is closest to a different offered point. At (0.9, -0.1) the squared distance is
    // 0.02 to the start (1, 0) and 0.82 to the centre, so the start wins although the centre is
    // less than 1 away too.
    for (const SCase& c :
         {SCase{0.1, 0.1, {0, 0, 0}}, SCase{0.1, 1.1, {0, 1, 0}}, SCase{0.9, -0.1, {1, 0, 0}}}) {
        // A new pick for each case, because the best point found is kept in the pick itself.
        CSurfacePick pick = PickDown(c.x, c.y);
        collection->AddPickCandidates(pick);
        EXPECT_EQ(pick.bestPoint.x, c.best.x) << c.x << " " << c.y;
        EXPECT_EQ(pick.bestPoint.y, c.best.y) << c.x << " " << c.y;
    }

    // A line is offered as a segment: its nearer end is kept.
    const CEntityKey line = CreateTestFrag(database, kRaisedLine, 5076);
    const auto lines = Boundaries(database, BoundaryCollection(database, {line}, 0));
    lines->UpdateMembers(false);
    // Squared distances from here are 0.05 to the end at x = 2 and 3.25 to the one at x = 0.
    CSurfacePick pick = PickDown(1.8, 0.1);
    lines->AddPickCandidates(pick);
    EXPECT_EQ(pick.bestPoint.x, 2.0f);
    EXPECT_TRUE(pick.edgeHit);
}

TEST(EvaDrawCurveCollection, SkippedEndsOfferNoSegment)
{
    CEntityDatabase database;
    // Makes an L of two segments meeting at (10, 0). The flag goes on the code of that middle
    // point, which ends the first segment and starts the second.
    const auto curve = [&](std::uint64_t flagOfSecond) {
        const Cxyz<double> points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
        const double parameters[] = {0, 1, 2};
        std::vector<CGridVal> codes{CGridVal::FromCode(0), CGridVal::FromCode(1 | flagOfSecond),
                                    CGridVal::FromCode(2)};
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSimpleCurve> c(&database, kTypeTessSimpleCurve, key);
            c->SetCurve(points, 3, parameters, 3, ToStoredGrid(TGridC(codes.data(), codes.size())),
                        kNoEntity, kNoEntity);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    };
    struct SCase
    {
        std::uint64_t flag;
        float bestX;
    };
    // Picked near (3, 0): the first segment's near end when it is offered,
    // else the second segment's.
    for (const SCase& c : {SCase{0, 0}, SCase{0x40000000, 10}, SCase{0x20000000, 0}}) {
        CEntityKey key = MakeCollection(database, {curve(c.flag)});
        auto evaluator = CreateEvaluatorWithOptions(database, key, 4, 4);
        auto& collection = dynamic_cast<EvaDrawCurveCollection&>(*evaluator);
        collection.UpdateMembers(true);
        CSurfacePick pick = PickDown(3, 0);
        collection.AddPickCandidates(pick);
        EXPECT_EQ(pick.bestPoint.x, c.bestX) << std::hex << c.flag;
    }
}

TEST(EvaDrawCurveCollection, HelicalDataOffersEndsAndCentre)
{
    CEntityDatabase database;
    struct SCase
    {
        Cxyz<double> end;
        double pickX;
        float bestX;
    };
    // A quarter turn from (1, 0) to (0, 1) about the origin, and a full
    // turn whose end is its start.
    for (const SCase& c : {SCase{{0, 1, 0}, 0, 0}, SCase{{1, 0, 0}, 0, 1}}) {
        const Cxyz<double> points[] = {{1, 0, 0}, {0, 0, 0}, c.end};
        const double parameters[] = {0, 1, 2};
        // The arc flag sits on the middle code, whose point is the centre of the turn and does not
        // lie on the curve.
        std::vector<CGridVal> codes{CGridVal::FromCode(0),
                                    CGridVal::FromCode(kAnticlockwiseArc | 1),
                                    CGridVal::FromCode(2)};
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, key);
            curve->SetCurve(points, 3, parameters, 3,
                            ToStoredGrid(TGridC(codes.data(), codes.size())), kNoEntity, kNoEntity);
        }
        database.GetEntityStore().CommitEntity(key);
        CEntityKey collectionKey = MakeCollection(database, {key});
        auto evaluator = CreateEvaluatorWithOptions(database, collectionKey, 4, 4);
        auto& collection = dynamic_cast<EvaDrawCurveCollection&>(*evaluator);
        collection.UpdateMembers(true);
        CSurfacePick pick = PickDown(c.pickX, 0);
        collection.AddPickCandidates(pick);
        EXPECT_EQ(pick.bestPoint.x, c.bestX);
        // Needed besides x, because the end (0, 1) of the quarter turn has x = 0 as well as the
        // centre.
        EXPECT_EQ(pick.bestPoint.y, 0.0f);
    }
}
