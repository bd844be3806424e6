/*
 * Splits and replaces text, formats durations and finds the nearest match for a misspelt name.
 * Strings are handled as UTF-8 bytes: whole-word replacement decodes the code points on either
 * side of a match and classifies them in a fixed locale, whereas the time separator comes from the
 * user's locale and feeds the duration format. The name search scores candidates with an edit
 * distance that compares byte by byte.
 */
#include "Core/TextUtilities.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>

namespace {
// The code point that ends just before at, or 0 at the start of the text.
char32_t CodePointBefore(std::string_view text, std::size_t at)
{
    if (at == 0)
        return 0;
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const unsigned char lead = static_cast<unsigned char>(text[start]);
    if (lead < 0x80)
        return lead;
    const int length = static_cast<int>(at - start);
    // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t i = start + 1; i < at; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return code;
}

// The code point that starts at at, or 0 at the end of the text.
char32_t CodePointAt(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return 0;
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return lead;
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return CodePointBefore(text, end);
}

locale_t Utf8Classification()
{
    // Made on first use and kept for the life of the process, so callers must not free it.
    static const locale_t locale = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return l ? l : ::newlocale(LC_CTYPE_MASK, "C", nullptr);
    }();
    return locale;
}
}  // namespace

void SplitString(std::string_view text, std::string_view separator, std::vector<CString>& pieces)
{
    pieces.clear();
    std::size_t start = 0;
    for (;;) {
        // An empty separator would match at start without moving on, so it counts as not found and
        // the whole text becomes one piece.
        const std::size_t at =
            separator.empty() ? std::string_view::npos : text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

bool IsAlphanumeric(char32_t character)
{
    return character != 0 && ::iswalnum_l(static_cast<wint_t>(character), Utf8Classification());
}

bool ReplaceWholeWord(std::string_view word, std::string_view replacement, CString& text)
{
    if (text.empty() || word.empty() || replacement.empty() || text.size() < word.size())
        return false;
    bool replaced = false;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(word, from);
        if (at == CString::npos)
            return replaced;
        const std::size_t end = at + word.size();
        if (IsAlphanumeric(CodePointBefore(text, at)) || IsAlphanumeric(CodePointAt(text, end))) {
            // One byte on, not past the word, so that an occurrence overlapping the rejected one
            // is still found.
            from = at + 1;
            continue;
        }
        text.replace(at, word.size(), replacement);
        from = at + replacement.size();
        replaced = true;
    }
}

CString TimeSeparator()
{
    const locale_t user = ::newlocale(LC_TIME_MASK, "", nullptr);
    // Copies the text out, since the locale that owns it is freed before the format is searched.
    const auto item = [&](nl_item which) {
        const char* text = user ? ::nl_langinfo_l(which, user) : ::nl_langinfo(which);
        return CString(text ? text : "");
    };
    CString format = item(T_FMT);
    // Short forms stand for whole formats; the twelve-hour one is the locale's.
    if (format.find("%r") != CString::npos)
        format = item(T_FMT_AMPM);
    if (user)
        ::freelocale(user);
    if (format.find("%T") != CString::npos || format.find("%R") != CString::npos)
        return ":";
    // The separator is the text between the hour field and the next field.
    for (std::size_t at = format.find('%'); at != CString::npos; at = format.find('%', at + 1)) {
        if (at + 1 >= format.size() || CString("HIkl").find(format[at + 1]) == CString::npos)
            continue;
        // In "%H.%M.%S" the hour field is at 0 and the next at 3, so the one character from 2 is
        // the separator.
        const std::size_t next = format.find('%', at + 2);
        if (next == CString::npos)
            return {};
        // The cut at 256 bytes lets two separators, 512 bytes, fit FormatDuration's buffer of 600
        // along with the numbers.
        return format.substr(at + 2, next - at - 2).substr(0, 256);
    }
    return {};
}

CString FormatDuration(double minutes)
{
    const int seconds = static_cast<int>(minutes * 60);
    const int hours = seconds / 3600;
    const int wholeMinutes = seconds / 60 - hours * 60;
    const CString separator = TimeSeparator();
    char buffer[600];
    std::snprintf(buffer, sizeof buffer, "%02d%s%02d%s%02d", hours, separator.c_str(), wholeMinutes,
                  separator.c_str(), seconds % 60);
    return buffer;
}

namespace {
// Single-letter insertions, deletions and changes from a to b, and swaps of
// two neighbours ("Stepdwon"), case aside: the optimal string alignment
// distance, three rows of the table at a time.
std::size_t EditsBetween(std::string_view a, std::string_view b)
{
    const auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1,
                               previous[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // before[j - 2] is the cost ahead of both swapped letters, so "Stepdwon" against
            // "Stepdown" costs 1 here, not 2.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // The row just filled becomes previous, where the result is read at the end; the oldest is
        // overwritten next.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[b.size()];
}
}  // namespace

CString NearestName(std::string_view name, const std::vector<CString>& candidates)
{
    // Eight letters allow 2 edits, so best starts at 3; the strict comparison below rejects
    // anything farther and keeps the first of equals.
    const std::size_t most = std::max<std::size_t>(1, name.size() / 3);
    CString nearest;
    std::size_t best = most + 1;
    for (const CString& candidate : candidates) {
        // Case counts here, unlike in the edits: a candidate differing only in case costs 0 edits
        // and is offered.
        if (candidate == name)
            return {};
        const std::size_t edits = EditsBetween(name, candidate);
        if (edits < best) {
            best = edits;
            nearest = candidate;
        }
    }
    return nearest;
}
