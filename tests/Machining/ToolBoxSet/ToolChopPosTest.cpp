/*
 * Checks how far a cutter moving over a point, a segment or an arc lowers the height at one fixed
 * position. The object starts at a given height, and its Chop calls bring that down to the
 * cutter's underside wherever it passes lower, so the result is a least value over the path.
 * Hand-worked cases cover the parts of the cutter outline one by one. Arcs are compared with
 * chords made by hand, and random segments with a dense sampling through ChopPoint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Machining/ToolBoxSet/ToolChopPos.h"
#include "Machining/Tools/Cutter.h"
#include "Support/FailureText.h"
#include "Support/TestCutters.h"

namespace {
CCutter FromRadii(double radius, double corner)
{
    return CutterFromRadii(radius, corner);
}

// R 5, r 1, a 10 degree taper up to 20: the flank reaches 5 + 19 tan 10.
CCutter TaperedBullNose()
{
    return TaperedBullNoseCutter();
}

// Far above any height the cutters can give here, so a result still equal to it means that nothing
// was reached.
constexpr double kHigh = 1e9;

double ChopOfSegment(const CCutter& cutter, const Cxyz<double>& a, const Cxyz<double>& b)
{
    CToolChopPos chop(0, 0, kHigh, cutter, -1);
    chop.ChopSegment(a, b);
    return chop.height;
}

TEST(CToolChopPos, PointsAndSegmentsByZone)
{
    const CCutter flat = FromRadii(3, 0);
    const CCutter ball = FromRadii(3, 3);
    const CCutter tapered = TaperedBullNose();
    const double r0 = tapered.profile[0].radius;
    const double z0 = tapered.profile[0].height;
    const double r1 = tapered.profile[1].radius;
    const double z1 = tapered.profile[1].height;
    // Guards the division by r1 - r0 in the flank case below.
    ASSERT_NE(r0, r1);
    struct SCase
    {
        const char* name;
        const CCutter* cutter;
        Cxyz<double> a, b;
        double start;
        double height;
    };
    // Heights are the tip's height plus that of the cutter's underside at the distance from the
    // axis. For the ball 1 away that is 3 - sqrt(9 - 1) = 0.172 above the tip. On the flank, 6
    // lies between r0 and r1, and the height is interpolated between z0 and z1. The sloping
    // segment has z = x and the flat cutter reaches 3, so the lowest pass is at x = -3.
    const SCase cases[] = {
        {"level segment 1 from the axis, flat", &flat, {-5, 1, 0}, {5, 1, 0}, 10, 0},
        {"level segment 1 from the axis, ball",
         &ball,
         {-5, 1, 0},
         {5, 1, 0},
         10,
         3 - std::sqrt(8.0)},
        {"vertical segment chops as its lower end", &ball, {0, 0, 2}, {0, 0, 7}, 10, 2},
        {"a segment above the start height", &ball, {-5, 0, 11}, {5, 0, 12}, 10, 10},
        {"out of reach", &ball, {-5, 3.5, 0}, {5, 3.5, 0}, 10, 10},
        {"through the flank only",
         &tapered,
         {-20, 6, 0},
         {20, 6, 0},
         100,
         z0 + (6 - r0) / (r1 - r0) * (z1 - z0)},
        {"sloping under a flat cutter: the low rim", &flat, {-5, 0, -5}, {5, 0, 5}, 10, -3},
        {"a NaN end changes nothing", &ball, {0, 0, std::nan("")}, {1, 0, 0}, 10, 10},
        {"nor a NaN start", &ball, {1, 0, 0}, {std::nan(""), 0, 0}, 10, 10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own object, as a height lowered by one case would hide the next.
        CToolChopPos chop(0, 0, c.start, *c.cutter, -1);
        chop.ChopSegment(c.a, c.b);
        EXPECT_NEAR(chop.height, c.height, 1e-12);
    }

    CToolChopPos below(0, 0, 10, ball, -1);
    below.ChopPoint({0, 0, 5});
    EXPECT_EQ(below.height, 5);
    // On the axis the vector points straight up with the ball's radius as its length, from the
    // contact at the tip.
    EXPECT_EQ(below.vector, (Cxyz<double>{0, 0, 3}));
    EXPECT_EQ(below.contact, (Cxyz<double>{0, 0, 5}));
}

TEST(CToolChopPos, FlatAnnularFlankGivesAnUprightVector)
{
    CCutter annulus = FromRadii(3, 0);
    annulus.profile.push_back({5, 0});
    // Kept in step with profile: one squared radius per profile point, here 5 * 5.
    annulus.profileRadiusSquared.push_back(25);
    CToolChopPos chop(0, 0, 10, annulus, -1);
    // At distance 4 the point meets the ring between radius 3 and 5, whose height is 0 throughout,
    // so the height is the point's own and the vector has no sideways part.
    chop.ChopPoint({4, 0, 1});
    EXPECT_EQ(chop.height, 1);
    EXPECT_EQ(chop.vector, (Cxyz<double>{0, 0, 1}));
}

TEST(CToolChopPos, RefusesWhatTheContactCodesCannotHoldOrNonFinitePositions)
{
    CCutter many = FromRadii(3, 0);
    for (int i = 1; i <= 63; ++i) {
        many.profile.push_back({3.0 + i, 0.5 * i});
        many.profileRadiusSquared.push_back((3.0 + i) * (3.0 + i));
    }
    const std::string bad = "Bad input data.";
    // With 0 as its position, rfind tries only the start of the text, so a result of 0 means that
    // the message begins with the expected words, whatever follows them.
    EXPECT_EQ(FailureText([&] { CToolChopPos(0, 0, 1, many, -1); }).rfind(bad, 0), 0u);
    const CCutter ball = FromRadii(3, 3);
    EXPECT_EQ(FailureText([&] { CToolChopPos(std::nan(""), 0, 1, ball, -1); }).rfind(bad, 0), 0u);
    EXPECT_EQ(FailureText([&] { CToolChopPos(0, 0, INFINITY, ball, -1); }).rfind(bad, 0), 0u);
}

TEST(CToolChopPos, ArcChopsAsItsChords)
{
    const CCutter ball = FromRadii(3, 3);
    const Cxyz<float> start{4, 0, 0}, centre{0, 0, 0}, end{0, 4, 1};
    // The position is 3.54 from the arc's centre, so the path of radius 4 passes 0.46 away, well
    // within the ball's 3.
    CToolChopPos arc(2.5, 2.5, 10, ball, 0.01);
    arc.ChopArc(start, centre, end, false, 0.01);

    // The same chords by hand: a quarter of radius 4 at 0.01.
    const double half = std::acos((4 - 0.01) / 4.0);
    // The half angle is acos(3.99 / 4) = 0.0707, so a chord may span 0.1414. A quarter turn of
    // 1.571 divided by that is 11.1, cut to 11 and raised to 12 chords.
    const int n = static_cast<int>((std::acos(-1.0) / 2) / (2 * half)) + 1;
    CToolChopPos chords(2.5, 2.5, 10, ball, 0.01);
    Cxyz<double> previous{4, 0, 0};
    for (int i = 1; i <= n; ++i) {
        const double a = std::acos(-1.0) / 2 * i / n;
        // The last end is given outright, since the cosine of a rounded quarter turn is not
        // exactly 0. The others climb evenly from 0 to 1 along the arc.
        const Cxyz<double> next =
            i == n ? Cxyz<double>{0, 4, 1}
                   : Cxyz<double>{static_cast<float>(4 * std::cos(a)),
                                  static_cast<float>(4 * std::sin(a)),
                                  static_cast<float>(static_cast<double>(i) / n)};
        chords.ChopSegment(previous, next);
        previous = next;
    }
    // The chord ends are floats near radius 4 (spacing 4.8e-7 mm), and an
    // optimised build may round the arc's own ends differently from these.
    constexpr double kFloatChordEnd = 1e-6;  // mm
    EXPECT_NEAR(arc.height, chords.height, kFloatChordEnd);
    // Had neither path reached the position, both heights would be 10 and the comparison above
    // would pass for nothing.
    EXPECT_LT(arc.height, 10);
}

// The least ChopPoint over a dense sampling of the segment, refined around
// its best sample, and how much the height moves over one fine step there.
struct SSampled
{
    double least;
    double step;
};

SSampled SampledChop(const CCutter& cutter, const Cxyz<double>& a, const Cxyz<double>& b)
{
    // The height at fraction s of the segment, from a new object each time, since a reused one
    // would keep the least of the earlier samples.
    const auto at = [&](double s) {
        CToolChopPos chop(0, 0, kHigh, cutter, -1);
        chop.ChopPoint(a + (b - a) * s);
        return chop.height;
    };
    constexpr int kCoarse = 4000;
    double least = kHigh;
    int best = 0;
    for (int i = 0; i <= kCoarse; ++i) {
        const double h = at(static_cast<double>(i) / kCoarse);
        if (h < least) {
            least = h;
            best = i;
        }
    }
    if (least == kHigh)
        return {kHigh, 0};
    constexpr int kFine = 4000;
    // The refined range is one coarse step either side of the best sample, cut off at the
    // segment's ends. For best = 1000 it runs from 999 / 4000 to 1001 / 4000, and a fine step is
    // 1.25e-7 of the segment.
    const double lo = std::max(0.0, (best - 1.0) / kCoarse);
    const double hi = std::min(1.0, (best + 1.0) / kCoarse);
    double bestS = static_cast<double>(best) / kCoarse;
    for (int i = 0; i <= kFine; ++i) {
        const double s = lo + (hi - lo) * i / kFine;
        const double h = at(s);
        if (h < least) {
            least = h;
            bestS = s;
        }
    }
    const double fine = (hi - lo) / kFine;
    double step = 0;
    // A neighbour beyond the segment or out of the cutter's reach is left out; counting kHigh
    // would make step about 1e9 and the lower bound in the test meaningless.
    for (const double s : {bestS - fine, bestS + fine}) {
        if (s < 0 || s > 1)
            continue;
        const double h = at(s);
        if (h < kHigh)
            step = std::max(step, h - least);
    }
    return {least, step};
}

TEST(CToolChopPos, SegmentChopIsTheLeastOverItsPoints)
{
    // An outline cutter's flank starts on the axis.
    CCutter outline;
    outline.InitFromOutline(MakeOutline({{0, 2, 3, 5}, {3, 5, 3, 10}}), 2);
    const CCutter cutters[] = {FromRadii(3, 0), FromRadii(3, 3), FromRadii(5, 1), TaperedBullNose(),
                               outline};
    for (const CCutter& cutter : cutters) {
        // Kind and number of profile points shift the seed, and the trace prints it, so a failing
        // segment can be found again.
        const unsigned seed = 4100 + static_cast<unsigned>(cutter.kind) +
                              static_cast<unsigned>(10 * cutter.profile.size());
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> xy(-9, 9);
        std::uniform_real_distribution<double> z(-4, 4);
        std::uniform_int_distribution<int> shape(0, 3);
        for (int i = 0; i < 150; ++i) {
            Cxyz<double> a{xy(random), xy(random), z(random)};
            Cxyz<double> b{xy(random), xy(random), z(random)};
            // One value in four, so about a quarter of the segments are level.
            if (shape(random) == 0)
                b.z = a.z;  // level
            SCOPED_TRACE(std::to_string(seed) + " segment " + std::to_string(i));
            const double exact = ChopOfSegment(cutter, a, b);
            const SSampled sampled = SampledChop(cutter, a, b);
            if (sampled.least == kHigh) {
                // Nothing strictly inside the reach; at most a rim touch.
                EXPECT_LE(exact, kHigh);
                continue;
            }
            // The samples are points of the segment, so the exact least cannot lie above theirs
            // beyond rounding. It may lie below, as the true lowest place can fall between two
            // samples; step bounds by how much.
            EXPECT_LE(exact, sampled.least + 1e-9);
            EXPECT_GE(exact, sampled.least - sampled.step - 1e-7);
        }
    }
}
}  // namespace
