/*
 * Checks how many equal chords an arc needs so that none strays from it by more than a tolerance.
 * Hand-worked counts pin the two rules, one for tolerances below the radius and one for coarser
 * tolerances, and a sweep over radii and tolerances then confirms that the count is both
 * sufficient and minimal. The last two tests separate a tolerance that is zero or negative, which
 * yields one chord, from input with no defined count, which raises an error.
 */
#include "Geometry/ChordCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "Core/MathConstants.h"
#include "Support/FailureText.h"

TEST(SegmentCountForArc, HandCheckedCounts)
{
    struct Case
    {
        const char* name;
        double radius, sweep, tolerance;
        int count;
    };
    // At radius 10 and tolerance 0.01 a chord spans about 0.0894 radians, so a full turn needs
    // 70.2, rounded up to 71. From a tolerance equal to the radius on, the count is the number of
    // whole quarter turns plus one: a half turn gives 3, a hair under a quarter gives 1.
    const Case cases[] = {
        {"quarter turn, fine", 10, HalfPi, 0.01, 18},
        {"half turn, fine", 10, Pi, 0.01, 36},
        {"full turn, fine", 10, TwoPi, 0.01, 71},
        {"no sweep", 10, 0, 0.01, 1},
        {"tolerance above radius", 10, Pi, 20, 3},
        {"tolerance equal to radius", 10, TwoPi, 10, 5},
        {"quarter rule, exactly a quarter", 1, HalfPi, 1, 2},
        {"quarter rule, just below a quarter", 1, std::nextafter(HalfPi, 0.0), 1, 1},
        {"coarse tolerance, almost a full turn", 1, std::nextafter(TwoPi, 0.0), 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentCountForArc(c.radius, c.sweep, c.tolerance), c.count);
    }
}

TEST(SegmentCountForArc, ChordsStayWithinTolerance)
{
    // Property: with n chords the sagitta r (1 - cos(sweep / 2n)) is within the
    // tolerance, and with one chord fewer it would not be.
    for (double r : {0.5, 3.0, 10.0, 250.0}) {
        for (double tol : {0.001, 0.01, 0.1}) {
            for (int i = 1; i <= 20; ++i) {
                // Dividing by 20.5 keeps the sweep short of a full turn.
                const double sweep = TwoPi * i / 20.5;
                const int n = SegmentCountForArc(r, sweep, tol);
                SCOPED_TRACE(testing::Message() << r << " " << tol << " " << sweep);
                EXPECT_LE(r * (1 - std::cos(sweep / (2 * n))), tol * (1 + 1e-9));
                // With a single chord, n - 1 would be 0 and the angle below undefined.
                if (n > 1) {
                    EXPECT_GT(r * (1 - std::cos(sweep / (2 * (n - 1)))), tol * 0.999);
                }
            }
        }
    }
}

TEST(SegmentCountForArc, UnsetToleranceGivesOneChord)
{
    EXPECT_EQ(SegmentCountForArc(10, TwoPi, 0), 1);
    EXPECT_EQ(SegmentCountForArc(10, Pi, -1), 1);
    EXPECT_EQ(SegmentCountForArc(0, Pi, -1), 1);
}

TEST(SegmentCountForArc, UndefinedCountIsBadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double radius, sweep, tolerance;
        // Which of the two checks refuses it: the unset tolerance, or a
        // count beyond the integers.
        int check;
    };
    // A tolerance of 1e-300 vanishes when 1 - tolerance / radius is rounded to 1, which leaves a
    // step of 0 and an endless count.
    const Case cases[] = {
        {"NaN tolerance", 10, Pi, nan, 0},
        {"tolerance below the radius's rounding", 10, Pi, 1e-300, 1},
        {"NaN sweep", 10, nan, 0.01, 1},
        {"negative sweep", 10, -Pi, 0.01, 1},
        {"infinite sweep", 10, std::numeric_limits<double>::infinity(), 0.01, 1},
    };
    std::map<int, std::set<std::string>> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            FailureText([&] { SegmentCountForArc(c.radius, c.sweep, c.tolerance); });
        EXPECT_EQ(MaskedLine(text, "Geometry\\ChordCount"),
                  "Bad input data. [exception thrown from Geometry\\ChordCount, line N.]");
        // The unmasked text is kept because the line number is all that tells the two checks
        // apart: one text per set means one place, and different texts mean different places.
        texts[c.check].insert(text);
    }
    // Each check raises from one place of its own.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].size(), 1u);
    EXPECT_EQ(texts[1].size(), 1u);
    EXPECT_NE(*texts[0].begin(), *texts[1].begin());
}
