#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/BoxSetFibreSurfaces.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/CellRecordVisits.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Fibre/ToolProjection.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/ToolBoxSet/ContactPoint.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;

// The rectangle x0..x1, y0..y1 at height z as two facets.
void AddPlate(std::vector<Facet>& facets, float x0, float x1, float y0, float y1, float z)
{
    facets.push_back({{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}}});
    facets.push_back({{{x0, y0, z}, {x1, y1, z}, {x0, y1, z}}});
}

// A box set over one area of the facets, its cells built over the area.
struct SFacetBoxSet
{
    SFacetBoxSet(const std::vector<Facet>& facets, const CCutter& cutter)
        : collection(MakeSurfaceCollection(database, {MakeFacets(database, facets)}))
    {
        auto built = std::make_unique<EvaBoxSet>(database, collection, IdentityOrientation(), 0);
        built->BuildForCutter(-20, cutter.radius, cutter.cornerRadius,
                              {1, -40, 40, -40, 40, -20, 20}, 1);
        built->KeepRawFacetCopies();
        holder.Assign(std::move(built));
    }

    CEntityDatabase database;
    CEntityKey collection;
    EvaluatorHolder<EvaBoxSet> holder;
};

struct SResult
{
    double x, tip, parameter;
    bool contact;
    std::size_t intervals;
};

SResult Project(EvaBoxSet& set, const CCutter& cutter, const Cxyz<double>& direction,
                const Cxyz<double>& origin, std::pair<double, double> range, double floor)
{
    const CBoxSetProjectionSurfaces surfaces(set);
    CToolProjectPos query(cutter, direction, origin, range, floor, set.GetExtents().zmax);
    LiveWorkUnit unit;
    query.Project(surfaces, unit);
    return {query.resultX, query.resultTipHeight, query.resultParameter,
            !IsNoContact(query.resultContact), query.Intervals().size()};
}

// The height field over x, y lo..hi as facets of the given size, two to a
// square.
template <class Height>
void AddSheet(std::vector<Facet>& facets, float lo, float hi, float size, Height height)
{
    for (float x = lo; x < hi; x += size)
        for (float y = lo; y < hi; y += size) {
            const Cxyz<float> a{x, y, height(x, y)}, b{x + size, y, height(x + size, y)},
                c{x + size, y + size, height(x + size, y + size)},
                d{x, y + size, height(x, y + size)};
            facets.push_back({a, b, c});
            facets.push_back({a, c, d});
        }
}

// One line projected over the box set's cells, nearest first, and as the
// reference with every facet of every area handed in outside a query's
// walk, each solved as it comes, none passed over.
struct SWalkComparison
{
    SWalkComparison(EvaBoxSet& set, const CCutter& cutter, const Cxyz<double>& direction,
                    const Cxyz<double>& origin, std::pair<double, double> range)
        : byCells(cutter, direction, origin, range, -100, set.GetExtents().zmax),
          byWalk(cutter, direction, origin, range, -100, set.GetExtents().zmax)
    {
        const CBoxSetProjectionSurfaces cells(set);
        LiveWorkUnit unit;
        byCells.Project(cells, unit);
        for (std::int32_t area = 0; area < cells.AreaCount(); ++area)
            cells.VisitAreaFacets(area, byWalk);
        byWalk.TakeFirstContact();
    }
    void ExpectSameResult(bool contacts) const
    {
        EXPECT_NEAR(byCells.resultParameter, byWalk.resultParameter, 1e-9);
        EXPECT_NEAR(byCells.resultTipHeight, byWalk.resultTipHeight, 1e-9);
        if (contacts) {
            EXPECT_EQ(IsNoContact(byCells.resultContact), IsNoContact(byWalk.resultContact));
        }
    }

    CToolProjectPos byCells, byWalk;
};

