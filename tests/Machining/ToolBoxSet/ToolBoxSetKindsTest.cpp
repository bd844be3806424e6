/*
 * Checks three kinds of tool box set over small toolpaths made in a test database: one over a
 * collection of frags, one for an area clearance toolpath and one over a list of toolpaths. The
 * first two come from the evaluator factory by way of an entity key, the third is constructed
 * directly. Most checks walk a set with a visitor that records lines, then compare how many came
 * back, their ends and the ids that carry the colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/GridC.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Support/LogCapture.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
struct SLine
{
    Cxyz<double> start, end;
    std::int64_t id;
    bool operator<(const SLine& o) const
    {
        // Z takes no part in the order, so lines that differ in Z alone count as equivalent. The
        // points used here all differ in X or Y.
        return std::tie(start.x, start.y, end.x, end.y, id) <
               std::tie(o.start.x, o.start.y, o.end.x, o.end.y, o.id);
    }
};

// Handling lines alone is enough here, since the codes in these tests are plain point positions
// with no arc bits.
struct LineCollector
{
    void Line(const Cxyz<double>& s, const Cxyz<double>& e, const SSegmentTag& tag)
    {
        lines.push_back({s, e, tag.id});
    }
    std::vector<SLine> lines;
};

// Puts lines in an order that doesn't depend on the walk, as cells may hand them over in another
// order than the rows do.
std::vector<SLine> Sorted(std::vector<SLine> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A committed toolpath of type T with one pass per code list, each pass of its kind.
template <class T>
CEntityKey
AddToolpathOf(CEntityDatabase& database, std::int32_t type,
              const std::vector<Cxyz<float>>& pointList,
              const std::vector<std::pair<std::int32_t, std::vector<std::uint64_t>>>& passes)
{
    CEntityKey key = kNoEntity;
    {
        // The holder lives in its own block, so it is gone before the entity is committed below.
        CEntityHolderW<T> toolpath(&database, type, key);
        MsArray points;
        for (const Cxyz<float>& p : pointList)
            points.AppendPoint(p);
        std::vector<GridC> grids;
        for (const auto& [kind, codes] : passes) {
            std::vector<CGridVal> values;
            for (const std::uint64_t code : codes)
                values.push_back(CGridVal::FromCode(code));
            GridC grid = ToStoredGrid(TGridC(values.data(), values.size()));
            grid.passKind = kind;
            grids.push_back(grid);
        }
        toolpath->AppendPasses(points, grids);
        // Comes after the passes are appended, so that the box covers their points.
        toolpath->RecomputeBox();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Positions 0 to 3 are the corners of a square, closed only if a pass repeats 0. Positions 4 and 5
// form a separate line reaching x = 60, while the square stops at 10, so a region's xmax tells
// whether that line was counted.
const std::vector<Cxyz<float>> kPoints = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},
                                          {0, 10, 0}, {40, 40, 1}, {60, 40, 1}};
}  // namespace

TEST(ToolBoxSetKinds, FragCollectionsComeFromTheFactoryAndAnswerBuiltAsUnbuilt)
{
    SCapturedLogDatabase f;
    CEntityDatabase& db = f.database;
    const CEntityKey a = CreateTestFrag(db, {kPoints, {0, 1, 2, 3}, {}, {}}, kTypeTessToolpathMill);
    const CEntityKey b = CreateTestFrag(db, {kPoints, {4, 5}, {}, {}}, kTypeTessToolpathMill);
    CEntityKey collection = CreatePassesCollection(db, {a, b});
    Quaternion identity{0, 0, 0, 1};
    std::unique_ptr<EvaBase> evaluator = CreateEvaluator(db, collection, identity, 0);
    auto* set = dynamic_cast<EvaToolBoxFrags*>(evaluator.get());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->frags.size(), 2u);
    EXPECT_EQ(set->region.xmax, 60.0f);
    LineCollector unbuilt;
    // The farthest point, (60, 40), is about 65 from (5, 5), so a reach of 100 takes in the 3
    // lines of the open square and the 1 of the second frag.
    VisitToolBoxSetAroundPoint(*set, unbuilt, 5, 5, 100);
    ASSERT_EQ(unbuilt.lines.size(), 4u);
    // Colours name the frag: 1 + 2 x the end position for the second frag.
    EXPECT_EQ(unbuilt.lines.back().id, 1 + 2 * 1);
    // Set ahead of the build, as the ids from the built walk are compared with the unbuilt ones
    // below.
    set->storeColors = true;
    set->BuildToolBoxSetRoundEverything(true, 5.0f, 1.0f);
    ASSERT_TRUE(set->built);
    LineCollector built;
    VisitToolBoxSetAroundPoint(*set, built, 5, 5, 100);
    EXPECT_EQ(Sorted(built.lines).size(), 4u);
    std::vector<SLine> u = Sorted(unbuilt.lines), w = Sorted(built.lines);
    for (std::size_t i = 0; i < u.size(); ++i) {
        EXPECT_EQ(u[i].start, w[i].start);
        EXPECT_EQ(u[i].end, w[i].end);
        EXPECT_EQ(u[i].id, w[i].id);
    }
    // A second build does nothing.
    const std::size_t entries = set->lineEntries.size();
    // Asks for cells of 1 instead of 5, which would cut the lines into more entries if the set
    // were built again.
    set->BuildToolBoxSetRoundEverything(true, 1.0f, 1.0f);
    EXPECT_EQ(set->lineEntries.size(), entries);
}

TEST(ToolBoxSetKinds, AreaClearanceLevelsAreBuiltAtOnceWithPassColours)
{
    SCapturedLogDatabase f;
    CEntityDatabase& db = f.database;
    CEntityKey key = AddToolpathOf<CTessToolpathAreaClear>(db, kTypeTessToolpathAreaClear, kPoints,
                                                           {{13, {4, 5}}, {30, {0, 1, 2, 3, 0}}});
    Quaternion identity{0, 0, 0, 1};
    std::unique_ptr<EvaBase> evaluator = CreateEvaluator(db, key, identity, 0);
    auto* set = dynamic_cast<EvaTessToolpathAreaClear*>(evaluator.get());
    ASSERT_NE(set, nullptr);
    // Nothing here calls a build, so the set must come from the factory already built.
    ASSERT_TRUE(set->built);
    ASSERT_TRUE(set->storeColors);
    // A set of colours, because a line that runs through several cells may have several entries.
    std::set<std::uint64_t> colours;
    for (const LineEntry& e : set->lineEntries)
        colours.insert(e.Color());
    // Only the closed level (pass 1 of 2) is entered: 1 + 2 x position.
    EXPECT_EQ(colours, (std::set<std::uint64_t>{3, 5, 7, 9}));
}

TEST(ToolBoxSetKinds, LevelSetsVisitEveryPassOnceOrTheClosedLevelsOnly)
{
    SCapturedLogDatabase f;
    CEntityDatabase& db = f.database;
    const CEntityKey mill = AddToolpathOf<CTessToolpathMill>(db, kTypeTessToolpathMill, kPoints,
                                                             {{13, {4, 5}}, {30, {0, 1, 2, 3}}});
    const CEntityKey area = AddToolpathOf<CTessToolpathHorizontalArea>(
        db, kTypeTessToolpathHorizontalArea, kPoints, {{13, {4, 5}}, {31, {0, 1, 2, 3}}});
    EntityList keys(false);
    keys.Add(mill);
    // An empty key is passed over: three keys give two toolpaths.
    keys.Add(kNoEntity);
    keys.Add(area);
    EvaToolBoxTotalProfileArea every(db, keys, 2.0, false);
    EXPECT_EQ(every.toolpaths.size(), 2u);
    LineCollector all;
    VisitToolBoxSetElements(every, all, kToolBoxIdentity);
    // Each toolpath gives 1 line from its first pass and 3 from its second. The fourth line ends
    // at position 3 of the mill's second pass, so its id is 3, with no pass number mixed in.
    EXPECT_EQ(all.lines.size(), 8u);
    // The colour is the code position alone.
    EXPECT_EQ(all.lines[3].id, 3);
    EvaToolBoxTotalProfileArea horizontal(db, keys, 2.0, true);
    // The list stays in step with the toolpaths, with null standing for the mill, which is no
    // horizontal area.
    ASSERT_EQ(horizontal.horizontalAreas.size(), 2u);
    EXPECT_EQ(horizontal.horizontalAreas[0], nullptr);
    LineCollector closed;
    VisitToolBoxSetElements(horizontal, closed, kToolBoxIdentity);
    // These 3 lines are the area's pass of kind 31; the mill's passes and the pass of kind 13 are
    // left out.
    EXPECT_EQ(closed.lines.size(), 3u);
    // Its range still counts for the region.
    EXPECT_EQ(horizontal.region.xmax, 60.0f);
}
