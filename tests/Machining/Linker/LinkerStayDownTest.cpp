#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "OwnEngineFixture.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerRamps.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

using Loop = std::vector<Cxy<float>>;

// The area's loops: the 40 x 40 wall and a 10 x 10 island 4 from its left
// side.
const Loop kWall{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
const Loop kIsland{{4, 15}, {14, 15}, {14, 25}, {4, 25}};

// Inside the area by crossing parity over the fixture's own loops, with no
// code of the linker's.
bool InsideByParity(double x, double y)
{
    int crossings = 0;
    for (const Loop* loop : {&kWall, &kIsland})
        for (std::size_t i = 0; i < loop->size(); ++i) {
            const Cxy<float>& a = (*loop)[i];
            const Cxy<float>& b = (*loop)[(i + 1) % loop->size()];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                ++crossings;
        }
    return crossings % 2 == 1;
}

// Area-clear levels whose closed level passes are the wall and the island
// and whose cutting passes are the given loops, each a frag; the first level
// is at height 0 unless one is added above it.
struct SAreaRun : SOwnEngineRun
{
    explicit SAreaRun(const std::vector<Loop>& cuts)
    {
        settings.PassesKind = 2;
        settings.LinkMaxStayOnSurface = 30;
        settings.ProfileLinkRadius = 1;
        settings.HelixDiameter = 6;
        settings.ProfileRampStyleIs0 = false;
        settings.DropPerHelixRevolution = 1;
        settings.ProfileRampDropPerStep = 2;
        context.StepMachTolerance = 0;
        area = Level(cuts, 0, 0);
    }

    CEntityKey Level(const std::vector<Loop>& cuts, float z, std::int32_t number)
    {
        MsArray points(true, 0, 0, z);
        std::vector<GridC> grids;
        const auto add = [&](const Loop& loop, std::int32_t kind) {
            const std::uint64_t first = points.PointCount();
            std::vector<CGridVal> values;
            for (std::size_t i = 0; i < loop.size(); ++i) {
                points.AppendPoint(Cxyz<float>{loop[i].x, loop[i].y, z});
                values.push_back(CGridVal::FromCode(first + i));
            }
            values.push_back(CGridVal::FromCode(first));
            TGridC grid(values.data(), values.size());
            grid.closed = true;
            grid.passKind = kind;
            grids.push_back(ToStoredGrid(grid));
        };
        add(kWall, 30);
        add(kIsland, 31);
        for (const Loop& loop : cuts)
            add(loop, 0);
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessToolpathAreaClear> toolpath(&database, kTypeTessToolpathAreaClear,
                                                            key);
            toolpath->AppendPasses(points, grids);
            toolpath->RecomputeBox();
            toolpath->toolpathNumber = number;
        }
        database.GetEntityStore().CommitEntity(key);
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            CEntityKey frag = kNoEntity;
            CreateFragOfToolpath(frag, database, key, 2 + i, true, FragPosition{0, {}, 0}, true,
                                 FragPosition{cuts[i].size(), {}, 2}, true, false, false);
            {
                CEntityHolderW<CToolpathFrag> held;
                held.Attach(&database, frag);
                held->toolpathType = kTypeTessToolpathAreaClear;
                held->moveClass = MoveClassOfToolpathType(kTypeTessToolpathAreaClear);
            }
            frags.push_back(frag);
        }
        return key;
    }

    CLinkerEngine& Engine() { return SOwnEngineRun::Engine(frags); }

    std::vector<Cxyz<double>> Samples(CEntityKey frag) { return Vertices(frag, 0.05); }

    CEntityKey area = kNoEntity;
    std::vector<CEntityKey> frags;
};

Loop Square(float low, float high)
{
    return {{low, low}, {high, low}, {high, high}, {low, high}};
}

FragPosition At(double x, double y)
{
    return FragPosition{0, {x, y, 0}, 0};
}
}  // namespace

TEST(StayDownLinks, AStraightLinkAcrossTheIslandIsRefusedEvenWithoutAStepTolerance)
{
    SAreaRun run({Square(5, 35)});
    CLinkerEngine& engine = run.Engine();
    CFragQueriesHolder frag(run.database, run.frags.front(), kIdentity, 0);
    ToolBoxSet* area = engine.AreaBoxSet(*frag.Get());
    ASSERT_NE(area, nullptr);
    const CEntityKey beside = engine.BuildStraightLink(At(20, 5), At(20, 30), area);
    ASSERT_NE(beside, kNoEntity);
    EXPECT_EQ(run.TypeOf(beside), kTypeTessToolpathMill);
    EXPECT_EQ(engine.BuildStraightLink(At(2, 20), At(20, 20), area), kNoEntity);
    // Too far, or no distance at all.
    EXPECT_EQ(engine.BuildStraightLink(At(20, 2), At(20, 38), area), kNoEntity);
    EXPECT_EQ(engine.BuildStraightLink(At(20, 5), At(20, 5), area), kNoEntity);
}

