#include "plans/ZLevel/EvaZProfilePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Fibre/SideProfileContacts.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/ZLevelEvaluators.h"

using namespace MachParam;

namespace {
// Every level a weave takes from its first step until it is the last.
std::vector<double> Levels(const SZLevelStepping& s, std::vector<bool>* lasts = nullptr)
{
    std::vector<double> levels;
    SProposedLevel level = ProposeLevel(s, 0, true);
    levels.push_back(level.z);
    if (lasts)
        lasts->push_back(level.last);
    for (int guard = 0; !level.last && guard < 100; ++guard) {
        level = ProposeLevel(s, level.z, false);
        levels.push_back(level.z);
        if (lasts)
            lasts->push_back(level.last);
    }
    return levels;
}

TEST(ZLevelStepping, StepsDownToPosZLoWithEvenLastSteps)
{
    struct SCase
    {
        SZLevelStepping stepping;
        std::vector<double> levels;
    };
    const SCase cases[] = {
        {{2, 20, 5, 0, 0}, {20, 15, 10, 5, 2}},
        {{2, 20, 5, 5, 0}, {20, 15.5, 11, 6.5, 2}},
        {{0, 12.5, 5, 2, 0}, {12.5, 7.5, 3.75, 0}},
        // A tolerance above the whole range: the first level is PosZLo and last.
        {{2, 20, 5, 0, 18.5}, {2}},
        {{4, 4, 5, 0, 0}, {4}},
        // Upside down: the tolerance exceeds the negative range.
        {{10, 5, 5, 2, 0}, {10}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.levels.front());
        std::vector<bool> lasts;
        const std::vector<double> levels = Levels(c.stepping, &lasts);
        ASSERT_EQ(levels.size(), c.levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR(levels[i], c.levels[i], 1e-5) << i;
        EXPECT_TRUE(lasts.back());
        EXPECT_EQ(std::count(lasts.begin(), lasts.end(), true), 1);
    }
}

TEST(ZLevelStepping, ALevelAtOrBelowPosZLoStaysAndIsTheLast)
{
    // A part spawned at PosZLo, and a range upside down: no step below a and
    // no division by a level count of 0.
    for (const SZLevelStepping& s :
         {SZLevelStepping{2, 20, 5, 0, 0}, SZLevelStepping{2, 20, 5, 3, 0},
          SZLevelStepping{10, 5, 5, 2, 0}}) {
        const double a = std::min(s.posZLo, s.posZHi);
        const SProposedLevel level = ProposeLevel(s, a, false);
        EXPECT_EQ(level.z, a);
        EXPECT_TRUE(level.last);
    }
}

// A Z-level plan of the kind over the fixture's boundary box and an empty
// model, with its parameters set by text.
struct SZLevelDatabase : SMachiningBaseDatabase
{
    template <class T>
    std::unique_ptr<T> Engine(std::int32_t kind,
                              const std::vector<std::pair<std::int32_t, CString>>& texts = {})
    {
        return std::make_unique<T>(database, MakeKindPlan(kind, texts));
    }

    std::vector<std::string> Lines() { return log.window.Texts(); }
    bool Logged(const std::string& part)
    {
        const std::vector<std::string> lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

TEST(EvaZProfilePlan, RefusesParametersThatNeverEndTheRun)
{
    struct SCase
    {
        std::int32_t id;
        const char* text;
        const char* name;
    };
    const SCase cases[] = {
        {Stepdown, "0", "Stepdown"},
        {Stepdown, "-1", "Stepdown"},
        {Stepdown, "0.0000001", "Stepdown"},
        {AdaptiveStepDownPrecision, "0", "AdaptiveStepDownPrecision"},
        {VoronoiInputCurveTolerance, "0", "VoronoiInputCurveTolerance"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        SZLevelDatabase db;
        std::vector<std::pair<std::int32_t, CString>> texts{
            {PosZHi, "20"}, {PosZLo, "2"}, {c.id, c.text}};
        if (c.id == AdaptiveStepDownPrecision)
            texts.push_back({AdaptiveStepdown, "true"});
        auto engine = db.Engine<EvaWaterlinePassesPlan>(kTypeWaterlinePassesPlan, texts);
        LiveWorkUnit unit;
        EXPECT_FALSE(engine->ComputeLevels(unit));
        EXPECT_TRUE(engine->LevelQueue.empty());
        EXPECT_TRUE(db.Logged(c.name));
    }
}

TEST(EvaZProfilePlan, KindFlagsAndTheZigZagMembers)
{
    SZLevelDatabase db;
    EXPECT_FALSE(db.Engine<EvaWaterlinePassesPlan>(kTypeWaterlinePassesPlan)->ClearsAreas);
    EXPECT_TRUE(db.Engine<EvaAreaClearancePlan>(kTypeAreaClearancePassesPlan)->ClearsAreas);
    EXPECT_TRUE(db.Engine<EvaCoreRoughingPassesPlan>(kTypeCoreRoughingPassesPlan)->ClearsAreas);
    auto zigZag = db.Engine<EvaZigZagRoughingPassesPlan>(
        kTypeZigZagRoughingPassesPlan, {{6872, "30"}, {MachStepover, "4"}, {8039, "true"}});
    EXPECT_FALSE(zigZag->ClearsAreas);
    EXPECT_TRUE(zigZag->ZigZag());
    EXPECT_DOUBLE_EQ(zigZag->ScanAngle, 2.0943951023931953);
    EXPECT_EQ(zigZag->Stepover, 4);
    EXPECT_EQ(zigZag->LineMargin, 0.01);
    EXPECT_TRUE(zigZag->Stagger);
    EXPECT_FALSE(zigZag->StaggerPhase);
    zigZag->BeginLevelToolpaths();
    EXPECT_TRUE(zigZag->StaggerPhase);
    zigZag->BeginLevelToolpaths();
    EXPECT_FALSE(zigZag->StaggerPhase);
}

TEST(EvaZProfilePlan, EveryKindHasItsEvaluatorRow)
{
    std::vector<std::int32_t> kinds;
    for (const SEvaluatorCreatorRow& row : ZLevelEvaluatorCreators())
        kinds.push_back(row.typeNumber);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{5174, 5173, 5178, 5216, 5240}));
}

// A level of n regions, region i made of loop i, at height z.
CZLevelWeave& AddLevel(EvaZProfilePlan& engine, std::int32_t n, double z, bool last)
{
    CZLevelWeave& w = engine.LevelQueue.emplace_back();
    w.LevelZ = w.PassZ = z;
    w.LastLevel = last;
    w.Weight = 1;
    for (std::int32_t i = 0; i < n; ++i)
        w.Regions.push_back({{i, 0}});
    w.KilledRegions.assign(static_cast<std::size_t>(n), false);
    w.FailedRegions.assign(static_cast<std::size_t>(n), false);
    w.RegionToolpaths.assign(static_cast<std::size_t>(n), {});
    engine.CurrentLevel = std::prev(engine.LevelQueue.end());
    return w;
}

TEST(EvaZProfilePlan, SplitSpawnsOnePartPerLiveRegion)
{
    // The second region killed; the records of the region that spawns go
    // down with its part, those of the first stay with the level.
    struct SCase
    {
        std::int32_t regions;
        std::size_t withRecords;
    };
    for (const SCase c : {SCase{3, 2}, SCase{2, 0}}) {
        const std::int32_t n = c.regions;
        SCOPED_TRACE(n);
        SZLevelDatabase db;
        auto engine = db.Engine<EvaAreaClearancePlan>(kTypeAreaClearancePassesPlan,
                                                      {{AdaptiveStepdown, "true"}});
        CZLevelWeave& w = AddLevel(*engine, n, 10, false);
        w.KilledRegions[1] = true;
        w.RegionToolpaths[c.withRecords].emplace_back().toolpathKey = CEntityKey(7);
        LiveWorkUnit unit;
        EXPECT_TRUE(engine->SplitLevel(false, unit));
        EXPECT_TRUE(db.Logged("Spawning weave into " + std::to_string(n) + " parts"));
        EXPECT_TRUE(db.Logged("part 1 killed"));
        EXPECT_FALSE(db.Logged("part 0 killed"));
        // A part for each live region after the first, spawned in front; the
        // first region stays with the level.
        ASSERT_EQ(engine->LevelQueue.size(), static_cast<std::size_t>(n - 1));
        const CZLevelWeave& part = engine->LevelQueue.front();
        EXPECT_EQ(part.LevelZ, 10);
        EXPECT_FALSE(part.FirstLevel);
        ASSERT_EQ(part.UpperToolpaths.size(), 1u);
        EXPECT_EQ(part.UpperToolpaths[0].toolpathKey, CEntityKey(7));
        // Parts of size 0: their weights are 0.
        EXPECT_EQ(part.Weight, 0);
        EXPECT_FALSE(engine->HasCurrentLevel());
        EXPECT_TRUE(engine->LevelQueue.back().Regions.empty());
    }
}

TEST(EvaZProfilePlan, SplitDropsDeadAndLastLevels)
{
    struct SCase
    {
        const char* name;
        std::int32_t regions;
        bool killAll;
        bool last;
        bool failed;
        std::size_t queued;
        bool removingLine;
    };
    const SCase cases[] = {
        {"all regions killed", 2, true, false, false, 0, true},
        {"no region at all", 0, false, false, false, 0, true},
        {"last level", 1, false, true, false, 0, false},
        // A failed last level is not split again: its parts would stay at
        // PosZLo for ever.
        {"failed last level", 2, false, true, true, 0, false},
        {"single live region", 1, false, false, false, 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SZLevelDatabase db;
        auto engine = db.Engine<EvaWaterlinePassesPlan>(kTypeWaterlinePassesPlan);
        CZLevelWeave& w = AddLevel(*engine, c.regions, 2, c.last);
        if (c.killAll)
            w.KilledRegions.assign(w.KilledRegions.size(), true);
        w.ProfileFailed = c.failed;
        LiveWorkUnit unit;
        EXPECT_TRUE(engine->SplitLevel(false, unit));
        EXPECT_EQ(engine->LevelQueue.size(), c.queued);
        EXPECT_EQ(db.Logged("Removing over offset pocket"), c.removingLine);
        EXPECT_FALSE(db.Logged("Spawning weave"));
    }
}

TEST(EvaZProfilePlan, APartWithoutPassesHasNotGoneToDepth)
{
    SZLevelDatabase db;
    auto engine = db.Engine<EvaWaterlinePassesPlan>(kTypeWaterlinePassesPlan);
    for (const bool keep : {false, true}) {
        CZLevelWeave& w = AddLevel(*engine, 1, 5, false);
        w.RegionToolpaths[0].resize(2);
        LiveWorkUnit unit;
        EXPECT_EQ(engine->SplitLevel(keep, unit), keep);
        engine->LevelQueue.clear();
    }
    CZLevelWeave& w = AddLevel(*engine, 1, 5, false);
    w.RegionToolpaths[0].resize(2);
    w.RegionToolpaths[0][1].toolpathKeys.Add(CEntityKey(3));
    LiveWorkUnit unit;
    EXPECT_TRUE(engine->SplitLevel(false, unit));
}

TEST(EvaZProfilePlan, WithoutBoundaryElementsNoLevelIsQueued)
{
    SZLevelDatabase db;
    auto engine = db.Engine<EvaWaterlinePassesPlan>(kTypeWaterlinePassesPlan,
                                                    {{PosZHi, "20"}, {PosZLo, "2"}});
    EXPECT_EQ(engine->PosZHi, 20);
    EXPECT_EQ(engine->PosZLo, 2);
    // Contacts on the tip and the first profile segment, flagged or not.
    EXPECT_EQ(engine->contactSegmentRule, 1);
    EXPECT_TRUE(engine->secondSegmentFlat);
    LiveWorkUnit unit;
    EXPECT_TRUE(engine->FinishOutput(unit));
    // A residual of the tolerance itself is accepted; a larger one fails.
    engine->UndercutResult = {true, engine->GetRealParameter(StepMachTolerance), 7};
    EXPECT_TRUE(engine->FinishOutput(unit));
    EXPECT_FALSE(db.Logged("Undercut removal failed"));
    engine->UndercutResult = {true, 0.5, 7};
    EXPECT_FALSE(engine->FinishOutput(unit));
    EXPECT_TRUE(db.Logged("Undercut removal failed at z-level 7.000."));
}
}  // namespace

namespace {
// A committed surface collection of the one surface.
CEntityKey SurfacesOf(SZLevelDatabase& db, CEntityKey surface)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&db.database, kTypeTessSurfaceCollection,
                                                          key);
        collection->AddKey(surface);
    }
    db.database.GetEntityStore().CommitEntity(key);
    return key;
}

// Closed blocks over the boxes (x0, x1, y0, y1), z 0..height, each its
// sides and top as one triangle-list run.
struct SBlockBox
{
    float x0, x1, y0, y1;
};
CEntityKey MakeBlocksSurfaces(SZLevelDatabase& db, const std::vector<SBlockBox>& boxes,
                              float height)
{
    const float h = height;
    std::vector<Cxyz<float>> v;
    std::vector<std::vector<std::uint32_t>> runs;
    for (const SBlockBox& b : boxes) {
        const auto o = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {{b.x0, b.y0, 0},
                           {b.x1, b.y0, 0},
                           {b.x1, b.y1, 0},
                           {b.x0, b.y1, 0},
                           {b.x0, b.y0, h},
                           {b.x1, b.y0, h},
                           {b.x1, b.y1, h},
                           {b.x0, b.y1, h}});
        std::vector<std::uint32_t> words = {FacetRunStart(kRunTriangleList, o + 4)};
        // The top, then the four sides.
        for (const std::uint32_t k : {5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1,
                                      6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7})
            words.push_back(o + k);
        runs.push_back(std::move(words));
    }
    return SurfacesOf(db, MakeTriangulatedSurface(db.database, v, runs));
}

