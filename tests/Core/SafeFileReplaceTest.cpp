#include "Core/SafeFileReplace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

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

TEST_F(CSafeFileReplaceTest, FolderThatCannotTakeTheTemporaryFileRaises)
{
    EXPECT_EQ(FailureText([&] { CSafeFileReplace file(m_folder / "missing/x.tdb"); }),
              m_folder / "missing/x.tdb" + " was not found.");
}

TEST(CFileException, TextsWithAndWithoutName)
{
    EXPECT_EQ(FailureText([] { ThrowFileException(ENOENT); }), "An unnamed file was not found.");
    EXPECT_EQ(FailureText([] { ThrowFileException(EACCES, "/x"); }), "Access to /x was denied.");
    EXPECT_EQ(FailureText([] { ThrowFileException(EIO); }),
              "A hardware I/O error was reported while accessing an unnamed file.");
}
