#include "Core/FileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/FileException.h"

CFileMapping::~CFileMapping()
{
    try {
        CloseAt(0);
    } catch (...) {
        Close();
    }
}

bool CFileMapping::OpenForWriting(const CString& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowFileException(errno);
    Close();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_fileName = fileName;
    m_writable = true;
    m_open = true;
    return true;
}

bool CFileMapping::CloseAt(std::uint64_t length)
{
    if (!m_open)
        return true;
    struct stat st;
    // Only a regular file has an end to set; devices and pipes just close.
    if (m_writable && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        off_t end = static_cast<off_t>(length);
        if (length == 0)
            end = ::lseek(m_fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(m_fd, end) != 0 || ::fsync(m_fd) != 0) {
            const int error = errno;
            Close();
            ThrowFileException(error);
        }
    }
    return Close();
}

bool CFileMapping::Close()
{
    bool closed = true;
    if (m_fd >= 0)
        closed = ::close(m_fd) == 0;
    m_fd = -1;
    m_fileName.clear();
    m_writable = false;
    m_open = false;
    return closed;
}
