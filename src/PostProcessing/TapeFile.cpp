#include "PostProcessing/TapeFile.h"

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ThreadDatabase.h"
#include "PostProcessing/AnsiCodePage.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "Platform/Utf16.h"

namespace {
constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};
constexpr char kLineEnd[] = "\r\n";
}  // namespace

bool CTapeFile::Open(const CString& path, bool unicode,
                     const std::vector<std::filesystem::path>& allowed, const ILogContext* log)
{
    m_unicode = unicode;
    m_log = log;
    m_replacementReported = false;
    OpenForWriting(path, allowed);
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
    } else if (IsAscii(text)) {
        // Most blocks: the text is its own code page text, written as it stands.
        WriteBytes(text.data(), text.size());
        WriteBytes(kLineEnd, sizeof kLineEnd - 1);
    } else {
        bool replaced = false;
        const std::string bytes = ToAnsiCodePage(text, &replaced) + kLineEnd;
        WriteBytes(bytes.data(), bytes.size());
        if (replaced && !m_replacementReported) {
            m_replacementReported = true;
            CString line;
            LoadMessageText(line, kMsgCharactersReplaced, FileName().c_str());
            CLogFilePtr(kLogWarning, m_log ? m_log : GetThreadLogContext()).AppendString(line);
        }
    }
    return true;
}

bool CTapeFile::Close()
{
    return CloseFile();
}
