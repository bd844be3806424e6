#include "Core/TextUtilities.h"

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
        const std::size_t next = format.find('%', at + 2);
        if (next == CString::npos)
            return {};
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
