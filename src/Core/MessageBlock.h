#pragma once
#include <cstdint>
#include <span>

// One text of the library's string table under its id.
struct SMessageText
{
    std::uint32_t id;
    const char* text;
};

// A folder's message texts form one block, which its *Messages file hands
// out through a function; the load sequence registers every block with
// RegisterMessageTexts (Core/MessageTable.h).
