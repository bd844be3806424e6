/*
 * Reads memory figures and the process's address map from the Linux /proc files, and sets and
 * reads thread names. GetMemoryStatus fills a status record that MemoryLoadPercent turns into one
 * load figure, while FormatMemoryMap builds its text separately. Both paths take the end of the
 * address space from TotalVirtual, so a process limit shrinks the available figure and the map
 * alike. No state is kept between calls.
 */
#include "Core/MemoryStatus.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Platform/Debugger.h"

namespace {
// The user part of the x86-64 address space ends one page below 2^47.
constexpr std::uint64_t kUserAddressSpace = (std::uint64_t{1} << 47) - 4096;
// Linux thread names hold 16 bytes with the closing zero; pthread_setname_np refuses a longer name
// instead of cutting it.
constexpr std::size_t kThreadNameBytes = 15;

std::uint64_t TotalVirtual()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kUserAddressSpace)
        return limit.rlim_cur;
    return kUserAddressSpace;
}

// A "Name: value kB" field of a /proc status file, in bytes.
bool ReadField(const std::string& line, const char* name, std::uint64_t& bytes)
{
    const std::size_t length = std::char_traits<char>::length(name);
    // The colon must follow at once, so a name that merely begins a longer field name does not
    // match.
    if (line.compare(0, length, name) != 0 || line.size() <= length || line[length] != ':')
        return false;
    // strtoull skips the blanks and stops before the unit: "MemTotal:  16 kB" gives 16384.
    bytes = std::strtoull(line.c_str() + length + 1, nullptr, 10) * 1024;
    return true;
}

unsigned Low32(std::uint64_t value)
{
    return static_cast<unsigned>(value & 0xFFFFFFFFu);
}

const char* StateName(std::uint32_t state)
{
    switch (state) {
    case 0x1000:
        return "MEM_COMMIT";
    case 0x10000:
        return "MEM_FREE";
    case 0x2000:
        return "MEM_RESERVE";
    default:
        return "";
    }
}
}  // namespace

bool GetMemoryStatus(SMemoryStatus& status)
{
    // Cleared first, so a failed call leaves no figures from an earlier one.
    status = SMemoryStatus();
    std::ifstream meminfo("/proc/meminfo");
    std::uint64_t swapTotal = 0, swapFree = 0;
    std::string line;
    bool any = false;
    while (std::getline(meminfo, line)) {
        // Only MemTotal decides success; another field that is absent counts as zero.
        any |= ReadField(line, "MemTotal", status.totalPhysical);
        ReadField(line, "MemAvailable", status.availablePhysical);
        ReadField(line, "SwapTotal", swapTotal);
        ReadField(line, "SwapFree", swapFree);
    }
    if (!any)
        return false;
    status.totalPageFile = status.totalPhysical + swapTotal;
    status.availablePageFile = status.availablePhysical + swapFree;
    status.totalVirtual = TotalVirtual();
    std::uint64_t used = 0;
    std::ifstream self("/proc/self/status");
    while (std::getline(self, line))
        if (ReadField(line, "VmSize", used))
            break;
    // The comparison keeps the unsigned difference from wrapping. If VmSize was not found, used is
    // 0 and the whole range counts as available.
    status.availableVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
    if (status.totalPhysical > 0)
        status.memoryLoad =
            static_cast<std::uint32_t>(100 - status.availablePhysical * 100 / status.totalPhysical);
    return true;
}

std::uint32_t MemoryLoadPercent(const SMemoryStatus& status)
{
    // The tighter of physical memory and address space counts, chosen separately for total and
    // available. With 16 GiB physical, 8 available, and 4 GiB virtual, 1 available, the share is 1
    // of 4 and the load 75.
    const std::uint64_t total = std::min(status.totalPhysical, status.totalVirtual);
    const std::uint64_t available = std::min(status.availablePhysical, status.availableVirtual);
    if (total == 0)
        return 0;
    const double share = 100.0 * static_cast<double>(available) / static_cast<double>(total);
    return 100 - static_cast<std::uint32_t>(std::min(share, 100.0));
}

std::uint32_t GetMemoryLoadPercent()
{
    SMemoryStatus status;
    return GetMemoryStatus(status) ? MemoryLoadPercent(status) : 0;
}

CString FormatMemoryMap()
{
    std::ostringstream out;
    char line[160];
    out << "Start      End        Size       State\n--------------------------------------\n";
    const std::uint64_t limit = TotalVirtual();
    std::uint64_t address = 0, freeTotal = 0, largestFree = 0;
    // Prints the last address inclusively: 0x1000 to 0x3000 shows end 0x00002fff and size
    // 0x00002000. Only free regions enter the two totals.
    const auto region = [&](std::uint64_t start, std::uint64_t end, std::uint32_t state) {
        std::snprintf(line, sizeof line, "0x%08x 0x%08x 0x%08x %s\n", Low32(start), Low32(end - 1),
                      Low32(end - start), StateName(state));
        out << line;
        if (state == 0x10000) {
            freeTotal += end - start;
            largestFree = std::max(largestFree, end - start);
        }
    };
    std::ifstream maps("/proc/self/maps");
    std::string text;
    while (address < limit && std::getline(maps, text)) {
        std::uint64_t start = 0, end = 0;
        char perms[8] = {};
        if (std::sscanf(text.c_str(), "%" SCNx64 "-%" SCNx64 " %7s", &start, &end, perms) != 3)
            continue;
        // The kernel lists mappings in ascending order, so nothing after this one can lie below
        // the limit.
        if (start >= limit)
            break;
        // The kernel lists mappings only; free regions are the gaps between them.
        if (start > address)
            region(address, start, 0x10000);
        // A mapping that may not be touched at all only reserves its range.
        const bool reserved = perms[0] == '-' && perms[1] == '-' && perms[2] == '-';
        region(start, std::min(end, limit), reserved ? 0x2000 : 0x1000);
        address = std::max(address, end);
    }
    // The rest after the last mapping is free too; without a readable map this is the whole range.
    if (address < limit)
        region(address, limit, 0x10000);
    std::snprintf(line, sizeof line, "Total free memory: 0x%x [%u] bytes\n", Low32(freeTotal),
                  Low32(freeTotal));
    out << line;
    std::snprintf(line, sizeof line, "Largest free block: 0x%x [%u] bytes\n", Low32(largestFree),
                  Low32(largestFree));
    out << line;
    return out.str();
}

void DumpMemoryMap()
{
    if (IsDebuggerPresent())
        OutputDebugText(FormatMemoryMap());
}

void SetThreadName(std::uint32_t threadId, std::string_view name)
{
    const CString cut(name.substr(0, kThreadNameBytes));
    const auto self = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    if (threadId == kCurrentThread || threadId == self) {
        ::pthread_setname_np(::pthread_self(), cut.c_str());
        return;
    }
    // Another thread of this process is renamed through its comm file; for an unknown id the open
    // fails and the name is silently dropped.
    std::ofstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    comm << cut;
}

CString GetThreadName()
{
    char name[32] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
}
