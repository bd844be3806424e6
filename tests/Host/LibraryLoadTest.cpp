#include "Host/LibraryLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <set>
#include <thread>

#include "Core/CrashReport.h"
#include "Core/MathConstants.h"
#include "Core/MemoryStatus.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/ReleaseList.h"
#include "Dialogs/FrameStrings.h"
#include "Dialogs/UxThemeHelper.h"
#include "Dialogs/WindowMessages.h"
#include "Host/KavrelApp.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Kavrel/NativeReaderGlobals.h"
#include "Machining/RestFinishing/RestFinishingConstants.h"
#include "Machining/StockModel/PackDirection.h"
#include "Machining/Tools/ToolCatalogueGlobals.h"
#include "ParasolidGeometry/KernelLoaderGlobals.h"
#include "PostProcessing/AptWords.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/Triangulator/TriangulatorConstants.h"
#include "plans/DataExchange/DataExchangeGlobals.h"
#include "plans/Framework/PlanWords.h"

TEST(CReleaseList, RunsNewestFirstIncludingReleasesPushedMeanwhile)
{
    CReleaseList list;
    std::vector<int> order;
    list.Push([&] { order.push_back(1); });
    list.Push([&] {
        order.push_back(2);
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
    EXPECT_EQ(keys.postProcessors, "PostProcessors");
    EXPECT_EQ(EntityColourKey(3), "9\\Options\\Colors\\Entity Default Colors\\3");
}

TEST(LibraryGlobals, ValuesGivenToOtherSubsystems)
{
    EXPECT_EQ(PlanWords().quotedYes, "\"Yes\"");
    EXPECT_EQ(PlanWords().undocumentedParameter, "Kavrel undocumented parameter");
    EXPECT_EQ(PlanWords().cuttingParameterRealPrefix,
              "GetCuttingParameterReal(GetSinglet(GetCollectionMembers(GetPlanOutputByIndex("
              "MachiningPasses(), 0)), ToolpathNumber()), ");
    const SDataExchangeGlobals& exchange = DataExchangeGlobals();
    EXPECT_EQ(exchange.digitPairs[7], (std::pair<std::int32_t, std::int32_t>{7, 7}));
    EXPECT_EQ(exchange.identifiers[0], 1);
    EXPECT_EQ(exchange.identifiers[2], 3);
    EXPECT_EQ(ToolCatalogueGlobals().unknownTool.number, -1);
    EXPECT_EQ(ToolCatalogueGlobals().unknownTool.flags[0], 1);
    EXPECT_EQ(ToolCatalogueGlobals().recordWords[2], "V");
    const SPackedDirection& plusZ = PackedPlusZ();
    EXPECT_EQ(std::vector<int>(plusZ.bytes, plusZ.bytes + 4), (std::vector<int>{128, 128, 255, 0x3F}));
    EXPECT_EQ(CosineOfFiveDegrees(), std::cos(TwoPi * 0.002777777777777778 * 5));
    EXPECT_EQ(TriangulatorTenth(), 1.0 / 10);
    EXPECT_EQ(NativeReaderHalfPi(), HalfPi);
    EXPECT_EQ(FrameStrings()[4], "z: ");
    EXPECT_EQ(AptWords()[5], "%REMARK");
    EXPECT_EQ(AptWords()[11], ",");
    EXPECT_NE(KernelLoaderGlobals().kernelHeap, nullptr);
    EXPECT_EQ(KernelLoaderGlobals().schemaFolder, GetExecutableFolder() + "Schema/");
    EXPECT_EQ(KernelLoaderGlobals().documentManagerLibrary, "SwDocumentMgr.dll");
}

TEST(PackDirection, RoundsAndLimitsEachComponent)
{
    const auto packed = PackDirection({-1.0, 0.5, 1.0});
    EXPECT_EQ(std::vector<int>(packed.begin(), packed.end()), (std::vector<int>{0, 192, 255}));
    const auto small = PackDirection({-0.004, 0.004, std::nan("")});
    EXPECT_EQ(std::vector<int>(small.begin(), small.end()), (std::vector<int>{127, 129, 0}));
}

TEST(RegisterWindowMessage, OneNumberPerNameIgnoringCase)
{
    const std::uint32_t a = RegisterWindowMessage("{A-test}");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("{a-TEST}"), a);
    EXPECT_NE(RegisterWindowMessage("{B-test}"), a);
    const auto& loaded = RegisteredWindowMessages().messages;
    EXPECT_EQ(std::set<std::uint32_t>(loaded, loaded + 3).size(), 3u);
}

namespace {
struct SCounted : CSingleton<SCounted>
{
    SCounted() { ++built; }
    static inline int built = 0;
};
}  // namespace

TEST(CSingleton, BuiltOnceOnFirstUseFromAnyThread)
{
    CSingleton<SCounted>::BuildGlobals();
    EXPECT_EQ(SCounted::Existing(), nullptr);
    std::vector<SCounted*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = SCounted::Instance(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(SCounted::built, 1);
    EXPECT_EQ(std::set<SCounted*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(LibraryGlobals, LoadBuiltTheApplicationAndTheFilter)
{
    ASSERT_TRUE(AreLibraryGlobalsLoaded());
    ASSERT_NE(TheApp(), nullptr);
    EXPECT_EQ(TheApp()->AppName(), "Kavrel 9.0");
    EXPECT_TRUE(TheApp()->InitInstance());
    EXPECT_EQ(GetThreadName(), "U_Intrfce");
    EXPECT_TRUE(IsCrashReportFilterInstalled());
    EXPECT_EQ(GetFileName(CrashReportPath()), "HostTests.RPT");
    // Nothing asks for the theme helper in the library.
    EXPECT_EQ(CUxThemeHelper::Existing(), nullptr);
}

TEST(LibraryGlobals, UnloadReleasesAndALoadBuildsAnew)
{
    CSettingsSandbox sandbox;
    struct sigaction before;
    ::sigaction(SIGSEGV, nullptr, &before);
    const std::int32_t identifier = NextDataExchangeIdentifier();
    LengthUnitIndex = 1;

    UnloadLibraryGlobals();
    EXPECT_FALSE(AreLibraryGlobalsLoaded());
    EXPECT_EQ(TheApp(), nullptr);
    EXPECT_FALSE(IsCrashReportFilterInstalled());
    struct sigaction unloaded;
    ::sigaction(SIGSEGV, nullptr, &unloaded);
    EXPECT_NE(unloaded.sa_sigaction, before.sa_sigaction);
    // The application stored the unit on its way out.
    EXPECT_EQ(CRegistrySettings::Instance().ReadInt("9\\Settings", "DistanceUnits", -1), 1);
    LengthUnitIndex = 0;

    LoadLibraryGlobals();
    EXPECT_TRUE(AreLibraryGlobalsLoaded());
    ASSERT_NE(TheApp(), nullptr);
    EXPECT_TRUE(IsCrashReportFilterInstalled());
    EXPECT_EQ(DataExchangeGlobals().identifiers[0], 1);
    EXPECT_EQ(NextDataExchangeIdentifier(), 4);
    EXPECT_GT(identifier, 3);
    EXPECT_EQ(RegistryKeys().settings, "9\\Settings");
}
