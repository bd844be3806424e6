/*
 * Checks how paths are split, joined and spelled as on disk, and how temporary files and language
 * files are found. Splitting and joining work on text alone, while the canonical path, temporary
 * file and language tests create real entries in a scratch folder. Tests that change the program
 * settings set up a sandbox first.
 */
#include "Core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <sys/stat.h>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"

TEST(Paths, SplitsIntoFolderNameAndExtension)
{
    struct Case
    {
        const char* path;
        const char* folder;
        const char* fileName;
        const char* extension;
        const char* withoutExtension;
    };
    // The folder keeps its closing separator, so folder and file name together give the path
    // again. Both kinds of slash separate. The extension starts at the last dot of the file name
    // only, so the dot in "/a.b/c" is not one.
    const Case cases[] = {
        {"/data/part.igs", "/data/", "part.igs", ".igs", "/data/part"},
        {"part.igs", "", "part.igs", ".igs", "part"},
        {"archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar"},
        {"/a.b/c", "/a.b/", "c", "", "/a.b/c"},
        {"C:\\a.b\\c", "C:\\a.b\\", "c", "", "C:\\a.b\\c"},
        {"C:\\Data\\part.igs", "C:\\Data\\", "part.igs", ".igs", "C:\\Data\\part"},
        {"/data/", "/data/", "", "", "/data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFolderOfPath(c.path), c.folder);
        EXPECT_EQ(GetFileName(c.path), c.fileName);
        EXPECT_EQ(GetExtension(c.path), c.extension);
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension);
    }
    EXPECT_EQ(ReplaceExtension("/bin/host.exe", ".RPT"), "/bin/host.RPT");
    // Without an extension to replace, the new one is simply added.
    EXPECT_EQ(ReplaceExtension("/bin/host", ".RPT"), "/bin/host.RPT");
}

TEST(Paths, JoinPathAddsOneSeparator)
{
    EXPECT_EQ(JoinPath("/data/", "x.txt"), "/data/x.txt");
    EXPECT_EQ(JoinPath("/data", "x.txt"), "/data/x.txt");
    EXPECT_EQ(JoinPath("C:\\Data\\", "x.txt"), "C:\\Data\\x.txt");
    // Unlike JoinPath, this adds a separator even when one is already there.
    EXPECT_EQ(AppendBackslash("/data/"), "/data//");
    // The expected text has N in place of the line number, so moving code in the source does not
    // break the test.
    EXPECT_EQ(MaskedLine(FailureText([] { JoinPath("", "x.txt"); }), "Core\\Paths"),
              "Bad input data. [exception thrown from Core\\Paths, line N.]");
}

TEST(Paths, CanonicalPathTakesTheSpellingOnDisk)
{
    CScratchFolder scratch;
    std::filesystem::create_directories(scratch / "Program Files/Common Files");
    // The root goes through the same function, so the comparisons hold however the scratch path
    // itself is spelled.
    const std::string root = GetCanonicalPath(scratch.Path());
    ASSERT_FALSE(root.empty());
    // Names are matched without regard to case, and the closing slash is dropped.
    EXPECT_EQ(GetCanonicalPath(scratch.Path() + "/PROGRAM files/COMMON FILES/"),
              root + "/Program Files/Common Files");
    // The path is followed as far as it exists, and the missing rest is left off.
    EXPECT_EQ(GetCanonicalPath(scratch.Path() + "/Program Files/missing"), root + "/Program Files");
    EXPECT_EQ(GetCanonicalPath("//server/share"), "//server/share");
    EXPECT_EQ(GetCanonicalPath("/"), "");
    EXPECT_EQ(GetCanonicalPath(""), "");
}

TEST(Paths, ExecutableAndModuleFolders)
{
    const std::string exe = GetExecutablePath();
    EXPECT_EQ(GetFileName(exe), "CoreTests");
    EXPECT_EQ(GetExecutableFolder(), GetFolderOfPath(exe));
    EXPECT_EQ(GetModuleFilePath(nullptr), exe);
    // The engine is a shared library of its own beside the test executable.
    const std::string library = GetModuleFilePath(reinterpret_cast<const void*>(&JoinPath));
    EXPECT_EQ(GetFileName(library), "libkavrel.so");
    EXPECT_NE(library, exe);
}

TEST(MakeTempFileName, CreatesPrivateFileWithThreeLetterPrefix)
{
    CScratchFolder scratch;
    const std::string a = MakeTempFileName(scratch.Path(), "VLDX");
    // The same folder and prefix must give a new name, because the first file already exists.
    const std::string b = MakeTempFileName(scratch.Path(), "VLDX");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(GetFolderOfPath(a), scratch.Path() + "/");
    // Only three letters of the four given are used.
    EXPECT_EQ(GetFileName(a).substr(0, 3), "VLD");
    EXPECT_EQ(GetExtension(a), ".tmp");
    struct stat st;
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A missing folder is neither created nor replaced by another; the empty name reports the
    // failure.
    EXPECT_EQ(MakeTempFileName(scratch / "missing", "VL"), "");
}

TEST(MakeTempFileName, WithoutFolderUsesTheSettingsFolder)
{
    CSettingsSandbox sandbox;
    CScratchFolder temp;
    CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path());
    const std::string path = MakeTempFileName({}, "VL");
    EXPECT_EQ(GetFolderOfPath(path), temp.Path() + "/");
}

TEST(CProgramSettings, UnusableTemporaryFolderFallsBackWithoutBeingReplaced)
{
    CSettingsSandbox sandbox;
    const std::string missing = sandbox.Folder() / "missing";
    CProgramSettings::Instance().SetTemporaryFilesFolder(missing);
    const char* tmp = std::getenv("TMPDIR");
    // Works out the expected fallback: TMPDIR if it names an existing folder, otherwise "/tmp".
    const std::string system = tmp && std::filesystem::is_directory(tmp) ? tmp : "/tmp";
    EXPECT_EQ(CProgramSettings::Instance().GetTemporaryFilesFolder(), system + "/");
    // The stored setting is read directly, since the getter returns the fallback.
    EXPECT_EQ(
        CProgramSettings::Instance().ReadString(RegistryKeys().settings, "TemporaryFilesFolder"),
        missing);
}

TEST(FindLanguageFile, TriesLocaleThenLanguageThenNone)
{
    CScratchFolder scratch;
    const std::string pattern = scratch / "Tips%s.txt";
    // With no file on disk the plain name is still returned, so a result does not prove that the
    // file exists.
    EXPECT_EQ(FindLanguageFile(pattern, "en_GB"), scratch / "Tips.txt");
    WriteWholeFile(scratch / "TipsENU.txt", "x");
    // For en_GB the ENG file is preferred, but ENU is accepted while it is the only one there.
    EXPECT_EQ(FindLanguageFile(pattern, "en_GB"), scratch / "TipsENU.txt");
    WriteWholeFile(scratch / "TipsENG.txt", "x");
    EXPECT_EQ(FindLanguageFile(pattern, "en_GB"), scratch / "TipsENG.txt");
    // An unknown locale gets the plain name although both English files now exist.
    EXPECT_EQ(FindLanguageFile(pattern, "xx_YY"), scratch / "Tips.txt");
    // Only fills in the name: no such file has been created here.
    EXPECT_EQ(FormatWithLanguage("de_DE", "Help%s.chm"), "HelpDEU.chm");
    EXPECT_EQ(FormatWithLanguage("xx", "Help%s.chm"), "Help.chm");
}
