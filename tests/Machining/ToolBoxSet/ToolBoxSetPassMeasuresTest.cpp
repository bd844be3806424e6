#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Core/ThreadDatabase.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/GridCrossingRemoval.h"
#include "Machining/ToolBoxSet/LoopInteriorMeasure.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/HorizontalLoopFinish.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

using PairList = std::vector<std::pair<std::int32_t, std::int32_t>>;

struct SSquare
{
    double x0, y0, x1, y1;
    bool clockwise;
};

// The loop order pairs of a Z-imported pass of square loops, its nesting
// measured with the given maker installed (empty: the chorded stand-in).
PairList LoopPairs(const std::vector<SSquare>& squares, LoopInteriorMeasureMaker maker)
{
    InstallLoopInteriorMeasure(std::move(maker));
    CEntityDatabase database;
    EntityList toolpaths;
    EntityList frags;
    {
        CCreateMachining builder(database, 0.01, toolpaths, frags, false, {0, 0}, 0);
        for (const SSquare& s : squares) {
            builder.StartFrag(kExteriorLoopGridKind);
            // A square of no size is a grid of one position.
            if (s.x0 == s.x1 && s.y0 == s.y1) {
                builder.AddMove({s.x0, s.y0, 0}, kTypeTessToolpathZImported, true, -1, 1.0);
                continue;
            }
            std::vector<Cxyz<double>> corners{
                {s.x0, s.y0, 0}, {s.x1, s.y0, 0}, {s.x1, s.y1, 0}, {s.x0, s.y1, 0}};
            if (s.clockwise)
                std::swap(corners[1], corners[3]);
            corners.push_back(corners.front());
            for (const Cxyz<double>& p : corners)
                builder.AddMove(p, kTypeTessToolpathZImported, true, -1, 1.0);
        }
        builder.FlushPass(0, -1);
    }
    InstallLoopInteriorMeasure({});
    CEntityHolderR<CTessToolpathHorizontalArea> area(&database, toolpaths.Elements().at(0));
    return area->passPairs;
}
}  // namespace

