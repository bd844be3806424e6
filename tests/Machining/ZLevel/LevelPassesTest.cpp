#include "Machining/ZLevel/LevelPasses.h"
#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
using Polygon = std::vector<Cxyz<float>>;

bool InsidePolygon(const FMsArray& points, const FGridC& loop, double x, double y)
{
    FGridC view(loop);
    bool inside = false;
    const std::uint64_t n = view.closed ? view.count - 1 : view.count;
    for (std::uint64_t i = 0; i < n; ++i) {
        const Cxyz<float> a = points.Point(GetGridPoint(view, i).PointIndex());
        const Cxyz<float> b = points.Point(GetGridPoint(view, (i + 1) % n).PointIndex());
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Loops nested by their first points, as the tool box set would find them
// for loops that do not cross: every loop inside an even number of others
// starts a pocket, and the loops directly inside it join it.
class CPolygonQueries : public ILevelLoopQueries
{
public:
    std::vector<std::vector<std::uint64_t>>
    FindPockets(const FMsArray& points, std::span<const FGridC> loops) const override
    {
        std::vector<std::vector<std::uint64_t>> containers(loops.size());
        for (std::size_t i = 0; i < loops.size(); ++i) {
            FGridC view(loops[i]);
            const Cxyz<float> p = points.Point(GetGridPoint(view, 0).PointIndex());
            for (std::size_t k = 0; k < loops.size(); ++k)
                if (k != i && InsidePolygon(points, loops[k], p.x, p.y))
                    containers[i].push_back(k);
        }
        std::vector<std::vector<std::uint64_t>> pockets;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            if (containers[i].size() % 2 != 0)
                continue;
            pockets.push_back({i});
            for (std::size_t k = 0; k < loops.size(); ++k)
                if (containers[k].size() == containers[i].size() + 1 &&
                    std::find(containers[k].begin(), containers[k].end(), i) != containers[k].end())
                    pockets.back().push_back(k);
        }
        return pockets;
    }
    std::vector<bool> AreInside(const FMsArray& points, std::span<const FGridC> loops,
                                const std::vector<Cxy<double>>& at) const override
    {
        std::vector<bool> result;
        for (const Cxy<double>& p : at) {
            bool inside = false;
            for (const FGridC& loop : loops)
                inside ^= InsidePolygon(points, loop, p.x, p.y);
            result.push_back(inside);
        }
        return result;
    }
};

// Appends a grid over new points, closed when asked (the last position then
// reads the first point again).
void AddGrid(TMsArray& points, std::vector<TGridC>& grids, const Polygon& polygon,
             std::int32_t kind, bool closed)
{
    TGridC grid;
    grid.passKind = kind;
    for (const Cxyz<float>& p : polygon) {
        grid.Append(CGridVal::FromCode(points.PointCount()));
        points.AppendPoint(p);
    }
    if (closed) {
        grid.Append(CGridVal::FromCode(points.PointCount()));
        grid.closed = true;
    }
    grids.push_back(std::move(grid));
}

Polygon Square(float x0, float y0, float size, float z = 5)
{
    return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
}

Polygon Line(float x0, float y0, float x1, float y1, float z = 5)
{
    return {{x0, y0, z}, {x1, y1, z}};
}

std::vector<std::uint64_t> PassCounts(CEntityDatabase& database, CEntityKey key)
{
    const CEntityHolderR<CTessLinearBase> toolpath(&database, key);
    std::vector<std::uint64_t> counts;
    for (const GridC& pass : toolpath->passes)
        counts.push_back(pass.count);
    return counts;
}

std::size_t FragsOn(CEntityDatabase& database, const EntityList& frags, CEntityKey toolpath)
{
    std::size_t n = 0;
    for (const CEntityKey key : frags.Elements()) {
        const CEntityHolderR<CToolpathFrag> frag(&database, key);
        n += frag->toolpathKey == toolpath;
    }
    return n;
}
}  // namespace

