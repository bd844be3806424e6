#pragma once
#include <cstdint>

// The number of a window message registered by name: the same for the same
// name (ignoring case) for the life of the process, from 0xC000 upward.
std::uint32_t RegisterWindowMessage(const char* name);
