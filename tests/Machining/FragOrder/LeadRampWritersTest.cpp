#include "Machining/FragOrder/LeadRampWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"
#include "Machining/FragOrder/LinkMoveFixture.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Core/ThreadHeap.h"

namespace {
// Boundaries whose room is a function of the point.
class CRoom : public ILeadBoundaries
{
public:
    explicit CRoom(std::function<double(double, double)> room) : m_room(std::move(room)) {}
    double InteriorDistance(double x, double y) const override { return m_room(x, y); }

private:
    std::function<double(double, double)> m_room;
};
}  // namespace

TEST(LeadRampWriters, SameFragPositionTakesVertexZeroAsOne)
{
    struct Case
    {
        const char* name;
        FragPosition a, b;
        bool same;
    };
    const Case cases[] = {
        {"0 and 1", {0, {1, 2, 3}, 1}, {1, {1, 2, 3}, 1}, true},
        {"1 and 0", {1, {1, 2, 3}, 1}, {0, {1, 2, 3}, 1}, true},
        {"equal", {4, {1, 2, 3}, 1}, {4, {1, 2, 3}, 1}, true},
        {"1 and 2", {1, {1, 2, 3}, 1}, {2, {1, 2, 3}, 1}, false},
        {"other point", {0, {1, 2, 3}, 1}, {1, {1, 2, 4}, 1}, false},
        {"other code", {0, {1, 2, 3}, 1}, {1, {1, 2, 3}, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameFragPosition(c.a, c.b), c.same);
    }
}

TEST(LeadRampWriters, ChooseLeadSideByRoom)
{
    struct Case
    {
        const char* name;
        std::function<double(double, double)> room;
        std::int32_t side;
        bool clear;
    };
    // Direction +x from the origin, offset 2, clearance 0.5: a side is
    // clear with room of at least 1.5. Left is +y.
    const Case cases[] = {
        {"left clear", [](double, double) { return 1.5; }, 0, true},
        {"only right clear", [](double, double y) { return y > 0 ? 1.0 : 1.6; }, 1, true},
        {"both blocked, left roomier", [](double, double y) { return y > 0 ? 1.2 : 1.1; }, 0,
         false},
        {"both blocked, right roomier", [](double, double y) { return y > 0 ? -3.0 : 1.0; }, 1,
         false},
        {"both blocked equally", [](double, double) { return 1.0; }, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SLeadSide side = ChooseLeadSide(CRoom(c.room), 0.5, {0, 0, 1}, {3, 0, 0}, 2);
        EXPECT_EQ(side.side, c.side);
        EXPECT_EQ(side.clear, c.clear);
        EXPECT_FLOAT_EQ(side.point.x, 0);
        EXPECT_FLOAT_EQ(side.point.y, c.side == 0 ? 2 : -2);
        EXPECT_FLOAT_EQ(side.point.z, 1);
    }
}

TEST(LeadRampWriters, InterpolatePoints)
{
    EXPECT_EQ(InterpolatePoints(0.25f, {0, 0, 0}, {4, 8, -4}), (Cxyz<double>{1, 2, -1}));
    EXPECT_EQ(InterpolatePoints(0.5f, {1, 1, 1}, {1, 1, 1}), (Cxyz<double>{1, 1, 1}));
}

TEST(LeadRampWriters, RampOnShortOpenFragRunsBackAndForth)
{
    // An open frag 3 long, steps of 5: each step stops at an end and the
    // next runs back, so the ramp turns at both ends. A step of 3 counts
    // as three fifths of one, and the walk goes on until it has gone the
    // three steps' 15.
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {3, 0, 0}}}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    EXPECT_FALSE(ProfileRampPositions(*queries.Get(), 3, 5, positions, false));
    ASSERT_EQ(positions.size(), 6u);
    // Handed over last first: end, start, end, start, end, start.
    const double xs[] = {3, 0, 3, 0, 3, 0};
    const double remaining[] = {0, 0.6, 1.2, 1.8, 2.4, 3};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(positions[i].position.point.x, xs[i], 1e-9);
        EXPECT_NEAR(positions[i].remaining, remaining[i], 1e-9);
    }
}

