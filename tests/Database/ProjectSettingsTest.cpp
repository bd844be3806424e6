/*
 * Checks how project settings are built, saved, loaded and used to number tapes. Records are
 * written by hand into a CMemoryArchive, field by field in the order the loader expects, so these
 * tests fix the stored layout of each record version as well as the values read back. After a
 * load, BytesLeft must be 0, which catches a reader that stops early even when the fields it did
 * read are right. The rest covers counts that cannot be true, the older header layouts, tape
 * numbers worked out from plan counts, and folder separators.
 */
#include <gtest/gtest.h>

#include "Database/ProjectSettings.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {
CProjectSettings FilledSettings()
{
    CProjectSettings settings;
    settings.projectDirectory = "/work/parts/";
    settings.tapeDirectory = "/work/tapes/";
    settings.toolsheetDirectory = "/work/sheets/";
    settings.prefix = "P";
    settings.engineer = "Ann Example";
    settings.defaultsProfileName = "Finishing";
    // Negative on purpose: the offset is stored as an unsigned 32-bit number, so -4 is written as
    // 4294967292 and must come back as -4.
    settings.tapeNumberOffset = -4;
    // 0.125 has an exact binary form, as does 90000.5 below, so a round trip can be compared
    // without a tolerance.
    settings.sparkGap = 0.125;
    settings.comments = "Grüße, 5 µm";
    settings.toolDatabase = "Custom.tdb";
    settings.material = "Steel";
    settings.materialCuttingSpeed = 90000.5;
    // Each index maps to a pair holding the value first and the name second. The empty name checks
    // that an entry without one survives saving.
    settings.userVariables = {{1, {"10", "depth"}}, {2, {"x", ""}}};
    settings.planCounts = {{5140, 3}, {5203, 12}};
    return settings;
}

// Fields 2 to 11 of a settings record, common to every class version.
void WriteCommonFields(EntityArchive& archive, const CProjectSettings& s)
{
    archive.WriteString(s.projectDirectory).WriteString(s.tapeDirectory).WriteString(s.prefix);
    archive.WriteString(s.engineer).WriteString(s.defaultsProfileName);
    // The cast gives the offset the unsigned type that WriteUInt32 stores. The order of these
    // writes is the record's layout, so moving one breaks each test that builds a record with this
    // helper.
    archive.WriteUInt32(static_cast<std::uint32_t>(s.tapeNumberOffset)).WriteValue(s.sparkGap);
    archive.WriteString(s.comments).WriteString(s.toolDatabase).WriteString(s.material);
}
}  // namespace

TEST(CProjectSettings, NewSettingsTakeTheExecutablesFolder)
{
    const CProjectSettings settings;
    EXPECT_EQ(settings.materialCuttingSpeed, 150000.0);
    EXPECT_TRUE(settings.userVariables.empty());
    EXPECT_TRUE(settings.planCounts.empty());
    ASSERT_FALSE(settings.projectDirectory.empty());
    EXPECT_EQ(settings.projectDirectory.back(), '/');
    EXPECT_EQ(settings.tapeDirectory, settings.projectDirectory);
    EXPECT_TRUE(settings.toolsheetDirectory.empty());
    EXPECT_FALSE(settings.prefix.empty());
    // The project folder must end in the prefix and a slash. For "/work/bin/" with the prefix
    // "bin", "bin/" is found at 6, which is 10 - 3 - 1.
    EXPECT_EQ(settings.projectDirectory.find(settings.prefix + "/"),
              settings.projectDirectory.size() - settings.prefix.size() - 1);
}

