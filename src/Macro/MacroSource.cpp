/*
 * Feeds macro source to the scanner one UTF-16 unit at a time, from a string in memory or from a
 * stack of mapped files. The file lexer reads the top of the stack only, and each file keeps its
 * own position and line count, so an includer resumes where it stopped. An include directive is
 * resolved along the folder list and pushes a file; the end of that file pops it and restores the
 * includer's line and name. The path helpers at the end serve that search and the text of its
 * errors.
 */
#include "Macro/MacroSource.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/MessageTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroMessages.h"
#include "Platform/Utf16.h"

static_assert(std::endian::native == std::endian::little,
              "UTF-16 macro files are read in place as little-endian units");

namespace {
// Units run from 0 to 0xFFFF, so -1 cannot be mistaken for one.
constexpr int kEndOfSource = -1;
constexpr char kUtf16LittleEndianMark[] = {'\xFF', '\xFE'};

// Windows-1252 at 0x80 to 0x9F; the five unassigned bytes keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The text of an 8-bit macro file: UTF-8 when it is well-formed UTF-8 (the
// code page of the system's own files), else Windows-1252.
std::u16string AnsiToUtf16(std::string_view bytes)
{
    std::u16string text = ToUtf16(bytes);
    // The round trip is the test for UTF-8: bytes that do not come back unchanged are taken as
    // Windows-1252.
    if (FromUtf16(text) == bytes)
        return text;
    text.clear();
    for (const char byte : bytes) {
        // Without the cast a signed char would be negative from 0x80 up and miss the range below.
        // Byte 0x85 takes entry 5, 0x2026; byte 0xE9 lies past the table and keeps its value.
        const auto b = static_cast<unsigned char>(byte);
        text.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t{b});
    }
    return text;
}

std::filesystem::path NativePath(const CString& text)
{
    // Every backslash becomes a separator, so a file whose name really contains one cannot be
    // reached through here.
    CString native = text;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return std::filesystem::path(native);
}

// Closes a descriptor on every way out of Open.
class CDescriptor
{
public:
    explicit CDescriptor(int fd) : m_fd(fd) {}
    ~CDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, perhaps after it had been given to another file.
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};
}  // namespace

void CMacroLanguageStringLexer::SetText(const char* text)
{
    m_text = ToUtf16(text ? text : "");
    m_position = 0;
}

int CMacroLanguageStringLexer::ReadRawChar()
{
    if (EndOfInput())
        return kEndOfSource;
    return m_text[m_position++];
}

bool CMacroLanguageStringLexer::EndOfInput()
{
    // The size is tested first, so the index stays in range. Nothing advances here, so reads past
    // the end keep returning -1.
    return m_position == m_text.size() || m_text[m_position] == u'\0';
}

CMacroUnicodeIncludeFile::~CMacroUnicodeIncludeFile()
{
    Close();
}