TEST(LeadRampWriters, RampOnClosedFragGoesRoundFromTheExit)
{
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    EXPECT_TRUE(ProfileRampPositions(*queries.Get(), 5, 6, positions, false));
    // 16 round: steps of 6 backwards from the exit at (0, 0) reach 10, 4,
    // 14, 8 and 2 along the loop's own direction.
    ASSERT_EQ(positions.size(), 6u);
    EXPECT_EQ(positions.back().remaining, 5);
    EXPECT_NEAR(positions.back().position.point.x, 0, 1e-9);
    EXPECT_NEAR(positions.back().position.point.y, 0, 1e-9);
    const Cxyz<double> second = positions[4].position.point;  // 10 along
    EXPECT_NEAR(second.x, 2, 1e-6);
    EXPECT_NEAR(second.y, 4, 1e-6);
    const Cxyz<double> last = positions.front().position.point;  // 2 along
    EXPECT_NEAR(last.x, 2, 1e-6);
    EXPECT_NEAR(last.y, 0, 1e-6);
}

TEST(LeadRampWriters, RampTakesAtLeastOneStep)
{
    // The start's remaining count divides the ramp heights: it is never 0.
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {10, 0, 0}}}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    ProfileRampPositions(*queries.Get(), 0, 2, positions, false);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions.back().remaining, 1);
    EXPECT_NEAR(positions.front().position.point.x, 2, 1e-9);
}

// A ramp down a pass far longer than its span, as down a stand of stock
// many levels deep: it turns at the span as at an end, from the entry or
// from the exit, and still walks the length of all its steps, each stretch
// dropping what its length takes, so that it comes down no steeper.
TEST(LeadRampWriters, RampTurnsAtItsSpan)
{
    constexpr std::int32_t kSteps = 12;
    constexpr double kSpan = 2.5;
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "walked back from the exit" : "walked on from the entry");
        SOrderFixture f;
        const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {10, 0, 0}}}})[0];
        const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
        std::vector<SRampPosition> positions;
        ProfileRampPositions(*queries.Get(), kSteps, 1, positions, atExit, kSpan);
        ASSERT_GE(positions.size(), 2u);
        // Handed over last first: the walk's start is the back.
        const double start = atExit ? 10 : 0;
        EXPECT_NEAR(positions.back().position.point.x, start, 1e-9);
        EXPECT_NEAR(positions.back().remaining, kSteps, 1e-9);
        EXPECT_NEAR(positions.front().remaining, 0, 1e-9);
        double farthest = 0, walked = 0;
        for (std::size_t i = 1; i < positions.size(); ++i) {
            SCOPED_TRACE(i);
            const double x = positions[i].position.point.x;
            const double run = std::abs(x - positions[i - 1].position.point.x);
            farthest = std::max(farthest, std::abs(x - start));
            walked += run;
            EXPECT_NEAR(positions[i].remaining - positions[i - 1].remaining, run, 1e-9);
        }
        farthest = std::max(farthest, std::abs(positions.front().position.point.x - start));
        EXPECT_NEAR(farthest, kSpan, 1e-6);
        EXPECT_NEAR(walked, kSteps, 1e-6);
    }
}

