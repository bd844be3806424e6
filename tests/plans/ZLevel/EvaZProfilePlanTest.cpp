#include "plans/ZLevel/EvaZProfilePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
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
    // The plan of the kind itself (its groups and parameters), its passes
    // output and inputs bound as the fixture binds them.
    CEntityKey MakeKindPlan(std::int32_t kind,
                            const std::vector<std::pair<std::int32_t, CString>>& texts,
                            CEntityKey boundaries = kNoEntity, CEntityKey surfaces = kNoEntity)
    {
        if (boundaries == kNoEntity)
            boundaries = MakeBoundaries({Box(0, 10, 0, 20)});
        if (surfaces == kNoEntity)
            surfaces = MakeCollection<CTessSurfaceCollection>(kTypeTessSurfaceCollection);
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        const CEntityKey passes =
            MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        Edit(plan, [&](CPlanBase& p) {
            p.Outputs().insert(p.Outputs().begin(), {static_cast<std::uint32_t>(MachiningPasses),
                                                     kOutputKind, passes, false});
            for (const auto& [id, text] : texts) {
                CParameterDefinition* definition = p.FindParameter(id);
                if (!definition)
                    throw std::runtime_error("the plan does not declare " + std::to_string(id));
                definition->defaultText = text;
            }
        });
        BindInput(plan, ConstraintBoundaries, MakeSourcePlan(kOutputBoundaries, boundaries));
        BindInput(plan, Surfaces, MakeSourcePlan(kOutputTessellations, surfaces));
        return plan;
    }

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
        {AdaptiveStepDownPrecision, "0", "AdaptiveStepDownPrecision"},
        {VoronoiInputCurveTolerance, "0", "VoronoiInputCurveTolerance"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        SZLevelDatabase db;
        std::vector<std::pair<std::int32_t, CString>> texts{{c.id, c.text}};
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
    LiveWorkUnit unit;
    EXPECT_TRUE(engine->FinishOutput(unit));
    engine->UndercutResult = {true, 0.5, 7};
    EXPECT_FALSE(engine->FinishOutput(unit));
    EXPECT_TRUE(db.Logged("Undercut removal failed at z-level 7.000."));
}
}  // namespace
