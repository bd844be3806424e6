#include "PostProcessing/OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "Platform/FileException.h"
#include "Platform/UniqueFile.h"

COutputFile::~COutputFile()
{
    if (m_fd < 0)
        return;
    // Nothing may escape a destructor; a file that cannot be cut here was
    // already written as far as it goes.
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    const int cut = end >= 0 ? ::ftruncate(m_fd, end) : -1;
    (void)cut;
    ::close(m_fd);
}

bool COutputFile::OpenForWriting(const CString& path)
{
    CloseFile();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowFileException(errno, path);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_name = path;
    return true;
}

void COutputFile::WriteBytes(const void* data, std::size_t count)
{
    if (m_fd < 0)
        ThrowFileException(EBADF, m_name);
    if (!WriteAll(m_fd, data, count))
        ThrowFileException(errno, m_name);
}

bool COutputFile::CloseFile()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    const bool cut = end >= 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!cut)
        ThrowFileException(error, m_name);
    if (!closed)
        ThrowFileException(errno, m_name);
    return true;
}
