#include "Database/TypeChangeCount.h"

#include <array>
#include <atomic>

namespace {
constexpr std::size_t kCounters = 4096;

std::array<std::atomic<std::uint64_t>, kCounters>& Counters()
{
    static std::array<std::atomic<std::uint64_t>, kCounters> counters{};
    return counters;
}

std::size_t Slot(std::int32_t typeNumber)
{
    return static_cast<std::uint32_t>(typeNumber) % kCounters;
}
}  // namespace

std::uint64_t TypeChangeCount(std::int32_t typeNumber)
{
    return Counters()[Slot(typeNumber)].load(std::memory_order_acquire);
}

void NoteTypeChange(std::int32_t typeNumber)
{
    Counters()[Slot(typeNumber)].fetch_add(1, std::memory_order_acq_rel);
}