TEST(LeadRampWriters, WalkCurveForLength)
{
    // A closed square 4 by 4 of straight sides.
    TMsArray points;
    for (const Cxyz<float>& p : {Cxyz<float>{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}})
        points.AppendPoint(p);
    const CGridVal codes[] = {CGridVal(0), CGridVal(1), CGridVal(2), CGridVal(3), CGridVal(0)};
    TGridC grid(codes, 5);
    grid.closed = true;
    struct Case
    {
        const char* name;
        double length, scale;
        bool backwards;
        Cxyz<double> point, direction;
        bool reached;
    };
    const Case cases[] = {
        {"along the first side", 2, 1, false, {2, 0, 0}, {1, 0, 0}, true},
        {"round a corner", 5, 1, false, {4, 1, 0}, {0, 1, 0}, true},
        {"backwards", 1, 1, true, {0, 1, 0}, {0, 1, 0}, true},
        {"scaled steps", 5, 2, false, {2.5, 0, 0}, {1, 0, 0}, true},
        {"past the seam", 18, 1, false, {2, 0, 0}, {1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SLeadChainEntry> chain;
        const SCurveWalkEnd end = WalkCurveForLength(chain, FMsArray(points), FGridC(grid), 0,
                                                     c.length, c.scale, c.backwards);
        EXPECT_EQ(end.reached, c.reached);
        EXPECT_NEAR(end.point.x, c.point.x, 1e-9);
        EXPECT_NEAR(end.point.y, c.point.y, 1e-9);
        EXPECT_NEAR(end.direction.x, c.direction.x, 1e-9);
        EXPECT_NEAR(end.direction.y, c.direction.y, 1e-9);
        EXPECT_EQ(chain.front().x, 0);
        EXPECT_EQ(chain.back().z, c.length);
    }
}

TEST(LeadRampWriters, WalkOnALoopOfNoLengthEnds)
{
    TMsArray points;
    points.AppendPoint({1, 1, 0});
    const CGridVal codes[] = {CGridVal(0), CGridVal(0), CGridVal(0)};
    TGridC grid(codes, 3);
    grid.closed = true;
    std::vector<SLeadChainEntry> chain;
    const SCurveWalkEnd end =
        WalkCurveForLength(chain, FMsArray(points), FGridC(grid), 0, 5, 1, false);
    EXPECT_FALSE(end.reached);
    EXPECT_EQ(chain.size(), 1u);
}

TEST(LeadRampWriters, WalkAlongAnArc)
{
    // A half circle of radius 2 about (2, 0), anticlockwise from (0, 0)
    // through (2, -2) to (4, 0); a quarter of its length ends at (2 - sqrt 2,
    // -sqrt 2).
    TMsArray points;
    for (const Cxyz<float>& p : {Cxyz<float>{0, 0, 0}, {2, 0, 0}, {4, 0, 0}})
        points.AppendPoint(p);
    const CGridVal codes[] = {CGridVal(0), CGridVal::FromCode(0x5000001), CGridVal(2)};
    TGridC grid(codes, 3);
    std::vector<SLeadChainEntry> chain;
    const double quarter = 3.14159265358979 * 2 / 4;
    const SCurveWalkEnd end =
        WalkCurveForLength(chain, FMsArray(points), FGridC(grid), 0, quarter, 1, false);
    ASSERT_TRUE(end.reached);
    EXPECT_NEAR(end.point.x, 2 - std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(end.point.y, -std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(end.direction.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(end.direction.y, -std::sqrt(0.5), 1e-6);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[1].direction, 1);
}

TEST(LeadRampWriters, WritePointArcChain)
{
    // From the origin a half circle anticlockwise about (2, 0) to (4, 0),
    // then straight on to (4, 3); and a square of points, which stays open
    // because the linking pass goes on after it.
    struct Case
    {
        const char* name;
        std::vector<SLeadChainEntry> chain;
        std::vector<std::int32_t> kinds;
        bool closed;
    };
    const std::int32_t arc = CCurveSegBase::kArc;
    const std::int32_t line = CCurveSegBase::kStraight;
    const Case cases[] = {
        {"arc and line",
         {{0, 0, 0, 0}, {2, 0, 0, 1}, {4, 0, 0, 0}, {4, 3, 0, 0}},
         {arc, arc, line, CCurveSegBase::kChainEnd},
         false},
        {"loop",
         {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}},
         {line, line, line, line, CCurveSegBase::kChainEnd},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPipeThinToolpath toolpath;
        EXPECT_EQ(WritePointArcChain(toolpath, c.chain), c.closed);
        ASSERT_EQ(toolpath.passes.size(), 1u);
        std::vector<std::int32_t> kinds;
        for (const CThinSeg& seg : toolpath.passes[0].segs)
            kinds.push_back(seg.kind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(toolpath.lastPoint, (PipePoint{c.chain.back().x, c.chain.back().y, 0}));
    }
}

TEST(LeadRampWriters, ClockwiseChainArcTurnsClockwise)
{
    // Half circle about (2, 0) from the origin: clockwise passes above it.
    CPipeThinToolpath toolpath;
    WritePointArcChain(toolpath, {{0, 0, 0, 0}, {2, 0, 0, -1}, {4, 0, 0, 0}});
    const CThinSeg& first = toolpath.passes[0].segs.front();
    ASSERT_EQ(first.kind, CCurveSegBase::kArc);
    EXPECT_NEAR(first.End().x, 2, 1e-9);
    EXPECT_NEAR(first.End().y, 2, 1e-9);
}

namespace {
// The ends of the pass's moves in order, from the start of the first.
std::vector<PipePoint> PassPoints(const CPipeThinToolpath& toolpath)
{
    std::vector<PipePoint> points;
    for (const CThinSeg& seg : toolpath.passes.at(0).segs) {
        if (seg.kind == CCurveSegBase::kChainEnd || seg.kind == CCurveSegBase::kOpen)
            continue;
        if (points.empty())
            points.push_back(seg.Start());
        EXPECT_NEAR(seg.Start().z, points.back().z, 1e-9) << "the ramp jumps in height";
        points.push_back(seg.End());
    }
    return points;
}
}  // namespace

// An open ramp runs against the walk that placed it: back to the frag's
// entry from a walk on from there, on to its exit from a walk back from
// it, turning at the frag's ends. Over a frag of several vertices a ramp
// written the walk's way would go round the rest of the pass.
TEST(LeadRampWriters, OpenRampRunsToAndFroDownToWhereItsWalkStarted)
{
    struct SCase
    {
        const char* name;
        std::vector<Cxyz<float>> frag;
        std::int32_t steps;
        double length;
        bool atExit;
        std::vector<PipePoint> expected;
    };
    const SCase cases[] = {
        {"one segment, steps past both ends",
         {{0, 0, 0}, {3, 0, 0}},
         3,
         5,
         false,
         {{3, 0, 3}, {0, 0, 2.4}, {3, 0, 1.8}, {0, 0, 1.2}, {3, 0, 0.6}, {0, 0, 0}}},
        {"vertices, back to the entry",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         1,
         1.5,
         false,
         {{1.5, 0, 3}, {1, 0, 2}, {0, 0, 0}}},
        {"vertices, on to the exit",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         1,
         1.5,
         true,
         {{1.5, 0, 3}, {2, 0, 2}, {3, 0, 0}}},
        {"vertices, one turn at the exit",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         3,
         1.5,
         false,
         {{0.5, 0, 3},
          {0, 0, 8.0 / 3},
          {0.5, 0, 7.0 / 3},
          {1, 0, 2},
          {2, 0, 4.0 / 3},
          {1.5, 0, 1},
          {1, 0, 2.0 / 3},
          {0, 0, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        const CEntityKey frag = f.FragsOf({{c.frag}})[0];
        const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
        std::vector<SRampPosition> positions;
        const bool fromExit =
            ProfileRampPositions(*queries.Get(), c.steps, c.length, positions, c.atExit);
        CPipeThinToolpath toolpath;
        WriteOpenProfileRamp(toolpath, *queries.Get(), positions, 3, fromExit);
        const std::vector<PipePoint> points = PassPoints(toolpath);
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-9);
            EXPECT_NEAR(points[i].z, c.expected[i].z, 1e-9);
        }
    }
}

// A pass shorter than a ramp's step, as a rest roughing leaves between
// what the roughing before it cut: 0.725 long, steps of 1.02 that drop
// 1.02 tan 2 degrees each at most, 0.62 down. Every stretch of the ramp
// comes down at no more than 2 degrees, as on a pass long enough for its
// steps, where each step turning at the pass's end with a full step's drop
// came down at 2.8 degrees.
TEST(LeadRampWriters, RampOnAPassShorterThanItsStepKeepsItsAngle)
{
    constexpr double kStep = 1.02, kTop = 0.62;
    const double slope = std::tan(2 * std::numbers::pi / 180);
    const auto steps = static_cast<std::int32_t>(kTop / (kStep * slope) + 1);
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "walked back from the exit" : "walked on from the entry");
        SOrderFixture f;
        const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {0.725f, 0, 0}}}})[0];
        const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
        std::vector<SRampPosition> positions;
        const bool fromExit = ProfileRampPositions(*queries.Get(), steps, kStep, positions, atExit);
        CPipeThinToolpath toolpath;
        WriteOpenProfileRamp(toolpath, *queries.Get(), positions, kTop, fromExit);
        const std::vector<PipePoint> points = PassPoints(toolpath);
        ASSERT_GE(points.size(), 2u);
        EXPECT_NEAR(points.front().z, kTop, 1e-9);
        EXPECT_NEAR(points.back().z, 0, 1e-9);
        EXPECT_NEAR(points.back().x, atExit ? 0.725 : 0, 1e-6);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double run = std::abs(points[i].x - points[i - 1].x);
            EXPECT_LE(points[i - 1].z - points[i].z, run * slope + 1e-9) << i;
        }
    }
}

