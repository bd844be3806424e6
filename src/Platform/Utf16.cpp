/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, through a decoder and an
 * encoder private to the file. Neither direction reports failure. The length count runs the same
 * decoder as the conversion, so the two agree on malformed input too.
 */
#include "Platform/Utf16.h"

#include <cstdint>

namespace {
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The code point starting at text[pos]; pos moves past it. A malformed or
// overlong sequence, or an encoded surrogate, yields U+FFFD for its first byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    // pos moves by one byte here and by the rest only on success. E2 82 41 fails at 41, decoding
    // resumes at 82, and the result is U+FFFD twice and then "A".
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t value;
    // The lowest value that needs this length: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, smallest = 0x10000;
    } else {
        return kReplacement;
    }
    // pos is at most text.size() here, so the subtraction cannot wrap, and the loop below stays
    // inside the text.
    if (text.size() - pos < static_cast<std::size_t>(extra))
        return kReplacement;
    for (int i = 0; i < extra; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(c))
            return kReplacement;
        value = (value << 6) | (c & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    pos += extra;
    return value;
}

// U+20AC takes the three-byte branch: its bit groups 2, 02 and 2C become E2 82 AC.
void AppendUtf8(CString& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kFirstSupplementary) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // A sequence never yields more units than it has bytes, so the string need not grow.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = DecodeUtf8(utf8, pos);
        if (c < kFirstSupplementary) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            out += static_cast<char16_t>(0xD800 + ((c - kFirstSupplementary) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - kFirstSupplementary) & 0x3FF));
        }
    }
    return out;
}

CString FromUtf16(std::u16string_view utf16)
{
    CString out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as a lone one.
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            const char32_t c = kFirstSupplementary + ((char32_t(unit) - 0xD800) << 10) +
                               (char32_t(utf16[i + 1]) - 0xDC00);
            AppendUtf8(out, c);
            ++i;
        } else {
            AppendUtf8(out, high || low ? kReplacement : char32_t(unit));
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();)
        units += DecodeUtf8(utf8, pos) < kFirstSupplementary ? 1 : 2;
    return units;
}
