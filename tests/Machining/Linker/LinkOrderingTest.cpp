/*
 * Checks how CLinkOrdering groups frags into pockets, picks the nearest one next and turns round
 * runs of loops that go from the inside out. Each test lays out its frags, then calls Adjacency,
 * then Make, because Make hands over the adjacency pointer as it stands at that moment. Changes to
 * the settings and the grouping are likewise made before Make. The list of frags and the list of
 * links go together, with one link before each frag and one that closes the toolpath.
 */
#include "Machining/Linker/LinkOrdering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/FragOrder/FragOrderFixture.h"
#include "Machining/Toolpath/FragQueries.h"

namespace {
// The context points at the settings and the database of this same object, so a copy of the
// fixture would still refer to the original's.
struct SOrdering : SOrderFixture
{
    SOrdering()
    {
        context.settings = &settings;
        context.database = &database;
        grouping.enabled = true;
        grouping.offset = 2;
        grouping.resolution = 0.5;
        grouping.tolerance = 0.01;
    }

    // The adjacency stays owned by the fixture, so the ordering must not outlive it. The
    // coordinates are the start point from which the first frag is sought.
    CLinkOrdering Make(double x = 0, double y = 0)
    {
        return CLinkOrdering(context, adjacency.get(), grouping, x, y);
    }

    static EntityList List(const std::vector<CEntityKey>& keys)
    {
        EntityList list(false);
        for (const CEntityKey key : keys)
            list.Add(key);
        return list;
    }

    CEntityKey Line(Cxyz<float> a, Cxyz<float> b) { return FragsOf({{{a, b}}}).front(); }

    // Only the four corners are given and the flag closes the loop, so its length is four times
    // the size: a square of 10 is 40 long.
    CEntityKey Square(float x0, float y0, float size, float z = 0)
    {
        return FragsOf({{{{x0, y0, z},
                          {x0 + size, y0, z},
                          {x0 + size, y0 + size, z},
                          {x0, y0 + size, z}},
                         true}})
            .front();
    }

    SLinkerContext context;
    SPocketGrouping grouping;
};

TEST(LinkOrdering, ClustersBecomeGroupsAndTheNextIsNearestToTheLastEnd)
{
    SOrdering db;
    // A runs from the start to (10, 0); C lies nearer that end than B does,
    // though B comes first in the list.
    const CEntityKey a = db.Line({0, 0, 0}, {10, 0, 0});
    const CEntityKey b = db.Line({20, 40, 0}, {30, 40, 0});
    const CEntityKey c = db.Line({20, -20, 0}, {30, -20, 0});
    db.Adjacency({});
    CLinkOrdering ordering = db.Make();
    EntityList frags = SOrdering::List({a, b, c});
    LiveWorkUnit unit;
    const std::vector<SFragGroup> groups = ordering.GroupFragsIntoPockets(frags, unit);
    ASSERT_EQ(groups.size(), 3u);
    for (const SFragGroup& group : groups)
        EXPECT_EQ(group.frags.Size(), 1u);

    std::vector<OrderedFragEntry> links;
    // Reorders the list in place and fills the links. From A's end at (10, 0), C's start is about
    // 22.4 away and B's about 41.2, so C comes before B.
    ordering.OrderFrags(frags, links, unit);
    EXPECT_EQ(KeysOf(frags), (std::vector<CEntityKey>{a, c, b}));
    // One entry per frag and the closing one.
    ASSERT_EQ(links.size(), frags.Size() + 1);
    EXPECT_EQ(links.back().kind, 2);
}

TEST(LinkOrdering, ARingInsideARingIsAPocketOfItsOwn)
{
    // Rings 40 and 10 across, 15 apart: the outer ring's band has a hole,
    // an island of its pocket, and the inner ring's band lies in it. A ring
    // outlined as the area it encloses would swallow the inner one.
    SOrdering db;
    const CEntityKey outer = db.Square(0, 0, 40);
    const CEntityKey inner = db.Square(15, 15, 10);
    db.Adjacency({});
    CLinkOrdering ordering = db.Make();
    LiveWorkUnit unit;
    const std::vector<SFragGroup> groups =
        ordering.GroupFragsIntoPockets(SOrdering::List({outer, inner}), unit);
    ASSERT_EQ(groups.size(), 2u);
    std::vector<std::vector<CEntityKey>> keys;
    for (const SFragGroup& group : groups)
        keys.push_back(KeysOf(group.frags));
    // Sorting takes the order of the groups out of the check. The wanted list has the outer ring
    // first because it was created first and its key is expected to be the smaller.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::vector<CEntityKey>>{{outer}, {inner}}));
}

TEST(LinkOrdering, GroupingOffOrOneOutlineGivesOneGroupOfEveryFrag)
{
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        SOrdering db;
        db.grouping.enabled = enabled;
        const CEntityKey a = db.Line({0, 0, 0}, {10, 0, 0});
        // Only 1 from the first line, so with grouping on both share one outline and the result is
        // the same as with grouping off.
        const CEntityKey b = db.Line({0, 1, 0}, {10, 1, 0});
        db.Adjacency({});
        CLinkOrdering ordering = db.Make();
        LiveWorkUnit unit;
        const std::vector<SFragGroup> groups =
            ordering.GroupFragsIntoPockets(SOrdering::List({a, b}), unit);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(KeysOf(groups[0].frags), (std::vector<CEntityKey>{a, b}));
        // With grouping off, an empty list still gives one group, which holds nothing; with it on
        // there is no outline and so no group.
        EXPECT_TRUE(ordering.GroupFragsIntoPockets(SOrdering::List({}), unit).size() ==
                    (enabled ? 0u : 1u));
    }
}

