#include "plans/DataExchange/FileKinds.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "Core/FileTypes.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/RAWFile.h"
#include "MeshFiles/STLFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"
#include "Platform/FileException.h"
#include "plans/DataExchange/DataExchangeMessages.h"

namespace {
constexpr std::int32_t kKindIGES = 1;
constexpr std::int32_t kKindSTL = 3;
constexpr std::int32_t kKindArchiveOfOtherProduct = 4;
constexpr std::int32_t kKindOldArchiveOfOtherProduct = 5;
constexpr std::int32_t kKindRAW = 7;
constexpr std::int32_t kKindTRI = 9;
constexpr std::int32_t kKindTTR = 10;
constexpr std::int32_t kKindHMT = 11;
constexpr std::int32_t kKindOwnArchive = 16;
constexpr std::int32_t kKindSolidWorks = 17;
constexpr std::int32_t kLastProbedKind = 17;

constexpr int kMatches = 0;
constexpr int kDoesNotMatch = 1;
constexpr int kCannotOpen = 2;

// IGES: 80-column records, the first of the Start section; shorter files
// cannot hold the six records the check reads.
constexpr std::size_t kIGESRecord = 80;
constexpr std::size_t kIGESMinimumSize = 480;
constexpr std::size_t kIGESCheckedRecords = 6;
constexpr std::size_t kIGESMaxLineEndBytes = 10;
// The other product's archives: a 29-byte magic with its zero, then the version.
constexpr char kOtherProductMagic[] = "Trellanor Pathwright Archive";

// The first bytes of the file, fewer when it is shorter; none when it cannot
// be opened.
std::optional<std::string> LeadingBytes(const CString& path, std::size_t count)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return std::nullopt;
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

std::uint64_t FileSize(const CString& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool IsIGESSection(char letter)
{
    return std::strchr("BCDGPST", letter) != nullptr && letter != '\0';
}

// The first record is a Start record and the first six records carry section
// letters; the record length takes in the line end that follows column 80.
int IsIGESFile(const CString& path)
{
    const std::optional<std::string> head =
        LeadingBytes(path, (kIGESRecord + kIGESMaxLineEndBytes) * kIGESCheckedRecords);
    if (!head)
        return kCannotOpen;
    if (FileSize(path) < kIGESMinimumSize || head->size() < kIGESRecord)
        return kDoesNotMatch;
    const std::string& bytes = *head;
    for (std::size_t i = 0; i < 72; ++i)
        if (static_cast<unsigned char>(bytes[i]) < 32)
            return kDoesNotMatch;
    if (bytes[72] != 'S' || bytes[79] != '1')
        return kDoesNotMatch;
    for (std::size_t i = 73; i < 79; ++i)
        if (bytes[i] != ' ' && bytes[i] != '0')
            return kDoesNotMatch;
    std::size_t record = kIGESRecord;
    while (record < bytes.size() && record < kIGESRecord + kIGESMaxLineEndBytes) {
        const auto c = static_cast<unsigned char>(bytes[record]);
        if (c >= 32 && c <= 127)
            break;
        ++record;
    }
    for (std::size_t r = 0; r < kIGESCheckedRecords; ++r) {
        const std::size_t column73 = r * record + 72;
        if ((r + 1) * record > bytes.size() || !IsIGESSection(bytes[column73]))
            return kDoesNotMatch;
    }
    return kMatches;
}

// A mesh reader's test on the file, run without collecting errors; a file
// that cannot be opened is of no kind.
template <class File, class Test> bool PassesMeshTest(const CString& path, Test test)
{
    try {
        File file(path);
        file.SetCollectErrors(false);
        return test(file);
    } catch (const CFileException&) {
        return false;
    }
}

bool IsSTLFile(const CString& path)
{
    return PassesMeshTest<CSTLFile>(path,
                                    [](CSTLFile& f) { return f.IsBinarySTL() || f.IsAsciiSTL(); });
}

bool IsMeshFile(const CString& path, std::int32_t kind)
{
    switch (kind) {
    case kKindSTL:
        return IsSTLFile(path);
    case kKindRAW:
        return PassesMeshTest<CRAWFile>(path, [](CRAWFile& f) { return f.IsRAWFile(); });
    case kKindTRI:
        return PassesMeshTest<CTRIFile>(path, [](CTRIFile& f) { return f.IsTRIFile(); });
    case kKindTTR:
        return PassesMeshTest<CTTRFile>(path, [](CTTRFile& f) { return f.IsTTRFile(); });
    case kKindHMT:
        return PassesMeshTest<CHMTFile>(path, [](CHMTFile& f) { return f.IsHMTFile(); });
    default:
        return false;
    }
}

// The version after the other product's magic; none without the magic.
std::optional<std::uint32_t> OtherProductArchiveVersion(const CString& path)
{
    constexpr std::size_t kMagic = sizeof(kOtherProductMagic);  // with its zero
    const std::optional<std::string> head = LeadingBytes(path, kMagic + 4);
    if (!head || head->size() < kMagic + 4 ||
        head->compare(0, kMagic, kOtherProductMagic, kMagic) != 0)
        return std::nullopt;
    std::uint32_t version = 0;
    for (int i = 3; i >= 0; --i)
        version = version * 256 + static_cast<unsigned char>((*head)[kMagic + i]);
    return version;
}

bool IsOwnArchive(const CString& path)
{
    EntityArchiveFile probe(nullptr, path);
    return probe.Open();
}

bool IsOtherProductArchive(const CString& path, std::uint32_t lowest, std::uint32_t highest)
{
    const std::optional<std::uint32_t> version = OtherProductArchiveVersion(path);
    return version && *version >= lowest && *version <= highest;
}

int Answer(bool matches)
{
    return matches ? kMatches : kDoesNotMatch;
}

bool IsMissing(const CString& path)
{
    std::error_code error;
    return GetFileName(path).empty() || ::access(path.c_str(), R_OK) != 0 ||
           std::filesystem::is_directory(path, error);
}

void LogMessage(int messageId)
{
    CLogFilePtr(kLogError, GetThreadDatabase()).AppendString(MessageText(messageId));
}
}  // namespace

int FileMatchesType(const CString& path, std::int32_t code)
{
    switch (code) {
    case kKindIGES:
        return IsIGESFile(path);
    case kKindSTL:
    case kKindRAW:
    case kKindTRI:
    case kKindTTR:
    case kKindHMT:
        return Answer(IsMeshFile(path, code));
    case kKindArchiveOfOtherProduct:
        return Answer(IsOtherProductArchive(path, 3, 5));
    case kKindOldArchiveOfOtherProduct:
        return Answer(IsOtherProductArchive(path, 1, 2));
    case kKindOwnArchive:
        return Answer(IsOwnArchive(path));
    default:
        // VDA-FS, CL data, the older database, macros, CATIA, Parasolid and
        // SolidWorks files are known by their extension.
        return Answer(code >= 1 && code <= kLastProbedKind && DetectFileType(path) == code);
    }
}

std::int32_t DetectFileKind(const CString& path)
{
    if (path.empty())
        return 0;
    if (IsMissing(path)) {
        LogMessage(kMsgFileNotFound);
        return 0;
    }
    const std::int32_t named = DetectFileType(path);
    if (named >= 1 && named <= kLastProbedKind) {
        const int match = FileMatchesType(path, named);
        if (match == kMatches)
            return named;
        if (match == kCannotOpen) {
            LogMessage(kMsgFileTooLarge);
            return 0;
        }
    }
    // The content decides where the name's kind does not match; the other
    // product's archives come before the own one, whose check is the widest.
    constexpr std::array<std::int32_t, 8> kContentKinds = {kKindIGES,
                                                           kKindSTL,
                                                           kKindArchiveOfOtherProduct,
                                                           kKindOldArchiveOfOtherProduct,
                                                           kKindRAW,
                                                           kKindTRI,
                                                           kKindTTR,
                                                           kKindHMT};
    for (const std::int32_t kind : kContentKinds)
        if (kind != named && FileMatchesType(path, kind) == kMatches)
            return kind;
    if (named != kKindOwnArchive && FileMatchesType(path, kKindOwnArchive) == kMatches)
        return kKindOwnArchive;
    // APT, Marlstone, Veldra and STEP files have no content check: their
    // name is all there is to go by.
    if (named > kLastProbedKind)
        return named;
    LogMessage(kMsgFormatNotRecognised);
    return 0;
}
