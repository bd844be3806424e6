#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"

namespace {
SOrderPass Line(float x0, float y0, float x1, float y1)
{
    return {{{x0, y0, 0}, {x1, y1, 0}}};
}

SOrderPass Square(float x0, float y0, float size)
{
    return {{{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}}, true};
}
}  // namespace

TEST(FragOrderer, HigherLevelsComeFirst)
{
    // The low frag lies at the start point, the high ones far away: the low
    // one waits until every higher level is cut.
    SOrderFixture f;
    const CEntityKey low = f.FragsOf({Line(0, 0, 10, 0)}, 0, 0.0)[0];
    const CEntityKey high = f.FragsOf({Line(90, 0, 100, 0)}, 0, 10.0)[0];
    const CEntityKey middle = f.FragsOf({Line(50, 0, 60, 0)}, 0, 5.0)[0];
    f.settings.PassesKind = 2;
    f.settings.LinkOrderingType = 1;
    f.settings.LinkByZLevel = true;
    const auto orderer = f.Order({low, high, middle});
    EXPECT_EQ(KeysOf(orderer->OutputFrags()), (std::vector<CEntityKey>{high, middle, low}));
    EXPECT_EQ(orderer->ForbiddenCount(), 0u);
}

TEST(FragOrderer, OverGroupFragsComeFirst)
{
    // Two groups of one toolpath each, the second after the first: the
    // second group's frag waits for every frag of the first although it is
    // nearer, also once the first toolpath has only one frag left.
    const std::vector<std::vector<SOrderPass>> firstPasses = {
        {Line(90, 0, 100, 0)}, {Line(60, 0, 70, 0), Line(90, 0, 100, 0)}};
    for (const std::vector<SOrderPass>& passes : firstPasses) {
        SCOPED_TRACE(passes.size());
        SOrderFixture f;
        const std::vector<CEntityKey> first = f.FragsOf(passes);
        const CEntityKey second = f.FragsOf({Line(0, 0, 10, 0)})[0];
        f.Adjacency({}, {{0}, {1}}, {{0, 1}});
        f.settings.PassesKind = 1;
        f.settings.LinkOrderingType = 1;
        std::vector<CEntityKey> all = first;
        all.push_back(second);
        const auto orderer = f.Order(all);
        EXPECT_EQ(KeysOf(orderer->OutputFrags()), all);
        EXPECT_EQ(orderer->ForbiddenCount(), 0u);
    }
}

TEST(FragOrderer, EveryEarlierGroupIsCutBeforeALaterOne)
{
    // Three groups along their links, the first and last of two toolpaths,
    // each group nearer the start than the one before: the groups are cut
    // in their order, each toolpath of a group waiting for every frag of
    // every earlier group, whichever of the earlier toolpaths is used up
    // first; also with an over-level range that holds them all.
    for (const bool range : {false, true}) {
        SCOPED_TRACE(range);
        SOrderFixture f;
        std::vector<CEntityKey> frags;
        for (const float x : {90.0f, 60.0f, 30.0f, 0.0f})
            frags.push_back(f.FragsOf({Line(x, 0, x + 10, 0)})[0]);
        frags.push_back(f.FragsOf({Line(0, 5, 10, 5)})[0]);
        f.Adjacency({}, {{0, 1}, {2}, {3, 4}}, {{0, 1}, {1, 2}});
        f.settings.PassesKind = 1;
        f.settings.LinkOrderingType = 1;
        f.settings.LinkORLimitRangeOverLevel = range;
        f.settings.LinkOROverLevelOverlap = 1000;
        const auto orderer = f.Order({frags[3], frags[4], frags[2], frags[1], frags[0]});
        EXPECT_EQ(KeysOf(orderer->OutputFrags()),
                  (std::vector<CEntityKey>{frags[1], frags[0], frags[2], frags[3], frags[4]}));
        EXPECT_EQ(orderer->ForbiddenCount(), 0u);
    }
}

TEST(FragOrderer, WholeLevelBeforeNextFinishesAToolpathFirst)
{
    // T2 follows T1. With the whole level first, T1's far frag is cut
    // before T2's frag beside the first one; the prerequisite maps stay
    // empty.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        SOrderFixture f;
        const std::vector<CEntityKey> t1 = f.FragsOf({Line(0, 0, 10, 0), Line(80, 0, 90, 0)});
        const std::vector<CEntityKey> t2 = f.FragsOf({Line(10, 1, 0, 1)});
        f.Adjacency({{1, 0}});
        f.settings.PassesKind = 1;
        f.settings.LinkOrderingType = 1;
        f.settings.LinkHeadNorthwards = true;
        f.settings.LinkORWholeLevelBeforeNext = whole;
        f.settings.LinkORLimitRangeSameLevel = true;  // no same-level neighbours
        const auto orderer = f.Order({t1[0], t1[1], t2[0]});
        if (whole) {
            EXPECT_TRUE(orderer->Prerequisites(t2[0]).IsEmpty());
        } else {
            EXPECT_EQ(KeysOf(orderer->Prerequisites(t2[0])), t1);
        }
        // Either way T2's frag waits for both of T1.
        EXPECT_EQ(KeysOf(orderer->OutputFrags()), (std::vector<CEntityKey>{t1[0], t1[1], t2[0]}));
    }
}