bool CMacroUnicodeIncludeFile::Open(const CString& path, int& error)
{
    Close();
    error = 0;
    // Opened without waiting, so that a named pipe is refused below rather
    // than holding the compile until a writer comes.
    CDescriptor file(
        ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        error = errno;
        return false;
    }
    struct stat status;
    // The open descriptor is examined, not the path, so the checks and the mapping concern the
    // same file. errno is saved before the descriptor's destructor can change it.
    if (::fstat(file.Get(), &status) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        // Opening a directory for reading succeeds, so the error numbers for it and for pipes and
        // devices are set by hand.
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // An empty file cannot be mapped; it is no error of its own.
    if (status.st_size <= 0)
        return false;
    const auto size = static_cast<std::size_t>(status.st_size);
    // The mapping outlives the descriptor, which is closed on return; Close releases it.
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (view == MAP_FAILED)
        return false;
    m_view = view;
    m_size = size;
    m_path = path;

    const char* bytes = static_cast<const char*>(m_view);
    if (size >= 2 && std::memcmp(bytes, kUtf16LittleEndianMark, 2) == 0) {
        // The mapping is page-aligned, so the units after the mark are aligned.
        m_position = reinterpret_cast<const char16_t*>(bytes + 2);
        // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
        m_end = m_position + (size - 2) / 2;
    } else {
        m_converted = AnsiToUtf16(std::string_view(bytes, size));
        // These pointers look into m_converted, which must stay unchanged until Close.
        m_position = m_converted.data();
        m_end = m_position + m_converted.size();
    }
    return true;
}

int CMacroUnicodeIncludeFile::ReadChar()
{
    // Both pointers are null when no file is open, so such an object is at its end from the start.
    if (m_position == m_end)
        return kEndOfSource;
    const char16_t unit = *m_position++;
    if (unit == u'\n')
        ++m_lineCount;
    return unit;
}

void CMacroUnicodeIncludeFile::Close()
{
    // Runs before each Open and on destruction, also with nothing mapped, hence the test of
    // m_view.
    m_converted.clear();
    m_position = m_end = nullptr;
    if (m_view)
        ::munmap(m_view, m_size);
    m_view = nullptr;
    m_size = 0;
    m_path.clear();
}

CMacroLanguageFileLexer::CMacroLanguageFileLexer(CMacroEnvironment& environment, CString searchPath)
    : MacroLanguageLexer(environment), m_searchPath(std::move(searchPath))
{
}

CMacroLanguageFileLexer::~CMacroLanguageFileLexer() = default;

bool CMacroLanguageFileLexer::IsOpen(const CString& path) const
{
    // The first file is named as the user gave it, an include by its full
    // path: the same file either way.
    std::error_code error;
    for (const auto& include : m_includes)
        if (include->PathName() == path ||
            std::filesystem::equivalent(NativePath(include->PathName()), NativePath(path), error))
            return true;
    return false;
}

bool CMacroLanguageFileLexer::OpenSourceFile(const CString& path)
{
    if (IsOpen(path)) {
        ReportWarning(MessageText(kMsgIncludeAlreadyOpen, path.c_str()));
        return false;
    }
    m_includes.push_back(std::make_unique<CMacroUnicodeIncludeFile>());
    int error = 0;
    if (!m_includes.back()->Open(path, error)) {
        if (error != 0) {
            // Where a desktop program shows the system's file error, the
            // library reports it as a message line.
            Environment().Report(MessageText(kMsgCannotOpenFile, path.c_str(),
                                             std::generic_category().message(error).c_str()));
            // Only a real error takes the entry off again; with error 0 it stays, and EndOfInput
            // pops it.
            m_includes.pop_back();
        }
        return false;
    }
    ResetScanner(m_includes.back()->LineCount() + 1);
    SetSourceName(Environment().InternSourceName(path));
    return true;
}

int CMacroLanguageFileLexer::ReadRawChar()
{
    return m_includes.empty() ? kEndOfSource : m_includes.back()->ReadChar();
}

bool CMacroLanguageFileLexer::EndOfInput()
{
    // More than a query: each call drops one file, so it must be called once per end reached.
    if (!m_includes.empty())
        m_includes.pop_back();
    if (m_includes.empty())
        return true;
    // Scanning goes on right after the directive's closing quote.
    const CMacroUnicodeIncludeFile& includer = *m_includes.back();
    ResetScanner(includer.LineCount() + 1);
    SetSourceName(Environment().InternSourceName(includer.PathName()));
    return false;
}

void CMacroLanguageFileLexer::IncludeHook(const CString& name)
{
    const std::optional<CString> path = SearchPathList(name, m_searchPath);
    // A file that includes itself, directly or through another, already has
    // its definitions read: the include is passed over with a warning.
    if (path && IsOpen(*path)) {
        // Checked before OpenSourceFile, whose false for an open file would add a scan error to
        // the warning.
        ReportWarning(MessageText(kMsgIncludeAlreadyOpen, path->c_str()));
        return;
    }
    if (!path)
        ReportScanError(MessageText(kMsgIncludeNotFound, name.c_str(),
                                    SearchFoldersText(m_searchPath).c_str()));
    else if (!OpenSourceFile(*path))
        ReportScanError(MessageText(kMsgIncludeOpenFailed, name.c_str(), path->c_str()));
}

std::vector<std::filesystem::path> SearchFolders(const CString& folders)
{
    std::vector<std::filesystem::path> found;
    std::size_t start = 0;
    // The test is <= so that an empty last entry counts: "a;" gives "a" and ".", and an empty list
    // gives ".".
    while (start <= folders.size()) {
        std::size_t end = folders.find(';', start);
        if (end == CString::npos)
            end = folders.size();
        const std::filesystem::path folder =
            end > start ? NativePath(folders.substr(start, end - start)) : ".";
        if (std::find(found.begin(), found.end(), folder) == found.end())
            found.push_back(folder);
        start = end + 1;
    }
    return found;
}

std::optional<CString> SearchPathList(const CString& name, const CString& folders)
{
    namespace fs = std::filesystem;
    if (name.empty())
        return std::nullopt;
    const fs::path file = NativePath(name);
    std::error_code error;
    if (file.is_absolute()) {
        if (fs::is_regular_file(file, error))
            return file.lexically_normal().string();
        return std::nullopt;
    }
    for (const fs::path& folder : SearchFolders(folders)) {
        const fs::path candidate = folder / file;
        if (fs::is_regular_file(candidate, error))
            return fs::absolute(candidate, error).lexically_normal().string();
    }
    return std::nullopt;
}

CString SearchFoldersText(const CString& folders)
{
    CString text;
    for (const std::filesystem::path& folder : SearchFolders(folders)) {
        std::error_code error;
        const std::filesystem::path shown = std::filesystem::absolute(folder, error);
        CString name = (error ? folder : shown.lexically_normal()).string();
        // The current folder "." normalizes to a path ending in a slash, such as /w/, shown as /w.
        // The size test keeps the root "/".
        if (name.size() > 1 && name.back() == '/')
            name.pop_back();
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}