// A plan of the kind over the 50 x 50 x 25 block inside a boundary around
// it, levels 20 down to 2 by 5 without inflexion avoidance, and the texts.
CEntityKey MakeBlockPlan(SZLevelDatabase& db, std::int32_t kind,
                         std::vector<std::pair<std::int32_t, CString>> texts)
{
    texts.insert(texts.begin(), {{PosZHi, "20"},
                                 {PosZLo, "2"},
                                 {Stepdown, "5"},
                                 {StepDownEvenLastSteps, "0"},
                                 {StepDownInflexionToleranceEnable, "false"}});
    return db.MakeKindPlan(kind, texts,
                           db.MakeBoundaries({SMachiningBaseDatabase::Box(-20, 70, -20, 70)}),
                           MakeBlocksSurfaces(db, {{0, 50, 0, 50}}, 25));
}

TEST(EvaZProfilePlan, LevelsOfABlockStepDownAndFindTheRegionAroundIt)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeBlockPlan(db, kTypeWaterlinePassesPlan, {{PosContactOnly, "true"}});
    EvaWaterlinePassesPlan engine(db.database, plan);
    LiveWorkUnit unit;
    ASSERT_TRUE(engine.PrepareLevels(false, unit));
    ASSERT_EQ(engine.LevelQueue.size(), 1u);
    std::vector<double> levels;
    for (int guard = 0; !engine.LevelQueue.empty() && guard < 20; ++guard) {
        engine.NextLevel(unit);
        const CZLevelWeave& w = engine.Current();
        levels.push_back(w.LevelZ);
        EXPECT_EQ(w.Regions.size(), 1u) << w.LevelZ;
        EXPECT_TRUE(CrossingsMatchIntervals(w)) << w.LevelZ;
        engine.DoPockets(0, unit);
        ASSERT_EQ(w.RegionToolpaths.size(), 1u);
        EXPECT_FALSE(w.KilledRegions[0]);
        ASSERT_EQ(w.RegionToolpaths[0].size(), 1u);
        EXPECT_EQ(w.RegionToolpaths[0][0].toolpathType, 5115);
        EXPECT_FALSE(w.RegionToolpaths[0][0].passGrids.empty());
        engine.SplitLevel(false, unit);
    }
    EXPECT_EQ(levels, (std::vector<double>{20, 15, 10, 5, 2}));
    EXPECT_TRUE(db.Logged("non-adaptive Stepdown 5 to 15"));
}

