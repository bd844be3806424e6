/*
 * Tests what happens to the loops of a horizontal pass when it is finished: which loops are paired
 * as neighbours, how the diameter is found, and how loops are turned to their normal direction.
 * Most tests send moves through a builder, with StartFrag opening each loop and FlushPass writing
 * the pass, and then read the stored horizontal area back. One test calls the grid reversal
 * directly on hand-made codes. The measure that decides whether one loop lies in another can be
 * replaced for the whole process, so the test that does so puts the usual one back.
 */
#include "Machining/Toolpath/HorizontalLoopFinish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <utility>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

using PairList = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The corners are expected in the order x0 < x1 and y0 < y1; with one pair swapped the loop would
// run against its clockwise flag.
struct SSquare
{
    double x0, y0, x1, y1;
    bool clockwise;
    std::int32_t gridKind = kExteriorLoopGridKind;
};

// A Z-imported pass of closed square loops, one grid each, written by the
// builder.
struct SLoopPass
{
    explicit SLoopPass(const std::vector<SSquare>& squares)
    {
        {
            // The inner block ends the builder's life before the toolpath list is read.
            CCreateMachining builder(database, 0.01, toolpaths, frags, false, {0, 0}, 0);
            for (const SSquare& s : squares) {
                builder.StartFrag(s.gridKind);
                std::vector<Cxyz<double>> corners{
                    {s.x0, s.y0, 0}, {s.x1, s.y0, 0}, {s.x1, s.y1, 0}, {s.x0, s.y1, 0}};
                // The list runs anticlockwise from (x0, y0). Swapping the second and fourth
                // corners reverses the way round and keeps the same start.
                if (s.clockwise)
                    std::swap(corners[1], corners[3]);
                // The loop is closed by coming back to its first corner, so a square takes five
                // moves.
                corners.push_back(corners.front());
                for (const Cxyz<double>& p : corners)
                    builder.AddMove(p, kTypeTessToolpathZImported, true, -1, 1.0);
            }
            // The pass is written here and its loops are paired, so a measure has to be installed
            // before this object is constructed.
            builder.FlushPass(0, -1);
        }
        key = toolpaths.Elements().at(0);
    }

    PairList Pairs()
    {
        CEntityHolderR<CTessToolpathHorizontalArea> area(&database, key);
        return area->passPairs;
    }

    CEntityDatabase database;
    EntityList toolpaths;
    EntityList frags;
    CEntityKey key = kNoEntity;
};

// Claims that every point lies inside grid 0 and outside the others.
class CFirstGridHoldsAll final : public ILoopInteriorMeasure
{
public:
    double MeasureGridInteriorDistance2D(std::size_t gridIndex, const Cxy<double>&) override
    {
        // Positive means inside the loop and negative outside; the point itself is ignored.
        return gridIndex == 0 ? 1.0 : -1.0;
    }
};
}  // namespace

