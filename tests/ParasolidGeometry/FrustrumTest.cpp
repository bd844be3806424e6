/*
 * Tests the stream entries that serve a modelling kernel: files with transmit headers, schema
 * lookups and in-memory deltas, plus the property rows filled from a header. The helpers write a
 * file, open it through the C-style entries and read what is left behind the header. Stream ids,
 * the header table and the schema folder outlive a single test, so ids are compared with one
 * another and not with fixed numbers. Each stream is closed under the kind it was opened with, and
 * a delta must be closed before it is read back or deleted.
 */
#include "ParasolidGeometry/Frustrum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ParasolidGeometry/ParasolidFileProperties.h"
#include "Support/ScratchFolder.h"

namespace {
void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything opens the file. Binary mode keeps each line end a single byte.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Header(const std::string& secondBanner, const std::string& fieldLine)
{
    // MC=x86 comes before the caller's field line, so a field line that repeats MC is the second
    // value of that key.
    return std::string(kTransmitBanner1) + "\n" + secondBanner + "\n**Part1;\nMC=x86;\n" +
           fieldLine + "\n**Part2;\nSCH=SCH_1400_14000;\n**Part3;\n" + kTransmitEndOfHeader +
           "\nbody\n";
}

int OpenForRead(int kind, const std::string& path, int skipHeader, int& id)
{
    return FRU_file_open_for_read_u(kind, kFruFormatText, path.c_str(), skipHeader, &id);
}

int Close(int kind, int id, int action = 0)
{
    // The result arrives through the last pointer, and starting from -1 shows whether it was
    // written.
    int status = -1;
    FRU_file_close(&kind, &id, &action, &status);
    return status;
}

std::string ReadRest(int kind, int id)
{
    // One read of at most 256 bytes, enough for these files. The count, not a terminator, gives
    // the length, and an empty file gives an empty string.
    char buffer[256];
    const int most = sizeof buffer;
    int count = 0, status = 0;
    FRU_file_read(&kind, &id, &most, buffer, &count, &status);
    return std::string(buffer, static_cast<std::size_t>(count));
}
}  // namespace

