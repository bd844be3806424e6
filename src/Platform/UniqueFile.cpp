#include "Platform/UniqueFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// The process's umask, read where the system shows it, so that no other
// thread ever makes a file while the mask is cleared to look at it. A kernel
// too old to show it leaves the read-and-restore as the only way.
mode_t CurrentUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
}  // namespace

CUniqueFile::CUniqueFile(CUniqueFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)),
      m_unlinked(std::exchange(other.m_unlinked, false))
{
}

CUniqueFile& CUniqueFile::operator=(CUniqueFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_unlinked = std::exchange(other.m_unlinked, false);
    }
    return *this;
}

CUniqueFile::~CUniqueFile()
{
    Close();
}

bool CUniqueFile::Create(std::string_view folder, std::string_view prefix, std::string_view suffix)
{
    Close();
    CString pattern(folder);
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    pattern += suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps opens with O_EXCL and mode 0600, so no other user can take or
    // read the name between its choice and its use.
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    m_unlinked = false;
    if (fd < 0) {
        m_path.clear();
        return false;
    }
    m_fd = fd;
    m_path = buffer.data();
    return true;
}

void CUniqueFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CUniqueFile::Remove()
{
    Close();
    // An unlinked name may belong to another file by now.
    if (!m_path.empty() && !m_unlinked)
        ::unlink(m_path.c_str());
    m_path.clear();
    m_unlinked = false;
}

bool CUniqueFile::Unlink()
{
    if (m_path.empty() || m_unlinked)
        return true;
    if (::unlink(m_path.c_str()) != 0)
        return false;
    m_unlinked = true;
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t ModeForReplacing(const char* target)
{
    struct stat st;
    if (::stat(target, &st) == 0)
        return st.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}