TEST(FragOrderer, AdjacentLevelRangeLimitsPrerequisites)
{
    // T2's frag overlaps only T1's first frag within 2: with the range
    // limit only that one is its prerequisite.
    SOrderFixture f;
    const std::vector<CEntityKey> t1 = f.FragsOf({Line(0, 0, 10, 0), Line(0, 50, 10, 50)});
    const std::vector<CEntityKey> t2 = f.FragsOf({Line(0, 1, 10, 1)});
    f.Adjacency({{1, 0}});
    f.settings.PassesKind = 1;
    f.settings.LinkOrderingType = 1;
    f.settings.LinkHeadNorthwards = true;
    f.settings.LinkORLimitRangeAdjacentLevel = true;
    f.settings.LinkORAdjacentLevelOverlap = 2;
    EntityList list(false);
    for (const CEntityKey key : {t1[0], t1[1], t2[0]})
        list.Add(key);
    LiveWorkUnit unit;
    FragOrderer orderer(f.settings, f.database, {0, 0, 0}, f.adjacency.get(), list, unit);
    EXPECT_EQ(KeysOf(orderer.Prerequisites(t2[0])), (std::vector<CEntityKey>{t1[0]}));
}

TEST(FragOrderer, WaterlineSurfaceRampTrimsEitherWayRound)
{
    // Two closed levels 2 apart, ramped at 45 degrees: 2 along each loop,
    // whether the ordering goes down or up.
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down);
        SOrderFixture f;
        const CEntityKey upper = f.FragsOf({Square(0, 0, 10)}, 0, 5.0)[0];
        const CEntityKey lower = f.FragsOf({Square(0, 0, 10)}, 0, 3.0)[0];
        f.Adjacency({{1, 0}, {0, 1}});
        f.settings.PassesKind = 0;
        f.settings.LinkOrderingType = 0;
        f.settings.LinkHeadNorthwards = true;
        f.settings.LinkMaxStayOnSurface = 1;
        f.settings.SurfaceRampStyleIs1 = true;
        f.settings.SurfaceRampCosAngle = std::cos(M_PI / 4);
        f.settings.SurfaceRampTanAngle = 1;
        const auto orderer = f.Order(down ? std::vector<CEntityKey>{upper, lower}
                                          : std::vector<CEntityKey>{lower, upper});
        const OrderedFragEntry& ramp = orderer->Sequence()[1];
        ASSERT_EQ(ramp.kind, 3);
        EXPECT_NE(ramp.trimmedPrevious, kNoEntity);
        EXPECT_NE(ramp.trimmedPrevious, ramp.previous);
        EXPECT_NE(ramp.trimmedNext, kNoEntity);
        EXPECT_NE(ramp.trimmedNext, ramp.next);
        CFragQueriesHolder piece(f.database, ramp.trimmedNext, Quaternion{0, 0, 0, 1}, 0);
        EXPECT_NEAR(piece->GetFragLength(), 2, 1e-5);
    }
}

TEST(FragOrderer, PocketOrderingCutsInnerLoopsFirst)
{
    // An outer loop (pass kind 30) around an inner one: when the toolpath
    // has only those kinds, the outer waits for the inner although it lies
    // at the start point.
    struct Case
    {
        const char* name;
        std::int32_t innerKind;
        bool innerFirst;
    };
    const Case cases[] = {
        {"kinds 30 and 31", 31, true},
        {"another kind beside 30", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        SOrderPass outer = Square(0, 0, 20);
        outer.kind = 30;
        SOrderPass inner = Square(5, 5, 10);
        inner.kind = c.innerKind;
        const std::vector<CEntityKey> frags =
            f.FragsOf({outer, inner}, kTypeTessToolpathAreaClear, 0.0);
        f.Adjacency({});
        f.settings.PassesKind = 2;
        f.settings.LinkOrderingType = 2;
        f.settings.LinkHeadNorthwards = true;
        const auto orderer = f.Order(frags);
        const std::vector<CEntityKey> out = KeysOf(orderer->OutputFrags());
        ASSERT_EQ(out.size(), 2u);
        // Written keys are re-started copies: tell them by their loops.
        const auto facts = f.Read(out[0]);
        EXPECT_EQ(facts.entry.x > 1, c.innerFirst);
        EXPECT_EQ(orderer->ForbiddenCount(), 0u);
    }
}
