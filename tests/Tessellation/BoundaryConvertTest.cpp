/*
 * Builds toolpath frags and linear curves, converts them to flat boundaries and checks the point
 * order, arc directions, grid codes, closing, name and box that come back. The conversion tests
 * each use a fresh database and read a made boundary through SBoundaryOf, because the converters
 * answer the key of a frag and not of the boundary itself. The quaternion {0, 0, 0, 1} turns
 * nothing, so tests that pass it see the source's own x and y. The last test fills boundaries
 * directly, without a database, to pin down what AppendLoop refuses.
 */
#include "Tessellation/TessBoundary.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/RotationAngles.h"
#include "Database/EntityAttributes.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {

// Only the start of the failure text is compared, so text after the message does not matter.
bool Raises(const std::function<void()>& f, const std::string& message)
{
    return FailureText(f).rfind(message, 0) == 0;
}

// A toolpath of one closed pass through the points, in order, and its frag
// over the whole loop.
CEntityKey ClosedFrag(CEntityDatabase& database, const std::vector<Cxyz<float>>& loop)
{
    RegisterTestToolpathType();
    CEntityKey toolpath = kNoEntity;
    {
        // The holder writes the new entity's key into toolpath, and its scope ends before
        // CommitEntity uses that key.
        CEntityHolderW<CTestToolpath> written(&database, kTypeTestToolpath, toolpath);
        MsArray points;
        TGridC grid;
        for (const Cxyz<float>& p : loop) {
            // PointCount is read before the append, so each code is the index of the point about
            // to be stored.
            grid.AppendExplicit(CGridVal::FromCode(points.PointCount()));
            points.AppendPoint(p);
        }
        // The closing position has a code of its own, one past the last point: a triangle stores
        // codes 0, 1, 2, 3 over three points.
        grid.AppendExplicit(CGridVal::FromCode(points.PointCount()));
        grid.closed = true;
        written->AppendPasses(points, ToStoredGrid(grid));
    }
    database.GetEntityStore().CommitEntity(toolpath);
    CEntityKey frag = kNoEntity;
    // The end position is grid index loop.size(), the closing one, so n points give a frag of n +
    // 1 positions.
    CreateFragOfToolpath(frag, database, toolpath, 0, true, FragPosition{0, {}, 0}, true,
                         FragPosition{loop.size(), {}, 2}, true, false, false);
    return frag;
}

// The boundary whose frag the converters answered, read.
struct SBoundaryOf
{
    SBoundaryOf(CEntityDatabase& database, CEntityKey fragKey)
    {
        // The key passed in is the frag's; the boundary is reached through the frag's toolpathKey.
        CEntityHolderR<CToolpathFrag> frag(&database, fragKey);
        boundary.Acquire(&database, frag->toolpathKey);
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*boundary);
        name = attributes->name;
    }
    std::vector<Cxyz<float>> Points() const
    {
        std::vector<Cxyz<float>> points;
        for (std::size_t i = 0; i < boundary->points.PointCount(); ++i)
            points.push_back(boundary->points.Point(i));
        return points;
    }
    CEntityHolderR<CTessBoundary> boundary;
    CString name;
};

void ExpectPoints(const std::vector<Cxyz<float>>& actual, const std::vector<Cxyz<float>>& expected)
{
    // A failed ASSERT_EQ leaves only this helper, which keeps the loop from reading past a shorter
    // actual; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5);
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5);
        // Exact, unlike x and y: a boundary is flat, so no rounding left over from a turn is
        // accepted in the height.
        EXPECT_EQ(actual[i].z, 0);
    }
}
}  // namespace

