/*
 * Checks what loading the library's global state builds and registers, and what unloading it takes
 * down again. Some tests only look at the state an earlier load has left, so it must be loaded
 * before they run. The last test unloads everything and loads it anew, and so leaves the state as
 * the others expect it. Objects whose life is to be followed leave their traces in process-wide
 * counters and lists.
 */
#include "Host/LibraryLoad.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <set>
#include <span>
#include <thread>

#include "Builtins/PlanBuiltinMessages.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Core/CrashReport.h"
#include "Core/MemoryStatus.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Core/ReleaseList.h"
#include "Core/Singleton.h"
#include "Database/DatabaseMessages.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/WindowMessages.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Geometry/GeometryMessages.h"
#include "Host/HostMessages.h"
#include "Host/KavrelApp.h"
#include "IGES/IGESMessages.h"
#include "VDA/VDAMessages.h"
#include "Machining/Drilling/DrillingMessages.h"
#include "Machining/StockModel/PackDirection.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/MacroMessages.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/TessellationMessages.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/Framework/FrameworkMessages.h"

TEST(CReleaseList, RunsNewestFirstIncludingReleasesPushedMeanwhile)
{
    CReleaseList list;
    std::vector<int> order;
    list.Push([&] { order.push_back(1); });
    list.Push([&] {
        order.push_back(2);
        // Pushed while release 2 is running, this one is now the newest and runs before release 1,
        // hence the order 2, 3, 1.
        list.Push([&] { order.push_back(3); });
    });
    list.Run();
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(list.Size(), 0u);
}

TEST(LibraryGlobals, RegistryKeysAreJoinedFromTheirPieces)
{
    const SRegistryKeys& keys = RegistryKeys();
    EXPECT_EQ(keys.versionPrefix, "9\\");
    EXPECT_EQ(keys.settings, "9\\Settings");
    EXPECT_EQ(keys.debugSettings, "9\\Settings\\Debug");
    EXPECT_EQ(keys.planDefaults, "9\\Settings\\PlanDefaults");
    EXPECT_EQ(keys.catalogues, "9\\ToolDatabase\\Catalogues");
    EXPECT_EQ(keys.dialogPositionAndSize, "9\\DialogData\\DialogPositionAndSize");
    EXPECT_EQ(keys.processManagerDlg, "9\\DialogData\\ProcessManagerDlg");
    EXPECT_EQ(keys.tipWindow, "9\\DialogData\\Window\\Tip");
    EXPECT_EQ(keys.mainWindow, "9\\Window");
    EXPECT_EQ(keys.graphicsOptions, "9\\Options\\Graphics");
    EXPECT_EQ(keys.entityDefaultColours, "9\\Options\\Colors\\Entity Default Colors");
    // The one key here that does not start with the version prefix.
    EXPECT_EQ(keys.postProcessors, "PostProcessors");
    EXPECT_EQ(EntityColourKey(3), "9\\Options\\Colors\\Entity Default Colors\\3");
}

TEST(PackDirection, RoundsAndLimitsEachComponent)
{
    // The results fit v * 128 + 128, rounded and limited to 0..255: -1 gives 0, 0.5 gives 192, and
    // 1 gives 256, which is limited to 255.
    const auto packed = PackDirection({-1.0, 0.5, 1.0});
    EXPECT_EQ(std::vector<int>(packed.begin(), packed.end()), (std::vector<int>{0, 192, 255}));
    // Values next to zero tell rounding from truncation: 0.004 gives 128.512 and so 129, while
    // -0.004 gives 127.488 and so 127. A NaN becomes 0.
    const auto small = PackDirection({-0.004, 0.004, std::nan("")});
    EXPECT_EQ(std::vector<int>(small.begin(), small.end()), (std::vector<int>{127, 129, 0}));
}

TEST(RegisterWindowMessage, OneNumberPerNameIgnoringCase)
{
    const std::uint32_t a = RegisterWindowMessage("{A-test}");
    // Registered window messages start at 0xC000 on Windows, above the numbers that programs
    // assign themselves.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("{a-TEST}"), a);
    EXPECT_NE(RegisterWindowMessage("{B-test}"), a);
}

namespace {
struct SCounted : CSingleton<SCounted>
{
    SCounted() { ++built; }
    // A plain int is enough, because it is read only after the threads have been joined.
    static inline int built = 0;
};

// Notes its release, to see where in the unload it comes.
std::vector<int> g_released;
struct SBuiltOnFirstUse
{
    ~SBuiltOnFirstUse() { g_released.push_back(2); }
};
}  // namespace