TEST(CProjectSettings, RecordRoundTripsWithEitherCountWidth)
{
    const CProjectSettings saved = FilledSettings();
    CMemoryArchive archive;
    saved.Save(archive);
    CProjectSettings loaded;
    loaded.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_TRUE(loaded == saved);

    // The same record with 4-byte counts, as archives of version 4 hold it.
    CMemoryArchive shortCounts(nullptr, false);
    // 3 is the version whose record stores an index with each variable, followed by value and
    // name. After the common fields come the variables, the plan counts, the cutting speed and the
    // toolsheet folder.
    shortCounts.WriteUInt32(3);
    WriteCommonFields(shortCounts, saved);
    shortCounts.WriteUInt32(2).WriteUInt32(1).WriteString("10").WriteString("depth");
    shortCounts.WriteUInt32(2).WriteString("x").WriteString("");
    // The number of plans of each kind is itself stored at count width, so here 3 and 12 take four
    // bytes like the map's size, while the kind is a 32-bit number in both forms.
    shortCounts.WriteUInt32(2).WriteUInt32(5140).WriteUInt32(3).WriteUInt32(5203).WriteUInt32(12);
    shortCounts.WriteValue(saved.materialCuttingSpeed).WriteString(saved.toolsheetDirectory);
    CProjectSettings fromShort;
    fromShort.Load(shortCounts);
    EXPECT_EQ(shortCounts.BytesLeft(), 0u);
    EXPECT_TRUE(fromShort == saved);
}

TEST(CProjectSettings, OlderRecordsIndexNamedVariablesAndCopyTheToolsheetFolder)
{
    const CProjectSettings common = FilledSettings();
    // Both versions share one layout up to the cutting speed. Version 2 adds the toolsheet folder
    // at the end, and version 1 takes the project folder in its place.
    for (const std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        CMemoryArchive archive;
        archive.WriteUInt32(version);
        WriteCommonFields(archive, common);
        // Names stored in descending order: "b" takes index 2.
        archive.WriteCount(2).WriteString("b").WriteString("2").WriteString("a").WriteString("1");
        archive.WriteCount(1).WriteUInt32(5140).WriteCount(3);
        archive.WriteValue(1.5);
        if (version == 2)
            archive.WriteString("/sheets/");
        CProjectSettings loaded;
        loaded.Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        // These records hold name then value, without an index. Indices are given by sorted name,
        // starting at 1, and the pair is turned round to value then name: "a", "1" becomes {1,
        // {"1", "a"}}.
        const CProjectSettings::UserVariables expected = {{1, {"1", "a"}}, {2, {"2", "b"}}};
        EXPECT_EQ(loaded.userVariables, expected);
        EXPECT_EQ(loaded.toolsheetDirectory, version == 1 ? common.projectDirectory : "/sheets/");
        EXPECT_EQ(loaded.materialCuttingSpeed, 1.5);
        EXPECT_EQ(loaded.planCounts, (CProjectSettings::PlanCounts{{5140, 3}}));
    }
}

TEST(CProjectSettings, UnknownVersionAndOversizedCountRaise)
{
    CMemoryArchive newer;
    // One above the newest version the loader accepts, which is 3.
    newer.WriteUInt32(4);
    CProjectSettings settings;
    EXPECT_EQ(FailureText([&] { settings.Load(newer); }), kArchiveNewerVersionText);

    CMemoryArchive oversized;
    // 0x100000000 is one more than 32 bits can hold. It must be refused, since cutting it to 32
    // bits would quietly give 0.
    oversized.WriteCount(1).WriteUInt32(5140).WriteCount(0x100000000ull);
    CProjectSettings::PlanCounts counts;
    EXPECT_EQ(FailureText([&] { ReadPlanCounts(oversized, counts); }), kArchiveNewerVersionText);

    CMemoryArchive lying;
    // The count promises 2^40 entries and nothing follows it, so the read has to end as too short.
    lying.WriteCount(1ull << 40);
    EXPECT_EQ(FailureText([&] { ReadPlanCounts(lying, counts); }), kArchiveTooShortText);
}

