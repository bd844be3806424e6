#pragma once
#include <cstdint>
#include <map>
#include <string>

// What docs/MESSAGES.md says of each message of the engine's table: what it
// means and what to do, by the message's number.
const std::map<std::uint32_t, std::string>& MessageAdvice();
