/*
 * Checks the conversion between numbers and text: fixed and scientific formatting, lengths in the
 * current unit, the parsers, and the rounding and power helpers beneath them. Formatting is
 * compared with tables of chosen cases and, over a large set of values, with the digits of the C
 * library. Parsers report how far they read or whether the text was acceptable, and hand the value
 * back through a reference, which the tests preset to see what is written. The length unit is a
 * global that the length functions consult, so tests that change it do so through a scoped object.
 */
#include "Core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Support/FloatingPointTraps.h"

namespace {
// Sets the length unit for one test and puts millimetres back.
class CLengthUnit
{
public:
    explicit CLengthUnit(int unit) { LengthUnitIndex = unit; }
    // Puts back 0, not the unit found on entry, so two of these must not be nested. The destructor
    // also runs when a failed ASSERT leaves the test early.
    ~CLengthUnit() { LengthUnitIndex = 0; }
};

// The factor is the float nearest to 25.4 widened to double, about 25.3999996, so expected lengths
// must be computed from it and not from 25.4.
const double kInch = static_cast<double>(25.4f);
}  // namespace

TEST(NumberText, FixedPointText)
{
    struct Case
    {
        double value;
        int decimals;
        bool forceSign, trimZeros, keepSeparator;
        const char* text;
    };
    // Trimming removes only zeros of the fraction, so 100 keeps its own. A negative value that
    // rounds to zero keeps its minus as "-0.000", but once trimmed to "-0" it becomes "0" unless a
    // sign is forced. Negative decimals count as 0, and 2.5 then gives "2" because an exact half
    // goes to the even digit. 1e23 shows the digits of the double actually stored.
    const Case cases[] = {
        {3.14159, 3, false, false, false, "3.142"},
        {3.14159, 3, false, true, false, "3.142"},
        {2.5, 3, false, true, false, "2.5"},
        {2.0, 3, false, true, false, "2"},
        {2.0, 3, false, true, true, "2."},
        {2.0, 0, false, false, true, "2."},
        {2.0, 0, false, false, false, "2"},
        {20.0, 0, false, false, false, "20"},
        {100.0, 2, false, true, false, "100"},
        {0.5, 2, true, false, false, "+0.50"},
        {0.001, 3, false, false, false, "0.001"},
        {0.0001, 3, false, false, false, "0.000"},
        {-1.25, 15, false, true, false, "-1.25"},
        {-0.0001, 3, false, false, false, "-0.000"},
        {-0.0001, 3, false, true, false, "0"},
        {-0.0001, 3, true, true, false, "-0"},
        {-0.0, 15, false, true, false, "0"},
        {0.0, 2, true, false, false, "+0.00"},
        {0.9996, 3, false, false, false, "1.000"},
        {123456789.125, 15, false, true, false, "123456789.125"},
        {2.5, -3, false, false, false, "2"},
        {1e23, 0, false, true, false, "99999999999999991611392"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.decimals));
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.forceSign, ".", c.trimZeros, c.keepSeparator),
                  c.text);
    }
    EXPECT_EQ(FormatFixed(1.5, 2, false, ",", false, false), "1,50");
    // The separator may be longer than one character.
    EXPECT_EQ(FormatFixed(1.5, 2, false, "<dp>", true, false), "1<dp>5");
}

