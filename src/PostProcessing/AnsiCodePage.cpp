#include "PostProcessing/AnsiCodePage.h"

#include <cerrno>
#include <iconv.h>

#include "Platform/Utf16.h"

namespace {
constexpr char kDefaultCharacter = '?';

// One converter per thread: iconv descriptors keep shift state and must not
// be shared between threads.
class CAnsiConverter
{
public:
    CAnsiConverter() : m_descriptor(iconv_open("WINDOWS-1252", "UTF-16LE")) {}
    ~CAnsiConverter()
    {
        if (m_descriptor != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_descriptor);
    }
    CAnsiConverter(const CAnsiConverter&) = delete;
    CAnsiConverter& operator=(const CAnsiConverter&) = delete;

    // Converts one character (one or two code units); false when the code
    // page has no byte for it.
    bool Convert(const char16_t* units, std::size_t count, std::string& out)
    {
        if (m_descriptor == reinterpret_cast<iconv_t>(-1))
            return false;
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
        std::size_t inLeft = count * sizeof(char16_t);
        char buffer[8];
        char* outPointer = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(m_descriptor, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_descriptor, &in, &inLeft, &outPointer, &outLeft) ==
            static_cast<std::size_t>(-1))
            return false;
        out.append(buffer, outPointer);
        return true;
    }

private:
    iconv_t m_descriptor;
};

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
}  // namespace

bool IsAscii(std::string_view utf8)
{
    unsigned char any = 0;
    for (const char c : utf8)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

std::string ToAnsiCodePage(std::string_view utf8, bool* replaced)
{
    // Most tape blocks are nothing else.
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local CAnsiConverter converter;
    const std::u16string units = ToUtf16(utf8);
    std::string bytes;
    bytes.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
            ++i;
            continue;
        }
        const std::size_t count = IsHighSurrogate(unit) && i + 1 < units.size() ? 2 : 1;
        if (!converter.Convert(&units[i], count, bytes)) {
            bytes += kDefaultCharacter;
            if (replaced)
                *replaced = true;
        }
        i += count;
    }
    return bytes;
}