TEST(CBoxSetProjectionSurfaces, ProjectsOntoTheBoxSetsFacets)
{
    std::vector<Facet> facets;
    // A wall at x = 20 over y -30..-10, and the plate x 5..15, y -5..5.
    facets.push_back({{{20, -30, -10}, {20, -10, -10}, {20, -10, 30}}});
    facets.push_back({{{20, -30, -10}, {20, -10, 30}, {20, -30, 30}}});
    AddPlate(facets, 5, 15, -5, 5, 0);
    const CCutter ball = CutterFromRadii(3, 3);
    SFacetBoxSet fixture(facets, ball);
    EvaBoxSet& set = *fixture.holder.Get();
    ASSERT_TRUE(set.built);
    const double s = std::sqrt(0.5);

    const SResult level =
        Project(set, CutterFromRadii(5, 0), {1, 0, 0}, {0, -20, 1}, {0, 100}, -100);
    EXPECT_NEAR(level.parameter, 15, 1e-5);
    EXPECT_TRUE(level.contact);

    // The ball lands on the plate's face and, with every facet solved,
    // leaves where the shank clears its far edge. A query solves only the
    // facets that can touch before its result.
    const SResult inclined = Project(set, ball, {s, 0, -s}, {0, 0, 10}, {0, 30}, -100);
    EXPECT_NEAR(inclined.parameter, 7 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(inclined.tip, 0, 1e-5);
    EXPECT_NEAR(inclined.x, 7, 1e-5);
    EXPECT_TRUE(inclined.contact);
    EXPECT_EQ(inclined.intervals, 1u);
    const SWalkComparison every(set, ball, {s, 0, -s}, {0, 0, 10}, {0, 30});
    every.ExpectSameResult(true);
    ASSERT_EQ(every.byWalk.Intervals().size(), 1u);
    EXPECT_NEAR(every.byWalk.Intervals()[0].high, 18 * std::sqrt(2.0), 1e-4);

    const SResult missed = Project(set, ball, {s, 0, -s}, {0, 40, 10}, {0, 30}, -100);
    EXPECT_EQ(missed.parameter, 30);
    EXPECT_FALSE(missed.contact);
    EXPECT_EQ(missed.intervals, 0u);
}

TEST(CBoxSetProjectionSurfaces, VerticalLineIsTheBoxSetsDropRaisedToTheFloor)
{
    std::vector<Facet> facets;
    AddPlate(facets, 5, 15, -5, 5, 0);
    const CCutter ball = CutterFromRadii(3, 3);
    SFacetBoxSet fixture(facets, ball);
    EvaBoxSet& set = *fixture.holder.Get();
    struct SCase
    {
        const char* name;
        double x, floor;
        double tip, parameter;
        bool contact;
        double drop;  // the box set's own, not floored
    };
    // Start tip 10 - 3 - 20 = -13; the ball beside the plate's edge at x 16
    // rests on the edge at sqrt(9 - 1) - 3 below its centre.
    const double edge = std::sqrt(8.0) - 3;
    const SCase cases[] = {
        {"on the plate", 10, -5, 0, 7, true, 0},
        {"on the plate's edge", 16, -5, edge, 7 - edge, true, edge},
        {"floor above the plate", 10, 1, 1, 6, true, 0},
        {"nothing below: the floor", 30, -5, -5, 12, false, -13},
        {"nothing below, floor under the start", 30, -50, -13, 20, false, -13},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SResult r = Project(set, ball, {0, 0, -1}, {c.x, 0, 10}, {0, 20}, c.floor);
        EXPECT_NEAR(r.tip, c.tip, 1e-9);
        EXPECT_NEAR(r.parameter, c.parameter, 1e-9);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.contact, c.contact);
        EXPECT_NEAR(set.DropCutter(c.x, 0, -13, ball).tip.z, c.drop, 1e-9);
    }
}