TEST(ToolBoxSetLoopInteriorMeasure, NestingAnswersThroughTheToolBoxSet)
{
    struct SCase
    {
        const char* name;
        std::vector<SSquare> squares;
        PairList pairs;
    };
    const SCase cases[] = {
        {"nested clockwise squares", {{0, 0, 10, 10, true}, {3, 3, 7, 7, true}}, {{0, 1}}},
        {"nested anticlockwise squares", {{0, 0, 10, 10, false}, {3, 3, 7, 7, false}}, {{1, 0}}},
        {"an island of the other direction", {{0, 0, 10, 10, true}, {3, 3, 7, 7, false}}, {}},
        {"three deep",
         {{0, 0, 30, 30, true}, {5, 5, 25, 25, true}, {10, 10, 20, 20, true}},
         {{0, 1}, {1, 2}}},
        {"siblings near each other",
         {{0, 0, 100, 100, true},
          {10, 10, 20, 20, true},
          {25, 10, 35, 20, true},
          {80, 10, 90, 20, true}},
         {{0, 1}, {0, 2}, {0, 3}, {2, 1}}},
        // Touching at a side, the inner's halfway point (5, 7) lies inside.
        {"a loop touching another", {{0, 0, 10, 10, true}, {0, 3, 5, 7, true}}, {{0, 1}}},
        // Touching at both sides, its halfway point (10, 7) lies on the outer
        // loop, which is not inside.
        {"halfway on the other loop", {{0, 0, 10, 10, true}, {0, 3, 10, 7, true}}, {}},
        {"side by side", {{0, 0, 10, 10, true}, {20, 0, 30, 10, true}}, {}},
        {"a grid of one position inside",
         {{5, 5, 5, 5, true}, {0, 0, 10, 10, true}, {3, 3, 7, 7, true}},
         {{1, 2}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopPairs(c.squares, &MakeToolBoxSetLoopInteriorMeasure), c.pairs);
        // The chorded stand-in answers alike.
        EXPECT_EQ(LoopPairs(c.squares, {}), c.pairs);
    }
}

TEST(ToolBoxSetLoopInteriorMeasure, MeasuresOneGridAlone)
{
    TMsArray points;
    std::vector<TGridC> grids;
    const auto square = [&](float x0, float y0, float x1, float y1) {
        const std::uint64_t first = points.PointCount();
        for (const Cxyz<float>& p : {Cxyz<float>{x0, y0, 0}, Cxyz<float>{x1, y0, 0},
                                     Cxyz<float>{x1, y1, 0}, Cxyz<float>{x0, y1, 0}})
            points.AppendPoint(p);
        std::vector<CGridVal> codes;
        for (std::uint64_t i = 0; i < 4; ++i)
            codes.emplace_back(first + i);
        codes.emplace_back(first);
        grids.emplace_back(codes.data(), codes.size());
        grids.back().closed = true;
    };
    square(0, 0, 10, 10);
    square(2, 2, 8, 8);
    std::vector<FGridC> views;
    for (const TGridC& g : grids)
        views.emplace_back(g);
    const FMsArray view(points);
    const auto measure = MakeToolBoxSetLoopInteriorMeasure(view, views);
    // Inside the inner square: inside each grid alone, though an even-odd
    // test over both would call it outside.
    EXPECT_NEAR(measure->MeasureGridInteriorDistance2D(0, {5, 4}), 4, 1e-6);
    EXPECT_NEAR(measure->MeasureGridInteriorDistance2D(1, {5, 4}), 2, 1e-6);
    EXPECT_NEAR(measure->MeasureGridInteriorDistance2D(1, {1, 5}), -1, 1e-6);
    EXPECT_LE(measure->MeasureGridInteriorDistance2D(0, {0, 5}), 0);

    // A pass of no grids builds nothing and warns of nothing.
    SCapturedLogDatabase captured;
    CScopedThreadDatabase thread(&captured.database);
    EXPECT_NE(MakeToolBoxSetLoopInteriorMeasure(view, {}), nullptr);
    EXPECT_TRUE(captured.window.Texts().empty());
}

namespace {
// Other grids the toolpath was written to, as a raw tool box set.
struct SOtherGrids
{
    void AddRow(const std::vector<Cxyz<float>>& row)
    {
        std::vector<CGridVal> codes;
        for (const Cxyz<float>& p : row) {
            points.AppendPoint(p);
            codes.emplace_back(points.PointCount() - 1);
        }
        grids.emplace_back(codes.data(), codes.size());
    }
    ToolBoxSetRaw& Set()
    {
        views.clear();
        for (const TGridC& g : grids)
            views.emplace_back(g);
        set = std::make_unique<ToolBoxSetRaw>(FMsArray(points), views.data(),
                                              static_cast<std::uint32_t>(views.size()), -1, true,
                                              false, true);
        set->BuildToolBoxSetRoundEverything(false, 5, 0);
        return *set;
    }
    TMsArray points;
    std::vector<TGridC> grids;
    std::vector<FGridC> views;
    std::unique_ptr<ToolBoxSetRaw> set;
};

CPipeThinPass PassOf(const std::vector<std::vector<PipePoint>>& chords)
{
    CPipeThinSettings settings;
    settings.mode = 1;
    settings.tolerance = 0.001;
    CPipeThinPass made(settings);
    for (const std::vector<PipePoint>& pieces : chords) {
        CThinSeg& seg = made.segs.emplace_back(CCurveSegBase::kStraight);
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            seg.pieces.push_back(CCurveSegBase::Straight(pieces[i], pieces[i + 1], 1));
        seg.RebuildChord();
    }
    made.segs.emplace_back(CCurveSegBase::kChainEnd);
    return made;
}

std::size_t ThinSegCount(const CPipeThinPass& pass)
{
    std::size_t count = 0;
    for (const CThinSeg& seg : pass.segs)
        count += seg.kind != CCurveSegBase::kChainEnd;
    return count;
}
}  // namespace

TEST(RemoveCrossingsWithGrids, SplitsChordsThatMeetOtherGrids)
{
    SCapturedLogDatabase captured;
    CScopedThreadDatabase thread(&captured.database);
    // A wall at x = 2 from y = 0.5 up to 5: the pieces of the chord below go
    // under its end, while the chord itself runs through it.
    SOtherGrids other;
    other.AddRow({{2, 0.5f, 0}, {2, 5, 0}});

    CPipeThinPass apart = PassOf({{{0, -1, 0}, {4, -1, 0}}});
    EXPECT_EQ(RemoveCrossingsWithGrids(apart, other.Set()), 0);
    EXPECT_EQ(ThinSegCount(apart), 1u);
    EXPECT_TRUE(captured.window.Texts().empty());

    CPipeThinPass through = PassOf({{{0, 1, 0}, {2, 0, 0}, {4, 1, 0}}});
    EXPECT_EQ(RemoveCrossingsWithGrids(through, other.Set()), 1);
    EXPECT_EQ(ThinSegCount(through), 2u);
    EXPECT_TRUE(captured.window.Texts().empty());

    // One straight piece through the wall cannot be split: logged, not raised,
    // and the sweeps end.
    CPipeThinPass stuck = PassOf({{{0, 1, 0}, {4, 1, 0}}});
    EXPECT_EQ(RemoveCrossingsWithGrids(stuck, other.Set()), 0);
    const std::vector<std::string> texts = captured.window.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Failed to remove intersection between different grids."),
              std::string::npos);
}

TEST(RemoveCrossingsWithGrids, SweepsUntilNothingMeets)
{
    SCapturedLogDatabase captured;
    CScopedThreadDatabase thread(&captured.database);
    // Two walls: after the first split the part nearer the second still runs
    // through it and is split in a later sweep.
    SOtherGrids other;
    other.AddRow({{2, 0.5f, 0}, {2, 5, 0}});
    other.AddRow({{6, 0.5f, 0}, {6, 5, 0}});
    CPipeThinPass pass = PassOf({{{0, 1, 0}, {2, 0, 0}, {4, 1, 0}, {6, 0, 0}, {8, 1, 0}}});
    const std::int32_t splits = RemoveCrossingsWithGrids(pass, other.Set());
    EXPECT_GE(splits, 2);
    EXPECT_EQ(ThinSegCount(pass), static_cast<std::size_t>(splits) + 1);
    // No chord left meets a wall.
    for (const CThinSeg& seg : pass.segs) {
        if (seg.kind == CCurveSegBase::kChainEnd)
            continue;
        for (const double wall : {2.0, 6.0}) {
            const PipePoint s = seg.Start();
            const PipePoint e = seg.End();
            if ((s.x - wall) * (e.x - wall) < 0) {
                const double y = s.y + (wall - s.x) * (e.y - s.y) / (e.x - s.x);
                EXPECT_LT(y, 0.5) << wall;
            }
        }
    }
}
