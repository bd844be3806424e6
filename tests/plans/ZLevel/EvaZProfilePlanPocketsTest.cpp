#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Core/LiveWorkUnit.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Support/LogCapture.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

namespace {
using Loop = std::vector<Cxy<double>>;

constexpr std::int32_t kVoronoiInputCurveTolerance = 7107;
constexpr std::int32_t kStepMachTolerance = 6860;
constexpr std::int32_t kPassesJoinGaps = 6870;

// The last edge runs back across the first, and the crossing lies where the
// removal cannot cut it: the repaired build fails as the first did.
const Loop kCrossingLoop{{0, 0}, {0, 40}, {40, 40}, {40, 0}, {-5, 20}};

Loop Square(double x0, double y0, double side, bool clockwise)
{
    Loop loop{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (clockwise)
        std::reverse(loop.begin() + 1, loop.end());
    return loop;
}

// Closed grids over the loops' points, each repeating its first point.
struct SLoopGrids
{
    explicit SLoopGrids(const std::vector<Loop>& loops)
    {
        for (const Loop& loop : loops) {
            TGridC grid;
            const std::uint64_t first = points.PointCount();
            for (const Cxy<double>& p : loop) {
                grid.Append(CGridVal::FromCode(points.PointCount()));
                points.AppendPoint({float(p.x), float(p.y), 0});
            }
            grid.Append(CGridVal::FromCode(first));
            grid.closed = true;
            grids.push_back(grid);
        }
        views = MakeGridViews(grids);
    }
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
};

struct SCheckCase
{
    const char* name;
    std::vector<Loop> loops;
    bool passes;
    std::string line;  // the warning it writes, empty for none
};
}  // namespace

// The diagram wants the region on the right of every loop: a clockwise
// outer boundary and anticlockwise islands; an island of two points is
// passed over, an outer boundary of two fails.
TEST(AllPolygonsChecked, DirectionsAndDegenerateLoops)
{
    const Loop twoPoints{{0, 0}, {5, 0}};
    const std::vector<SCheckCase> cases = {
        {"clockwise outer, anticlockwise island",
         {Square(0, 0, 20, true), Square(5, 5, 5, false)},
         true,
         ""},
        {"island of two points", {Square(0, 0, 20, true), twoPoints}, true, ""},
        {"outer of two points",
         {twoPoints},
         false,
         "AllPolygonsChecked outer profile 3 nodes of 1"},
        {"anticlockwise outer",
         {Square(0, 0, 20, false)},
         false,
         "AllPolygonsChecked failed direction check: direction 1 on profile 0 of 1 with size 5"},
        {"clockwise island",
         {Square(0, 0, 20, true), Square(5, 5, 5, true)},
         false,
         "AllPolygonsChecked failed direction check: direction -1 on profile 1 of 2 with size 5"},
    };
    for (const SCheckCase& test : cases) {
        SCOPED_TRACE(test.name);
        SCapturedLogDatabase captured;
        const CScopedThreadDatabase scope(&captured.database);
        const SLoopGrids loops(test.loops);
        EXPECT_EQ(AllPolygonsChecked(FMsArray(loops.points), loops.views), test.passes);
        const std::vector<std::string> texts = captured.window.Texts();
        if (test.line.empty()) {
            EXPECT_TRUE(texts.empty()) << texts.front();
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts.front().find(test.line), std::string::npos) << texts.front();
        }
    }
}

namespace {
// An area-clearance engine over a flat surface, with one level of the
// given region count whose loops the tests write into the Voronoi input
// themselves.
struct SPocketEngine
{
    explicit SPocketEngine(const std::vector<std::pair<std::int32_t, CString>>& texts = {})
        : plan(plans.MakePlan(kTypeAreaClearancePassesPlan, texts, kNoEntity, true,
                              plans.MakeFlatSurfaces(-10))),
          engine(plans.database, plan)
    {
    }

