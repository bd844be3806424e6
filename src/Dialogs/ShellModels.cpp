/*
 * Keeps the state behind the process list, the tip window and the main frame without drawing
 * anything. The list model pulls a snapshot from its queue source and rewrites only the cells
 * whose values changed, using one record per plan key. The tips reader maps a text file into
 * memory and carries its position from one run to the next through the settings. The main frame
 * model owns a list model, restores and saves a window's placement, and passes settings changes on
 * to its children.
 */
#include "Dialogs/ShellModels.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Core/SettingsStore.h"
#include "Core/WindowPlacement.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/DialogsMessages.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/PlanEntityHelpers.h"
#include "plans/Framework/PlanQueueEntry.h"
#include "plans/Framework/PlanScheduler.h"

// ---------------------------------------------------------------------------
// Process list

std::vector<SProcessEntry> CPlanQueueProcesses::Snapshot()
{
    std::vector<SProcessEntry> entries;
    // The entries are copied under the queue's lock; their words are atomic
    // and the CPU timer has a lock of its own, so they are read after it.
    for (const auto& entry : m_database.GetPlanScheduler().SnapshotEntries())
        entries.push_back({entry->planKey, entry->state.load(), entry->percent.load(),
                           entry->CpuTime(), entry->memory.load()});
    return entries;
}

CString CPlanQueueProcesses::PlanName(CEntityKey key)
{
    return m_database.GetPlanScheduler().PlanName(key);
}

std::int32_t CPlanQueueProcesses::PlanIcon(CEntityKey key)
{
    // Whatever is thrown while the entity is opened or its image looked up becomes icon 0, so one
    // unreadable plan does not break off the refresh that asked.
    try {
        CEntityHolderR<CEntityBase> entity(&m_database, key);
        return GetEntityImageIndex(*entity, key);
    } catch (...) {
        return 0;
    }
}

// The states are single bits but are compared as whole values, so a combination such as 3 is
// "Unknown". 128 and 256 repeat the texts of 32 and 64 with a different icon.
std::pair<CString, std::int32_t> ProcessStateColumn(std::int32_t state)
{
    switch (state) {
    case 1:
        return {"Blocked", 1};
    case 2:
        return {"Queued", 1};
    case 4:
        return {"Running", 0};
    case 8:
        return {"Paused", 1};
    case 16:
        return {"Completed", 3};
    case 32:
        return {"Failed", 2};
    case 64:
        return {"Cancelled", 2};
    case 128:
        return {"Failed", 1};
    case 256:
        return {"Cancelled", 1};
    default:
        return {"Unknown", 2};
    }
}

CProcessListModel::CProcessListModel()
{
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    m_showTime = settings.ReadInt(RegistryKeys().debugSettings, "DisplayProcessTime", 0) != 0;
    m_showMemory = settings.ReadInt(RegistryKeys().debugSettings, "DisplayProcessMemory", 0) != 0;
}

void CProcessListModel::ResetSource()
{
    // Rows and records go together, because each record holds an index into the rows.
    m_rows.clear();
    m_records.clear();
    if (m_source)
        RefreshList();
}

void CProcessListModel::SetState(SProcessRow& row, std::int32_t state)
{
    const auto [text, icon] = ProcessStateColumn(state);
    row.state = text;
    row.stateIcon = icon;
}

