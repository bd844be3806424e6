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
                held->moveClass = FeedrateIndexOfToolpathType(kTypeTessToolpathAreaClear);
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
            const CEntityKey curved =
                engine.BuildArcLineArcLink(*frag.Get(), *frag.Get(), end, a, b, nullptr, area);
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
        if (!force) {
            EXPECT_EQ(types.size(), 3u);
        }
    }
}

namespace {
Loop Box(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double DiameterOf(SOwnEngineRun& run, CEntityKey frag)
{
    CFragQueriesHolder queries(run.database, frag, kIdentity, 0);
    return queries->GetDiameter();
}

FragPosition StartOf(SOwnEngineRun& run, CEntityKey frag)
{
    CFragQueriesHolder queries(run.database, frag, kIdentity, 0);
    return queries->GetFragStartPosition();
}

// The link-type frags of the database, but those of before, that are not in
// the engine's output.
std::vector<CEntityKey> LinkPiecesNotOutput(SOwnEngineRun& run, const EntityList& before)
{
    std::vector<CEntityKey> missing;
    const EntityList& batch = run.engine->Batch();
    const EntityList frags = run.database.GetEntityStore().GetKeysOfType(kTypeToolpathFrag);
    for (const CEntityKey key : frags.Elements()) {
        if (before.Contains(key))
            continue;
        const std::int32_t type = run.TypeOf(key);
        const bool link = type == kTypeTessToolpathRapid || type == kTypeTessToolpathRapidBreak ||
                          type == kTypeTessToolpathMill || type == kTypeTessToolpathRampUp ||
                          type == kTypeTessToolpathRampDown;
        if (link && !batch.Contains(key))
            missing.push_back(key);
    }
    return missing;
}
}  // namespace

// The ramp frag: the frag itself when its profile is wide enough, else the
// nearest closed profile of its toolpath (the first of equally near ones),
// entered through a re-seamed copy, once every frag cut before it is cut;
// never the frag left.
TEST(RampProfileChoice, TheFragItselfOrTheNearestProfileWhoseTurnHasCome)
{
    // A 2 x 2 loop between two 6 x 6 loops equally far from its start.
    SAreaRun run({Box(19, 19, 21, 21), Box(10, 4, 16, 10), Box(22, 28, 28, 34)});
    const CEntityKey other = run.Level({Box(30, 2, 34, 6)}, -5, 1);
    const CEntityKey f = run.frags[0];
    const CEntityKey near = run.frags[1];
    const CEntityKey far = run.frags[2];
    const CEntityKey before = run.frags[3];
    ASSERT_NE(other, kNoEntity);
    struct SCase
    {
        const char* name;
        double minimum;  // over f's own diameter
        bool beforeCut;
        CEntityKey leaving;
        CEntityKey expected;  // 0: a copy of near
    };
    const SCase cases[] = {
        {"wide enough", 0, false, kNoEntity, f},
        {"the first of two equally near", 1, true, kNoEntity, 0},
        {"not before the frag cut ahead of it", 1, false, kNoEntity, f},
        {"never the frag left", 1, true, near, far},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        run.settings.MinProfileRampDiameter = DiameterOf(run, f) + c.minimum;
        run.engine = std::make_unique<CLinkerEngine>(*run.linker, run.settings, run.context);
        EntityList keys(false);
        for (const CEntityKey key : {f, before, near, far})
            keys.Add(key);
        run.engine->Prepare(keys, nullptr);
        if (c.beforeCut) {
            CFragQueriesHolder cut(run.database, before, kIdentity, 0);
            run.engine->RetireFrag(*cut.Get());
        }
        const CEntityKey chosen =
            run.engine->ChooseRampProfile(f, c.leaving, run.settings.MinProfileRampDiameter);
        if (c.expected != 0) {
            EXPECT_EQ(chosen, c.expected);
            continue;
        }
        // Entered where it is nearest, (16, 10): a copy, the profile itself
        // keeping its seam. (The far one is nearest at its own seam.)
        ASSERT_NE(chosen, near);
        {
            CEntityHolderR<CToolpathFrag> copy(&run.database, chosen);
            CEntityHolderR<CToolpathFrag> held(&run.database, near);
            EXPECT_EQ(copy->toolpathKey, held->toolpathKey);
            EXPECT_EQ(copy->passIndex, held->passIndex);
            EXPECT_TRUE(copy->closed);
        }
        EXPECT_NEAR(StartOf(run, chosen).point.x, 16, 1e-6);
        EXPECT_NEAR(StartOf(run, chosen).point.y, 10, 1e-6);
        EXPECT_NEAR(StartOf(run, near).point.x, 10, 1e-6);
        EXPECT_NEAR(StartOf(run, near).point.y, 4, 1e-6);
    }
}

// Retracting to a profile ramp: a closed ramp frag is entered by a lead-in
// that arrives at the ramp's top where the ramp starts, an open one is
// reached at the point the ramp's fall above where it starts; the frag left
// heads the pieces, then its lead-out and the retract, and the ramp starts
// where the connection ends.
TEST(RampEntries, ARetractReachesTheTopOfTheRampWhereItStarts)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed ramp frag" : "open ramp frag");
        SAreaRun run({Square(18, 36), Square(22, 32)});
        run.settings.RetractStyleNonZero = true;
        run.settings.LinkVerticalLeadInRadius = 1;
        run.settings.LinkVerticalLeadOutRadius = 1;
        run.settings.ProfileRampScanForward = 4;
        CEntityKey b = run.frags[1];
        if (!closed) {
            CreateFragOfToolpath(b, run.database, run.area, 3, true, FragPosition{0, {}, 0}, true,
                                 FragPosition{2, {}, 2}, false, false, false);
            CEntityHolderW<CToolpathFrag> held;
            held.Attach(&run.database, b);
            held->toolpathType = kTypeTessToolpathAreaClear;
        }
        CLinkerEngine& engine = run.Engine();
        run.engine->SetFlushLimit(1000);
        OrderedFragEntry link{5};
        link.height = 5;
        CEntityKey ramp = kNoEntity;
        const EntityList pieces =
            engine.RetractToProfileRamp(run.frags[0], b, false, link, ramp, true, run.unit);
        ASSERT_GE(pieces.Size(), 3u);
        EXPECT_EQ(pieces.Elements().front(), run.frags[0]);
        std::vector<std::int32_t> types;
        for (const CEntityKey key : pieces.Elements())
            types.push_back(run.TypeOf(key));
        EXPECT_EQ(types[1], kTypeTessToolpathRampUp);
        EXPECT_EQ(std::count(types.begin(), types.end(), kTypeTessToolpathRapid), 1);
        ASSERT_NE(ramp, kNoEntity);
        EXPECT_EQ(run.TypeOf(ramp), kTypeTessToolpathRampDown);
        const Cxyz<double> top = run.Vertices(ramp).front();
        EXPECT_NEAR(top.z, 5, 1e-6);
        const Cxyz<double> reached = run.Vertices(pieces.Elements().back()).back();
        EXPECT_NEAR(reached.x, top.x, 1e-3);
        EXPECT_NEAR(reached.y, top.y, 1e-3);
        EXPECT_NEAR(reached.z, top.z, 1e-3);
    }
}

