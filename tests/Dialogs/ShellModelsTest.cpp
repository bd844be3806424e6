/*
 * Tests the models behind the process list, the tip window and the main frame without real
 * windows. Fakes play the process queue, the placed window and the child frames, while settings go
 * through the CRegistrySettings singleton, with a CSettingsSandbox declared first in each test or
 * fixture that uses them. The usual course is to store settings or change a fake, call the model,
 * then read back its rows, its text or the stored value. The fakes are declared before the models
 * that point to them and so outlive them.
 */
#include "Dialogs/ShellModels.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <map>
#include <string>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Core/SettingsStore.h"
#include "Core/WindowPlacement.h"
#include "Support/ScratchFolder.h"

namespace {
// ---------------------------------------------------------------------------
// Process list

class CFakeQueue final : public IProcessQueue
{
public:
    // Returns a copy, so a test's later edits to entries reach the model only through the next
    // ResetSource or RefreshList.
    std::vector<SProcessEntry> Snapshot() override { return entries; }
    // An unknown key gets an empty name, since the map's operator[] inserts one.
    CString PlanName(CEntityKey key) override { return names[key]; }
    std::int32_t PlanIcon(CEntityKey key) override { return static_cast<std::int32_t>(key % 7); }

    std::vector<SProcessEntry> entries;
    std::map<CEntityKey, CString> names;
};

TEST(CProcessListModel, StateColumnTextAndIconFollowTheQueueState)
{
    // The states are single bits. 32 and 128 share the text "Failed", and 64 and 256 share
    // "Cancelled", but their icons differ, so the icon cannot be derived from the text. A bit
    // outside the known ones gives "Unknown".
    const struct
    {
        std::int32_t state;
        const char* text;
        std::int32_t icon;
    } cases[] = {
        {1, "Blocked", 1},     {2, "Queued", 1},    {4, "Running", 0},    {8, "Paused", 1},
        {16, "Completed", 3},  {32, "Failed", 2},   {64, "Cancelled", 2}, {128, "Failed", 1},
        {256, "Cancelled", 1}, {512, "Unknown", 2},
    };
    CFakeQueue queue;
    CProcessListModel list;
    list.SetSource(&queue);
    for (const auto& c : cases) {
        queue.entries = {{100, c.state, 0, 0, 0}};
        list.ResetSource();
        ASSERT_EQ(list.Rows().size(), 1u);
        EXPECT_EQ(list.Rows()[0].state, c.text) << c.state;
        EXPECT_EQ(list.Rows()[0].stateIcon, c.icon) << c.state;
    }
}

TEST(CProcessListModel, RefreshFollowsStateTimeMemoryAndRemovedPlans)
{
    CFakeQueue queue;
    queue.names = {{1, "Loader"}, {2, "Top"}, {3, "Tessellation"}};
    // The fields are key, state, percent, time and memory.
    queue.entries = {{1, 16, 100, 0, 0}, {2, 4, 10, 0, 0}, {3, 2, 0, 0, 0}};
    CProcessListModel list;
    list.SetColumns(true, true);
    list.SetSource(&queue);
    list.ResetSource();
    ASSERT_EQ(list.Rows().size(), 3u);
    EXPECT_EQ(list.Rows()[1].name, "Top");
    // The target is the row of the running plan, here plan 2 in row 1.
    EXPECT_EQ(list.ScrollTarget(), 1u);

    // Running to completed within a second: 0.75 s exact, 3.5 MB.
    queue.entries[1] = {2, 16, 100, 7'500'000, 3 * (1u << 20) + (1u << 19)};
    queue.names[2] = "Top renamed";
    list.RefreshList();
    EXPECT_EQ(list.Rows()[1].state, "Completed");
    EXPECT_EQ(list.Rows()[1].time, "0.75");
    EXPECT_EQ(list.Rows()[1].memory, "3.5");
    EXPECT_EQ(list.Rows()[1].progress, "100%");
    EXPECT_EQ(list.Rows()[1].name, "Top renamed");
    // A running plan shows whole seconds.
    queue.entries[2] = {3, 4, 50, 23'456'789, 1u << 20};
    list.RefreshList();
    // 23'456'789 units are 2.35 s, shown as 2 while the plan runs.
    EXPECT_EQ(list.Rows()[2].time, "2");
    EXPECT_EQ(list.Rows()[2].memory, "1");
    EXPECT_EQ(list.ScrollTarget(), 2u);

    // The first plan leaves the queue: the rows below move up.
    queue.entries.erase(queue.entries.begin());
    list.RefreshList();
    ASSERT_EQ(list.Rows().size(), 2u);
    EXPECT_EQ(list.Rows()[0].key, 2u);
    EXPECT_EQ(list.Rows()[1].key, 3u);
    // Plan 3 is still the running one, but its row moved from 2 to 1, so the target has to move
    // with it.
    EXPECT_EQ(list.ScrollTarget(), 1u);
    queue.entries[1].percent = 60;
    list.RefreshList();
    EXPECT_EQ(list.Rows()[1].progress, "60%");
}

TEST(CProcessListModel, SettingsGiveTheFlagsAndColumnWidths)
{
    CSettingsSandbox sandbox;
    CProcessListModel list;
    list.SetColumns(true, false);
    list.ReadSettings(400);
    // Nothing has been written yet, so these three flags and the widths below are the defaults.
    EXPECT_FALSE(list.AutoScroll());
    EXPECT_TRUE(list.ShowsPercentage());
    EXPECT_TRUE(list.RemovesAutomatically());
    EXPECT_EQ(list.ColumnWidths(), (std::vector<std::int32_t>{220, 100, 80, 100}));
    // A stored width replaces the default of 100 for that column, and takes effect at the next
    // ReadSettings.
    CRegistrySettings::Instance().WriteInt(RegistryKeys().processManagerDlg, "StateColumnWidth", 7);
    list.ReadSettings(400);
    EXPECT_EQ(list.ColumnWidths()[1], 7);
}

TEST(CoordinatePaneSample, HasOneZeroMoreThanTheLengthDecimals)
{
    // Only the zeros before the X follow the argument, 4 giving five of them; the part after it
    // stays the same.
    EXPECT_EQ(CoordinatePaneSample(4), "00000X -00000.");
    EXPECT_EQ(CoordinatePaneSample(0), "0X -00000.");
}

// ---------------------------------------------------------------------------
// Tips

class TipsTest : public ::testing::Test
{
protected:
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    // Initialised from folder, which must therefore stay declared above it.
    std::string path = folder / "Tips.txt";
    const CRegistrySettings& settings = CRegistrySettings::Instance();

