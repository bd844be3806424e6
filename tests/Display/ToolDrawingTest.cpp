/*
 * Checks how tool, holder and hole shapes are broken into cones, tori and points. A
 * CRecordingDrawTarget writes every draw call as a line of text; Cones and Tori parse those lines
 * back into numbers, which are compared with hand-worked values or with the cutter outline itself.
 * Outline segments run from the tip upwards, x being the radius and y the height. The parsers keep
 * only the Z part of a position, so the tests that use them draw along +Z.
 */
#include "Display/ToolDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Machining/Tools/CutterOutline.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"

namespace {

CutterOutline Outline(std::initializer_list<CCutterOutlineSegment> segments)
{
    CutterOutline outline;
    for (const CCutterOutlineSegment& s : segments)
        outline.push_back(s);
    return outline;
}

struct SCone
{
    int kind = 0;
    double baseZ = 0, length = 0, baseRadius = 0, endRadius = 0;
    int element = -1;
};

// Reads the recorded cones back in call order. A line that does not yield all 13 values is left
// out without a message, so callers check the number of cones before they index. The position's x
// and y, the direction, the slices and the stacks are parsed only to reach the fields behind them.
std::vector<SCone> Cones(const CRecordingDrawTarget& target)
{
    std::vector<SCone> cones;
    for (const std::string& call : target.CallsStartingWith("section cone")) {
        SCone c;
        double x, y, dx, dy, dz;
        int slices, stacks;
        if (std::sscanf(call.c_str(),
                        "section cone k%d (%lf, %lf, %lf) (%lf, %lf, %lf) %lf %lf %lf %dx%d e%d",
                        &c.kind, &x, &y, &c.baseZ, &dx, &dy, &dz, &c.length, &c.baseRadius,
                        &c.endRadius, &slices, &stacks, &c.element) == 13)
            cones.push_back(c);
    }
    return cones;
}

struct STorus
{
    double centreZ = 0, tube = 0, ring = 0, endAngle = 0;
};

// Works as Cones does, with 11 values a line. The end angle stays in degrees, as it was recorded.
std::vector<STorus> Tori(const CRecordingDrawTarget& target)
{
    std::vector<STorus> tori;
    for (const std::string& call : target.CallsStartingWith("element torus")) {
        STorus t;
        int kind, element;
        double x, y, ax, ay, az;
        if (std::sscanf(call.c_str(),
                        "element torus k%d (%lf, %lf, %lf) (%lf, %lf, %lf) %lf %lf %lf e%d", &kind,
                        &x, &y, &t.centreZ, &ax, &ay, &az, &t.tube, &t.ring, &t.endAngle,
                        &element) == 11)
            tori.push_back(t);
    }
    return tori;
}

}  // namespace

