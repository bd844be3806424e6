/*
 * Checks reading and writing of CL data files at the level of records, before any toolpath is made
 * of them. The reading tests start from fixtures holding the same three records in three binary
 * formats, damage the bytes of some in memory, write them to a scratch folder and compare what is
 * read with expected text. ReadAll carries that path: detect the format, read, then turn records
 * and reports into strings. The writing tests go the other way, from points or text to a file
 * whose bytes are checked or which is read back.
 */
#include "PostProcessing/CLDFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"

namespace {
std::string Fixture(int format)
{
    return std::string(KAVREL_TEST_DATA) + "/cld/three-records-format" + std::to_string(format) +
           ".cld";
}

// A record as text: kind, number, then its words, the two integers of a
// motion record and reals for the rest.
std::string Describe(const CCLDRecordPtr& record)
{
    // The number is the one the record carries, not its place in the list, so a record whose
    // sequence number was overwritten with 0 shows as "8#0".
    std::string text = std::to_string(record.Kind()) + "#" + std::to_string(record.RecordNumber());
    CCLDWordReader reader(record);
    for (std::size_t i = 0; i < record.WordCount(); ++i) {
        // Any other kind has its words read as reals, even where the file holds integers: the
        // motion record whose type is damaged prints its two integer zeros as "0.0 0.0", since
        // zero bits are also the real 0.
        if (record.Kind() == kCLDKindMotion && i < 2) {
            std::int32_t value = 0;
            reader.ReadInt(value);
            text += " " + std::to_string(value);
        } else {
            float value = 0;
            reader.ReadReal(value);
            // Keeps one digit after the point by cutting, not rounding: "250.000000" becomes
            // "250.0".
            text += " " + std::to_string(value).substr(0, std::to_string(value).find('.') + 2);
        }
    }
    return text;
}

// Returns no records when no format is detected, and reading is then not tried. Both pointers may
// be null for callers that don't need them. Reports are collected after reading, with their
// severity in front, so that a warning (2) and an error (3) of the same text differ.
std::vector<std::string> ReadAll(const std::string& path, bool* detected = nullptr,
                                 std::vector<std::string>* reports = nullptr)
{
    CCLDFile file(path);
    const bool found = file.DetectFormat();
    if (detected)
        *detected = found;
    std::vector<std::string> records;
    if (found) {
        file.ReadRecords();
        for (const CCLDRecordPtr& record : file.Records())
            records.push_back(Describe(record));
    }
    if (reports)
        for (const SCLDReport& report : file.Reports())
            reports->push_back(std::to_string(report.severity) + " " + report.text);
    return records;
}

void Put(std::string& bytes, std::size_t at, std::uint32_t word)
{
    // Writes the low byte first whatever the byte order of the machine: 4711 is 0x1267 and goes in
    // as 67 12 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

// Where the parts of the second record lie in the format-1 and -2 fixtures.
constexpr std::size_t kSecond = 26;
// A record here is 4 bytes of count, 2 of field count, the fields of 4 bytes each and a 4-byte
// trailer. The second record has 11 fields: sequence number, type, subtype and 8 words. So its
// trailer starts at 4 + 2 + 44 = 50 and the next record at 54.
constexpr std::size_t kSecondFields = kSecond + 4;
constexpr std::size_t kSecondSequence = kSecond + 6;
constexpr std::size_t kSecondType = kSecond + 10;
constexpr std::size_t kSecondTrailer = kSecond + 50;
constexpr std::size_t kThird = kSecond + 54;

// Expected text of the undamaged fixtures. The cases below reuse single entries for the records
// that damage to another one must leave alone.
const std::vector<std::string> kThreeRecords = {"11#1 250.0", "8#2 0 0 1.0 2.0 3.0 4.0 5.0 6.0",
                                                "18#3"};
}  // namespace

TEST(CCLDFile, ThreeFormatsOfTheSameRecordsAreDetectedAndReadAlike)
{
    // The lengths are given because the strings hold zero bytes, at which a plain conversion would
    // stop. The first record has 4 fields: format 1 counts the whole record, 4 * 4 + 10 = 26
    // (0x1A), and format 2 the field count and fields, 4 * 4 + 2 = 18 (0x12).
    const std::string feedCounts[] = {std::string("\x14\x00\x03\x00", 4),
                                      std::string("\x00\x00\x00\x1A", 4),
                                      std::string("\x12\x00\x00\x00", 4)};
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        const std::string bytes = ReadWholeFile(Fixture(format));
        EXPECT_EQ(bytes.substr(0, 4), std::string(feedCounts[format].data(), 4));
        CCLDFile file(Fixture(format));
        ASSERT_TRUE(file.DetectFormat());
        EXPECT_EQ(file.Format(), format);
        std::vector<std::string> reports;
        EXPECT_EQ(ReadAll(Fixture(format), nullptr, &reports), kThreeRecords);
        EXPECT_TRUE(reports.empty());
    }
    // 250.0 as a VAX real, and no trailer after the feed record.
    EXPECT_EQ(ReadWholeFile(Fixture(0)).substr(18, 6), std::string("\x7A\x44\x00\x00\x30\x00", 6));
}

