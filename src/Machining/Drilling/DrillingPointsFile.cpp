#include "Machining/Drilling/DrillingPointsFile.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Core/MessageTable.h"
#include "Machining/Drilling/DrillingMessages.h"

namespace {
// A line quoted in a message is cut here, so that a binary file named by
// mistake gives a readable message.
constexpr std::size_t kQuotedLineLength = 60;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::optional<double> ParseFiniteDouble(std::string_view token)
{
    // from_chars takes no plus sign, which the files may carry.
    if (token.size() > 1 && token.front() == '+' && token[1] != '-' && token[1] != '+')
        token.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string QuotedLine(std::string_view line)
{
    std::string text(line.substr(0, kQuotedLineLength));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    if (line.size() > kQuotedLineLength)
        text += "...";
    return text;
}
}  // namespace

CDrillingPointsFileException::CDrillingPointsFileException(std::string path)
    : CPlanAbortException(kMsgDrillingPointsFileNotOpened), m_path(std::move(path))
{
}

CDrillingPointsFileException::CDrillingPointsFileException(std::string path, int lineNumber,
                                                           std::string text)
    : CPlanAbortException(kMsgDrillingPointsLineNotPoint), m_path(std::move(path)),
      m_lineNumber(lineNumber), m_text(std::move(text))
{
}

bool CDrillingPointsFileException::GetErrorMessage(char* buffer, std::size_t capacity,
                                                   unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    const CString text =
        MessageId() == kMsgDrillingPointsFileNotOpened
            ? MessageText(MessageId(), m_path.c_str())
            : MessageText(MessageId(), m_lineNumber, m_path.c_str(), m_text.c_str());
    CopyTextToBuffer(text, buffer, capacity);
    return true;
}

SDrillingPointLine ParseDrillingPointLine(std::string_view line)
{
    double coordinates[3] = {};
    int count = 0;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            break;
        std::size_t end = at;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        const std::optional<double> value = ParseFiniteDouble(line.substr(at, end - at));
        if (!value)
            return {};
        if (count < 3)
            coordinates[count] = *value;
        ++count;
        at = end;
    }
    if (count == 0)
        return {.blank = true, .point = std::nullopt};
    if (count < 3)
        return {};
    return {.blank = false, .point = Cxyz<double>{coordinates[0], coordinates[1], coordinates[2]}};
}

void ReadDrillingPointsFile(const std::string& path, DrillingPointList& points)
{
    // Data only: the name is taken as it stands, and a folder or a device is
    // no points file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), error))
        throw CDrillingPointsFileException(path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CDrillingPointsFileException(path);
    DrillingPointList read;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string_view text = line;
        if (lineNumber == 1 && text.starts_with(kUtf8ByteOrderMark))
            text.remove_prefix(kUtf8ByteOrderMark.size());
        const SDrillingPointLine parsed = ParseDrillingPointLine(text);
        if (parsed.point)
            read.push_back(*parsed.point);
        else if (!parsed.blank)
            throw CDrillingPointsFileException(path, lineNumber, QuotedLine(text));
    }
    if (in.bad())
        throw CDrillingPointsFileException(path);
    for (const Cxyz<double>& point : read)
        points.push_back(point);
}