// A pass a thousandth of a step long is a point to the cutter: keeping
// the slope of 3 steps on it would take 3000 turns. The walk turns a
// thousand times, the ramp sharing its drop evenly among them from the
// top at its last place to the level at its first.
TEST(LeadRampWriters, RampOnAPassFarShorterThanItsStepTurnsAThousandTimesAtMost)
{
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {0.001f, 0, 0}}}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    ProfileRampPositions(*queries.Get(), 3, 1, positions, false);
    ASSERT_EQ(positions.size(), 1001u);
    EXPECT_NEAR(positions.front().remaining, 0, 1e-9);
    EXPECT_NEAR(positions.back().remaining, 3, 1e-9);
    for (std::size_t i = 1; i < positions.size(); ++i)
        ASSERT_NEAR(positions[i].remaining - positions[i - 1].remaining, 0.003, 1e-6) << i;
}

TEST(LeadRampWriters, ClosedRampDescendsRoundTheLoopToItsExit)
{
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    ProfileRampPositions(*queries.Get(), 5, 6, positions, false);
    CPipeThinToolpath toolpath;
    WriteClosedProfileRamp(toolpath, *queries.Get(), positions, 5);
    const std::vector<PipePoint> points = PassPoints(toolpath);
    ASSERT_GE(points.size(), 2u);
    // From 2 along the loop at the top, 30 round (six sides and a half) at
    // a steady slope, down to the exit at the frag's height.
    EXPECT_NEAR(points.front().x, 2, 1e-6);
    EXPECT_NEAR(points.front().y, 0, 1e-6);
    EXPECT_NEAR(points.front().z, 5, 1e-6);
    EXPECT_NEAR(points.back().x, 0, 1e-6);
    EXPECT_NEAR(points.back().y, 0, 1e-6);
    EXPECT_NEAR(points.back().z, 0, 1e-6);
    double along = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        along += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        EXPECT_NEAR(points[i].z, 5 - along / 6, 1e-6) << i;
    }
    EXPECT_NEAR(along, 30, 1e-6);
}