TEST(StayDownLinks, AHelixFitsOnTheFreeSideOnly)
{
    // An entry 5 from the wall fits a helix of diameter 6; an entry in the
    // 4 mm gap between the island and the wall fits none.
    SAreaRun run({{{35, 20}, {35, 30}, {30, 30}}, {{2, 20}, {2, 24}, {1, 24}}});
    run.settings.LinkReverseDirection = true;
    CLinkerEngine& engine = run.Engine();
    Cxy<double> centre;
    double radius = 0;
    bool sense = false;
    // Right of the cut lies the wall, 2 away: the centre goes to the left.
    EXPECT_TRUE(engine.FitEntryHelix(run.frags[0], centre, radius, sense));
    EXPECT_TRUE(sense);
    EXPECT_DOUBLE_EQ(radius, 3);
    EXPECT_NEAR(centre.x, 32, 1e-9);
    EXPECT_NEAR(centre.y, 20, 1e-9);
    EXPECT_FALSE(engine.FitEntryHelix(run.frags[1], centre, radius, sense));
    // Neither fits, so the first entry ramps down the profile instead.
    struct SCase
    {
        double top, level, drop;
        std::int32_t steps;
    };
    for (const SCase& c : {SCase{5, 0, 2, 3}, SCase{1, 0, 2, 1}, SCase{5, 0, 0, 1},
                           SCase{5, 0, -1, 1}, SCase{-3, 0, 2, 1}})
        EXPECT_EQ(ProfileRampSteps(c.top, c.level, c.drop), c.steps);
    OrderedFragEntry link;
    link.kind = 5;
    link.height = 5;
    EXPECT_EQ(engine.RampIntoFirstFrag(run.frags[1], link, run.unit), run.frags[1]);
    EXPECT_EQ(engine.RampIntoFirstFrag(run.frags[0], link, run.unit), run.frags[0]);
    const std::vector<std::int32_t> types = run.BatchTypes();
    // Each entry: the ramp and the lead onto it.
    EXPECT_GE(std::count(types.begin(), types.end(), kTypeTessToolpathRampDown), 2);
}

TEST(StayDownLinks, NeighbouringLoopsStayDownAndFarOnesRetractAndRamp)
{
    struct SCase
    {
        const char* name;
        std::int32_t kind;
        double reach;
        bool stayDown;
    };
    const SCase cases[] = {
        {"kind 4 within reach stays down", 4, 30, true},
        {"kind 4 out of reach ramps after a retract", 4, 2, false},
        {"kind 5 without a shared pocket ramps after a retract", 5, 30, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SAreaRun run({Square(18, 36), Square(22, 32)});
        run.settings.LinkMaxStayOnSurface = c.reach;
        CLinkerEngine& engine = run.Engine();
        OrderedFragEntry link;
        link.kind = c.kind;
        link.height = 5;
        EXPECT_EQ(engine.LinkBySurfaceOrRamp(run.frags[0], run.frags[1], link, run.unit),
                  run.frags[1]);
        const std::vector<std::int32_t> types = run.BatchTypes();
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.front(), kTypeTessToolpathAreaClear);
        if (c.stayDown) {
            EXPECT_EQ(types, (std::vector<std::int32_t>{kTypeTessToolpathAreaClear,
                                                        kTypeTessToolpathMill}));
            for (const Cxyz<double>& p : run.Samples(engine.Batch().Elements().back()))
                EXPECT_TRUE(InsideByParity(p.x, p.y));
        } else {
            EXPECT_EQ(types.back(), kTypeTessToolpathRampDown);
            EXPECT_EQ(std::count(types.begin(), types.end(), kTypeTessToolpathMill), 0);
        }
    }
}

