#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "plans/ZLevel/ZLevelEngineFixture.h"

using namespace MachParam;

namespace {

// A 60 × 60 plate with its top at z 10 carrying a 30 × 30 block to z 20,
// centred on the origin: the plate's top is the ring round the block.
CEntityKey MakePlateWithBlock(CEntityDatabase& database)
{
    const std::vector<Cxyz<float>> v = {// Block top, 0..3.
                                        {-15, -15, 20},
                                        {15, -15, 20},
                                        {15, 15, 20},
                                        {-15, 15, 20},
                                        // Plate corners, 4..7, and the block's foot, 8..11.
                                        {-30, -30, 10},
                                        {30, -30, 10},
                                        {30, 30, 10},
                                        {-30, 30, 10},
                                        {-15, -15, 10},
                                        {15, -15, 10},
                                        {15, 15, 10},
                                        {-15, 15, 10},
                                        // The ring's strips meet the plate's sides at 12..15.
                                        {-30, -15, 10},
                                        {30, -15, 10},
                                        {30, 15, 10},
                                        {-30, 15, 10}};
    const std::vector<std::uint32_t> triangles = {FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3,
                                                  // Front and back strips, 60 × 15.
                                                  4, 5, 13, 4, 13, 12, 15, 14, 6, 15, 6, 7,
                                                  // Left and right strips, 15 × 30.
                                                  12, 8, 11, 12, 11, 15, 9, 13, 14, 9, 14, 10,
                                                  // Two walls of the block: steep, no flat.
                                                  8, 9, 1, 8, 1, 0, 10, 11, 3, 10, 3, 2};
    return MakeTriangulatedSurface(database, v, {triangles});
}

// A horizontal-area plan between PosZLo 5 and PosZHi 25 over the plate and
// block, or over the engine fixture's two triangles.
struct SFlatPlan
{
    explicit SFlatPlan(bool withFlats, const char* flatAreaSize = "1",
                       std::initializer_list<std::pair<std::int32_t, const char*>> texts = {})
        : z(kTypeHorizontalAreaPassesPlan,
            {{PosZHi, "25"}, {PosZLo, "5"}, {HorizontalFlatAreaSize, flatAreaSize}})
    {
        // One evaluator over a plan at a time: each holds the plan's frag
        // adjacency for writing.
        z.engine.reset();
        for (const auto& [id, text] : texts)
            z.SetText(z.plan, id, text);
        if (withFlats) {
            CEntityKey collection = kNoEntity;
            {
                CEntityHolderW<CEntityCollection> surfaces(&z.database, kTypeTessSurfaceCollection,
                                                           collection);
                surfaces->AddKey(MakePlateWithBlock(z.database));
            }
            z.database.GetEntityStore().CommitEntity(collection);
            const CEntityKey source =
                z.Make([=](CPlanBase& plan) { plan.BindOutput(6810, collection, false, "Out."); });
            z.BindInput(z.plan, MachParam::Surfaces, source);
        }
        engine = std::make_unique<EvaHorizontalAreaClearancePlan>(z.database, z.plan);
    }

    std::vector<std::string> Matching(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : z.log.window.Texts())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    SZLevelEngine z;
    std::unique_ptr<EvaHorizontalAreaClearancePlan> engine;
};
}  // namespace

TEST(EvaHorizontalAreaClearancePlan, FindsTheFlatsOfThePlateAndTheBlockHighestFirst)
{
    SFlatPlan f(true);
    LiveWorkUnit unit;
    ASSERT_TRUE(f.engine->PrepareLevels(true, unit));
    f.engine->DetectFlatLevels();
    EXPECT_EQ(f.Matching("HozLevel detected"),
              (std::vector<std::string>{
                  "information: HozLevel detected between 20, 20 with area 900\n",
                  "information: HozLevel detected between 10, 10 with area 2700\n"}));
    const double t = f.engine->thickness;
    EXPECT_EQ(f.engine->FlatLevels,
              (std::vector<std::pair<double, double>>{{20 + t, 20 + t}, {10 + t, 10 + t}}));
}

