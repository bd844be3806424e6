/*
 * Checks slices through tool box sets against a second answer for the same shape. Upright slabs
 * are compared interval by interval with a mesh of equal blocks, and a tilted model point by point
 * with drops of the same cutter. Extra sets of segments are judged by the number of loops left
 * once a weave has gone through LinkCrossings, ResolveCell and CollectLoops in that order.
 * Interval comparisons pair fibres by index, so both weaves need the same layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Fibre/WeaveFixtures.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/HorizStockModel.h"
#include "Machining/ToolBoxSet/StockOutlines.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Support/LogCapture.h"

namespace {
constexpr Quaternion kUpright{0, 0, 0, 1};

FloatBox XYBox(float x0, float x1, float y0, float y1)
{
    return {6, x0, x1, y0, y1, 0, 0};
}

CCutter Cutter(double radius, double corner)
{
    CCutter c;
    c.InitFromRadii(radius, corner);
    return c;
}

// A surface collection far below every slice: it adds nothing itself.
CEntityKey DeepFloor(CEntityDatabase& database)
{
    SMeshBuilder mesh;
    mesh.Quad({-50, -50, -100}, {50, -50, -100}, {50, 50, -100}, {-50, 50, -100});
    return MakeSurfaceCollection(database, {mesh.Commit(database)});
}

// Compares fibre by fibre to within 1e-4. The size assertions guard the indexing after them, which
// could otherwise run past the shorter list. A failed assertion leaves only this helper, so the
// caller still goes on to its next comparison.
void ExpectSameIntervals(const CFibreSet& a, const CFibreSet& b)
{
    ASSERT_EQ(a.count, b.count);
    for (std::int32_t i = 0; i < a.count; ++i) {
        SCOPED_TRACE(testing::Message() << "fibre " << i << " at " << a.Position(i));
        const FibreIntervalList& p = a.Fibre(i);
        const FibreIntervalList& q = b.Fibre(i);
        ASSERT_EQ(p.size(), q.size());
        for (std::size_t k = 0; k < p.size(); ++k) {
            EXPECT_NEAR(p[k].low, q[k].low, 1e-4);
            EXPECT_NEAR(p[k].high, q[k].high, 1e-4);
        }
    }
}

// Slabs attached to the surfaces block the cutter in the slice as solid
// blocks of their outlines and heights do, slice after slice on one model
// and over weaves of two layouts; a slice above every slab adds nothing.
TEST(SliceToolBoxSetAtZ, UprightSlabsSliceAsTheBlocksTheyStandFor)
{
    SCapturedLogDatabase f;
    CEntityDatabase& database = f.database;
    SMeshBuilder blocks;
    // Mesh and slabs describe one solid: a 20 x 10 base of height 10 and a 10 x 6 island rising to
    // 14. Block takes the x range and then the y range, Square two opposite corners.
    blocks.Block(0, 20, 0, 10, 0, 10);
    blocks.Block(5, 15, 2, 8, 0, 14);
    EvaBoxSet meshSet(database, MakeSurfaceCollection(database, {blocks.Commit(database)}),
                      IdentityOrientation(), 0);
    EvaBoxSet slabSet(database, DeepFloor(database), IdentityOrientation(), 0);
    EntityList keys(false);
    keys.Add(Outline(database, Square(0, 0, 20, 10), 10));
    keys.Add(Outline(database, Square(5, 2, 15, 8), 14));
    auto model = std::make_shared<EvaToolBoxHorizStockModel>(database, keys, 0.01f, kUpright, 0);
    model->BuildToolBoxSetRoundEverything(true, 2, 0);
    slabSet.toolBoxSet = model;
    // Heights 5 and 9.5 lie below both tops; 12, 13 and 13.5 lie below the island's top at 14
    // only. A corner equal to the radius makes a ball, whose reach past an edge shrinks near the
    // top: at z 9.5 the base's top is 0.5 above the tip, so a ball of radius 3 reaches sqrt(3 * 3
    // - 2.5 * 2.5), about 1.66, beyond the base's edge instead of 3.
    const struct
    {
        float spacing;
        double z, radius, corner;
    } cases[] = {
        {0.5f, 5, 3, 0},   {0.5f, 5, 3, 3},  {0.7f, 12, 3, 3},
        {0.7f, 9.5, 3, 3}, {0.5f, 13, 2, 1}, {0.5f, 13.5, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.z << " R " << c.radius << " r " << c.corner
                                        << " spacing " << c.spacing);
        const CCutter cutter = Cutter(c.radius, c.corner);
        CZProfileWeave byMesh(XYBox(0, 20, 0, 10), 3, c.spacing, c.z, 1, cutter);
        CZProfileWeave bySlabs(XYBox(0, 20, 0, 10), 3, c.spacing, c.z, 1, cutter);
        LiveWorkUnit unit;
        byMesh.SliceAtHeight(c.z, meshSet, unit);
        bySlabs.SliceAtHeight(c.z, slabSet, unit);
        byMesh.CloseBorders();
        bySlabs.CloseBorders();
        ExpectSameIntervals(byMesh.xFibres, bySlabs.xFibres);
        ExpectSameIntervals(byMesh.yFibres, bySlabs.yFibres);
    }
    CZProfileWeave above(XYBox(0, 20, 0, 10), 3, 0.5f, 15, 1, Cutter(3, 3));
    LiveWorkUnit unit;
    above.SliceAtHeight(15, slabSet, unit);
    for (std::int32_t i = 0; i < above.xFibres.count; ++i)
        EXPECT_TRUE(above.xFibres.Fibre(i).empty());
}

// A turned model's slice covers a fibre point exactly where the drop from
// below, onto its turned outlines and its tilted levels, lifts the tip
// above the slice.
TEST(SliceToolBoxSetAtZ, TiltedSlabsCoverWhereTheDropRises)
{
    SCapturedLogDatabase f;
    EntityList keys(false);
    keys.Add(Outline(f.database, Square(-10, -10, 10, 10), 2));
    keys.Add(Outline(f.database, Square(-4, -6, 4, 2), 5));
    // A rotation quaternion holds the sine and cosine of half the angle, so a is 15 degrees and
    // the quaternion is about (0, 0.259, 0, 0.966).
    const double a = std::acos(-1.0) / 12;  // 30 degrees about y
    EvaToolBoxHorizStockModel model(f.database, keys, 0.01f,
                                    Quaternion{0, std::sin(a), 0, std::cos(a)}, 0);
    model.Build(2, 0, Cutter(1, 0));
    for (const auto& [radius, corner] : {std::pair{2.0, 0.0}, {2.0, 2.0}}) {
        const CCutter cutter = Cutter(radius, corner);
        for (const double z : {0.0, 3.5}) {
            SCOPED_TRACE(testing::Message() << "R " << radius << " r " << corner << " z " << z);
            CWeave weave(XYBox(-16, 16, -12, 12), 0, 0.8f);
            weave.cutter = cutter;
            weave.sliceHeight = z;
            std::fill(std::begin(weave.box), std::end(weave.box), 0.0f);
            // The limits come from the fibres' own extents: x fibres run along x, so their crossLo
            // and crossHi give the x range, and the y fibres give the y range.
            weave.box[0] = weave.xFibres.crossLo;
            weave.box[1] = weave.xFibres.crossHi;
            weave.box[2] = weave.yFibres.crossLo;
            weave.box[3] = weave.yFibres.crossHi;
            SliceToolBoxSetAtZ(weave, model);
            std::int32_t covered = 0, free = 0;
            for (const bool first : {true, false}) {
                const CFibreSet& set = weave.FibreSet(first);
                for (std::int32_t i = 0; i < set.count; i += 3) {
                    const FibreIntervalList& fibre = set.Fibre(i);
                    for (float t = set.crossLo; t <= set.crossHi; t += 0.37f) {
                        const double x = set.runsAlongX ? t : set.Position(i);
                        const double y = set.runsAlongX ? set.Position(i) : t;
                        CToolDropPos drop;
                        drop.X = x;
                        drop.Y = y;
                        // Starting 100 below the slice leaves room for stock to lift the tip from
                        // underneath. Both drops work on one object, so TipZ ends as their joint
                        // result.
                        drop.TipZ = z - 100;
                        drop.ContactPoint = {x, y, drop.TipZ};
                        drop.Cutter = &cutter;
                        drop.DropOnToolBoxSet(*model.searchSet, model.rotation);
                        drop.DropOnTiltedLevels(model, 1);
                        bool in = false;
                        for (const SFibreInterval& iv : fibre)
                            in = in || (iv.low <= t && t <= iv.high);
                        // Points whose tip ends within 1e-4 of the slice count neither way, as
                        // rounding could put them on either side of an interval's end.
                        if (drop.TipZ > z + 1e-4) {
                            EXPECT_TRUE(in) << x << ", " << y << " rises to " << drop.TipZ;
                            ++covered;
                        } else if (drop.TipZ < z - 1e-4) {
                            EXPECT_FALSE(in) << x << ", " << y << " stays at " << drop.TipZ;
                            ++free;
                        }
                    }
                }
            }
            // The expectations above run only for points that were judged, so both outcomes have
            // to occur often for each cutter and height, or the check would pass on nothing.
            EXPECT_GT(covered, 20);
            EXPECT_GT(free, 20);
        }
    }
}

// The extra tool box sets answer the three-piece cell's side-profile tests
// as walls of the surfaces do: segments above the slice along the test
// segments join the pieces they link.
TEST(CWeave, ResolveCellTestsTheExtraToolBoxSets)
{
    const SThreePieceCell cell;
    const Cxy<float> west = cell.west, north = cell.north, east = cell.east;
    const struct
    {
        const char* name;
        std::vector<std::pair<Cxy<float>, Cxy<float>>> walls;
        // Three separate pieces give 3 loops, and one link merges two of them, leaving 2. With all
        // three links, the last joins pieces already connected through north, so 1 remains.
        std::int32_t loops;
    } cases[] = {
        {"no segment", {}, 3},
        {"west to north", {{west, north}}, 2},
        {"all three", {{west, north}, {north, east}, {west, east}}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CEntityDatabase database;
        SMeshBuilder mesh;
        cell.AddPieceBlocks(mesh);
        EvaBoxSet set(database, MakeSurfaceCollection(database, {mesh.Commit(database)}),
                      IdentityOrientation(), 0);
        // Each link a segment at height 5, reaching past both test points.
        TMsArray points;
        std::vector<TGridC> rows;
        rows.reserve(k.walls.size());
        for (const auto& [from, to] : k.walls) {
            const float dx = to.x - from.x, dy = to.y - from.y;
            // Index of the next point to be added, so it has to be read before the appends:
            // successive links get codes 0 and 1, 2 and 3, 4 and 5.
            const std::uint32_t first = static_cast<std::uint32_t>(points.PointCount());
            points.AppendPoint({from.x - 0.2f * dx, from.y - 0.2f * dy, 5});
            points.AppendPoint({to.x + 0.2f * dx, to.y + 0.2f * dy, 5});
            const std::vector<CGridVal> codes{CGridVal(first), CGridVal(first + 1)};
            rows.emplace_back(codes.data(), codes.size());
        }
        std::vector<FGridC> views(rows.begin(), rows.end());
        // Declared outside the branch because extra holds only a raw pointer, and the set has to
        // outlive the ResolveCell calls.
        std::unique_ptr<ToolBoxSetRaw> segments;
        WeaveExtraSets extra;
        if (!views.empty()) {
            segments = std::make_unique<ToolBoxSetRaw>(FMsArray(points), views.data(),
                                                       static_cast<std::uint32_t>(views.size()), -1,
                                                       true, true, true);
            extra.push_back(segments.get());
        }
        // Every case passes a null entry, and the first passes nothing else, so ResolveCell is
        // also run on lists that contain null.
        extra.push_back(nullptr);
        CWeave weave = cell.Weave();
        std::vector<SWeaveCrossing> crossings;
        std::vector<std::int32_t> ambiguous;
        // Fills both lists. The ambiguous cells are resolved one by one before CollectLoops
        // counts, since the links chosen there decide which pieces share a loop.
        weave.LinkCrossings(crossings, ambiguous, false);
        std::vector<SWeaveLinkSegment> links;
        for (std::int32_t q : ambiguous)
            weave.ResolveCell(crossings, q, &links, &set, &extra, false);
        WeaveLoopGroups groups;
        EXPECT_EQ(weave.CollectLoops(groups, crossings), k.loops);
    }
}
}  // namespace