TEST(HorizontalLoopFinish, NestedLoopsPairByDirection)
{
    struct Case
    {
        const char* name;
        bool outerClockwise, innerClockwise;
        PairList pairs;
    };
    // Grid 0 is the outer square and grid 1 the inner. Clockwise loops pair as outer then inner,
    // anticlockwise ones as inner then outer, and loops of opposite direction do not pair.
    const Case cases[] = {
        {"both clockwise", true, true, {{0, 1}}},
        {"both anticlockwise", false, false, {{1, 0}}},
        {"clockwise around anticlockwise", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLoopPass pass({{0, 0, 10, 10, c.outerClockwise}, {3, 3, 7, 7, c.innerClockwise}});
        EXPECT_EQ(pass.Pairs(), c.pairs);
        CEntityHolderR<CTessToolpathHorizontalArea> area(&pass.database, pass.key);
        // The diagonal of the outer square, 10 by 10. The tolerance leaves room for points stored
        // as floats.
        EXPECT_NEAR(area->diameter, std::sqrt(200.0), 1e-4);
    }
}

TEST(HorizontalLoopFinish, ChildrenCloserThanTheirParentGapArePaired)
{
    SLoopPass pass({{0, 0, 100, 100, true},
                    {10, 10, 20, 20, true},
                    {25, 10, 35, 20, true},
                    {80, 10, 90, 20, true}});
    // Each child lies 10 from the parent, which gives the first three pairs. Children 1 and 2 are
    // 25 - 20 = 5 apart, less than 10, and so pair as well; children 2 and 3 are 80 - 35 = 45
    // apart and do not.
    EXPECT_EQ(pass.Pairs(), (PairList{{0, 1}, {0, 2}, {0, 3}, {2, 1}}));
}

TEST(HorizontalLoopFinish, PassWithoutBoundaryLoopsHasNoDiameterButNests)
{
    // The same nested squares as before but under the plain pass kind. The diameter is taken from
    // boundary loops, so it stays 0, while the pairing does not depend on the kind.
    SLoopPass pass({{0, 0, 10, 10, true, CCreateMachining::kPassGridKind},
                    {3, 3, 7, 7, true, CCreateMachining::kPassGridKind}});
    CEntityHolderR<CTessToolpathHorizontalArea> area(&pass.database, pass.key);
    EXPECT_EQ(area->diameter, 0);
    EXPECT_EQ(area->passPairs, (PairList{{0, 1}}));
}

TEST(HorizontalLoopFinish, InstalledMeasureDecidesTheNesting)
{
    InstallLoopInteriorMeasure([](const FMsArray&, std::span<const FGridC>) {
        return std::make_unique<CFirstGridHoldsAll>();
    });
    // Side by side, yet the measure puts the second inside the first.
    SLoopPass pass({{0, 0, 10, 10, true}, {20, 0, 30, 10, true}});
    // The installed measure outlives this test unless it is taken out. The pairs were already
    // found while the pass was being built, so removing it before the check changes nothing in
    // them.
    InstallLoopInteriorMeasure({});
    EXPECT_EQ(pass.Pairs(), (PairList{{0, 1}}));
    // The same two squares under the usual measure: neither holds the other, and no pair is made.
    SLoopPass plain({{0, 0, 10, 10, true}, {20, 0, 30, 10, true}});
    EXPECT_EQ(plain.Pairs(), PairList{});
}

TEST(HorizontalLoopFinish, LoopsAreStoredInTheirNormalDirectionWithFragsInTheGivenOrder)
{
    CEntityDatabase database;
    EntityList toolpaths;
    EntityList frags;
    // An exterior loop given anticlockwise, with a half circle outwards on its
    // right side, and an interior loop given anticlockwise, already normal.
    const std::vector<Cxyz<double>> given{{0, 0, 0},  {10, 0, 0},  {10, 5, 0}, {15, 5, 0},
                                          {10, 5, 0}, {10, 10, 0}, {0, 10, 0}};
    {
        CCreateMachining builder(database, 0.01, toolpaths, frags, false, {0, 0}, 0);
        builder.StartFrag(kExteriorLoopGridKind);
        builder.AddMove({0, 0, 0}, kTypeTessToolpathZImported, true, -1, 1.0);
        // A factor other than 1, so that the check of the factor levels below has something to
        // lose.
        builder.AddMove({10, 0, 0}, kTypeTessToolpathZImported, true, -1, 0.5);
        // Half a turn about (10, 5) from (10, 0) to (10, 10). It is stored as two quarter arcs
        // meeting at (15, 5), which is why the centre appears twice in the expected points.
        builder.AddCircularMove({10, 10, 0}, {10, 5, 0}, 5, {0, 0, 1}, kTypeTessToolpathZImported,
                                true, -1, 1.0);
        builder.AddMove({0, 10, 0}, kTypeTessToolpathZImported, true, -1, 1.0);
        builder.AddMove({0, 0, 0}, kTypeTessToolpathZImported, true, -1, 1.0);
        builder.StartFrag(kInteriorLoopGridKind);
        for (const Cxyz<double>& p : {Cxyz<double>{2, 2, 0}, Cxyz<double>{4, 2, 0},
                                      Cxyz<double>{4, 4, 0}, Cxyz<double>{2, 2, 0}})
            builder.AddMove(p, kTypeTessToolpathZImported, true, -1, 1.0);
        builder.FlushPass(0, -1);
    }
    CEntityHolderR<CTessToolpathHorizontalArea> area(&database, toolpaths.Elements().at(0));
    ASSERT_EQ(area->passes.size(), 2u);
    const GridC& exterior = area->passes[0];
    EXPECT_TRUE(exterior.closed);
    // The reversed loop holds its codes one by one; the untouched interior loop keeps the shorter
    // run form.
    EXPECT_FALSE(exterior.run);
    EXPECT_TRUE(IsLoopClockwise(area->passes, 0, FMsArray(area->points)));
    // Read backwards, the stored loop is the loop as given; its helix centres
    // turn the other way and no factor survives.
    std::vector<std::uint64_t> codes = CodesOf(exterior);
    // Seven listed positions and the one that closes the loop. The loop below indexes by this
    // count, so a mismatch has to stop the test.
    ASSERT_EQ(codes.size(), given.size() + 1);
    std::reverse(codes.begin(), codes.end());
    for (std::size_t i = 0; i < given.size(); ++i) {
        SCOPED_TRACE(i);
        const CGridVal code = CGridVal::FromCode(codes[i]);
        const Cxyz<float> p = area->points.Point(code.PointIndex());
        EXPECT_EQ(p, (Cxyz<float>{float(given[i].x), float(given[i].y), 0}));
        EXPECT_EQ(code.FactorLevel(), 0);
        // Positions 2 and 4 are the two arc centres. The moves were anticlockwise, and the stored
        // kind 4 is the clockwise one, as the loop is now stored the other way round.
        EXPECT_EQ(code.Kind(), i == 2 || i == 4 ? 4 : 0);
    }
    // The interior loop was already anticlockwise and keeps its run form.
    EXPECT_TRUE(area->passes[1].run);

    // One frag a loop, the exterior one a reversed copy; the frag it replaced
    // is gone from the store.
    ASSERT_EQ(frags.Size(), 2u);
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(kTypeToolpathFrag).Size(), 2u);
    for (const CEntityKey key : frags.Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&database, key);
        // Pass 0 is the exterior loop, the one that was turned round; its frag carries the
        // opposite flag so that the two reversals cancel.
        EXPECT_EQ(frag->reversed, frag->passIndex == 0);
        EXPECT_TRUE(database.GetEntityStore().IsCommitted(key));
        if (frag->passIndex != 0)
            continue;
        // Walking the listed frag meets the vertices in the order of the moves.
        const CFragQueries queries(database, frag.Get());
        CFragIterator walk(queries, false);
        // The walk gives its start separately and then one end for each segment, so five segments
        // make six points. The arc centres do not show up as points here.
        std::vector<Cxyz<double>> met{walk.start};
        std::vector<std::int32_t> kinds;
        do {
            // A step with no segment loaded has no end or kind to read.
            if (walk.loaded) {
                met.push_back(walk.end);
                kinds.push_back(walk.kind);
            }
        } while (walk.Next());
        EXPECT_EQ(met, (std::vector<Cxyz<double>>{
                           {0, 0, 0}, {10, 0, 0}, {15, 5, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}));
        EXPECT_EQ(kinds,
                  (std::vector<std::int32_t>{kSegmentLine, kSegmentHorizontalArc,
                                             kSegmentHorizontalArc, kSegmentLine, kSegmentLine}));
    }
}