TEST(ToolDrawing, OutlineRadiusAtHeight)
{
    // Each segment is {x0, y0, x1, y1}. The gap outline has nothing between heights 10 and 12; the
    // touching one jumps from radius 5 to 8 at height 10.
    const CutterOutline gap = Outline({{5, 0, 5, 10}, {8, 12, 8, 20}});
    const CutterOutline touching = Outline({{5, 0, 5, 10}, {8, 10, 8, 20}});
    const CutterOutline taper = Outline({{2, 0, 6, 8}});
    const CutterOutline ball = Outline({{5, 5, 5, 45}});
    struct Case
    {
        const CutterOutline* outline;
        double r, f, height, expected;
    };
    // A segment owns its upper end but not its lower one: height 10 gives 5 in both stepped
    // outlines, and height 12 still gives 0. Above the last segment its radius carries on, so 25
    // gives 8. Below a rounded corner's top the radius is f + sqrt(r * r - (r - h) * (r - h)): for
    // r 5, f 1.5 and height 2 that is 1.5 + sqrt(25 - 9) = 5.5.
    const Case cases[] = {
        {&gap, 0, 0, 10, 5},          {&gap, 0, 0, 11, 0},  {&gap, 0, 0, 12, 0},
        {&gap, 0, 0, 15, 8},          {&gap, 0, 0, 25, 8},  {&touching, 0, 0, 10, 5},
        {&touching, 0, 0, 10.001, 8}, {&taper, 0, 0, 4, 4}, {&ball, 5, 0, 0, 0},
        {&ball, 5, 0, 1, 3},          {&ball, 5, 0, 5, 5},  {&ball, 5, 1.5, 2, 5.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(OutlineRadiusAtHeight(*c.outline, c.r, c.f, c.height), c.expected, 1e-12)
            << c.height;
}

TEST(ToolDrawing, HolderProfileDrawsOneConePerRise)
{
    const COffscreenContext gl;
    CRecordingDrawTarget target;
    RealList profile;
    // The values are pairs of diameter and height: 20 at 0, 20 at 30, 40 at 30 and 40 at 60. The
    // step from 20 to 40 at height 30 has no rise, so three spans give two cones.
    for (const double v : {20.0, 0.0, 20.0, 30.0, 40.0, 30.0, 40.0, 60.0})
        profile.Add(v);
    DrawHolderProfile(target, 3, profile, {0, 0, 10});
    ASSERT_EQ(target.calls.size(), 2u);
    const std::vector<SCone> cones = Cones(target);
    ASSERT_EQ(cones.size(), 2u);
    // Radius 10 over 0 to 30, radius 20 over 30 to 60, raised by the position.
    EXPECT_EQ(cones[0].baseZ, 10);
    EXPECT_EQ(cones[0].length, 30);
    EXPECT_EQ(cones[0].baseRadius, 10);
    EXPECT_EQ(cones[0].endRadius, 10);
    EXPECT_EQ(cones[1].baseZ, 40);
    EXPECT_EQ(cones[1].length, 30);
    EXPECT_EQ(cones[1].baseRadius, 20);
    EXPECT_EQ(cones[1].endRadius, 20);
    EXPECT_EQ(cones[1].element, kHolderElement);

    CRecordingDrawTarget none;
    RealList short_;
    // Three values hold just one whole pair, and a cone needs two, so nothing at all is drawn.
    for (const double v : {20.0, 0.0, 20.0})
        short_.Add(v);
    DrawHolderProfile(none, 3, short_, {});
    EXPECT_TRUE(none.calls.empty());
}

TEST(ToolDrawing, CutterMarkerFollowsTheOutline)
{
    const COffscreenContext gl;
    CRecordingDrawTarget target;
    EmitCutterMarker(target, 5, 0, Outline({{5, 5, 5, 45}}), {0, 0, 0}, {0, 0, 1});
    const std::vector<std::string> points = target.CallsStartingWith("point");
    // One point on the axis, then ten rings of four. The rings stand at heights 5 to 50; the last
    // is above the outline's top at 45 and keeps the radius 5.
    ASSERT_EQ(points.size(), 1u + 4u * 10u);
    EXPECT_EQ(points[0], "point (0, 0, 0) e0");
    for (int i = 1; i <= 10; ++i) {
        const std::string h = std::to_string(5 * i);
        // Ring i begins at index 1 + 4 * (i - 1) with the point on +x, and the point opposite
        // follows two places later.
        EXPECT_EQ(points[1 + 4 * (i - 1)], "point (5, 0, " + h + ") e0");
        EXPECT_EQ(points[3 + 4 * (i - 1)], "point (-5, 0, " + h + ") e0");
    }
    EXPECT_EQ(target.calls.front(), "select e0");

    // Along another axis the points keep their distance from the axis line.
    CRecordingDrawTarget tilted;
    EmitCutterMarker(tilted, 5, 0, Outline({{5, 5, 5, 45}}), {1, 2, 3}, {1, 0, 0});
    const std::vector<std::string> turned = tilted.CallsStartingWith("point");
    ASSERT_EQ(turned.size(), 41u);
    EXPECT_EQ(turned[0], "point (1, 2, 3) e0");
    double x, y, z;
    ASSERT_EQ(std::sscanf(turned.back().c_str(), "point (%lf, %lf, %lf)", &x, &y, &z), 3);
    // The last ring is 50 along the axis from x = 1, which gives 51. How the ring is rolled about
    // the axis is left open, so only the distance from the line y = 2, z = 3 is tested.
    EXPECT_NEAR(x, 51, 1e-4);
    EXPECT_NEAR(std::hypot(y - 2, z - 3), 5, 1e-4);
}

TEST(ToolDrawing, StackedConesHangFromTheTop)
{
    const COffscreenContext gl;
    CRecordingDrawTarget target;
    const double lengths[] = {10, 0, 5};
    const double tops[] = {20, 30, 12};
    const double bottoms[] = {16, 30, 0};
    // The cones are laid downwards from height 50, with diameters halved to radii. The first, 10
    // long, has its base at 40 with radius 16 / 2 = 8 and its end at radius 20 / 2 = 10. The
    // second has no length and is skipped without moving the height, so the third goes from 40
    // down to 35.
    DrawStackedCones(target, 50, lengths, tops, bottoms);
    const std::vector<SCone> cones = Cones(target);
    ASSERT_EQ(cones.size(), 2u);
    EXPECT_EQ(cones[0].baseZ, 40);
    EXPECT_EQ(cones[0].baseRadius, 8);
    EXPECT_EQ(cones[0].endRadius, 10);
    EXPECT_EQ(cones[1].baseZ, 35);
    EXPECT_EQ(cones[1].length, 5);
    EXPECT_EQ(cones[1].endRadius, 6);
    EXPECT_EQ(cones[1].element, kHoleShapeElement);
    EXPECT_EQ(target.calls.back(), "end");
}

// The drawn cones and the tip's torus sweep together give the outline that
// the cutter model builds, for flat, bull-nose and tapered bull-nose tools.
TEST(ToolDrawing, DrawnToolMatchesTheCutterOutline)
{
    struct Case
    {
        double R, r, theta, L;
    };
    for (const Case& c : {Case{5, 0, 0, 20}, Case{5, 2, 0, 20}, Case{5, 2, 0.3, 20},
                          Case{6, 6, 0, 30}, Case{4, 1, -0.2, 15}}) {
        SCOPED_TRACE(std::to_string(c.r) + " " + std::to_string(c.theta));
        CutterOutline outline;
        std::uint64_t split = 0;
        RealList body;
        for (const double v : {10.0, 10.0, 12.0, 30.0})
            body.Add(v);
        // Fills both the outline and the split index; DrawToolOutline needs the two from the same
        // build.
        BuildCutterOutline(outline, split, c.R, c.r, c.theta, c.L, body, RealList());
        // The corner's centre lies this far from the axis, which makes it the ring radius of the
        // torus; it is 0 for the ball with R = r = 6.
        const double f = c.R - c.r;
        for (const bool tipFirst : {false, true}) {
            const COffscreenContext gl;
            CRecordingDrawTarget target;
            DrawToolOutline(target, {2, false}, {3, false}, c.r, f, split, outline, {0, 0, 0},
                            {0, 0, 1}, tipFirst, 50, 1);
            std::vector<SCone> cones = Cones(target);
            std::vector<const CCutterOutlineSegment*> rising;
            // Segments without rise have no height for a cone, so they are dropped before the
            // counts are compared.
            for (const CCutterOutlineSegment& s : outline)
                if (s.y1 > s.y0)
                    rising.push_back(&s);
            ASSERT_EQ(cones.size(), rising.size());
            for (std::size_t k = 0; k < cones.size(); ++k) {
                // Drawing from the top gives the cones in the reverse of the outline's order, so
                // the index is mirrored unless the tip comes first.
                const SCone& cone = cones[tipFirst ? k : cones.size() - 1 - k];
                const CCutterOutlineSegment& s = *rising[k];
                EXPECT_NEAR(cone.baseZ, s.y0, 1e-4);
                EXPECT_NEAR(cone.baseZ + cone.length, s.y1, 1e-4);
                EXPECT_NEAR(cone.baseRadius, s.x0, 1e-4);
                EXPECT_NEAR(cone.endRadius, s.x1, 1e-4);
            }
            const std::vector<STorus> tori = Tori(target);
            // A sharp corner has nothing to sweep. The rest of the pass is skipped, as there is no
            // torus to look at.
            if (c.r == 0) {
                EXPECT_TRUE(tori.empty());
                continue;
            }
            ASSERT_EQ(tori.size(), 1u);
            const STorus& t = tori[0];
            EXPECT_NEAR(t.centreZ, c.r, 1e-4);
            EXPECT_NEAR(t.tube, c.r, 1e-4);
            EXPECT_NEAR(t.ring, f, 1e-4);
            // The sweep ends where the corner meets the first segment.
            const double end = t.endAngle * Pi / 180;
            EXPECT_NEAR(f + c.r * std::cos(end), outline[0].x0, 1e-3);
            EXPECT_NEAR(c.r + c.r * std::sin(end), outline[0].y0, 1e-3);
            // At 360 degrees the sweep is level with the corner's centre, and a taper ends it
            // earlier. For R 5, r 2 and theta 0.3 it stops at about 342.8 degrees, at radius 3 + 2
            // * cos(0.3) = 4.911 and height 2 - 2 * sin(0.3) = 1.409. A negative theta carries it
            // past 360.
            EXPECT_NEAR(t.endAngle, 360 - c.theta * 180 / Pi, 1e-3);
        }
    }
}

TEST(ToolDrawing, PartsTakeTheirModesAndElements)
{
    const COffscreenContext gl;
    const CutterOutline outline = Outline({{5, 0, 5, 10}, {5, 10, 5, 20}, {8, 20, 8, 30}});
    CRecordingDrawTarget target;
    // The split of 2 makes the first two segments the cutting part and the third the shank. Mode 3
    // goes to the cutting part and mode 1 to the shank; the slices and stacks, 12 and 3, reach the
    // shank, while the cutting part is drawn 50x1.
    DrawToolOutline(target, {3, false}, {1, false}, 0, 5, 2, outline, {0, 0, 0}, {0, 0, 1}, false,
                    12, 3);
    const std::vector<std::string> cones = target.CallsStartingWith("section cone");
    ASSERT_EQ(cones.size(), 3u);
    // Top first: the shank in wireframe with the given slices, then the
    // cutting part shaded, the first segment as the tip's element.
    EXPECT_NE(cones[0].find("k1"), std::string::npos);
    EXPECT_NE(cones[0].find("12x3 e2"), std::string::npos);
    EXPECT_NE(cones[1].find("50x1 e4"), std::string::npos);
    EXPECT_NE(cones[2].find("e3"), std::string::npos);

    CRecordingDrawTarget hidden;
    // The corner radius is 1 here, so a torus would be due if the tip were drawn. Mode 0 for both
    // parts suppresses that as well as the cones.
    DrawToolOutline(hidden, {0, false}, {0, false}, 1, 4, 2, outline, {0, 0, 0}, {0, 0, 1}, false,
                    50, 1);
    EXPECT_TRUE(hidden.calls.empty());
}