// The level count of a stepdown far below the block's size is told when the
// levels are prepared, before the first is sliced; a usual one says nothing.
TEST(EvaZProfilePlan, AStepdownOfThousandsOfLevelsWarnsWithTheCount)
{
    for (const auto& [stepdown, warned] : {std::pair{"0.009", false}, std::pair{"0.001", true}}) {
        SZLevelDatabase db;
        const CEntityKey plan = MakeBlockPlan(db, kTypeWaterlinePassesPlan, {{Stepdown, stepdown}});
        EvaWaterlinePassesPlan engine(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(engine.PrepareLevels(false, unit));
        EXPECT_EQ(db.Logged("warning: Stepdown 0.001 makes 18000 levels from z 20.000 down to "
                            "2.000: the plan may run for a long time. Cancel it and give a larger "
                            "Stepdown to machine fewer levels."),
                  warned)
            << stepdown;
        EXPECT_FALSE(db.Logged("non-adaptive Stepdown")) << "no level is sliced yet";
    }
}

// Whether the fibre of the set nearest to across covers along.
bool Covered(const CFibreSet& set, float across, float along)
{
    const FibreIntervalList& fibre = set.Fibre(set.NearestFibre(across));
    return std::any_of(fibre.begin(), fibre.end(), [along](const SFibreInterval& iv) {
        return iv.low <= along && along <= iv.high;
    });
}

// The box of the points of the region's outer loop.
FloatBox OuterLoopBox(const CZLevelWeave& w, std::size_t region)
{
    FloatBox box;
    const std::int32_t first = w.Regions[region].front().second;
    std::int32_t e = first;
    for (std::size_t steps = 0; steps <= w.crossings.size(); ++steps) {
        const Cxy<float> p = w.CrossingPoint(w.crossings[static_cast<std::size_t>(e)]);
        box.Extend({p.x, p.y, 0});
        e = w.crossings[static_cast<std::size_t>(e)].next;
        if (e == first)
            break;
    }
    return box;
}

// A block of 200 x 200 x 25 with a C-shaped pocket open to the right, an
// island post in its top arm, and a small pocket in the C's mouth. The weave
// numbers its loops from the lowest fibre up: the boundary, the block's
// outline, the C, the small pocket, then the post, which belongs to the C's
// region. A region given up must close its own area for the levels below,
// and no part of another's.
TEST(EvaZProfilePlan, AKilledRegionGivesUpItsOwnAreaAndNoOther)
{
    SZLevelDatabase db;
    const std::vector<SBlockBox> material = {
        {0, 200, 0, 20},      {0, 20, 20, 180},    {180, 200, 20, 70},  {70, 200, 70, 90},
        {70, 100, 90, 110},   {160, 200, 90, 110}, {70, 200, 110, 130}, {180, 200, 130, 180},
        {140, 160, 145, 165}, {0, 200, 180, 200}};
    const CEntityKey plan =
        db.MakeKindPlan(kTypeWaterlinePassesPlan,
                        {{PosZHi, "10"},
                         {PosZLo, "5"},
                         {Stepdown, "5"},
                         {StepDownInflexionToleranceEnable, "false"}},
                        db.MakeBoundaries({SMachiningBaseDatabase::Box(-20, 220, -20, 220)}),
                        MakeBlocksSurfaces(db, material, 25));
    EvaWaterlinePassesPlan engine(db.database, plan);
    LiveWorkUnit unit;
    ASSERT_TRUE(engine.PrepareLevels(false, unit));
    engine.NextLevel(unit);
    CZLevelWeave& w = engine.Current();
    // Round the block, the C with its post, and the small pocket.
    ASSERT_EQ(w.Regions.size(), 3u);
    std::size_t small = w.Regions.size();
    for (std::size_t r = 0; r < w.Regions.size(); ++r) {
        const FloatBox box = OuterLoopBox(w, r);
        if (box.xmin > 95 && box.xmax < 165 && box.ymin > 85 && box.ymax < 115)
            small = r;
    }
    ASSERT_LT(small, w.Regions.size());
    w.KilledRegions[small] = true;
    engine.SplitLevel(false, unit);

    ASSERT_EQ(engine.LevelQueue.size(), 1u);
    const CZLevelWeave& next = engine.LevelQueue.front();
    const auto covered = [&](float x, float y) {
        return Covered(next.xFibres, x, y) && Covered(next.yFibres, y, x);
    };
    const auto open = [&](float x, float y) {
        return !Covered(next.xFibres, x, y) && !Covered(next.yFibres, y, x);
    };
    EXPECT_TRUE(covered(130, 100));
    EXPECT_TRUE(open(150, 138));  // below the post
    EXPECT_TRUE(open(150, 172));  // above it
    EXPECT_TRUE(open(100, 45));
    EXPECT_TRUE(open(45, 100));
    EXPECT_TRUE(open(-10, 100));
}
}  // namespace

namespace {
TEST(EvaZProfilePlan, AnAdaptiveStepThatAcceptsNoMidpointTakesTheMinimumStep)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeBlockPlan(db, kTypeWaterlinePassesPlan,
                                          {{AdaptiveStepdown, "true"},
                                           {AdaptiveStepDownMin, "0.5"},
                                           {AdaptiveStepDownPrecision, "0.1"},
                                           // No difference is ever small enough.
                                           {AdaptiveStepDownDiff, "-1"}});
    EvaWaterlinePassesPlan engine(db.database, plan);
    LiveWorkUnit unit;
    ASSERT_TRUE(engine.PrepareLevels(true, unit));
    engine.NextLevel(unit);
    EXPECT_EQ(engine.Current().LevelZ, 20);
    // Without records of the level above the step is simple.
    engine.SplitLevel(false, unit);
    engine.NextLevel(unit);
    EXPECT_EQ(engine.Current().LevelZ, 15);
    engine.SplitLevel(true, unit);
    engine.LevelQueue.front().UpperToolpaths.resize(1);
    engine.NextLevel(unit);
    EXPECT_EQ(engine.Current().LevelZ, 14.5);
    EXPECT_EQ(engine.Current().PassZ, 14.5);
    EXPECT_FALSE(engine.Current().LastLevel);
    EXPECT_FALSE(db.Logged("Normal Stepin"));
}

TEST(EvaZProfilePlan, CoreRoughingCommitsItsPassesEvenWhenTheRunFails)
{
    SZLevelDatabase db;
    const CEntityKey plan = db.MakeKindPlan(kTypeCoreRoughingPassesPlan, {{Stepdown, "0"}});
    CEntityKey passes = kNoEntity;
    {
        CEntityHolderR<CPlanBase> read(&db.database, plan);
        passes = read->FindOutputKey(MachiningPasses);
    }
    EvaCoreRoughingPassesPlan engine(db.database, plan);
    EXPECT_FALSE(engine.Evaluate(nullptr));
    EXPECT_TRUE(db.database.GetEntityStore().IsCommitted(passes));
}
}  // namespace

