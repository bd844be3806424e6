/*
 * Owns one descriptor and, for a mapped file, its view, and carries them from opening to closing.
 * Both ways of opening for reading go through OpenReadDescriptor, and the members are filled in
 * only once the steps that can fail are done. CloseAt sets the end of a written file and then ends
 * in Close, which unmaps, closes the descriptor and resets the members.
 */
#include "Core/FileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/FileException.h"

CFileMapping::~CFileMapping()
{
    // An exception that left a destructor would end the process, so a failed truncation or flush
    // is dropped here.
    try {
        CloseAt(0);
    } catch (...) {
        Close();
    }
}

int CFileMapping::OpenReadDescriptor(const CString& fileName)
{
    // Opened without waiting: a named pipe with no writer would hold the open
    // for ever, and a terminal would become the process's own. Reads wait as
    // usual afterwards.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        ThrowFileException(errno, fileName);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The former file is let go only now, with the new descriptor in hand: a failed open leaves it
    // as it was.
    Close();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

bool CFileMapping::OpenMapped(const CString& fileName, const CString& mappingName)
{
    const int fd = OpenReadDescriptor(fileName);
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Populated in one go: its readers walk every page once, and faulting
    // them in one by one costs more than the reading.
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    ::madvise(view, size, MADV_SEQUENTIAL);
    m_fd = fd;
    m_view = static_cast<const char*>(view);
    m_size = size;
    m_fileName = fileName;
    m_mappingName = mappingName;
    m_open = true;
    return true;
}

bool CFileMapping::OpenForReading(const CString& fileName)
{
    const int fd = OpenReadDescriptor(fileName);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_fileName = fileName;
    m_open = true;
    return true;
}

bool CFileMapping::OpenForWriting(const CString& fileName)
{
    // Without O_TRUNC an existing file keeps its old bytes until CloseAt sets the end.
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

std::size_t CFileMapping::Read(void* buffer, std::size_t count)
{
    ssize_t done = 0;
    do
        done = ::read(m_fd, buffer, count);
    while (done < 0 && errno == EINTR);
    if (done < 0)
        ThrowFileException(errno, m_fileName);
    return static_cast<std::size_t>(done);
}

bool CFileMapping::Unmap()
{
    bool unmapped = false;
    if (m_view)
        unmapped = ::munmap(const_cast<char*>(m_view), m_size) == 0;
    m_view = nullptr;
    m_mappingName.clear();
    return unmapped;
}

bool CFileMapping::CloseAt(std::uint64_t length)
{
    if (!m_open)
        return true;
    struct stat st;
    // Only a regular file has an end to set; devices and pipes just close.
    if (m_writable && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        off_t end = static_cast<off_t>(length);
        // Writing 500 bytes over a file of 2000 leaves the position at 500, and the file is cut
        // there. A failed seek gives -1, which the test below catches.
        if (length == 0)
            end = ::lseek(m_fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(m_fd, end) != 0 || ::fsync(m_fd) != 0) {
            // Close makes system calls that may change errno, so the cause is kept first.
            const int error = errno;
            Close();
            ThrowFileException(error);
        }
    }
    return Close();
}

bool CFileMapping::Close()
{
    // Must come before m_size is cleared, since munmap needs the length of the view.
    Unmap();
    bool closed = true;
    if (m_fd >= 0)
        closed = ::close(m_fd) == 0;
    // Keeps a second Close from closing a descriptor number that may have been given out again.
    m_fd = -1;
    m_fileName.clear();
    m_size = 0;
    m_writable = false;
    m_open = false;
    return closed;
}