TEST(CCLDFile, DamagedSecondRecordsEndOrWarn)
{
    // Reports of severity 3 go with the loss of the damaged record and what follows it; the
    // severity 2 warning leaves all three records. In the VAX case byte 19 holds the sign and the
    // upper exponent bits of 250.0, and the lowest exponent bit in byte 18 is already 0, so the
    // value is zero though fraction bits remain.
    struct Case
    {
        const char* name;
        int format;
        // A plain function pointer, so the lambdas of the cases can't capture and work on the
        // bytes and constants alone.
        void (*damage)(std::string&);
        std::vector<std::string> records;
        std::vector<std::string> reports;
    };
    // The number is that of the last record accepted: a second record refused at its header still
    // leaves 1 here.
    const std::string end1 = "3 CLD record 1: Unexpected end of CLD file.";
    const Case cases[] = {
        {"no end record",
         1,
         [](std::string& b) { b.resize(kThird); },
         {kThreeRecords[0], kThreeRecords[1]},
         {"3 CLD record 2: Unexpected end of CLD file."}},
        {"sequence number going back",
         1,
         [](std::string& b) { Put(b, kSecondSequence, 0); },
         {"11#1 250.0", "8#0 0 0 1.0 2.0 3.0 4.0 5.0 6.0", "18#3"},
         {"2 CLD record 1: Invalid sequence number. (sequence number: 0, expected: 1)"}},
        {"type 4711",
         1,
         [](std::string& b) { Put(b, kSecondType, 4711); },
         {kThreeRecords[0]},
         {"3 CLD record 1: Invalid record type. (type: 4711, subtype: 5)", end1}},
        {"negative type",
         1,
         [](std::string& b) { Put(b, kSecondType, static_cast<std::uint32_t>(-7)); },
         {"11#1 250.0", "2#2 0.0 0.0 1.0 2.0 3.0 4.0 5.0 6.0", "18#3"},
         {}},
        {"wrong format-2 trailer",
         2,
         [](std::string& b) { Put(b, kSecondTrailer, 0); },
         {kThreeRecords[0]},
         {"3 CLD record 2: Invalid trailing byte count. (leading byte count: 46, trailing byte "
          "count: 0, number of fields: 8)",
          "3 CLD record 2: Unexpected end of CLD file."}},
        {"header cut by the end",
         1,
         [](std::string& b) { b.resize(kSecond + 10); },
         {kThreeRecords[0]},
         {"3 CLD record 1: Failed to read record header.", end1}},
        {"two fields",
         1,
         [](std::string& b) { b[kSecondFields] = 2; },
         {kThreeRecords[0]},
         {"3 CLD record 1: Invalid number of fields. (2)", end1}},
        {"VAX zero",
         0,
         [](std::string& b) { b[19] = 0; },
         {"11#1 0.0", kThreeRecords[1], kThreeRecords[2]},
         {}},
        {"first header fitting no format", 1, [](std::string& b) { Put(b, 0, 0x1234); }, {}, {}},
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is loaded afresh for each case, so damage doesn't add up from one case to
        // the next.
        std::string bytes = ReadWholeFile(Fixture(c.format));
        c.damage(bytes);
        const std::string path = folder / "damaged.cld";
        WriteWholeFile(path, bytes);
        std::vector<std::string> reports;
        bool detected = false;
        EXPECT_EQ(ReadAll(path, &detected, &reports), c.records);
        // A case without expected records stands for a file whose format isn't detected; a new
        // case that is detected but yields no record would break this line.
        EXPECT_EQ(detected, !c.records.empty());
        EXPECT_EQ(reports, c.reports);
    }
}

TEST(CCLDFile, FieldCountBelowThreeNeverMovesTheCursorBack)
{
    CScratchFolder folder;
    std::string bytes = ReadWholeFile(Fixture(1));
    // Three fields are the least a record can have: sequence number, type and subtype. With 2, the
    // data length would come out as 2 - 3 = -1 words, and a cursor moved by that would step back.
    bytes[kSecondFields] = 2;
    WriteWholeFile(folder / "short.cld", bytes);
    CCLDFile file(folder / "short.cld");
    ASSERT_TRUE(file.DetectFormat());
    EXPECT_TRUE(file.ReadRecord());
    // Taken after the intact first record, so the comparison covers just the refused one.
    const std::uint8_t* before = file.Cursor();
    EXPECT_FALSE(file.ReadRecord());
    EXPECT_GE(file.Cursor(), before);
}

