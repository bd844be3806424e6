/*
 * Checks how a contact reference picks one end of one interval on one fibre of a weave, and how it
 * judges the contact code stored there. OneFibreEach builds a weave with one fibre in both sets,
 * so a reference left at its default indices resolves in either set. The codes judged by
 * IsAboveSegment come from MakeContactCode, whose packing the last test checks by itself.
 */
#include <gtest/gtest.h>

#include "Machining/Fibre/Weave.h"
#include "Machining/Tools/CutterContact.h"
#include "Machining/ZLevel/WeaveContactRef.h"
#include "Support/FailureText.h"

namespace {
// One fibre in each set, at x = 4 and y = 9, each with one interval.
CWeave OneFibreEach(std::uint32_t lowCode, std::uint32_t highCode)
{
    CWeave weave;
    FibreIntervalList x;
    x.position = 4;
    // 1.5 and 2.5 have exact float values, so the tests can compare points with EXPECT_EQ.
    x.Add({1.5f, 2.5f, {0, lowCode}, {0, highCode}, 0, 0, kNoLoop, kNoLoop});
    weave.xFibres.fibres.push_back(x);
    weave.xFibres.count = 1;
    FibreIntervalList y;
    y.position = 9;
    y.Add({-3, 7, {0, 0}, {0, 0}, 0, 0, kNoLoop, kNoLoop});
    weave.yFibres.fibres.push_back(y);
    weave.yFibres.count = 1;
    return weave;
}

TEST(WeaveContactRef, IsAboveSegment)
{
    struct Case
    {
        const char* name;
        std::int32_t k;
        bool flag;
        std::int32_t s;
        bool exact, above;
    };
    // A segment k higher than s counts as above, as 3 against 2. With k equal to s the flag
    // decides, and only while exact is false: k 2 with the flag is above s 2, without it not.
    const Case cases[] = {
        {"no contact, s 0", 0, false, 0, false, false},
        {"no contact, s 2", 0, true, 2, false, false},
        {"s -1", 3, true, -1, false, false},
        {"any contact above s 0", 1, false, 0, true, true},
        {"higher segment", 3, false, 2, true, true},
        {"at the row", 2, true, 2, false, true},
        {"at the row, exact only", 2, true, 2, true, false},
        {"along the segment", 2, false, 2, false, false},
        {"lower segment", 1, true, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CWeave weave = OneFibreEach(0, MakeContactCode(c.k, c.flag, 0.25));
        WeaveContactRef ref;
        ref.atEnd = true;
        EXPECT_EQ(ref.IsAboveSegment(weave, c.s, c.exact), c.above);
        // The start carries no contact.
        ref.atEnd = false;
        EXPECT_FALSE(ref.IsAboveSegment(weave, c.s, c.exact));
    }
}

TEST(WeaveContactRef, PointOfEitherSet)
{
    const CWeave weave = OneFibreEach(0, 0);
    WeaveContactRef ref;
    ref.atEnd = true;
    EXPECT_EQ(ref.GetPoint(weave).x, 4);
    EXPECT_EQ(ref.GetPoint(weave).y, 2.5f);
    ref.firstSet = false;
    ref.atEnd = false;
    EXPECT_EQ(ref.GetPoint(weave).x, -3);
    EXPECT_EQ(ref.GetPoint(weave).y, 9);
}

TEST(WeaveContactRef, IndicesOutsideTheWeaveRaise)
{
    const CWeave weave = OneFibreEach(0, 0);
    WeaveContactRef badFibre;
    // The weave has one fibre with one interval, so 1 is the first index past the end and -1 the
    // last before the start.
    badFibre.fibre = 1;
    WeaveContactRef badInterval;
    badInterval.interval = -1;
    for (const WeaveContactRef& ref : {badFibre, badInterval}) {
        const std::string text = FailureText([&] { ref.GetPoint(weave); });
        EXPECT_EQ(text.rfind("Generic algorithm failure. [exception thrown from "
                             "Machining\\ZLevel\\WeaveContactRef, line ",
                             0),
                  0u)
            << text;
    }
}

TEST(ContactCode, PacksTheFields)
{
    const std::uint32_t code = MakeContactCode(5, true, 0.5);
    EXPECT_EQ(ContactSegment(code), 5);
    EXPECT_TRUE(ContactFlag(code));
    // Half way is stored as 8388608, which is half of 2 to the power 24.
    EXPECT_EQ(code & kContactParameterMax, 8388608u);
    // 2 s + flag is capped at 127 and the parameter clamped.
    const std::uint32_t capped = MakeContactCode(80, false, 2);
    // 2 * 80 + 0 = 160 is cut to 127, which unpacks as 63 with the flag set, although false was
    // passed.
    EXPECT_EQ(ContactSegment(capped), 63);
    EXPECT_TRUE(ContactFlag(capped));
    EXPECT_EQ(ContactFraction(capped), 1);
}
}  // namespace