TEST(StayDownLinks, EveryStayDownLinkStaysInsideTheArea)
{
    SAreaRun run({Square(5, 35)});
    CLinkerEngine& engine = run.Engine();
    CFragQueriesHolder frag(run.database, run.frags.front(), kIdentity, 0);
    ToolBoxSet* area = engine.AreaBoxSet(*frag.Get());
    ASSERT_NE(area, nullptr);
    for (const unsigned seed : {7401u, 7402u, 7403u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> coordinate(0.5, 39.5);
        int written = 0;
        for (int i = 0; i < 60; ++i) {
            const FragPosition a = At(coordinate(random), coordinate(random));
            const FragPosition b = At(coordinate(random), coordinate(random));
            if (!InsideByParity(a.point.x, a.point.y) || !InsideByParity(b.point.x, b.point.y))
                continue;
            Cxy<double> end;
            const CEntityKey straight = engine.BuildStraightLink(a, b, area);
            const CEntityKey curved = engine.BuildArcLineArcLink(*frag.Get(), *frag.Get(), end, a,
                                                                 b, false, {0, 0}, 0, false, area);
            for (const CEntityKey link : {straight, curved}) {
                if (link == kNoEntity)
                    continue;
                ++written;
                for (const Cxyz<double>& p : run.Samples(link))
                    ASSERT_TRUE(InsideByParity(p.x, p.y)) << p.x << ", " << p.y;
            }
        }
        EXPECT_GT(written, 0);
    }
}

// Into an open frag, kind 4 stays on the surface only within reach; past it
// the pending frag is output first and the frag-pair link is told so, as
// kind 5 is told that it is not: either way the frag is output once.
TEST(StayDownLinks, OpenFragsOutOfReachGetTheFragPairLinkWithThePendingFragOnce)
{
    for (const std::int32_t kind : {4, 5}) {
        SCOPED_TRACE(kind);
        SOwnEngineRun run;
        run.settings.PassesKind = 1;
        run.settings.LinkMaxStayOnSurface = 2;
        CLinkerEngine& engine = run.Engine();
        const CEntityKey a = CreateTestFrag(
            run.database, {{{0, 0, 10}, {50, 0, 10}}, {0, 1}, {}, {}}, kTypeTestToolpath);
        const CEntityKey b = CreateTestFrag(
            run.database, {{{50, 30, 10}, {0, 30, 10}}, {0, 1}, {}, {}}, kTypeTestToolpath);
        OrderedFragEntry link;
        link.kind = kind;
        EXPECT_EQ(engine.LinkBySurfaceOrRamp(a, b, link, run.unit), b);
        const std::vector<CEntityKey> batch = engine.Batch().Elements();
        ASSERT_FALSE(batch.empty());
        EXPECT_EQ(batch.front(), a);
        EXPECT_EQ(std::count(batch.begin(), batch.end(), a), 1);
        EXPECT_GT(batch.size(), 1u);
        const std::vector<std::int32_t> types = run.BatchTypes();
        EXPECT_EQ(std::count(types.begin(), types.end(), kTypeTessToolpathMill), 0);
    }
}

// Kind 5 from a level into the closed frag of the level that follows it
// stays down into the ramp unless a retract is forced.
TEST(StayDownLinks, AdjacentLevelsStayDownIntoTheRampUnlessARetractIsForced)
{
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        SAreaRun run({Square(18, 36)});
        const CEntityKey lower = run.Level({Square(22, 32)}, -5, 1);
        const CEntityKey follows = run.Adjacency({{0, -1}, {1, 0}});
        EvaFragAdjacency adjacency(run.database, follows, 0);
        EntityList toolpaths(false);
        toolpaths.Add(run.area);
        toolpaths.Add(lower);
        adjacency.SetToolpaths(toolpaths);
        run.settings.LinkForceRetractRampMotion = force;
        run.engine = std::make_unique<CLinkerEngine>(*run.linker, run.settings, run.context);
        EntityList keys(false);
        for (const CEntityKey frag : run.frags)
            keys.Add(frag);
        run.engine->Prepare(keys, &adjacency);
        OrderedFragEntry link;
        link.kind = 5;
        link.height = 0;
        EXPECT_EQ(run.engine->LinkBySurfaceOrRamp(run.frags[0], run.frags[1], link, run.unit),
                  run.frags[1]);
        const std::vector<std::int32_t> types = run.BatchTypes();
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.front(), kTypeTessToolpathAreaClear);
        EXPECT_EQ(types.back(), kTypeTessToolpathRampDown);
        EXPECT_EQ(std::count(types.begin(), types.end(), kTypeTessToolpathMill), force ? 0 : 1);
        if (!force)
            EXPECT_EQ(types.size(), 3u);
    }
}
