#include "Machining/FragOrder/LeadRampWriters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"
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
    // next runs back, so the ramp turns at both ends.
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {3, 0, 0}}}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    EXPECT_FALSE(ProfileRampPositions(*queries.Get(), 3, 5, positions, false));
    ASSERT_EQ(positions.size(), 4u);
    // Handed over last first: start, end, start, end.
    const double xs[] = {3, 0, 3, 0};
    const std::int32_t remaining[] = {0, 1, 2, 3};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(positions[i].position.point.x, xs[i], 1e-9);
        EXPECT_EQ(positions[i].remaining, remaining[i]);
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

TEST(LeadRampWriters, OpenRampRunsToAndFroDownToTheStart)
{
    // The frag 3 long, steps of 5: the ramp turns at both ends and descends
    // one third of the top height per step.
    SOrderFixture f;
    const CEntityKey frag = f.FragsOf({{{{0, 0, 0}, {3, 0, 0}}}})[0];
    const CFragQueriesHolder queries(f.database, frag, Quaternion{0, 0, 0, 1}, 0);
    std::vector<SRampPosition> positions;
    ProfileRampPositions(*queries.Get(), 3, 5, positions, false);
    CPipeThinToolpath toolpath;
    WriteOpenProfileRamp(toolpath, *queries.Get(), positions, 3, true);
    const std::vector<PipePoint> points = PassPoints(toolpath);
    const std::vector<PipePoint> expected = {{3, 0, 3}, {0, 0, 2}, {3, 0, 1}, {0, 0, 0}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(points[i].z, expected[i].z, 1e-9);
    }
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
