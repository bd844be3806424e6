// The string built-ins: splitting, length, number formatting, case,
// substrings, search and replace. Lengths and positions count UTF-16 code
// units from 0, as the stored text does; a cut through a surrogate pair
// leaves a replacement character.
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <string_view>

#include "Core/NumberText.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Platform/Utf16.h"

namespace {
// IntToStringEx pads to at most this many characters; a wider field is the
// run-time error, not an allocation of gigabytes.
constexpr std::int32_t kMaxFieldWidth = 65536;  // characters

// The factor of a run's distance units: 0 millimetres, 1 inches.
constexpr double kMillimetresPerInch = 25.4;

void PushString(MList* result, CString value)
{
    SetSingleValue<StringList>(result, std::move(value));
}

void PushInt(MList* result, std::int32_t value)
{
    SetSingleValue<IntList>(result, value);
}

// count units of text from start, both clamped to the text.
CString Units(const std::u16string& text, std::int64_t start, std::int64_t count)
{
    const auto size = static_cast<std::int64_t>(text.size());
    start = std::clamp<std::int64_t>(start, 0, size);
    count = std::clamp<std::int64_t>(count, 0, size - start);
    return FromUtf16(std::u16string_view(text).substr(static_cast<std::size_t>(start),
                                                      static_cast<std::size_t>(count)));
}

// The pieces between the tokens; a token at the very end adds no empty last
// piece. An empty token would never advance: the whole text is one piece.
void SplitString(CMacroRuntimeContext& context, MList* result)
{
    const CString text = context.GetStringArgument(0);
    const CString token = context.GetStringArgument(1);
    auto* pieces = AsStringList(result);
    if (!pieces)
        ThrowMacroRuntimeException(nullptr, 0);
    if (token.empty()) {
        pieces->Add(text);
        return;
    }
    std::size_t start = 0;
    do {
        const std::size_t found = text.find(token, start);
        if (found == CString::npos) {
            pieces->Add(text.substr(start));
            start = text.size();
        } else {
            pieces->Add(text.substr(start, found - start));
            start = found + token.size();
        }
    } while (start < text.size());
}

void StringLength(CMacroRuntimeContext& context, MList* result)
{
    PushInt(result, static_cast<std::int32_t>(Utf16Length(context.GetStringArgument(0))));
}

void IntToString(CMacroRuntimeContext& context, MList* result)
{
    PushString(result, FormatInt(context.GetIntArgument(0)));
}

// As "%0*d": zeros after the sign up to the width; a negative width pads
// with blanks on the right instead; a longer number is not cut.
void IntToStringEx(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t value = context.GetIntArgument(0);
    const std::int32_t width = context.GetIntArgument(1);
    if (width > kMaxFieldWidth || width < -kMaxFieldWidth)
        ThrowMacroRuntimeException(nullptr, 0);
    CString text = FormatInt(value);
    const auto wanted = static_cast<std::size_t>(std::abs(width));
    if (text.size() < wanted) {
        const std::size_t missing = wanted - text.size();
        if (width < 0)
            text.append(missing, ' ');
        else
            text.insert(value < 0 ? 1 : 0, missing, '0');
    }
    PushString(result, text);
}

// The six arguments of the real formatting built-ins, in their order. The
// decimal symbol is read in place: its argument list outlives the call.
struct SRealFormat
{
    double value;
    std::int32_t decimals;
    bool leadingSign;
    std::string_view decimalSymbol;
    bool cropTrailingZeros;
    bool retainDecimalPoint;
};

// Read straight from the calling frame: a post formats every coordinate.
SRealFormat ReadRealFormat(CMacroRuntimeContext& context)
{
    const auto lists = ArgumentLists<6>(context);
    SRealFormat format;
    format.value = SingleValue<RealList>(lists[0]);
    format.decimals = SingleValue<IntList>(lists[1]);
    format.leadingSign = SingleValue<BoolList>(lists[2]);
    format.decimalSymbol = SingleReference<StringList>(lists[3]);
    format.cropTrailingZeros = SingleValue<BoolList>(lists[4]);
    format.retainDecimalPoint = SingleValue<BoolList>(lists[5]);
    return format;
}

// The text goes straight into the result's one string, whose storage it
// reuses; FormatFixedInto copes with a symbol read from that very string.
void PushFixedText(MList* result, const SRealFormat& f, double value)
{
    StringList* out = ExactList<StringList>(result);
    if (!out)
        ThrowMacroRuntimeException(nullptr, 0);
    FormatFixedInto(out->SingleElement(), value, f.decimals, f.leadingSign, f.decimalSymbol,
                    f.cropTrailingZeros, f.retainDecimalPoint);
}

void RealToString(CMacroRuntimeContext& context, MList* result)
{
    const SRealFormat format = ReadRealFormat(context);
    PushFixedText(result, format, format.value);
}

void RealToStringE(CMacroRuntimeContext& context, MList* result)
{
    const SRealFormat f = ReadRealFormat(context);
    PushString(result, FormatRealScientific(f.value, f.decimals, f.leadingSign, f.decimalSymbol,
                                            f.cropTrailingZeros, f.retainDecimalPoint));
}

// The fixed form of a distance is written into a field of this many
// characters; a distance whose text would not fit it (a diameter of 1e300
// has 301 digits) reads in exponent form instead, as RealToStringE writes it.
constexpr std::size_t kDistanceField = 64;

// Millimetres shown in the run's distance units.
void DistanceToString(CMacroRuntimeContext& context, MList* result)
{
    const SRealFormat f = ReadRealFormat(context);
    const double factor = context.DistanceUnits() == 1 ? kMillimetresPerInch : 1.0;
    const double shown = f.value / factor;
    CString text = FormatReal(shown, f.decimals, f.leadingSign, f.decimalSymbol,
                              f.cropTrailingZeros, f.retainDecimalPoint);
    if (text.size() > kDistanceField)
        text = FormatRealScientific(shown, f.decimals, f.leadingSign, f.decimalSymbol,
                                    f.cropTrailingZeros, f.retainDecimalPoint);
    PushString(result, text);
}

// The C run time's wide-character mapping in the current locale, unit by unit.
template <std::wint_t (*Map)(std::wint_t)>
void ChangeCase(CMacroRuntimeContext& context, MList* result)
{
    std::u16string text = ToUtf16(context.GetStringArgument(0));
    for (char16_t& unit : text)
        unit = static_cast<char16_t>(Map(unit));
    PushString(result, FromUtf16(text));
}

std::wint_t UpperUnit(std::wint_t unit)
{
    return std::towupper(unit);
}

std::wint_t LowerUnit(std::wint_t unit)
{
    return std::towlower(unit);
}

void Left(CMacroRuntimeContext& context, MList* result)
{
    const std::u16string text = ToUtf16(context.GetStringArgument(0));
    PushString(result, Units(text, 0, context.GetIntArgument(1)));
}

void Right(CMacroRuntimeContext& context, MList* result)
{
    const std::u16string text = ToUtf16(context.GetStringArgument(0));
    const std::int64_t count = std::clamp<std::int64_t>(context.GetIntArgument(1), 0,
                                                        static_cast<std::int64_t>(text.size()));
    PushString(result, Units(text, static_cast<std::int64_t>(text.size()) - count, count));
}

void Mid(CMacroRuntimeContext& context, MList* result)
{
    const std::u16string text = ToUtf16(context.GetStringArgument(0));
    const std::int32_t start = context.GetIntArgument(1);
    const std::int32_t count = context.GetIntArgument(2);
    PushString(result, Units(text, start, count));
}

// -1 for a start outside the text; an empty text to find is found at the start.
void Find(CMacroRuntimeContext& context, MList* result)
{
    const std::u16string text = ToUtf16(context.GetStringArgument(0));
    const std::u16string wanted = ToUtf16(context.GetStringArgument(1));
    const std::int32_t start = context.GetIntArgument(2);
    std::int32_t found = -1;
    if (start >= 0 && static_cast<std::size_t>(start) <= text.size()) {
        const std::size_t at = text.find(wanted, static_cast<std::size_t>(start));
        if (at != std::u16string::npos)
            found = static_cast<std::int32_t>(at);
    }
    PushInt(result, found);
}

// Left to right without overlaps; replaced text is not searched again.
void Replace(CMacroRuntimeContext& context, MList* result)
{
    CString text = context.GetStringArgument(0);
    const CString wanted = context.GetStringArgument(1);
    const CString replacement = context.GetStringArgument(2);
    if (!wanted.empty())
        for (std::size_t at = text.find(wanted); at != CString::npos;
             at = text.find(wanted, at + replacement.size()))
            text.replace(at, wanted.size(), replacement);
    PushString(result, text);
}

// Backslashes only; forward slashes stay.
void StripTrailingSlash(CMacroRuntimeContext& context, MList* result)
{
    CString text = context.GetStringArgument(0);
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    PushString(result, text);
}

const SSystemFunctionBinding kStringBuiltins[] = {
    {"SplitString", SplitString, nullptr},
    {"StringLength", StringLength, nullptr},
    {"IntToString", IntToString, nullptr},
    {"IntToStringEx", IntToStringEx, nullptr},
    {"RealToString", RealToString, nullptr},
    {"RealToStringE", RealToStringE, nullptr},
    {"ToUpper", ChangeCase<UpperUnit>, nullptr},
    {"ToLower", ChangeCase<LowerUnit>, nullptr},
    {"DistanceToString", DistanceToString, nullptr},
    {"Left", Left, nullptr},
    {"Right", Right, nullptr},
    {"Mid", Mid, nullptr},
    {"Find", Find, nullptr},
    {"Replace", Replace, nullptr},
    {"StripTrailingSlash", StripTrailingSlash, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> StringBuiltinBindings()
{
    return kStringBuiltins;
}