    CZLevelWeave& Level(std::size_t regions)
    {
        engine.LevelQueue.emplace_back();
        engine.CurrentLevel = std::prev(engine.LevelQueue.end());
        CZLevelWeave& w = *engine.CurrentLevel;
        w.Regions.assign(regions, {});
        w.KilledRegions.assign(regions, false);
        w.FailedRegions.assign(regions, false);
        w.RegionToolpaths.assign(regions, {});
        w.sliceHeight = 4;
        w.LevelZ = 4;
        w.PassZ = 4;
        return w;
    }

    // The loop as the level's only region: one X fibre per point, its
    // point the low end of a point interval, linked round in order.
    void Region(CZLevelWeave& w, const Loop& loop, const std::vector<std::uint32_t>& codes = {})
    {
        const auto n = static_cast<std::int32_t>(loop.size());
        for (std::int32_t i = 0; i < n; ++i) {
            FibreIntervalList& fibre = w.xFibres.fibres.emplace_back();
            fibre.position = float(loop[std::size_t(i)].x);
            SFibreInterval interval;
            interval.low = interval.high = float(loop[std::size_t(i)].y);
            if (!codes.empty())
                interval.lowContact.code = codes[std::size_t(i)];
            fibre.push_back(interval);
            SWeaveCrossing c;
            c.onFirstSet = true;
            c.fibre = i;
            c.next = (i + 1) % n;
            w.crossings.push_back(c);
        }
        w.xFibres.count = n;
        w.loopGroups = {{{0, 0}}};
        w.Regions = w.loopGroups;
    }

    std::size_t Count(const std::string& part)
    {
        std::size_t count = 0;
        for (const std::string& text : plans.log.window.Texts())
            count += text.find(part) != std::string::npos;
        return count;
    }

    // One pass per loop, in contact, thinned as the region profile thins.
    void Input(const std::vector<Loop>& loops)
    {
        CPipeThinSettings settings;
        settings.mode = 1;
        settings.tolerance = 0.01;
        settings.minCosine = std::cos(0.1);
        engine.VoronoiInput.Init(settings, CPipeThinSettings{});
        engine.VoronoiInput.compareSignals = true;
        for (std::size_t k = 0; k < loops.size(); ++k) {
            const Loop& loop = loops[k];
            engine.VoronoiInput.StartPass({loop[0].x, loop[0].y, 0}, true, k == 0 ? 15 : 14, false);
            for (std::size_t i = 1; i <= loop.size(); ++i) {
                const Cxy<double>& p = loop[i % loop.size()];
                engine.VoronoiInput.AddPoint({p.x, p.y, 0}, true);
            }
            engine.VoronoiInput.EndChain();
        }
    }

    SMachiningBaseDatabase plans;
    CScopedThreadDatabase scope{&plans.database};
    CEntityKey plan;
    EvaAreaClearancePlan engine;
    LiveWorkUnit unit;
};
}  // namespace

namespace {
struct SRegionCase
{
    const char* name;
    const char* flatRadius;
    std::vector<Loop> loops;
    std::size_t records;
};
}  // namespace

// One attempt at one region whose loops pass the check: one record per
// separate area at the flat radius, and the input emptied for the next
// attempt.
TEST(PocketRegion, OneRecordPerSeparateArea)
{
    // Two squares joined by a corridor 2 wide, which a flat radius of 3
    // cannot pass.
    const Loop dumbbell{{0, 0},   {0, 20}, {20, 20}, {20, 11}, {30, 11}, {30, 20},
                        {50, 20}, {50, 0}, {30, 0},  {30, 9},  {20, 9},  {20, 0}};
    const std::vector<SRegionCase> cases = {
        {"a square with an island", "0", {Square(0, 0, 40, true), Square(15, 15, 10, false)}, 1},
        {"two areas beyond a bottleneck", "3", {dumbbell}, 2},
    };
    for (const SRegionCase& test : cases) {
        SCOPED_TRACE(test.name);
        SPocketEngine pocket({{MachParam::VorProfileFlatRad, test.flatRadius}});
        CZLevelWeave& w = pocket.Level(1);
        pocket.Input(test.loops);
        EXPECT_TRUE(pocket.engine.PocketRegion(2, pocket.unit));
        EXPECT_FALSE(w.KilledRegions[0]);
        EXPECT_FALSE(w.FailedRegions[0]);
        EXPECT_FALSE(w.ProfileFailed);
        EXPECT_EQ(w.RegionToolpaths[0].size(), test.records);
        for (const SZLevelToolpath& record : w.RegionToolpaths[0]) {
            EXPECT_EQ(record.toolpathType, 5113);
            EXPECT_FALSE(record.passGrids.empty());
        }
        EXPECT_TRUE(pocket.engine.VoronoiInput.passes.empty());
        EXPECT_FALSE(Logged(pocket.plans, "AllPolygonsChecked failed"));
    }
}

