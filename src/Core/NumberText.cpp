#include "Core/NumberText.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

#include "Core/MessageTable.h"
#include "Core/Messages.h"

namespace {
// Beyond this many decimals every digit of a double is 0: its smallest
// subnormal is 2^-1074, whose exact decimal expansion has 1074 places. More
// decimals are not written, so no count can make the text huge.
constexpr int kMaxDecimals = 1074;
// Longest fixed-point digit text of a double without its fraction: 309
// integer digits (DBL_MAX), the point and some slack.
constexpr std::size_t kMaxIntegerChars = 320;
// An exponent beyond this takes any digit text out of the double range; it
// stands for every larger exponent, so the arithmetic stays in 32 bits.
constexpr int kExponentLimit = 100000;
// Scaled values at or beyond 2^52 have no fractional part left to round.
constexpr double kNoFractionBits = 4503599627370496.0;
// Error of a scaled value, in units of its last place: half a unit from the
// stored value, half from the product, the rest for a power of ten that is
// itself rounded.
constexpr double kHalfUlps = 4;

// Keeps floating-point traps from firing inside a computation whose overflow
// or underflow is an answer (an infinity or zero), not an error; the caller's
// flags and traps are put back afterwards.
class CFloatingPointHold
{
public:
    CFloatingPointHold() { std::feholdexcept(&m_saved); }
    ~CFloatingPointHold() { std::fesetenv(&m_saved); }
    CFloatingPointHold(const CFloatingPointHold&) = delete;
    CFloatingPointHold& operator=(const CFloatingPointHold&) = delete;

private:
    std::fenv_t m_saved;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsExponentLetter(char c)
{
    return c == 'D' || c == 'E' || c == 'd' || c == 'e';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The text of a value that has no digits.
CString NonFiniteText(double value, bool forceSign)
{
    if (std::isnan(value))
        return "nan";
    if (value < 0)
        return "-inf";
    return forceSign ? "+inf" : "inf";
}

// Puts sign, integer digits, separator and fraction together and trims them
// into out, whose storage is reused. The trim works on the fraction only, so
// even an empty or digit-ending separator cannot eat integer digits.
void AssembleFixedInto(CString& out, bool negative, std::string_view integer,
                       std::string_view fraction, int decimals, bool forceSign,
                       std::string_view separator, bool trimZeros, bool keepSeparator)
{
    const bool trim = trimZeros || (decimals == 0 && !keepSeparator);
    if (trim) {
        while (!fraction.empty() && fraction.back() == '0')
            fraction.remove_suffix(1);
    }
    const bool dropSeparator = trim && fraction.empty() && !keepSeparator;
    // A lone "-0" would be written only to be replaced.
    if (negative && !forceSign && integer == "0" && fraction.empty() &&
        (dropSeparator || separator.empty()))
        negative = false;

    if (dropSeparator)
        separator = {};
    const bool withSign = negative || forceSign;
    // One resize and plain copies: the text is sized before it is written.
    out.resize((withSign ? 1 : 0) + integer.size() + separator.size() + fraction.size());
    char* p = out.data();
    if (withSign)
        *p++ = negative ? '-' : '+';
    for (const std::string_view piece : {integer, separator, fraction}) {
        if (!piece.empty())  // an empty view may have no data to copy from
            std::memcpy(p, piece.data(), piece.size());
        p += piece.size();
    }
}

CString AssembleFixed(bool negative, std::string_view integer, std::string_view fraction,
                      int decimals, bool forceSign, std::string_view separator, bool trimZeros,
                      bool keepSeparator)
{
    CString text;
    AssembleFixedInto(text, negative, integer, fraction, decimals, forceSign, separator, trimZeros,
                      keepSeparator);
    return text;
}

// Room for the digits of any double at any usable count of decimals.
using CFixedDigitBuffer = std::array<char, kMaxIntegerChars + kMaxDecimals + 2>;

// The most decimals the short road takes: 10^n is then an exact double.
constexpr int kShortRoadDecimals = 17;
// The short road holds the scaled value below 2^50, where a double still
// carries two bits below the units place to tell a half from its neighbours.
constexpr double kShortRoadScaled = 1125899906842624.0;
constexpr double kExactPowers[kShortRoadDecimals + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                         1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
// The magnitudes below which the scaled value stays below 2^50, by decimals.
constexpr std::array<double, kShortRoadDecimals + 1> kShortRoadLimits = [] {
    std::array<double, kShortRoadDecimals + 1> limits{};
    for (int n = 0; n <= kShortRoadDecimals; ++n)
        limits[static_cast<std::size_t>(n)] = kShortRoadScaled / kExactPowers[n];
    return limits;
}();
// The product magnitude · 10^n is rounded once, by at most half a unit in
// its last place, that is by at most 2^-53 of itself; twice that is the
// margin within which a fraction may be a half of the exact product.
constexpr double kProductError = 2.0 / 9007199254740992.0;

// "00" to "99", for digits written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the count lowest decimal digits of units so that they end at end,
// takes them off units and answers where they begin.
char* WriteLowDigits(char* end, std::uint64_t& units, int count)
{
    for (; count >= 2; count -= 2) {
        const std::size_t pair = 2 * static_cast<std::size_t>(units % 100);
        units /= 100;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    if (count > 0) {
        *--end = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    return end;
}

// The short road's units: the magnitude times 10^decimals rounded to a whole
// number in one product, unless the product lies too close to a half to tell
// which way the exact value rounds, or is too large to hold its units.
// Answers false where the long road must decide.
bool ShortRoadUnits(double magnitude, int decimals, std::uint64_t& units)
{
    if (decimals > kShortRoadDecimals)
        return false;
    // Compared before multiplying, so that the product cannot overflow.
    if (!(magnitude < kShortRoadLimits[decimals]))
        return false;
    const double scaled = magnitude * kExactPowers[decimals];
    // Not negative and below 2^50: the conversion truncates, which here is
    // the floor, in one instruction where floor is a call.
    const auto whole = static_cast<std::uint64_t>(scaled);
    const double part = scaled - static_cast<double>(whole);  // exact: one binade
    if (std::fabs(part - 0.5) <= scaled * kProductError)
        return false;
    units = whole + (part > 0.5 ? 1 : 0);
    return true;
}

// Separators longer than this take the long road, so that the short one's
// text always fits its buffer.
constexpr std::size_t kShortRoadSeparator = 64;

// FormatFixedInto by the short road: the whole text composed right to left
// in a buffer of its own, trailing zeros dropped before they are written,
// and copied into out once; a separator read from out is so copied before
// out changes. Answers false, leaving out alone, where the long road must
// take the value.
bool ShortFixedText(CString& out, double value, int decimals, bool forceSign,
                    std::string_view separator, bool trimZeros, bool keepSeparator)
{
    std::uint64_t units = 0;
    if (separator.size() > kShortRoadSeparator ||
        !ShortRoadUnits(std::fabs(value), decimals, units))
        return false;
    int places = decimals;
    if (trimZeros || (decimals == 0 && !keepSeparator)) {
        while (places > 0 && units % 10 == 0) {
            units /= 10;
            --places;
        }
        if (places == 0 && !keepSeparator)
            separator = {};
    }
    // The 17 decimals and 16 integer digits of the road at most, separator and sign.
    std::array<char, 40 + kShortRoadSeparator> buffer;
    char* const end = buffer.data() + buffer.size();
    char* p = WriteLowDigits(end, units, places);
    p -= separator.size();
    if (!separator.empty())
        std::memcpy(p, separator.data(), separator.size());
    const bool integerZero = units == 0;
    while (units >= 100)
        p = WriteLowDigits(p, units, 2);
    p = WriteLowDigits(p, units, units >= 10 ? 2 : 1);
    // A lone "-0" is written "0", as AssembleFixedInto writes it.
    bool negative = value < 0;
    if (negative && !forceSign && integerZero && places == 0 && separator.empty())
        negative = false;
    if (negative)
        *--p = '-';
    else if (forceSign)
        *--p = '+';
    out.assign(p, static_cast<std::size_t>(end - p));
    return true;
}

// The digits of |value| rounded to decimals places, split at the point, with
// as many fraction digits as decimals; both views are into the buffer. They
// are those of the C library's fixed-point conversion: the exact binary value
// rounded, a tie to even.
void FixedDigits(double magnitude, int decimals, CFixedDigitBuffer& buffer,
                 std::string_view& integer, std::string_view& fraction)
{
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, decimals);
    const std::string_view digits(buffer.data(),
                                  static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t point = digits.find('.');
    integer = digits.substr(0, point);
    fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
}

int UsableDecimals(int decimals)
{
    return std::clamp(decimals, 0, kMaxDecimals);
}

// The C run time's integer reader over a view: leading white space, optional
// sign, decimal digits; the position after them, or start when there are no
// digits. Large values stand as kExponentLimit.
std::size_t ReadExponent(std::string_view text, std::size_t start, int& exponent)
{
    std::size_t pos = start;
    while (pos < text.size() && IsCSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    const std::size_t digitsStart = pos;
    int magnitude = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        magnitude = std::min(magnitude * 10 + (text[pos] - '0'), kExponentLimit);
        ++pos;
    }
    if (pos == digitsStart) {
        exponent = 0;
        return start;
    }
    exponent = negative ? -magnitude : magnitude;
    return pos;
}

// The double nearest to the decimal number sign integer.fraction × 10^exponent.
double DecimalValue(bool negative, std::string_view integer, std::string_view fraction,
                    int exponent)
{
    // Leading integer zeros carry no value; trailing fraction zeros neither.
    while (!integer.empty() && integer.front() == '0')
        integer.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    std::string digits(integer);
    digits += fraction;
    const std::size_t leading = digits.find_first_not_of('0');
    double magnitude = 0;
    if (leading != std::string::npos) {
        // Order of the leading digit: the number lies in [10^order, 10^(order+1)).
        const std::int64_t order = static_cast<std::int64_t>(integer.size()) - 1 -
                                   static_cast<std::int64_t>(leading) + exponent;
        const std::int64_t digitExponent =
            static_cast<std::int64_t>(exponent) - static_cast<std::int64_t>(fraction.size());
        std::string text = digits.substr(leading);
        text += 'e';
        text += std::to_string(digitExponent);
        const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        if (result.ec == std::errc::result_out_of_range)
            magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -magnitude : magnitude;
}
}  // namespace

const std::array<CString, 4>& UnitSuffixes()
{
    static const std::array<CString, 4> suffixes = {
        MessageText(kMsgUnitMillimetres), MessageText(kMsgUnitMillimetresAlt),
        MessageText(kMsgUnitInch), MessageText(kMsgUnitInches)};
    return suffixes;
}

double CurrentUnitFactor()
{
    const std::int32_t unit = LengthUnitIndex.load();
    return UnitFactors[unit == 1 ? 1 : 0];
}

CString FormatFixed(double value, int decimals, bool forceSign, std::string_view separator,
                    bool trimZeros, bool keepSeparator)
{
    CString text;
    FormatFixedInto(text, value, decimals, forceSign, separator, trimZeros, keepSeparator);
    return text;
}

CString FormatScientific(double value, int decimals, bool forceSign, std::string_view separator,
                         bool trimZeros, bool keepSeparator)
{
    if (std::isinf(value))
        return NonFiniteText(value, forceSign);
    decimals = UsableDecimals(decimals);
    int exponent = 0;
    CString text;
    if (value == 0 || std::isnan(value)) {
        text = FormatFixed(0.0, decimals, forceSign, separator, trimZeros, keepSeparator);
    } else {
        // The shortest correct form of one digit before the point: a mantissa
        // that rounds up to 10 moves into the exponent.
        std::string digits(static_cast<std::size_t>(decimals) + 16, '\0');
        const auto result =
            std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                          std::chars_format::scientific, decimals);
        digits.resize(static_cast<std::size_t>(result.ptr - digits.data()));
        const std::size_t e = digits.find('e');
        std::from_chars(digits.data() + e + (digits[e + 1] == '+' ? 2 : 1),
                        digits.data() + digits.size(), exponent);
        const std::string fraction = decimals > 0 ? digits.substr(2, e - 2) : std::string();
        text = AssembleFixed(value < 0, std::string_view(digits).substr(0, 1), fraction, decimals,
                             forceSign, separator, trimZeros, keepSeparator);
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%+04d", exponent);
    return text + exponentText;
}

void FormatFixedInto(CString& out, double value, int decimals, bool forceSign,
                     std::string_view separator, bool trimZeros, bool keepSeparator)
{
    if (!std::isfinite(value)) {
        out = NonFiniteText(value, forceSign);
        return;
    }
    decimals = UsableDecimals(decimals);
    if (ShortFixedText(out, value, decimals, forceSign, separator, trimZeros, keepSeparator))
        return;
    CFixedDigitBuffer buffer;
    std::string_view integer;
    std::string_view fraction;
    FixedDigits(std::fabs(value), decimals, buffer, integer, fraction);
    // A separator read from the text about to be overwritten is kept apart.
    const std::less_equal<const char*> notAfter;
    if (!separator.empty() && notAfter(out.data(), separator.data()) &&
        notAfter(separator.data(), out.data() + out.capacity())) {
        const CString apart(separator);
        AssembleFixedInto(out, value < 0, integer, fraction, decimals, forceSign, apart, trimZeros,
                          keepSeparator);
        return;
    }
    AssembleFixedInto(out, value < 0, integer, fraction, decimals, forceSign, separator, trimZeros,
                      keepSeparator);
}

CString FormatReal(double value, int decimals, bool forceSign, std::string_view separator,
                   bool trimZeros, bool keepSeparator)
{
    return FormatFixed(value, decimals, forceSign, separator, trimZeros, keepSeparator);
}

CString FormatRealScientific(double value, int decimals, bool forceSign, std::string_view separator,
                             bool trimZeros, bool keepSeparator)
{
    return FormatScientific(value, decimals, forceSign, separator, trimZeros, keepSeparator);
}

CString FormatFloat(float value, int decimals, std::string_view separator, bool trimZeros)
{
    return FormatReal(value, decimals, false, separator, trimZeros, false);
}

CString FormatFloatLength(float millimetres, int decimals, std::string_view separator,
                          bool trimZeros)
{
    const float inUnit = millimetres / static_cast<float>(CurrentUnitFactor());
    return FormatFloat(inUnit, decimals, separator, trimZeros);
}

CString FormatLength(double millimetres, int decimals, std::string_view separator)
{
    return FormatReal(millimetres / CurrentUnitFactor(), decimals, false, separator, true, false);
}

CString FormatInt(std::int32_t value)
{
    return std::to_string(value);
}

CString FormatInt64(std::int64_t value)
{
    return std::to_string(value);
}

CString BoolToText(bool value)
{
    return value ? "true" : "false";
}

std::size_t ParseReal(std::string_view text, std::string_view separator, double& value)
{
    if (separator.empty())
        return 0;
    std::size_t pos = SkipBlanks(text, 0);

    // A sign may stand wherever the integer digits so far are all zeros.
    bool negative = false;
    bool signRead = false;
    std::string integer;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (IsDigit(c)) {
            integer += c;
        } else if ((c == '-' || c == '+') && !signRead &&
                   integer.find_first_not_of('0') == std::string::npos) {
            signRead = true;
            negative = c == '-';
        } else {
            break;
        }
    }

    std::string fraction;
    int exponent = 0;
    bool readExponent = false;
    if (pos < text.size()) {
        if (text.substr(pos).starts_with(separator)) {
            pos += separator.size();
            while (pos < text.size() && IsDigit(text[pos]))
                fraction += text[pos++];
            if (pos < text.size() && IsExponentLetter(text[pos]))
                readExponent = true;
        } else if (IsExponentLetter(text[pos])) {
            readExponent = true;
        }
    }
    if (readExponent)
        pos = ReadExponent(text, pos + 1, exponent);

    const CFloatingPointHold hold;
    value = DecimalValue(negative, integer, fraction, exponent);
    return pos;
}

std::size_t ParseRealTrimmed(std::string_view text, double& value)
{
    return SkipBlanks(text, ParseReal(text, DecimalPoint, value));
}

bool ParseRealExact(std::string_view text, double& value)
{
    return ParseRealTrimmed(text, value) == text.size();
}

bool ParseInteger(std::string_view text, std::int32_t& value)
{
    std::size_t pos = SkipBlanks(text, 0);
    if (pos == text.size()) {
        value = 0;
        return true;
    }
    const char* first = text.data() + pos;
    if (*first == '+')
        ++first;  // from_chars takes a minus only
    std::int32_t read = 0;
    const auto result = std::from_chars(first, text.data() + text.size(), read);
    if (result.ec != std::errc() || (first != text.data() + pos && *first == '-'))
        return false;
    pos = SkipBlanks(text, static_cast<std::size_t>(result.ptr - text.data()));
    if (pos != text.size())
        return false;
    value = read;
    return true;
}

bool ParseLength(std::string_view text, double& millimetres)
{
    double number = 0;
    std::size_t pos = SkipBlanks(text, ParseReal(text, DecimalPoint, number));
    double factor = CurrentUnitFactor();
    if (pos < text.size() && IsLetter(text[pos])) {
        const std::string_view word = text.substr(pos);
        const auto& suffixes = UnitSuffixes();
        for (std::size_t i = 0; i < suffixes.size(); ++i) {
            if (EqualIgnoringCase(word, suffixes[i])) {
                factor = UnitFactors[i / 2];
                pos = text.size();
                break;
            }
        }
    }
    const CFloatingPointHold hold;
    millimetres = number * factor;
    return pos == text.size();
}

double PowerOfTen(std::int32_t n)
{
    static constexpr double kTable[] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3,
                                        1e-2,  1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                        1e6,   1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                        1e14,  1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    if (n < -307)
        return 0.0;
    if (n > 308)  // computed, it would raise the overflow trap
        return std::numeric_limits<double>::infinity();
    if (n >= -10 && n <= 20)
        return kTable[n + 10];
    // 10^|n| as the product of the squares 10^(2^k) whose bits are set in |n|;
    // the square is not taken past the highest bit, where it would overflow.
    unsigned bits = static_cast<unsigned>(n < 0 ? -n : n);
    double result = 1.0;
    double square = 10.0;
    for (;;) {
        if (bits & 1u)
            result *= square;
        bits >>= 1;
        if (bits == 0)
            break;
        square *= square;
    }
    return n < 0 ? 1.0 / result : result;
}

double RoundToDecimals(double x, std::int32_t n)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    const double scale = PowerOfTen(n);
    if (scale == 0)
        return 0.0;  // every place left of 10^308 rounds away
    // y = x · 10^n may overflow or underflow here: held, that is an answer.
    const CFloatingPointHold hold;
    double y = x * scale;
    if (!std::isfinite(y) || std::fabs(y) >= kNoFractionBits)
        return x;  // the double has no digits that far down
    // A fraction above one half moves y one unit outwards. A fraction within
    // the scaled value's representation error of one half is that half and
    // is dropped: the decimal 2.345, stored as 2.34500000000000019..., scales
    // to 234.50000000000003.
    const double tolerance = kHalfUlps * std::numeric_limits<double>::epsilon() * std::fabs(y);
    const double fraction = y - std::trunc(y);
    if (std::fabs(fraction) > 0.5 + tolerance)
        y += std::copysign(1.0, fraction);
    return std::trunc(y) / scale;
}

double SqrtOrZero(double x)
{
    // A quiet comparison: a NaN must not raise the invalid-operation trap.
    return std::isgreaterequal(x, 0.0) ? std::sqrt(x) : 0.0;
}