namespace {
// Every kind of value a post program formats: whole numbers, negatives,
// halves and quarters, values a hair either side of a decimal half, tiny and
// huge magnitudes, subnormals and raw bit patterns.
std::vector<double> ValuesToFormat()
{
    using Limits = std::numeric_limits<double>;
    std::vector<double> values = {
        0.0,   -0.0,  1e-7,  -1e-7,  0.5,    1.5,    2.5,          -2.5,         0.125,
        0.375, 2.345, 0.007, 0.005,  5e-5,   15e-5,  1e15,         1e16,         1e17,
        1e22,  1e23,  1e300, -1e300, 0x1p50, 0x1p49, 0x1p52 - 0.5, 0x1p50 - 0.5, 0x1p49 - 0.5,
        -0.04, 99.95, -9.96, 0.1,    1e-4,   -5e-5,  123.45678,    -0.00004999};
    values.insert(values.end(), {Limits::max(), Limits::min(), Limits::denorm_min()});
    // A fixed seed makes each run test the same values, so a failure can be repeated.
    std::mt19937_64 random(20261231);
    for (int i = 0; i < 1200; ++i) {
        const double sign = i % 2 ? -1.0 : 1.0;
        values.push_back(sign * static_cast<double>(random() % 2000001));
        // Dividing by a power of two up to 2 to the 23 is exact here, so real ties come up and
        // test the rounding to even.
        values.push_back(sign * std::ldexp(static_cast<double>(random() % 100001), -(i % 24)));
        // A decimal half at some place and its two neighbours.
        const double half = (static_cast<double>(random() % 1000000) + 0.5) / PowerOfTen(i % 9);
        values.push_back(sign * half);
        // One representable step towards zero and one away from it: the smallest changes that can
        // decide which way a value rounds.
        values.push_back(sign * std::nextafter(half, 0.0));
        values.push_back(sign * std::nextafter(half, 1e300));
        // The shift leaves 53 bits, which a double holds exactly.
        values.push_back(sign * std::ldexp(static_cast<double>(random() >> 11), -(i % 90)));
        const std::uint64_t bits = random();
        double raw = 0;
        std::memcpy(&raw, &bits, sizeof raw);
        // Infinities and NaNs have no digits to compare and are tested separately below.
        if (std::isfinite(raw))
            values.push_back(raw);
    }
    return values;
}
}  // namespace

