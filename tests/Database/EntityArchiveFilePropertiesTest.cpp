/*
 * Checks what an archive's properties show: the rows that count directory entries by type, and the
 * text made from the header's creation time. The entries are put into the directory directly, so
 * no archive has to be written.
 */
#include <gtest/gtest.h>

#include "Database/EntityArchiveFileProperties.h"

namespace {
void AddEntry(EntityArchiveFileProperties& properties, std::int32_t index, std::uint32_t type)
{
    // The offset (100 plus the index) and the length of 10 are fillers, since the rows depend on
    // the type.
    properties.directory[index] = {index, 100u + static_cast<std::uint64_t>(index), 10, type, 0};
}
}  // namespace

TEST(EntityArchiveFileProperties, ContentRowsCountRecordsPerTypeInTypeOrder)
{
    EntityArchiveFileProperties properties("/work/job.hba");
    EXPECT_TRUE(properties.ContentRows().empty());
    AddEntry(properties, 1, 5030);
    AddEntry(properties, 2, 5012);
    AddEntry(properties, 4, 5030);
    AddEntry(properties, 9, 5030);
    // 5012 comes first although 5030 was added first, and gaps in the indices do not matter.
    const std::vector<std::pair<CString, CString>> expected = {
        {"Simple Curve Triangulation", "1"}, {"Filled Surface Triangulation", "3"}};
    EXPECT_EQ(properties.ContentRows(), expected);
    EXPECT_EQ(properties.GetPath(), "/work/job.hba");
    EXPECT_FALSE(properties.ShowProperties());
}

TEST(EntityArchiveFileProperties, NewHeaderAndCreationTimeText)
{
    EntityArchiveFileProperties properties("a.hba");
    const EntityArchiveHeader& header = properties.header;
    EXPECT_TRUE(header.unicodeStrings);
    EXPECT_EQ(header.versionText, "1,0,0,0");
    EXPECT_LE(header.workstationName.size(), 15u);
    EXPECT_GT(header.creationTime.m_dt, 46000.0) << "written now, after 2025";
    EXPECT_EQ(header.projectSettings.materialCuttingSpeed, 150000.0);
    EXPECT_FALSE(properties.CreationTimeText().empty());

    properties.header.creationTime.m_status = COleDateTime::null;
    EXPECT_EQ(properties.CreationTimeText(), "");
    properties.header.creationTime.m_status = COleDateTime::invalid;
    EXPECT_EQ(properties.CreationTimeText(), "Invalid DateTime");
    // A valid status is not enough: the value must also be a date that can be shown, and 1e300
    // days is far out of range.
    properties.header.creationTime = {1e300, COleDateTime::valid};
    EXPECT_EQ(properties.CreationTimeText(), "Invalid DateTime");
}