TEST(EvaHorizontalAreaClearancePlan, ABandOfExactlyTheFlatAreaSizeSquaredIsKept)
{
    // The block's top is 900: a size of 30 keeps it, a little more drops it.
    for (const auto& [size, kept] : {std::pair{"30", true}, std::pair{"30.001", false}}) {
        SCOPED_TRACE(size);
        SFlatPlan f(true, size);
        LiveWorkUnit unit;
        ASSERT_TRUE(f.engine->PrepareLevels(true, unit));
        f.engine->DetectFlatLevels();
        EXPECT_EQ(f.Matching("between 20, 20").size(), kept ? 1u : 0u);
        EXPECT_EQ(f.Matching("between 10, 10").size(), 1u);
    }
}

TEST(EvaHorizontalAreaClearancePlan, AModelWithoutFlatsWritesNothingAndSucceeds)
{
    // Two triangles of half a square millimetre: below HorizontalFlatAreaSize
    // squared.
    SFlatPlan f(false);
    EXPECT_TRUE(f.engine->Evaluate(nullptr));
    EXPECT_TRUE(f.engine->FlatLevels.empty());
    EXPECT_TRUE(f.engine->LevelQueue.empty());
    EXPECT_TRUE(f.Matching("HozLevel detected").empty());
    CEntityHolderR<CMachiningPassesCollection> passes(
        &f.z.database, f.engine->GetPlan().FindOutputKey(MachiningPasses));
    EXPECT_TRUE(passes->GetMembers().IsEmpty());
}

TEST(EvaHorizontalAreaClearancePlan, AWeaveWalksTheBandsFromItsOwnIndex)
{
    SZLevelEngine z(kTypeHorizontalAreaPassesPlan);
    z.engine.reset();  // one evaluator over a plan at a time
    EvaHorizontalAreaClearancePlan engine(z.database, z.plan);
    engine.FlatLevels = {{40, 40}, {30, 30}, {20, 20}, {10, 10}};
    CZLevelWeave& spawned = engine.LevelQueue.emplace_back();
    spawned.FlatLevelIndex = 2;  // spawned at the third band
    spawned.PartSize = 1;
    LiveWorkUnit unit;
    // The fourth band is next.
    EXPECT_TRUE(engine.NextFlatLevel(unit));
    EXPECT_EQ(spawned.FlatLevelIndex, 3);
    EXPECT_EQ(spawned.PassZ, 10);
    EXPECT_TRUE(spawned.LastLevel);
    // Past the last band the weave leaves the queue.
    EXPECT_FALSE(engine.NextFlatLevel(unit));
    EXPECT_TRUE(engine.LevelQueue.empty());
    EXPECT_FALSE(engine.HasCurrentLevel());
}

TEST(EvaHorizontalAreaClearancePlan, FlatPassesLinkToTheAreaClearanceToolpathAroundThem)
{
    SZLevelEngine z(kTypeHorizontalAreaPassesPlan);
    z.engine.reset();  // one evaluator over a plan at a time
    EvaHorizontalAreaClearancePlan engine(z.database, z.plan);
    CZLevelWeave& level = engine.LevelQueue.emplace_back();
    SZLevelToolpath beside = Outline(40, 40, 60, 60, 5);
    beside.toolpathType = kTypeTessToolpathAreaClear;
    SZLevelToolpath around = Outline(0, 0, 30, 30, 5);
    around.toolpathType = kTypeTessToolpathAreaClear;
    for (SZLevelToolpath* record : {&beside, &around})
        ASSERT_NE(record->WriteToolpath(z.database, engine.ToolpathCounter, true, false),
                  kNoEntity);
    level.RegionToolpaths = {{beside}, {around}};

    SZLevelToolpath flat = Outline(5, 5, 25, 25, 5);
    flat.toolpathType = kTypeTessToolpathHorizontalArea;
    flat.peakX = 15;
    flat.peakY = 15;
    std::int32_t counter = -1;
    ASSERT_NE(flat.WriteToolpath(z.database, counter, true, true), kNoEntity);
    ZLevelToolpaths flats = {flat};
    engine.LinkFlatRecords(flats, level);

    const SZLevelToolpath& match = level.RegionToolpaths[1][0];
    EXPECT_TRUE(match.toolpathKeys.Contains(flat.toolpathKey));
    EXPECT_FALSE(level.RegionToolpaths[0][0].toolpathKeys.Contains(flat.toolpathKey));
    EXPECT_TRUE(z.database.GetEntityStore().IsCommitted(flat.toolpathKey));
    CEntityHolderR<CTessToolpathHorizontalArea> written(&z.database, flat.toolpathKey);
    EXPECT_EQ(written->companionKey, match.toolpathKey);
}

