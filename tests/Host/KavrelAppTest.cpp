/*
 * Checks the application objects of the host: the one the library load builds, the mouse-button
 * map that CGLBaseApp derives from stored settings, and the parser of command-line parameters. The
 * first two tests work on the process-wide globals, so they expect them loaded and must leave them
 * loaded. The mouse tests build an application of their own inside a settings sandbox, write
 * settings, call LoadMouseSettings and read the map back. The parser test hands over parameters
 * one at a time and compares the resulting object with an expected one, field by field.
 */
#include "Host/KavrelApp.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "Core/FaultTranslator.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Host/LibraryLoad.h"
#include "Support/ScratchFolder.h"

// A successful InitInstance in this edition makes no database template and loads no mouse
// settings, so the map that LoadMouseSettings would fill is still empty.
TEST(CProgramDLLApp, LibraryEditionStaysInItsConstructedState)
{
    ASSERT_TRUE(AreLibraryGlobalsLoaded());
    CKavrelApp* app = TheApp();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->InitInstance());
    EXPECT_EQ(DatabaseDocTemplate(), nullptr);
    EXPECT_FALSE(app->IsTwoButtonMouse());
    EXPECT_FALSE(app->IsSolidWorksMouse());
    EXPECT_TRUE(app->MouseBindings().empty());
}

TEST(CProgramDLLApp, OutOfMemoryHandlerLastsFromLoadToUnload)
{
    EXPECT_EQ(std::get_new_handler(), OutOfMemoryNewHandler);
    UnloadLibraryGlobals();
    // A null handler is the C++ default: operator new then throws std::bad_alloc at once instead
    // of calling back into code that is being unloaded.
    EXPECT_EQ(std::get_new_handler(), nullptr);
    EXPECT_EQ(DatabaseDocTemplate(), nullptr);
    // Tests run later in the same process assert that the globals are loaded, so the load has to
    // be repeated here. It also shows that each load installs the handler, not just the first.
    LoadLibraryGlobals();
    EXPECT_EQ(std::get_new_handler(), OutOfMemoryNewHandler);
}

namespace {
// The modifiers are combined with a button by bitwise or, and the result is the key of the
// bindings map.
constexpr std::int32_t kLeft = CGLBaseApp::kLeftButton, kRight = CGLBaseApp::kRightButton,
                       kMiddle = CGLBaseApp::kMiddleButton, kShift = CGLBaseApp::kShift,
                       kCtrl = CGLBaseApp::kCtrl, kAlt = CGLBaseApp::kAlt;
}  // namespace

