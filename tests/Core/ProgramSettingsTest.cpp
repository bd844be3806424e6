/*
 * Checks what CProgramSettings and CRecentFileList read from and write to the user and machine
 * hives. Each test sets up a CSettingsSandbox, stores values through the helpers below and
 * compares them with what the getters return. Mostly a user value wins over a machine value and
 * that over a built-in default, but the material database follows the machine hive alone. Entity
 * colours take an extra step: LoadEntityColours fills a table, edits change it in memory, and the
 * destructor writes it back. The recent files also outlive their program object and are read by
 * the next one.
 */
#include "Core/ProgramSettings.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "Core/Paths.h"
#include "Core/RegistryKeys.h"
#include "Support/ScratchFolder.h"

namespace {
// The helpers take subkeys relative to the kernel key, while the functions that read and write
// settings get the full path.
CString KernelPath(const CString& subkey)
{
    return CString(CRegistrySettings::kKernelKey) + "\\" + subkey;
}

// ASSERT_TRUE needs a function that returns void and leaves just this helper when it fails: the
// calling test is marked as failed but runs on.
void PutString(ESettingsHive hive, const CString& subkey, const char* name, const CString& text)
{
    ASSERT_TRUE(WriteSettingsValue(hive, KernelPath(subkey), name, {kRegSz, text}));
}

void PutDword(ESettingsHive hive, const CString& subkey, const char* name, std::uint32_t word)
{
    // A DWORD is stored as four bytes, the lowest first: 0xFFABCDEF becomes EF CD AB FF.
    std::string bytes(4, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(word & 0xFF);
        word >>= 8;
    }
    ASSERT_TRUE(WriteSettingsValue(hive, KernelPath(subkey), name, {kRegDword, bytes}));
}

// Looks in one hive without any fallback, so a test can tell a stored value from a default
// supplied by a getter. An empty optional means that nothing is stored.
std::optional<CString> StoredString(ESettingsHive hive, const CString& subkey, const char* name)
{
    const auto value = ReadSettingsValue(hive, KernelPath(subkey), name);
    return value ? std::optional(value->data) : std::nullopt;
}
}  // namespace

TEST(CProgramSettings, MacroSearchPathJoinsSettingExecutableAndSystemMacroFolders)
{
    CSettingsSandbox sandbox;
    const CString macros = GetExecutableFolder() + "Macros/";
    // With no search path stored the first part is empty, which leaves the leading semicolon.
    EXPECT_EQ(CProgramSettings().MacroSearchPath(), ";" + macros + ";");

    PutString(ESettingsHive::machine, "9\\", "Macro Search Path", "/m/a;/m/b");
    PutString(ESettingsHive::user, RegistryKeys().settings, "System Macro File",
              "/opt/sys/main.mco");
    // The system macro file adds its folder, /opt/sys/, and not its own name.
    EXPECT_EQ(CProgramSettings().MacroSearchPath(), "/m/a;/m/b;" + macros + ";/opt/sys/;");
}