TEST(EvaHorizontalAreaClearancePlan, AFlatWithNothingAboveItIsWrittenUnlinked)
{
    SZLevelEngine z(kTypeHorizontalAreaPassesPlan);
    z.engine.reset();  // one evaluator over a plan at a time
    EvaHorizontalAreaClearancePlan engine(z.database, z.plan);
    // A killed region over the flat: the level holds no record.
    CZLevelWeave& level = engine.LevelQueue.emplace_back();
    level.RegionToolpaths = {{}};
    SZLevelToolpath flat = Outline(5, 5, 25, 25, 5);
    flat.toolpathType = kTypeTessToolpathHorizontalArea;
    std::int32_t counter = -1;
    ASSERT_NE(flat.WriteToolpath(z.database, counter, true, true), kNoEntity);
    ZLevelToolpaths flats = {flat};
    EXPECT_NO_THROW(engine.LinkFlatRecords(flats, level));
    EXPECT_TRUE(z.database.GetEntityStore().IsCommitted(flat.toolpathKey));
    CEntityHolderR<CTessToolpathHorizontalArea> written(&z.database, flat.toolpathKey);
    EXPECT_EQ(written->companionKey, kNoEntity);
}

TEST(EvaHorizontalAreaClearancePlan, EachFlatGetsPassesLinkedToTheLevelAboveIt)
{
    SFlatPlan f(true);
    const double radius = f.engine->GetCutter().radius;
    ASSERT_TRUE(f.engine->Evaluate(nullptr));
    CEntityHolderR<CMachiningPassesCollection> passes(
        &f.z.database, f.engine->GetPlan().FindOutputKey(MachiningPasses));
    CEntityStore& store = f.z.database.GetEntityStore();
    std::vector<CEntityKey> flats;
    for (const CEntityKey member : passes->GetMembers().Elements()) {
        if (store.GetEntityType(member) != kTypeToolpathFrag)
            continue;
        CEntityHolderR<CToolpathFrag> frag(&f.z.database, member);
        const CEntityKey key = frag->toolpathKey;
        if (store.GetEntityType(key) == kTypeTessToolpathHorizontalArea &&
            std::find(flats.begin(), flats.end(), key) == flats.end())
            flats.push_back(key);
    }
    // The block's top and the plate's ring.
    ASSERT_GE(flats.size(), 2u);
    std::vector<float> heights;
    for (const CEntityKey key : flats) {
        CEntityHolderR<CTessToolpathHorizontalArea> flat(&f.z.database, key);
        ASSERT_NE(flat->companionKey, kNoEntity);
        EXPECT_EQ(store.GetEntityType(flat->companionKey), kTypeTessToolpathAreaClear);
        // The toolpath linked to is the level just above the flat, and its
        // outline holds every point of the flat's passes.
        CEntityHolderR<CTessLinearBase> above(&f.z.database, flat->companionKey);
        const FMsArray flatPoints(flat->points);
        const FMsArray abovePoints(above->points);
        ASSERT_GT(flatPoints.PointCount(), 0u);
        ASSERT_GT(abovePoints.PointCount(), 0u);
        const float z = flatPoints.Point(0).z;
        heights.push_back(z);
        for (const GridC& g : flat->passes) {
            FGridC pass(g);
            for (std::uint64_t k = 0; k < pass.count; ++k) {
                const CGridVal code = GetGridPoint(pass, k);
                if (code.IsArcCentre())
                    continue;
                const Cxyz<float> p = flatPoints.Point(code.PointIndex());
                // The flat's outermost passes may run along the outline.
                EXPECT_GE(MeasureInteriorDistanceToGrids(Cxy<float>{p.x, p.y}, *above), -1e-3)
                    << p.x << ", " << p.y << " at " << z;
            }
        }
    }
    // Both flats have their passes, highest first.
    EXPECT_NEAR(heights.front(), 20 + f.engine->thickness, 1e-3);
    EXPECT_NEAR(heights.back(), 10 + f.engine->thickness, 1e-3);
    // The edge offsets run with cutters of their own.
    EXPECT_EQ(f.engine->GetCutter().radius, radius);
}