// The digits are those of the C library's "%.*f". "%#" keeps the point at 0
// decimals, as keepSeparator does; -0 is written without its sign.
TEST(NumberText, FixedPointDigitsMatchTheCLibrary)
{
    const std::vector<double> values = ValuesToFormat();
    // The longest text is the largest double with its 309 whole digits, a sign, the point and 20
    // decimals, far below this size.
    char expected[2048];
    int mismatches = 0;
    for (int decimals = 0; decimals <= 20; ++decimals) {
        for (const double value : values) {
            // The comparison with 0 is true for -0.0 as well, which therefore prints without its
            // sign. Small negatives that merely round to zero keep theirs in both texts.
            std::snprintf(expected, sizeof expected, "%#.*f", decimals, value == 0 ? 0.0 : value);
            const CString text = FormatFixed(value, decimals, false, ".", false, true);
            // All mismatches are counted but only the first ten are described, so a general
            // failure does not flood the output.
            if (text != expected && ++mismatches <= 10)
                ADD_FAILURE() << std::hexfloat << value << " at " << decimals << ": " << text
                              << ", not " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The trimmed and signed forms, as a post program writes its coordinates,
// are the C library's digits cut by the stated rule: trailing fraction zeros
// and then a bare separator go, a lone "-0" is "0" unless a sign is forced.
TEST(NumberText, TrimmedFixedPointTextMatchesTheCLibrary)
{
    const std::vector<double> values = ValuesToFormat();
    char digits[2048];
    int mismatches = 0;
    for (int decimals = 0; decimals <= 18; ++decimals) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double value = values[i];
            const bool forceSign = i % 3 == 0;
            // Printed without a sign, since the sign is put in front by hand once the zeros are
            // trimmed.
            std::snprintf(digits, sizeof digits, "%#.*f", decimals, std::fabs(value));
            for (const bool trimZeros : {false, true}) {
                for (const bool keepSeparator : {false, true}) {
                    std::string expected = digits;
                    // At 0 decimals the bare point must go even when no trimming is asked for.
                    if (trimZeros || (decimals == 0 && !keepSeparator)) {
                        // The point is still present because of "%#", so the search stops there at
                        // the latest: "100.00" becomes "100." and its whole digits stay.
                        expected.erase(expected.find_last_not_of('0') + 1);
                        if (expected.back() == '.' && !keepSeparator)
                            expected.pop_back();
                    }
                    // -0.0 is not below 0, so it gets no minus, though it does get a plus when a
                    // sign is forced.
                    expected.insert(0, value < 0 ? "-" : forceSign ? "+" : "");
                    // Arises for instance from -0.0001 at 3 decimals, trimmed from "-0.000".
                    if (expected == "-0" && !forceSign)
                        expected = "0";
                    // Replaced last, because the steps above look for a single point character.
                    if (const std::size_t at = expected.find('.'); at != std::string::npos)
                        expected.replace(at, 1, "<,>");
                    const CString text =
                        FormatFixed(value, decimals, forceSign, "<,>", trimZeros, keepSeparator);
                    if (text != expected && ++mismatches <= 10)
                        ADD_FAILURE()
                            << std::hexfloat << value << " at " << decimals << " trim " << trimZeros
                            << " keep " << keepSeparator << ": " << text << ", not " << expected;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Text written into a string that already holds text keeps nothing of it, also
// when the separator is read from that very string.
TEST(NumberText, FixedPointTextIntoAString)
{
    CString text = "a much longer text than any number";
    FormatFixedInto(text, -2.25, 1, false, ".", false, false);
    // -2.25 is stored exactly, so this is a true tie and goes to the even digit 2.
    EXPECT_EQ(text, "-2.2");
    text = ",";
    // The same string is both target and separator, so the separator has to be used before the old
    // text is lost.
    FormatFixedInto(text, 1.5, 2, false, text, false, false);
    EXPECT_EQ(text, "1,50");
    // -0.3 rounds to a lone "-0" here, which drops its sign.
    FormatFixedInto(text, -0.3, 0, false, "", false, true);
    EXPECT_EQ(text, "0");
}

TEST(NumberText, FixedPointTextOfHugeValuesHasEveryDigit)
{
    const double max = std::numeric_limits<double>::max();
    const CString text = FormatReal(max, 15, false, ".", true, false);
    // The largest double is about 1.8e308, which makes 309 whole digits. Its fifteen fraction
    // zeros and the point are trimmed.
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.substr(0, 17), "17976931348623157");
    EXPECT_EQ(std::stod(text), max);

    const CString negative = FormatReal(-max, 15, false, ".", false, false);
    // The sign, 309 digits, the point and 15 decimals.
    EXPECT_EQ(negative.size(), 1 + 309 + 1 + 15u);
    EXPECT_EQ(negative.substr(negative.size() - 16), ".000000000000000");

    // No more places are written than a double can have.
    const double smallest = std::numeric_limits<double>::denorm_min();
    const CString fine = FormatFixed(smallest, 2000000000, false, ".", false, false);
    // The smallest double is 2 to the power -1074, which ends after exactly 1074 decimals, so the
    // two billion asked for are cut to that. The 2 counts the leading "0.".
    EXPECT_EQ(fine.size(), 2 + 1074u);
    // The value is about 4.94e-324, so 323 zeros follow the point before its first digit.
    EXPECT_EQ(fine.find_first_not_of('0', 2), 2 + 323u);
    EXPECT_EQ(fine.substr(2 + 323, 3), "494");
    EXPECT_EQ(fine.substr(2 + 1074 - 3), "625");
    // One digit and the point, 1074 decimals, and the five characters of "E-001".
    EXPECT_EQ(FormatScientific(0.5, 2000000000, false, ".", false, false).size(), 2 + 1074 + 5u);
}

TEST(NumberText, TextOfValuesWithoutDigits)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatFixed(std::nan(""), 3, false, ".", true, false), "nan");
    EXPECT_EQ(FormatFixed(inf, 3, true, ".", true, false), "+inf");
    EXPECT_EQ(FormatFixed(-inf, 3, false, ".", true, false), "-inf");
    EXPECT_EQ(FormatScientific(-inf, 3, false, ".", true, false), "-inf");
    // Unlike the fixed form, the scientific form writes a NaN as zero.
    EXPECT_EQ(FormatScientific(std::nan(""), 2, false, ".", false, false), "0.00E+000");
}

TEST(NumberText, ScientificText)
{
    struct Case
    {
        double value;
        int decimals;
        bool trimZeros;
        const char* text;
    };
    // Rounding can carry into a new digit, and then the exponent moves too: 9.99996 at 4 decimals
    // becomes 10.0000 and is written as 1.0000E+001. The exponent has a sign and three digits in
    // these cases. Both zeros are written alike, without a sign.
    const Case cases[] = {
        {1234.5, 2, false, "1.23E+003"},   {0.00042, 1, false, "4.2E-004"},
        {-1234.5, 2, false, "-1.23E+003"}, {9.99996, 4, false, "1.0000E+001"},
        {999.96, 2, false, "1.00E+003"},   {0.099999, 3, false, "1.000E-001"},
        {1000.0, 3, true, "1E+003"},       {0.0, 2, false, "0.00E+000"},
        {-0.0, 2, false, "0.00E+000"},     {5.5e-12, 0, false, "6E-012"},
        {1e300, 1, false, "1.0E+300"},     {4.9406564584124654e-324, 2, false, "4.94E-324"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatScientific(c.value, c.decimals, false, ".", c.trimZeros, false), c.text);
    }
    EXPECT_EQ(FormatRealScientific(0.5, 1, true, ",", false, false), "+5,0E-001");
}

TEST(NumberText, FloatAndLengthText)
{
    EXPECT_EQ(FormatFloat(0.1f, 6, ".", true), "0.1");
    // Ten decimals show what the float really holds, since 0.1f is slightly more than 0.1. At six
    // decimals that excess is rounded away.
    EXPECT_EQ(FormatFloat(0.1f, 10, ".", false), "0.1000000015");
    EXPECT_EQ(FormatLength(12.5, 4, "."), "12.5");
    EXPECT_EQ(FormatFloatLength(12.5f, 4, ".", false), "12.5000");
    // The lines above still run in millimetres; from here to the end of the test lengths are shown
    // in inches.
    const CLengthUnit inches(1);
    // 25.4 divided by the slightly smaller factor is about 1.000000015, which rounds to 1 at 4
    // decimals.
    EXPECT_EQ(FormatLength(25.4, 4, "."), "1");
    EXPECT_EQ(FormatLength(12.7, 4, ","), "0,5");
    EXPECT_EQ(FormatFloatLength(50.8f, 3, ".", true), "2");
}

TEST(NumberText, IntegerAndBoolText)
{
    // Written as a subtraction because 2147483648 alone does not fit an int.
    EXPECT_EQ(FormatInt(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatInt64(std::int64_t{1} << 40), "1099511627776");
    EXPECT_EQ(FormatInt64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(BoolToText(true), "true");
    EXPECT_EQ(BoolToText(false), "false");
}

TEST(NumberText, ParseRealStopsAfterTheNumber)
{
    struct Case
    {
        const char* text;
        const char* separator;
        double value;
        std::size_t end;
    };
    // The end is the index after the last character read, with leading blanks counted: two blanks
    // and "-12.5e2" give 9. D serves as an exponent letter too. An exponent letter without digits
    // is read but changes nothing, and a sign behind it is left unread, so "7e+" ends at 2. A sign
    // after a leading zero still counts, as in "0-5", while "1-2" stops after the 1.
    const Case cases[] = {
        {"  -12.5e2x", ".", -1250, 9},
        {"1,5", ".", 1, 1},
        {"1,5", ",", 1.5, 3},
        {"3.25", "<dp>", 3, 1},
        {"3<dp>25", "<dp>", 3.25, 7},
        {"", ".", 0, 0},
        {"   ", ".", 0, 3},
        {"abc", ".", 0, 0},
        {".5", ".", 0.5, 2},
        {"-.5", ".", -0.5, 3},
        {"2.", ".", 2, 2},
        {"1.5D3", ".", 1500, 5},
        {"1.e3", ".", 1000, 4},
        {"25E-1;", ".", 2.5, 5},
        {"7e", ".", 7, 2},
        {"7ex", ".", 7, 2},
        {"7e+", ".", 7, 2},
        {"0-5", ".", -5, 3},
        {"+-5", ".", 0, 1},
        {"1-2", ".", 1, 1},
        {"0.1", ".", 0.1, 3},
        {"1.7976931348623157e308", ".", std::numeric_limits<double>::max(), 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A value no case expects, so a parser that failed to write its result would be noticed.
        double value = -99;
        EXPECT_EQ(ParseReal(c.text, c.separator, value), c.end);
        EXPECT_EQ(value, c.value);
    }
    double untouched = -99;
    EXPECT_EQ(ParseReal("12", "", untouched), 0u);
    EXPECT_EQ(untouched, -99);
}

TEST(NumberText, ParseRealOutsideTheDoubleRangeRaisesNoTrap)
{
    // Lives to the end of the test, so each parse below runs under it.
    const CFloatingPointTraps traps;
    const std::string longDigits(400, '9');
    const std::string longFraction = "0." + std::string(400, '3');
    // The fraction alone is 1e-351, below the smallest double. Only when its scale is combined
    // with the exponent before scaling does the result come out as 1e49.
    const std::string tinyThenLarge = "0." + std::string(350, '0') + "1e400";
    double value = 0;
    ParseReal("1e999", ".", value);
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
    ParseReal("-1e999", ".", value);
    EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
    ParseReal("1e-999", ".", value);
    EXPECT_EQ(value, 0.0);
    // A zero stays zero whatever its exponent. Multiplying it by an overflowed power would give a
    // NaN.
    ParseReal("0e999", ".", value);
    EXPECT_EQ(value, 0.0);
    // The value overflows, yet all 400 digits are still consumed.
    EXPECT_EQ(ParseReal(longDigits, ".", value), 400u);
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
    ParseReal(longFraction, ".", value);
    EXPECT_EQ(value, 1.0 / 3.0);
    ParseReal(tinyThenLarge, ".", value);
    EXPECT_DOUBLE_EQ(value, 1e49);
    ParseReal("4.9406564584124654e-324", ".", value);
    EXPECT_EQ(value, std::numeric_limits<double>::denorm_min());
    double mm = 0;
    // The number fits a double, but its conversion to millimetres overflows to infinity.
    ParseLength("1e308 inch", mm);
    EXPECT_EQ(mm, std::numeric_limits<double>::infinity());
}

TEST(NumberText, ParseRealTrimmedAndExact)
{
    double value = 0;
    // The blanks after the number are skipped as well: one blank, the digit and two blanks make 4.
    EXPECT_EQ(ParseRealTrimmed(" 7  x", value), 4u);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(ParseRealExact(" 7 ", value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(ParseRealExact("7 x", value));
    // The point is the separator here, so reading stops at the comma and text is left over.
    EXPECT_FALSE(ParseRealExact("1,5", value));
    EXPECT_TRUE(ParseRealExact("", value));
    EXPECT_EQ(value, 0);
}

TEST(NumberText, FormattedRealsReadBack)
{
    for (double v : {0.1, -2.5, 1.0 / 3.0, 123456.789, 1e-7, 6.02214076e23}) {
        SCOPED_TRACE(v);
        double back = 0;
        // 30 decimals leave 1e-7 with 24 significant digits, more than the 17 that identify a
        // double.
        ASSERT_TRUE(ParseRealExact(FormatReal(v, 30, false, ".", true, false), back));
        EXPECT_EQ(back, v);
        // The digit before the point and 16 after it make those 17.
        ASSERT_TRUE(ParseRealExact(FormatScientific(v, 16, false, ".", true, false), back));
        EXPECT_EQ(back, v);
    }
}

TEST(NumberText, ParseInteger)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Blanks are allowed around the number but not within it, and blank text counts as 0. Both
    // ends of the 32-bit range are accepted and the next value beyond each is refused, not
    // wrapped.
    const Case cases[] = {
        {" 42 ", true, 42},
        {"4 2", false, -1},
        {"", true, 0},
        {"  ", true, 0},
        {"-17", true, -17},
        {"+7", true, 7},
        {"+-5", false, -1},
        {"+", false, -1},
        {"1.5", false, -1},
        {"2147483647", true, 2147483647},
        {"2147483648", false, -1},
        {"-2147483648", true, -2147483647 - 1},
        {"-2147483649", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text must leave this -1 as it is.
        std::int32_t value = -1;
        EXPECT_EQ(ParseInteger(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberText, ParseLength)
{
    struct Case
    {
        const char* text;
        bool ok;
        double millimetres;
    };
    // The unit may be in either case and may follow the number directly. Blanks may end a text
    // without a unit, but not follow a unit. When the unit is refused, the number read so far is
    // still stored, so "2 cm" fails and yet gives 2.
    const Case cases[] = {
        {"2 inches", true, 2 * kInch},
        {"2 INCH", true, 2 * kInch},
        {"2inch", true, 2 * kInch},
        {" 2.5 mm", true, 2.5},
        {"2 MM", true, 2},
        {"2 cm", false, 2},
        {"2 mm ", false, 2},
        {"3", true, 3},
        {"3 ", true, 3},
        {"2 inch es", false, 2},
        {"x", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double mm = -1;
        EXPECT_EQ(ParseLength(c.text, mm), c.ok);
        EXPECT_EQ(mm, c.millimetres);
    }
    double mm = 0;
    EXPECT_TRUE(ParseLength("2 inches", mm));
    // The digits beyond 50.8 come from the float factor and would differ with a factor of exactly
    // 25.4.
    EXPECT_EQ(FormatReal(mm, 15, false, ".", false, false), "50.799999237060547");
}

TEST(NumberText, ParseLengthWithoutUnitUsesTheCurrentUnit)
{
    const CLengthUnit inches(1);
    double mm = 0;
    EXPECT_TRUE(ParseLength("3", mm));
    EXPECT_EQ(mm, 3 * kInch);
    // A unit in the text overrides the current one.
    EXPECT_TRUE(ParseLength("3 mm", mm));
    EXPECT_EQ(mm, 3);
}

TEST(NumberText, UnknownLengthUnitIndexCountsAsMillimetres)
{
    // An index outside the known units must not be used to look up a factor.
    const CLengthUnit unknown(7);
    EXPECT_EQ(CurrentUnitFactor(), 1.0);
    double mm = 0;
    EXPECT_TRUE(ParseLength("3", mm));
    EXPECT_EQ(mm, 3);
}

TEST(NumberText, PowerOfTen)
{
    for (int n = -10; n <= 20; ++n) {
        SCOPED_TRACE(n);
        // Compared for exact equality, since these powers should be the nearest doubles. The
        // extreme ones further down are allowed a few units in the last place.
        EXPECT_EQ(PowerOfTen(n), std::stod("1e" + std::to_string(n)));
    }
    EXPECT_EQ(PowerOfTen(21), 1e21);
    EXPECT_DOUBLE_EQ(PowerOfTen(-100), 1e-100);
    EXPECT_DOUBLE_EQ(PowerOfTen(-307), 1e-307);
    // 1e-308 lies below the smallest normal double, and the result is plain zero.
    EXPECT_EQ(PowerOfTen(-308), 0.0);
    const CFloatingPointTraps traps;
    EXPECT_DOUBLE_EQ(PowerOfTen(308), 1e308);
    // The largest double is about 1.8e308, so 309 is the first exponent to overflow.
    EXPECT_EQ(PowerOfTen(309), std::numeric_limits<double>::infinity());
    EXPECT_EQ(PowerOfTen(2147483647), std::numeric_limits<double>::infinity());
}

TEST(NumberText, RoundToDecimals)
{
    struct Case
    {
        double x;
        int n;
        double rounded;
    };
    // A decimal half goes towards zero, for either sign: 2.345 gives 2.34 and 1250 at -2 gives
    // 1200, while anything clearly above the half rounds away from zero. Values past the 32-bit
    // range still round correctly. Where scaling would leave the usable range, as with 1e300 at
    // 20, the value comes back unchanged.
    const Case cases[] = {
        {2.345, 2, 2.34},
        {2.346, 2, 2.35},
        {-1.006, 2, -1.01},
        {0.004, 2, 0},
        {0.007, 2, 0.01},
        {-0.007, 2, -0.01},
        {0.005, 2, 0},
        {0.015, 2, 0.01},
        {2.3450000001, 2, 2.35},
        {-2.345, 2, -2.34},
        {0.75, 0, 1},
        {1234, -2, 1200},
        {1250, -2, 1200},
        {1251, -2, 1300},
        {3000000000.7, 0, 3000000001},
        {-3000000000.7, 0, -3000000001},
        {1e17 + 16, 2, 1e17 + 16},
        {1e300, 20, 1e300},
        {7, -400, 0},
        {0.5, 400, 0.5},
    };
    const CFloatingPointTraps traps;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.n));
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.n), c.rounded);
    }
    // A NaN is not equal to itself, so it cannot be part of the table.
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

TEST(NumberText, SqrtOrZero)
{
    EXPECT_EQ(SqrtOrZero(6.25), 2.5);
    EXPECT_EQ(SqrtOrZero(0), 0);
    EXPECT_EQ(SqrtOrZero(-1), 0);
    const CFloatingPointTraps traps;
    // In IEEE 754 an ordered comparison with a NaN raises the invalid exception, so even a plain
    // test for a negative value matters while the traps object is alive.
    EXPECT_EQ(SqrtOrZero(std::nan("")), 0);
}

TEST(NumberText, UnitSuffixesComeFromTheMessageTable)
{
    // Each unit has two neighbouring entries, so the order matters as much as the words.
    const auto& suffixes = UnitSuffixes();
    EXPECT_EQ(suffixes[0], "mm");
    EXPECT_EQ(suffixes[1], "mm");
    EXPECT_EQ(suffixes[2], "inch");
    EXPECT_EQ(suffixes[3], "inches");
}
