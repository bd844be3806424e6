/*
 * Feeds part of a frag into a recording range and checks which points arrive, in what order and
 * with which tags. The tag packs two numbers into one: the vertex times the number of frags, plus
 * the frag's index. Evaluator holders live in inner blocks, so that a test can then try to erase
 * the toolpath and learn whether anything still holds it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Database/EntityStore.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/RecordingRange.h"
#include "Machining/Toolpath/ToolpathFixture.h"
#include "Display/FragRangeVisit.h"

namespace {
// Each point's x equals its index, so a position such as 1.5 is easily placed: on the segment that
// ends at vertex 2.
const std::vector<Cxyz<float>> kLine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};

struct SRangeFixture
{
    SRangeFixture(bool reversed = false)
    {
        toolpath = f.AddToolpath(kLine, {{0, 1, 2, 3, 4}});
        frag = f.AddWholePassFrag(toolpath, 0, reversed);
    }
    EvaluatorHolder<EvaToolpathFrag> Frag()
    {
        return EvaluatorHolder<EvaToolpathFrag>(f.Database(), frag, IdentityOrientation(), 0);
    }
    // Nobody holds the toolpath: it can be erased.
    bool Released()
    {
        const CEntityKey key = toolpath;
        return f.Database().GetEntityStore().EraseEntities({&key, 1});
    }

    SToolpathFixture f;
    CEntityKey toolpath = kNoEntity;
    CEntityKey frag = kNoEntity;
};
}  // namespace

TEST(VisitFragRange, FeedsThePartBetweenThePositionsTaggedByFragAndVertex)
{
    SRangeFixture r;
    const FragPosition from{2, {1.5, 0, 0}, FragPosition::kInterior};
    const FragPosition to{4, {3.5, 0, 0}, FragPosition::kInterior};
    CRecordingRange range({1, 0, 0});
    {
        EvaluatorHolder<EvaToolpathFrag> frag = r.Frag();
        // Frag 1 of a collection of 3.
        VisitFragRange(*frag.Get(), range, from, to, 3, 1);
    }
    // Each point is tagged with the vertex its segment ends at, and the start with that of the
    // segment it lies on: 2 * 3 + 1 = 7 for 1.5 and 2, 3 * 3 + 1 = 10 for 3, 4 * 3 + 1 = 13 for
    // 3.5.
    const std::vector<std::pair<Cxyz<float>, std::int32_t>> expected = {
        {{1.5, 0, 0}, 7}, {{2, 0, 0}, 7}, {{3, 0, 0}, 10}, {{3.5, 0, 0}, 13}};
    EXPECT_EQ(range.fed, expected);
    for (const auto& [point, tag] : range.fed) {
        // The remainder gives back the frag's index; the quotient would be the vertex.
        EXPECT_EQ(tag % 3, 1);
        (void)point;
    }
    // The range measures along x, the direction it was made with, so its limits are the x values
    // of the two cut ends.
    EXPECT_EQ(range.min, 1.5f);
    EXPECT_EQ(range.max, 3.5f);
    EXPECT_TRUE(r.Released());
}

// On a reversed frag the range starts at the higher vertex. With one frag and index 0 the tag is
// simply the vertex, so it falls from 4 to 2.
TEST(VisitFragRange, BackwardsFragWalksItsRangeBackwards)
{
    SRangeFixture r(true);
    const FragPosition from{4, {3.5, 0, 0}, FragPosition::kInterior};
    const FragPosition to{2, {1.5, 0, 0}, FragPosition::kInterior};
    CRecordingRange range({1, 0, 0});
    {
        EvaluatorHolder<EvaToolpathFrag> frag = r.Frag();
        VisitFragRange(*frag.Get(), range, from, to, 1, 0);
    }
    ASSERT_FALSE(range.fed.empty());
    EXPECT_EQ(range.fed.front().first, (Cxyz<float>{3.5, 0, 0}));
    EXPECT_EQ(range.fed.back().first, (Cxyz<float>{1.5, 0, 0}));
    EXPECT_EQ(range.fed.front().second, 4);
    EXPECT_EQ(range.fed.back().second, 2);
}

TEST(VisitFragRange, ReleasesTheToolpathWhenTheVisitFails)
{
    SRangeFixture r;
    CRecordingRange range({1, 0, 0});
    range.throwAt = 2;
    {
        EvaluatorHolder<EvaToolpathFrag> frag = r.Frag();
        EXPECT_THROW(VisitFragRange(*frag.Get(), range, {1, {0, 0, 0}, FragPosition::kStart},
                                    {4, {4, 0, 0}, FragPosition::kEnd}, 1, 0),
                     std::runtime_error);
    }
    // The point that throws is recorded first, so two points show that the visit stopped there and
    // fed no more.
    EXPECT_EQ(range.fed.size(), 2u);
    EXPECT_TRUE(r.Released());
}