TEST(CBoxSetProjectionSurfaces, CellsAndNearestFirstAnswerAsEveryFacetSolvedInWalkOrder)
{
    // A wavy sheet of 0.5 facets over x, y -10..10 under a wall at x = 6:
    // lines meet it through many cells, on faces, edges and vertices.
    std::vector<Facet> facets;
    const auto height = [](float x, float y) {
        return static_cast<float>(std::sin(0.7 * x) * std::cos(0.5 * y));
    };
    AddSheet(facets, -10, 10, 0.5f, height);
    facets.push_back({{{6, -10, -2}, {6, 10, -2}, {6, 10, 8}}});
    facets.push_back({{{6, -10, -2}, {6, 10, 8}, {6, -10, 8}}});
    const CCutter ball = CutterFromRadii(1, 1);
    const CCutter bull = CutterFromRadii(1.5, 0.5);
    SFacetBoxSet fixture(facets, ball);
    EvaBoxSet& set = *fixture.holder.Get();
    ASSERT_TRUE(set.built);
    const double s = std::sqrt(0.5);
    struct SCase
    {
        const char* name;
        const CCutter* cutter;
        Cxyz<double> direction, origin;
        std::pair<double, double> range;
    };
    const SCase cases[] = {
        {"down at 45 degrees", &ball, {s, 0, -s}, {-2, 1, 4}, {-1, 8}},
        {"down across the axes", &ball, {0.5, 0.5, -s}, {-3, -2, 3}, {-1, 9}},
        {"steeply down", &ball, {0.1, -0.05, -0.99}, {1.3, 0.7, 4}, {-1, 7}},
        {"level into the wall", &ball, {1, 0, 0}, {0, 2.2, 1.4}, {-1, 9}},
        {"level, missing the wall's end", &ball, {0, 1, 0}, {4.5, -5, 1.6}, {0, 8}},
        {"rising towards the wall", &ball, {s, 0, s}, {2, -1, -0.5}, {-1, 6}},
        {"down, corner cutter", &bull, {s, 0.1, -s}, {-1, 3, 3}, {-1, 8}},
        {"already touching at the start", &ball, {s, 0, -s}, {0.5, 0, 1}, {-1, 3}},
        {"box beyond the grid", &ball, {1, 0, 0}, {-2, 0, 1.5}, {0, 60}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SWalkComparison(set, *c.cutter, c.direction, c.origin, c.range).ExpectSameResult(true);
    }
}

TEST(CBoxSetProjectionSurfaces, FacetsPassedOverNeverChangeTheResultOverASweepOfLines)
{
    // A corner of a floor, a wall and a roof over it, creased and tilted
    // a little so that lines meet faces, edges and vertices: every line of
    // a sweep of starts, directions and cutters must answer as every facet
    // solved in walk order does, while the bound of where the cutter can
    // touch passes most facets over (beside, above, behind the cutter or
    // past the result).
    std::vector<Facet> facets;
    const auto floor = [](float x, float y) {
        return static_cast<float>(0.15 * std::sin(1.3 * x) + 0.1 * std::cos(0.9 * y));
    };
    AddSheet(facets, -8, 8, 0.4f, floor);
    for (float y = -8; y < 8; y += 0.5f)
        for (float z = -1; z < 6; z += 0.5f) {
            const auto wall = [](float y0, float z0) {
                return Cxyz<float>{4 + 0.05f * z0 + 0.03f * y0, y0, z0};
            };
            facets.push_back({wall(y, z), wall(y + 0.5f, z), wall(y + 0.5f, z + 0.5f)});
            facets.push_back({wall(y, z), wall(y + 0.5f, z + 0.5f), wall(y, z + 0.5f)});
        }
    AddPlate(facets, -6, 2, -3, 3, 4.5f);
    const CCutter ball = CutterFromRadii(1, 1);
    const CCutter bull = CutterFromRadii(1.5, 0.5);
    const CCutter flat = CutterFromRadii(1, 0);
    SFacetBoxSet fixture(facets, bull);
    EvaBoxSet& set = *fixture.holder.Get();
    ASSERT_TRUE(set.built);
    const Cxyz<double> directions[] = {{1, 0, 0},        {0.8, 0.6, 0},     {0.8, 0, -0.6},
                                       {0.6, 0, -0.8},   {0.5, -0.5, -0.7}, {0.2, 0.1, -0.97},
                                       {-0.3, 0.9, -0.3}};
    int lines = 0;
    std::int64_t solved = 0, walked = 0;
    for (const CCutter* cutter : {&ball, &bull, &flat})
        for (const Cxyz<double>& d : directions)
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 5; ++j)
                    for (double z : {0.6, 1.3, 2.4}) {
                        const double x = -2 + 1.1 * i, y = -2.5 + 1.25 * j;
                        const Cxyz<double> direction = d / Length(d);
                        const Cxyz<double> origin{x, y, z};
                        const std::pair<double, double> range{-1, 2.5};
                        const SWalkComparison line(set, *cutter, direction, origin, range);
                        SCOPED_TRACE(testing::Message()
                                     << "cutter " << cutter->radius << "/" << cutter->cornerRadius
                                     << " from " << x << ", " << y << ", " << z << " along " << d.x
                                     << ", " << d.y << ", " << d.z);
                        // A line already inside the part at its start has its low
                        // end cut there, with or without a contact by whichever
                        // facet came first: the solving orders differ in that.
                        line.ExpectSameResult(line.byWalk.resultParameter > range.first);
                        solved += line.byCells.FacetsSolved();
                        walked += line.byWalk.FacetsSolved();
                        ++lines;
                    }
    EXPECT_EQ(lines, 3 * 7 * 6 * 5 * 3);
    EXPECT_LT(solved * 4, walked);
}

