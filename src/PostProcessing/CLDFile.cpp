#include "PostProcessing/CLDFile.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>

#include "Core/NumberText.h"
#include "Macro/BuiltinFailure.h"
#include "PostProcessing/AnsiCodePage.h"
#include "PostProcessing/PostProcessingMessages.h"

namespace {
// Format 1: the byte count is (fields << 26) + (10 << 24).
constexpr std::uint32_t kFormat1Marker = 10u << 24;
constexpr int kFieldCountShift = 26;

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t RealWord(double value)
{
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

bool HasRealMark(std::string_view field)
{
    return field.find_first_of(".DdEe") != std::string_view::npos;
}

// A decimal integer over the range of a signed or an unsigned word.
bool ParseIntegerWord(std::string_view field, std::uint32_t& word)
{
    std::int64_t value = 0;
    const char* first = field.data() + (field.starts_with('+') ? 1 : 0);
    const char* last = field.data() + field.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < INT32_MIN || value > UINT32_MAX)
        return false;
    word = static_cast<std::uint32_t>(value);
    return true;
}

std::uint32_t FieldWord(std::string_view field)
{
    std::uint32_t word = 0;
    double value = 0;
    if (HasRealMark(field) ? ParseRealExact(field, value) && std::isfinite(value)
                           : ParseIntegerWord(field, word))
        return HasRealMark(field) ? RealWord(value) : word;
    ThrowBuiltinFailure(kMsgCLDFieldNotNumber, CString(field).c_str());
}
}  // namespace

void CCLDFile::WriteRecord(const std::vector<Word>& data)
{
    const std::size_t fields = data.size() + 1;
    if (fields > static_cast<std::size_t>(kMaxFields))
        ThrowBuiltinFailure(kMsgCLDRecordTooLong, kMaxFields);
    const std::uint32_t byteCount =
        (static_cast<std::uint32_t>(fields) << kFieldCountShift) + kFormat1Marker;
    std::string bytes;
    bytes.reserve(10 + 4 * data.size() + 4);
    AppendLittleEndian(bytes, byteCount, 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(fields), 2);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(m_recordCounter), 4);
    for (const Word word : data)
        AppendLittleEndian(bytes, word, 4);
    AppendLittleEndian(bytes, byteCount, 4);
    WriteBytes(bytes.data(), bytes.size());
    ++m_recordCounter;
}

bool CCLDFile::WriteTextRecord(const CString& text)
{
    std::vector<Word> data;
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(' ', start);
        if (start == CString::npos)
            break;
        std::size_t end = text.find(' ', start);
        if (end == CString::npos)
            end = text.size();
        data.push_back(FieldWord(std::string_view(text).substr(start, end - start)));
        start = end;
    }
    WriteRecord(data);
    return true;
}

bool CCLDFile::WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1,
                                 std::int32_t reserved2, const std::vector<Cxyz<double>>& points,
                                 const std::vector<Cxyz<double>>& axes)
{
    const bool withAxes = axes.size() == points.size();
    std::vector<Word> data = {static_cast<Word>(type), static_cast<Word>(subtype),
                              static_cast<Word>(reserved1), static_cast<Word>(reserved2)};
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (const double value : {points[i].x, points[i].y, points[i].z})
            data.push_back(RealWord(value));
        if (withAxes)
            for (const double value : {axes[i].x, axes[i].y, axes[i].z})
                data.push_back(RealWord(value));
    }
    WriteRecord(data);
    return true;
}

bool CCLDFile::Close()
{
    m_recordCounter = 1;
    return CloseFile();
}

CString PackCLDString(const CString& text)
{
    const std::string bytes = ToAnsiCodePage(text);
    CString packed;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        if (!packed.empty())
            packed += ' ';
        packed += std::to_string(word);
    }
    return packed;
}