TEST(CLevelPasses, OneOuterLoopWritesEveryPassAsOneToolpath)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathAreaClear;
    AddGrid(level.loopPoints, level.loopGrids, Square(0, 0, 10), kOuterLoopKind, true);
    AddGrid(level.loopPoints, level.loopGrids, Square(4, 4, 2), kInnerLoopKind, true);
    AddGrid(level.loopPoints, level.loopGrids, Line(50, 50, 60, 50), 32, false);
    std::int32_t counter = 7;
    const EntityList keys = level.WritePocketToolpaths(database, counter, false, false, false,
                                                       nullptr, CPolygonQueries());
    ASSERT_EQ(keys.Size(), 1u);
    const CEntityKey key = keys.Elements()[0];
    EXPECT_EQ(counter, 8);
    EXPECT_EQ(level.toolpathKey, key);
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(key));
    EXPECT_EQ(PassCounts(database, key), (std::vector<std::uint64_t>{5, 5, 2}));
    const CEntityHolderR<CTessToolpathAreaClear> toolpath(&database, key);
    EXPECT_EQ(toolpath->GetTypeNumber(), kTypeTessToolpathAreaClear);
    EXPECT_EQ(toolpath->toolpathNumber, 7);
    EXPECT_EQ(FragsOn(database, level.fragKeys, key), 3u);
}

TEST(CLevelPasses, PocketsKeepTheLevelsPositionsAndTheirOwnOpenPasses)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathHorizontalArea;
    AddGrid(level.loopPoints, level.loopGrids, Square(0, 0, 10), kOuterLoopKind, true);   // 0
    AddGrid(level.loopPoints, level.loopGrids, Line(1, 1, 3, 1), 32, false);              // 1: in A
    AddGrid(level.loopPoints, level.loopGrids, Square(20, 0, 10), kOuterLoopKind, true);  // 2
    AddGrid(level.loopPoints, level.loopGrids, Square(24, 4, 2), kInnerLoopKind, true);   // 3
    AddGrid(level.loopPoints, level.loopGrids, Line(25, 5, 25.5f, 5), 32,
            false);                                                             // 4: in B's island
    AddGrid(level.loopPoints, level.loopGrids, Line(21, 1, 22, 1), 32, false);  // 5: in B
    AddGrid(level.loopPoints, level.loopGrids, Line(50, 50, 60, 50), 32, false);  // 6: outside
    struct SCase
    {
        const char* name;
        bool placeOpen;
        std::vector<std::uint64_t> first;
        std::vector<std::uint64_t> second;
    } cases[] = {
        {"loops only", false, {5, 0, 0, 0, 0, 0, 0}, {0, 0, 5, 5, 0, 0, 0}},
        {"open passes placed", true, {5, 2, 0, 0, 0, 0, 0}, {0, 0, 5, 5, 0, 2, 0}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::int32_t counter = 0;
        const EntityList keys = level.WritePocketToolpaths(database, counter, test.placeOpen, false,
                                                           false, nullptr, CPolygonQueries());
        ASSERT_EQ(keys.Size(), 2u);
        EXPECT_EQ(counter, 2);
        EXPECT_EQ(PassCounts(database, keys.Elements()[0]), test.first);
        EXPECT_EQ(PassCounts(database, keys.Elements()[1]), test.second);
        for (const CEntityKey key : keys.Elements()) {
            EXPECT_TRUE(database.GetEntityStore().IsCommitted(key));
            const CEntityHolderR<CTessToolpathHorizontalArea> toolpath(&database, key);
            EXPECT_EQ(toolpath->GetTypeNumber(), kTypeTessToolpathHorizontalArea);
            EXPECT_GT(FragsOn(database, level.fragKeys, key), 0u);
        }
    }
}