// Staying down from a lead-out to a ramp top: a lead-out that ends below
// the height a ramp into the frag left starts from rises to it first; one
// that ends above it is not lowered.
TEST(RampEntries, AStayDownConnectionRisesToTheRampStartHeightButIsNeverLowered)
{
    // The lead-out of the plan's own vertical radius ends between the two
    // ramp start heights.
    for (const double offset : {3.0, 0.5}) {
        SCOPED_TRACE(offset);
        SAreaRun run({Square(18, 36), Square(22, 32)});
        run.settings.RetractStyleNonZero = false;
        run.settings.RampHeightOffset = offset;
        run.settings.RampStep = 0;
        CLinkerEngine& engine = run.Engine();
        const EntityList pieces = engine.LinkToPoint(run.frags[0], {25, 25, offset},
                                                     OrderedFragEntry{5}, false, run.unit);
        ASSERT_GE(pieces.Size(), 2u);
        EXPECT_EQ(run.TypeOf(pieces.Elements().front()), kTypeTessToolpathRampUp);
        const Cxyz<double> leadEnd = run.Vertices(pieces.Elements().front()).back();
        ASSERT_GT(leadEnd.z, 0.5);
        ASSERT_LT(leadEnd.z, 3);
        std::vector<Cxyz<double>> after;
        for (std::size_t i = 1; i < pieces.Size(); ++i)
            for (const Cxyz<double>& p : run.Vertices(pieces.Elements()[i]))
                after.push_back(p);
        ASSERT_FALSE(after.empty());
        EXPECT_NEAR(after.front().x, leadEnd.x, 1e-6);
        EXPECT_NEAR(after.front().y, leadEnd.y, 1e-6);
        EXPECT_NEAR(after.front().z, leadEnd.z, 1e-6);
        const bool rises = std::any_of(after.begin(), after.end(), [&](const Cxyz<double>& p) {
            return std::fabs(p.x - leadEnd.x) < 1e-6 && std::fabs(p.y - leadEnd.y) < 1e-6 &&
                   std::fabs(p.z - offset) < 1e-6;
        });
        EXPECT_EQ(rises, offset > leadEnd.z);
        EXPECT_NEAR(after.back().z, offset, 1e-3);
    }
}

