#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Support/LogCapture.h"

namespace {
using ItemKey = std::tuple<const CSCutLB*, const CSCutLB*, bool, const PencilCrossing*>;

std::vector<ItemKey> Items(const PencilChain& chain)
{
    std::vector<ItemKey> items;
    for (const PencilChainItem& item : chain)
        items.emplace_back(item.nodeA, item.nodeB, item.swapped, item.crossing);
    return items;
}

// Refines every live quad until no work is left, without killing anything.
void ScanAll(FullPencilNet& net, const SampleSpacingTest& bi, const SampleSpacingTest& step)
{
    LiveWorkUnit unit;
    net.BuildQuadGrid(unit);
    net.SampleGridEdges(bi, unit);
    for (PencilQuadSuper& q : net.grid)
        QueueQuad(&q, q);
    for (bool work = true; work;) {
        work = false;
        for (PencilQuadSuper& q : net.grid)
            if (!q.pendingStack.empty()) {
                q.Scan(bi, step, unit);
                work = true;
            }
    }
}

// The same, then chained: the chains stay in their top-level quads.
void ScanAndChain(FullPencilNet& net, const SampleSpacingTest& bi, const SampleSpacingTest& step)
{
    ScanAll(net, bi, step);
    for (PencilQuadSuper& q : net.grid)
        q.Chain(step);
}

struct SGroove
{
    SGroove() : boundary(5, -9, 45, 11), owner(VGrooveFacets(-10, 60, 30), boundary, 5, 5, 0, -10)
    {
        net.BuildWeave(17.5f, 0, owner, 0, -1);
    }
    SPencilBoundary boundary;
    CMeshPencilOwner owner;
    SPencilLimits limits;
    FullPencilNet net;
};

// Keys of crafted pair records: fresh nodes of the net.
struct SCrafted
{
    explicit SCrafted(FullPencilNet& n) : net(n) {}
    PencilChain& Add(PencilQuadSuper& q, std::vector<std::pair<CSCutLB*, CSCutLB*>> items,
                     bool open)
    {
        PencilChain& chain = q.chains.emplace_back();
        chain.owner = &q;
        for (const auto& [a, b] : items)
            chain.push_back({a, b, false, nullptr});
        chain.openEnd = open;
        chain.startKind = 1;
        chain.endKind = open ? 2 : 1;
        return chain;
    }
    CSCutLB* Node() { return net.AllocateNode(); }
    FullPencilNet& net;
};
}  // namespace

TEST(PencilChain, ReversingTwiceRestoresItemsOrderAndEnds)
{
    SGroove groove;
    ScanAndChain(groove.net, groove.owner.BiTangentTest(groove.limits),
                 groove.owner.StepTest(groove.limits));
    std::size_t reversed = 0;
    for (PencilQuadSuper& q : groove.net.grid)
        for (PencilChain& chain : q.chains) {
            const PencilChain before(chain);
            chain.Reverse();
            if (chain.size() > 1) {
                EXPECT_NE(Items(chain), Items(before));
            }
            EXPECT_EQ(chain.startId, before.endId);
            EXPECT_EQ(chain.endKind, before.startKind);
            chain.Reverse();
            EXPECT_EQ(Items(chain), Items(before));
            EXPECT_EQ(std::tie(chain.startId, chain.endId, chain.startKind, chain.endKind,
                               chain.startCorner, chain.endCorner, chain.openEnd,
                               chain.lastInsideId),
                      std::tie(before.startId, before.endId, before.startKind, before.endKind,
                               before.startCorner, before.endCorner, before.openEnd,
                               before.lastInsideId));
            ++reversed;
        }
    EXPECT_GT(reversed, 0u);
}

// Chains leave their top-level quad into a live one with an open end and
// the last quad inside, into an inert one with a closed end of kind 0.
TEST(PencilChain, EndsAtTopLevelBordersTellWhereTheyLeft)
{
    SGroove groove;
    ScanAndChain(groove.net, groove.owner.BiTangentTest(groove.limits),
                 groove.owner.StepTest(groove.limits));
    std::size_t open = 0, inert = 0;
    for (PencilQuadSuper& q : groove.net.grid)
        for (const PencilChain& chain : q.chains) {
            EXPECT_EQ(chain.owner, &q);
            if (chain.openEnd) {
                ++open;
                EXPECT_GE(chain.lastInsideId, 0);
            } else if (chain.endKind == 0) {
                ++inert;
                EXPECT_FALSE(chain.openEnd);
            }
        }
    EXPECT_GT(open, 0u);
    EXPECT_EQ(inert, 2u);  // the valley leaves the boundary at both ends
}

