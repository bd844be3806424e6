#pragma once
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>

#include "Core/MessageBlock.h"
#include "Platform/CString.h"

// A string table: message texts by id. The library's own table (Main) is
// filled at load, block by block, by the load sequence and is read-only
// afterwards, so any thread may read it without a lock.
class CMessageTable
{
public:
    CMessageTable() = default;
    CMessageTable(std::initializer_list<SMessageText> entries);

    static CMessageTable& Main();

    void Add(std::initializer_list<SMessageText> entries);
    void Add(const SMessageText* entries, std::size_t count);
    // Null when the table holds no text under this id.
    const char* Find(std::uint32_t id) const;
    // Whether the table holds the block of sixteen ids that contains id.
    bool HasBlock(std::uint32_t id) const;

private:
    std::map<std::uint32_t, std::string> m_texts;
    std::map<std::uint16_t, int> m_blocks;  // block number -> texts in it
};

// Adds a block of texts to the library's table; the load sequence registers
// each folder's block once per process (an id named twice is a fault).
void RegisterMessageTexts(std::span<const SMessageText> texts);

// A static registration of a block: what is still registered so, while the
// load sequence takes over the rest.
class CMessageRegistration
{
public:
    CMessageRegistration(const SMessageText* entries, std::size_t count);
};

// The text of a message of the library's table, formatted printf-style and cut
// to kMaxMessageText - 1 bytes. A missing id gives message 64 with the id; when
// memory runs out the result is the empty text and nothing is thrown.
inline constexpr std::size_t kMaxMessageText = 2048;  // bytes, terminator included
void LoadMessageText(CString& out, int id, ...);
void LoadMessageTextV(CString& out, int id, std::va_list args);
CString MessageText(int id, ...);

// The text of an entry of a module's string table, of any length. False, with
// out left as it was, when the module has no block for the id; an existing
// block without the entry gives true and the empty text.
bool LoadResourceString(CString& out, const CMessageTable& module, std::uint32_t id);