TEST(CGLBaseApp, MouseSettingsChooseTheBindingsTable)
{
    struct Case
    {
        const char* name;
        // An empty optional means that the value is not written at all, which is a different case
        // from writing 0. The table expects both to follow the number of system buttons.
        std::optional<std::int32_t> mouseType, solidWorks;
        // Counts only when the type leaves the choice open: type 1 gives the two-button table even
        // with 3 buttons, and type 2 the three-button table even with 2.
        int systemButtons;
        bool twoButtons;
        // left, left+Ctrl, middle, middle+Shift, middle+Ctrl, right,
        // right+Shift, right+Ctrl+Shift, first extra, left+Alt+Ctrl
        std::array<std::int32_t, 10> actions;
    };
    const std::array<std::int32_t, 10> three = {1, 2, 6, 10, 14, 9, 13, 16, 5, 23};
    // Differs from the table above only at middle+Shift and middle+Ctrl, where actions 10 and 14
    // change places.
    const std::array<std::int32_t, 10> threeSolidWorks = {1, 2, 6, 14, 10, 9, 13, 16, 5, 23};
    // Without a middle button its entries are 0 and the right button takes over: right gets 6 and
    // right+Shift gets 10, which middle and middle+Shift have in the other table. Right+Ctrl+Shift
    // gets 5, there the action of the first extra button.
    const std::array<std::int32_t, 10> two = {1, 2, 0, 0, 0, 6, 10, 5, 0, 23};
    const Case cases[] = {
        {"no settings, three-button mouse", {}, {}, 3, false, three},
        {"no settings, two-button mouse", {}, {}, 2, true, two},
        {"type 0, two-button mouse", 0, {}, 2, true, two},
        {"type 1 whatever the mouse", 1, {}, 3, true, two},
        {"type 2 whatever the mouse", 2, {}, 2, false, three},
        {"type 7, three-button mouse", 7, {}, 5, false, three},
        {"SolidWorks, three buttons", 2, 1, 3, false, threeSolidWorks},
        {"SolidWorks changes nothing with two", 1, 1, 3, true, two},
    };
    // Must stay in the order of Case::actions, because keys[i] is checked against actions[i].
    const std::int32_t keys[] = {kLeft,
                                 kLeft | kCtrl,
                                 kMiddle,
                                 kMiddle | kShift,
                                 kMiddle | kCtrl,
                                 kRight,
                                 kRight | kShift,
                                 kRight | kCtrl | kShift,
                                 CGLBaseApp::kFirstExtraButton,
                                 kLeft | kAlt | kCtrl};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sandbox for each case keeps the settings of one from reaching the next; the
        // cases that write nothing depend on that.
        CSettingsSandbox sandbox;
        const CRegistrySettings& settings = CGLBaseAppSettings::Instance();
        if (c.mouseType) {
            ASSERT_TRUE(settings.WriteInt(RegistryKeys().mouseOptions, "MouseType", *c.mouseType));
        }
        if (c.solidWorks) {
            ASSERT_TRUE(
                settings.WriteInt(RegistryKeys().mouseOptions, "SolidWorksMouse", *c.solidWorks));
        }
        CGLBaseApp app("test");
        app.LoadMouseSettings(c.systemButtons);
        EXPECT_EQ(app.IsTwoButtonMouse(), c.twoButtons);
        // The flag reports the stored value even when it has no effect, as in the last case, where
        // the two-button table stays unchanged.
        EXPECT_EQ(app.IsSolidWorksMouse(), c.solidWorks.value_or(0) != 0);
        const std::map<std::int32_t, std::int32_t>& bindings = app.MouseBindings();
        // Five buttons times the eight combinations of Shift, Ctrl and Alt make 40, so
        // combinations without an action have an entry too.
        ASSERT_EQ(bindings.size(), 40u);
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            SCOPED_TRACE(keys[i]);
            // Checked before at(), which would throw on a missing key and end the test without
            // naming the combination.
            ASSERT_EQ(bindings.count(keys[i]), 1u);
            EXPECT_EQ(bindings.at(keys[i]), c.actions[i]);
        }
        // Combinations outside the table do nothing.
        EXPECT_EQ(bindings.at(CGLBaseApp::kSecondExtraButton | kAlt), 0);
        EXPECT_EQ(bindings.at(kRight | kAlt | kCtrl | kShift), 0);
    }
}

TEST(CGLBaseApp, ReloadingRebuildsTheBindings)
{
    CSettingsSandbox sandbox;
    CGLBaseApp app("test");
    app.LoadMouseSettings(3);
    EXPECT_EQ(app.MouseBindings().at(kMiddle), 6);
    ASSERT_TRUE(
        CGLBaseAppSettings::Instance().WriteInt(RegistryKeys().mouseOptions, "MouseType", 1));
    // The button count is 3 again, so a different table can come only from the type written in
    // between. The size of 40 shows that entries were replaced, not added, and the 0 for the
    // middle button that its old action 6 was not left behind.
    app.LoadMouseSettings(3);
    EXPECT_EQ(app.MouseBindings().size(), 40u);
    EXPECT_EQ(app.MouseBindings().at(kMiddle), 0);
    EXPECT_EQ(app.MouseBindings().at(kRight), 6);
}

