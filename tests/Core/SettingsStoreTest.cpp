#include "Core/SettingsStore.h"

#include <gtest/gtest.h>

#include "Core/RegistrySettings.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

TEST(SettingsStore, ValuesSurviveTheFileRoundTrip)
{
    CSettingsSandbox sandbox;
    const SSettingsValue text{kRegSz, "C:\\a \"quoted\"\nline"};
    const SSettingsValue word{kRegDword, std::string("\x01\x00\x00\x80", 4)};
    const SSettingsValue bytes{kRegBinary, std::string("\x00\xff\x10", 3)};
    ASSERT_TRUE(WriteSettingsValue(ESettingsHive::user, "9\\Settings", "Text", text));
    ASSERT_TRUE(WriteSettingsValue(ESettingsHive::user, "9/Settings/", "Word", word));
    ASSERT_TRUE(WriteSettingsValue(ESettingsHive::user, "9\\Other", "Bytes", bytes));
    for (const auto& [name, key, expected] :
         {std::tuple{"text", "9\\SETTINGS", text}, std::tuple{"word", "9\\settings", word},
          std::tuple{"bytes", "9\\other", bytes}}) {
        SCOPED_TRACE(name);
        const auto value = ReadSettingsValue(ESettingsHive::user, key, name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->type, expected.type);
        EXPECT_EQ(value->data, expected.data);
    }
    EXPECT_FALSE(ReadSettingsValue(ESettingsHive::machine, "9\\Settings", "Text"));
    EXPECT_NE(ReadWholeFile(SettingsFilePath(ESettingsHive::user)).find("\"Word\"=dword:80000001"),
              std::string::npos);
}

TEST(SettingsStore, DeleteTreeRemovesKeysBelow)
{
    CSettingsSandbox sandbox;
    const SSettingsValue one{kRegDword, std::string("\x01\x00\x00\x00", 4)};
    WriteSettingsValue(ESettingsHive::user, "9\\Colors", "A", one);
    WriteSettingsValue(ESettingsHive::user, "9\\Colors\\5036", "0", one);
    WriteSettingsValue(ESettingsHive::user, "9\\ColorsX", "B", one);
    ASSERT_TRUE(DeleteSettingsTree(ESettingsHive::user, "9\\Colors"));
    EXPECT_FALSE(ReadSettingsValue(ESettingsHive::user, "9\\Colors", "A"));
    EXPECT_FALSE(ReadSettingsValue(ESettingsHive::user, "9\\Colors\\5036", "0"));
    EXPECT_TRUE(ReadSettingsValue(ESettingsHive::user, "9\\ColorsX", "B"));
}

// A line that cannot be read is told once with its file and number and
// passed over, the values under it too when it names a key: the rest of the
// file is read. No write replaces the file while it holds such a line, which
// the write would drop.
TEST(SettingsStore, AnUnreadableLineIsToldPassedOverAndKept)
{
    const struct
    {
        const char* name;
        const char* text;
        int line;
        bool afterIsRead;  // the value after the bad line reads
    } cases[] = {
        {"no value", "[9\\Settings]\nnot a value\n\"After\"=\"yes\"\n", 2, true},
        {"a bad word", "[9\\Settings]\n\"N\"=dword:zz\n\"After\"=\"yes\"\n", 2, true},
        {"a string without its end", "[9\\Settings]\n\"N\"=\"abc\n\"After\"=\"yes\"\n", 2, true},
        {"a key without its bracket", "[9\\Other]\n\"A\"=\"a\"\n[9\\Settings\n\"After\"=\"yes\"\n",
         3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsSandbox sandbox;
        SCapturedLogDatabase logged;
        const CScopedThreadDatabase thread(&logged.database);
        std::filesystem::create_directories(sandbox.Folder() / "user");
        const CString path = SettingsFilePath(ESettingsHive::user);
        WriteWholeFile(path, c.text);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(ReadSettingsValue(ESettingsHive::user, "9\\Settings", "After").has_value(),
                      c.afterIsRead);
        std::size_t told = 0;
        for (const std::string& text : logged.window.Texts())
            told += text.find("The settings file \"" + path +
                              "\" has a line that cannot be read, "
                              "line " +
                              std::to_string(c.line) + ": ") != std::string::npos;
        EXPECT_EQ(told, 1u) << ::testing::PrintToString(logged.window.Texts());
        EXPECT_FALSE(WriteSettingsValue(ESettingsHive::user, "9\\Settings", "New",
                                        SSettingsValue{kRegSz, "x"}));
        EXPECT_FALSE(CreateSettingsKey(ESettingsHive::user, "9\\Fresh"));
        EXPECT_EQ(ReadWholeFile(path), c.text);
    }
}

TEST(CRegistrySettings, UserHiveFirstThenMachineThenDefault)
{
    CSettingsSandbox sandbox;
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    EXPECT_EQ(settings.ReadInt("9\\Settings", "N", 7), 7);
    ASSERT_TRUE(settings.WriteValue("9\\Settings", "N", kRegDword, "\x02\x00\x00\x00", 4, false));
    EXPECT_EQ(settings.ReadInt("9\\Settings", "N", 7), 2);
    // A user value of the wrong type is passed over.
    ASSERT_TRUE(settings.WriteString("9\\Settings", "N", "three"));
    EXPECT_EQ(settings.ReadInt("9\\Settings", "N", 7), 2);
    ASSERT_TRUE(settings.WriteInt("9\\Settings", "N", -4));
    EXPECT_EQ(settings.ReadInt("9\\Settings", "N", 7), -4);
    // A binary value of four bytes is no DWORD.
    ASSERT_TRUE(settings.WriteValue("9\\Settings", "B", kRegBinary, "\x02\x00\x00\x00", 4, true));
    EXPECT_EQ(settings.ReadInt("9\\Settings", "B", 7), 7);

    ASSERT_TRUE(settings.WriteString("9\\Settings", "S", "machine", false));
    ASSERT_TRUE(settings.WriteValue("9\\Settings", "S", kRegSz, "user\0rest", 9, true));
    EXPECT_EQ(settings.ReadString("9\\Settings", "S"), "user");
    EXPECT_EQ(settings.ReadString("9\\Settings", "S", "", false), "machine");
    EXPECT_EQ(settings.ReadString("9\\Settings", "T", "none"), "none");
}