TEST(CLevelPasses, RemappedLinksAndTheSecondToolpath)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathAreaClear;
    AddGrid(level.loopPoints, level.loopGrids, Square(0, 0, 10), kOuterLoopKind, true);
    AddGrid(level.loopPoints, level.loopGrids, Square(20, 0, 10), kOuterLoopKind, true);
    level.passPoints = TMsArray(true, 0, 0, 5);  // flat at z 5
    TGridC pass;
    pass.passKind = 32;
    for (const Cxyz<float>& p : Line(1, 1, 3, 1)) {
        pass.Append(CGridVal::FromCode(level.passPoints.PointCount()));
        level.passPoints.AppendPoint(p);
    }
    level.passGrids.push_back(pass);
    level.links = {{3, 1}, {1, 0}, {2, 1}};
    level.remap = {{1, 0}, {3, 1}, {2, -1}};
    std::int32_t counter = 4;
    const EntityList keys = level.WritePocketToolpaths(database, counter, true, true, false,
                                                       nullptr, CPolygonQueries());
    ASSERT_EQ(keys.Size(), 2u);
    EXPECT_EQ(level.links, (std::vector<LevelLink>{{1, 0}}));
    for (const CEntityKey key : keys.Elements()) {
        const CEntityHolderR<CTessToolpathAreaClear> first(&database, key);
        EXPECT_EQ(first->passPairs, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}}));
        ASSERT_NE(first->companionKey, kNoEntity);
        EXPECT_TRUE(database.GetEntityStore().IsCommitted(first->companionKey));
        const CEntityHolderR<CTessToolpathHorizontalArea> second(&database, first->companionKey);
        EXPECT_EQ(second->toolpathNumber, first->toolpathNumber);
        EXPECT_TRUE(second->passPairs.empty());
        ASSERT_EQ(second->passes.size(), 1u);
        // The flat pass comes out in world coordinates.
        EXPECT_FALSE(second->points.planar);
        EXPECT_EQ(second->points.Point(second->passes[0].start), (Cxyz<float>{1, 1, 5}));
    }
}

// Trimmed to surfaces, a pocket's toolpath gets frags of what its own grids
// keep, and none for the grids the other pocket holds.
TEST(CLevelPasses, KeptPiecesBecomeEachPocketsFrags)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathAreaClear;
    AddGrid(level.loopPoints, level.loopGrids, Square(0, 0, 10), kOuterLoopKind, true);   // 0
    AddGrid(level.loopPoints, level.loopGrids, Line(1, 1, 3, 1), 32, false);              // 1
    AddGrid(level.loopPoints, level.loopGrids, Square(20, 0, 10), kOuterLoopKind, true);  // 2
    AddGrid(level.loopPoints, level.loopGrids, Line(21, 1, 23, 1), 32, false);            // 3
    // Along the first edge of each square; nothing of the open passes.
    const auto piece = [](double x0, double x1) {
        return FragPositionPair{{1, {x0, 0, 5}, FragPosition::kStart},
                                {1, {x1, 0, 5}, FragPosition::kEnd}};
    };
    const LevelPieces kept{{piece(2, 6)}, {}, {piece(22, 26)}, {}};
    std::int32_t counter = 0;
    const EntityList keys =
        level.WritePocketToolpaths(database, counter, true, false, false, &kept, CPolygonQueries());
    ASSERT_EQ(keys.Size(), 2u);
    EXPECT_EQ(PassCounts(database, keys.Elements()[0]), (std::vector<std::uint64_t>{5, 2, 0, 0}));
    EXPECT_EQ(PassCounts(database, keys.Elements()[1]), (std::vector<std::uint64_t>{0, 0, 5, 2}));
    ASSERT_EQ(level.fragKeys.Size(), 2u);
    EXPECT_EQ(level.allFragKeys.Size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const CEntityKey toolpath = keys.Elements()[k];
        EXPECT_EQ(FragsOn(database, level.fragKeys, toolpath), 1u);
        for (const CEntityKey key : level.fragKeys.Elements()) {
            const CEntityHolderR<CToolpathFrag> frag(&database, key);
            if (frag->toolpathKey != toolpath)
                continue;
            EXPECT_EQ(frag->passIndex, 2 * k);
            EXPECT_DOUBLE_EQ(frag->start.point.x, 20.0 * k + 2);
            EXPECT_DOUBLE_EQ(frag->end.point.x, 20.0 * k + 6);
        }
    }
}

