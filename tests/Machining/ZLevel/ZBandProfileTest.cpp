/*
 * Checks a profile that collects the heights of flat and shallow facets inside a box and then
 * answers the lowest usable level at or above a given height. Facets have to be added before
 * FindLevel is asked, since each one can push the answer further up. Two modes share the same two
 * lists: normally Values holds single heights and Intervals holds height ranges, while in area
 * mode Values[i] is the area summed for Intervals[i]. The last test covers the numbers that the
 * constructor and FindLevel refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Machining/ZLevel/ZBandProfile.h"
#include "Support/FailureText.h"
#include "Support/FloatingPointTraps.h"

namespace {
// The box x, y in [0, 10], window (0, 20) from offset 0.
ZBandProfile HeightProfile(double margin, double slopeLimit = 0.5)
{
    return ZBandProfile({0, 10}, {0, 10}, {0, 20}, 0, margin, slopeLimit, false, false);
}

void AddFlat(ZBandProfile& profile, float z, float size = 1)
{
    profile.AddTriangle({1, 1, z}, {1 + size, 1, z}, {1, 1 + size, z});
}

TEST(ZBandProfile, WithoutFacetsTheRangeStartAnswers)
{
    const ZBandProfile profile = HeightProfile(0.5);
    // The margin widens the window 0 to 20 at both ends, and the widened ends act as heights to
    // keep clear of. 0 is exactly 0.5 from -0.5 and stands; 19.9 is 0.6 below 20.5 and stands;
    // 20.2 is only 0.3 below it and moves to 20.5 + 0.5 = 21.
    EXPECT_EQ(profile.Box().zmin, -0.5f);
    EXPECT_EQ(profile.Box().zmax, 20.5f);
    EXPECT_EQ(profile.FindLevel(0, 10), 0);
    EXPECT_EQ(profile.FindLevel(3, 10), 3);
    EXPECT_EQ(profile.FindLevel(19.9, 25), 19.9);
    EXPECT_EQ(profile.FindLevel(20.2, 25), 21);
}

TEST(ZBandProfile, LevelsKeepTheMarginFromFlatsAndIntervals)
{
    struct Case
    {
        const char* name;
        double low, high, level;
    };
    ZBandProfile profile = HeightProfile(0.5);
    AddFlat(profile, 5);
    // A shallow slope covering 8 to 9, a flat at 9.8 just above it.
    profile.AddTriangle({1, 1, 8}, {9, 1, 9}, {1, 9, 8});
    AddFlat(profile, 9.8f);
    // A start closer than the margin moves to the far side of the obstacle, and the new height is
    // tested again. 4.8 is 0.2 below the flat at 5 and becomes 5.5. 7.8 is 0.2 below the interval
    // 8 to 9 and becomes 9.5, which is 0.3 below the flat at 9.8 and so becomes 10.3.
    const Case cases[] = {
        {"below the flat's margin", 3, 10, 3},
        {"inside the flat's margin", 4.8, 10, 5.5},
        {"interval, then the flat above it", 7.8, 15, 10.3},
        {"clear of everything", 6, 15, 6},
        // 9.5, then 10.3 passes the top: the height of the range farthest
        // from the flat heights, its low end here.
        {"reaching the top", 9, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(profile.FindLevel(c.low, c.high), c.level, 1e-6);
    }
}

TEST(ZBandProfile, ReachingTheTopTakesTheWidestGap)
{
    ZBandProfile profile = HeightProfile(0.5);
    AddFlat(profile, 5);
    AddFlat(profile, 5.75f);
    // 4.8 moves to 5.5, then past 5.75 to 6.25, which is beyond the top of 6. The fallback is the
    // middle of the two flats, 5.375: it is 0.375 from both, while 4.8 is 0.2 and 6 is 0.25 from
    // the nearest.
    EXPECT_NEAR(profile.FindLevel(4.8, 6), (5 + 5.75) / 2, 1e-12);
}

TEST(ZBandProfile, AbsoluteWindowAndAnswersFromTheOffset)
{
    ZBandProfile profile({0, 10}, {0, 10}, {100, 120}, 100, 0.5, 0.5, false, true);
    // The window 100 to 120 is held relative to the offset of 100. FindLevel takes and returns
    // heights that include the offset: 104.8 is searched as 4.8, moves to 5.5 and comes back as
    // 105.5.
    EXPECT_EQ(profile.Window().low, 0);
    EXPECT_EQ(profile.Window().high, 20);
    // Facet heights come relative to the offset, like the window.
    AddFlat(profile, 5);
    EXPECT_NEAR(profile.FindLevel(104.8, 110), 105.5, 1e-12);
}

TEST(ZBandProfile, WallsAddOnlyVerticesAndHorizontalEdges)
{
    ZBandProfile profile = HeightProfile(0.5);
    const Cxyz<float> a{2, 2, 0}, b{6, 2, 0}, c{2, 2, 10};
    profile.AddTriangle(a, b, c);
    profile.AddEdge(a, c);  // steeper than the limit
    // The two entries in each list are the widened window ends, -0.5 and 20.5, so neither the wall
    // nor its steep edge has added anything.
    EXPECT_EQ(profile.Values().size(), 2u);
    EXPECT_EQ(profile.Intervals().size(), 2u);
    profile.AddEdge(a, b);
    profile.AddVertex(c);
    EXPECT_EQ(std::vector<double>(profile.Values().begin(), profile.Values().end()),
              (std::vector<double>{-0.5, 0, 10, 20.5}));
    // A shallow edge adds its interval; facets outside the box nothing.
    profile.AddEdge({2, 2, 3}, {8, 2, 4});
    profile.AddVertex({20, 2, 7});
    profile.AddTriangle({20, 2, 7}, {21, 2, 7}, {20, 3, 7});
    // The lists stay sorted, so the new interval stands between those of the two window ends.
    EXPECT_EQ(profile.Intervals()[1].low, 3);
    EXPECT_EQ(profile.Intervals()[1].high, 4);
    EXPECT_EQ(profile.Values().size(), 4u);
}

TEST(ZBandProfile, SlopeLimitOfZeroCountsOnlyFlatTriangles)
{
    ZBandProfile profile = HeightProfile(0.5, 0);
    // It rises 1 over 8, which the default limit of 0.5 accepts and a limit of 0 does not.
    profile.AddTriangle({1, 1, 8}, {9, 1, 9}, {1, 9, 8});
    EXPECT_EQ(profile.Intervals().size(), 2u);
    AddFlat(profile, 4);
    EXPECT_EQ(profile.Intervals().size(), 3u);
    EXPECT_EQ(profile.FindLevel(3.8, 10), 4.5);
}

TEST(ZBandProfile, AreaModeSumsShallowAreaPerBand)
{
    // kAreaMode is passed in place of a margin, so the box is not widened and no window ends are
    // entered in the lists.
    ZBandProfile profile({0, 10}, {0, 10}, {0, 20}, 0, ZBandProfile::kAreaMode, 0.5, true, false);
    EXPECT_TRUE(profile.IsAreaMode());
    EXPECT_EQ(profile.Box().zmin, 0);
    EXPECT_TRUE(profile.Values().empty());
    AddFlat(profile, 3, 1);
    AddFlat(profile, 7, 1);
    AddFlat(profile, 3, 2);
    profile.AddTriangle({1, 1, 5}, {3, 1, 5}, {1, 1, 9});  // a wall: ignored
    ASSERT_EQ(profile.Intervals().size(), 2u);
    EXPECT_EQ(profile.Intervals()[0].low, 3);
    EXPECT_EQ(profile.Intervals()[0].high, 3);
    // A flat of size 1 has area 0.5 and one of size 2 has area 2. Both lie at height 3 and share a
    // band, although the flat at 7 was added between them.
    EXPECT_EQ(profile.Values()[0], 0.5 + 2);
    EXPECT_EQ(profile.Intervals()[1].low, 7);
    EXPECT_EQ(profile.Values()[1], 0.5);
    // A sloped triangle from 2 to 4 is not inside the band at 3: a band of
    // its own, in the order of the high ends.
    profile.AddTriangle({1, 1, 2}, {5, 1, 4}, {1, 5, 2});
    ASSERT_EQ(profile.Intervals().size(), 3u);
    EXPECT_EQ(profile.Intervals()[1].low, 2);
    EXPECT_EQ(profile.Intervals()[1].high, 4);
    // The sides (4, 0, 2) and (0, 4, 0) have a cross product of length sqrt(64 + 256), and half of
    // that is the area. It is measured on the slope, about 8.94, and not as the 8 of its
    // projection onto x and y.
    EXPECT_NEAR(profile.Values()[1], std::sqrt(320.0) / 2, 1e-12);
}

TEST(ZBandProfile, MarginOfZeroStillEndsTheSearch)
{
    CFloatingPointTraps traps;
    ZBandProfile profile = HeightProfile(0);
    profile.AddTriangle({1, 1, 5}, {9, 1, 7}, {1, 9, 5});
    AddFlat(profile, 7);
    // 6 lies inside the interval 5 to 7 and moves to its upper end. With no margin, touching an
    // obstacle is allowed, so 7 stands although a flat lies there, and 5 stands at the lower end.
    // If touching counted as too close, adding a margin of 0 would never get the search away from
    // 7.
    EXPECT_EQ(profile.FindLevel(6, 10), 7);
    EXPECT_EQ(profile.FindLevel(5, 10), 5);
}

TEST(ZBandProfile, RefusesNonFiniteRangesAndWindows)
{
    const double nan = std::nan("");
    const std::string texts[] = {
        FailureText([&] {
            ZBandProfile({0, 10}, {0, 10}, {nan, 20}, 0, 0.5, 0.5, false, false);
        }),
        FailureText([&] {
            ZBandProfile({0, HUGE_VAL}, {0, 10}, {0, 20}, 0, 0.5, 0.5, false, false);
        }),
        FailureText([&] {
            ZBandProfile({0, 10}, {0, 10}, {0, 20}, 0, -0.5, 0.5, false, false);
        }),
        FailureText([&] { HeightProfile(0.5).FindLevel(nan, 10); }),
        FailureText([&] { HeightProfile(0.5).FindLevel(0, -HUGE_VAL); }),
    };
    // The first three texts come from the constructor (a NaN window, an infinite box, a negative
    // margin) and the last two from FindLevel. rfind with position 0 tests only the beginning of
    // the text, so the line number after it can change freely.
    for (const std::string& text : texts)
        EXPECT_EQ(
            text.rfind(
                "Bad input data. [exception thrown from Machining\\ZLevel\\ZBandProfile, line ", 0),
            0u)
            << text;
}
}  // namespace
