#include "Machining/FragOrder/FragOrderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Machining/FragOrder/FragOrderFixture.h"
#include "Support/FailureText.h"

namespace {
SOrderPass Line(float x0, float y0, float x1, float y1, float z = 0)
{
    return {{{x0, y0, z}, {x1, y1, z}}};
}

SOrderPass Square(float x0, float y0, float size, float z = 0)
{
    return {{{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}}, true};
}

// Three toolpaths of two frags, T2 following T1 and T3 following T2; the
// second frag of T2 is a closed square away from the lines.
struct SThreeToolpaths : SOrderFixture
{
    SThreeToolpaths()
    {
        a = FragsOf({Line(0, 0, 10, 0), Line(0, 10, 10, 10)});
        b = FragsOf({Line(10, 1, 0, 1), Square(20, 0, 10)});
        c = FragsOf({Line(0, 2, 10, 2), Line(0, 12, 10, 12)});
        Adjacency({{1, 0}, {2, 1}});
        settings.PassesKind = 1;
        settings.LinkOrderingType = 1;
        settings.LinkHeadNorthwards = true;
    }
    std::vector<CEntityKey> All() const { return {a[0], a[1], b[0], b[1], c[0], c[1]}; }

    std::vector<CEntityKey> a, b, c;
};
}  // namespace

