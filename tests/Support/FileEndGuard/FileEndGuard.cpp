/*
 * Replaces mmap and munmap so that a private, read-only mapping of a whole regular file becomes an
 * anonymous copy whose last byte touches an inaccessible page. Other requests go to the kernel as
 * they are. mmap records each copy's real base and length under the address it returns, and munmap
 * looks them up there to release the guard pages too.
 */
#include "FileEndGuard.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

// The executable's definitions take the place of the C library's for the
// calls of the library under test, so the system calls are made directly.

namespace {
constexpr std::size_t kPage = 4096;

struct SRegion
{
    void* base;
    std::size_t length;
};

std::atomic<std::size_t> g_guarded{0};

std::mutex& RegionsLock()
{
    // Built on first use, so a mapping made during another unit's static initialisation finds it
    // ready.
    static std::mutex lock;
    return lock;
}

// The guarded copies by the address handed out.
std::map<std::uintptr_t, SRegion>& Regions()
{
    static std::map<std::uintptr_t, SRegion> regions;
    return regions;
}

void* SystemMap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset)
{
    // On failure syscall returns -1, which the cast turns into MAP_FAILED.
    return reinterpret_cast<void*>(
        syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

bool IsWholeFileReadOnly(std::size_t length, int protection, int flags, int fd, off_t offset)
{
    struct stat status
    {
    };
    return fd >= 0 && offset == 0 && protection == PROT_READ && (flags & MAP_SHARED) == 0 &&
           (flags & MAP_FIXED) == 0 && length > 0 && fstat(fd, &status) == 0 &&
           S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) == length;
}

bool ReadWhole(int fd, char* into, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        // A short read continues from done; an error or an early end of file gives false.
        const ssize_t n = pread(fd, into + done, length - done, static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

std::size_t GuardedFileMappings()
{
    return g_guarded.load();
}

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd,
                      off_t offset)
{
    if (address || !IsWholeFileReadOnly(length, protection, flags, fd, offset))
        return SystemMap(address, length, protection, flags, fd, offset);
    const std::size_t pages = (length + kPage - 1) / kPage;
    const std::size_t total = (pages + 2) * kPage;
    void* base =
        SystemMap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return base;
    char* first = static_cast<char*>(base);
    // A length of 5000 takes 2 pages: start lies 4096 + 8192 - 5000 = 7288 bytes in, and the copy
    // ends at 12288, where the last page begins.
    char* start = first + kPage + pages * kPage - length;
    if (!ReadWhole(fd, start, length)) {
        syscall(SYS_munmap, base, total);
        return SystemMap(address, length, protection, flags, fd, offset);
    }
    // Protection follows the read, which needs the pages writable.
    syscall(SYS_mprotect, first, kPage, PROT_NONE);
    syscall(SYS_mprotect, first + kPage, pages * kPage, PROT_READ);
    syscall(SYS_mprotect, first + kPage + pages * kPage, kPage, PROT_NONE);
    {
        const std::lock_guard<std::mutex> guard(RegionsLock());
        Regions()[reinterpret_cast<std::uintptr_t>(start)] = {base, total};
    }
    ++g_guarded;
    return start;
}

extern "C" int munmap(void* address, std::size_t length)
{
    SRegion region{address, length};
    {
        // The entry goes before the unmapping: once the range is free, another thread's mmap could
        // get and record the same address.
        const std::lock_guard<std::mutex> guard(RegionsLock());
        const auto found = Regions().find(reinterpret_cast<std::uintptr_t>(address));
        if (found != Regions().end()) {
            region = found->second;
            Regions().erase(found);
        }
    }
    return static_cast<int>(syscall(SYS_munmap, region.base, region.length));
}
