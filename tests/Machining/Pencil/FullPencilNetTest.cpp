/*
 * Checks the pencil net from its quad grid and node pool up to finished chains, on small meshes
 * whose answer is known from geometry: a V groove, a rectangular pocket, a flat plane and a wavy
 * surface. A typical test builds a mesh owner and a boundary, calls BuildWeave, and then either
 * runs the whole of Build or takes its stages one at a time, with BuildQuadGrid first. Results are
 * read from the net's public state, from captured log lines, or from a second computation that
 * must agree to the bit. Many tests also count what they examined, so that a loop over nothing
 * cannot pass.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Geometry/Segment3D.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ProgressProbe.h"

namespace {
// A ball of radius 5 resting on both 45 degree planes has its centre 5 * sqrt(2), about 7.07,
// above the valley line. Its tip is one radius lower, at about 2.07.
const double kGrooveTip = 5 * (std::sqrt(2.0) - 1);

// The planes z = |y| with a ball of radius 5; the boundary keeps the Y
// fibres off the valley line.
struct SGroove
{
    explicit SGroove(double overthickness = 0)
        : boundary(5, -9, 45, 11),
          owner(VGrooveFacets(-10, 60, 30), boundary, 5, 5, overthickness, -10)
    {
    }
    // Members are constructed in the order they are declared, so the boundary has to stay above
    // the owner, whose constructor receives it.
    SPencilBoundary boundary;
    CMeshPencilOwner owner;
};

// Gives the integer that follows the first occurrence of the text in each line and skips lines
// without it. The text must run right up to the number, apart from blanks: std::stoi throws when
// no digits follow. Values keep the order of the log.
std::vector<std::int32_t> LoggedValues(const std::vector<std::string>& lines,
                                       const std::string& text)
{
    std::vector<std::int32_t> values;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(text);
        if (at != std::string::npos)
            values.push_back(std::stoi(line.substr(at + text.size())));
    }
    return values;
}
}  // namespace

TEST(FullPencilNet, GridHasZeroWidthBordersAndCornersOnlyInside)
{
    SGroove groove;
    FullPencilNet net;
    // The weave comes first because the grid takes its size from the fibre counts: fibres are the
    // lines between quads, so 3 X fibres give 4 columns, of which 0 and 3 are borders.
    net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
    LiveWorkUnit unit;
    net.BuildQuadGrid(unit);
    const std::int32_t nX = net.weave.xFibres.count, nY = net.weave.yFibres.count;
    ASSERT_EQ(net.columns, nX + 1);
    ASSERT_EQ(net.rows, nY + 1);
    EXPECT_EQ(net.grid.size(), static_cast<std::size_t>((nX + 1) * (nY + 1)));
    bool anyLive = false;
    for (std::int32_t i = 0; i < net.rows; ++i)
        for (std::int32_t j = 0; j < net.columns; ++j) {
            SCOPED_TRACE(testing::Message() << "column " << j << " row " << i);
            const PencilQuadSuper& q = net.GridQuad(j, i);
            const bool border = i == 0 || j == 0 || i == net.rows - 1 || j == net.columns - 1;
            if (border) {
                EXPECT_EQ(q.kind, 3);
            }
            // Kind 2 is a live quad and kind 3 an inert one. Without a live quad somewhere, a grid
            // that marked everything inert would pass the border checks.
            anyLive = anyLive || q.kind == 2;
            // Outer columns have no extent in X and outer rows none in Y, so a quad at a corner of
            // the grid is a single point.
            if (j == 0 || j == net.columns - 1) {
                EXPECT_EQ(q.xRange.first, q.xRange.second);
            }
            if (i == 0 || i == net.rows - 1) {
                EXPECT_EQ(q.yRange.first, q.yRange.second);
            }
            // An upper right corner is where X fibre j meets Y fibre i. With 3 X fibres, columns 0
            // to 2 have a fibre on their right and column 3 has none; the left and bottom borders
            // do have this corner.
            EXPECT_EQ(q.corners[PencilQuad::kUpperRight] != nullptr, j < nX && i < nY);
            EXPECT_EQ(q.Super(), &q);
            EXPECT_EQ(q.Serial(), -1);
        }
    EXPECT_TRUE(anyLive);
}

// Every fibre wholly covered makes every quad inert; one fibre covered by
// two touching intervals makes the quads on both sides of its segment live.
TEST(FullPencilNet, QuadIsInertOnlyWhenEverySideLiesInOneInterval)
{
    for (const bool touching : {false, true}) {
        SCOPED_TRACE(touching);
        SGroove groove;
        FullPencilNet net;
        net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
        // Overwrites the computed coverage with one interval far longer than the model, which
        // spans -10 to 60. This has to happen between BuildWeave and BuildQuadGrid, since the grid
        // judges its quads by the intervals it finds.
        for (CFibreSet* set : {&net.weave.xFibres, &net.weave.yFibres})
            for (std::int32_t k = 0; k < set->count; ++k) {
                FibreIntervalList& fibre = set->Fibre(k);
                fibre.clear();
                fibre.push_back(SFibreInterval{-1e6f, 1e6f, {}, {}});
            }
        const std::int32_t j = 2, i = 2;
        // The split lies halfway between Y fibres 1 and 2, which is inside row 2. The two
        // intervals leave no gap, yet the side of the quad there no longer lies in a single
        // interval.
        if (touching) {
            const float split =
                (net.weave.yFibres.Position(i - 1) + net.weave.yFibres.Position(i)) / 2;
            FibreIntervalList& fibre = net.weave.xFibres.Fibre(j);
            fibre.clear();
            fibre.push_back(SFibreInterval{-1e6f, split, {}, {}});
            fibre.push_back(SFibreInterval{split, 1e6f, {}, {}});
        }
        LiveWorkUnit unit;
        net.BuildQuadGrid(unit);
        for (std::int32_t r = 0; r < net.rows; ++r)
            for (std::int32_t c = 0; c < net.columns; ++c) {
                // X fibre 2 is the right side of column 2 and the left side of column 3, so the
                // quads (2, 2) and (3, 2) turn live and the rest stay inert.
                const bool live = touching && r == i && (c == j || c == j + 1);
                EXPECT_EQ(net.GridQuad(c, r).kind, live ? 2 : 3) << c << ", " << r;
            }
    }
}

TEST(FullPencilNet, PoolStartsABlockAtThe1025thNodeAndHandsFreedNodesOutFirst)
{
    FullPencilNet net;
    std::vector<CSCutLB*> nodes;
    // Fills the first block to its last node, so that the next allocation has to open a second
    // one.
    for (std::size_t k = 0; k < FullPencilNet::kPoolBlock; ++k)
        nodes.push_back(net.AllocateNode());
    EXPECT_EQ(net.NodeBlocks(), 1u);
    nodes.push_back(net.AllocateNode());
    EXPECT_EQ(net.NodeBlocks(), 2u);
    // Sorting brings equal addresses next to each other, so one adjacent_find shows whether a node
    // was handed out twice.
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(std::adjacent_find(nodes.begin(), nodes.end()), nodes.end());
    // The free list works last in, first out: node 7 goes in before node 3, so node 3 comes out
    // first.
    net.ReleaseNode(nodes[7]);
    net.ReleaseNode(nodes[3]);
    EXPECT_EQ(net.AllocateNode(), nodes[3]);
    EXPECT_EQ(net.AllocateNode(), nodes[7]);
    // Two nodes were released and two reissued, which leaves the count at one block plus one.
    // Crossings are counted in blocks of their own, and none has been opened.
    EXPECT_EQ(net.NodesHandedOut(), FullPencilNet::kPoolBlock + 1);
    EXPECT_EQ(net.CrossingBlocks(), 0u);
}

TEST(FullPencilNet, VGrooveGivesOneChainAlongTheValley)
{
    SGroove groove;
    SPencilLimits limits;
    FullPencilNet net;
    net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
    LiveWorkUnit unit;
    // The bi-tangent test and the step test come from the same owner and limits as the weave. A
    // false result would mean the build did not complete.
    EXPECT_TRUE(net.Build(groove.owner.BiTangentTest(limits), groove.owner.StepTest(limits), unit));
    ASSERT_EQ(net.chains.size(), 1u);
    const PencilChain& chain = net.chains.front();
    EXPECT_GT(chain.size(), 2u);
    // Both start values lie far outside the boundary, so the first item replaces them. The
    // boundary runs from 5 to 45 in X, and the chain may stop at most 5 short of either end.
    float xLow = 1e9f, xHigh = -1e9f;
    for (const PencilChainItem& item : chain) {
        EXPECT_LE(std::abs(item.nodeA->tip.y), limits.minimum);
        EXPECT_NEAR(item.nodeA->tip.z, kGrooveTip, limits.tolerance);
        // Without overthickness an item carries just its nodes; the crossing record appears in the
        // overthickness test below.
        EXPECT_EQ(item.crossing, nullptr);
        xLow = std::min(xLow, item.nodeA->tip.x);
        xHigh = std::max(xHigh, item.nodeA->tip.x);
    }
    // From one end of the boundary to the other.
    EXPECT_LT(xLow, 10);
    EXPECT_GT(xHigh, 40);
    EXPECT_EQ(net.CrossingsHandedOut(), 0u);
    EXPECT_EQ(net.CrossingBlocks(), 0u);
}

TEST(FullPencilNet, VGrooveWithOverthicknessRecordsItsCrossings)
{
    SGroove groove(0.1);
    SPencilLimits limits;
    FullPencilNet net;
    // The overthickness given here has to match the one the groove's owner was built with. The
    // last argument is a real spacing in place of the -1 of the plain tests.
    net.BuildWeave(17.5f, 0, groove.owner, 0.1, limits.minimum);
    LiveWorkUnit unit;
    net.Build(groove.owner.BiTangentTest(limits), groove.owner.StepTest(limits), unit);
    EXPECT_GT(net.CrossingsHandedOut(), 0u);
    ASSERT_EQ(net.chains.size(), 1u);
    for (const PencilChainItem& item : net.chains.front()) {
        // Asserted rather than expected, because the loop below reads through the pointer.
        ASSERT_NE(item.crossing, nullptr);
        // Both locations, offset back to the plan's cutter, sit in the valley.
        for (const CSCutL* at : {&item.crossing->first, &item.crossing->second}) {
            EXPECT_LE(std::abs(at->position.y), 2 * limits.minimum);
            EXPECT_NEAR(at->position.z, kGrooveTip, 3 * limits.minimum);
        }
    }
}

TEST(FullPencilNet, PocketGivesOneClosedChainWhileRowsAreKilledBehindTheScan)
{
    // The capture is installed for this thread ahead of the build, as the checks further down read
    // the scan's order from its messages.
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SPencilBoundary boundary(2, 2, 38, 28);
    CMeshPencilOwner owner(PocketFacets(0, 0, 40, 30, 10, 20), boundary, 3, 3, 0, -10);
    SPencilLimits limits;
    limits.cell = 2;
    FullPencilNet net;
    net.BuildWeave(4, 0, owner, 0, -1);
    LiveWorkUnit unit;
    net.Build(owner.BiTangentTest(limits), owner.StepTest(limits), unit);
    ASSERT_EQ(net.chains.size(), 1u);
    const PencilChain& chain = net.chains.front();
    // Equal ids at both ends mark a closed chain: it came back to where it began.
    EXPECT_EQ(chain.startId, chain.endId);
    // Every item lies where the ball touches the floor at its own radius
    // from the nearest wall: on the outline shrunk by 3.
    const std::vector<Cxyz<float>> inner = RoundedOutline(3, 3, 37, 27, 4.5f, 8, 0);
    for (const PencilChainItem& item : chain) {
        const Cxyz<float>& p = item.nodeA->tip;
        // Finds the plan distance to the nearest edge of the outline. Z is set to 0 on both sides,
        // the modulo joins the last point to the first, and the root is taken because the helper
        // returns a square.
        double nearest = 1e9;
        for (std::size_t k = 0; k < inner.size(); ++k) {
            const Cxyz<float>& a = inner[k];
            const Cxyz<float>& b = inner[(k + 1) % inner.size()];
            nearest = std::min(nearest, std::sqrt(SegmentDistanceSquared(
                                            {p.x, p.y, 0}, {a.x, a.y, 0}, {b.x, b.y, 0})));
        }
        EXPECT_LT(nearest, 0.1) << p.x << ", " << p.y;
        EXPECT_NEAR(p.z, 0, limits.tolerance);
    }

    const std::vector<std::string> lines = log.window.Texts();
    // The scan runs along the longer side of the grid, so its row numbers are column numbers when
    // there are at least as many columns as rows. The liveRows index below makes the same choice;
    // if the two differed, kill counts would be checked against the wrong quads.
    const std::int32_t d = std::max(net.columns, net.rows);
    ASSERT_GE(d, 8);
    std::vector<bool> liveRows(static_cast<std::size_t>(d), false);
    for (std::int32_t r = 0; r < net.rows; ++r)
        for (std::int32_t c = 0; c < net.columns; ++c)
            if (net.GridQuad(c, r).kind == 2)
                liveRows[static_cast<std::size_t>(net.columns >= net.rows ? c : r)] = true;
    std::vector<std::int32_t> killed;
    for (const std::string& line : lines) {
        const std::size_t at = line.find("Kill row ");
        if (at == std::string::npos)
            continue;
        std::int32_t row = 0, cscs = -1, pquads = -1;
        // All three numbers must be read, so a change to the wording of the message fails here
        // instead of leaving the list of killed rows empty.
        ASSERT_EQ(std::sscanf(line.c_str() + at, "Kill row %d   cscs: %d pquads: %d", &row, &cscs,
                              &pquads),
                  3)
            << line;
        killed.push_back(row);
        // Row 0 is a border of inert quads, so killing it frees nothing. A row with a live quad
        // must give up both crossings and sub-quads, while an inner row without one is not judged.
        if (row == 0) {
            EXPECT_EQ(cscs, 0);
            EXPECT_EQ(pquads, 0);
        } else if (liveRows[static_cast<std::size_t>(row)]) {
            EXPECT_GT(cscs, 0) << line;
            EXPECT_GT(pquads, 0) << line;
        }
    }
    // The last two rows of each group of eight are kept, and the final five rows are left out of
    // the check. With d = 12, rows 0 to 5 must have been killed and row 6 must not.
    for (std::int32_t row = 0; row + 5 < d; ++row) {
        const bool protectedRow = row % 8 == 6 || row % 8 == 7;
        EXPECT_EQ(std::count(killed.begin(), killed.end(), row) > 0, !protectedRow) << row;
    }
    // A row that is never killed in the scan has nothing to bring back, so the kept rows may not
    // turn up here either.
    for (const std::int32_t row : LoggedValues(lines, "**** unkill ")) {
        EXPECT_NE(row % 8, 6);
        EXPECT_NE(row % 8, 7);
    }
    EXPECT_EQ(LoggedValues(lines, "scan row ").front(), 0);
    // After the finish every live quad is killed and holds no sub-quads.
    for (const PencilQuadSuper& q : net.grid) {
        // Inert quads were never refined and need no kill; both sorts must end up empty.
        EXPECT_TRUE(q.IsInert() || q.killed);
        EXPECT_TRUE(q.subQuads.empty());
        EXPECT_TRUE(q.chains.empty());
    }
}

TEST(FullPencilNet, BuildRefusesSpacingsLostInSinglePrecisionOrNotAboveZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        float at;
        double minimum;
    } const cases[] = {{1e7f, 0.02}, {0, 0}, {0, -1}, {0, nan}, {0, inf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at << " spacing " << c.minimum);
        SPencilBoundary boundary(c.at, c.at, c.at + 50, c.at + 50);
        CMeshPencilOwner owner(FlatFacets(c.at - 10, c.at + 60, 0), boundary, 3, 3, 0, -10);
        SPencilLimits limits;
        FullPencilNet net;
        net.BuildWeave(17.5f, 0, owner, 0, -1);
        const SampleSpacingTest bi = owner.BiTangentTest(limits);
        SampleSpacingTest step = owner.StepTest(limits);
        // Just the step test gets the bad spacing; the bi-tangent test stays valid, so the refusal
        // must come from looking at this one.
        step.minimumSpacing = c.minimum;
        LiveWorkUnit unit;
        EXPECT_THAT(FailureText([&] { net.Build(bi, step, unit); }),
                    testing::HasSubstr("Generic algorithm failure."));
        // The refusal comes before any work: no grid has been laid out and no cutter dropped,
        // though the weave already exists.
        EXPECT_TRUE(net.grid.empty());
        EXPECT_EQ(net.dropCount, 0u);
    }
}

TEST(FullPencilNet, BuildReportsItsStagesAndUnwindsWhenCancelled)
{
    SGroove groove;
    SPencilLimits limits;
    // Lives outside the block because the count of the complete first run sets the stopping point
    // of the second. Both runs must do the same work, or the stop would land in another stage.
    int checks = 0;
    {
        SProgressProbe probe;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit root(&probe, &timing);
        FullPencilNet net;
        net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
        net.Build(groove.owner.BiTangentTest(limits), groove.owner.StepTest(limits), root);
        std::size_t at = 0;
        for (const std::int32_t stage : {20, 40, 90}) {
            // Each search starts where the last one ended, so 20, 40 and 90 must appear in that
            // order, with other values allowed in between.
            const auto found =
                std::find(probe.published.begin() + at, probe.published.end(), stage);
            ASSERT_NE(found, probe.published.end()) << stage;
            at = static_cast<std::size_t>(found - probe.published.begin());
        }
        checks = probe.checks;
    }
    SProgressProbe probe;
    probe.stopAt = checks - 3;  // inside the row scan: the pairing checks nothing
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit root(&probe, &timing);
    FullPencilNet net;
    net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
    EXPECT_THROW(net.Build(groove.owner.BiTangentTest(limits), groove.owner.StepTest(limits), root),
                 CPlanTerminationException);
    // Cancelling does not roll back: the grid laid out before the row scan is still there after
    // the exception.
    EXPECT_FALSE(net.grid.empty());
}

// Killing hands nodes back for reuse; none that a chain or a surviving edge
// list still names may be among them.
TEST(FullPencilNet, NoFreedNodeIsStillReferenced)
{
    SPencilBoundary boundary(2, 2, 38, 28);
    CMeshPencilOwner owner(PocketFacets(0, 0, 40, 30, 10, 20), boundary, 3, 3, 0, -10);
    SPencilLimits limits;
    limits.cell = 2;
    FullPencilNet net;
    net.BuildWeave(4, 0, owner, 0, -1);
    LiveWorkUnit unit;
    net.Build(owner.BiTangentTest(limits), owner.StepTest(limits), unit);
    std::set<const CSCutLB*> freed;
    // Free nodes are linked through their own next pointers, so this walk collects each node
    // waiting for reuse.
    for (const CSCutLB* node = net.freeNodes; node != nullptr; node = node->next)
        freed.insert(node);
    // If nothing had been freed, no reference could clash and the checks below would prove
    // nothing.
    ASSERT_FALSE(freed.empty());
    std::size_t referenced = 0;
    const auto check = [&](const CSCutLB* node) {
        // Null is a normal value here: grid quads in the last row or column, for instance, have no
        // upper right corner.
        if (node == nullptr)
            return;
        ++referenced;
        EXPECT_EQ(freed.count(node), 0u);
    };
    for (const PencilChain& chain : net.chains) {
        for (const PencilChainItem& item : chain) {
            check(item.nodeA);
            check(item.nodeB);
        }
        check(chain.startCorner);
        check(chain.endCorner);
    }
    for (const PencilQuadSuper& q : net.grid) {
        for (const CSCutLB* corner : q.corners)
            check(corner);
        // An edge list can also hold entries that are not samples, so IsSample is asked before
        // Sample is read.
        for (const PencilEdgeList* list : {&q.rightList, &q.topList})
            if (!list->Empty())
                for (const PencilEdgeNode* n = list->First(); n != nullptr; n = n->next)
                    if (n->IsSample())
                        check(n->Sample());
    }
    EXPECT_GT(referenced, 100u);
}

namespace {
// The surface z = 2 sin(x / 3) cos(y / 4) over [x0, x1]^2 in steps of 0.5:
// contacts that turn everywhere, on facets of every slope.
PencilMesh WavyFacets(float x0, float x1)
{
    PencilMesh mesh(1);
    const auto at = [](float x, float y) {
        return Cxyz<float>{x, y, static_cast<float>(2 * std::sin(x / 3.0) * std::cos(y / 4.0))};
    };
    // Steps of 0.5 are exact in binary, so neighbouring quads compute identical shared corners and
    // the loop ends without an extra strip. From -5 to 45 this makes 100 by 100 quads.
    for (float x = x0; x < x1; x += 0.5f)
        for (float y = x0; y < x1; y += 0.5f)
            AddQuad(mesh[0], at(x, y), at(x + 0.5f, y), at(x + 0.5f, y + 0.5f), at(x, y + 0.5f));
    return mesh;
}

// The same tip and contact to the bit, the net's keep mark aside.
bool SameNode(const CSCutLB& a, const CSCutLB& b)
{
    // Works on copies, so clearing the mark does not change the nodes being compared.
    SCutterContact ca = a.contact, cb = b.contact;
    ca.code &= ~kPencilKeepMark;
    cb.code &= ~kPencilKeepMark;
    // Compares bits and not values, so even 0 and -0 count as different.
    return std::memcmp(&a.tip, &b.tip, sizeof a.tip) == 0 && std::memcmp(&ca, &cb, sizeof ca) == 0;
}

// The node the drop from the base gives at the node's own place.
CSCutLB BaseDrop(IPencilNetOwner& owner, const CSCutLB& node)
{
    EvaBoxSet& surfaces = owner.PencilSurfaces();
    // A local node, so these reference drops take nothing from the net's pool.
    CSCutLB base;
    surfaces.DropCutterToNode(base, node.tip.x, node.tip.y, surfaces.baseZ,
                              owner.PencilDropCutter(), owner.PencilOverthicknessIsZero());
    return base;
}
}  // namespace

// A drop started from the floor its neighbours set ends where the drop from
// the base does, to the bit: beside a node, beside nodes out of reach, and
// beside a node whose contact stands above the model (a floor above the
// answer, which the drop from the base then makes).
TEST(FullPencilNet, DropFromTheNeighboursFloorIsTheDropFromTheBase)
{
    SPencilBoundary boundary(2, 2, 38, 28);
    CMeshPencilOwner owner(PocketFacets(0, 0, 40, 30, 10, 20), boundary, 3, 3, 0, -10);
    FullPencilNet net;
    net.BuildWeave(4, 0, owner, 0, -1);
    const CCutter& cutter = owner.PencilDropCutter();
    const double baseZ = owner.PencilSurfaces().baseZ;
    std::int32_t floored = 0;
    // The samples reach past the walls at 0 and 40, so drops outside the pocket are covered too.
    for (float x = -1; x < 41; x += 0.37f)
        for (float y = 1; y < 29; y += 2.3f) {
            CSCutLB* near = net.DropNode(net, x, y);
            CSCutLB* far = net.DropNode(net, x + 40, y);
            // The raise is made on a copy; the net's own node keeps its true height for the other
            // two cases.
            CSCutLB raised = *near;
            raised.tip.z += 2;
            // The new place is about 0.13 from the near node and about 40 from the far one,
            // against a cutter radius of 3.
            const float px = x + 0.11f, py = y + 0.07f;
            if (PencilDropFloor(cutter, px, py, {near}, baseZ) > baseZ)
                ++floored;
            for (const std::initializer_list<const CSCutLB*> around :
                 {std::initializer_list<const CSCutLB*>{near},
                  std::initializer_list<const CSCutLB*>{far, nullptr},
                  std::initializer_list<const CSCutLB*>{far, &raised}}) {
                // The three neighbour lists are the near node alone, the far node with a null
                // entry, and the far node with the raised copy.
                const CSCutLB* node = net.DropNode(net, px, py, around);
                const CSCutLB base = BaseDrop(owner, *node);
                EXPECT_TRUE(SameNode(*node, base)) << "at " << px << ", " << py;
                // Only the near node's list has one entry. Its floor must not stand above the
                // answer, whereas the raised copy may push the floor too high.
                if (around.size() == 1) {
                    EXPECT_LE(PencilDropFloor(cutter, px, py, around, baseZ), node->tip.z);
                }
            }
            EXPECT_EQ(PencilDropFloor(cutter, px, py, {far}, baseZ), baseZ);
        }
    // The loops visit 114 by 13 places, 1482 in all. More than 500 must really start above the
    // base, or the shortcut would hardly have been tried.
    EXPECT_GT(floored, 500);
}

// Every node of a built net, on floors and walls, on a surface that turns
// everywhere and with the cutter grown by an overthickness, is the drop
// from the base at its place.
TEST(FullPencilNet, EveryNodeOfABuiltNetIsTheDropFromTheBase)
{
    struct SCase
    {
        const char* name;
        PencilMesh mesh;
        float boundary[4];
        double radius, corner, overthickness;
    };
    const SCase cases[] = {
        {"pocket, ball", PocketFacets(0, 0, 40, 30, 10, 20), {2, 2, 38, 28}, 3, 3, 0},
        {"pocket, bull nose", PocketFacets(0, 0, 40, 30, 10, 20), {2, 2, 38, 28}, 3, 1, 0},
        {"waves, ball", WavyFacets(-5, 45), {2, 2, 38, 38}, 2, 2, 0},
        {"groove, ball with overthickness", VGrooveFacets(-10, 60, 30), {5, -9, 45, 11}, 5, 5, 0.5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPencilBoundary boundary(c.boundary[0], c.boundary[1], c.boundary[2], c.boundary[3]);
        CMeshPencilOwner owner(c.mesh, boundary, c.radius, c.corner, c.overthickness, -10);
        SPencilLimits limits;
        limits.cell = 2;
        FullPencilNet net;
        net.BuildWeave(4, 0, owner, c.overthickness, -1);
        LiveWorkUnit unit;
        net.Build(owner.BiTangentTest(limits), owner.StepTest(limits), unit);
        // Mismatches are counted and judged once per case, since a net holds many nodes and one
        // message for each would bury the result.
        std::size_t nodes = 0, differ = 0;
        const auto check = [&](const CSCutLB* list) {
            for (const CSCutLB* node = list; node != nullptr; node = node->next) {
                ++nodes;
                differ += SameNode(*node, BaseDrop(owner, *node)) ? 0 : 1;
            }
        };
        // Nodes hang on separate lists, one of the net and one of each grid quad; both have to be
        // walked to reach them all.
        check(net.ownedNodes);
        for (const PencilQuadSuper& q : net.grid)
            check(q.ownedNodes);
        EXPECT_GT(nodes, 300u);
        EXPECT_EQ(differ, 0u);
    }
}

// With fewer than three scan rows the scan itself chains and kills nothing.
TEST(FullPencilNet, ScanOfFewerThanThreeRowsLeavesChainingToTheFinish)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SGroove groove;
    SPencilLimits limits;
    FullPencilNet net;
    net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
    // Cutting the counts after the weave is built and before the grid leaves a 2 by 2 grid, in
    // which each quad is a border and so inert.
    net.weave.xFibres.count = 1;
    net.weave.yFibres.count = 1;
    LiveWorkUnit unit;
    net.BuildQuadGrid(unit);
    ASSERT_EQ(std::max(net.columns, net.rows), 2);
    EXPECT_TRUE(
        net.ScanRows(groove.owner.BiTangentTest(limits), groove.owner.StepTest(limits), unit));
    const std::vector<std::string> lines = log.window.Texts();
    // Both rows are still scanned in order and the scan reports success; just the chain and kill
    // messages are absent.
    EXPECT_EQ(LoggedValues(lines, "scan row "), (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(LoggedValues(lines, "chain row ").empty());
    EXPECT_TRUE(LoggedValues(lines, "Kill row ").empty());
}

namespace {
bool SameRecords(const PencilCrossingVector& a, const PencilCrossingVector& b)
{
    // The form with four iterators also fails on different lengths. Links and nodes are compared
    // by address, so both lists must come from the same net.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PencilCrossingRecord& x, const PencilCrossingRecord& y) {
                          return x.low == y.low && x.high == y.high && x.link == y.link &&
                                 x.side == y.side && x.far == y.far;
                      });
}

bool SameVectors(const PencilCrossingVectors& a, const PencilCrossingVectors& b)
{
    return SameRecords(a.bottom, b.bottom) && SameRecords(a.right, b.right) &&
           SameRecords(a.top, b.top) && SameRecords(a.left, b.left);
}

// The pocket of the closed-chain test, with and without overthickness (whose
// crossings carry records).
struct SSidesCase
{
    const char* name;
    double overthickness;
};
}  // namespace

// The chains read a quad's crossings only on the sides its last scan found
// open ones on: once every row is scanned, no leaf holds an open crossing
// elsewhere, and the chains come out as those that read every side.
TEST(FullPencilNet, ChainsReadOnlyTheSidesTheScanFoundCrossingsOn)
{
    for (const SSidesCase& c : {SSidesCase{"plain", 0}, SSidesCase{"overthickness", 0.3}}) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        CScopedThreadDatabase scope(&log.database);
        SPencilBoundary boundary(2, 2, 38, 28);
        CMeshPencilOwner owner(PocketFacets(0, 0, 40, 30, 10, 20), boundary, 3, 3, c.overthickness,
                               -10);
        SPencilLimits limits;
        limits.cell = 2;
        const SampleSpacingTest bi = owner.BiTangentTest(limits);
        const SampleSpacingTest step = owner.StepTest(limits);

        FullPencilNet scanned;
        scanned.BuildWeave(4, 0, owner, c.overthickness, c.overthickness > 0 ? 0.05 : -1);
        LiveWorkUnit unit;
        scanned.BuildQuadGrid(unit);
        ASSERT_TRUE(scanned.SampleGridEdges(bi, unit));
        // The stages of the build are run by hand here, without chaining or killing, so that the
        // open crossings are still there to compare.
        for (PencilQuadSuper& q : scanned.grid)
            QueueQuad(&q, q);
        // A pass can end with work still queued, so whole passes repeat until no grid quad has
        // anything pending.
        for (bool pending = true; pending;) {
            for (PencilQuadSuper& q : scanned.grid)
                q.Scan(bi, step, unit);
            pending = std::any_of(scanned.grid.begin(), scanned.grid.end(),
                                  [](const PencilQuadSuper& q) { return !q.pendingStack.empty(); });
        }
        std::size_t leaves = 0, sidesLeftOut = 0;
        const auto compare = [&](PencilQuad& leaf) {
            ++leaves;
            // The low four bits flag one side each. A value of 0101 in binary has two sides
            // flagged and adds 2 to the sides left out.
            sidesLeftOut += 4 - static_cast<std::size_t>(std::popcount(
                                    static_cast<unsigned>(leaf.crossingSides & 0x0F)));
            PencilCrossingVectors kept, every;
            // With true the collection keeps to the flagged sides, with false it reads all four.
            // Any open crossing on an unflagged side shows up as a difference.
            leaf.CollectCrossings(kept, -1, true);
            leaf.CollectCrossings(every, -1, false);
            EXPECT_TRUE(SameVectors(kept, every)) << "quad " << leaf.Serial();
            leaf.CollectExitCrossings(kept, true);
            leaf.CollectExitCrossings(every, false);
            EXPECT_TRUE(SameVectors(kept, every)) << "quad " << leaf.Serial();
        };
        for (PencilQuadSuper& q : scanned.grid) {
            if (q.IsInert())
                continue;
            // Leaves are found in two places: among the sub-quads, and as the grid quad itself
            // when it was not divided.
            for (PencilQuad& quad : q.subQuads)
                if (quad.IsLeaf())
                    compare(quad);
            if (q.IsLeaf())
                compare(q);
        }
        EXPECT_GT(leaves, 100u);
        // On average more than one side per leaf must be skipped; otherwise the flags would save
        // next to nothing.
        EXPECT_GT(sidesLeftOut, leaves);

        // The whole build, against one whose chains read every side.
        FullPencilNet kept, every;
        kept.BuildWeave(4, 0, owner, c.overthickness, c.overthickness > 0 ? 0.05 : -1);
        every.BuildWeave(4, 0, owner, c.overthickness, c.overthickness > 0 ? 0.05 : -1);
        // Has to be set before Build, which does the chaining.
        every.crossingsReopened = true;
        kept.Build(bi, step, unit);
        every.Build(bi, step, unit);
        // The loops below stop at the end of the first net's lists alone, so the sizes must be
        // equal before both are walked together.
        ASSERT_EQ(kept.chains.size(), every.chains.size());
        ASSERT_FALSE(kept.chains.empty());
        for (auto a = kept.chains.begin(), b = every.chains.begin(); a != kept.chains.end();
             ++a, ++b) {
            ASSERT_EQ(a->size(), b->size());
            for (auto i = a->begin(), j = b->begin(); i != a->end(); ++i, ++j) {
                // The two nets allocate their own nodes, so addresses cannot match; positions are
                // compared instead, exactly and without a tolerance.
                const Cxyz<float> p = i->Position(0, false), q = j->Position(0, false);
                EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z);
            }
        }
    }
}
