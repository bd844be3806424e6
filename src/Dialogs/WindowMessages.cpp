#include "Dialogs/WindowMessages.h"

#include <map>
#include <mutex>
#include <strings.h>

#include "Platform/CString.h"

namespace {
constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;
constexpr const char* kMessageNames[3] = {"{207D9568-FF3C-11D3-A469-000629B2F855}",
                                          "{9688DAE5-3736-11D4-A48C-000629B2F855}",
                                          "{9688DAE6-3736-11D4-A48C-000629B2F855}"};

SRegisteredWindowMessages g_messages;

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
    static std::mutex* lock = new std::mutex();
    static auto* registered = new std::map<CString, std::uint32_t, SIgnoringCase>();
    std::lock_guard guard(*lock);
    const auto [it, added] = registered->emplace(name, kFirstRegisteredMessage + registered->size());
    return it->second;
}

void BuildRegisteredWindowMessages()
{
    for (int i = 0; i < 3; ++i)
        g_messages.messages[i] = RegisterWindowMessage(kMessageNames[i]);
}

const SRegisteredWindowMessages& RegisteredWindowMessages()
{
    return g_messages;
}