namespace {
// The toolpath types of the passes collection and the adjacency pairs.
struct SWrittenPasses
{
    std::vector<std::int32_t> types;
    std::vector<std::int32_t> toolpathTypes;  // of the frags' toolpaths
    std::vector<FloatBox> boxes;
    std::vector<std::pair<std::int32_t, std::int32_t>> follows;
    std::vector<CEntityKey> toolpaths;  // distinct, in frag order
    bool committed = false;
};

SWrittenPasses ReadPasses(SZLevelDatabase& db, CEntityKey plan)
{
    SWrittenPasses out;
    CEntityHolderR<CPlanBase> read(&db.database, plan);
    const CEntityKey key = read->FindOutputKey(MachiningPasses);
    out.committed = db.database.GetEntityStore().IsCommitted(key);
    CEntityHolderR<CMachiningPassesCollection> passes(&db.database, key);
    for (const CEntityKey member : passes->GetMembers().Elements()) {
        out.types.push_back(db.database.GetEntityStore().GetEntityType(member));
        if (out.types.back() != kTypeToolpathFrag)
            continue;
        CEntityHolderR<CToolpathFrag> frag(&db.database, member);
        out.toolpathTypes.push_back(db.database.GetEntityStore().GetEntityType(frag->toolpathKey));
        out.boxes.push_back(frag->box);
        if (std::find(out.toolpaths.begin(), out.toolpaths.end(), frag->toolpathKey) ==
            out.toolpaths.end())
            out.toolpaths.push_back(frag->toolpathKey);
    }
    if (passes->fragAdjacencyKey != kNoEntity) {
        CEntityHolderR<CFragAdjacency> adjacency(&db.database, passes->fragAdjacencyKey);
        out.follows = adjacency->followPairs;
    }
    return out;
}

TEST(EvaZProfilePlan, WaterlineAroundABlockOneLoopPerLevelEachFollowingTheOneAbove)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeBlockPlan(db, kTypeWaterlinePassesPlan, {{PosContactOnly, "true"}});
    {
        EvaWaterlinePassesPlan engine(db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    const SWrittenPasses passes = ReadPasses(db, plan);
    EXPECT_TRUE(passes.committed);
    const double levels[] = {20, 15, 10, 5, 2};
    ASSERT_EQ(passes.types, std::vector<std::int32_t>(5, kTypeToolpathFrag));
    EXPECT_EQ(passes.toolpathTypes, std::vector<std::int32_t>(5, 5115));
    // The default tool is a flat cutter of radius 10: the loop keeps it at
    // its radius from the walls, at the level's height.
    for (std::size_t i = 0; i < 5; ++i) {
        const FloatBox& b = passes.boxes[i];
        EXPECT_FLOAT_EQ(b.xmin, -10) << i;
        EXPECT_FLOAT_EQ(b.xmax, 60) << i;
        EXPECT_FLOAT_EQ(b.ymin, -10) << i;
        EXPECT_FLOAT_EQ(b.ymax, 60) << i;
        EXPECT_FLOAT_EQ(b.zmin, levels[i]) << i;
        EXPECT_FLOAT_EQ(b.zmax, levels[i]) << i;
    }
    // Every pass a closed loop.
    ASSERT_EQ(passes.toolpaths.size(), 5u);
    for (const CEntityKey key : passes.toolpaths) {
        CEntityHolderR<CTessToolpathWaterline> toolpath(&db.database, key);
        ASSERT_FALSE(toolpath->passes.empty());
        for (const GridC& pass : toolpath->passes)
            EXPECT_TRUE(pass.closed);
    }
    // Each level's toolpath follows the one above it.
    EXPECT_EQ(
        passes.follows,
        (std::vector<std::pair<std::int32_t, std::int32_t>>{
            {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {2, 1}, {-1, 2}, {3, 2}, {-1, 3}, {4, 3}, {-1, 4}}));
    EXPECT_FALSE(db.Logged("have not gone to depth"));
}
}  // namespace

namespace {
// A 60 x 60 block 20 high with a 30 x 20 cavity 12 deep, over x 15..45 and
// y 20..40: its top, the cavity's walls and floor.
CEntityKey MakeCavitySurfaces(SZLevelDatabase& db)
{
    const std::vector<Cxyz<float>> v = {
        {0, 0, 20},   {60, 0, 20},  {60, 60, 20}, {0, 60, 20},   // outer top
        {15, 20, 20}, {45, 20, 20}, {45, 40, 20}, {15, 40, 20},  // cavity rim
        {15, 20, 8},  {45, 20, 8},  {45, 40, 8},  {15, 40, 8}};  // cavity floor
    std::vector<std::uint32_t> words = {FacetRunStart(kRunTriangleList, 8), 9, 10, 8, 10, 11};
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t n = (k + 1) % 4;
        words.insert(words.end(), {k, n, 4 + n, k, 4 + n, 4 + k});
        words.insert(words.end(), {4 + k, 4 + n, 8 + n, 4 + k, 8 + n, 8 + k});
    }
    const CEntityKey surface = MakeTriangulatedSurface(db.database, v, {words});
    return SurfacesOf(db, surface);
}

// An area-clearance plan over the cavity inside its outline, a flat cutter
// of radius 3, levels from hi down to lo by 4 without inflexion avoidance,
// and the texts.
CEntityKey MakeCavityPlan(SZLevelDatabase& db, const char* hi, const char* lo,
                          std::vector<std::pair<std::int32_t, CString>> texts = {})
{
    texts.insert(texts.begin(), {{PosZHi, hi},
                                 {PosZLo, lo},
                                 {Stepdown, "4"},
                                 {StepDownEvenLastSteps, "0"},
                                 {StepDownInflexionToleranceEnable, "false"},
                                 {ToolCutterDiameter, "6"},
                                 {ToolCornerRadius, "0"}});
    return db.MakeKindPlan(kTypeAreaClearancePassesPlan, texts,
                           db.MakeBoundaries({SMachiningBaseDatabase::Box(15, 45, 20, 40)}),
                           MakeCavitySurfaces(db));
}

TEST(EvaZProfilePlan, AreaClearanceFillsTheCavityLevelByLevel)
{
    SZLevelDatabase db;
    // A flat cutter of radius 3 inside the cavity's outline.
    const CEntityKey plan = MakeCavityPlan(db, "18", "10");
    {
        EvaAreaClearancePlan engine(db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    const SWrittenPasses passes = ReadPasses(db, plan);
    EXPECT_TRUE(passes.committed);
    EXPECT_FALSE(db.Logged("Removing over offset pocket"));
    EXPECT_FALSE(db.Logged("have not gone to depth"));

    // Two loops a level: the outer one at the cutter radius from the walls,
    // the inner one in the middle of the 24 x 14 room left.
    const double levels[] = {18, 14, 10};
    ASSERT_EQ(passes.boxes.size(), 6u);
    EXPECT_EQ(passes.toolpathTypes, std::vector<std::int32_t>(6, 5113));
    for (std::size_t i = 0; i < 6; ++i) {
        const FloatBox& b = passes.boxes[i];
        const double z = levels[i / 2];
        EXPECT_FLOAT_EQ(b.zmin, z) << i;
        EXPECT_FLOAT_EQ(b.zmax, z) << i;
        if (i % 2 == 0) {
            EXPECT_FLOAT_EQ(b.xmin, 18) << i;
            EXPECT_FLOAT_EQ(b.xmax, 42) << i;
            EXPECT_FLOAT_EQ(b.ymin, 23) << i;
            EXPECT_FLOAT_EQ(b.ymax, 37) << i;
        } else {
            EXPECT_GT(b.xmin, 18) << i;
            EXPECT_LT(b.xmax, 42) << i;
            EXPECT_GT(b.ymin, 23) << i;
            EXPECT_LT(b.ymax, 37) << i;
        }
    }
    // One toolpath a level: the outer loop of kind 30, the inner one of 32
    // directly inside it.
    ASSERT_EQ(passes.toolpaths.size(), 3u);
    for (const CEntityKey key : passes.toolpaths) {
        CEntityHolderR<CTessToolpathAreaClear> toolpath(&db.database, key);
        std::vector<std::int32_t> kinds;
        for (const GridC& g : toolpath->passes)
            kinds.push_back(static_cast<std::int32_t>(g.passKind));
        EXPECT_EQ(kinds, (std::vector<std::int32_t>{30, 32}));
        EXPECT_EQ(toolpath->passPairs,
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}}));
    }
    // Each level's toolpath follows the enclosing one above it.
    EXPECT_EQ(passes.follows, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                  {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {2, 1}, {-1, 2}}));
}

