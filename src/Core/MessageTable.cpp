#include "Core/MessageTable.h"

#include <cassert>
#include <cstdio>
#include <new>
#include <vector>

#include "Core/Messages.h"
#include "Platform/Exception.h"

namespace {
// String tables hold their texts in blocks of sixteen ids; the block of an id
// is numbered from 1 and wraps at 16 bits, as the resource format does.
std::uint16_t BlockOf(std::uint32_t id)
{
    return static_cast<std::uint16_t>((id >> 4) + 1);
}

void FormatInto(CString& out, const char* format, std::va_list args)
{
    std::vector<char> buffer(kMaxMessageText);
    std::va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    // vsnprintf cuts at a byte; cut again at a character boundary.
    const std::string_view text(buffer.data());
    out.resize(kMaxMessageText);
    CopyTextToBuffer(text, out.data(), kMaxMessageText);
    out.resize(std::char_traits<char>::length(out.data()));
}

void FormatMessage(CString& out, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    FormatInto(out, format, args);
    va_end(args);
}
}  // namespace

CMessageTable::CMessageTable(std::initializer_list<SMessageText> entries)
{
    Add(entries);
}

CMessageTable& CMessageTable::Main()
{
    static CMessageTable table;
    return table;
}

void CMessageTable::Add(std::initializer_list<SMessageText> entries)
{
    Add(entries.begin(), entries.size());
}

void CMessageTable::Add(const SMessageText* entries, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const bool inserted = m_texts.emplace(entries[i].id, entries[i].text).second;
        assert(inserted && "a message id is named twice");
        if (inserted)
            ++m_blocks[BlockOf(entries[i].id)];
    }
}

const char* CMessageTable::Find(std::uint32_t id) const
{
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? nullptr : it->second.c_str();
}

bool CMessageTable::HasBlock(std::uint32_t id) const
{
    return m_blocks.count(BlockOf(id)) != 0;
}

void RegisterMessageTexts(std::span<const SMessageText> texts)
{
    CMessageTable::Main().Add(texts.data(), texts.size());
}

CMessageRegistration::CMessageRegistration(const SMessageText* entries, std::size_t count)
{
    RegisterMessageTexts({entries, count});
}

void LoadMessageTextV(CString& out, int id, std::va_list args)
{
    try {
        const char* format = CMessageTable::Main().Find(static_cast<std::uint32_t>(id));
        if (format)
            FormatInto(out, format, args);
        else
            FormatMessage(out, CMessageTable::Main().Find(kMsgNoDescription), id);
    } catch (const std::bad_alloc&) {
        out.clear();
    }
}

void LoadMessageText(CString& out, int id, ...)
{
    std::va_list args;
    va_start(args, id);
    LoadMessageTextV(out, id, args);
    va_end(args);
}

CString MessageText(int id, ...)
{
    CString out;
    std::va_list args;
    va_start(args, id);
    LoadMessageTextV(out, id, args);
    va_end(args);
    return out;
}

bool LoadResourceString(CString& out, const CMessageTable& module, std::uint32_t id)
{
    if (!module.HasBlock(id))
        return false;
    const char* text = module.Find(id);
    out = text ? text : "";
    return true;
}
