#include "plans/ZLevel/EvaZProfilePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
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
        auto engine = db.Engine<EvaWaterlinePassesPlan>(kKindWaterlinePasses, texts);
        LiveWorkUnit unit;
        EXPECT_FALSE(engine->ComputeLevels(unit));
        EXPECT_TRUE(engine->LevelQueue.empty());
        EXPECT_TRUE(db.Logged(c.name));
    }
}

TEST(EvaZProfilePlan, KindFlagsAndTheZigZagMembers)
{
    SZLevelDatabase db;
    EXPECT_FALSE(db.Engine<EvaWaterlinePassesPlan>(kKindWaterlinePasses)->ClearsAreas);
    EXPECT_TRUE(db.Engine<EvaAreaClearancePlan>(kKindAreaClearancePasses)->ClearsAreas);
    EXPECT_TRUE(db.Engine<EvaCoreRoughingPassesPlan>(kKindCoreRoughingPasses)->ClearsAreas);
    auto zigZag = db.Engine<EvaZigZagRoughingPassesPlan>(
        kKindZigZagRoughingPasses, {{6872, "30"}, {MachStepover, "4"}, {8039, "true"}});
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
        w.Regions.push_back({static_cast<std::uint64_t>(i)});
    w.KilledRegions.assign(static_cast<std::size_t>(n), false);
    w.FailedRegions.assign(static_cast<std::size_t>(n), false);
    w.RegionToolpaths.assign(static_cast<std::size_t>(n), {});
    engine.CurrentLevel = std::prev(engine.LevelQueue.end());
    return w;
}

TEST(EvaZProfilePlan, SplitSpawnsOnePartPerLiveRegion)
{
    SZLevelDatabase db;
    auto engine =
        db.Engine<EvaAreaClearancePlan>(kKindAreaClearancePasses, {{AdaptiveStepdown, "true"}});
    CZLevelWeave& w = AddLevel(*engine, 3, 10, false);
    w.KilledRegions[1] = true;
    w.RegionToolpaths[2].emplace_back().toolpathKey = CEntityKey(7);
    LiveWorkUnit unit;
    EXPECT_TRUE(engine->SplitLevel(false, unit));
    EXPECT_TRUE(db.Logged("Spawning weave into 3 parts"));
    EXPECT_TRUE(db.Logged("part 1 killed"));
    ASSERT_EQ(engine->LevelQueue.size(), 2u);
    // The spawned part goes first and carries its region's records down.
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
        auto engine = db.Engine<EvaWaterlinePassesPlan>(kKindWaterlinePasses);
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
    auto engine = db.Engine<EvaWaterlinePassesPlan>(kKindWaterlinePasses);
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
    auto engine =
        db.Engine<EvaWaterlinePassesPlan>(kKindWaterlinePasses, {{PosZHi, "20"}, {PosZLo, "2"}});
    EXPECT_EQ(engine->PosZHi, 20);
    EXPECT_EQ(engine->PosZLo, 2);
    // Contacts on the tip and the first profile segment, flagged or not.
    EXPECT_EQ(engine->contactSegmentRule, 1);
    EXPECT_TRUE(engine->secondSegmentFlat);
    LiveWorkUnit unit;
    EXPECT_TRUE(engine->FinishOutput(unit));
    engine->UndercutResult = {true, 0.5, 7};
    EXPECT_FALSE(engine->FinishOutput(unit));
    EXPECT_TRUE(db.Logged("Undercut removal failed at z-level 7.000."));
}
}  // namespace

namespace {
// A closed block over x, y 0..50 and z 0..height, its sides and top as one
// triangle-list run.
CEntityKey MakeBlockSurfaces(SZLevelDatabase& db, float size, float height)
{
    const float s = size, h = height;
    const std::vector<Cxyz<float>> v = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                                        {0, 0, h}, {s, 0, h}, {s, s, h}, {0, s, h}};
    const std::vector<std::uint32_t> words = {FacetRunStart(kRunTriangleList, 4),
                                              5,
                                              6,
                                              4,
                                              6,
                                              7,  // top
                                              0,
                                              1,
                                              5,
                                              0,
                                              5,
                                              4,
                                              1,
                                              2,
                                              6,
                                              1,
                                              6,
                                              5,
                                              2,
                                              3,
                                              7,
                                              2,
                                              7,
                                              6,
                                              3,
                                              0,
                                              4,
                                              3,
                                              4,
                                              7};
    const CEntityKey block = MakeTriangulatedSurface(db.database, v, {words});
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&db.database, kTypeTessSurfaceCollection,
                                                          key);
        collection->AddKey(block);
    }
    db.database.GetEntityStore().CommitEntity(key);
    return key;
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
                           MakeBlockSurfaces(db, 50, 25));
}

TEST(EvaZProfilePlan, LevelsOfABlockStepDownAndFindTheRegionAroundIt)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeBlockPlan(db, kKindWaterlinePasses, {{PosContactOnly, "true"}});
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
        EXPECT_FALSE(w.LoopPasses.passes.empty()) << w.LevelZ;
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
}  // namespace

namespace {
TEST(EvaZProfilePlan, AnAdaptiveStepThatAcceptsNoMidpointTakesTheMinimumStep)
{
    SZLevelDatabase db;
    const CEntityKey plan = MakeBlockPlan(db, kKindWaterlinePasses,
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
    const CEntityKey plan = db.MakeKindPlan(kKindCoreRoughingPasses, {{Stepdown, "0"}});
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
    const CEntityKey plan = MakeBlockPlan(db, kKindWaterlinePasses, {{PosContactOnly, "true"}});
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
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&db.database, kTypeTessSurfaceCollection,
                                                          key);
        collection->AddKey(surface);
    }
    db.database.GetEntityStore().CommitEntity(key);
    return key;
}

TEST(EvaZProfilePlan, AreaClearanceFillsTheCavityLevelByLevel)
{
    SZLevelDatabase db;
    // A flat cutter of radius 3 inside the cavity's outline.
    const CEntityKey plan = db.MakeKindPlan(
        kKindAreaClearancePasses,
        {{PosZHi, "18"},
         {PosZLo, "10"},
         {Stepdown, "4"},
         {StepDownEvenLastSteps, "0"},
         {StepDownInflexionToleranceEnable, "false"},
         {ToolCutterDiameter, "6"},
         {ToolCornerRadius, "0"}},
        db.MakeBoundaries({SMachiningBaseDatabase::Box(15, 45, 20, 40)}), MakeCavitySurfaces(db));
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
}  // namespace
namespace {
// A negative flat radius widens the weave's cutter; the offsets then start
// at the boundary loops, the clearance the diagram cannot go below.
TEST(EvaZProfilePlan, ANegativeFlatRadiusOffsetsFromTheLoopsThemselves)
{
    SZLevelDatabase db;
    const CEntityKey plan = db.MakeKindPlan(
        kKindAreaClearancePasses,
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
            db.MakeKindPlan(kKindZigZagRoughingPasses,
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
