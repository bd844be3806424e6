#include "PostProcessing/TapeFile.h"

#include "PostProcessing/AnsiCodePage.h"
#include "Platform/Utf16.h"

namespace {
constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};
constexpr char kLineEnd[] = "\r\n";
}  // namespace

bool CTapeFile::Open(const CString& path, bool unicode)
{
    m_unicode = unicode;
    OpenForWriting(path);
    if (m_unicode)
        WriteBytes(kByteOrderMark, sizeof kByteOrderMark);
    return IsOpen();
}

bool CTapeFile::WriteLine(const CString& text)
{
    if (m_unicode) {
        const std::u16string units = ToUtf16(text + kLineEnd);
        std::string bytes;
        bytes.reserve(units.size() * 2);
        for (const char16_t unit : units) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        WriteBytes(bytes.data(), bytes.size());
    } else {
        const std::string bytes = ToAnsiCodePage(text) + kLineEnd;
        WriteBytes(bytes.data(), bytes.size());
    }
    return true;
}

bool CTapeFile::Close()
{
    return CloseFile();
}