TEST(FragOrderer, AdjacentOrderingNorthwardsFollowsPrerequisitesAndNearness)
{
    SThreeToolpaths f;
    const auto orderer = f.Order(f.All());
    const std::vector<CEntityKey> out = KeysOf(orderer->OutputFrags());
    ASSERT_EQ(out.size(), 6u);
    // a1 nearest the start; from its exit b1 is nearest but waits for a2;
    // from b1's exit c1 is nearest but waits for the square.
    EXPECT_EQ(out[0], f.a[0]);
    EXPECT_EQ(out[1], f.a[1]);
    EXPECT_EQ(out[2], f.b[0]);
    EXPECT_NE(out[3], f.b[1]);  // the square, re-started
    EXPECT_EQ(out[4], f.c[0]);
    EXPECT_EQ(out[5], f.c[1]);
    EXPECT_EQ(KindsOf(orderer->Sequence()), (std::vector<std::int32_t>{2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(orderer->Sequence().back(), OrderedFragEntry{});
}

TEST(FragOrderer, ClosedFragRestartsAtPointNearestPreviousExit)
{
    SThreeToolpaths f;
    const auto orderer = f.Order(f.All());
    const CEntityKey restarted = orderer->OutputFrags().Elements()[3];
    const auto facts = f.Read(restarted);
    EXPECT_TRUE(facts.closed);
    EXPECT_EQ(facts.toolpath, f.toolpaths[1]);
    // b1 ends at (0, 1); the square's nearest point to it is (20, 1).
    EXPECT_NEAR(facts.entry.x, 20, 1e-9);
    EXPECT_NEAR(facts.entry.y, 1, 1e-5);
    EXPECT_NEAR(facts.exit.x, facts.entry.x, 1e-9);
    EXPECT_NEAR(facts.exit.y, facts.entry.y, 1e-9);
}

TEST(FragOrderer, EntryDistancesFollowThePointAskedFrom)
{
    // Closed squares along X: a closed frag is entered where it comes
    // nearest, so the order by entry distance turns with the point, and
    // comes back when the point does.
    SThreeToolpaths f;
    const std::vector<CEntityKey> squares =
        f.FragsOf({Square(0, 0, 2), Square(10, 0, 2), Square(20, 0, 2)});
    const auto orderer = f.Order(squares);
    EntityList list(false);
    for (const CEntityKey square : squares)
        list.Add(square);
    struct Case
    {
        Cxyz<double> point;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{-1, 1, 0}, {0, 1, 2}},   {{25, 1, 0}, {2, 1, 0}},   {{-1, 1, 0}, {0, 1, 2}},
        {{12.5, 1, 0}, {1, 2, 0}}, {{12.5, 1, 0}, {1, 2, 0}}, {{-1, 1, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x);
        EntityList sorted(false);
        orderer->SortByEntryDistance(c.point, list, sorted);
        std::vector<CEntityKey> expected;
        for (const int i : c.order)
            expected.push_back(squares[static_cast<std::size_t>(i)]);
        EXPECT_EQ(KeysOf(sorted), expected);
    }
}

TEST(FragOrderer, SimpleOrderingTakesInputOrder)
{
    struct Case
    {
        const char* name;
        bool northwards;
        std::vector<int> input;  // indices into the six frags
        std::vector<int> output;
    };
    const Case cases[] = {
        {"southwards reverses", false, {0, 1, 2, 4}, {4, 2, 1, 0}},
        {"northwards keeps", true, {0, 1, 2, 4}, {0, 1, 2, 4}},
        {"a key twice is written once", false, {4, 0, 4, 2}, {2, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SThreeToolpaths f;
        f.settings.LinkOrderingType = 0;
        f.settings.LinkHeadNorthwards = c.northwards;
        // Open frags only, so nothing is re-started.
        const std::vector<CEntityKey> open = {f.a[0], f.a[1], f.b[0], f.b[0], f.c[0], f.c[1]};
        std::vector<CEntityKey> input, expected;
        for (const int i : c.input)
            input.push_back(open[static_cast<std::size_t>(i)]);
        for (const int i : c.output)
            expected.push_back(open[static_cast<std::size_t>(i)]);
        const auto orderer = f.Order(input);
        EXPECT_EQ(KeysOf(orderer->OutputFrags()), expected);
        EXPECT_EQ(orderer->Sequence().size(), expected.size() + 1);
        EXPECT_TRUE(orderer->SouthmostFrags().IsEmpty());
    }
}

TEST(FragOrderer, EmptyGroupGivesOnlyTheEndEntry)
{
    for (const std::int32_t ordering : {0, 1, 2}) {
        SCOPED_TRACE(ordering);
        SThreeToolpaths f;
        f.settings.LinkOrderingType = ordering;
        const auto orderer = f.Order({});
        EXPECT_TRUE(orderer->OutputFrags().IsEmpty());
        EXPECT_EQ(orderer->Sequence(), (std::vector<OrderedFragEntry>{OrderedFragEntry{}}));
    }
}

TEST(FragOrderer, PrerequisiteMapsFollowTheHeading)
{
    for (const bool northwards : {true, false}) {
        SCOPED_TRACE(northwards);
        SThreeToolpaths f;
        f.settings.LinkHeadNorthwards = northwards;
        EntityList list(false);
        for (const CEntityKey key : f.All())
            list.Add(key);
        LiveWorkUnit unit;
        FragOrderer orderer(f.settings, f.database, {0, 0, 0}, f.adjacency.get(), list, unit);
        // Heading north, T1 comes first and T2 waits for it; heading south the
        // other way round.
        const std::vector<CEntityKey> t1 = {f.a[0], f.a[1]};
        const std::vector<CEntityKey> t3 = {f.c[0], f.c[1]};
        EXPECT_EQ(KeysOf(orderer.Prerequisites(f.b[0])), northwards ? t1 : t3);
        EXPECT_EQ(KeysOf(orderer.Dependants(f.b[0])), northwards ? t3 : t1);
        EXPECT_EQ(KeysOf(orderer.SouthmostFrags()), t1);
    }
}

TEST(FragOrderer, HeadingSouthOrdersTheLastToolpathFirst)
{
    SThreeToolpaths f;
    f.settings.LinkHeadNorthwards = false;
    const auto orderer = f.Order({f.a[0], f.a[1], f.b[0], f.c[0], f.c[1]}, {0, 12, 0});
    const std::vector<CEntityKey> out = KeysOf(orderer->OutputFrags());
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], f.c[1]);
    EXPECT_EQ(out[1], f.c[0]);
    EXPECT_EQ(out[2], f.b[0]);
    EXPECT_EQ(orderer->ForbiddenCount(), 0u);
}

TEST(FragOrderer, OutputFilterLimitsPassAndCountsRejected)
{
    struct Case
    {
        const char* name;
        double minLength;
        std::vector<int> written;  // indices into the three frags
        std::uint64_t rejected;
    };
    // Lengths 10, 4 and 10 along one toolpath.
    const Case cases[] = {
        {"length equal to the limit passes", 4, {0, 1, 2}, 0},
        {"shorter is rejected", 4.5, {0, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        const std::vector<CEntityKey> frags =
            f.FragsOf({Line(0, 0, 10, 0), Line(10, 1, 6, 1), Line(0, 1, 10, 1)});
        f.settings.LinkOrderingType = 0;
        f.settings.LinkHeadNorthwards = true;
        f.settings.LinkRFDiscardShortPass = true;
        f.settings.LinkRFMinPassLength = c.minLength;
        const auto orderer = f.Order(frags);
        std::vector<CEntityKey> expected;
        for (const int i : c.written)
            expected.push_back(frags[static_cast<std::size_t>(i)]);
        EXPECT_EQ(KeysOf(orderer->OutputFrags()), expected);
        EXPECT_EQ(orderer->RejectedCount(), c.rejected);
        EXPECT_EQ(orderer->Sequence().size(), expected.size() + 1);
    }
}

TEST(FragOrderer, RejectedFragLeavesThePositionWhereItWas)
{
    // From the first frag's exit (10, 0) the short frag is nearest and
    // rejected; the next search still measures from (10, 0), where the frag
    // entered at (10, -3) is nearer than the one at (10, 3.2), which would
    // win from the short frag's exit (10, 0.9).
    SOrderFixture f;
    const std::vector<CEntityKey> frags =
        f.FragsOf({Line(0, 0, 10, 0), Line(10, 0.2f, 10, 0.9f), Line(10, 3.2f, 20, 3.2f),
                   Line(10, -3, 20, -3)});
    f.settings.PassesKind = 1;
    f.settings.LinkOrderingType = 1;
    f.settings.LinkRFDiscardShortPass = true;
    f.settings.LinkRFMinPassLength = 1;
    const auto orderer = f.Order(frags);
    EXPECT_EQ(KeysOf(orderer->OutputFrags()),
              (std::vector<CEntityKey>{frags[0], frags[3], frags[2]}));
    EXPECT_EQ(orderer->RejectedCount(), 1u);
}

TEST(FragOrderer, SmallProfileFilterSkipsPassesWithoutDiameter)
{
    // Frags of toolpaths that keep no profile diameter pass the filter
    // rather than failing the run.
    SOrderFixture f;
    const std::vector<CEntityKey> frags = f.FragsOf({Line(0, 0, 10, 0), Line(0, 1, 10, 1)});
    f.settings.LinkOrderingType = 0;
    f.settings.LinkRFDiscardSmallProfile = true;
    f.settings.LinkRFMinProfileDiameter = 5;
    const auto orderer = f.Order(frags);
    EXPECT_EQ(orderer->OutputFrags().Size(), 2u);
    EXPECT_EQ(orderer->RejectedCount(), 0u);
}

TEST(FragOrderer, SmallProfileFilterComparesAreaDiameters)
{
    struct Case
    {
        const char* name;
        double diameter;
        bool written;
    };
    const Case cases[] = {{"equal passes", 5, true}, {"smaller is rejected", 4.9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SOrderFixture f;
        const CEntityKey toolpath = f.Toolpath({Square(0, 0, 5)}, kTypeTessToolpathAreaClear, 0.0);
        {
            CEntityHolderW<CTessToolpathAreaClear> area;
            area.Attach(&f.database, toolpath);
            area->diameter = c.diameter;
        }
        f.settings.LinkOrderingType = 0;
        f.settings.LinkRFDiscardSmallProfile = true;
        f.settings.LinkRFMinProfileDiameter = 5;
        const auto orderer = f.Order({f.Frag(toolpath, 0)});
        EXPECT_EQ(orderer->OutputFrags().Size(), c.written ? 1u : 0u);
    }
}

TEST(FragOrderer, TooManyStepsRaiseGenericFailure)
{
    SOrderFixture f;
    const std::vector<CEntityKey> frags = f.FragsOf({Line(0, 0, 10, 0)});
    f.settings.LinkOrderingType = 0;
    const auto orderer = f.Order(frags);
    EXPECT_EQ(FailureText([&] { orderer->SelectNext(); }).rfind("Generic algorithm failure.", 0),
              0u);
}

TEST(FragOrderer, ForbiddenFragIsWrittenLoggedAndCounted)
{
    // Two toolpaths each following the other: every frag waits for one of
    // the other toolpath, so none is free. The order still ends.
    SOrderFixture f;
    const std::vector<CEntityKey> a = f.FragsOf({Line(0, 0, 10, 0)});
    const std::vector<CEntityKey> b = f.FragsOf({Line(0, 1, 10, 1)});
    f.Adjacency({{1, 0}, {0, 1}});
    f.settings.PassesKind = 1;
    f.settings.LinkOrderingType = 1;
    f.settings.LinkHeadNorthwards = true;
    const auto orderer = f.Order({a[0], b[0]});
    EXPECT_EQ(orderer->OutputFrags().Size(), 2u);
    EXPECT_EQ(orderer->ForbiddenCount(), 1u);
    const std::vector<std::string> lines = f.window.Texts();
    const auto has = [&](const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Output forbidden frag!!"));
    EXPECT_TRUE(has("Unusedprereq exists!!"));
    EXPECT_TRUE(has("0 0 0"));  // the forbidden frag's entry point
    EXPECT_TRUE(has("1 passes were linked before passes that should precede them"));
}

TEST(FragOrderer, PrerequisiteStackBringsTheOrderBackToTheBlockedFrag)
{
    // c waits for b1 and b2 of two toolpaths, e for b2 alone. After b1, c is
    // the only candidate and is blocked: b2 replaces it. From b2's exit e
    // is nearest, but the stack holds the candidates to c and its
    // prerequisites until c is written.
    struct Case
    {
        bool stack;
        std::vector<int> order;  // b1, b2, c, e
    };
    for (const Case& c : {Case{true, {0, 1, 2, 3}}, Case{false, {0, 1, 3, 2}}}) {
        SCOPED_TRACE(c.stack);
        SOrderFixture f;
        const std::vector<CEntityKey> frags = {
            f.FragsOf({Line(0, 5, 10, 5)})[0], f.FragsOf({Line(30, 5, 40, 5)})[0],
            f.FragsOf({Line(12, 5, 13, 5)})[0], f.FragsOf({Line(41, 5, 42, 5)})[0]};
        f.Adjacency({{2, 0}, {2, 1}, {3, 1}});
        f.settings.PassesKind = 1;
        f.settings.LinkOrderingType = 1;
        f.settings.LinkHeadNorthwards = true;
        f.settings.LinkORUsePrerequisiteStack = c.stack;
        const auto orderer = f.Order(frags);
        std::vector<CEntityKey> expected;
        for (const int i : c.order)
            expected.push_back(frags[static_cast<std::size_t>(i)]);
        EXPECT_EQ(KeysOf(orderer->OutputFrags()), expected);
        EXPECT_EQ(orderer->ForbiddenCount(), 0u);
    }
}
