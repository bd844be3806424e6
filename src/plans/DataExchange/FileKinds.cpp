#include "plans/DataExchange/FileKinds.h"

#include "plans/Framework/UserInterfaceService.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "Core/FileTypes.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Kavrel/KVFile.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/RAWFile.h"
#include "MeshFiles/STLFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"
#include "Platform/FileException.h"
#include "PostProcessing/CLDFile.h"
#include "VDA/VDAFile.h"
#include "plans/DataExchange/DataExchangeMessages.h"

namespace {
constexpr std::int32_t kKindIGES = 1;
constexpr std::int32_t kKindVDA = 2;
constexpr std::int32_t kKindSTL = 3;
constexpr std::int32_t kKindArchiveOfOtherProduct = 4;
constexpr std::int32_t kKindOldArchiveOfOtherProduct = 5;
constexpr std::int32_t kKindCLD = 6;
constexpr std::int32_t kKindRAW = 7;
constexpr std::int32_t kKindKVDatabase = 8;
constexpr std::int32_t kKindTRI = 9;
constexpr std::int32_t kKindTTR = 10;
constexpr std::int32_t kKindHMT = 11;
constexpr std::int32_t kKindMacro = 12;
constexpr std::int32_t kKindCATIAV4 = 13;
constexpr std::int32_t kKindCATIAV5 = 14;
constexpr std::int32_t kKindParasolid = 15;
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

// Where a file fails the IGES test: at its first record, when that is no
// Start record; at the record, from 0, whose column 73 holds no section
// letter; npos where it fails for another reason or passes.
struct SIGESLead
{
    int match = kDoesNotMatch;
    std::size_t failedRecord = std::string::npos;
    char letter = '\0';
};

// The first record is a Start record and the first six records carry section
// letters; the record length takes in the line end that follows column 80.
SIGESLead ReadIGESLead(const CString& path)
{
    const std::optional<std::string> head =
        LeadingBytes(path, (kIGESRecord + kIGESMaxLineEndBytes) * kIGESCheckedRecords);
    if (!head)
        return {kCannotOpen};
    if (FileSize(path) < kIGESMinimumSize || head->size() < kIGESRecord)
        return {};
    const std::string& bytes = *head;
    for (std::size_t i = 0; i < 72; ++i)
        if (static_cast<unsigned char>(bytes[i]) < 32)
            return {};
    if (bytes[72] != 'S' || bytes[79] != '1')
        return {kDoesNotMatch, 0, bytes[72]};
    for (std::size_t i = 73; i < 79; ++i)
        if (bytes[i] != ' ' && bytes[i] != '0')
            return {kDoesNotMatch, 0, bytes[72]};
    std::size_t record = kIGESRecord;
    while (record < bytes.size() && record < kIGESRecord + kIGESMaxLineEndBytes) {
        const auto c = static_cast<unsigned char>(bytes[record]);
        if (c >= 32 && c <= 127)
            break;
        ++record;
    }
    for (std::size_t r = 0; r < kIGESCheckedRecords; ++r) {
        const std::size_t column73 = r * record + 72;
        if ((r + 1) * record > bytes.size())
            return {};
        if (!IsIGESSection(bytes[column73]))
            return {kDoesNotMatch, r, bytes[column73]};
    }
    return {kMatches};
}

int IsIGESFile(const CString& path)
{
    return ReadIGESLead(path).match;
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

// The content probes of the readers that run a check of their own.
bool IsVDAFile(const CString& path)
{
    const std::unique_ptr<CVDAFile> file = OpenVDAFile(path);
    if (!file)
        return false;
    file->SetCollectErrors(false);
    return file->ReadHeader();
}

bool IsKVDatabaseFile(const CString& path)
{
    const std::unique_ptr<CKVFile> file = OpenKVFile(path);
    if (!file)
        return false;
    file->SetCollectErrors(false);
    return file->CheckHeader();
}

bool IsCLDFile(const CString& path)
{
    CCLDFile file(path);
    file.SetErrorCollection(false);
    return file.DetectFormat();
}

bool IsMissing(const CString& path)
{
    std::error_code error;
    return GetFileName(path).empty() || ::access(path.c_str(), R_OK) != 0 ||
           std::filesystem::is_directory(path, error);
}

void LogMessage(int messageId)
{
    TellUser(nullptr, MessageText(messageId), kLogError);
}

std::atomic<UserMessageBox> g_messageBox{nullptr};
}  // namespace

CString IGESLayoutFault(const CString& path)
{
    const SIGESLead lead = ReadIGESLead(path);
    if (lead.match != kDoesNotMatch || lead.failedRecord == std::string::npos)
        return {};
    const auto letter = static_cast<unsigned char>(lead.letter);
    const CString shown = letter >= 32 && letter < 127 ? CString(1, lead.letter) : CString(" ");
    if (lead.failedRecord == 0)
        // A first line of another section is an IGES file that lost its
        // Start section; a first line of no section is no IGES line at all.
        return IsIGESSection(lead.letter) ? MessageText(kMsgIGESNoStartRecord, shown.c_str())
                                          : CString();
    return MessageText(kMsgIGESNoSectionLetter,
                       static_cast<unsigned long long>(lead.failedRecord + 1), shown.c_str());
}

void InstallUserMessageBox(UserMessageBox box)
{
    g_messageBox.store(box);
}

void TellUser(const CEntityDatabase* database, const CString& text, std::int32_t level)
{
    if (!database)
        database = GetThreadDatabase();
    // Without a user to show it to, the text keeps its own level in the log
    // rather than becoming an unattended box's information line.
    const UserMessageBox box = g_messageBox.load();
    if (box && HasHostUserInterface())
        box(database, text);
    else
        CLogFilePtr(level, database).AppendString(text);
}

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
    case kKindVDA:
        return Answer(IsVDAFile(path));
    case kKindCLD:
        return Answer(IsCLDFile(path));
    case kKindKVDatabase:
        return Answer(IsKVDatabaseFile(path));
    case kKindSolidWorks:
        return Answer(SolidWorksDocumentKind(path) != 0);
    default:
        // Macros, CATIA and Parasolid files have no content check: their
        // extension is all there is to go by.
        return Answer(code >= kKindMacro && code <= kKindParasolid && DetectFileType(path) == code);
    }
}