TEST(CCLDFile, LongMotionBlocksGoOnInContinuationsAndReadBackWhole)
{
    CSettingsSandbox settings;
    CScratchFolder folder;
    const std::string path = folder / "long.cld";
    std::vector<Cxyz<double>> ten;
    std::vector<Cxyz<double>> twenty;
    for (int i = 0; i < 20; ++i) {
        if (i < 10)
            ten.push_back({double(i), 0.5, -1});
        twenty.push_back({double(i), 0, 0});
    }
    {
        // The writer lives in a block of its own, so it is closed and gone before the file is
        // read.
        CCLDFile writer;
        ASSERT_TRUE(writer.Open(path));
        EXPECT_TRUE(writer.WriteMotionRecord(5000, 5, 7, 8, ten, {}));
        EXPECT_TRUE(writer.WriteMotionRecord(5000, 5, 0, 0, twenty, {}));
        EXPECT_TRUE(writer.WriteTextRecord("14000 0"));
        EXPECT_TRUE(writer.Close());
    }
    const std::string bytes = ReadWholeFile(path);
    // Field counts of the records in order: 8 + 2 points, then 8 + 8 + 4.
    std::vector<int> fields;
    // Walks the file by the field count of each record; the condition makes sure that the 6 bytes
    // up to the end of that count exist.
    for (std::size_t at = 0; at + 6 <= bytes.size();) {
        // The casts keep bytes from 0x80 up from turning negative before they are joined.
        const int f = static_cast<unsigned char>(bytes[at + 4]) |
                      static_cast<unsigned char>(bytes[at + 5]) << 8;
        // The count stands in the last of its four bytes. With at most 29 fields it is at most 4 *
        // 29 + 10 = 126 and fits there.
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 3]), 4 * f + 10);
        EXPECT_LE(4 * f + 10, 126);
        fields.push_back(f);
        at += 4 + 2 + 4 * f + 4;
    }
    // The first record of a block holds 3 header fields, 2 integers and 8 points: 3 + 2 + 24 = 29.
    // Continuations leave out the integers: 3 + 6 = 9 for two points, 3 + 24 = 27 for eight, 3 +
    // 12 = 15 for four. The text record has just its header, 3.
    EXPECT_EQ(fields, (std::vector<int>{29, 9, 29, 27, 15, 3}));

    CCLDFile reader(path);
    ASSERT_TRUE(reader.DetectFormat());
    reader.ReadRecords();
    ASSERT_EQ(reader.Records().size(), 3u);
    const CCLDRecordPtr& first = reader.Records()[0];
    // The two parts in the file come back as one record: 2 integers and 10 * 3 coordinates, of
    // which the first part holds 2 + 24 = 26 words.
    EXPECT_EQ(first.SpanCount(), 2u);
    EXPECT_EQ(first.WordCount(), 2u + 30u);
    EXPECT_EQ(first.FirstWordCount(), 26);
    const CCLDRecordPtr& second = reader.Records()[1];
    EXPECT_EQ(second.SpanCount(), 3u);
    // Continuations use up sequence numbers: the first block took 1 and 2.
    EXPECT_EQ(second.RecordNumber(), 3);
    CCLDWordReader words(second);
    // The two integers come before the points and must be read off first, or each coordinate would
    // be shifted by two words.
    std::int32_t reserved = 0;
    words.ReadInt(reserved);
    words.ReadInt(reserved);
    // Reads on across the joins after points 8 and 16, where a word lost or a header taken for
    // data would shift x.
    for (int i = 0; i < 20; ++i) {
        float x = -1, y = -1, z = -1;
        ASSERT_TRUE(words.ReadReal(x) && words.ReadReal(y) && words.ReadReal(z));
        EXPECT_EQ(x, float(i));
    }
    std::uint32_t more = 0;
    EXPECT_FALSE(words.ReadWord(more));
    EXPECT_TRUE(reader.Reports().empty());
}

TEST(CCLDFile, TextRecordsLongerThanARecordHoldsAreRefused)
{
    CSettingsSandbox settings;
    CScratchFolder folder;
    CCLDFile writer;
    ASSERT_TRUE(writer.Open(folder / "text.cld"));
    // Type, subtype and 26 words make 28 fields, and the sequence number the writer adds makes 29;
    // one more word below gives 30.
    std::string words = "2000 1";
    for (int i = 0; i < 26; ++i)
        words += " 1";
    EXPECT_TRUE(writer.WriteTextRecord(words));  // 29 fields
    EXPECT_EQ(FailureText([&] { writer.WriteTextRecord(words + " 1"); }),
              "A CL data record cannot hold more than 29 fields.");
}