TEST(CBoxSetProjectionSurfaces, AnExpectedEndNeverChangesAnyBitOfTheResult)
{
    // Every line of a sweep down onto a wavy sheet under a wall, projected
    // as it stands and told to expect its result before ends short of it,
    // at it, just past it and far past it: position, tip, parameter and
    // contact stay the same to the bit. An end short of the result costs a
    // second walk.
    std::vector<Facet> facets;
    AddSheet(facets, -10, 10, 0.5f, [](float x, float y) {
        return static_cast<float>(std::sin(0.7 * x) * std::cos(0.5 * y));
    });
    facets.push_back({{{6, -10, -2}, {6, 10, -2}, {6, 10, 8}}});
    facets.push_back({{{6, -10, -2}, {6, 10, 8}, {6, -10, 8}}});
    const CCutter ball = CutterFromRadii(2, 2);
    const CCutter bull = CutterFromRadii(1.5, 0.5);
    SFacetBoxSet fixture(facets, ball);
    EvaBoxSet& set = *fixture.holder.Get();
    ASSERT_TRUE(set.built);
    const CBoxSetProjectionSurfaces surfaces(set);
    struct SAnswer
    {
        double x, y, tip, parameter;
        SCutterContact contact;
        std::int64_t solved;
    };
    const auto project = [&](const CCutter& cutter, const Cxyz<double>& direction,
                             const Cxyz<double>& origin, double floor, const double* end) {
        CToolProjectPos query(cutter, direction, origin, {-1, 2.5}, floor, set.GetExtents().zmax);
        if (end)
            query.Expect(*end);
        LiveWorkUnit unit;
        query.Project(surfaces, unit);
        return SAnswer{query.resultX,         query.resultY,       query.resultTipHeight,
                       query.resultParameter, query.resultContact, query.FacetsSolved()};
    };
    const Cxyz<double> directions[] = {{0.8, 0, -0.6},    {0.6, 0, -0.8},    {0.5, -0.5, -0.7},
                                       {0.2, 0.1, -0.97}, {-0.3, 0.9, -0.3}, {0.7, 0.7, -0.1}};
    int lines = 0, touching = 0;
    std::int64_t rewalked = 0;
    for (const CCutter* cutter : {&ball, &bull})
        for (const Cxyz<double>& d : directions)
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 4; ++j)
                    for (double z : {2.4, 3.1, 3.9})
                        for (double floor : {-100.0, 0.5}) {
                            const Cxyz<double> direction = d / Length(d);
                            const Cxyz<double> origin{-4 + 1.7 * i, -3.5 + 2.3 * j, z};
                            const SAnswer as = project(*cutter, direction, origin, floor, nullptr);
                            const double t = as.parameter;
                            const double ends[] = {-3,       0,       0.01,     t - 0.05,
                                                   t - 1e-4, t,       t + 1e-4, t + 0.002,
                                                   t + 0.05, t + 0.5, 2.5,      40};
                            ++lines;
                            touching += IsNoContact(as.contact) ? 0 : 1;
                            for (const double end : ends) {
                                SCOPED_TRACE(testing::Message()
                                             << "cutter " << cutter->radius << " from " << origin.x
                                             << ", " << origin.y << ", " << z << " along " << d.x
                                             << ", " << d.y << ", " << d.z << ", floor " << floor
                                             << ", end " << end);
                                const SAnswer staged =
                                    project(*cutter, direction, origin, floor, &end);
                                EXPECT_EQ(std::memcmp(&staged, &as, offsetof(SAnswer, solved)), 0);
                                if (end == t - 0.05 && t > 0.1)
                                    rewalked += staged.solved - as.solved;
                            }
                        }
    EXPECT_EQ(lines, 2 * 6 * 6 * 4 * 3 * 2);
    // Most lines touch, as the fixture means them to.
    EXPECT_GT(touching * 2, lines);
    EXPECT_GT(rewalked, 0);
}
}  // namespace

