/*
 * Checks the three steps that set feed factors on the segments of a toolpath buffer: lookahead,
 * change threshold and path shape. Each test builds small passes in a fresh database, puts them in
 * frags and a collection with a cutter, and fills a CToolpathBuffer from that. SetFactors gives
 * the segments known factors where the outcome depends on them, then an Apply call changes them in
 * place. Segments and Factors read the result back in buffer order, running on from one frag to
 * the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "CutterCollection.h"
#include "Support/TestToolpaths.h"

namespace {
using FragSeg = CToolpathBuffer::FragSeg;
using Settings = CToolpathBuffer::FeedControlSettings;

// Straight moves through the points along x, one frag.
STestPass LinesAlongX(const std::vector<float>& xs)
{
    STestPass pass;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        pass.points.push_back({xs[i], 0, 0});
        // A code without an arc flag is a line to the point with that index, and the first code is
        // the start. So n points give n - 1 segments: {0, 6} makes one line.
        pass.codes.push_back(i);
    }
    return pass;
}

STestPass LinesAlongXY(const std::vector<std::pair<float, float>>& xys)
{
    STestPass pass;
    for (std::size_t i = 0; i < xys.size(); ++i) {
        pass.points.push_back({xys[i].first, xys[i].second, 0});
        pass.codes.push_back(i);
    }
    return pass;
}

// Flattens the frags into one list of copies. It is a snapshot, so it has to be taken after the
// Apply call, which may change factors and, in the lookahead, add segments.
std::vector<FragSeg> Segments(const CToolpathBuffer& buffer)
{
    std::vector<FragSeg> all;
    for (const CToolpathBuffer::FragListEntry& entry : buffer.frags)
        all.insert(all.end(), entry.segments.begin(), entry.segments.end());
    return all;
}

void SetFactors(CToolpathBuffer& buffer, const std::vector<double>& factors)
{
    // The index runs on across frags, so the list holds one factor per segment of the whole
    // buffer. Too few factors throw through at(); surplus ones pass unnoticed.
    std::size_t i = 0;
    for (CToolpathBuffer::FragListEntry& entry : buffer.frags)
        for (FragSeg& segment : entry.segments)
            segment.feedFactor = factors.at(i++);
}

std::vector<double> Factors(const CToolpathBuffer& buffer)
{
    std::vector<double> factors;
    for (const FragSeg& segment : Segments(buffer))
        factors.push_back(segment.feedFactor);
    return factors;
}
}  // namespace

TEST(ToolpathFeedControl, LookaheadKeepsTheLineEndAndSlowsAheadOfASlowStretch)
{
    CEntityDatabase database;
    // Lines of 3, 0.5 and 1.5 with a cutter radius of 1; the middle one slow.
    const STestPass pass{{{0, 0, 0}, {3, 0, 0}, {3.5, 0, 0}, {5, 0, 0}},
                         {0, 1, 2, 3},
                         {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
                         {}};
    CToolpathBuffer buffer(
        &database,
        CollectionWithCutter(database, {CreateTestFrag(database, pass, kTypeTessToolpathMill)}, 1));
    // The slow line starts at x = 3, so the radius ahead of it starts at 2 and the first line is
    // cut there. The last line is 1.5 long and is cut at 4, one radius before its end, with 1.0 on
    // both pieces. Three lines become five segments.
    SetFactors(buffer, {0.8, 0.5, 1.0});
    buffer.ApplyLookahead();
    const std::vector<FragSeg> segments = Segments(buffer);
    ASSERT_EQ(segments.size(), 5u);
    const std::vector<double> ends{2, 3, 3.5, 4, 5};
    for (std::size_t i = 0; i < ends.size(); ++i)
        EXPECT_NEAR(segments[i].end.x, ends[i], 1e-12) << i;
    // The R ahead of the slow line is slowed to it; the inserted piece keeps
    // the move class, flags and factor of its line.
    EXPECT_EQ(Factors(buffer), (std::vector<double>{0.8, 0.5, 0.5, 1.0, 1.0}));
    EXPECT_EQ(segments[0].moveClass, 2);
    EXPECT_TRUE(segments[0].isCutting && segments[0].isLine);
    // The axes between the first line's ends, interpolated at 2/3.
    const double norm = std::hypot(2.0 / 3, 1.0 / 3);
    // The axes (0, 0, 1) and (1, 0, 0) blend to (2/3, 0, 1/3), whose length is about 0.745.
    // Dividing by it gives the unit axis, about (0.894, 0, 0.447).
    EXPECT_NEAR(segments[0].endAxis.x, (2.0 / 3) / norm, 1e-12);
    EXPECT_NEAR(segments[0].endAxis.z, (1.0 / 3) / norm, 1e-12);
    // A cut must not make the axis jump: the second piece starts with the axis the first one ends
    // on.
    EXPECT_EQ(segments[1].startAxis, segments[0].endAxis);
    // This piece ends at 3.5, where the factor goes from 0.5 up to 1.0, the one rise in the list.
    EXPECT_TRUE(segments[2].risesNext);
}

TEST(ToolpathFeedControl, LookaheadWalksBackOverShortSegments)
{
    CEntityDatabase database;
    CToolpathBuffer buffer(
        &database,
        CollectionWithCutter(
            database,
            {CreateTestFrag(database, LinesAlongX({0, 0.6, 1.2, 1.4, 1.6}), kTypeTessToolpathMill)},
            1));
    // The slow segment starts at 1.2, so one radius back is 0.2. The line from 0.6 to 1.2 covers
    // 0.6 of that and is slowed whole; the remaining 0.4 comes off the first line, which is cut at
    // 0.2.
    SetFactors(buffer, {1.0, 1.0, 0.5, 1.0});
    buffer.ApplyLookahead();
    const std::vector<FragSeg> segments = Segments(buffer);
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_NEAR(segments[0].end.x, 0.2, 1e-6);  // float points
    EXPECT_EQ(Factors(buffer), (std::vector<double>{1.0, 0.5, 0.5, 0.5, 1.0}));
}

TEST(ToolpathFeedControl, LookaheadAThreeRadiusLineCarriesItsFactorOnItsLastRadius)
{
    CEntityDatabase database;
    CToolpathBuffer buffer(
        &database,
        CollectionWithCutter(
            database, {CreateTestFrag(database, LinesAlongX({0, 6}), kTypeTessToolpathMill)}, 2));
    // With radius 2 the line of 6 is cut at 4, though nothing slower follows it. Both pieces keep
    // 0.7.
    SetFactors(buffer, {0.7});
    buffer.ApplyLookahead();
    const std::vector<FragSeg> segments = Segments(buffer);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NEAR(segments[0].end.x, 4, 1e-12);
    EXPECT_EQ(segments[1].start, segments[0].end);
    EXPECT_EQ(Factors(buffer), (std::vector<double>{0.7, 0.7}));
}

TEST(ToolpathFeedControl, ChangeThreshold)
{
    struct Case
    {
        std::vector<double> factors;
        std::vector<double> expected;
    };
    // A factor that differs too little from the last one kept takes that one's value. In the first
    // row 0.97 and 0.99 are 0.03 and 0.01 away from 1.0 and become 1.0. In the last row 1.5 stands
    // although it is 0.02 from 1.48, and 1.49 then follows 1.5.
    const Case cases[] = {
        {{1.0, 0.97, 0.99}, {1.0, 1.0, 1.0}},
        {{1.0, 0.9}, {1.0, 0.9}},
        {{1.0, 0.98, 0.5}, {1.0, 1.0, 0.5}},    // the minimum always stands
        {{1.48, 1.5, 1.49}, {1.48, 1.5, 1.5}},  // so does the maximum
    };
    for (const Case& c : cases) {
        std::vector<float> xs;
        for (std::size_t i = 0; i <= c.factors.size(); ++i)
            xs.push_back(static_cast<float>(i));
        CEntityDatabase database;
        CToolpathBuffer buffer(
            &database,
            CollectionWithCutter(
                database, {CreateTestFrag(database, LinesAlongX(xs), kTypeTessToolpathMill)}, 1));
        SetFactors(buffer, c.factors);
        Settings settings;
        // The settings are percentages while factors are ratios, so these limits are the 0.5 and
        // 1.5 that stand in the last two rows.
        settings.minimumPercent = 50;
        settings.maximumPercent = 150;
        settings.changeThresholdPercent = 5;
        buffer.ApplyChangeThreshold(settings);
        // The second factor differs in each row, so it tells which case failed.
        EXPECT_EQ(Factors(buffer), c.expected) << c.factors.at(1);
    }
}

TEST(ToolpathFeedControl, PathShapeArcsAndCorners)
{
    struct Case
    {
        const char* name;
        STestPass pass;
        std::int32_t planType;
        std::vector<double> expected;
    };
    // A quarter turn of radius 6 or 10 from the origin, inside when it
    // turns anticlockwise.
    const STestPass inside{
        {{0, 0, 0}, {0, 6, 0}, {6, 6, 0}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};
    // The arc entry carries the index of the centre, point 1, and the entry after it the end
    // point. Three points therefore make one segment with one expected factor.
    const STestPass outside{
        {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {0, kClockwiseArc | 1, 2}, {}, {}};
    // With cutter radius 4 and scale 0.5, 0.75 equals 6 / (6 + 0.5 * 4). The waterline values
    // equal 6 / (6 + 4) and 10 / (10 - 4), without the scale. The corners land on the limits of 50
    // and 200 percent, on both lines that meet there.
    const Case cases[] = {
        {"inside arc", inside, 5000, {0.75}},
        {"inside arc waterline", inside, 5148, {0.6}},
        {"outside arc", outside, 5000, {1.0}},
        {"outside arc waterline", outside, 5148, {10.0 / 6}},
        {"inside corner", LinesAlongXY({{0, 0}, {10, 0}, {10, 10}}), 5000, {0.5, 0.5}},
        {"outside corner", LinesAlongXY({{0, 0}, {10, 0}, {10, -10}}), 5000, {2.0, 2.0}},
        {"straight on", LinesAlongXY({{0, 0}, {10, 0}, {20, 0}}), 5000, {1.0, 1.0}},
    };
    for (const Case& c : cases) {
        CEntityDatabase database;
        CToolpathBuffer buffer(
            &database, CollectionWithCutter(
                           database, {CreateTestFrag(database, c.pass, kTypeTessToolpathMill)}, 4));
        Settings settings;
        settings.planType = c.planType;
        settings.cutterRadius = 4;
        settings.minimumPercent = 50;
        settings.maximumPercent = 200;
        settings.scale = 0.5;
        buffer.ApplyPathShapeFactors(settings);
        const std::vector<double> factors = Factors(buffer);
        ASSERT_EQ(factors.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < factors.size(); ++i)
            EXPECT_NEAR(factors[i], c.expected[i], 1e-12) << c.name << " " << i;
    }
}

TEST(ToolpathFeedControl, PathShapeLeavesOtherLinkStylesAndRapidsAlone)
{
    CEntityDatabase database;
    const CEntityKey corner =
        CreateTestFrag(database, LinesAlongXY({{0, 0}, {10, 0}, {10, 10}}), kTypeTessToolpathMill);
    // The rapid makes the same inside corner as the milling frag, so its move type is what sets it
    // apart.
    const CEntityKey rapid = CreateTestFrag(database, LinesAlongXY({{10, 10}, {20, 10}, {20, 20}}),
                                            kTypeTessToolpathRapid);
    CToolpathBuffer buffer(&database, CollectionWithCutter(database, {corner, rapid}, 4));
    // The corner rule gives 0.5 here, so a remaining 0.9 shows that a segment was not touched.
    SetFactors(buffer, {0.9, 0.9, 0.9, 0.9});
    Settings settings;
    settings.cutterRadius = 4;
    settings.minimumPercent = 50;
    settings.maximumPercent = 200;
    settings.linkDirectionStyle = 1;
    buffer.ApplyPathShapeFactors(settings);
    EXPECT_EQ(Factors(buffer), (std::vector<double>{0.9, 0.9, 0.9, 0.9}));
    // The same buffer runs again with only the link style changed, which ties the earlier lack of
    // effect to the style.
    settings.linkDirectionStyle = 0;
    buffer.ApplyPathShapeFactors(settings);
    EXPECT_EQ(Factors(buffer), (std::vector<double>{0.5, 0.5, 0.9, 0.9}));
}