TEST(CProgramSettings, TemporaryFilesFolderFallsBackToTheSystemFolderWithoutStoringIt)
{
    CSettingsSandbox sandbox;
    CScratchFolder machineFolder, userFolder, systemFolder;
    const CString& settings = RegistryKeys().settings;
    const CString system = systemFolder.Path();
    const char* previous = std::getenv("TMPDIR");
    // Copied into a string because setenv may invalidate the pointer that getenv returned. An
    // empty optional records that the variable was not set.
    const std::optional<std::string> previousTmp =
        previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TMPDIR", system.c_str(), 1);
    // One object serves all the cases, so the getter has to consult the hives and TMPDIR at each
    // call rather than keep an earlier answer.
    CProgramSettings program;
    struct Case
    {
        const char* name;
        std::optional<CString> machine, user;
        CString expected;
    };
    // Each expected folder ends in one slash: it is added to a bare path and not doubled where the
    // setting already has it. A setting that names no existing folder gives the system folder.
    const Case cases[] = {
        {"user overrides machine", machineFolder.Path(), userFolder.Path(),
         userFolder.Path() + "/"},
        {"machine alone", machineFolder.Path(), std::nullopt, machineFolder.Path() + "/"},
        {"missing folder", std::nullopt, sandbox.Folder() / "missing", system + "/"},
        {"a file, not a folder", std::nullopt, sandbox.Folder() / "user/settings", system + "/"},
        {"empty text", std::nullopt, CString(), system + "/"},
        {"trailing separator kept", std::nullopt, userFolder.Path() + "/", userFolder.Path() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before stored in either hive; otherwise its machine folder would
        // still be found in the cases that set none.
        DeleteSettingsTree(ESettingsHive::user, KernelPath("9"));
        DeleteSettingsTree(ESettingsHive::machine, KernelPath("9"));
        if (c.machine)
            PutString(ESettingsHive::machine, settings, "TemporaryFilesFolder", *c.machine);
        if (c.user)
            PutString(ESettingsHive::user, settings, "TemporaryFilesFolder", *c.user);
        EXPECT_EQ(program.GetTemporaryFilesFolder(), c.expected);
        EXPECT_EQ(StoredString(ESettingsHive::machine, settings, "TemporaryFilesFolder"), c.machine)
            << "the machine-wide setting is never written";
        EXPECT_EQ(StoredString(ESettingsHive::user, settings, "TemporaryFilesFolder"), c.user)
            << "the default is not stored";
    }

    // A value of the wrong type counts as missing.
    PutDword(ESettingsHive::user, settings, "TemporaryFilesFolder", 1);
    EXPECT_EQ(program.GetTemporaryFilesFolder(), system + "/");
    // Without a usable TMPDIR the system's own folder.
    ::setenv("TMPDIR", (sandbox.Folder() / "missing").c_str(), 1);
    // A TMPDIR that names a missing folder is treated like one that is not set, which the next
    // check covers.
    EXPECT_EQ(program.GetTemporaryFilesFolder(), "/tmp/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(program.GetTemporaryFilesFolder(), "/tmp/");
    // The environment belongs to the whole process, so later tests get the old value back. If
    // there was none, the variable simply stays unset.
    if (previousTmp)
        ::setenv("TMPDIR", previousTmp->c_str(), 1);
}

TEST(CProgramSettings, SingleValuesReadBothHivesWithTheirDefaults)
{
    CSettingsSandbox sandbox;
    CProgramSettings program;
    const SRegistryKeys& keys = RegistryKeys();
    const CString exe = GetExecutableFolder();
    // Nothing is stored yet, so this group shows the built-in defaults.
    EXPECT_EQ(program.GetOverlayColour(), CProgramSettings::kSystemWindowText);
    EXPECT_EQ(program.GetSelectColour(), CProgramSettings::kSystemHighlight);
    EXPECT_EQ(program.GetGraphicsBackgroundColour(), 0xFFBE9673u);
    EXPECT_EQ(program.GetFrontFaceColour(), 0xFFFF0000u);
    EXPECT_EQ(program.GetBackFaceColour(), 0xFF0000FFu);
    EXPECT_EQ(program.GetEntityDefaultColour(), 0xFFE68034u);
    EXPECT_FALSE(program.GetMRUUseAdvanced());
    // hardware_concurrency may return 0 when the number is unknown, and the default is then false.
    EXPECT_EQ(program.GetDynamicallyUpdateGraphics(), std::thread::hardware_concurrency() > 1);
    EXPECT_EQ(program.GetMaterialDatabase(), exe + "System.materials");
    EXPECT_EQ(program.GetPostProcessorFolder(), exe + "KPOST/winbins/kpost");
    EXPECT_EQ(program.GetDefaultKPOST(), "") << "no KPOST post-processor is listed";

    PutDword(ESettingsHive::machine, keys.colourOptions, "FrontFace", 0xFF112233);
    PutDword(ESettingsHive::user, keys.colourOptions, "FrontFace", 0xFF445566);
    PutString(ESettingsHive::user, keys.colourOptions, "BackFace", "red");
    // The word 2 reads as true, so the flag is not compared with 1.
    PutDword(ESettingsHive::machine, keys.toolDatabase, "MRUUseAdvanced", 2);
    // A stored 0 wins over the default taken from the number of processors.
    PutDword(ESettingsHive::user, keys.graphicsOptions, "DynamicallyUpdateGraphics", 0);
    EXPECT_EQ(program.GetFrontFaceColour(), 0xFF445566u);
    EXPECT_EQ(program.GetBackFaceColour(), 0xFF0000FFu) << "a text is no colour";
    EXPECT_TRUE(program.GetMRUUseAdvanced());
    EXPECT_FALSE(program.GetDynamicallyUpdateGraphics());

    PutString(ESettingsHive::user, keys.settings, "MaterialDatabase", "/user/own.materials");
    EXPECT_EQ(program.GetMaterialDatabase(), exe + "System.materials") << "machine-wide only";
    PutString(ESettingsHive::machine, keys.settings, "MaterialDatabase", "/site/all.materials");
    EXPECT_EQ(program.GetMaterialDatabase(), "/site/all.materials");

    program.SetPostProcessorFolder("/opt/kpost");
    program.SetDefaultKPOST("Fanuc");
    EXPECT_EQ(program.GetPostProcessorFolder(), "/opt/kpost");
    EXPECT_EQ(program.GetDefaultKPOST(), "Fanuc");
    // The setter has written to the user hive already, while the program object is still alive.
    EXPECT_EQ(StoredString(ESettingsHive::user, keys.settings, "DefaultKPOST"), "Fanuc");
}

TEST(CProgramSettings, EntityColoursFromTheTableThenMachineThenUser)
{
    // Has to outlive the program objects below, since the destructor of one with a loaded table
    // writes to the hives.
    CSettingsSandbox sandbox;
    const SRegistryKeys& keys = RegistryKeys();
    // Differs from the built-in 0xFFE68034, so the cases below show that entries on the entity
    // default follow the stored setting.
    PutDword(ESettingsHive::user, keys.colourOptions, "Entity Default", 0xFF010203);
    {
        CProgramSettings program;
        EXPECT_EQ(program.GetEntityColour(5087, 0), 0xFF010203u)
            << "without the table every colour is the entity default";
        EXPECT_EQ(program.GetEntityColour(5105, 1), 0xFF010203u);
    }
    PutDword(ESettingsHive::machine, EntityColourKey(5032), "Use Default Entity Color", 1);
    // The hives are merged value by value: the user's 0 replaces the machine's 1 here, while
    // colour 2, which the user did not set, still comes from the machine.
    PutDword(ESettingsHive::user, EntityColourKey(5032), "Use Default Entity Color", 0);
    PutDword(ESettingsHive::machine, EntityColourKey(5032), "2", 0xFF0A0B0C);
    PutDword(ESettingsHive::user, EntityColourKey(5032), "12", 0xFFFFFFFF);
    PutDword(ESettingsHive::user, EntityColourKey(7777), "3", 0xFF777777);
    PutString(ESettingsHive::user, EntityColourKey(5037), "0", "not a colour");
    CProgramSettings program;
    program.LoadEntityColours();
    struct Case
    {
        const char* name;
        std::int32_t type;
        std::size_t index;
        ColourWord expected;
    };
    // While type 5087 is on its defaults, its colour 1 is the overlay colour, which is not stored
    // yet and so is kSystemWindowText. Its colour 2 comes from its own entry.
    const Case cases[] = {
        {"built-in", 5105, 5, 0xFF6400FF},
        {"built-in entity default", 5032, 0, 0xFF010203},
        {"machine colour", 5032, 2, 0xFF0A0B0C},
        {"index 12 ignored, past the colours", 5032, 12, 0xFF010203},
        {"a type missing from the table", 7777, 3, 0xFF777777},
        {"its unset colours are zero", 7777, 1, 0},
        {"a text value is ignored", 5037, 0, 0xFFFF96C8},
        {"unknown type", 4242, 0, 0xFF010203},
        {"frag overlay while on defaults", 5087, 1, CProgramSettings::kSystemWindowText},
        {"frag colour", 5087, 2, 0xFF2626FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(program.GetEntityColour(c.type, c.index), c.expected);
    }
    EXPECT_FALSE(program.EntityColours().at(5032).useDefault) << "the user's 0 wins";
    // Storing a colour alone does not switch a new entry to custom colours.
    EXPECT_TRUE(program.EntityColours().at(7777).useDefault);
    // The stored type was added to the loaded table and not to the built-in one.
    EXPECT_EQ(program.BuiltInColours().count(7777), 0u);

    // The current overlay colour, until the frag's colours are customised.
    PutDword(ESettingsHive::user, keys.colourOptions, "Overlay", 0xFF00AA00);
    // The overlay setting is read at the time of the call, so the table need not be loaded again.
    EXPECT_EQ(program.GetEntityColour(5087, 0), 0xFF00AA00u);
    // From here on the entry's own colour 0 counts, and the stored overlay no longer shows
    // through.
    program.EditEntityColours()[5087].useDefault = false;
    EXPECT_EQ(program.GetEntityColour(5087, 0), CProgramSettings::kSystemWindowText);
}

TEST(CProgramSettings, DestructionSavesColoursOnlyWhenTheTableWasLoaded)
{
    CSettingsSandbox sandbox;
    PutDword(ESettingsHive::machine, EntityColourKey(5036), "0", 0xFF123456);
    PutDword(ESettingsHive::user, EntityColourKey(5037), "1", 0xFF654321);
    {
        // Its table was never loaded. If the destructor saved it all the same, the colours stored
        // above would be lost.
        CProgramSettings untouched;
    }
    EXPECT_TRUE(ReadSettingsValue(ESettingsHive::machine, KernelPath(EntityColourKey(5036)), "0"));
    EXPECT_TRUE(ReadSettingsValue(ESettingsHive::user, KernelPath(EntityColourKey(5037)), "1"));
    {
        CProgramSettings program;
        program.LoadEntityColours();
        SEntityColours& custom = program.EditEntityColours()[5043];
        custom.useDefault = false;
        custom.SetColour(1, 0xFFABCDEF);
    }
    // Saving clears the stored entity colours of both hives, the machine's included, before the
    // customised entries remain in the user hive.
    EXPECT_FALSE(ReadSettingsValue(ESettingsHive::machine, KernelPath(EntityColourKey(5036)), "0"));
    EXPECT_FALSE(ReadSettingsValue(ESettingsHive::user, KernelPath(EntityColourKey(5037)), "1"))
        << "entries on their defaults are not written";
    const auto colour =
        ReadSettingsValue(ESettingsHive::user, KernelPath(EntityColourKey(5043)), "1");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->data, std::string("\xEF\xCD\xAB\xFF", 4));
    CProgramSettings reloaded;
    reloaded.LoadEntityColours();
    EXPECT_FALSE(reloaded.EntityColours().at(5043).useDefault);
    EXPECT_EQ(reloaded.GetEntityColour(5043, 1), 0xFFABCDEFu);
    // Colour 0 was not edited and comes back unchanged beside the custom colour 1.
    EXPECT_EQ(reloaded.GetEntityColour(5043, 0), 0xFFD23264u);
}

TEST(CRecentFileList, KeepsNewestFirstAndRoundTripsThroughTheProfile)
{
    CSettingsSandbox sandbox;
    {
        CProgramSettings program;
        CRecentFileList& recent = program.RecentMacroFiles();
        EXPECT_EQ(recent.Section(), "Recent Macro File List");
        // Twelve files go into a list that keeps nine, so m0 to m2 drop out and m11 to m3 remain.
        // Adding m5 again moves it to the front instead of listing it twice: m5, m11, m10, m9, m8,
        // m7, m6, m4, m3.
        for (int i = 0; i < 12; ++i)
            recent.Add("/macros/m" + std::to_string(i) + ".mco");
        recent.Add("/macros/m5.mco");
        ASSERT_EQ(recent.Count(), 9u);
        EXPECT_EQ(recent[0], "/macros/m5.mco");
        EXPECT_EQ(recent[1], "/macros/m11.mco");
        EXPECT_EQ(recent[8], "/macros/m3.mco");
    }
    // Stored names count from 1 while the list counts from 0, so File1 is the newest file.
    const auto first = ReadSettingsValue(ESettingsHive::user,
                                         "Software\\VLD\\Kavrel\\Recent Macro File List", "File1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, "/macros/m5.mco");
    CProgramSettings program;
    ASSERT_EQ(program.RecentMacroFiles().Count(), 9u);
    EXPECT_EQ(program.RecentMacroFiles()[8], "/macros/m3.mco");

    // The last argument limits the length of a displayed name. At 12, x.mco fits as it is, while
    // the longer name keeps nine characters and gets three dots.
    CRecentFileList shortNames("S", "File%d", 4, 12);
    shortNames.Add("/a/very/long/folder/x.mco");
    shortNames.Add("/a/very/long/folder/much_longer_name.mco");
    EXPECT_EQ(shortNames.DisplayName(1), "x.mco");
    EXPECT_EQ(shortNames.DisplayName(0), "much_long...");
}