TEST(CLevelPasses, WriteToolpathWritesThePassGrids)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathWaterline;
    std::int32_t counter = 0;
    // No grids: no toolpath, but the level still counts.
    EXPECT_EQ(level.WriteToolpath(database, counter, false, false), kNoEntity);
    EXPECT_EQ(counter, 1);

    AddGrid(level.passPoints, level.passGrids, Square(0, 0, 10), 13, true);
    const CEntityKey key = level.WriteToolpath(database, counter, false, false);
    ASSERT_NE(key, kNoEntity);
    EXPECT_EQ(counter, 2);
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(key));
    const CEntityHolderR<CTessToolpathWaterline> toolpath(&database, key);
    EXPECT_EQ(toolpath->toolpathNumber, 1);
    EXPECT_EQ(toolpath->passes.size(), 1u);

    // Kept open, it is written in horizontal form, which the waterline kind
    // lacks.
    EXPECT_NE(FailureText([&] { level.WriteToolpath(database, counter, false, true); }),
              "<no exception>");
    level.toolpathType = kTypeTessToolpathAreaClear;
    const CEntityKey open = level.WriteToolpath(database, counter, false, true);
    ASSERT_NE(open, kNoEntity);
    EXPECT_FALSE(database.GetEntityStore().IsCommitted(open));
}

TEST(CreateMillToolpath, HorizontalFormOnlyForTheHorizontalAreaFamily)
{
    CEntityDatabase database;
    CLevelPasses level;
    AddGrid(level.passPoints, level.passGrids, Square(0, 0, 10), kOuterLoopKind, true);
    const std::vector<FGridC> views = MakeGridViews(level.passGrids);
    const std::vector<LevelLink> links{{2, 1}, {1, 0}};
    for (const std::int32_t type : {kTypeTessToolpathAreaClear, kTypeTessToolpathHorizontalArea,
                                    kTypeTessToolpathCoreRoughing}) {
        SCOPED_TRACE(type);
        level.toolpathType = type;
        const CEntityKey key =
            CreateMillToolpath(level, database, 3, FMsArray(level.passPoints), views, links, true);
        const CEntityHolderR<CTessToolpathHorizontalArea> toolpath(&database, key);
        EXPECT_EQ(toolpath->GetTypeNumber(), type);
        EXPECT_EQ(toolpath->passPairs,
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {2, 1}}));
        EXPECT_EQ(toolpath->toolpathNumber, 3);
        EXPECT_GT(toolpath->diameter, 0);
    }
    level.toolpathType = kTypeTessToolpathWaterline;
    EXPECT_EQ(FailureText([&] {
                  CreateMillToolpath(level, database, 3, FMsArray(level.passPoints), views, links,
                                     true);
              }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrW, line 101.]");
    EXPECT_EQ(CreateMillToolpath(level, database, 3, FMsArray(level.passPoints), {}, links, false),
              kNoEntity);
}

