/*
 * Checks that ZipFileSet packs files under their bare names, the first path winning when two names
 * collide, and that it leaves no file behind when it fails.
 */
#include "Core/ZipFileSet.h"

#include <gtest/gtest.h>

#include <map>

#include "Support/ScratchFolder.h"
#include "Support/ZipEntries.h"

namespace {
// A sorted list orders the paths, so a/plan.mco comes before b/plan.mco whatever order they are
// given in.
StringList FileSet(std::initializer_list<std::string> paths)
{
    StringList set(true);
    for (const std::string& path : paths)
        set.Add(path);
    return set;
}
}  // namespace

TEST(ZipFileSet, PacksEachFileUnderItsBareName)
{
    CScratchFolder folder;
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    WriteWholeFile(folder / "a/plan.mco", std::string(3000, 'm'));
    WriteWholeFile(folder / "details.txt", "<ProblemReport>");
    WriteWholeFile(folder / "b/plan.mco", "second of the name");
    const std::string zip = folder / "report.zip";
    ASSERT_TRUE(ZipFileSet(
        zip, FileSet({folder / "a/plan.mco", folder / "b/plan.mco", folder / "details.txt"})));
    const auto entries = ZipEntries(zip);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("plan.mco"), std::string(3000, 'm'));
    EXPECT_EQ(entries.at("details.txt"), "<ProblemReport>");
}

TEST(ZipFileSet, FailsWithoutLeavingAZip)
{
    CScratchFolder folder;
    WriteWholeFile(folder / "x.txt", "x");
    const std::string zip = folder / "report.zip";
    EXPECT_FALSE(ZipFileSet(zip, FileSet({})));
    // One missing file fails the whole call, although x.txt could be packed.
    EXPECT_FALSE(ZipFileSet(zip, FileSet({folder / "x.txt", folder / "missing.txt"})));
    EXPECT_FALSE(std::filesystem::exists(zip));
    EXPECT_FALSE(ZipFileSet(folder / "missing/report.zip", FileSet({folder / "x.txt"})));
    // Just x.txt remains, so no partial or temporary file was left in the folder.
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}