// The cavity's floor at z 8 between two levels keeps all the stock the
// level above left on it, and the run says where and what to set; a level
// that lands on the floor, or one less than the tolerance above it, leaves
// nothing to tell. The top round the cavity, above every level, is none of
// these. The run said nothing of the floor it left.
TEST(EvaZProfilePlan, AFloorBetweenTwoLevelsIsNamedWithWhatMachinesIt)
{
    struct SCase
    {
        const char* hi;
        const char* lo;
        const char* thickness;
        const char* warning;  // nullptr: no warning of a floor
    };
    const SCase cases[] = {
        {"18", "0", "0",
         "The levels at z 10.000000 and 6.000000 step past a flat of the model at z 8.000000: "
         "the tool stands on it at z 8.000000, and the level above leaves 2.000000 mm of stock on "
         "it more than the plan leaves. Set PosZLo to 8.000000 where nothing below the flat is to "
         "be roughed, or machine the flat with horizontal area passes (5178)."},
        {"18", "0", "0.5",
         "The levels at z 10.000000 and 6.000000 step past a flat of the model at z 8.000000: "
         "the tool stands on it at z 8.500000, and the level above leaves 1.500000 mm of stock on "
         "it more than the plan leaves. Set PosZLo to 8.500000"},
        // 0.1 above the floor, more than the tolerance of 0.05.
        {"12.1", "0", "0",
         "The levels at z 8.100000 and 4.100000 step past a flat of the model at z 8.000000: "
         "the tool stands on it at z 8.000000, and the level above leaves 0.100000 mm"},
        // The last level on the floor.
        {"18", "8", "0", nullptr},
        // A level of the ladder on the floor: 16, 12, 8, 4.
        {"16", "0", "0", nullptr},
        // The same with the stock: 16.5, 12.5, 8.5, 4.5.
        {"16.5", "0", "0.5", nullptr},
        // 0.01 above the floor, within the tolerance.
        {"12.01", "0", "0", nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.hi) + " to " + c.lo + ", stock " + c.thickness);
        SZLevelDatabase db;
        const CEntityKey plan = MakeCavityPlan(
            db, c.hi, c.lo, {{ToolThickness, c.thickness}, {StepMachTolerance, "0.05"}});
        {
            EvaAreaClearancePlan engine(db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        if (c.warning) {
            EXPECT_TRUE(db.Logged(std::string("warning: ") + c.warning));
        }
        EXPECT_EQ(db.Logged("step past a flat"), c.warning != nullptr);
        const std::vector<std::string> lines = db.Lines();
        EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("step past a flat") != std::string::npos;
                                }),
                  1);
    }
}