TEST(PencilChain, UnchainThenChainRebuildsTheSameChains)
{
    SGroove groove;
    const SampleSpacingTest step = groove.owner.StepTest(groove.limits);
    ScanAndChain(groove.net, groove.owner.BiTangentTest(groove.limits), step);
    std::vector<std::vector<ItemKey>> first, second;
    for (PencilQuadSuper& q : groove.net.grid)
        for (const PencilChain& chain : q.chains)
            first.push_back(Items(chain));
    ASSERT_FALSE(first.empty());
    for (PencilQuadSuper& q : groove.net.grid)
        q.Unchain();
    for (PencilQuadSuper& q : groove.net.grid) {
        EXPECT_TRUE(q.chains.empty());
        EXPECT_FALSE(q.chained);
        q.Chain(step);
    }
    for (PencilQuadSuper& q : groove.net.grid)
        for (const PencilChain& chain : q.chains)
            second.push_back(Items(chain));
    EXPECT_EQ(second, first);
}

// What a chain's step reads of a quad it enters: the first side, below,
// right, above, left, with open crossings, as the full collection has it,
// and nothing of the others; the collection itself changes no link.
TEST(PencilChain, ExitCrossingsAreTheFirstSideWithOpenOnes)
{
    using Key = std::tuple<PencilEdgeNode*, PencilEdgeNode*, PencilEdgeNode*, bool, PencilQuad*>;
    const auto keys = [](const PencilCrossingVector& v) {
        std::vector<Key> out;
        for (const PencilCrossingRecord& r : v)
            out.emplace_back(r.low, r.high, r.link, r.side, r.far);
        return out;
    };
    const auto sides = [&](const PencilCrossingVectors& v) {
        return std::vector<std::vector<Key>>{keys(v.bottom), keys(v.right), keys(v.top),
                                             keys(v.left)};
    };
    struct SCase
    {
        const char* name;
        PencilMesh mesh;
        float big;
        double overthickness;
    };
    const SCase cases[] = {{"groove", VGrooveFacets(-10, 60, 30), 17.5f, 0},
                           {"groove with overthickness", VGrooveFacets(-10, 60, 30), 17.5f, 0.1},
                           {"pocket", PocketFacets(0, 0, 40, 30, 10, 60), 60, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPencilBoundary boundary(-5, -9, 45, 31);
        CMeshPencilOwner owner(c.mesh, boundary, 3, 3, c.overthickness, -10);
        SPencilLimits limits;
        FullPencilNet net;
        net.BuildWeave(c.big, 0, owner, c.overthickness, c.overthickness > 0 ? limits.minimum : -1);
        ScanAll(net, owner.BiTangentTest(limits), owner.StepTest(limits));
        std::size_t exits = 0, later = 0;
        PencilCrossingVectors full, exit;
        const auto check = [&](PencilQuad& quad) {
            if (!quad.IsLeaf())
                return;
            quad.CollectCrossings(full, -1);
            quad.CollectExitCrossings(exit);
            std::vector<std::vector<Key>> expected = sides(full);
            auto first = std::find_if(expected.begin(), expected.end(),
                                      [](const std::vector<Key>& v) { return !v.empty(); });
            if (first != expected.end()) {
                ++exits;
                later += first != expected.begin();
                for (auto it = std::next(first); it != expected.end(); ++it)
                    it->clear();
            }
            EXPECT_EQ(sides(exit), expected);
            PencilCrossingVectors again;
            quad.CollectCrossings(again, -1);
            EXPECT_EQ(sides(again), sides(full));
        };
        for (PencilQuadSuper& q : net.grid) {
            check(q);
            for (PencilQuad& quad : q.subQuads)
                check(quad);
        }
        EXPECT_GT(exits, 0u);
        EXPECT_GT(later, 0u);  // some quads leave by a side after the first
    }
}

// A pocket inside one top-level quad (a big cell of about 42 from 0): the
// chain goes round and stops back in its start quad, having used two of its
// crossings.
TEST(PencilChain, ChainBackAtItsStartQuadIsClosed)
{
    SPencilBoundary boundary(-5, -5, 5, 5);
    CMeshPencilOwner owner(PocketFacets(0, 0, 40, 30, 10, 60), boundary, 3, 3, 0, -10);
    SPencilLimits limits;
    FullPencilNet net;
    net.BuildWeave(60, 0, owner, 0, -1);
    ScanAndChain(net, owner.BiTangentTest(limits), owner.StepTest(limits));
    std::size_t chains = 0;
    for (const PencilQuadSuper& q : net.grid) {
        if (!(q.xRange.first <= 0 && q.xRange.second >= 40 && q.yRange.first <= 0 &&
              q.yRange.second >= 30))
            continue;
        for (const PencilChain& chain : q.chains) {
            ++chains;
            EXPECT_EQ(chain.startId, chain.endId);
            EXPECT_FALSE(chain.openEnd);
            EXPECT_TRUE(chain.returnedToStart);
            EXPECT_GT(chain.size(), 20u);
        }
    }
    EXPECT_EQ(chains, 1u);
}

TEST(FullPencilNet, PairsJoinWithinRunsOfOneKeyAndLinksJoinAcrossIds)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SGroove groove;
    LiveWorkUnit unit;
    groove.net.BuildQuadGrid(unit);
    FullPencilNet& net = groove.net;
    SCrafted make(net);
    PencilQuadSuper& q = net.GridQuad(1, 1);
    CSCutLB *a = make.Node(), *b = make.Node(), *c = make.Node(), *d = make.Node();
    CSCutLB *e = make.Node(), *f = make.Node(), *g = make.Node(), *h = make.Node();
    // Two chains sharing the border crossing (c, d), one end alone at (e, f)
    // between them in the sorted order, and two more sharing (g, h).
    PencilChain& first = make.Add(q, {{a, b}, {c, d}}, true);
    PencilChain& partner = make.Add(q, {{e, e}, {d, c}}, true);
    partner.startKind = 1;
    partner.startId = 77;
    make.Add(q, {{a, a}, {e, f}}, true);
    make.Add(q, {{b, b}, {g, h}}, true);
    make.Add(q, {{c, c}, {h, g}}, true);
    // A link id that only one chain carries.
    PencilChain& lone = make.Add(q, {{a, c}, {b, d}, {e, f}}, false);
    lone.startKind = 2;
    lone.startId = 500;
    ASSERT_TRUE(net.PairChains());
    EXPECT_TRUE(q.chains.empty());
    ASSERT_EQ(net.chains.size(), 4u);
    const PencilChain& joined = net.chains.front();
    EXPECT_EQ(&joined, &first);
    EXPECT_EQ(Items(joined),
              (std::vector<ItemKey>{
                  {a, b, false, nullptr}, {c, d, false, nullptr}, {e, e, true, nullptr}}));
    EXPECT_EQ(joined.endId, 77);
    EXPECT_EQ(joined.endKind, 1);
    EXPECT_EQ(joined.lastInsideId, -1);
    const std::vector<std::string> lines = log.window.Texts();
    const auto has = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("PC Pairs 5"));
    EXPECT_TRUE(has("Unlinked BI-path across 2-cell, length 3"));
    std::size_t mismatches = 0;
    for (const std::string& line : lines)
        mismatches += line.find("Mismatch pair: ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(mismatches, 1u);
    // The pair after the lone end still joined: (g, h) is one chain.
    std::size_t withGh = 0;
    for (const PencilChain& chain : net.chains)
        for (const PencilChainItem& item : chain)
            withGh += (item.nodeA == g || item.nodeA == h) ? 1 : 0;
    EXPECT_EQ(withGh, 1u);
}