TEST(Frustrum, HeadersFillTheTableOrMarkTheFileDamaged)
{
    const CScratchFolder folder;
    // With "APPL=" and the semicolon the line has 106 characters, well past 80.
    const std::string longValue(100, 'v');
    const struct
    {
        const char* name;
        int kind;
        std::string text;
        int status;
        std::map<CString, CString> table;
        // Compared as a prefix. The damaged file is read on from "**Part1;", just after its two
        // banner lines, while a file without a banner starts again at its first byte.
        std::string rest;  // what the kernel reads after the open
    } cases[] = {
        {"part with header",
         kFruKindPart,
         Header(kTransmitBanner2, "APPL=solid modeller;"),
         kFruSuccess,
         {{"MC", "x86"}, {"APPL", "solid modeller"}, {"SCH", "SCH_1400_14000"}},
         "body\n"},
        // A field line longer than 80 characters is one field, not pieces.
        {"long field line",
         kFruKindPartition,
         Header(kTransmitBanner2, "APPL=" + longValue + ";"),
         kFruSuccess,
         {{"MC", "x86"}, {"APPL", longValue}, {"SCH", "SCH_1400_14000"}},
         "body\n"},
        {"no banner: rewound", kFruKindPart, "plain body\n", kFruSuccess, {}, "plain body\n"},
        {"empty file", kFruKindPart, "", kFruSuccess, {}, ""},
        {"damaged second banner",
         kFruKindPart,
         Header("**PARASOLID broken", "APPL=x;"),
         kFruBadHeader,
         {},
         "**Part1;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "part.x_t";
        WriteFile(path, c.text);
        int id = -1;
        EXPECT_EQ(OpenForRead(c.kind, path, 1, id), c.status);
        // The cases without fields follow ones that filled the table, so an open must also drop
        // what an earlier file left there.
        EXPECT_EQ(FrustrumHeaderTable(), c.table);
        // The file stays open under its id whatever the header gave.
        EXPECT_EQ(ReadRest(c.kind, id).substr(0, c.rest.size()), c.rest);
        // A stream whose header was refused still has to be closed by the caller.
        EXPECT_EQ(Close(c.kind, id), kFruSuccess);
    }
    // Other kinds leave the table alone; the first value of a key wins.
    const std::string path = folder / "other";
    WriteFile(path, Header(kTransmitBanner2, "MC=second;"));
    int id = -1;
    // Cleared first, so any entry found after the next open would have come from that open.
    ClearFrustrumHeaderTable();
    // The text has a complete header; the kind alone decides that it is not read into the table.
    EXPECT_EQ(OpenForRead(3, path, 1, id), kFruSuccess);
    EXPECT_TRUE(FrustrumHeaderTable().empty());
    EXPECT_EQ(Close(3, id), kFruSuccess);
    EXPECT_EQ(OpenForRead(kFruKindPart, path, 1, id), kFruSuccess);
    EXPECT_EQ(FrustrumHeaderTable().at("MC"), "x86");
    EXPECT_EQ(Close(kFruKindPart, id), kFruSuccess);
}

TEST(Frustrum, SchemaKeysArePlainNamesInsideTheFolder)
{
    const CScratchFolder folder;
    SetFrustrumSchemaFolder(folder.Path());
    // This one needs to exist because it is opened further down; the SCH_1 paths are built without
    // a file behind them.
    WriteFile(folder / "SCH_1400_14000.sch_txt", "schema");
    // The key "Escape" is a plain name, but its file is a link that leads out of the folder. It
    // shows that the check follows links and does not stop at the spelling.
    std::filesystem::create_symlink("/etc/passwd", folder / "Escape.sch_txt");
    EXPECT_EQ(SchemaFilePath("SCH_1400_14000", kFruFormatText),
              folder.Path() + "/SCH_1400_14000.sch_txt");
    // The format chooses the extension: .sch_txt for text, .sch_bin for binary and .sch for XML.
    EXPECT_EQ(SchemaFilePath("SCH_1", kFruFormatBinary), folder.Path() + "/SCH_1.sch_bin");
    EXPECT_EQ(SchemaFilePath("SCH_1", kFruFormatXml), folder.Path() + "/SCH_1.sch");
    // An empty path means refusal. The keys fail for separators, an empty name, a parent folder, a
    // space and the link made above.
    for (const char* key : {"..\\x", "a/b", "", "../SCH", "a b", "Escape"})
        EXPECT_EQ(SchemaFilePath(key, kFruFormatText), "") << key;
    int id = -1;
    // For the schema kind the name is a key looked up in the folder, not a path.
    EXPECT_EQ(FRU_file_open_for_read_u(kFruKindSchema, kFruFormatText, "SCH_1400_14000", 0, &id),
              kFruSuccess);
    EXPECT_EQ(ReadRest(kFruKindSchema, id), "schema");
    EXPECT_EQ(Close(kFruKindSchema, id), kFruSuccess);
    // A refused key reaches the kernel as a file that cannot be opened.
    EXPECT_EQ(FRU_file_open_for_read_u(kFruKindSchema, kFruFormatText, "../x", 0, &id),
              kFruCannotOpen);
}

TEST(Frustrum, StreamsCountOnAndOnlyWrittenFilesAreDeleted)
{
    const CScratchFolder folder;
    const std::string input = folder / "in.x_t";
    WriteFile(input, "data");
    int first = -1, second = -1;
    ASSERT_EQ(OpenForRead(kFruKindPart, input, 0, first), kFruSuccess);
    int status = -1;
    FRU_stop(&status);  // a session ends; ids do not start again
    ASSERT_EQ(OpenForRead(kFruKindPart, input, 0, second), kFruSuccess);
    // The stop closed the first stream but did not free its number, so an old id cannot come to
    // mean a new file.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Close(kFruKindPart, first), kFruCloseError);  // closed by the stop
    // The failed close leaves the stream open, since the next close of the same id succeeds.
    EXPECT_EQ(Close(7, second), kFruCloseError);            // another kind
    // Asking for deletion is no error on a file opened for reading; the stream closes and the file
    // stays.
    EXPECT_EQ(Close(kFruKindPart, second, kFruCloseDelete), kFruSuccess);
    EXPECT_TRUE(std::filesystem::exists(input));

    const std::string output = folder / "out.x_t";
    int id = -1;
    // The open itself writes the banners and the parts, placing the given fields in Part 2. The
    // caller adds only the body.
    ASSERT_EQ(FRU_file_open_for_write_u(kFruKindPart, kFruFormatText, output.c_str(), "MC=x;", &id),
              kFruSuccess);
    // Four bytes cover "tail" without its terminator.
    const int kind = kFruKindPart, count = 4;
    FRU_file_write(&kind, &id, &count, "tail", &status);
    EXPECT_EQ(status, kFruSuccess);
    EXPECT_EQ(Close(kFruKindPart, id), kFruSuccess);
    // Read after the close, when the buffered text has been flushed.
    std::ifstream written(output);
    const std::string text((std::istreambuf_iterator<char>(written)), {});
    EXPECT_EQ(text, std::string(kTransmitBanner1) + "\n" + kTransmitBanner2 +
                        "\n**Part1;\n**Part2;\nMC=x;\n**Part3;\n" + kTransmitEndOfHeader +
                        "\ntail");
    // The same path is opened for writing again, so the deletion below acts on a file that already
    // existed.
    ASSERT_EQ(FRU_file_open_for_write_u(kFruKindPart, kFruFormatText, output.c_str(), "", &id),
              kFruSuccess);
    EXPECT_EQ(Close(kFruKindPart, id, kFruCloseDelete), kFruSuccess);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(OpenForRead(kFruKindPart, folder / "missing", 1, id), kFruCannotOpen);
}

TEST(Frustrum, DeltasChunkTheirBytesAndReadBackOnlyThose)
{
    std::vector<char> data(2500);
    // Neighbouring bytes differ by 7, so a read that slips by a few positions shows up.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    int key = 0;
    ASSERT_EQ(FRU_delta_open_for_write(5, &key), kFruSuccess);
    // Written in uneven pieces: the chunks still fill to 1,024.
    EXPECT_EQ(FRU_delta_write(key, 1000, data.data()), kFruSuccess);
    // The first write leaves 24 bytes free in its chunk. These 1,500 fill it, then a whole chunk,
    // then 452 bytes of a third: 24 + 1,024 + 452.
    EXPECT_EQ(FRU_delta_write(key, 1500, data.data() + 1000), kFruSuccess);
    EXPECT_EQ(FRU_delta_read(key, 1, nullptr), kFruDeltaBadKey);  // not open for reading
    EXPECT_EQ(FRU_delta_open_for_read(key), kFruDeltaBadKey);     // still open
    EXPECT_EQ(FRU_delta_close(key), kFruSuccess);
    EXPECT_EQ(FRU_delta_open_for_read(key), kFruSuccess);
    std::vector<char> back(2500);
    EXPECT_EQ(FRU_delta_read(key, 1024, back.data()), kFruSuccess);
    // A null buffer moves the position on by 10 without copying, so back[1024] to back[1033] stay
    // unset and are left out of the comparison.
    EXPECT_EQ(FRU_delta_read(key, 10, nullptr), kFruSuccess);  // skipped
    // 1,024 + 10 + 1,466 = 2,500, which brings the position exactly to the end.
    EXPECT_EQ(FRU_delta_read(key, 1466, back.data() + 1034), kFruSuccess);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 1024, data.begin()));
    EXPECT_TRUE(std::equal(back.begin() + 1034, back.end(), data.begin() + 1034));
    // The last chunk holds 452 bytes: nothing beyond them is handed out.
    EXPECT_EQ(FRU_delta_read(key, 1, back.data()), kFruDeltaReadPastEnd);
    EXPECT_EQ(FRU_delta_delete(key), kFruDeltaBadKey);  // open
    EXPECT_EQ(FRU_delta_close(key), kFruSuccess);
    EXPECT_EQ(FRU_delta_delete(key), kFruSuccess);
    EXPECT_EQ(FRU_delta_delete(key), kFruDeltaBadKey);
    int again = 0;
    ASSERT_EQ(FRU_delta_open_for_write(6, &again), kFruSuccess);
    // Deleting freed the key, so the next delta takes it over, unlike file ids, which count on.
    EXPECT_EQ(again, key);
    // Keys start above 0; zero, negative and far too large keys are refused before any entry is
    // touched.
    for (const int bad : {0, -1, 1000})
        EXPECT_EQ(FRU_delta_close(bad), kFruDeltaBadKey) << bad;
    // More deltas than the first capacity grow the table.
    std::vector<int> keys;
    // The delta in again is still open, so ten exist at once by the end of the loop.
    for (int i = 0; i < 9; ++i) {
        int k = 0;
        ASSERT_EQ(FRU_delta_open_for_write(i, &k), kFruSuccess);
        keys.push_back(k);
    }
    // The set drops duplicates, so equal sizes mean that no key was given out twice.
    EXPECT_EQ(std::set<int>(keys.begin(), keys.end()).size(), keys.size());
    for (const int k : keys) {
        EXPECT_EQ(FRU_delta_close(k), kFruSuccess);
        EXPECT_EQ(FRU_delta_delete(k), kFruSuccess);
    }
    // The delta opened before the table grew must still be reachable by its old key.
    EXPECT_EQ(FRU_delta_close(again), kFruSuccess);
    EXPECT_EQ(FRU_delta_delete(again), kFruSuccess);
}