TEST(LeadRampWriters, InitEvaluatorRecordIsEmptyOnTheThreadHeap)
{
    const SLinkerEvaluatorRecord record = InitEvaluatorRecord(42);
    EXPECT_EQ(record.value, 42);
    EXPECT_EQ(record.count, 0);
    EXPECT_TRUE(record.evaluators.empty());
    EXPECT_EQ(record.keys.Size(), 0u);
    EXPECT_EQ(record.evaluators.get_allocator().Heap(), GetThreadHeap());
}

TEST(LeadRampWriters, RollingLeadOfNoLengthWritesOnlyItsFinalPoint)
{
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {10, 0, 0}}}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    const FragPosition a = queries.Get()->GetFragStartPosition();
    for (const bool leadOut : {false, true}) {
        SCOPED_TRACE(leadOut ? "lead-out" : "lead-in");
        CPipeThinToolpath toolpath;
        toolpath.StartPassOfKind({0, 0, 20});
        AppendFragLeadArc(toolpath, *queries.Get(), a, a, std::nullopt, 5, 0, leadOut, 0, 0, 1);
        const std::vector<PipePoint> points = PassPoints(toolpath);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[1].x, 0, 1e-9);
        EXPECT_NEAR(points[1].y, 0, 1e-9);
        EXPECT_NEAR(points[1].z, 1, 1e-9);
    }
}

namespace {
// Points every step along the pass's moves, vertical arcs on their circles
// and plan arcs through their own parameter, worked out here from the
// stored ends and centres.
std::vector<PipePoint> SampledPass(const CPipeThinToolpath& toolpath, double step)
{
    std::vector<PipePoint> samples;
    for (const CThinSeg& seg : toolpath.passes.at(0).segs) {
        const auto count = [&](double length) {
            return std::max(1, static_cast<int>(std::ceil(length / step)));
        };
        if (seg.kind == CCurveSegBase::kVerticalArc) {
            const PipePoint c = seg.points[1];
            const PipePoint u = seg.points[0] - c;
            const PipePoint v = seg.points[2] - c;
            const double r = Length(u);
            const double angle = std::acos(std::clamp(Dot(u, v) / (r * Length(v)), -1.0, 1.0));
            const int n = count(r * angle);
            for (int i = 0; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                const double s = std::sin(angle);
                samples.push_back(s > 1e-12 ? c + (std::sin((1 - t) * angle) / s) * u +
                                                  (std::sin(t * angle) / s) * v
                                            : c + u);
            }
        } else if (seg.kind == CCurveSegBase::kStraight || seg.kind == CCurveSegBase::kArc) {
            const int n = count(seg.Length());
            samples.push_back(seg.Start());
            for (int i = 1; i < n; ++i)
                samples.push_back(seg.PointAt(static_cast<double>(i) / n));
            samples.push_back(seg.End());
        }
    }
    return samples;
}
}  // namespace

