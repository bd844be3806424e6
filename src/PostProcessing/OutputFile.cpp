#include "PostProcessing/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Database/EntityDatabase.h"
#include "Macro/BuiltinFailure.h"
#include "Platform/FileException.h"
#include "Platform/UniqueFile.h"
#include "PostProcessing/PostProcessingMessages.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kOutputRootSetting = "PostOutputRoot";

void AddFolder(std::vector<fs::path>& folders, const CString& folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    const fs::path resolved = fs::canonical(fs::path(folder), error);
    if (!error && fs::is_directory(resolved, error) &&
        std::find(folders.begin(), folders.end(), resolved) == folders.end())
        folders.push_back(resolved);
}

bool IsInside(const fs::path& folder, const fs::path& root)
{
    auto [rootEnd, folderAt] =
        std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    return rootEnd == root.end();
}

// Syncs the folder so that the rename itself survives a crash; a folder that
// cannot be opened for it keeps the rename the system already made.
void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}
}  // namespace

std::vector<fs::path> AllowedOutputFolders(const CEntityDatabase* database)
{
    std::vector<fs::path> folders;
    if (database) {
        const CProjectSettings settings = database->GetProjectSettings();
        AddFolder(folders, settings.projectDirectory);
        AddFolder(folders, settings.tapeDirectory);
        AddFolder(folders, settings.toolsheetDirectory);
    }
    CProgramSettings& program = CProgramSettings::Instance();
    AddFolder(folders, program.GetTemporaryFilesFolder());
    const CString roots = program.ReadString(RegistryKeys().settings, kOutputRootSetting);
    std::size_t start = 0;
    while (start <= roots.size()) {
        std::size_t end = roots.find(';', start);
        if (end == CString::npos)
            end = roots.size();
        AddFolder(folders, roots.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

fs::path ExistingOutputFolder(const fs::path& target)
{
    std::error_code error;
    const fs::path folder = fs::canonical(target.parent_path(), error);
    // It is the folder that is missing or no folder: naming the file would
    // send the user looking for a file that is only about to be written.
    // One that is not there is named with what to do about it.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        ThrowBuiltinFailure(kMsgOutputFolderNotThere, target.parent_path().string().c_str());
    if (error)
        ThrowFileException(error.value(), target.parent_path().string());
    return folder;
}

fs::path ResolveAllowedOutputPath(const CString& path, const std::vector<fs::path>& allowed)
{
    // A path that names no file is the user's slip, not a folder refused or
    // access denied; an empty one is no path to make absolute at all.
    std::error_code error;
    if (path.empty() || fs::path(path).filename().empty() ||
        fs::is_directory(fs::path(path), error))
        ThrowBuiltinFailure(kMsgOutputPathNotAFile, path.c_str());
    const fs::path target = fs::absolute(fs::path(path));
    const fs::path folder = ExistingOutputFolder(target);
    const fs::path resolved = folder / target.filename();
    if (target.filename().empty() ||
        std::none_of(allowed.begin(), allowed.end(),
                     [&](const fs::path& root) { return IsInside(folder, root); }))
        ThrowBuiltinFailure(kMsgOutputFolderNotAllowed, resolved.string().c_str());
    return resolved;
}

COutputFile::~COutputFile()
{
    // Nothing may escape a destructor: a file that cannot take the target's
    // place leaves the old target as it was.
    try {
        CloseFile();
    } catch (...) {
    }
}

bool COutputFile::OpenForWriting(const CString& path, const std::vector<fs::path>& allowed)
{
    CloseFile();
    const fs::path resolved = ResolveAllowedOutputPath(path, allowed);
    const fs::path target = fs::absolute(fs::path(path));
    const fs::path folder = resolved.parent_path();
    const CString resolvedText = resolved.string();
    // The target is only looked at, never written: the temporary file takes
    // its place by rename, which replaces a name and follows no link.
    mode_t mode = 0;
    const int existing = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (existing >= 0) {
        struct stat status;
        const bool known = ::fstat(existing, &status) == 0;
        const int cause = errno;
        ::close(existing);
        if (!known)
            ThrowFileException(cause, resolvedText);
        if (!S_ISREG(status.st_mode))
            ThrowFileException(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, resolvedText);
        mode = status.st_mode & 07777;
    } else if (errno == ELOOP) {
        ThrowBuiltinFailure(kMsgOutputFileIsLink, resolvedText.c_str());
    } else if (errno != ENOENT) {
        ThrowFileException(errno, resolvedText);
    } else {
        mode = ModeForReplacing(resolved.c_str());
    }
    // Built in place: GCC 12 warns of an overlap, wrongly, when a literal is
    // joined to a temporary. The target's name is cut where the temporary
    // name's dots, random part and ".tmp" would take it past the longest a
    // folder holds: a target of the longest name is written all the same.
    constexpr std::size_t kLongestName = NAME_MAX;
    constexpr std::size_t kAddedToName = 2 + 6 + 4;
    std::string prefix = ".";
    prefix += target.filename().string().substr(0, kLongestName - kAddedToName);
    prefix += '.';
    CUniqueFile temporary;
    if (!temporary.Create(folder.string(), prefix, ".tmp"))
        ThrowFileException(errno, resolvedText);
    ::posix_fadvise(temporary.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = ::dup(temporary.Descriptor());
    if (m_fd < 0) {
        const int cause = errno;
        temporary.Remove();
        ThrowFileException(cause, resolvedText);
    }
    m_temporary = temporary.Path();
    m_name = resolvedText;
    m_mode = mode;
    return true;
}

void COutputFile::WriteBytes(const void* data, std::size_t count)
{
    if (m_fd < 0)
        ThrowFileException(EBADF, m_name);
    if (m_buffer.size() + count > kBufferBytes)
        Flush();
    if (count >= kBufferBytes) {
        if (!WriteAll(m_fd, data, count))
            ThrowFileException(errno, m_name);
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

void COutputFile::Flush()
{
    const bool written = m_buffer.empty() || WriteAll(m_fd, m_buffer.data(), m_buffer.size());
    const int cause = errno;
    m_buffer.clear();
    if (!written)
        ThrowFileException(cause, m_name);
}

void COutputFile::Discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    ::unlink(m_temporary.c_str());
}

bool COutputFile::CloseFile()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    const bool flushed = m_buffer.empty() || WriteAll(fd, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    bool done = flushed && ::fchmod(fd, m_mode) == 0 && ::fsync(fd) == 0;
    int cause = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        cause = errno;
    }
    if (done && ::rename(m_temporary.c_str(), m_name.c_str()) != 0) {
        done = false;
        cause = errno;
    }
    if (!done) {
        ::unlink(m_temporary.c_str());
        ThrowFileException(cause, m_name);
    }
    SyncFolder(fs::path(m_name).parent_path());
    return true;
}