// A record remembers what its row last showed, and its row field must always index that plan's
// entry in m_rows.
void CProcessListModel::RefreshList()
{
    if (!m_source)
        return;
    const std::vector<SProcessEntry> entries = m_source->Snapshot();
    for (const SProcessEntry& entry : entries) {
        auto found = m_records.find(entry.key);
        // A new plan gets only its name, icon and state here. Progress, time and memory stay blank
        // until the next refresh, when the record's starting values of -1 and all ones make even a
        // reading of 0 count as a change.
        if (found == m_records.end()) {
            SRecord record;
            record.state = entry.state;
            record.name = m_source->PlanName(entry.key);
            // Taken before the row is appended, so the current size is the new row's index.
            record.row = static_cast<std::int32_t>(m_rows.size());
            SProcessRow row;
            row.key = entry.key;
            row.icon = m_source->PlanIcon(entry.key);
            row.name = record.name;
            SetState(row, entry.state);
            m_rows.push_back(row);
            m_records.emplace(entry.key, record);
            continue;
        }
        SRecord& record = found->second;
        SProcessRow& row = m_rows[static_cast<std::size_t>(record.row)];
        if (entry.percent != record.percent) {
            record.percent = entry.percent;
            row.progress = CString(std::to_string(entry.percent)) + "%";
        }
        const bool stateChanged = entry.state != record.state;
        if (stateChanged) {
            record.state = entry.state;
            SetState(row, entry.state);
        }
        const CString name = m_source->PlanName(entry.key);
        if (name != record.name) {
            record.name = name;
            row.name = name;
        }
        const double seconds = static_cast<double>(entry.cpuTime) * 1e-7;
        const auto whole = static_cast<std::int64_t>(seconds);
        // The state counts too because a completed plan shows its fraction. With a cpuTime of
        // 123400000 a running plan shows 12 seconds; on completion the whole part is still 12, yet
        // the cell must change to 12.34.
        if (whole != record.wholeSeconds || stateChanged) {
            record.wholeSeconds = whole;
            if (m_showTime) {
                const double shown =
                    entry.state == kPlanCompleted ? seconds : static_cast<double>(whole);
                row.time = FormatReal(shown, 2, false, ".", true, false);
            }
        }
        // Bytes are shown in units of 2^20, so 1572864 is formatted as 1.5.
        if (entry.memory != record.memory) {
            record.memory = entry.memory;
            if (m_showMemory)
                row.memory = FormatReal(static_cast<double>(entry.memory) / (1 << 20), 1, false,
                                        ".", true, false);
        }
    }
    // Every key in the snapshot has a record by now, so with distinct keys a difference in size
    // means that plans have left the queue.
    if (entries.size() != m_records.size()) {
        std::set<CEntityKey> queued;
        for (const SProcessEntry& entry : entries)
            queued.insert(entry.key);
        std::erase_if(m_rows, [&](const SProcessRow& row) { return !queued.contains(row.key); });
        std::erase_if(m_records, [&](const auto& item) { return !queued.contains(item.first); });
        // The remaining rows have moved up: if the middle one of three left, the last record's
        // index goes from 2 to 1. A stale index would make the next refresh write to the wrong row
        // or past the end.
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_records[m_rows[i].key].row = static_cast<std::int32_t>(i);
    }
}

void CProcessListModel::ReadSettings(std::int32_t clientWidth)
{
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    const CString& key = RegistryKeys().processManagerDlg;
    m_autoScroll = settings.ReadInt(key, "AutoScrollProcesses", 0) != 0;
    m_showPercentage = settings.ReadInt(key, "ShowProcessPercentage", 1) != 0;
    m_automaticRemoval = settings.ReadInt(key, "AutomaticProcessRemoval", 1) != 0;
    // A stored width wins over the percentage, which is cut to whole pixels: 55 % of 333 is 183.
    // The first three defaults add up to 100 %, so time and memory columns extend beyond the
    // client width.
    const auto width = [&](const char* name, std::int32_t percent) {
        return settings.ReadInt(key, name, clientWidth * percent / 100);
    };
    m_columnWidths = {width("NameColumnWidth", 55), width("StateColumnWidth", 25),
                      width("PercentageColumnWidth", 20)};
    if (m_showTime)
        m_columnWidths.push_back(width("TimeColumnWidth", 25));
    if (m_showMemory)
        m_columnWidths.push_back(width("MemoryColumnWidth", 25));
}

CString CoordinatePaneSample(std::int32_t lengthDecimals)
{
    // The clamp keeps a negative count from turning into a huge unsigned length; -1 gives "0X
    // -00000." and 3 gives "0000X -00000.".
    return CString(static_cast<std::size_t>(std::max(0, lengthDecimals) + 1), '0') + "X -00000.";
}

std::size_t CProcessListModel::ScrollTarget() const
{
    // The map is walked in key order, so among several running plans the lowest key decides,
    // whatever its row.
    for (const auto& [key, record] : m_records)
        if (record.state == kPlanRunning)
            return static_cast<std::size_t>(record.row);
    return 0;
}

// ---------------------------------------------------------------------------
// Tips

namespace {
// 100-nanosecond units since 1601, as the stored stamp counts.
std::optional<std::uint64_t> LastWriteTime(int descriptor)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    // Moves the Unix time to the 1601 epoch. Half past the first second of 1970, 1.5 s, becomes
    // 116444736015000000.
    const auto seconds = static_cast<std::uint64_t>(status.st_mtim.tv_sec) + 11644473600ull;
    return seconds * 10000000ull + static_cast<std::uint64_t>(status.st_mtim.tv_nsec) / 100;
}