// A crossing counts once found, also where it cannot be cut out: the
// repaired build then runs, and its failure leaves one empty record.
TEST(PocketRegion, RepairedBuildThatFailsLeavesOneEmptyRecord)
{
    struct Case
    {
        const char* name;
        std::vector<Loop> loops;
    };
    const std::vector<Case> cases = {
        {"an outer loop crossing itself", {kCrossingLoop}},
        {"an island across the outer loop", {Square(0, 0, 40, true), Square(35, 15, 10, false)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SPocketEngine pocket;
        CZLevelWeave& w = pocket.Level(1);
        pocket.Input(test.loops);
        EXPECT_FALSE(pocket.engine.PocketRegion(2, pocket.unit));
        EXPECT_FALSE(w.KilledRegions[0]);
        EXPECT_TRUE(w.FailedRegions[0]);
        EXPECT_TRUE(w.ProfileFailed);
        ASSERT_EQ(w.RegionToolpaths[0].size(), 1u);
        EXPECT_TRUE(w.RegionToolpaths[0][0].passGrids.empty());
        EXPECT_TRUE(Logged(pocket.plans, "GenerateVoronoi failed second level"));
        EXPECT_TRUE(Logged(pocket.plans, "Failed to create Z profile at Z level 4.000000."));
    }
}

// A level without regions: the step returns at once and records nothing.
TEST(DoPockets, ALevelWithoutRegionsRecordsNothing)
{
    SPocketEngine pocket;
    CZLevelWeave& w = pocket.Level(0);
    pocket.engine.CurrentRegion = 3;
    pocket.engine.DoPockets(2, pocket.unit);
    EXPECT_EQ(pocket.engine.CurrentRegion, 0);
    EXPECT_TRUE(w.RegionToolpaths.empty());
    EXPECT_TRUE(w.KilledRegions.empty());
    EXPECT_FALSE(w.ProfileFailed);
    EXPECT_TRUE(pocket.engine.VoronoiInput.passes.empty());
    EXPECT_EQ(pocket.Count("DoPockets"), 0u);
    EXPECT_EQ(pocket.Count("Failed to calculate machining profiles"), 0u);
}

// The attempts of a region take the tolerances t0, 2 t0, ... up to the
// largest one; a first tolerance above it gives exactly one attempt.
TEST(DoPockets, AttemptsRunUpToTheLargestTolerance)
{
    struct Case
    {
        const char* t0;
        const char* tmax;
        std::size_t attempts;
    };
    for (const Case& test : {Case{"0.02", "0.01", 1}, Case{"0.25", "0.75", 3}}) {
        SCOPED_TRACE(test.t0);
        SPocketEngine pocket(
            {{kVoronoiInputCurveTolerance, test.t0}, {kStepMachTolerance, test.tmax}});
        CZLevelWeave& w = pocket.Level(1);
        pocket.Region(w, kCrossingLoop);
        pocket.engine.DoPockets(2, pocket.unit);
        EXPECT_EQ(pocket.Count("DoPockets : Trapped Voronoi failure with tolerance "),
                  test.attempts);
        EXPECT_EQ(pocket.Count("Failed to create Z profile at Z level 4.000000."), test.attempts);
        EXPECT_EQ(pocket.Count("Failed to calculate machining profiles at level 4.000000"), 1u);
        EXPECT_TRUE(Logged(pocket.plans, std::string("with tolerance ") + test.t0 + " at level 4"));
        EXPECT_TRUE(w.FailedRegions[0]);
        EXPECT_TRUE(w.ProfileFailed);
        ASSERT_EQ(w.RegionToolpaths[0].size(), 1u);
        EXPECT_TRUE(w.RegionToolpaths[0][0].passGrids.empty());
    }
}

// The region's loop from the weave: a clockwise square fills with offset
// passes at the first tolerance.
TEST(DoPockets, SquareRegionOfTheWeaveGetsPasses)
{
    SPocketEngine pocket;
    CZLevelWeave& w = pocket.Level(1);
    pocket.Region(w, Square(0, 0, 40, true));
    pocket.engine.DoPockets(2, pocket.unit);
    EXPECT_FALSE(w.KilledRegions[0]);
    EXPECT_FALSE(w.FailedRegions[0]);
    ASSERT_FALSE(w.RegionToolpaths[0].empty());
    EXPECT_EQ(w.RegionToolpaths[0][0].toolpathType, 5113);
    EXPECT_EQ(pocket.Count("Trapped Voronoi failure"), 0u);
    EXPECT_TRUE(pocket.engine.VoronoiInput.passes.empty());
}

namespace {
struct SProfileCase
{
    const char* name;
    const char* joinGaps;
    std::vector<std::uint32_t> codes;
    std::vector<bool> valid;
};
}  // namespace

// Each loop point is judged by its contact; a run of rejected points is
// joined back when shorter than PassesJoinGaps (here 40 long from the
// contact before it to the one after it).
TEST(BuildRegionProfile, JudgesContactsAndJoinsShortGaps)
{
    const Loop side{{0, 0}, {0, 10}, {0, 20}, {0, 30}, {0, 40}, {40, 40}, {40, 0}};
    const std::uint32_t none = kNoContactCode;
    const std::uint32_t high = MakeContactCode(2, false, 0.5);  // above the first segment
    const std::uint32_t first = MakeContactCode(1, true, 0.5);  // at its row: accepted
    const std::vector<SProfileCase> cases = {
        {"all in contact", "1", {0, 0, first, 0, 0, 0, 0}, std::vector<bool>(7, true)},
        {"none in contact", "100", std::vector<std::uint32_t>(7, none),
         std::vector<bool>(7, false)},
        {"short gap joined", "40.5", {0, high, high, high, 0, 0, 0}, std::vector<bool>(7, true)},
        {"gap as long as the limit stays",
         "40",
         {0, high, none, high, 0, 0, 0},
         {true, false, false, false, true, true, true}},
    };
    for (const SProfileCase& test : cases) {
        SCOPED_TRACE(test.name);
        SPocketEngine pocket({{kPassesJoinGaps, test.joinGaps}});
        pocket.engine.secondSegmentFlat = true;
        CZLevelWeave& w = pocket.Level(1);
        pocket.Region(w, side, test.codes);
        pocket.engine.BuildRegionProfile({0.01, 0.9, 0.1}, pocket.unit);
        EXPECT_EQ(w.ValidElements, test.valid);
        ASSERT_EQ(pocket.engine.VoronoiInput.passes.size(), 1u);
        EXPECT_EQ(pocket.engine.VoronoiInput.passKinds, (std::vector<std::int32_t>{15}));
    }
}

// A point the loop reaches and leaves straight back is dropped; islands get
// passes of their own kind.
TEST(BuildRegionProfile, DropsSpikesAndWritesIslandsAfterTheOuterLoop)
{
    SPocketEngine pocket;
    CZLevelWeave& w = pocket.Level(1);
    pocket.Region(w, {{0, 0}, {0, 20}, {-5, 20}, {0, 20}, {0, 40}, {40, 40}, {40, 0}});
    w.loopGroups = {{{0, 0}, {1, 0}}};
    w.Regions = w.loopGroups;
    pocket.engine.BuildRegionProfile({0.01, 0.9, 0.1}, pocket.unit);
    EXPECT_EQ(pocket.engine.VoronoiInput.passKinds, (std::vector<std::int32_t>{15, 14}));
    TMsArray points;
    std::vector<TGridC> grids;
    pocket.engine.VoronoiInput.ToValueGrids(points, grids, true);
    ASSERT_FALSE(grids.empty());
    FGridC outer(grids.front());
    const FMsArray view(points);
    bool spike = false;
    for (std::uint64_t p = 0; p < outer.count; ++p)
        spike |= view.Point(GetGridPoint(outer, p).PointIndex()).x < -1;
    EXPECT_FALSE(spike);
}

// Loops that fail the check and hold no crossing give the region up at the
// first tolerance: no coarser attempt follows. The user is told of an area
// left, not of a loop that encloses none.
TEST(DoPockets, UnfitLoopsEndTheRegionWithoutRetry)
{
    struct Case
    {
        const char* name;
        Loop loop;
        std::string line;
        std::size_t told;
    };
    const std::vector<Case> cases = {
        {"outer of two points",
         {{0, 0}, {5, 0}},
         "AllPolygonsChecked outer profile 3 nodes of 1",
         0},
        {"anticlockwise outer", Square(0, 0, 40, false),
         "AllPolygonsChecked failed direction check: direction 1 on profile 0 of 1 with size 5", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SPocketEngine pocket({{kVoronoiInputCurveTolerance, "0.01"}, {kStepMachTolerance, "0.1"}});
        CZLevelWeave& w = pocket.Level(1);
        pocket.Region(w, test.loop);
        pocket.engine.DoPockets(2, pocket.unit);
        EXPECT_TRUE(w.KilledRegions[0]);
        EXPECT_FALSE(w.FailedRegions[0]);
        EXPECT_TRUE(w.RegionToolpaths[0].empty());
        EXPECT_EQ(pocket.Count(test.line), 1u);
        EXPECT_EQ(pocket.Count("Trapped Voronoi failure"), 0u);
        EXPECT_EQ(pocket.Count("Failed to calculate machining profiles"), 0u);
        EXPECT_EQ(
            pocket.Count("Region left unmachined at x 0.000000, y 0.000000 at level 4.000000"),
            test.told);
    }
}

// A run out along the loop and straight back encloses nothing, however many
// points it passes, and the diagram cannot be built over it at any
// tolerance: the fold is taken out before. A loop that is all fold, a sliver
// of no area, leaves no region to pocket and ends it at the first attempt.
TEST(DoPockets, FoldsOfNoAreaAreTakenOutBeforeTheDiagram)
{
    // The square of side 40 with the fold out of the middle of its left side
    // and back, walked from its point first.
    const auto folded = [](const Loop& fold, std::size_t first) {
        Loop loop{{0, 0}, {0, 20}};
        loop.insert(loop.end(), fold.begin(), fold.end());
        loop.insert(loop.end(), {{0, 20}, {0, 40}, {40, 40}, {40, 0}});
        std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(first), loop.end());
        return loop;
    };
    const Loop deep{{-5, 20}, {-10, 20}, {-15, 20}, {-10, 20}, {-5, 20}};
    struct Case
    {
        const char* name;
        Loop loop;
        bool pocketed;
    };
    const std::vector<Case> cases = {
        {"a fold three points deep out of a side", folded(deep, 0), true},
        {"a fold through a point interval at its tip",
         folded({{-5, 20}, {-10, 20}, {-10, 20}, {-5, 20}}, 0), true},
        {"a fold round the loop's first point, its tip", folded(deep, 4), true},
        {"a sliver of no area",
         {{0, 0}, {5, 1}, {10, 0}, {15, 2}, {20, 0}, {15, 2}, {10, 0}, {5, 1}},
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SPocketEngine pocket({{kVoronoiInputCurveTolerance, "0.01"}, {kStepMachTolerance, "0.1"}});
        CZLevelWeave& w = pocket.Level(1);
        pocket.Region(w, test.loop);
        pocket.engine.DoPockets(2, pocket.unit);
        EXPECT_EQ(pocket.Count("Trapped Voronoi failure"), 0u);
        EXPECT_EQ(pocket.Count("Failed to calculate machining profiles"), 0u);
        EXPECT_FALSE(w.FailedRegions[0]);
        EXPECT_EQ(w.KilledRegions[0], !test.pocketed);
        EXPECT_EQ(w.RegionToolpaths[0].empty(), !test.pocketed);
        EXPECT_EQ(pocket.Count("AllPolygonsChecked"), test.pocketed ? 0u : 2u);
        EXPECT_EQ(pocket.Count("Region left unmachined"), 0u);
    }
}
