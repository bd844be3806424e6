#pragma once
#include <cstdint>
#include <string_view>

#include "Platform/CString.h"

// The system's memory figures, in bytes, as the extended memory status
// record holds them.
struct SMemoryStatus
{
    std::uint32_t length = 64;
    std::uint32_t memoryLoad = 0;  // percent of physical memory in use
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalPageFile = 0;  // physical memory and swap
    std::uint64_t availablePageFile = 0;
    std::uint64_t totalVirtual = 0;  // the process's address space
    std::uint64_t availableVirtual = 0;
    std::uint64_t availableExtendedVirtual = 0;
};

// Fills the record from /proc/meminfo and the process's own size; false when
// the system tells nothing.
bool GetMemoryStatus(SMemoryStatus& status);
// The share of memory in use, 0 to 100: 100 minus the truncated percentage
// of min(available physical, available virtual) in min(total physical,
// total virtual). Swap is left out: memory the pager frees is physical.
std::uint32_t MemoryLoadPercent(const SMemoryStatus& status);
std::uint32_t GetMemoryLoadPercent();

// The address-space map of the process as the memory diagnosis prints it.
CString FormatMemoryMap();
// FormatMemoryMap to the debugger's output.
void DumpMemoryMap();

// Names a thread for debuggers and process lists; names are cut to the 15
// bytes the system keeps. threadId is the system's thread id; kCurrentThread
// names the calling thread.
inline constexpr std::uint32_t kCurrentThread = 0xFFFFFFFF;
void SetThreadName(std::uint32_t threadId, std::string_view name);
// The calling thread's name, as the system keeps it.
CString GetThreadName();