TEST(LinkOrdering, AnInsideOutRunIsTurnedRoundAndItsLoopsReseamed)
{
    SOrdering db;
    db.settings.PassesKind = 3;
    db.settings.MachHorzAreaPassOutToIn = true;
    // Three loops ordered from the inside out, joined on the surface.
    const std::vector<CEntityKey> loops = {db.Square(20, 20, 10), db.Square(15, 15, 20),
                                           db.Square(10, 10, 30)};
    db.Adjacency({});
    CLinkOrdering ordering = db.Make();
    EntityList frags = SOrdering::List(loops);
    // Three loops need four links. Kind 1 on the two in the middle joins the loops into one run,
    // while the first and the last keep their default kind and bound it.
    std::vector<OrderedFragEntry> links(4);
    links[1].kind = links[2].kind = 1;
    const std::vector<SFragRun> runs = ordering.SplitOrderedRuns(frags, links);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(ordering.IsInsideOutRun(runs[0]));

    ordering.ReorderOutToIn(frags, links);
    ASSERT_EQ(frags.Size(), 3u);
    ASSERT_EQ(links.size(), 4u);
    std::vector<double> lengths;
    // Loops given a new seam may be other frags than the ones passed in, so they are known by
    // their lengths: sizes 30, 20 and 10 give 120, 80 and 40, the longest now first.
    for (const CEntityKey key : frags.Elements()) {
        CFragQueriesHolder frag(db.database, key, Quaternion{0, 0, 0, 1}, 0);
        EXPECT_TRUE(frag->GetFrag().closed);
        lengths.push_back(frag->GetFragLength());
    }
    EXPECT_EQ(lengths, (std::vector<double>{120, 80, 40}));
    EXPECT_EQ(KindsOf(links), (std::vector<std::int32_t>{2, 1, 1, 2}));

    // A run that starts with its longest loop keeps its order and its seams.
    EntityList outward = SOrdering::List({loops[2], loops[1], loops[0]});
    // A copy, because the call may rewrite the links it is given. Here the keys themselves can be
    // compared, since a run left alone keeps its very frags.
    std::vector<OrderedFragEntry> kept = links;
    ordering.ReorderOutToIn(outward, kept);
    EXPECT_EQ(KeysOf(outward), (std::vector<CEntityKey>{loops[2], loops[1], loops[0]}));
}
}  // namespace