TEST(Frustrum, TablesHoldTheEntriesInTheKernelsOrder)
{
    const SFrustrumTable table;
    // Exactly 27 function pointers and nothing else: an added member or padding would shift the
    // entries that are found by position.
    static_assert(sizeof(SFrustrumTable) == 27 * sizeof(void (*)()));
    for (const auto entry : table.unused6to11)
        EXPECT_EQ(entry, nullptr);
    for (const auto entry : table.unused17to25)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(table.openForReadWide, &FRU_file_open_for_read_u);
    const SKernelErrorReport report{1064, "PK_FACE_make_sheet_bodies"};
    // The handler passes the report's code back as its own result.
    EXPECT_EQ(FRU_error_handler(&report), 1064);
    char* block = nullptr;
    int status = -1;
    const int bytes = 64;
    FRU_memory_alloc(&bytes, &block, &status);
    EXPECT_EQ(status, kFruSuccess);
    // The mark for being inside a callback must be off again once the entry has returned.
    EXPECT_FALSE(FrustrumInCallback());
    FRU_memory_free(&bytes, &block, &status);
}

TEST(ParasolidFileProperties, HeaderRowsFollowTheTableAndStayEmptyWithoutIt)
{
    CParasolidFileProperties bare("part.x_t");
    // An empty table removes no rows: all eight labels remain, and only the file name has a value.
    bare.CopyHeader({});
    const HeaderRows rows = bare.Rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (std::pair<CString, CString>{"File Name", "part.x_t"}));
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].second, "") << rows[i].first;

    // Keys match exactly; a key the table lacks keeps its value.
    CParasolidFileProperties filled("part.x_t");
    // The table below has no SCH, so this value must survive the copy.
    filled.SCH = "kept";
    // The lower-case "mc" must not replace "x86", since keys are matched with their case.
    filled.CopyHeader({{"MC", "x86"}, {"APPL", "modeller"}, {"mc", "other"}, {"DATE", "d"}});
    EXPECT_EQ(filled.Rows(), (HeaderRows{{"File Name", "part.x_t"},
                                         {"Model created by", "modeller"},
                                         {"Supplier and Name", ""},
                                         {"Operating System", ""},
                                         {"Model created on (CPU)", "x86"},
                                         {"File Format", ""},
                                         {"Creation Date", "d"},
                                         {"Schema", "kept"}}));
    CSolidWorksFileProperties document("part.SLDPRT");
    document.createdWith = "SolidWorks 2008";
    document.timeStamp = "1234";
    EXPECT_EQ(document.Rows(), (HeaderRows{{"File Name", "part.SLDPRT"},
                                           {"Created With", "SolidWorks 2008"},
                                           {"Time Stamp", "1234"}}));
}

TEST(Frustrum, AFailedCloseStillEndsTheStream)
{
    // Writes to this device fail for lack of space, which makes a flush error possible on demand.
    // Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    int id = -1;
    ASSERT_EQ(FRU_file_open_for_write_u(kFruKindPart, kFruFormatText, "/dev/full", "MC=x;", &id),
              kFruSuccess);
    // The buffered header cannot be flushed to a full device.
    EXPECT_EQ(Close(kFruKindPart, id), kFruCloseError);
    // The handle is gone all the same: neither a second close nor the end of
    // the session touches it again.
    EXPECT_EQ(Close(kFruKindPart, id), kFruCloseError);
    int status = -1;
    FRU_stop(&status);
    EXPECT_EQ(status, kFruSuccess);
}
