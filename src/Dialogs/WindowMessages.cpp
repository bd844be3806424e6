/*
 * Hands out process-wide message numbers by name from a locked map.
 */
#include "Dialogs/WindowMessages.h"

#include <map>
#include <mutex>
#include <strings.h>

#include "Platform/CString.h"

namespace {
constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;
struct SIgnoringCase
{
    bool operator()(const CString& a, const CString& b) const
    {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};
}  // namespace

std::uint32_t RegisterWindowMessage(const char* name)
{
    // Allocated once and never deleted, so calls during static destruction still work.
    static std::mutex* lock = new std::mutex();
    static auto* registered = new std::map<CString, std::uint32_t, SIgnoringCase>();
    std::lock_guard guard(*lock);
    // A known name keeps its number; a new one gets 0xC000 plus the count before insertion.
    const auto [it, added] =
        registered->emplace(name, kFirstRegisteredMessage + registered->size());
    return it->second;
}