// The range's top on the block's top, a flat at z 20: the first level, lifted
// off it, cuts nothing, and no stock stands on the flat for the levels below
// to leave. A range's top higher than the flat by more than the tolerance
// stands that much stock on it, which the first level does not cut. The run
// told of 0.005 mm of stock on the block's top wherever the range's top lay
// on it, the default for a part whose top is flat.
TEST(EvaZProfilePlan, AFlatAtTheRangesTopKeepsNoStock)
{
    struct SCase
    {
        const char* hi;
        const char* warning;  // nullptr: no warning of the top's flat
    };
    const SCase cases[] = {
        {"20", nullptr},
        {"20.003", "step past a flat of the model at z 20.000000: the tool stands on it at z "
                   "20.000000, and the level above leaves 0.003000 mm of stock on it"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("PosZHi ") + c.hi);
        SZLevelDatabase db;
        const CEntityKey plan = MakeCavityPlan(
            db, c.hi, "0",
            {{StepDownInflexionToleranceEnable, "true"}, {StepMachTolerance, "0.001"}});
        {
            EvaAreaClearancePlan engine(db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        EXPECT_EQ(db.Logged("step past a flat of the model at z 20.000000"), c.warning != nullptr);
        if (c.warning) {
            EXPECT_TRUE(db.Logged(c.warning));
        }
        // The cavity's floor between the levels is still named.
        EXPECT_TRUE(db.Logged("step past a flat of the model at z 8.000000"));
    }
}

// A range above the block's top at z 20 clears the stock it says stands
// there and no level comes below the top: the run said the tool found no
// room at z -inf, the first level below the top, beside the passes it made.
TEST(EvaZProfilePlan, ARangeAboveThePartSaysNothingOfLevelsBelowIt)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeCavityPlan(db, "30", "22");
    {
        EvaAreaClearancePlan engine(db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
        engine.ExplainEmptyOutputs();
    }
    EXPECT_FALSE(ReadPasses(db, plan).boxes.empty());
    EXPECT_FALSE(db.Logged("finds no room")) << ::testing::PrintToString(db.Lines());
}
}  // namespace
namespace {
// A negative flat radius widens the weave's cutter; the offsets then start
// at the boundary loops, the clearance the diagram cannot go below.
TEST(EvaZProfilePlan, ANegativeFlatRadiusOffsetsFromTheLoopsThemselves)
{
    SZLevelDatabase db;
    const CEntityKey plan = db.MakeKindPlan(
        kTypeAreaClearancePassesPlan,
        {{PosZHi, "18"},
         {PosZLo, "18"},
         {StepDownInflexionToleranceEnable, "false"},
         {ToolCutterDiameter, "6"},
         {ToolCornerRadius, "0"},
         {VorProfileFlatRad, "-0.5"}},
        db.MakeBoundaries({SMachiningBaseDatabase::Box(15, 45, 20, 40)}), MakeCavitySurfaces(db));
    {
        EvaAreaClearancePlan engine(db.database, plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    const SWrittenPasses passes = ReadPasses(db, plan);
    EXPECT_TRUE(db.Logged("Inflexion offset radius moved in from -0.5 to 0"));
    ASSERT_FALSE(passes.boxes.empty());
    const FloatBox& outer = passes.boxes.front();
    EXPECT_FLOAT_EQ(outer.xmin, 18.5);
    EXPECT_FLOAT_EQ(outer.xmax, 41.5);
    EXPECT_FLOAT_EQ(outer.ymin, 23.5);
    EXPECT_FLOAT_EQ(outer.ymax, 36.5);
    EXPECT_FLOAT_EQ(outer.zmin, 18);
}
}  // namespace

TEST(EvaZProfilePlan, ZigZagRoughingRastersTheCavityLevelByLevel)
{
    // The profile stands 3 in from the walls, x 18..42 and y 23..37.
    struct Case
    {
        const char* stagger;
        std::vector<std::vector<double>> lines;  // y of each level's raster passes
    };
    const std::vector<double> spread = {24, 28, 32, 36};  // the 2 left over split
    const std::vector<double> halfway = {26, 30, 34};     // 22 lies outside
    const Case cases[] = {
        {"false", {spread, spread, spread}},
        // The first level halfway between the multiples of 4, the next on them.
        {"true", {halfway, spread, halfway}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stagger);
        SZLevelDatabase db;
        const CEntityKey plan =
            db.MakeKindPlan(kTypeZigZagRoughingPassesPlan,
                            {{PosZHi, "18"},
                             {PosZLo, "10"},
                             {Stepdown, "4"},
                             {StepDownEvenLastSteps, "0"},
                             {StepDownInflexionToleranceEnable, "false"},
                             {ToolCutterDiameter, "6"},
                             {ToolCornerRadius, "0"},
                             {MachStepover, "4"},
                             {6872, "0"},
                             {8038, "0"},
                             {8039, c.stagger}},
                            db.MakeBoundaries({SMachiningBaseDatabase::Box(15, 45, 20, 40)}),
                            MakeCavitySurfaces(db));
        {
            EvaZigZagRoughingPassesPlan engine(db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        const SWrittenPasses passes = ReadPasses(db, plan);
        EXPECT_TRUE(passes.committed);
        ASSERT_EQ(passes.toolpaths.size(), c.lines.size());
        for (std::size_t level = 0; level < c.lines.size(); ++level) {
            SCOPED_TRACE(level);
            CEntityHolderR<CTessLinearBase> toolpath(&db.database, passes.toolpaths[level]);
            const std::vector<double>& ys = c.lines[level];
            ASSERT_EQ(toolpath->passes.size(), 1 + ys.size());
            const FMsArray points(toolpath->points);
            for (std::size_t k = 0; k < ys.size(); ++k) {
                FGridC pass(toolpath->passes[k + 1]);
                ASSERT_EQ(pass.count, 2u);
                const Cxyz<float> from = points.Point(GetGridPoint(pass, 0).PointIndex());
                const Cxyz<float> to = points.Point(GetGridPoint(pass, 1).PointIndex());
                EXPECT_NEAR(from.y, ys[k], 1e-3) << k;
                EXPECT_NEAR(to.y, ys[k], 1e-3) << k;
                EXPECT_NEAR(from.x, 42, 1e-3) << k;
                EXPECT_NEAR(to.x, 18, 1e-3) << k;
            }
        }
    }
}

namespace {
// The cavity's three levels with undercut removal off and on: its walls
// stand upright, so the trimmer finds nothing to cut and each level's loops
// are written as they were made, one trimming call a level below the first.
TEST(EvaZProfilePlan, UndercutRemovalKeepsTheLevelsOfAnUprightCavity)
{
    std::vector<FloatBox> boxes[2];
    std::vector<std::pair<std::int32_t, std::int32_t>> follows[2];
    for (const bool removing : {false, true}) {
        SCOPED_TRACE(removing);
        SZLevelDatabase db;
        const CEntityKey plan =
            MakeCavityPlan(db, "18", "10", {{ProfileRemoveUndercuts, removing ? "true" : "false"}});
        {
            CScopedThreadDatabase scope(&db.database);
            EvaAreaClearancePlan engine(db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
            EXPECT_EQ(engine.TrimCounter, removing ? 2 : 0);
            EXPECT_FALSE(engine.UndercutResult.failed);
        }
        const SWrittenPasses passes = ReadPasses(db, plan);
        EXPECT_TRUE(passes.committed);
        EXPECT_EQ(passes.toolpaths.size(), 3u);
        boxes[removing] = passes.boxes;
        follows[removing] = passes.follows;
        EXPECT_FALSE(db.Logged("Undercut removal failed"));
        EXPECT_FALSE(db.Logged("undercut removal attempt number"));
    }
    ASSERT_EQ(boxes[0].size(), boxes[1].size());
    for (std::size_t i = 0; i < boxes[0].size(); ++i) {
        EXPECT_EQ(boxes[0][i].xmin, boxes[1][i].xmin) << i;
        EXPECT_EQ(boxes[0][i].xmax, boxes[1][i].xmax) << i;
        EXPECT_EQ(boxes[0][i].ymin, boxes[1][i].ymin) << i;
        EXPECT_EQ(boxes[0][i].ymax, boxes[1][i].ymax) << i;
        EXPECT_EQ(boxes[0][i].zmin, boxes[1][i].zmin) << i;
    }
    EXPECT_EQ(follows[0], follows[1]);
}

// Twice the signed area of a closed grid's polygon.
double SignedArea2(const TMsArray& points, const TGridC& grid)
{
    double area = 0;
    for (std::uint64_t p = 0; p + 1 < grid.count; ++p) {
        const Cxyz<float> a = points.Point(grid.GetGridVal(p).PointIndex());
        const Cxyz<float> b = points.Point(grid.GetGridVal(p + 1).PointIndex());
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area;
}

// A written area-clearance record of one closed outline at height z over
// points laid as the level's own are, turning the way the level's outline
// turns, as the level above would leave it; it joins the output first.
SZLevelToolpath UpperOutline(SZLevelDatabase& db, EvaZProfilePlan& engine, const TMsArray& like,
                             std::vector<Cxy<float>> loop, float z, bool anticlockwise)
{
    double area = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Cxy<float>& a = loop[i];
        const Cxy<float>& b = loop[(i + 1) % loop.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    if ((area > 0) != anticlockwise)
        std::reverse(loop.begin(), loop.end());
    loop.push_back(loop.front());
    SZLevelToolpath record;
    record.toolpathType = kTypeTessToolpathAreaClear;
    record.passPoints = TMsArray(like.planar, like.directionCos, like.directionSin, z);
    TGridC grid;
    grid.passKind = kOuterLoopKind;
    grid.closed = true;
    for (const Cxy<float>& p : loop) {
        grid.Append(CGridVal::FromCode(record.passPoints.PointCount()));
        record.passPoints.AppendPoint({p.x, p.y, z});
    }
    record.passGrids.push_back(grid);
    const CEntityKey key = record.WriteToolpath(db.database, engine.ToolpathCounter, false, false);
    record.toolpathKeys.Add(key);
    engine.AddOutputFrag(key);
    return record;
}

// The cavity's level at 14 under a toolpath above that the test lays itself:
// its records are trimmed to that toolpath and what the trimmer keeps is
// written; a toolpath above that would split the level's outline in two
// makes every attempt fail, and the run then fails with 1204 and an empty
// passes collection.
TEST(EvaZProfilePlan, UndercutRemovalTrimsALevelToTheToolpathAbove)
{
    struct SCase
    {
        const char* name;
        std::vector<Cxy<float>> above;
        bool result;
    };
    const SCase cases[] = {
        {"a smaller outline above", {{20, 25}, {40, 25}, {40, 35}, {20, 35}}, true},
        {"a U above across the level's outline",
         {{17, 22}, {26, 22}, {26, 38}, {34, 38}, {34, 22}, {43, 22}, {43, 45}, {17, 45}},
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SZLevelDatabase db;
        const CEntityKey plan = MakeCavityPlan(db, "14", "14", {{ProfileRemoveUndercuts, "true"}});
        FloatBox written;
        {
            EvaAreaClearancePlan engine(db.database, plan);
            LiveWorkUnit unit;
            ASSERT_TRUE(engine.PrepareLevels(false, unit));
            engine.NextLevel(unit);
            CZLevelWeave& w = engine.Current();
            ASSERT_EQ(w.LevelZ, 14);
            engine.DoPockets(2, unit);
            ASSERT_EQ(w.RegionToolpaths.size(), 1u);
            ASSERT_EQ(w.RegionToolpaths[0].size(), 1u);
            const SZLevelToolpath& made = w.RegionToolpaths[0][0];
            ASSERT_FALSE(made.passGrids.empty());
            ASSERT_EQ(made.passGrids[0].passKind, static_cast<std::uint32_t>(kOuterLoopKind));
            const bool anticlockwise = SignedArea2(made.passPoints, made.passGrids[0]) > 0;
            w.UpperToolpaths = {
                UpperOutline(db, engine, made.passPoints, c.above, 18, anticlockwise)};

            engine.WriteLevelToolpaths(false, unit);
            EXPECT_EQ(engine.TrimCounter, 1);
            const EntityList& keys = w.RegionToolpaths[0][0].toolpathKeys;
            ASSERT_FALSE(keys.IsEmpty());
            ASSERT_NE(keys.Elements().front(), kNoEntity);
            {
                CEntityHolderR<CTessToolpathAreaClear> toolpath(&db.database,
                                                                keys.Elements().front());
                ASSERT_FALSE(toolpath->passes.empty());
                written = toolpath->box;
            }
            engine.SplitLevel(false, unit);
            EXPECT_TRUE(engine.LevelQueue.empty());
            EXPECT_EQ(engine.UndercutResult.failed, !c.result);
            EXPECT_EQ(engine.FinishOutput(unit), c.result);
        }
        if (c.result) {
            // The outline above, where the level's own outline left it.
            EXPECT_NEAR(written.xmin, 20, 1e-3);
            EXPECT_NEAR(written.xmax, 40, 1e-3);
            EXPECT_NEAR(written.ymin, 25, 1e-3);
            EXPECT_NEAR(written.ymax, 35, 1e-3);
        } else {
            // Handed back untrimmed.
            EXPECT_FLOAT_EQ(written.xmin, 18);
            EXPECT_FLOAT_EQ(written.xmax, 42);
        }
        EXPECT_EQ(db.Logged("error: Undercut removal failed at z-level 14.000.  Passes at level "
                            "14.000 undercut those above by up to "),
                  !c.result);
        EXPECT_EQ(ReadPasses(db, plan).types.empty(), !c.result);
    }
}

// An area-clearance engine whose pockets leave each region two records that
// hold no pass, as undercut removal leaves records it trimmed away; the
// hook before the writers runs only for the zig-zag kind.
class CPasslessAreaClearance : public EvaAreaClearancePlan
{
public:
    CPasslessAreaClearance(CEntityDatabase& database, CEntityKey planKey)
        : EvaAreaClearancePlan(database, planKey)
    {
        ZigZagKind = true;
    }
    void BeginLevelToolpaths() override
    {
        for (ZLevelToolpaths& records : Current().RegionToolpaths)
            records.assign(2, SZLevelToolpath());
    }
};

TEST(EvaZProfilePlan, ARunWhosePartsEndWithoutPassesWarnsAndStillAnswersTrue)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeCavityPlan(db, "18", "14");
    {
        CPasslessAreaClearance engine(db.database, plan);
        LiveWorkUnit unit;
        EXPECT_TRUE(engine.ComputeLevels(unit));
    }
    EXPECT_TRUE(db.Logged("warning: Z Profile Passes have not gone to depth"));
    EXPECT_TRUE(ReadPasses(db, plan).toolpaths.empty());
}
}  // namespace

namespace {
// An 8-sided boss of radius 20 round (25, 25), 25 high, its wall and top
// as one triangle-list run.
CEntityKey MakeBossSurfaces(SZLevelDatabase& db)
{
    constexpr std::uint32_t kSides = 8;
    std::vector<Cxyz<float>> v;
    for (std::uint32_t k = 0; k < kSides; ++k) {
        const double a = 2 * M_PI * k / kSides;
        const float x = float(25 + 20 * std::cos(a)), y = float(25 + 20 * std::sin(a));
        v.push_back({x, y, 0});
        v.push_back({x, y, 25});
    }
    v.push_back({25, 25, 25});
    const std::uint32_t top = 2 * kSides;
    std::vector<std::uint32_t> words;
    for (std::uint32_t k = 0; k < kSides; ++k) {
        const std::uint32_t n = (k + 1) % kSides;
        words.insert(words.end(), {2 * k, 2 * n, 2 * n + 1, 2 * k, 2 * n + 1, 2 * k + 1});
        words.insert(words.end(), {2 * k + 1, 2 * n + 1, top});
    }
    words[0] = FacetRunStart(kRunTriangleList, words[0]);
    const CEntityKey boss = MakeTriangulatedSurface(db.database, v, {words});
    return SurfacesOf(db, boss);
}

// The installed side-profile kernels, counting the facets asked about.
struct SCountingContacts final : ISideProfileContacts
{
    SCountingContacts() : installed(SideProfileContacts()) { InstallSideProfileContacts(this); }
    ~SCountingContacts() override { InstallSideProfileContacts(&installed); }
    bool TriangleContact(const Cxyz<double> (&corners)[3], const CCutter& cutter,
                         const SSideProfileFrame& frame, SContactInterval& blocked) override
    {
        ++asked;
        return installed.TriangleContact(corners, cutter, frame, blocked);
    }
    bool EdgeContact(const Cxyz<double>& a, const Cxyz<double>& b, const CCutter& cutter,
                     const SSideProfileFrame& frame, SContactInterval& blocked) override
    {
        ++asked;
        return installed.EdgeContact(a, b, cutter, frame, blocked);
    }
    ISideProfileContacts& installed;
    std::size_t asked = 0;
};

struct SBossLoop
{
    std::size_t sideProfiles = 0;  // facets the side profiles asked about
    std::size_t points = 0;
    double nearest = 1e9, farthest = 0;  // of the points from the axis
};

// The waterline at height 10 round the boss with a flat cutter of radius
// 3, spans split where the contact normal turns by 0.02: the points of its loop
// round the boss and how far they lie from the axis.
SBossLoop BossWaterline(bool subdivision)
{
    SZLevelDatabase db;
    const CEntityKey plan = db.MakeKindPlan(
        kTypeWaterlinePassesPlan,
        {{PosZHi, "10"},
         {PosZLo, "10"},
         {StepDownInflexionToleranceEnable, "false"},
         {ToolCutterDiameter, "6"},
         {ToolCornerRadius, "0"},
         {WeaveSubdivision, subdivision ? "true" : "false"}},
        db.MakeBoundaries({SMachiningBaseDatabase::Box(-20, 70, -20, 70)}), MakeBossSurfaces(db));
    SBossLoop loop;
    {
        const SCountingContacts counting;
        EvaWaterlinePassesPlan engine(db.database, plan);
        // The weave steps round the corners finer than the plan's normal
        // limit: a tighter one splits there.
        engine.ProfileSpacing[3] = 0.02;
        EXPECT_TRUE(engine.Evaluate(nullptr));
        loop.sideProfiles = counting.asked;
    }
    for (const CEntityKey key : ReadPasses(db, plan).toolpaths) {
        CEntityHolderR<CTessToolpathWaterline> toolpath(&db.database, key);
        for (std::size_t i = 0; i < toolpath->points.PointCount(); ++i) {
            const Cxyz<float> p = toolpath->points.Point(i);
            const double r = std::hypot(p.x - 25.0, p.y - 25.0);
            if (r > 40)
                continue;  // on the boundary's loop
            ++loop.points;
            loop.nearest = std::min(loop.nearest, r);
            loop.farthest = std::max(loop.farthest, r);
        }
    }
    return loop;
}
}  // namespace

// The weave's loop points lie on the cutter's contact with the wall, 3 out
// from the facets (between the polygon's inner radius and its corners);
// subdivision adds points between them that lie there too.
TEST(EvaZProfilePlan, SubdividedWaterlineOfACurvedWallStaysOnTheContact)
{
    const double inner = 20 * std::cos(M_PI / 8) + 3, outer = 20 + 3;
    const SBossLoop plain = BossWaterline(false);
    const SBossLoop refined = BossWaterline(true);
    ASSERT_GT(plain.points, 0u);
    for (const SBossLoop* loop : {&plain, &refined}) {
        EXPECT_GT(loop->nearest, inner - 0.01);
        EXPECT_LT(loop->farthest, outer + 0.01);
    }
    EXPECT_GT(refined.points, plain.points);
    // Without subdivision the convex loop needs no side profile at all.
    EXPECT_EQ(plain.sideProfiles, 0u);
    EXPECT_GT(refined.sideProfiles, 0u);
}

namespace {
// A written area-clearance record of one closed outline round the box at z,
// filed as a profile area of its level.
void AddProfileArea(SZLevelDatabase& db, EvaZProfilePlan& engine, float x0, float y0, float x1,
                    float y1, double z)
{
    const auto f = static_cast<float>(z);
    SZLevelToolpath record;
    record.toolpathType = kTypeTessToolpathAreaClear;
    record.passPoints = TMsArray(true, 0, 0, f);
    TGridC grid;
    grid.passKind = kOuterLoopKind;
    grid.closed = true;
    for (const Cxy<float>& p : {Cxy<float>{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}) {
        grid.Append(CGridVal::FromCode(record.passPoints.PointCount()));
        record.passPoints.AppendPoint({p.x, p.y, f});
    }
    record.passGrids.push_back(grid);
    record.toolpathKeys.Add(record.WriteToolpath(db.database, engine.ToolpathCounter, true, false));
    engine.AddProfileAreaBoxSet({record}, z);
}

// The loops of the stock-shaft toolpath the step wrote: its height and the
// box of each loop.
struct SStockLoops
{
    std::vector<float> heights;
    std::vector<FloatBox> boxes;
};

SStockLoops StockLoops(SZLevelDatabase& db, const EvaZProfilePlan& engine)
{
    SStockLoops out;
    const EvaToolBoxFrags& set = *engine.StockShaftBoxSets.back().Get();
    std::vector<CEntityKey> toolpaths;
    for (const SToolBoxFragElement& element : set.frags) {
        CEntityHolderR<CToolpathFrag> frag(&db.database, element.frag->GetEntityKey());
        const CEntityKey key = frag->toolpathKey;
        if (std::find(toolpaths.begin(), toolpaths.end(), key) == toolpaths.end())
            toolpaths.push_back(key);
    }
    for (const CEntityKey key : toolpaths) {
        EXPECT_EQ(db.database.GetEntityStore().GetEntityType(key), kTypeTessToolpathMill);
        CEntityHolderR<CTessLinearBase> toolpath(&db.database, key);
        const FMsArray points(toolpath->points);
        for (const GridC& g : toolpath->passes) {
            FGridC pass(g);
            FloatBox box;
            for (std::uint64_t k = 0; k < pass.count; ++k) {
                const Cxyz<float> p = points.Point(GetGridPoint(pass, k).PointIndex());
                box.Extend(p);
                out.heights.push_back(p.z);
            }
            out.boxes.push_back(box);
        }
    }
    return out;
}
}  // namespace

// The stock the cleared levels above leave round the shaft: outside each
// level's outline grown by the cutter's radius where the shaft meets that
// level, less the negative thickness. The cutter is 6 across for 5 above its
// tip and 8 across above that: the shaft is 5 high.
TEST(EvaZProfilePlan, AStockShaftStepOutlinesTheStockTheLevelsAboveLeft)
{
    struct Case
    {
        double lowerLevel;  // above h
        float outset;       // of the stock's outline from the levels' outline
    };
    // At the top of the shaft the cutter is 3 in radius, 5 below it 4.
    for (const Case c : {Case{5, 3.1f}, Case{0, 4.1f}}) {
        SCOPED_TRACE(c.lowerLevel);
        SZLevelDatabase db;
        const CEntityKey plan = MakeBlockPlan(db, kTypeAreaClearancePassesPlan,
                                              {{CheckAreaClearanceStockShaft, "true"},
                                               {ToolCutterDiameter, "6"},
                                               {ToolCornerRadius, "0"},
                                               {ToolFluteLength, "5"},
                                               {ToolShankDiameter, "8"},
                                               {AreaClearStockNegativeThickness, "0.1"}});
        EvaAreaClearancePlan engine(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(engine.PrepareLevels(false, unit));
        ASSERT_TRUE(engine.StockShaftMode);
        ASSERT_EQ(engine.ShaftHeight, 5);
        const double h = 10;
        const double before = engine.StockHeight;

        // Fewer than two profile areas, or a pair not both within the
        // shaft's height above h, give no step.
        EXPECT_FALSE(engine.StepStockShaft(h, unit));
        AddProfileArea(db, engine, 0, 0, 30, 30, h + 6);
        EXPECT_FALSE(engine.StepStockShaft(h, unit));
        AddProfileArea(db, engine, 0, 0, 30, 30, h + 5);
        EXPECT_FALSE(engine.StepStockShaft(h, unit));
        EXPECT_EQ(engine.StockHeight, before);
        EXPECT_TRUE(engine.StockShaftBoxSets.empty());

        AddProfileArea(db, engine, 0, 0, 30, 30, h + c.lowerLevel);
        ASSERT_TRUE(engine.StepStockShaft(h, unit));
        EXPECT_EQ(engine.StockHeight, h);
        ASSERT_EQ(engine.StockShaftBoxSets.size(), 1u);
        const SStockLoops loops = StockLoops(db, engine);
        ASSERT_FALSE(loops.heights.empty());
        for (const float z : loops.heights)
            EXPECT_FLOAT_EQ(z, static_cast<float>(h + 5 - 0.1));
        ASSERT_EQ(loops.boxes.size(), 1u);
        const FloatBox& b = loops.boxes.front();
        EXPECT_NEAR(b.xmin, -c.outset, 1e-4);
        EXPECT_NEAR(b.xmax, 30 + c.outset, 1e-4);
        EXPECT_NEAR(b.ymin, -c.outset, 1e-4);
        EXPECT_NEAR(b.ymax, 30 + c.outset, 1e-4);
    }
}

// A whole run down the cavity with the stepped cutter (3 in radius for 5
// above the tip, 4 above). From the level at 14 the shank keeps the cutter
// 4 off the walls, so the flute leaves a skin 1 thick inside them, from x 15
// to 16. With the stock-shaft steps the lower levels keep the shank 4 off
// that skin, less the negative thickness 0.1; without them they go by the
// walls alone and the shank runs through it.
TEST(EvaZProfilePlan, StockShaftStepsKeepTheShankOffTheSkinTheLevelsAboveLeft)
{
    std::vector<FloatBox> boxes[2];
    for (const bool stock : {false, true}) {
        SCOPED_TRACE(stock);
        SZLevelDatabase db;
        const CEntityKey plan =
            MakeCavityPlan(db, "18", "8",
                           {{Stepdown, "2"},
                            {ToolFluteLength, "5"},
                            {ToolShankDiameter, "8"},
                            {CheckAreaClearanceStockShaft, stock ? "true" : "false"}});
        {
            EvaAreaClearancePlan engine(db.database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
            EXPECT_EQ(engine.StockShaftMode, stock);
            EXPECT_EQ(engine.StockShaftBoxSets.empty(), !stock);
        }
        // Two loops a level, levels 18 down to 8 by 2.
        boxes[stock] = ReadPasses(db, plan).boxes;
        ASSERT_EQ(boxes[stock].size(), 12u);
    }
    for (std::size_t i = 0; i < 12; i += 2) {
        const FloatBox& outer = boxes[1][i];
        SCOPED_TRACE(outer.zmin);
        EXPECT_FLOAT_EQ(outer.zmin, boxes[0][i].zmin);
        // The walls hold the flute 3 off them at 18 and 16, the shank 4 off
        // them below.
        const float walls = outer.zmin > 15 ? 3 : 4;
        EXPECT_FLOAT_EQ(boxes[0][i].xmin, 15 + walls);
        EXPECT_FLOAT_EQ(boxes[0][i].xmax, 45 - walls);
        // The steps begin a shaft's height below the top: from 10 down.
        const float off = outer.zmin > 11 ? 15 + walls : 19.9f;
        EXPECT_NEAR(outer.xmin, off, 1e-4);
        EXPECT_NEAR(outer.xmax, 60 - off, 1e-4);
        EXPECT_NEAR(outer.ymin, off + 5, 1e-4);
        EXPECT_NEAR(outer.ymax, 55 - off, 1e-4);
    }
}
