#include "Core/SafeFileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "Core/Paths.h"
#include "Platform/FileException.h"

namespace {
// The temporary file of a target is "VLD", six characters of the unique
// part, "-", the target's file name and ".tmp", so a save can tell the
// leftovers of its own target from every other file.
constexpr std::string_view kTempPrefix = "VLD";
constexpr std::size_t kUniquePartLength = 6;  // mkstemps' XXXXXX
constexpr std::string_view kTempSuffix = ".tmp";
// Longer target names would make a name the system refuses; their
// temporary files then carry no target name, and nothing is cleaned up.
constexpr std::size_t kLongestNamedTarget = 200;

CString TempSuffixFor(const CString& targetName)
{
    if (targetName.size() > kLongestNamedTarget)
        return CString(kTempSuffix);
    return "-" + targetName + CString(kTempSuffix);
}

bool IsTempFileOf(std::string_view name, const CString& suffix)
{
    if (name.size() != kTempPrefix.size() + kUniquePartLength + suffix.size() ||
        !name.starts_with(kTempPrefix) || !name.ends_with(suffix))
        return false;
    const std::string_view unique = name.substr(kTempPrefix.size(), kUniquePartLength);
    return std::all_of(unique.begin(), unique.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Deletes the temporary files of earlier replacements of the same target
// whose writer died (killed, or the machine stopped) before it finished. A
// live writer holds a lock on its file, so its file is left alone.
void RemoveStaleTempFiles(const CString& folder, const CString& suffix)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsTempFileOf(name, suffix))
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat open;
        struct stat named;
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.path().c_str(), &named) == 0 &&
            named.st_ino == open.st_ino && named.st_dev == open.st_dev)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

// Makes a rename durable: the folder's entry must reach the disk as well.
void SyncFolder(const CString& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

CSafeFileReplace::CSafeFileReplace(CString targetPath) : m_targetPath(std::move(targetPath))
{
    const CString folder = GetFolderOfPath(m_targetPath);
    const CString suffix = TempSuffixFor(GetFileName(m_targetPath));
    RemoveStaleTempFiles(folder, suffix);
    // The lock marks the file as in use until it is renamed or deleted. A
    // cleaner of another writer may have taken the file between its making
    // and the lock: then it has no name any more, and another is made.
    for (;;) {
        if (!m_temp.Create(folder, kTempPrefix, suffix))
            ThrowFileException(errno, m_targetPath);
        struct stat st;
        if (::flock(m_temp.Descriptor(), LOCK_EX) != 0)
            ThrowFileException(errno, m_targetPath);
        if (::fstat(m_temp.Descriptor(), &st) == 0 && st.st_nlink > 0)
            break;
        m_temp.Close();
    }
}

CSafeFileReplace::~CSafeFileReplace()
{
    try {
        Finish();
    } catch (...) {
    }
}

void CSafeFileReplace::Write(const void* data, std::size_t size)
{
    if (!m_temp.IsOpen())
        ThrowFileException(EBADF, m_targetPath);
    if (!WriteAll(m_temp.Descriptor(), data, size))
        ThrowFileException(errno, m_targetPath);
}

void CSafeFileReplace::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_committed) {
        m_temp.Remove();
        return;
    }
    const int fd = m_temp.Descriptor();
    // A save that fails takes its temporary file with it: the target is as
    // it was, and nothing of the save is left beside it.
    if (::fchmod(fd, ModeForReplacing(m_targetPath.c_str())) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        m_temp.Remove();
        ThrowFileException(error, m_targetPath);
    }
    // Renamed while still open and locked, so no cleaner takes it first.
    const bool renamed = ::rename(m_temp.Path().c_str(), m_targetPath.c_str()) == 0;
    const int error = errno;
    if (!renamed) {
        m_temp.Remove();
        ThrowFileException(error, m_targetPath);
    }
    m_temp.Close();
    SyncFolder(GetFolderOfPath(m_targetPath));
}