// The tips file is in the ANSI code page; its upper half is taken as Latin-1.
CString FromAnsi(std::string_view bytes)
{
    CString text;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            text += ch;
        } else {
            // Two UTF-8 bytes carry the upper half: 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

bool IsBlank(char ch)
{
    // The cast matters because isspace is undefined for the negative values that bytes above 0x7F
    // can have as char.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}
}  // namespace

CTipsReader::CTipsReader(const CString& path)
{
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    const CString& key = RegistryKeys().tipWindow;
    m_showAtStartUp = settings.ReadInt(key, "StartUp", 1) != 0;
    m_path = path;
    if (m_path.empty())
        m_path = settings.ReadString(
            key, "Installation Directory",
            FindLanguageFile(std::string(GetExecutableFolder()) + "Tips%s.txt"));
    m_position = settings.ReadFilePos(key, 0);
    const std::uint64_t stamp = settings.ReadTimeStamp(key, 0);
    const int descriptor = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const std::optional<std::uint64_t> written = LastWriteTime(descriptor);
    struct stat status
    {
    };
    // A mapping of length zero fails, so an empty file leaves the reader closed, with neither a
    // tip nor a trouble text.
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0) {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                              MAP_PRIVATE, descriptor, 0);
        // The mapping outlives the descriptor, which can therefore be closed right after it.
        if (mapped != MAP_FAILED) {
            m_data = static_cast<const char*>(mapped);
            m_size = static_cast<std::size_t>(status.st_size);
        }
    }
    ::close(descriptor);
    if (!IsOpen())
        return;
    // A file written after the stored stamp may have different lines, so reading restarts at its
    // beginning and the new stamp is kept. With no stamp stored the default 0 has the same effect.
    if (written && stamp < *written) {
        m_position = 0;
        const std::uint64_t value = *written;
        settings.WriteValue(key, "TimeStamp", kRegBinary, &value, sizeof value, true);
    }
    // A stored position past the end (or negative) points at no tip: start over.
    if (m_position > m_size)
        m_position = 0;
    ReadNextTip();
}

CTipsReader::~CTipsReader()
{
    if (IsOpen()) {
        // The position already lies behind the tip last read, so the next run begins with the
        // following one.
        StorePosition();
        ::munmap(const_cast<char*>(m_data), m_size);
    }
}

void CTipsReader::StorePosition() const
{
    if (IsOpen())
        CRegistrySettings::Instance().WriteFilePos(RegistryKeys().tipWindow, m_position);
}

// Takes the text from the next non-blank character through the end of its line, newline included.
// In "\nA\nB" the first call gives "A" and stores 3, the second gives "B" and stores 4, the file's
// size, and the third wraps to 0.
void CTipsReader::ReadNextTip()
{
    if (!IsOpen())
        return;
    std::size_t at = static_cast<std::size_t>(m_position);
    if (at >= m_size)
        at = 0;
    const std::size_t start = at;
    while (IsBlank(m_data[at])) {
        at = at + 1 == m_size ? 0 : at + 1;
        // Back at the starting point, the whole file has proved blank. The previous tip and the
        // position are left as they were.
        if (at == start) {
            m_trouble = MessageText(kMsgTipsFileTrouble);
            return;
        }
    }
    std::size_t end = at;
    while (end < m_size && m_data[end] != '\n')
        ++end;
    if (end < m_size)
        ++end;
    m_tip = FromAnsi(std::string_view(m_data + at, end - at));
    m_trouble.clear();
    m_position = end;
}

// Only the start-up choice is handled here; the file stays mapped until the destructor runs.
void CTipsReader::Close(bool exchanged, bool showAtStartUp)
{
    if (!exchanged)
        return;
    m_showAtStartUp = showAtStartUp;
    CRegistrySettings::Instance().WriteInt(RegistryKeys().tipWindow, "StartUp",
                                           showAtStartUp ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Main frame

CMainFrameModel::~CMainFrameModel()
{
    // With the source gone first, the reset only empties the list; otherwise it would query the
    // queue again during destruction.
    m_processList.SetSource(nullptr);
    m_processList.ResetSource();
}

std::uint32_t CMainFrameModel::LoadWindowPlacement()
{
    m_showCommand = RestoreWindowPlacement(RegistryKeys().mainWindow, "WindowPlacement", m_window);
    return m_showCommand;
}

// The scope prefix on the call selects the global function, which this member's name would
// otherwise hide. Section and value name must match those used for loading.
void CMainFrameModel::SaveWindowPlacement() const
{
    ::SaveWindowPlacement(RegistryKeys().mainWindow, "WindowPlacement", m_window);
}

void CMainFrameModel::OnSettingsChanged(const std::vector<IChildFrame*>& children)
{
    const bool tips = CRegistrySettings::Instance().ReadInt(RegistryKeys().generalOptions,
                                                            "ToolbarTooltips", 1) != 0;
    // These indices go unchecked into the vector, so they must stay below kToolBarCount. The other
    // toolbars keep their initial style, and only the tooltip bit is touched.
    for (const std::size_t bar : {0u, 5u, 2u, 4u}) {
        if (tips)
            m_toolBarStyles[bar] |= kToolTipsStyle;
        else
            m_toolBarStyles[bar] &= ~kToolTipsStyle;
    }
    for (IChildFrame* child : children)
        if (child && !child->HasOwner())
            child->OnSettingsChanged();
}
