/*
 * Keeps a bounded list of recent paths in memory and exchanges it with numbered string values in
 * the user's settings. ReadList fills it, Add and Remove change memory alone, and WriteList saves
 * it. m_stored remembers the list as last exchanged, so WriteList can tell whether anything
 * changed.
 */
#include "Core/RecentFileList.h"

#include <algorithm>
#include <cstdio>

#include "Core/Paths.h"
#include "Core/SettingsStore.h"

namespace {
constexpr std::string_view kEllipsis = "...";

CString SectionPath(const CString& section)
{
    return CString(kApplicationProfileKey) + "\\" + section;
}
}  // namespace

CRecentFileList::CRecentFileList(CString section, CString entryFormat, std::size_t size,
                                 std::size_t displayLength)
    : m_section(std::move(section)), m_entryFormat(std::move(entryFormat)), m_size(size),
      m_displayLength(displayLength)
{
}

void CRecentFileList::Add(std::string_view path)
{
    if (path.empty())
        return;
    // Erased before the insert, so a repeat costs no other entry: with size 3, adding C to A, B, C
    // gives C, A, B.
    std::erase(m_files, CString(path));
    m_files.insert(m_files.begin(), CString(path));
    if (m_files.size() > m_size)
        m_files.resize(m_size);
}

void CRecentFileList::Remove(std::size_t index)
{
    if (index < m_files.size())
        m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(index));
}

CString CRecentFileList::DisplayName(std::size_t index) const
{
    const CString& path = m_files.at(index);
    if (path.size() <= m_displayLength)
        return path;
    const CString name = GetFileName(path);
    if (name.size() <= m_displayLength)
        return name;
    // Guards the unsigned subtraction below: with length 10 a longer name keeps 7 characters
    // before the dots, but with a length under 3 the difference would wrap round.
    if (m_displayLength <= kEllipsis.size())
        return name.substr(0, m_displayLength);
    return name.substr(0, m_displayLength - kEllipsis.size()) + CString(kEllipsis);
}

CString CRecentFileList::EntryName(std::size_t index) const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, m_entryFormat.c_str(), static_cast<int>(index + 1));
    return buffer;
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    for (std::size_t i = 0; i < m_size; ++i) {
        const auto value =
            ReadSettingsValue(ESettingsHive::user, SectionPath(m_section), EntryName(i));
        if (!value || value->type != kRegSz)
            continue;
        // Cuts at the first null; without one, find gives npos and the whole text is taken.
        const CString path = value->data.substr(0, value->data.find('\0'));
        if (!path.empty() && std::find(m_files.begin(), m_files.end(), path) == m_files.end())
            m_files.push_back(path);
    }
    m_stored = m_files;
}

void CRecentFileList::WriteList()
{
    if (m_files == m_stored)
        return;
    for (std::size_t i = 0; i < m_size; ++i) {
        // Slots past the end get an empty string, which ReadList skips, so removed paths do not
        // come back.
        const CString path = i < m_files.size() ? m_files[i] : CString();
        WriteSettingsValue(ESettingsHive::user, SectionPath(m_section), EntryName(i),
                           {kRegSz, path});
    }
    m_stored = m_files;
}
