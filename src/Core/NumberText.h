#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/CString.h"

// Numbers as text and back, and the length units lengths are shown and typed
// in. Lengths are always held in millimetres. Every function here is pure
// apart from reading the settings below, and may be called on any thread.

// Settings. The settings layer may change LengthUnitIndex and EditDecimals at
// start-up; the rest never change.
inline std::atomic<std::int32_t> LengthUnitIndex{0};  // 0 millimetres, 1 inches
inline std::atomic<std::int32_t> EditDecimals{4};     // decimals shown in edit controls
// A length in a unit is its millimetre value divided by the unit's factor. The
// inch factor is 25.4 rounded to float, as stored lengths were computed with it.
inline constexpr std::array<float, 2> UnitFactors = {1.0f, 25.4f};
inline constexpr std::string_view DecimalPoint = ".";
// The unit words a typed length may end with; entry i names unit i / 2.
const std::array<CString, 4>& UnitSuffixes();
// The factor of LengthUnitIndex; an index other than 0 or 1 counts as millimetres.
double CurrentUnitFactor();

// Fixed-point text of value rounded to decimals places: "-" for a negative
// value ("+" for any other when forceSign), the integer digits or "0", the
// separator and the fraction. trimZeros (or decimals 0 without keepSeparator)
// drops trailing fraction zeros and then a bare separator unless keepSeparator.
// A lone "-0" becomes "0" unless forceSign. Values of any size get all their
// digits. decimals is taken within 0 to 1074, the most places a double has;
// a value that is not a number gives "nan", infinities "inf" with their sign.
CString FormatFixed(double value, int decimals, bool forceSign, std::string_view separator,
                    bool trimZeros, bool keepSeparator);
// A mantissa of one digit before the separator, formatted as FormatFixed does,
// then "E" and the exponent as "%+04d". Zero and a value that is not a number
// give mantissa 0 with exponent 0.
CString FormatScientific(double value, int decimals, bool forceSign, std::string_view separator,
                         bool trimZeros, bool keepSeparator);

void FormatFixedInto(CString& out, double value, int decimals, bool forceSign,
                     std::string_view separator, bool trimZeros, bool keepSeparator);
CString FormatReal(double value, int decimals, bool forceSign, std::string_view separator,
                   bool trimZeros, bool keepSeparator);
CString FormatRealScientific(double value, int decimals, bool forceSign, std::string_view separator,
                             bool trimZeros, bool keepSeparator);
CString FormatFloat(float value, int decimals, std::string_view separator, bool trimZeros);
// Millimetres shown in the current length unit.
CString FormatFloatLength(float millimetres, int decimals, std::string_view separator,
                          bool trimZeros);
CString FormatLength(double millimetres, int decimals, std::string_view separator);

CString FormatInt(std::int32_t value);
CString FormatInt64(std::int64_t value);
CString BoolToText(bool value);

// Reads a real from text after any blanks: optional sign, integer digits, the
// separator and fraction digits, then an exponent after D, E, d or e. Answers
// the position after what was read; an empty separator reads nothing and
// leaves value alone. The value is the correctly rounded double of the digits
// read; one beyond the double range is an infinity or zero.
std::size_t ParseReal(std::string_view text, std::string_view separator, double& value);
// ParseReal with DecimalPoint; the position also passes the blanks after it.
std::size_t ParseRealTrimmed(std::string_view text, double& value);
// True when nothing but blanks follows the number.
bool ParseRealExact(std::string_view text, double& value);
// A decimal integer between blanks; an empty or blank text is 0. False, with
// value unchanged, for anything else or a number outside 32 bits.
bool ParseInteger(std::string_view text, std::int32_t& value);
// A number, optionally followed by a unit word of UnitSuffixes (any case) that
// ends the text, into millimetres; without a word the number is in the current
// unit. True when the whole text was read; millimetres is set either way.
bool ParseLength(std::string_view text, double& millimetres);

// 10 to the power n; 0 below 10^-307 and infinity above 10^308.
double PowerOfTen(std::int32_t n);
// x rounded to n decimals, halves and less going towards zero: 2.345 (stored
// just below) gives 2.34, 0.007 gives 0.01, 0.005 gives 0. A value too large
// to carry such decimals is answered unchanged.
double RoundToDecimals(double x, std::int32_t n);
// The square root, or 0 for a negative value or one that is not a number.
double SqrtOrZero(double x);