TEST(HorizontalLoopFinish, ReversedGridTakesTheFlagsOfTheMoveThatNowReachesEachVertex)
{
    // Open codes 0, 1 (not drawn), 2 (centre, nibble 4), 3 (not drawn), 4,
    // closed at position 5.
    const CGridVal codes[] = {CGridVal(0),
                              CGridVal(1, 0, 0x40000000),
                              CGridVal(2, 0x4000000, 0x40000000),
                              CGridVal(3, 0, 0x40000000, 0.5),
                              CGridVal(4),
                              CGridVal(0)};
    TGridC source(codes, 6);
    source.closed = true;
    source.passKind = kExteriorLoopGridKind;
    // The source is converted to its stored form first, since that is what the reversal takes.
    const GridC reversed = ReverseLoopGrid(ToStoredGrid(source));
    EXPECT_EQ(reversed.passKind, kExteriorLoopGridKind);
    EXPECT_TRUE(reversed.closed);
    ASSERT_FALSE(reversed.run);
    std::vector<std::uint64_t> stored;
    for (const CGridVal& code : reversed.values)
        stored.push_back(code.code);
    // Read backwards the positions are 0, 4, 3, 2, 1, 0. The stretches 0 to 4 and 4 to 3 were
    // drawn, so 4 and 3 lose any flag. The centre flips from nibble 4 to 5 and carries no flag.
    // The arc back to 1 and the line back to 0 were not drawn, so those two get 0x40000000. The
    // factor 0.5 of code 3 is dropped.
    EXPECT_EQ(stored,
              (std::vector<std::uint64_t>{0, 4, 3, 0x5000002, 1 | 0x40000000, 0 | 0x40000000}));
    // A closed dense grid reads its last position as its first.
    EXPECT_EQ(CodesOf(reversed).back(), 0u);
}

TEST(HorizontalLoopFinish, GridOfOnePositionTakesNoPartInTheNesting)
{
    CEntityDatabase database;
    EntityList toolpaths;
    EntityList frags;
    {
        CCreateMachining builder(database, 0.01, toolpaths, frags, false, {0, 0}, 0);
        builder.StartFrag(kExteriorLoopGridKind);
        // A single move gives a grid of one position, which encloses nothing. It is still stored
        // as a pass, so the indices of later grids are unaffected.
        builder.AddMove({50, 50, 0}, kTypeTessToolpathZImported, true, -1, 1.0);
        builder.StartFrag(kExteriorLoopGridKind);
        for (const Cxyz<double>& p : {Cxyz<double>{0, 0, 0}, Cxyz<double>{0, 4, 0},
                                      Cxyz<double>{4, 4, 0}, Cxyz<double>{0, 0, 0}})
            builder.AddMove(p, kTypeTessToolpathZImported, true, -1, 1.0);
        builder.FlushPass(0, -1);
    }
    // The element read next exists only if the flush made a toolpath.
    ASSERT_EQ(toolpaths.Size(), 1u);
    CEntityHolderR<CTessToolpathHorizontalArea> area(&database, toolpaths.Elements()[0]);
    EXPECT_EQ(area->passes.size(), 2u);
    EXPECT_TRUE(area->passPairs.empty());
}