// Chains whose ends carry one link id become one; a path that comes back to
// its first chain is a loop and keeps it once.
TEST(FullPencilNet, LinkIdsJoinChainsIntoPathsAndLoops)
{
    SGroove groove;
    LiveWorkUnit unit;
    groove.net.BuildQuadGrid(unit);
    FullPencilNet& net = groove.net;
    SCrafted make(net);
    PencilQuadSuper& q = net.GridQuad(1, 1);
    std::vector<CSCutLB*> n;
    for (int k = 0; k < 8; ++k)
        n.push_back(make.Node());
    // A loop of two chains: 10 -> 11 and 11 -> 10 (the second stored reversed).
    PencilChain& x = make.Add(q, {{n[0], n[1]}, {n[2], n[3]}}, false);
    std::tie(x.startKind, x.startId, x.endKind, x.endId) = std::make_tuple(2, 10, 2, 11);
    PencilChain& y = make.Add(q, {{n[4], n[5]}, {n[6], n[7]}}, false);
    std::tie(y.startKind, y.startId, y.endKind, y.endId) = std::make_tuple(2, 10, 2, 11);
    ASSERT_TRUE(net.PairChains());
    ASSERT_EQ(net.chains.size(), 1u);
    const PencilChain& loop = net.chains.front();
    EXPECT_EQ(loop.size(), 4u);
    EXPECT_EQ(loop.startId, loop.endId);
}