namespace {
// What a run wrote into the flats' toolpaths: the pass kinds, the box of the
// outer loops (kind 30) of each flat by its height, and the nearest the
// cutter's axis comes to the block's sides at the plate's height.
struct SFlatPasses
{
    std::vector<std::int32_t> kinds;
    std::map<float, FloatBox> outer;
    double nearestToBlock = 1e9;
};

SFlatPasses ReadFlatPasses(SFlatPlan& f)
{
    SFlatPasses out;
    CEntityHolderR<CMachiningPassesCollection> passes(
        &f.z.database, f.engine->GetPlan().FindOutputKey(MachiningPasses));
    CEntityStore& store = f.z.database.GetEntityStore();
    std::vector<CEntityKey> seen;
    for (const CEntityKey member : passes->GetMembers().Elements()) {
        if (store.GetEntityType(member) != kTypeToolpathFrag)
            continue;
        CEntityHolderR<CToolpathFrag> frag(&f.z.database, member);
        const CEntityKey key = frag->toolpathKey;
        if (store.GetEntityType(key) != kTypeTessToolpathHorizontalArea ||
            std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        CEntityHolderR<CTessLinearBase> flat(&f.z.database, key);
        const FMsArray points(flat->points);
        for (const GridC& g : flat->passes) {
            out.kinds.push_back(static_cast<std::int32_t>(g.passKind));
            FGridC pass(g);
            for (std::uint64_t k = 0; k < pass.count; ++k) {
                const CGridVal code = GetGridPoint(pass, k);
                if (code.IsArcCentre())
                    continue;
                const Cxyz<float> p = points.Point(code.PointIndex());
                if (g.passKind == kOuterLoopKind)
                    out.outer[std::round(p.z)].Extend(p);
                if (std::round(p.z) == 10)
                    out.nearestToBlock = std::min(out.nearestToBlock,
                                                  std::hypot(std::max(std::abs(p.x) - 15.0, 0.0),
                                                             std::max(std::abs(p.y) - 15.0, 0.0)));
            }
        }
    }
    return out;
}
}  // namespace

// The edge offsets of whole runs over the plate and block. The tip offset
// moves the outer passes of both flats out from the flats' own edges by
// itself (in when negative); whatever the offsets, the flats' toolpaths hold
// only their offset passes, and the cutter (10 in radius) stays off the
// block's sides at the plate. A wall offset of 0 once left the flat-area
// loops in the toolpath that the flats' offset passes are written from.
TEST(EvaHorizontalAreaClearancePlan, TheTipOffsetMovesTheFlatPassesOfARun)
{
    const double radius = 10;
    for (const char* wall : {"0", "1"}) {
        std::map<float, FloatBox> atZero;
        for (const auto& [tip, move] :
             {std::pair{"0", 0.0f}, std::pair{"1", 1.0f}, std::pair{"-1", -1.0f}}) {
            SCOPED_TRACE(std::string("wall ") + wall + " tip " + tip);
            SFlatPlan f(true, "1",
                        {{HorizontalWallEdgeOffsetOut, wall}, {HorizontalTipEdgeOffsetIn, tip}});
            ASSERT_EQ(f.engine->GetCutter().radius, radius);
            ASSERT_TRUE(f.engine->Evaluate(nullptr));
            const SFlatPasses passes = ReadFlatPasses(f);
            for (const std::int32_t kind : passes.kinds)
                EXPECT_TRUE(kind == 30 || kind == 31 || kind == 32) << kind;
            // Round the block's corners the race curves stand within their
            // chord tolerance.
            EXPECT_GE(passes.nearestToBlock, radius - 0.01);
            ASSERT_EQ(passes.outer.size(), 2u);
            if (move == 0)
                atZero = passes.outer;
            for (const auto& [z, box] : passes.outer) {
                SCOPED_TRACE(z);
                ASSERT_TRUE(atZero.count(z));
                const FloatBox& zero = atZero.at(z);
                EXPECT_NEAR(box.xmax, zero.xmax + move, 1e-3);
                EXPECT_NEAR(box.xmin, zero.xmin - move, 1e-3);
                EXPECT_NEAR(box.ymax, zero.ymax + move, 1e-3);
                EXPECT_NEAR(box.ymin, zero.ymin - move, 1e-3);
            }
        }
    }
}
