/*
 * Tests small system services: language codes, error texts, a CPU timer bound to one thread, and
 * window placements kept as text in the settings. The placement tests use a fake window that
 * records what is applied to it, so no real window is needed. Saving turns a placement into ten
 * comma-separated numbers; restoring parses them, checks them against the work area and only then
 * applies them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "Core/SystemInfo.h"
#include "Core/ThreadCpuTimer.h"
#include "Core/WindowPlacement.h"
#include "Core/RegistrySettings.h"
#include "Support/ScratchFolder.h"

TEST(IsSupportedLanguageCode, ShippedCodesWithRegardToCase)
{
    // The match is exact and regards case, so "ENG" passes and "eng" does not; the empty code
    // counts as supported too.
    for (const char* code : {"CHS", "ENG", "RUS", ""})
        EXPECT_TRUE(IsSupportedLanguageCode(code)) << code;
    for (const char* code : {"eng", "ENU", "EN", "DEUX"})
        EXPECT_FALSE(IsSupportedLanguageCode(code)) << code;
}

TEST(SystemErrorMessage, TextOfAnErrorNumber)
{
    EXPECT_EQ(SystemErrorMessage(ENOENT), "No such file or directory");
}

TEST(ThreadCpuTimer, AddsTheIntervalsOfTheFirstThread)
{
    ThreadCpuTimer timer;
    // Volatile keeps the compiler from dropping the loops, which would leave no CPU time to
    // measure.
    volatile double sink = 0;
    timer.Start();
    for (int i = 0; i < 2'000'000; ++i)
        sink = sink + i;
    timer.Stop();
    const std::uint64_t first = timer.Total();
    EXPECT_GT(first, 0u);
    EXPECT_TRUE(timer.IsStopped());
    EXPECT_EQ(timer.Stops(), 1u);
    // A start and stop on another thread still read the first thread, which
    // is idle meanwhile: the total barely moves.
    std::thread other([&] {
        timer.Start();
        for (int i = 0; i < 2'000'000; ++i)
            sink = sink + i;
        timer.Stop();
    });
    // The worker writes the timer through a reference, so it must have ended before the counts are
    // read here.
    other.join();
    EXPECT_EQ(timer.Stops(), 2u);
    EXPECT_GE(timer.Total(), first);
    // Both loops do the same two million additions, so a timer that followed the worker would add
    // about as much as the first interval. The bound is not zero because starting and joining a
    // thread costs the first thread a little time.
    EXPECT_LT(timer.Total() - first, first);
}

class CFakeWindow : public IPlacedWindow
{
public:
    bool GetPlacement(SWindowPlacement& placement) const override
    {
        // The stored placement is handed out even when the answer is false, so a caller has to go
        // by the return value.
        placement = m_placement;
        return m_known;
    }
    void SetPlacement(const SWindowPlacement& placement) override
    {
        m_placement = placement;
        ++m_applied;
    }
    bool IsMaximised() const override { return m_maximised; }
    SWindowRect WorkArea() const override { return {0, 0, 1920, 1040}; }

    SWindowPlacement m_placement;
    bool m_known = true;
    bool m_maximised = false;
    int m_applied = 0;
};

TEST(WindowPlacement, SavedPlacementIsRestored)
{
    CSettingsSandbox sandbox;
    CFakeWindow window;
    // The leading 0 is the flags value and 3 the show command. Saving a maximised window turns the
    // flags into 2, which is why the text below begins with "2,3".
    window.m_placement = {0, 3, {-1, -1}, {-8, -8}, {100, 50, 900, 700}};
    window.m_maximised = true;
    SaveWindowPlacement("9\\Window", "Main", window);
    EXPECT_EQ(CRegistrySettings::Instance().ReadString("9\\Window", "Main"),
              "2,3,-1,-1,-8,-8,100,50,900,700");

    CFakeWindow restored;
    EXPECT_EQ(RestoreWindowPlacement("9\\Window", "Main", restored), 3u);
    EXPECT_EQ(restored.m_applied, 1);
    // The call answers the saved show command, 3, while the window itself receives 15; the two
    // must not be mixed up.
    EXPECT_EQ(restored.m_placement.showCommand, 15u);
    EXPECT_EQ(restored.m_placement.flags, 2u);
    EXPECT_EQ(restored.m_placement.normalPosition.right, 900);
}

TEST(WindowPlacement, UnusableValuesAreTreatedAsAbsent)
{
    CSettingsSandbox sandbox;
    const char* values[] = {
        "",
        "0,1,0,0,0,0,10,10,20",         // nine numbers
        "0,1,0,0,0,0,10,10,20,20,5",    // eleven
        "0,1,0,0,0,0,10,10,20,20x",     // trailing text
        "0,3,0,0,0,0,2000,0,2500,500",  // wholly right of the work area
        "0,3,0,0,0,0,-500,-400,0,0",    // touches the work area only at a corner
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // The text is written straight to the settings, since saving a window would not produce
        // the malformed ones. In the last case the rectangle ends at 0,0, where the work area
        // begins, so they share no area.
        CRegistrySettings::Instance().WriteString("9\\Window", "Main", value);
        CFakeWindow window;
        EXPECT_EQ(RestoreWindowPlacement("9\\Window", "Main", window), 1u);
        EXPECT_EQ(window.m_applied, 0);
    }
    CFakeWindow unknown;
    unknown.m_known = false;
    // A window that can't tell its placement leaves the setting unwritten, so the read falls back
    // to its default, "none".
    SaveWindowPlacement("9\\Window", "Other", unknown);
    EXPECT_EQ(CRegistrySettings::Instance().ReadString("9\\Window", "Other", "none"), "none");
}
