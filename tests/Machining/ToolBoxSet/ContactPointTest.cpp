/*
 * Checks the compact form of a cutter contact: a float direction around the axis and a 32-bit
 * code. EncodeContactPoint packs an offset and a normal into it, and DecodeContactPoint and
 * DecodeContactNormal rebuild them with the help of the same cutter. ApproximateContactNormal
 * works from the contact alone and serves as the reference to which decoded normals are compared
 * bit by bit. Fixed random seeds make every failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/Tools/Cutter.h"
#include "Support/FailureText.h"

namespace {
// Both radii are 5, so the corner arc starts at the axis and the cutter is a ball.
CCutter Ball5()
{
    CCutter cutter;
    cutter.InitFromRadii(5, 5);
    return cutter;
}

// The code holds the parameter in its low 24 bits, the flag in bit 24 and the segment above it.
// The direction counts quarter turns from +X: +Y is 1, -X is 2 and -Y is 3.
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
    // The flag is set and the parameter is 0, which is the lower end of the corner arc; on a ball
    // that is the tip.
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
    // The normal points from the contact towards the axis, so a contact on +X has its normal along
    // -X.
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
    // The height 4 on the cylinder is not kept by the code. With the flag set, the point comes
    // back at the row's own height, 1, with its radius of 3.
    EncodeContactPoint(contact, {0, -3, 4}, {0, 1, 0}, 1, true, cutter);
    const Cxyz<double> p = DecodeContactPoint(contact, cutter);
    EXPECT_NEAR(p.y, -3, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);  // the flag names the row itself
}

TEST(EncodeContactPoint, RandomRoundTripHoldsTheParameterStep)
{
    const CCutter ball = Ball5();
    std::mt19937 random(4908);
    std::uniform_real_distribution<double> unit(0, 1);
    // One step of the 24-bit parameter, 1 / (2^24 - 1), about 6e-8, is the largest error allowed.
    const double step = 1.0 / 16777215;
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        // On the bottom: p = radial / R.
        const double p = unit(random);
        const double a = 2 * std::acos(-1.0) * unit(random);
        SCutterContact bottom;
        EncodeContactPoint(bottom, {5 * p * std::cos(a), 5 * p * std::sin(a), 0}, {0, 0, 1}, 0,
                           false, ball);
        const Cxyz<double> back = DecodeContactPoint(bottom, ball);
        EXPECT_NEAR(std::hypot(back.x, back.y) / 5, p, step);
        // On the corner: p from the normal's inclination.
        const double lean = std::acos(-1.0) / 2 * unit(random);
        const Cxyz<double> normal{-std::sin(lean) * std::cos(a), -std::sin(lean) * std::sin(a),
                                  std::cos(lean)};
        SCutterContact corner;
        EncodeContactPoint(corner, {1, 0, 0}, normal, 0, true, ball);
        // The parameter is a ratio, not an angle: a lean of 30 degrees gives 0.5 / (0.5 + 0.866) =
        // 0.366, while 0, 45 and 90 degrees give 0, 0.5 and 1.
        const double expected = std::sin(lean) / (std::sin(lean) + std::cos(lean));
        EXPECT_NEAR(ContactFraction(corner.code), expected, step);
    }
}

// The thread keeps the normals of contacts with the flag: one decoded again,
// after others that took its place or shared its slot, still gets its own,
// to the bit, the same as a decode that never reads the kept ones.
TEST(DecodeContactNormal, KeptNormalsStayTheContactsOwn)
{
    const CCutter ball = Ball5();
    // Comparing bytes tells -0.0 from +0.0, which a comparison with == would treat as equal.
    const auto same = [](const Cxyz<float>& a, const Cxyz<float>& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    std::mt19937 random(5135);
    std::uniform_real_distribution<float> angle(0, 4);
    std::uniform_real_distribution<double> fraction(0, 1);
    std::vector<SCutterContact> contacts;
    for (int i = 0; i < 2000; ++i)
        contacts.push_back({angle(random), MakeContactCode(0, true, fraction(random))});
    // Contacts sharing the slot of one, differing from it in the code alone
    // and in the direction alone, each well apart from it, so that its
    // normal differs from the first's.
    const SCutterContact first{1.5f, MakeContactCode(0, true, 0.25)};
    std::uint32_t bits;
    std::memcpy(&bits, &first.direction, sizeof bits);
    const std::size_t slot = RecentContactNormalSlot(bits, first.code);
    // A step of 1 << 12 in the code moves the parameter by 4096 / 16777215, about 0.00024. Smaller
    // steps could find a contact whose normal is too close to show a mix-up.
    std::uint32_t code = first.code + (1u << 12);
    while (RecentContactNormalSlot(bits, code) != slot)
        code += 1u << 12;
    // The same step in the bits of 1.5f moves the direction by 4096 * 2^-23, about 0.0005.
    std::uint32_t otherBits = bits + (1u << 12);
    while (RecentContactNormalSlot(otherBits, first.code) != slot)
        otherBits += 1u << 12;
    float other;
    std::memcpy(&other, &otherBits, sizeof other);
    // The first contact returns after each of its rivals, so a kept normal matched by only the
    // direction or only the code would be handed to the wrong contact.
    for (const SCutterContact& c : {first, SCutterContact{other, first.code}, first,
                                    SCutterContact{first.direction, code}, first})
        contacts.push_back(c);
    // Later passes ask for the same contacts in a shuffled order, so kept normals are met in many
    // different sequences.
    for (int pass = 0; pass < 3; ++pass) {
        for (const SCutterContact& c : contacts) {
            SCOPED_TRACE(testing::Message() << pass << ": " << c.direction << ", " << c.code);
            EXPECT_TRUE(same(DecodeContactNormal(c, ball), ApproximateContactNormal(c)));
        }
        std::shuffle(contacts.begin(), contacts.end(), random);
    }
}

// A contact on the flat of the tip points straight up, yet its normal keeps
// the signs of its direction's components, zeros included: every direction
// decodes to the bit what the general formula makes of it, for a ball and
// for cutters with a flat, while a bulge still tilts the normal off the axis.
TEST(DecodeContactNormal, FlatOfTheTipKeepsTheDirectionsSigns)
{
    // The bit patterns are compared because NaN never equals itself and the two zeros always equal
    // each other.
    const auto bits = [](const Cxyz<float>& n) {
        std::uint32_t b[3];
        std::memcpy(b, &n, sizeof b);
        return std::vector<std::uint32_t>(b, b + 3);
    };
    const CCutter ball = Ball5();
    CCutter flat;
    flat.InitFromRadii(5, 0);
    CCutter bull;
    bull.InitFromRadii(5, 1);
    const float inf = std::numeric_limits<float>::infinity();
    // Besides the ordinary range, the list holds both zeros, neighbours of the quadrant limits,
    // values outside 0 to 4, infinities and NaN.
    std::vector<float> directions = {0.0f,
                                     -0.0f,
                                     1.0f,
                                     2.0f,
                                     3.0f,
                                     4.0f,
                                     std::nextafter(1.0f, 0.0f),
                                     std::nextafter(2.0f, 0.0f),
                                     std::nextafter(4.0f, 0.0f),
                                     std::nextafter(0.0f, 1.0f),
                                     std::nextafter(0.0f, -1.0f),
                                     -0.5f,
                                     4.5f,
                                     7.0f,
                                     inf,
                                     -inf,
                                     std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(5136);
    std::uniform_real_distribution<float> angle(0, 4);
    for (int i = 0; i < 500; ++i)
        directions.push_back(angle(random));
    for (const CCutter* cutter : std::initializer_list<const CCutter*>{&ball, &flat, &bull}) {
        for (const float direction : directions) {
            for (const double p : {0.0, 0.5, 1.0}) {
                const SCutterContact c{direction, MakeContactCode(0, false, p)};
                SCOPED_TRACE(testing::Message()
                             << cutter->cornerRadius << ": " << direction << ", " << p);
                const Cxyz<float> n = DecodeContactNormal(c, *cutter);
                EXPECT_EQ(bits(n), bits(ApproximateContactNormal(c)));
                EXPECT_EQ(n.z, 1.0f);
            }
        }
    }
    CCutter bulged;
    bulged.InitFromRadii(5, 0);
    // A slope makes the bottom slightly conical, so the shortcut for a straight-up normal must not
    // be taken here.
    bulged.SetSlopeConstants(0.1);
    ASSERT_TRUE(bulged.HasFlatBulge());
    const Cxyz<float> tilted = DecodeContactNormal({0.0f, MakeContactCode(0, false, 0.5)}, bulged);
    EXPECT_LT(tilted.x, 0.0f);
    EXPECT_LT(tilted.z, 1.0f);
}

TEST(RequireContactCodeCutter, RefusesMoreTablePointsThanTheCodeNames)
{
    CCutter cutter = Ball5();
    // Filling the table up to exactly the limit must still pass; the single row pushed afterwards
    // is the first that is refused.
    while (cutter.profile.size() < kMaxContactProfilePoints) {
        const double k = static_cast<double>(cutter.profile.size());
        cutter.profile.push_back({5 + k, 5 + k});
        cutter.profileRadiusSquared.push_back((5 + k) * (5 + k));
    }
    EXPECT_EQ(FailureText([&] { RequireContactCodeCutter(cutter); }), "<no exception>");
    // The message begins with the expected text when rfind, limited to position 0, returns 0.
    cutter.profile.push_back({100, 100});
    EXPECT_EQ(FailureText([&] { RequireContactCodeCutter(cutter); }).rfind("Bad input data.", 0),
              0u);
}
}  // namespace