TEST(CBoxSetProjectionSurfaces, CopiedFacetListsHandOnWhatTheRecordsWalkDoes)
{
    // The projection's walk reads the copies of the raw-facet lists: over
    // every block of cells and floor height it must meet the facets the
    // records' walk meets, in its order, each once, after a rebuild too.
    std::vector<Facet> facets;
    AddSheet(facets, -10, 10, 0.5f, [](float x, float y) {
        return static_cast<float>(2 * std::sin(0.7 * x) * std::cos(0.5 * y));
    });
    facets.push_back({{{6, -10, -2}, {6, 10, -2}, {6, 10, 8}}});
    facets.push_back({{{6, -10, -2}, {6, 10, 8}, {6, -10, 8}}});
    const CCutter ball = CutterFromRadii(1, 1);
    SFacetBoxSet fixture(facets, ball);
    EvaBoxSet& set = *fixture.holder.Get();
    for (const float width : {1.0f, 2.5f}) {
        SCOPED_TRACE(width);
        set.BuildForCutter(-20, 1, 1, {1, -40, 40, -40, 40, -20, 20}, width);
        ASSERT_TRUE(set.built);
        ASSERT_EQ(set.rawFacetEntries.size(), set.rawFacetStore.size());
        const CBoxGrid& g = set.grid;
        std::size_t met = 0;
        for (std::int32_t x0 = 0; x0 < g.nx; x0 += 3)
            for (std::int32_t y0 = 0; y0 < g.ny; y0 += 4)
                for (const double floor : {-3.0, -0.5, 0.7, 9.0}) {
                    std::vector<Facet> records, copies;
                    set.NextVisitStamp();
                    const std::uint32_t mark = set.NextRawFacetMark();
                    for (std::int32_t y = y0; y < std::min(y0 + 4, g.ny); ++y)
                        for (std::int32_t x = x0; x < std::min(x0 + 5, g.nx); ++x) {
                            const std::int32_t cell = x + y * g.nx;
                            VisitCellRawFacets(set, cell, floor,
                                               [&](const Cxyz<float>& a, const Cxyz<float>& b,
                                                   const Cxyz<float>& c) {
                                                   records.push_back({a, b, c});
                                               });
                            const auto copied = [&](const SFacetCorners& f) {
                                copies.push_back({f.corner[0], f.corner[1], f.corner[2]});
                                const SFacetBounds bounds =
                                    FacetBounds(f.corner[0], f.corner[1], f.corner[2]);
                                EXPECT_EQ(std::memcmp(&f.bounds, &bounds, sizeof bounds), 0);
                            };
                            VisitCellFacetCorners(set, cell, floor, mark, copied);
                        }
                    ASSERT_EQ(copies, records) << x0 << ", " << y0 << " above " << floor;
                    met += records.size();
                }
        EXPECT_GT(met, facets.size());
    }
}
