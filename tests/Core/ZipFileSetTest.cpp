#include "Core/ZipFileSet.h"

#include <gtest/gtest.h>

#include <map>
#include <zip.h>

#include "Support/ScratchFolder.h"

namespace {
// The entries of a zip file by name, read back through the zip library.
std::map<std::string, std::string> ZipEntries(const std::string& path)
{
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, data.data(), st.size);
        zip_fclose(file);
        entries[st.name] = data;
    }
    zip_close(archive);
    return entries;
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
    ASSERT_TRUE(ZipFileSet(zip, {folder / "a/plan.mco", folder / "b/plan.mco", folder / "details.txt"}));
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
    EXPECT_FALSE(ZipFileSet(zip, {}));
    EXPECT_FALSE(ZipFileSet(zip, {folder / "x.txt", folder / "missing.txt"}));
    EXPECT_FALSE(std::filesystem::exists(zip));
    EXPECT_FALSE(ZipFileSet(folder / "missing/report.zip", {folder / "x.txt"}));
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}