// Random kind 4 and 5 links between loops of the area: every stay-down link
// written keeps inside the area by the fixture's own crossing parity, and no
// link piece is written that does not reach the output.
TEST(StayDownLinks, RandomLinksStayInsideAndEveryLinkPieceIsOutput)
{
    for (const unsigned seed : {7411u, 7412u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> corner(1, 33);
        std::uniform_real_distribution<double> size(1.5, 6);
        std::vector<Loop> loops;
        while (loops.size() < 8) {
            const double x = corner(random);
            const double y = corner(random);
            const double s = size(random);
            const Loop loop = Box(static_cast<float>(x), static_cast<float>(y),
                                  static_cast<float>(x + s), static_cast<float>(y + s));
            bool inside = true;
            for (const Cxy<float>& p : loop)
                inside = inside && InsideByParity(p.x, p.y);
            // Clear of the island on every side.
            if (inside && (x + s < 3.5 || x > 14.5 || y + s < 14.5 || y > 25.5))
                loops.push_back(loop);
        }
        SAreaRun run(loops);
        run.settings.ProfileRampStyleIs0 = seed % 2 == 0;
        run.settings.MinProfileRampDiameter = 3;
        run.settings.ProfileRampScanForward = 2;
        CLinkerEngine& engine = run.Engine();
        engine.SetFlushLimit(100000);
        // The fixture's own linking run wrote pieces of its own.
        const EntityList before = run.database.GetEntityStore().GetKeysOfType(kTypeToolpathFrag);
        std::uniform_int_distribution<std::size_t> pick(0, loops.size() - 1);
        std::uniform_real_distribution<double> reach(4, 40);
        int stayed = 0;
        for (int i = 0; i < 24; ++i) {
            const std::size_t p = pick(random);
            std::size_t t = pick(random);
            if (t == p)
                t = (t + 1) % loops.size();
            run.settings.LinkMaxStayOnSurface = reach(random);
            OrderedFragEntry link{i % 2 == 0 ? 4 : 5};
            link.height = 3;
            EXPECT_EQ(engine.LinkBySurfaceOrRamp(run.frags[p], run.frags[t], link, run.unit),
                      run.frags[t]);
        }
        for (const CEntityKey key : engine.Batch().Elements()) {
            if (run.TypeOf(key) != kTypeTessToolpathMill)
                continue;
            ++stayed;
            for (const Cxyz<double>& point : run.Samples(key))
                ASSERT_TRUE(InsideByParity(point.x, point.y)) << point.x << ", " << point.y;
        }
        EXPECT_GT(stayed, 0);
        for (const CEntityKey key : LinkPiecesNotOutput(run, before)) {
            const std::vector<Cxyz<double>> points = run.Vertices(key);
            ADD_FAILURE() << "link piece " << key << " of type " << run.TypeOf(key)
                          << " not output, " << points.size() << " points from " << points.front().x
                          << ", " << points.front().y << ", " << points.front().z << " to "
                          << points.back().x << ", " << points.back().y << ", " << points.back().z;
        }
    }
}

// The helix circle may stand out of the area by a quarter of the machining
// tolerance, 0.001 at least and 0.012 at most: in the 4 mm gap between the
// wall and the island a helix of diameter 4 fits a little less off centre
// and not a little more.
TEST(StayDownLinks, AHelixFitsToWithinItsAllowanceOfTheArea)
{
    struct SCase
    {
        double tolerance;
        float x;
        bool fits;
    };
    const SCase cases[] = {
        {0, 3.9992f, true},    {0, 3.9985f, false},     // no tolerance: the floor
        {0.02, 3.9955f, true}, {0.02, 3.9945f, false},  // a quarter of it
        {0.5, 3.99f, true},    {0.5, 3.98f, false},     // the cap
    };
    for (const SCase c : cases) {
        SCOPED_TRACE(testing::Message() << c.tolerance << " at " << c.x);
        SAreaRun run({{{c.x, 18}, {c.x, 22}, {3.5f, 22}}});
        run.settings.HelixDiameter = 4;
        run.settings.LinkReverseDirection = false;
        run.context.StepMachTolerance = c.tolerance;
        CLinkerEngine& engine = run.Engine();
        Cxy<double> centre;
        double radius = 0;
        bool sense = true;
        EXPECT_EQ(engine.FitEntryHelix(run.frags[0], centre, radius, sense), c.fits);
        // Left of the cut is the gap, tried first; right is the island, the
        // last candidate tried when the gap is too narrow.
        EXPECT_NEAR(centre.x, c.fits ? c.x - 2 : c.x + 2, 1e-6);
        EXPECT_NEAR(centre.y, 18, 1e-6);
    }
}

// A lead circle's side is clear when its centre stands at least the radius
// less 0.0012 from the level's loops: 0.001 short is clear, 0.002 short is
// not, and then the side with more room is taken and a trim search asked.
TEST(StayDownLinks, ALeadSideIsClearToWithinTheSideTolerance)
{
    struct SCase
    {
        float low;
        bool search;
    };
    for (const SCase c : {SCase{1.999f, false}, SCase{1.998f, true}}) {
        SCOPED_TRACE(c.low);
        SAreaRun run({Square(c.low, 10)});
        run.settings.ToolDiffersFromSource = false;
        run.settings.TrimToSurfaces = false;
        CLinkerEngine& engine = run.Engine();
        CFragQueriesHolder frag(run.database, run.frags[0], kIdentity, 0);
        Cxyz<double> centre;
        std::int32_t side = -1;
        EXPECT_EQ(
            engine.ChooseLeadArcCentre(*frag.Get(), frag->GetFragStartPosition(), 1, centre, side),
            c.search);
        // Left of the cut lies inside its own loop; right is the wall side.
        EXPECT_EQ(side, 1);
        EXPECT_NEAR(centre.y, c.low - 1, 1e-6);
    }
}

// A blocked horizontal lead-in of a closed frag ramps down the frag's own
// loop instead: backwards from its start for the fall over the slope, the
// ramp's top first, travelling on towards the start; an open frag or no
// fall gives no ramp.
TEST(StayDownLinks, ARampAlongThePassFollowsTheLoopBackFromItsStart)
{
    SAreaRun run({Square(22, 32)});
    CLinkerEngine& engine = run.Engine();
    CFragQueriesHolder loop(run.database, run.frags[0], kIdentity, 0);
    SProfileRampRecord ramp;
    Cxy<double> direction;
    ASSERT_TRUE(engine.BuildRampAlongPass(*loop.Get(), 3, 0.5, ramp, direction));
    ASSERT_EQ(ramp.positions.size(), 2u);
    EXPECT_NEAR(ramp.positions.front().position.point.x, 22, 1e-6);
    EXPECT_NEAR(ramp.positions.front().position.point.y, 28, 1e-6);
    EXPECT_NEAR(ramp.positions.back().position.point.y, 22, 1e-6);
    EXPECT_DOUBLE_EQ(ramp.topHeight, 3);
    EXPECT_NEAR(direction.x, 0, 1e-9);
    EXPECT_NEAR(direction.y, -1, 1e-9);
    EXPECT_FALSE(engine.BuildRampAlongPass(*loop.Get(), 0, 0.5, ramp, direction));
    CEntityKey open = kNoEntity;
    CreateFragOfToolpath(open, run.database, run.area, 2, true, FragPosition{0, {}, 0}, true,
                         FragPosition{2, {}, 2}, false, false, false);
    CFragQueriesHolder line(run.database, open, kIdentity, 0);
    EXPECT_FALSE(engine.BuildRampAlongPass(*line.Get(), 3, 0.5, ramp, direction));
}