    void SetFilePos(std::uint64_t position)
    {
        settings.WriteFilePos(RegistryKeys().tipWindow, position);
    }
    void SetTimeStamp(std::uint64_t stamp)
    {
        settings.WriteValue(RegistryKeys().tipWindow, "TimeStamp", kRegBinary, &stamp, sizeof stamp,
                            true);
    }
};

TEST_F(TipsTest, AStoredPositionShowsItsLineAndTheNextStartsOverAtTheTop)
{
    WriteWholeFile(path, "first tip\n\n  second tip\nthird tip\n");
    SetTimeStamp(~std::uint64_t{0});  // not older than the file
    // The position is a byte offset: 10 for the first line, 1 for the empty one and 13 for the
    // indented one make 24, where the third tip begins.
    SetFilePos(std::string("first tip\n\n  second tip\n").size());
    {
        CTipsReader tips(path);
        ASSERT_TRUE(tips.IsOpen());
        EXPECT_EQ(tips.Tip(), "third tip\n");
        tips.ReadNextTip();
        // Reading on from the end of the file wraps to the top. The next call skips the empty line
        // and drops the two leading spaces.
        EXPECT_EQ(tips.Tip(), "first tip\n");
        tips.ReadNextTip();
        EXPECT_EQ(tips.Tip(), "second tip\n");
    }
    {
        // The inner scope has ended, so this reader starts from the position the previous one left
        // behind, just after the second tip.
        CTipsReader again(path);
        EXPECT_EQ(again.Tip(), "third tip\n");
        EXPECT_TRUE(again.Trouble().empty());
    }
    // The last tip shown leaves the position at the end: the next start wraps.
    CTipsReader wrapped(path);
    EXPECT_EQ(wrapped.Tip(), "first tip\n");
}

TEST_F(TipsTest, ANewerFileRestartsAtTheFirstTipAndStoresItsTime)
{
    WriteWholeFile(path, "first tip\nsecond tip\n");
    // A stamp of 1 is older than any file written now, so the stored position 10 is ignored and
    // the first tip appears.
    SetTimeStamp(1);
    SetFilePos(10);
    {
        CTipsReader tips(path);
        EXPECT_EQ(tips.Tip(), "first tip\n");
    }
    const std::uint64_t stored = settings.ReadTimeStamp(RegistryKeys().tipWindow, 0);
    EXPECT_GT(stored, 1u);
    // The stamp is now the file's: the stored position counts again.
    SetFilePos(10);
    CTipsReader tips(path);
    EXPECT_EQ(tips.Tip(), "second tip\n");
}

TEST_F(TipsTest, APositionOutsideTheFileStartsOverAndBlankFilesAreTrouble)
{
    WriteWholeFile(path, "only tip\n");
    SetTimeStamp(~std::uint64_t{0});
    // 1000 lies past the end of the 9-byte file, and the all-ones value would be -1 as a signed
    // offset. Both must fall back to the top without reporting trouble.
    for (const std::uint64_t position : {std::uint64_t{1000}, ~std::uint64_t{0}}) {
        SetFilePos(position);
        CTipsReader tips(path);
        EXPECT_EQ(tips.Tip(), "only tip\n") << position;
        EXPECT_TRUE(tips.Trouble().empty());
    }
    // With only white space in the file, the search for a tip has to end after wrapping instead of
    // circling forever.
    WriteWholeFile(path, "  \n\t\n  ");
    SetTimeStamp(~std::uint64_t{0});
    SetFilePos(0);
    CTipsReader blank(path);
    EXPECT_TRUE(blank.Tip().empty());
    EXPECT_EQ(blank.Trouble(), "Trouble reading the tips file");

    CTipsReader missing(folder / "none.txt");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(missing.Tip().empty());
}

TEST_F(TipsTest, StartUpIsStoredOnlyWhenTheExchangeSucceeded)
{
    WriteWholeFile(path, "tip\n");
    CTipsReader tips(path);
    EXPECT_TRUE(tips.ShowAtStartUp());
    // The first argument tells whether the exchange succeeded and the second is the new choice.
    // After a failed exchange the choice is dropped, so the setting still reads as 1.
    tips.Close(false, false);
    EXPECT_EQ(settings.ReadInt(RegistryKeys().tipWindow, "StartUp", 1), 1);
    tips.Close(true, false);
    EXPECT_EQ(settings.ReadInt(RegistryKeys().tipWindow, "StartUp", 1), 0);
}

// ---------------------------------------------------------------------------
// Main frame

class CFakeWindow final : public IPlacedWindow
{
public:
    bool GetPlacement(SWindowPlacement& out) const override
    {
        out = placement;
        return true;
    }
    void SetPlacement(const SWindowPlacement& in) override
    {
        placement = in;
        ++applied;
    }
    bool IsMaximised() const override { return maximised; }
    SWindowRect WorkArea() const override { return {0, 0, 1920, 1080}; }