std::int32_t KindOfContent(const CString& path, std::int32_t skipped)
{
    // The own archive comes last, after the kinds that only the name tells.
    constexpr std::array<std::int32_t, 16> kProbeOrder = {kKindSolidWorks,
                                                          kKindIGES,
                                                          kKindVDA,
                                                          kKindSTL,
                                                          kKindArchiveOfOtherProduct,
                                                          kKindOldArchiveOfOtherProduct,
                                                          kKindCLD,
                                                          kKindRAW,
                                                          kKindKVDatabase,
                                                          kKindTRI,
                                                          kKindTTR,
                                                          kKindHMT,
                                                          kKindMacro,
                                                          kKindCATIAV4,
                                                          kKindCATIAV5,
                                                          kKindParasolid};
    for (const std::int32_t kind : kProbeOrder)
        if (kind != skipped && FileMatchesType(path, kind) == kMatches)
            return kind;
    if (skipped != kKindOwnArchive && FileMatchesType(path, kKindOwnArchive) == kMatches)
        return kKindOwnArchive;
    return 0;
}

std::int32_t ProbeFileType(const CString& path)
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
            // The file passed the read test, so "too large" alone would hide
            // what went wrong.
            const int descriptor = ::open(path.c_str(), O_RDONLY);
            const int error = descriptor < 0 ? errno : 0;
            if (descriptor >= 0)
                ::close(descriptor);
            CLogFilePtr(kLogError, GetThreadDatabase())
                .AppendString(path)
                .AppendText(": ")
                .AppendText(error ? std::strerror(error) : "the file could not be mapped");
            LogMessage(kMsgFileTooLarge);
            return 0;
        }
    }
    // The content decides where the name's kind does not match.
    if (const std::int32_t kind = KindOfContent(path, named))
        return kind;
    LogMessage(kMsgFormatNotRecognised);
    return 0;
}