TEST(CSingleton, BuiltOnceOnFirstUseFromAnyThread)
{
    // BuildGlobals must leave this class unbuilt; its object comes into being with the first call
    // of Instance.
    CSingleton<SCounted>::BuildGlobals();
    EXPECT_EQ(SCounted::Existing(), nullptr);
    std::vector<SCounted*> seen(4);
    std::vector<std::thread> threads;
    // The vector already has its full size, so each thread writes its own element and nothing is
    // reallocated. The index is captured by value because the loop variable moves on while the
    // threads run.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = SCounted::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(SCounted::built, 1);
    // A set of size 1 means that all four threads were given the same object.
    EXPECT_EQ(std::set<SCounted*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(LibraryGlobals, LoadBuiltTheApplicationAndTheFilter)
{
    ASSERT_TRUE(AreLibraryGlobalsLoaded());
    ASSERT_NE(TheApp(), nullptr);
    EXPECT_EQ(GetThreadName(), "U_Intrfce");
    EXPECT_TRUE(IsCrashReportFilterInstalled());
    // The extension is appended to the full file name, not put in place of an existing one. Only
    // the file names are compared, not the folders.
    EXPECT_EQ(GetFileName(CrashReportPath()), GetFileName(GetExecutablePath()) + ".RPT");
}

// The GL library brings tens of MB resident with it; a process that never
// draws (this one) must not have it loaded.
TEST(LibraryGlobals, ALoadedLibraryThatNeverDrewHasNotLoadedGL)
{
    ASSERT_TRUE(AreLibraryGlobalsLoaded());
    // dl_iterate_phdr stops at the first callback that returns non-zero and passes that value on,
    // so a result of 0 means that every loaded module was visited and none matched.
    const auto loadsGL = [](dl_phdr_info* info, std::size_t, void*) {
        return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "OSMesa") ? 1 : 0;
    };
    EXPECT_EQ(dl_iterate_phdr(loadsGL, nullptr), 0);
}

TEST(LibraryGlobals, LoadRegisteredTheTextsOfEveryFolder)
{
    for (const std::span<const SMessageText> texts :
         {CoreMessageTexts(), DocumentFilterTexts(), GeometryMessageTexts(), DatabaseMessageTexts(),
          MacroMessageTexts(), BuiltinMessageTexts(), EvaluatorMessageTexts(), IGESMessageTexts(),
          TessellationMessageTexts(), FrameworkMessageTexts(), DrillingMessageTexts(),
          DataExchangeMessageTexts(), PlanBuiltinMessageTexts(), PostBuiltinMessageTexts(),
          DialogsMessageTexts(), HostMessageTexts(), VDAMessageTexts()}) {
        // An empty span would let the loop below pass without checking anything.
        ASSERT_FALSE(texts.empty());
        for (const SMessageText& text : texts) {
            const char* found = CMessageTable::Main().Find(text.id);
            ASSERT_NE(found, nullptr) << text.id;
            // Comparing the text as well as finding the id shows that no other folder has
            // registered a different text under the same number.
            EXPECT_STREQ(found, text.text) << text.id;
        }
    }
}

TEST(LibraryGlobals, UnloadReleasesNewestFirstAndALoadBuildsAnew)
{
    // The unload writes the length unit to the settings, so they are redirected before anything is
    // unloaded.
    CSettingsSandbox sandbox;
    // The handler as the load left it, to be compared with the one in place after the unload.
    struct sigaction before;
    ::sigaction(SIGSEGV, nullptr, &before);
    // Neither 0 nor the -1 that ReadInt falls back to below, so reading 1 proves that the unload
    // wrote it.
    LengthUnitIndex = 1;
    g_released.clear();
    // Pushed before the object below is built, so its 1 has to come after the 2 that the object's
    // destructor notes.
    LibraryReleaseList().Push([] { g_released.push_back(1); });
    BuiltOnFirstUse<SBuiltOnFirstUse>();

    UnloadLibraryGlobals();
    // What was built last goes first.
    EXPECT_EQ(g_released, (std::vector<int>{2, 1}));
    EXPECT_EQ(LibraryReleaseList().Size(), 0u);
    EXPECT_FALSE(AreLibraryGlobalsLoaded());
    EXPECT_EQ(TheApp(), nullptr);
    EXPECT_FALSE(IsCrashReportFilterInstalled());
    struct sigaction unloaded;
    ::sigaction(SIGSEGV, nullptr, &unloaded);
    EXPECT_NE(unloaded.sa_sigaction, before.sa_sigaction);
    // The application stored the unit on its way out.
    EXPECT_EQ(CRegistrySettings::Instance().ReadInt("9\\Settings", "DistanceUnits", -1), 1);
    // The variable keeps its value through the unload, so it is put back by hand for the tests
    // that follow.
    LengthUnitIndex = 0;

    // The texts outlive the unload; loading again registers none twice.
    LoadLibraryGlobals();
    EXPECT_TRUE(AreLibraryGlobalsLoaded());
    ASSERT_NE(TheApp(), nullptr);
    EXPECT_TRUE(IsCrashReportFilterInstalled());
    EXPECT_NE(CMessageTable::Main().Find(GeometryMessageTexts().front().id), nullptr);
    EXPECT_EQ(RegistryKeys().settings, "9\\Settings");
    // The unload emptied the list; entries in it now show that the second load has registered its
    // releases again.
    EXPECT_GT(LibraryReleaseList().Size(), 0u);
}