TEST(LeadRampWriters, RollingLeadsNeverDipBelowTheCut)
{
    constexpr double kTolerance = 0.01;  // the cuts' own chords over the rounded model
    constexpr double kRadius = 5;
    // A floor with a pyramid on it; the cuts lie on the ball's tip surface,
    // worked out by dropping the ball without any box set.
    std::vector<LinkFacet> facets;
    AddFloor(facets, -20, -40, 120, 40);
    AddBump(facets, 60, 0, 10, 4);
    SLinkModel model(facets, kRadius);
    const auto onModel = [&](double x0, double x1, double y) {
        std::vector<Cxyz<float>> points;
        for (double x = x0; x <= x1 + 1e-9; x += 0.25)
            points.push_back({static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(model.Tip(x, y))});
        return points;
    };
    const std::vector<CEntityKey> frags =
        model.FragsOf({{onModel(0, 40, 20)},
                       {onModel(40, 80, 0)},
                       {{{0, -30, 0}, {10, -30, 0}, {10, -20, 0}, {0, -20, 0}}, true}});
    struct Case
    {
        const char* name;
        std::size_t frag;
        double from, to;  // along the frag
        bool leadOut;
        std::int32_t laps;
        double extra;
    };
    const Case cases[] = {
        {"lead-in longer than the radius on a level cut", 0, 5, 30, false, 0, 0},
        {"lead-in shorter than the radius", 0, 10, 13, false, 0, 0},
        {"lead-out from the cut", 0, 10, 30, true, 0, 0},
        {"lead-out that left the cut before the section", 0, 10, 12, true, 0, 2},
        {"lead-in over the pyramid", 1, 2, 36, false, 0, 0},
        {"lead-out over the pyramid", 1, 12, 30, true, 0, 0},
        {"lead-in with a lap round a closed cut", 2, 5, 15, false, 1, 0},
        {"lead-out with a lap round a closed cut", 2, 5, 15, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFragQueriesHolder queries(model.database, frags[c.frag], Quaternion{0, 0, 0, 1}, 0);
        const CFragQueries& frag = *queries.Get();
        Cxyz<double> axis;
        double along = c.from;
        const FragPosition a = frag.OffsetFragPosition(frag.GetFragStartPosition(), along, axis);
        along = c.to;
        const FragPosition b = frag.OffsetFragPosition(frag.GetFragStartPosition(), along, axis);
        CPipeThinToolpath toolpath;
        // A lead-in comes down from above its start.
        toolpath.StartPassOfKind(c.leadOut ? a.point : a.point + Cxyz<double>{0, 0, 50});
        AppendFragLeadArc(toolpath, frag, a, b, std::nullopt, kRadius, c.laps, c.leadOut, c.extra,
                          0, 0);
        const std::vector<PipePoint> samples = SampledPass(toolpath, 0.05);
        ASSERT_GE(samples.size(), 2u);
        double highest = 0;
        for (const PipePoint& p : samples) {
            const double tip = model.Tip(p.x, p.y);
            ASSERT_GE(p.z, tip - kTolerance) << "at " << p.x << " " << p.y;
            highest = std::max(highest, p.z - tip);
        }
        // The lead rises off the cut (by the circle's rise at its length)
        // and meets it where it ends (lead-in) or begins (lead-out).
        EXPECT_GT(highest, 0.5) << "the lead lies on the cut";
        if (c.leadOut) {
            if (c.extra == 0) {
                EXPECT_NEAR(Length(samples.front() - a.point), 0, 1e-6);
            }
        } else {
            EXPECT_NEAR(Length(samples.back() - b.point), 0, 1e-6);
        }
    }
}
