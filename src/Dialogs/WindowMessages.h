#pragma once
#include <cstdint>

// The three window messages that the dialogs register by name at load, in
// this order; each holds the number the registration gave.
struct SRegisteredWindowMessages
{
    std::uint32_t messages[3] = {};
};

void BuildRegisteredWindowMessages();
const SRegisteredWindowMessages& RegisteredWindowMessages();
// The number of a window message registered by name: the same for the same
// name (ignoring case) for the life of the process, from 0xC000 upward.
std::uint32_t RegisterWindowMessage(const char* name);
