#include "Core/SafeFileReplace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/FileException.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"

class CSafeFileReplaceTest : public ::testing::Test
{
protected:
    CScratchFolder m_folder;
    std::string m_target = m_folder / "catalogue.tdb";
};

TEST_F(CSafeFileReplaceTest, CommitReplacesTheFileAndKeepsItsMode)
{
    WriteWholeFile(m_target, "old content");
    ::chmod(m_target.c_str(), 0640);
    {
        CSafeFileReplace file(m_target);
        EXPECT_EQ(FilesIn(m_folder.Path()), 2u);
        file.Write("new content");
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile(m_target), "new content");
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
    struct stat st;
    ASSERT_EQ(::stat(m_target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(CSafeFileReplaceTest, CommitMakesAMissingTarget)
{
    {
        CSafeFileReplace file(m_target);
        file.Write("first");
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile(m_target), "first");
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
}

TEST_F(CSafeFileReplaceTest, WithoutCommitTargetAndFolderStayAsTheyWere)
{
    WriteWholeFile(m_target, "old content");
    {
        CSafeFileReplace file(m_target);
        file.Write("half of the new");
    }
    EXPECT_EQ(ReadWholeFile(m_target), "old content");
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
}

TEST_F(CSafeFileReplaceTest, WriteThatFailsPartWayLeavesTheOldFile)
{
    WriteWholeFile(m_target, "old content");
    // A file-size limit makes the system refuse the rest of a write, as a
    // full disk would.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    std::string text;
    {
        CSafeFileReplace file(m_target);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        text = FailureText([&] {
            file.Write(std::string(10000, 'x'));
            file.Commit();
        });
        ::setrlimit(RLIMIT_FSIZE, &old);
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(text, "Disk full while accessing " + m_target + ".");
    EXPECT_EQ(ReadWholeFile(m_target), "old content");
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
}

TEST_F(CSafeFileReplaceTest, NextReplacementRemovesOnlyWhatDeadWritersOfItsTargetLeft)
{
    WriteWholeFile(m_target, "old content");
    // A writer killed part way leaves the old file and its temporary file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSafeFileReplace dying(m_target);
        dying.Write("half of the new");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadWholeFile(m_target), "old content");
    ASSERT_EQ(FilesIn(m_folder.Path()), 2u);

    // Names that only look alike, a link under a matching name, and the
    // file of a writer still at work all belong to somebody else.
    const std::vector<std::string> others = {
        "VLDab12CD-other.tdb.tmp", "VLDab12C-catalogue.tdb.tmp", "VLDab_2CD-catalogue.tdb.tmp",
        "VLDab12CD.tmp",           "catalogue.tdb.tmp",          "VLDab12CD-catalogue.tdb.tmp.1"};
    for (const std::string& name : others)
        WriteWholeFile(m_folder / name, "keep");
    CScratchFolder elsewhere;
    WriteWholeFile(elsewhere / "kept", "keep");
    const std::string link = m_folder / "VLDzz99ZZ-catalogue.tdb.tmp";
    ASSERT_EQ(::symlink((elsewhere / "kept").c_str(), link.c_str()), 0);
    {
        CSafeFileReplace live(m_target);
        CSafeFileReplace next(m_target);
        EXPECT_TRUE(std::filesystem::exists(live.TempPath()));
        next.Write("new content");
        next.Commit();
    }
    EXPECT_EQ(ReadWholeFile(m_target), "new content");
    for (const std::string& name : others)
        EXPECT_EQ(ReadWholeFile(m_folder / name), "keep") << name;
    EXPECT_EQ(ReadWholeFile(link), "keep");
    EXPECT_EQ(FilesIn(m_folder.Path()), others.size() + 2);
}

TEST_F(CSafeFileReplaceTest, FolderThatCannotTakeTheTemporaryFileRaises)
{
    EXPECT_EQ(FailureText([&] { CSafeFileReplace file(m_folder / "missing/x.tdb"); }),
              m_folder / "missing/x.tdb" + " was not found.");
}

// A target that cannot be replaced, as a folder of its name, fails the
// save and takes the temporary file with it.
TEST_F(CSafeFileReplaceTest, ARenameThatFailsLeavesNoTemporaryFile)
{
    std::filesystem::create_directory(m_target);
    {
        CSafeFileReplace file(m_target);
        file.Write("new content");
        file.Commit();
        EXPECT_EQ(FailureText([&] { file.Finish(); }), "Access to " + m_target + " was denied.");
    }
    EXPECT_EQ(FilesIn(m_folder.Path()), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(m_target));
}

TEST(CFileException, TextsWithAndWithoutName)
{
    EXPECT_EQ(FailureText([] { ThrowFileException(ENOENT); }), "An unnamed file was not found.");
    EXPECT_EQ(FailureText([] { ThrowFileException(EACCES, "/x"); }), "Access to /x was denied.");
    EXPECT_EQ(FailureText([] { ThrowFileException(EIO); }),
              "A hardware I/O error was reported while accessing an unnamed file.");
}

// A path that is wrong says which part of it to change.
TEST(CFileException, AnInvalidPathSaysWhatIsWrongWithIt)
{
    struct Case
    {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {ENOTDIR, "/x/y contains an invalid path. A part of it before the file's name is a file, "
                  "not a folder: name a file in a folder."},
        {ENAMETOOLONG, "/x/y contains an invalid path. The path, or a name in it, is longer than "
                       "the system takes: give a shorter one."},
        {ELOOP, "/x/y contains an invalid path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(FailureText([&] { ThrowFileException(c.error, "/x/y"); }), c.text);
    }
}
