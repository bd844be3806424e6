#include "Machining/FragOrder/CycleOrderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"

namespace {
struct SHole
{
    float x, y, depth;
    float top = 0;
};

// One frag per hole: a drill line from the hole's top down by the depth.
std::vector<CEntityKey> Holes(SOrderFixture& f, const std::vector<SHole>& holes)
{
    std::vector<CEntityKey> frags;
    for (const SHole& h : holes)
        frags.push_back(f.FragsOf({{{{h.x, h.y, h.top}, {h.x, h.y, h.top - h.depth}}}})[0]);
    return frags;
}

EntityList ListOf(const std::vector<CEntityKey>& keys)
{
    EntityList list(false);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}
}  // namespace

TEST(CycleOrderer, NearestNeighbourTourFromTheStart)
{
    struct Case
    {
        const char* name;
        std::vector<SHole> holes;
        std::vector<int> tour;
    };
    const Case cases[] = {
        // From (0, 0): (1, 1), then (2, 2), (5, 0); from there (10, 0) and
        // (5, 5) are both 5 away and the earlier index wins.
        {"five holes", {{5, 0, 1}, {1, 1, 1}, {10, 0, 1}, {2, 2, 1}, {5, 5, 1}}, {1, 3, 0, 2, 4}},
        {"one hole", {{7, 7, 1}}, {0}},
        {"equal start distances take the first", {{0, 3, 1}, {3, 0, 1}}, {0, 1}},
        // The tour measures in 3D: the hole above is farther than the one
        // beside, so the two at one place are not neighbours in the tour.
        {"stacked holes apart in the tour are kept",
         {{0, 0, 1}, {1, 0, 1}, {0, 0, 1, 5}},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        const std::vector<CEntityKey> frags = Holes(f, c.holes);
        CycleOrderer orderer(f.database, 0, 0);
        EntityList out(false);
        EXPECT_TRUE(orderer.OrderCycles(ListOf(frags), out));
        std::vector<CEntityKey> expected;
        for (const int i : c.tour)
            expected.push_back(frags[static_cast<std::size_t>(i)]);
        EXPECT_EQ(KeysOf(out), expected);
    }
}

TEST(CycleOrderer, StackedHolesOfEqualDepthCollapseToTheLast)
{
    SOrderFixture f;
    const std::vector<CEntityKey> frags = Holes(f, {{3, 3, 2}, {3, 3, 2}, {3, 3, 2}, {9, 9, 1}});
    CycleOrderer orderer(f.database, 0, 0);
    EntityList out(false);
    EXPECT_TRUE(orderer.OrderCycles(ListOf(frags), out));
    EXPECT_EQ(KeysOf(out), (std::vector<CEntityKey>{frags[2], frags[3]}));
}

TEST(CycleOrderer, StackedHolesOfOtherDepthsFailWithTheirPlace)
{
    SOrderFixture f;
    // Within float spacing of each other: one tool position.
    const std::vector<CEntityKey> frags = Holes(f, {{4.5f, 2.25f, 1}, {4.50001f, 2.25f, 3}});
    CycleOrderer orderer(f.database, 0, 0);
    EntityList out(false);
    EXPECT_FALSE(orderer.OrderCycles(ListOf(frags), out));
    const std::vector<CCollectingLogWindow::SLine> lines = f.window.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("Attempting to drill holes at the same tool position with "
                                 "different depths (X=4.500000,Y=2.250000)"),
              std::string::npos);
}

TEST(CycleOrderer, HolesApartByMoreThanTheToleranceAreTwo)
{
    SOrderFixture f;
    const std::vector<CEntityKey> frags = Holes(f, {{4.5f, 2.25f, 1}, {4.501f, 2.25f, 3}});
    CycleOrderer orderer(f.database, 0, 0);
    EntityList out(false);
    EXPECT_TRUE(orderer.OrderCycles(ListOf(frags), out));
    EXPECT_EQ(out.Size(), 2u);
}