TEST(ConvertFragToBoundary, ClosedFragOfThreePositionsMakesNothing)
{
    CEntityDatabase database;
    // Two points and the closing position make three positions, too few for a boundary.
    const CEntityKey frag = ClosedFrag(database, {{0, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(ConvertFragToBoundary(database, frag, {0, 0, 0, 1}), kNoEntity);
    EXPECT_TRUE(database.GetEntityStore().GetKeysOfType(kTypeTessBoundary).IsEmpty());

    // A triangle has four: its closing position is added.
    const CEntityKey triangle = ClosedFrag(database, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}});
    const SBoundaryOf made(database, ConvertFragToBoundary(database, triangle, {0, 0, 0, 1}));
    const GridC& pass = made.boundary->passes.front();
    EXPECT_TRUE(pass.closed);
    EXPECT_EQ(CodesOf(pass), (std::vector<std::uint64_t>{0, 1, 2, 3, 0}));
}

TEST(ConvertFragToBoundary, HelixWalkedBackwardsTurnsTheOtherWay)
{
    CEntityDatabase database;
    // Forwards, the arc runs clockwise about (0, 0) from (1, 0) to (0, -1). Walked from its end it
    // goes from (0, -1) to (1, 0), which is anticlockwise, so the flag has to flip when the points
    // are reversed. The centre stays in the middle and keeps index 1.
    const CEntityKey frag = CreateTestFrag(
        database, {{{1, 0, 2}, {0, 0, 2}, {0, -1, 1}}, {0, 1 | kClockwiseArc, 2}, {}, std::nullopt},
        kTypeTessToolpathDrilling, true);
    const SBoundaryOf made(database, ConvertFragToBoundary(database, frag, {0, 0, 0, 1}));
    EXPECT_EQ(std::string(made.name), "Toolpath");
    const GridC& pass = made.boundary->passes.front();
    EXPECT_FALSE(pass.closed);
    EXPECT_EQ(CodesOf(pass), (std::vector<std::uint64_t>{0, 1 | kAnticlockwiseArc, 2}));
    ExpectPoints(made.Points(), {{0, -1, 0}, {0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(made.boundary->box.count, 3);
}

TEST(ConvertFragToBoundary, OtherEntitiesHaveNoFragEvaluator)
{
    CEntityDatabase database;
    const CEntityKey toolpath =
        CreateTestToolpath(database, {{{0, 0, 0}, {1, 0, 0}}, {0, 1}, {}, std::nullopt});
    // The key is the toolpath's own, not that of a frag over it.
    EXPECT_TRUE(Raises(
        [&] {
            ConvertFragToBoundary(database, toolpath, {0, 0, 0, 1});
        },
        "Entity wrong type in evaluator."));
}

TEST(ConvertLinearToBoundary, RotatedFirstPassKeepsTheSourcesName)
{
    CEntityDatabase database;
    CEntityKey source = kNoEntity;
    {
        CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, source);
        const std::vector<Cxyz<double>> points{{1, 2, 3}, {4, 5, 6}, {4, 0, 0}};
        GridC pass;
        pass.count = points.size();
        curve->SetCurve(points.data(), points.size(), nullptr, 0, pass, kNoEntity, kNoEntity);
        CEntityAttributesHolderW attributes(*curve);
        attributes->SetName("Edge 7");
    }
    database.GetEntityStore().CommitEntity(source);
    // A quarter turn about X: (x, y, z) is seen at (x, -z, y).
    const Quaternion aQuarter = QuaternionFromEulerAngles({std::numbers::pi / 2, 0, 0});
    const SBoundaryOf made(database, ConvertLinearToBoundary(database, source, aQuarter));
    EXPECT_EQ(std::string(made.name), "Edge 7");
    // (1, 2, 3) is seen at (1, -3, 2) and flattened to (1, -3, 0); (4, 5, 6) goes to (4, -6, 5)
    // and then (4, -6, 0).
    ExpectPoints(made.Points(), {{1, -3, 0}, {4, -6, 0}, {4, 0, 0}});
    EXPECT_FALSE(made.boundary->passes.front().closed);
}

TEST(ConvertLinearToBoundary, SourceWithoutPassesMakesNothing)
{
    CEntityDatabase database;
    RegisterTestToolpathType();
    CEntityKey empty = kNoEntity;
    {
        // The toolpath is created and released without a pass being appended.
        CEntityHolderW<CTestToolpath> written(&database, kTypeTestToolpath, empty);
    }
    database.GetEntityStore().CommitEntity(empty);
    EXPECT_EQ(ConvertLinearToBoundary(database, empty, {0, 0, 0, 1}), kNoEntity);
    EXPECT_TRUE(database.GetEntityStore().GetKeysOfType(kTypeTessBoundary).IsEmpty());
}

TEST(BoundaryLoops, FillingRefusesABoundaryWithPassesOrAnEmptyGrid)
{
    MsArray points(true, 0, 0, 0);
    points.AppendPoint({0, 0, 0});
    points.AppendPoint({1, 0, 0});
    TGridC grid;
    grid.Append(CGridVal::FromCode(0));
    grid.Append(CGridVal::FromCode(1));
    CTessBoundary boundary;
    // The empty grid is refused before a pass is stored, so the same boundary can still be filled
    // below.
    EXPECT_TRUE(Raises([&] { boundary.AppendLoop(FMsArray(points), FGridC(TGridC())); },
                       "Bad input data."));
    EXPECT_TRUE(boundary.passes.empty());
    boundary.AppendLoop(FMsArray(points), FGridC(grid));
    // A boundary takes one loop: the second call fails and leaves the one pass and two points of
    // the first.
    EXPECT_TRUE(
        Raises([&] { boundary.AppendLoop(FMsArray(points), FGridC(grid)); }, "Bad input data."));
    EXPECT_EQ(boundary.passes.size(), 1u);
    EXPECT_EQ(boundary.points.PointCount(), 2u);

    // The rotated form reads its heights replaced before turning.
    CTessBoundary raised;
    const FMsArray view(points);
    // The height 0 of the first point is replaced by 7, and the quarter turn then brings (0, 0, 7)
    // to (0, -7, 0). Replacing the height after the turn would leave y at 0.
    raised.AppendRotatedLoop(
        {view, QuaternionFromEulerAngles({std::numbers::pi / 2, 0, 0}), true, 7}, FGridC(grid));
    EXPECT_NEAR(raised.points.Point(0).y, -7, 1e-5);
}