TEST(RemapLinks, LooksUpEachOldIndex)
{
    struct SCase
    {
        const char* name;
        std::vector<LevelLink> links;
        std::vector<LevelRemap> remap;
        std::vector<LevelLink> expected;
    } cases[] = {
        {"renumbered", {{0, 1}, {1, 2}}, {{0, 5}, {1, 6}, {2, 7}}, {{5, 6}, {6, 7}}},
        {"a dropped grid takes its links", {{0, 1}, {1, 2}}, {{0, 0}, {1, -1}, {2, 1}}, {}},
        // Entries not at their old index's position: a sparse, unsorted list.
        {"sparse and unsorted", {{9, 4}, {4, 2}}, {{9, 1}, {4, 0}}, {{1, 0}}},
        {"no entry drops the link", {{0, 3}}, {{0, 0}}, {}},
        {"negative old index", {{-1, 0}}, {{-1, 2}, {0, 1}}, {}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<LevelLink> links = test.links;
        RemapLinks(links, test.remap);
        EXPECT_EQ(links, test.expected);
    }
}

TEST(AppendGridsWithPoints, CopiesThePointsAndKeepsTheFlags)
{
    TMsArray source(true, 0, 0, 2.5);
    for (const Cxyz<float>& p : Square(0, 0, 4))
        source.AppendPoint(p);
    TGridC grid;
    grid.passKind = 31;
    grid.Append(CGridVal::FromCode(1));
    grid.Append(CGridVal::FromCode(2 | CGridVal::kKindMarker));
    grid.Append(CGridVal::FromCode(3));
    TMsArray points;
    points.AppendPoint({9, 9, 9});
    std::vector<TGridC> grids;
    AppendGridsWithPoints(points, grids, FMsArray(source), MakeGridViews({grid}));
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].passKind, 31);
    EXPECT_EQ(grids[0].start, 1u);
    ASSERT_EQ(points.PointCount(), 4u);
    EXPECT_EQ(points.Point(1), (Cxyz<float>{4, 0, 2.5f}));
    EXPECT_EQ(grids[0].GetGridVal(1).code, 2u | CGridVal::kKindMarker);
    EXPECT_EQ(grids[0].GetGridVal(2).code, 3u);
}

TEST(MakeGridViewsWithSeparators, AnEmptyViewBeforeEveryOpenPass)
{
    TMsArray points;
    std::vector<TGridC> grids;
    AddGrid(points, grids, Square(0, 0, 10), kOuterLoopKind, true);
    AddGrid(points, grids, Line(1, 1, 2, 2), 32, false);
    AddGrid(points, grids, Square(2, 2, 1), kInnerLoopKind, true);
    const std::vector<FGridC> views = MakeGridViewsWithSeparators(grids);
    std::vector<std::uint64_t> counts;
    for (const FGridC& view : views)
        counts.push_back(view.count);
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{5, 0, 2, 5}));
}

TEST(LinkSubToolpath, RecordsTheCompanionAndItsNumber)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathAreaClear;
    AddGrid(level.passPoints, level.passGrids, Square(0, 0, 10), kOuterLoopKind, true);
    std::int32_t counter = 0;
    const CEntityKey first = level.WriteToolpath(database, counter, true, true);
    counter = 12;
    const CEntityKey second = level.WriteToolpath(database, counter, true, false);
    const EntityList frags = LinkSubToolpath(first, database, second);
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(first));
    EXPECT_EQ(FragsOn(database, frags, first), frags.Size());
    EXPECT_FALSE(frags.IsEmpty());
    const CEntityHolderR<CTessToolpathAreaClear> toolpath(&database, first);
    EXPECT_EQ(toolpath->companionKey, second);
    EXPECT_EQ(toolpath->toolpathNumber, 12);
}

TEST(CLevelPasses, PocketsOverTheToolBoxSet)
{
    CEntityDatabase database;
    CLevelPasses level;
    level.toolpathType = kTypeTessToolpathAreaClear;
    AddGrid(level.loopPoints, level.loopGrids, Square(0, 0, 10), kOuterLoopKind, true);
    AddGrid(level.loopPoints, level.loopGrids, Line(1, 1, 3, 1), 32, false);
    AddGrid(level.loopPoints, level.loopGrids, Square(20, 0, 10), kOuterLoopKind, true);
    AddGrid(level.loopPoints, level.loopGrids, Square(24, 4, 2), kInnerLoopKind, true);
    AddGrid(level.loopPoints, level.loopGrids, Line(50, 50, 60, 50), 32, false);
    std::int32_t counter = 0;
    const EntityList keys = level.WritePocketToolpaths(database, counter, true, false, false);
    ASSERT_EQ(keys.Size(), 2u);
    EXPECT_EQ(PassCounts(database, keys.Elements()[0]),
              (std::vector<std::uint64_t>{5, 2, 0, 0, 0}));
    EXPECT_EQ(PassCounts(database, keys.Elements()[1]),
              (std::vector<std::uint64_t>{0, 0, 5, 5, 0}));
}