TEST(CProjectSettings, OlderHeaderFieldsGetSeparatorsAndMergedCounts)
{
    struct Case
    {
        const char* name;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"folder without a separator", "/work/job", "/work/job/"},
        {"folder with one", "C:\\Jobs\\", "C:\\Jobs\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive header;
        // A version 3 header has a single folder, which fills both the project and the tape
        // directory.
        header.WriteString(c.folder).WriteString("PX").WriteString("Bo").WriteString("note");
        header.WriteString("Roughing").WriteCount(1).WriteUInt32(5140).WriteCount(3);
        CProjectSettings settings;
        // The settings already hold counts, so the load has to merge. For 5140 the present 7
        // stands against the header's 3, and 5203, which the header lacks, keeps its 1.
        settings.planCounts = {{5140, 7}, {5203, 1}};
        settings.LoadFromOlderHeader(header, 3);
        EXPECT_EQ(header.BytesLeft(), 0u);
        EXPECT_EQ(settings.projectDirectory, c.expected);
        EXPECT_EQ(settings.tapeDirectory, c.expected);
        EXPECT_EQ(settings.prefix, "PX");
        EXPECT_EQ(settings.comments, "note");
        EXPECT_EQ(settings.defaultsProfileName, "Roughing");
        EXPECT_EQ(settings.planCounts, (CProjectSettings::PlanCounts{{5140, 7}, {5203, 1}}));
    }

    CMemoryArchive version5;
    // Version 5 adds a tape folder of its own, the tape offset, the spark gap and, at the end,
    // variables stored as name then value. Both folders still gain a separator.
    version5.WriteString("/p").WriteString("PX").WriteString("Bo").WriteString("/t").WriteUInt32(9);
    version5.WriteValue(0.25).WriteString("note").WriteString("Profile");
    version5.WriteCount(1).WriteUInt32(5140).WriteCount(3);
    version5.WriteCount(1).WriteString("depth").WriteString("4");
    CProjectSettings settings;
    settings.LoadFromOlderHeader(version5, 5);
    EXPECT_EQ(version5.BytesLeft(), 0u);
    EXPECT_EQ(settings.projectDirectory, "/p/");
    EXPECT_EQ(settings.tapeDirectory, "/t/");
    EXPECT_EQ(settings.tapeNumberOffset, 9);
    EXPECT_EQ(settings.sparkGap, 0.25);
    EXPECT_EQ(settings.planCounts, (CProjectSettings::PlanCounts{{5140, 3}}));
    EXPECT_EQ(settings.userVariables, (CProjectSettings::UserVariables{{1, {"4", "depth"}}}));
}

TEST(CProjectSettings, NextTapeNumberCountsPostProcessorPlans)
{
    CProjectSettings settings;
    settings.planCounts = {{5140, 2}, {5239, 1}, {5203, 40}};
    settings.SetNextTapeNumber(10);
    // The next number is the offset plus the counted plans plus 1. Kinds 5140 and 5239 count,
    // giving 2 + 1, while the 40 plans of 5203 do not, so 10 needs the offset 10 - 3 - 1 = 6.
    EXPECT_EQ(settings.tapeNumberOffset, 6);
    EXPECT_EQ(settings.GetNextTapeNumber(), 10);
    settings.planCounts[5140] += 1;
    EXPECT_EQ(settings.GetNextTapeNumber(), 11);

    // With the largest 32-bit offset the sum no longer fits, and the number falls back to 1. The
    // second call shows that asking again does not move it.
    settings.tapeNumberOffset = 2147483647;
    EXPECT_EQ(settings.GetNextTapeNumber(), 1) << "out of range restarts";
    EXPECT_EQ(settings.GetNextTapeNumber(), 1);
}

TEST(CProjectSettings, FolderTextIsKeptWholeWithOneSeparator)
{
    // An empty folder stays empty. Adding a slash would turn "no folder" into the root folder.
    EXPECT_EQ(FolderWithSeparator(""), "");
    EXPECT_EQ(FolderWithSeparator("C:\\Jobs\\"), "C:\\Jobs\\");
    const CString long258(258, 'a');
    EXPECT_EQ(FolderWithSeparator(long258), long258 + "/");
    const CString long300(300, 'a');
    EXPECT_EQ(FolderWithSeparator(long300), long300 + "/") << "beyond 260 characters, not cut";
    const CString wide(259, 'a');
    // In UTF-8 the last letter takes two bytes, so the text has 260 characters but 261 bytes. A
    // cut at 260 bytes would split that letter.
    EXPECT_EQ(FolderWithSeparator(wide + "é"), wide + "é/");
}