// Every case starts from a default object, so what a parameter does depends only on those before
// it in the same case and on whether it is the last.
TEST(CProgramCommandLineInfo, ParseParamTakesEachSwitch)
{
    using EShell = CProgramCommandLineInfo::EShellCommand;
    struct SParameter
    {
        const char* text;
        // True for a switch, whose text is given without its leading sign; false for a plain
        // parameter such as a file name.
        bool flag;
    };
    struct Case
    {
        const char* name;
        std::vector<SParameter> parameters;
        CProgramCommandLineInfo expected;
    };
    // Builds the expected object from a default one, so a field that a case does not mention is
    // checked to have kept its default.
    const auto expect = [](auto set) {
        CProgramCommandLineInfo info;
        set(info);
        return info;
    };
    const Case cases[] = {
        {"nothing", {}, expect([](auto&) {})},
        {"one file opens it", {{"part.hba", false}}, expect([](auto& i) {
             i.fileName = "part.hba";
             i.shellCommand = EShell::kFileOpen;
         })},
        {"an archive and a macro", {{"part.hba", false}, {"run.mco", false}}, expect([](auto& i) {
             i.fileName = "part.hba";
             i.secondFileName = "run.mco";
             i.shellCommand = EShell::kFileOpen;
         })},
        {"a third plain parameter is the framework's and ignored",
         {{"part.hba", false}, {"run.mco", false}, {"more.mco", false}},
         expect([](auto& i) {
             i.fileName = "part.hba";
             i.secondFileName = "run.mco";
             i.shellCommand = EShell::kFileOpen;
         })},
        {"NoSplash in any case", {{"nosplash", true}}, expect([](auto& i) { i.noSplash = true; })},
        {"DebugOutput last stays set", {{"DEBUGOUTPUT", true}}, expect([](auto& i) {
             // The switch stays set only when nothing follows. In the next two cases the parameter
             // after it is used up, so part.hba opens nothing, Embedding has no effect and
             // debugOutput is back at its default.
             i.debugOutput = true;
         })},
        {"DebugOutput swallows the file after it",
         {{"DebugOutput", true}, {"part.hba", false}},
         expect([](auto&) {})},
        {"DebugOutput swallows an unknown flag too",
         {{"DebugOutput", true}, {"Embedding", true}},
         expect([](auto&) {})},
        {"MakeInitialToolDBs", {{"MakeInitialToolDBs", true}}, expect([](auto& i) {
             i.makeInitialToolDatabases = true;
         })},
        {"ToolDatabaseEditor", {{"tooldatabaseeditor", true}}, expect([](auto& i) {
             i.toolDatabaseEditor = true;
         })},
        {"Language takes the key after it",
         {{"language", true}, {"FRA", false}},
         expect([](auto& i) { i.language = "FRA"; })},
        {"Language takes a key that looks like a flag",
         {{"Language", true}, {"xyz", true}},
         expect([](auto& i) { i.language = "xyz"; })},
        {"Language last is still pending",
         {{"part.hba", false}, {"Language", true}},
         expect([](auto& i) {
             i.fileName = "part.hba";
             i.shellCommand = EShell::kFileOpen;
             // The language itself stays at its default; this field alone tells that a key was
             // still awaited when the parameters ended.
             i.languagePending = true;
         })},
        {"the framework's embedding", {{"Embedding", true}}, expect([](auto& i) {
             i.runEmbedded = true;
             // Embedding clears showSplash, a separate field from the noSplash that the NoSplash
             // switch sets.
             i.showSplash = false;
         })},
        {"the framework's print-to with its names",
         {{"pt", true},
          {"part.hba", false},
          {"printer", false},
          {"driver", false},
          {"port", false}},
         expect([](auto& i) {
             // After pt the plain parameters are taken by position as file, printer, driver and
             // port. The second one therefore does not become secondFileName, as it would without
             // pt.
             i.shellCommand = EShell::kFilePrintTo;
             i.fileName = "part.hba";
             i.printerName = "printer";
             i.driverName = "driver";
             i.portName = "port";
         })},
        {"an unknown flag is ignored", {{"Fast", true}, {"part.hba", false}}, expect([](auto& i) {
             // Unlike DebugOutput, an unknown flag does not use up the parameter after it.
             i.fileName = "part.hba";
             i.shellCommand = EShell::kFileOpen;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProgramCommandLineInfo info;
        // The third argument is true for the final parameter only. With an empty list the loop
        // does not run and two default objects are compared.
        for (std::size_t k = 0; k < c.parameters.size(); ++k)
            info.ParseParam(c.parameters[k].text, c.parameters[k].flag,
                            k + 1 == c.parameters.size());
        const CProgramCommandLineInfo& e = c.expected;
        // The fields are compared one by one, so a field added to the class goes unchecked until
        // it gets a line here.
        EXPECT_EQ(info.fileName, e.fileName);
        EXPECT_EQ(info.secondFileName, e.secondFileName);
        EXPECT_EQ(info.shellCommand, e.shellCommand);
        EXPECT_EQ(info.showSplash, e.showSplash);
        EXPECT_EQ(info.runEmbedded, e.runEmbedded);
        EXPECT_EQ(info.noSplash, e.noSplash);
        EXPECT_EQ(info.debugOutput, e.debugOutput);
        EXPECT_EQ(info.makeInitialToolDatabases, e.makeInitialToolDatabases);
        EXPECT_EQ(info.toolDatabaseEditor, e.toolDatabaseEditor);
        EXPECT_EQ(info.languagePending, e.languagePending);
        EXPECT_EQ(info.language, e.language);
        EXPECT_EQ(info.printerName, e.printerName);
        EXPECT_EQ(info.driverName, e.driverName);
        EXPECT_EQ(info.portName, e.portName);
    }
}
