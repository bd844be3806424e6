#include "Core/RegistrySettings.h"

#include <cstring>
#include <gtest/gtest.h>

#include "Support/ScratchFolder.h"

namespace {
const CString kKey = "9\\Settings";

void Put(ESettingsHive hive, const char* name, std::uint32_t type, const std::string& bytes)
{
    ASSERT_TRUE(WriteSettingsValue(hive, CString(CRegistrySettings::kKernelKey) + "\\" + kKey, name,
                                   {type, bytes}));
}

std::string FloatBytes(float value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}
}  // namespace

TEST(CRegistrySettings, TypedReadsTakeTheFirstHiveWithTheRightTypeAndSize)
{
    CSettingsSandbox sandbox;
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    const std::string two("\x02\x00\x00\x00", 4);
    const std::string three("\x03\x00\x00\x00", 4);
    Put(ESettingsHive::machine, "Both", kRegDword, two);
    Put(ESettingsHive::user, "Both", kRegDword, three);
    Put(ESettingsHive::machine, "MachineOnly", kRegDword, two);
    Put(ESettingsHive::user, "WrongUserType", kRegSz, "3");
    Put(ESettingsHive::machine, "WrongUserType", kRegDword, two);
    Put(ESettingsHive::user, "BinaryDword", kRegBinary, three);
    Put(ESettingsHive::user, "ShortDword", kRegDword, std::string("\x03\x00", 2));
    struct Case
    {
        const char* name;
        std::int32_t expected;
    };
    const Case ints[] = {
        {"Both", 3},         {"MachineOnly", 2}, {"WrongUserType", 2},
        {"BinaryDword", -1}, {"ShortDword", -1}, {"Missing", -1},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings.ReadInt(kKey, c.name, -1), c.expected);
    }

    Put(ESettingsHive::user, "Factor", kRegBinary, FloatBytes(2.5f));
    Put(ESettingsHive::user, "WideFactor", kRegBinary, FloatBytes(2.5f) + FloatBytes(0.0f));
    Put(ESettingsHive::user, "DwordFactor", kRegDword, FloatBytes(2.5f));
    EXPECT_EQ(settings.ReadFloat(kKey, "Factor", -1.0f), 2.5f);
    EXPECT_EQ(settings.ReadFloat(kKey, "WideFactor", -1.0f), -1.0f);
    EXPECT_EQ(settings.ReadFloat(kKey, "DwordFactor", -1.0f), -1.0f);
}

TEST(CRegistrySettings, WritesKeepTheirTypesAndReadBack)
{
    CSettingsSandbox sandbox;
    const CRegistrySettings& settings = CRegistrySettings::Instance();
    const CString tip = "9\\DialogData\\Window\\Tip";
    ASSERT_TRUE(settings.WriteFloat(kKey, "Factor", -0.125f));
    ASSERT_TRUE(settings.WriteFilePos(tip, 0x0102030405060708ull));
    ASSERT_TRUE(settings.WriteInt(kKey, "Count", -7));
    EXPECT_EQ(settings.ReadFloat(kKey, "Factor", 0.0f), -0.125f);
    EXPECT_EQ(settings.ReadFilePos(tip, 0), 0x0102030405060708ull);
    EXPECT_EQ(settings.ReadTimeStamp(tip, 42), 42u) << "never written";
    // Types are kept: an integer is no float and a float is no integer.
    EXPECT_EQ(settings.ReadFloat(kKey, "Count", 1.0f), 1.0f);
    EXPECT_EQ(settings.ReadInt(kKey, "Factor", 1), 1);

    const auto stored = ReadSettingsValue(
        ESettingsHive::user, CString(CRegistrySettings::kKernelKey) + "\\" + tip, "FilePos");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, kRegBinary);
    EXPECT_EQ(stored->data, std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    EXPECT_FALSE(ReadSettingsValue(ESettingsHive::machine,
                                   CString(CRegistrySettings::kKernelKey) + "\\" + kKey, "Count"))
        << "writes go to the user hive";
}

TEST(CRegistrySettings, MachineWriteFailsWhenItsFileCannotBeWritten)
{
    CSettingsSandbox sandbox;
    // A plain file where the machine hive's folder belongs.
    WriteWholeFile(sandbox.Folder() / "machine", "");
    EXPECT_FALSE(CRegistrySettings::Instance().WriteString(kKey, "X", "y", false));
    EXPECT_TRUE(CRegistrySettings::Instance().WriteString(kKey, "X", "y", true));
}

TEST(CRegKey, OpensOnlyExistingKeysAndListsSubkeysAndValues)
{
    CSettingsSandbox sandbox;
    const CRegKey user = CRegKey::Root(ESettingsHive::user);
    EXPECT_FALSE(OpenRegKey(user, "A\\B", ERegAccess::read).IsOpen());
    const CRegKey created = OpenOrCreateRegKey(user, "A\\B", ERegAccess::write);
    ASSERT_TRUE(created.IsOpen());
    EXPECT_TRUE(OpenRegKey(user, "A\\B", ERegAccess::read).IsOpen());
    ASSERT_TRUE(created.SetValue("v", {kRegSz, "text"}));
    ASSERT_TRUE(OpenOrCreateRegKey(user, "A\\C\\D", ERegAccess::write).IsOpen());
    ASSERT_TRUE(OpenOrCreateRegKey(user, "A\\b\\E", ERegAccess::write).IsOpen());

    const CRegKey parent = OpenRegKey(user, "A", ERegAccess::read);
    EXPECT_TRUE(parent.IsOpen()) << "a key exists once a key below it does";
    EXPECT_EQ(parent.SubkeyNames(), (std::vector<CString>{"B", "C"}));
    const auto values = OpenRegKey(user, "a\\b", ERegAccess::read).Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "v");
    EXPECT_EQ(values[0].second.data, "text");
    EXPECT_FALSE(OpenRegKey(CRegKey(), "A", ERegAccess::read).IsOpen());
}

TEST(CVersion, OwnModuleHasTheCompiledInVersion)
{
    CVersion version;
    EXPECT_EQ(version.GetProductVersion(), nullptr);
    ASSERT_TRUE(version.Load());
    ASSERT_NE(version.GetProductVersion(), nullptr);
    EXPECT_STREQ(version.GetProductVersion(), "9.0.48");

    CScratchFolder folder;
    WriteWholeFile(folder / "other.so", "not a module");
    EXPECT_FALSE(version.Load((folder / "other.so").c_str()));
    EXPECT_EQ(version.GetProductVersion(), nullptr);
}
