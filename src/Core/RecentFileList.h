#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "Platform/CString.h"

// A most-recently-used list of files kept in the application profile: the
// values named by the entry format ("File%d", from 1) under one section of
// the profile key. Newest first, each path once. One thread at a time.
class CRecentFileList
{
public:
    CRecentFileList(CString section, CString entryFormat, std::size_t size,
                    std::size_t displayLength);

    // Puts the path first, removing an older entry of it and the oldest
    // entry past the size.
    void Add(std::string_view path);
    void Remove(std::size_t index);
    std::size_t Count() const { return m_files.size(); }
    const CString& operator[](std::size_t index) const { return m_files[index]; }
    // The path shortened to the display length: its file name when the whole
    // path is too long, cut with "..." when even that is.
    CString DisplayName(std::size_t index) const;

    // Reads the entries of the profile; empty and missing entries are skipped.
    void ReadList();
    // Writes every entry and clears the ones past the list's end; nothing is
    // written when the list is as it was read or last written.
    void WriteList();

    const CString& Section() const { return m_section; }
    std::size_t Size() const { return m_size; }

private:
    CString EntryName(std::size_t index) const;  // index from 0

    CString m_section;
    CString m_entryFormat;
    std::size_t m_size;
    std::size_t m_displayLength;
    std::vector<CString> m_files;
    std::vector<CString> m_stored;  // as the profile holds them
};

// The key of the application profile in the user's settings.
inline constexpr const char* kApplicationProfileKey = "Software\\VLD\\Kavrel";
