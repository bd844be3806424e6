#include <gtest/gtest.h>

#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"

namespace {
CCutter Ball5()
{
    CCutter cutter;
    cutter.InitFromRadii(5, 5);
    return cutter;
}

TEST(EncodeContactPoint, PacksAngleSegmentFlagAndParameter)
{
    const CCutter ball = Ball5();
    struct SCase
    {
        const char* name;
        Cxyz<double> offset, normal;
        std::int32_t segment;
        bool flag;
        float angle;
        std::uint32_t code;
    };
    const SCase cases[] = {
        {"on the axis", {0, 0, 0}, {0, 0, 1}, 0, false, 0, 0},
        {"bottom at the rim", {0, 5, 0}, {0, 0, 1}, 0, false, 1, 0xFFFFFF},
        {"past the rim clamps", {0, -6, 0}, {0, 0, 1}, 0, false, 3, 0xFFFFFF},
        {"corner, horizontal normal", {-5, 0, 5}, {1, 0, 0}, 0, true, 2, 0x1FFFFFF},
        {"index 70 is kept as 63, the flag as given",
         {1, 0, 0},
         {0, 0, 1},
         70,
         false,
         0,
         0x7E000000},
        {"a hair below +X is 0, not 4", {1, -1e-12, 0}, {0, 0, 1}, 0, true, 0, 0x1000000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCutterContact contact;
        EncodeContactPoint(contact, c.offset, c.normal, c.segment, c.flag, ball);
        EXPECT_FLOAT_EQ(contact.direction, c.angle);
        EXPECT_EQ(contact.code, c.code);
    }
}

TEST(DecodeContactPoint, BallCornerFromTipToEquator)
{
    const CCutter ball = Ball5();
    const SCutterContact tip{0, 0x1000000};
    const Cxyz<double> p0 = DecodeContactPoint(tip, ball);
    EXPECT_NEAR(p0.x, 0, 1e-12);
    EXPECT_NEAR(p0.z, 0, 1e-12);
    const Cxyz<float> n0 = DecodeContactNormal(tip, ball);
    EXPECT_FLOAT_EQ(n0.z, 1);

    // Angle 0 decodes along +X.
    const SCutterContact equator{0, 0x1FFFFFF};
    const Cxyz<double> p1 = DecodeContactPoint(equator, ball);
    EXPECT_NEAR(p1.x, 5, 1e-6);
    EXPECT_NEAR(p1.y, 0, 1e-12);
    EXPECT_NEAR(p1.z, 5, 1e-6);
    const Cxyz<float> n1 = DecodeContactNormal(equator, ball);
    EXPECT_NEAR(n1.x, -1, 1e-6);
    EXPECT_NEAR(n1.z, 0, 1e-6);
    const Cxyz<float> approximate = ApproximateContactNormal(equator);
    EXPECT_NEAR(approximate.x, -1, 1e-6);
}

TEST(DecodeContactPoint, RoundTripsAProfileSegmentPoint)
{
    CCutter cutter;
    cutter.InitFromRadii(3, 1);
    // Row 0 is (3, 1); segment 1 is the shank cylinder standing on it.
    ASSERT_EQ(cutter.profile.size(), 1u);
    SCutterContact contact;
    EncodeContactPoint(contact, {0, -3, 4}, {0, 1, 0}, 1, true, cutter);
    const Cxyz<double> p = DecodeContactPoint(contact, cutter);
    EXPECT_NEAR(p.y, -3, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);  // the flag names the row itself
}
}  // namespace
