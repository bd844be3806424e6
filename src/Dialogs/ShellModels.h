#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Core/EntityKey.h"
#include "Platform/CString.h"
#include "Platform/Window.h"

class CEntityDatabase;
class CPlanScheduler;

// ---------------------------------------------------------------------------
// Process list

// One queue entry as the list reads it, taken under the queue's lock.
struct SProcessEntry
{
    CEntityKey key = kNoEntity;
    std::int32_t state = 0;
    std::int32_t percent = 0;
    std::uint64_t cpuTime = 0;  // 100-nanosecond units
    std::uint64_t memory = 0;   // bytes
};

// The queue as the list sees it: a copy of its entries taken under its lock,
// and each plan's name read afterwards, outside it.
class IProcessQueue
{
public:
    virtual ~IProcessQueue() = default;
    virtual std::vector<SProcessEntry> Snapshot() = 0;
    virtual CString PlanName(CEntityKey key) = 0;
    virtual std::int32_t PlanIcon(CEntityKey key) = 0;
};

// Over a database's plan queue.
class CPlanQueueProcesses final : public IProcessQueue
{
public:
    explicit CPlanQueueProcesses(CEntityDatabase& database) : m_database(database) {}
    std::vector<SProcessEntry> Snapshot() override;
    CString PlanName(CEntityKey key) override;
    std::int32_t PlanIcon(CEntityKey key) override;

private:
    CEntityDatabase& m_database;
};

struct SProcessRow
{
    CEntityKey key = kNoEntity;
    std::int32_t icon = 0;
    CString name;
    CString state;
    std::int32_t stateIcon = 0;  // offset from the first state icon
    CString progress;
    CString time;
    CString memory;
};

// The state column's text and icon offset of a queue state.
std::pair<CString, std::int32_t> ProcessStateColumn(std::int32_t state);

// The process manager's list: one row per queued plan, refreshed from the
// queue; rows keep queue order and are renumbered when plans leave.
class CProcessListModel
{
public:
    // With time and memory columns as the debug settings say.
    CProcessListModel();
    void SetSource(IProcessQueue* source) { m_source = source; }
    // Empties the list; with a source, refreshes once.
    void ResetSource();
    void RefreshList();
    const std::vector<SProcessRow>& Rows() const { return m_rows; }
    bool ShowsTime() const { return m_showTime; }
    bool ShowsMemory() const { return m_showMemory; }
    void SetColumns(bool time, bool memory)
    {
        m_showTime = time;
        m_showMemory = memory;
    }
    // The row that auto-scroll makes visible: the first running one, or 0.
    std::size_t ScrollTarget() const;
    // The dialog's flags ("AutoScrollProcesses" 0, "ShowProcessPercentage" 1,
    // "AutomaticProcessRemoval" 1) and the column widths for a list of the
    // client width ("NameColumnWidth" 55 %, "StateColumnWidth" 25 %,
    // "PercentageColumnWidth" 20 %, "TimeColumnWidth" and "MemoryColumnWidth"
    // 25 %), as the initialisation reads them; absent columns are left out.
    void ReadSettings(std::int32_t clientWidth);
    bool AutoScroll() const { return m_autoScroll; }
    bool ShowsPercentage() const { return m_showPercentage; }
    bool RemovesAutomatically() const { return m_automaticRemoval; }
    const std::vector<std::int32_t>& ColumnWidths() const { return m_columnWidths; }

private:
    struct SRecord
    {
        std::int32_t row = -1;
        std::int32_t percent = -1;
        std::int32_t state = 0;
        CString name;
        std::int64_t wholeSeconds = -1;
        std::uint64_t memory = ~std::uint64_t{0};
    };
    void SetState(SProcessRow& row, std::int32_t state);

    IProcessQueue* m_source = nullptr;
    std::map<CEntityKey, SRecord> m_records;
    std::vector<SProcessRow> m_rows;
    bool m_showTime = false;
    bool m_showMemory = false;
    bool m_autoScroll = false;
    bool m_showPercentage = true;
    bool m_automaticRemoval = true;
    std::vector<std::int32_t> m_columnWidths;
};

// The text whose width the cutter animation's coordinate panes take: one zero
// more than the length decimals, then "X -00000.".
CString CoordinatePaneSample(std::int32_t lengthDecimals);

// ---------------------------------------------------------------------------
// Tips

// Reads one tip (one non-blank line) at a time from the tips file, and keeps
// where the next starts ("FilePos") and when the file was last reset
// ("TimeStamp") under 9\DialogData\Window\Tip.
class CTipsReader
{
public:
    // path empty: "Installation Directory", defaulting to the found
    // "Tips%s.txt" beside the executable.
    explicit CTipsReader(const CString& path = {});
    ~CTipsReader();  // stores the position when the file is open
    CTipsReader(const CTipsReader&) = delete;
    CTipsReader& operator=(const CTipsReader&) = delete;

    bool IsOpen() const { return m_data != nullptr; }
    const CString& Tip() const { return m_tip; }
    // Empty, or message 105 "Trouble reading the tips file".
    const CString& Trouble() const { return m_trouble; }
    std::uint64_t Position() const { return m_position; }
    bool ShowAtStartUp() const { return m_showAtStartUp; }
    void ReadNextTip();
    // "StartUp" is stored only when the exchange succeeded.
    void Close(bool exchanged, bool showAtStartUp);
    void StorePosition() const;

private:
    CString m_path;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    std::uint64_t m_position = 0;
    bool m_showAtStartUp = true;
    CString m_tip;
    CString m_trouble;
};

// ---------------------------------------------------------------------------
// Main frame

// A child frame as the main frame hands settings changes on to it.
class IChildFrame
{
public:
    virtual ~IChildFrame() = default;
    virtual bool HasOwner() const = 0;
    virtual void OnSettingsChanged() = 0;
};

// The main frame's state without its windows: its placement in the settings
// ("WindowPlacement" of 9\Window), the tooltip style of its toolbars, the
// hand-over of settings changes to its child frames and the state of its
// owned process list.
class CMainFrameModel
{
public:
    static constexpr std::uint32_t kToolTipsStyle = 0x10;
    static constexpr std::size_t kToolBarCount = 9;

    explicit CMainFrameModel(IPlacedWindow& window) : m_window(window) {}
    ~CMainFrameModel();

    // The show command the stored placement asks for, 1 when none was applied.
    std::uint32_t LoadWindowPlacement();
    void SaveWindowPlacement() const;
    std::uint32_t ShowCommand() const { return m_showCommand; }
    // Reads "ToolbarTooltips" and sets or clears the tooltip bit of toolbars
    // 0, 5, 2 and 4, then tells every child frame without an owner.
    void OnSettingsChanged(const std::vector<IChildFrame*>& children);
    std::uint32_t ToolBarStyle(std::size_t index) const { return m_toolBarStyles.at(index); }
    CProcessListModel& ProcessList() { return m_processList; }

private:
    IPlacedWindow& m_window;
    std::uint32_t m_showCommand = 1;
    std::vector<std::uint32_t> m_toolBarStyles =
        std::vector<std::uint32_t>(kToolBarCount, kToolTipsStyle);
    CProcessListModel m_processList;
};