    SWindowPlacement placement{};
    bool maximised = false;
    // Counts SetPlacement calls, which shows whether a stored placement was used or rejected.
    int applied = 0;
};

class CFakeChild final : public IChildFrame
{
public:
    explicit CFakeChild(bool owned) : owned(owned) {}
    bool HasOwner() const override { return owned; }
    void OnSettingsChanged() override { ++told; }
    bool owned;
    int told = 0;
};

TEST(CMainFrameModel, PlacementIsRestoredFromTenNumbersAndSavedOnClose)
{
    CSettingsSandbox sandbox;
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    // The second number is the show command and the last four are left, top, right and bottom. A
    // rejected text leaves the window alone and returns 1, the normal show command, in place of
    // the stored 3. The third case starts at 5000, 5000, beyond the fake's 1920 by 1080 work area.
    const struct
    {
        const char* text;
        std::uint32_t show;
        int applied;
    } cases[] = {
        {"0,3,-1,-1,-1,-1,10,10,800,600", 3, 1},
        {"0,3,-1,-1,-1,-1,10,10,800", 1, 0},            // nine numbers
        {"0,3,-1,-1,-1,-1,5000,5000,6000,6000", 1, 0},  // off the desktop
    };
    for (const auto& c : cases) {
        settings.WriteString(RegistryKeys().mainWindow, "WindowPlacement", c.text);
        CFakeWindow window;
        CMainFrameModel frame(window);
        EXPECT_EQ(frame.LoadWindowPlacement(), c.show) << c.text;
        EXPECT_EQ(window.applied, c.applied) << c.text;
    }
    CFakeWindow window;
    window.placement.normalPosition = {10, 20, 300, 400};
    window.maximised = true;
    CMainFrameModel frame(window);
    frame.SaveWindowPlacement();
    const std::optional<SWindowPlacement> saved =
        ParseWindowPlacement(settings.ReadString(RegistryKeys().mainWindow, "WindowPlacement"));
    ASSERT_TRUE(saved);
    // 2 is WPF_RESTORETOMAXIMIZED in Windows: a window closed while maximised keeps its normal
    // rectangle and still remembers that state.
    EXPECT_EQ(saved->flags, 2u);
    EXPECT_EQ(saved->normalPosition.left, 10);
    EXPECT_EQ(saved->normalPosition.bottom, 400);
}

TEST(CMainFrameModel, ToolbarTooltipsReachFourToolbarsAndSettingsReachUnownedChildren)
{
    CSettingsSandbox sandbox;
    CFakeWindow window;
    CMainFrameModel frame(window);
    CFakeChild free(false);
    CFakeChild owned(true);
    CRegistrySettings::Instance().WriteInt(RegistryKeys().generalOptions, "ToolbarTooltips", 0);
    frame.OnSettingsChanged({&free, &owned});
    for (std::size_t bar = 0; bar < CMainFrameModel::kToolBarCount; ++bar) {
        // Turning the option off clears the style on bars 0, 2, 4 and 5 alone; the others must
        // keep it.
        const bool cleared = bar == 0 || bar == 2 || bar == 4 || bar == 5;
        EXPECT_EQ(frame.ToolBarStyle(bar) & CMainFrameModel::kToolTipsStyle,
                  cleared ? 0u : CMainFrameModel::kToolTipsStyle)
            << bar;
    }
    EXPECT_EQ(free.told, 1);
    // A child with an owner is skipped by the frame's broadcast.
    EXPECT_EQ(owned.told, 0);
}
}  // namespace
