#include "Core/SafeFileReplace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Core/Paths.h"
#include "Platform/FileException.h"

namespace {
// The mode a new file would get: the target's own when it exists, so that a
// replaced file keeps its permissions, else the usual one less the umask.
mode_t ModeForTarget(const CString& target)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
    if (!m_temp.Create(GetFolderOfPath(m_targetPath), "VLD", ".tmp"))
        ThrowFileException(errno, m_targetPath);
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
    if (::fchmod(fd, ModeForTarget(m_targetPath)) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        m_temp.Close();
        ThrowFileException(error, m_targetPath);
    }
    m_temp.Close();
    if (::rename(m_temp.Path().c_str(), m_targetPath.c_str()) != 0)
        ThrowFileException(errno, m_targetPath);
    SyncFolder(GetFolderOfPath(m_targetPath));
}
