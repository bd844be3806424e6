/*
 * Checks the STL reader and writer in both forms, binary and ASCII, against bytes built in memory,
 * files the writer makes and test meshes from disk. LoadStl is the common path: the shared loader
 * writes the bytes to a scratch file, asks the binary test and then the ASCII test, loads, and
 * copies the properties out while the file object lives. The tests then compare meshes, properties
 * and lines of the captured log. Two progress records cancel a load so that the clean-up after an
 * exception can be checked, and several tests compare the floating point trap mask before and
 * after.
 */
#include "MeshFiles/STLFile.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "MeshFileTestSupport.h"
#include "Support/FloatingPointTraps.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestMeshes.h"
#include "Support/TestMeshes.h"

namespace {
const SStlFacet kUnitFacet{{0, 0, 0, 1, 0, 0, 0, 1, 0}, 0};

// The corners are (shift, 0, 0), (shift + 1, 0, 0) and (shift, 1, 0), so shifts 2 apart give
// triangles that share no corner. In xyz, index 4 is the second corner's Y and index 7 the
// third's, which the tests with bad numbers rely on.
SStlFacet Facet(float shift, std::uint16_t attribute)
{
    return {{shift, 0, 0, shift + 1, 0, 0, shift, 1, 0}, attribute};
}

struct SLoaded : SMeshLoad
{
    std::int32_t kind = 0;
    CString headerText;
    std::int32_t triangleCount = -1;
    std::vector<STLFileProperties::SRow> rows;
};

// The two tests are joined by ||, so the ASCII test runs only where the binary one says no, and a
// file that passes as binary is not tried as ASCII even if its header begins with "solid". The
// callback fills the derived members during the call, and the assignment to the base part leaves
// them alone.
SLoaded LoadStl(const std::string& bytes, LiveWorkUnit* workUnit = nullptr)
{
    SLoaded result;
    static_cast<SMeshLoad&>(result) = LoadMeshBytes<CSTLFile>(
        bytes, [](CSTLFile& file) { return file.IsBinarySTL() || file.IsAsciiSTL(); },
        [&](CSTLFile& file) {
            result.kind = file.Properties()->kind;
            result.headerText = file.Properties()->headerText;
            result.triangleCount = file.Properties()->triangleCount;
            result.rows = file.Properties()->HeaderRows();
        },
        workUnit);
    return result;
}

// The reader's last error or warning line of the log, or "".
std::string LastComplaint(const std::vector<std::string>& log)
{
    std::string last;
    for (const std::string& line : log)
        if (line.rfind("error:", 0) == 0 || line.rfind("warning:", 0) == 0)
            last = line;
    return last;
}

// A progress record that cancels the run at its first progress point.
class CCancellingRecord : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t) override {}
    // False makes the load end by throwing CPlanTerminationException.
    bool WaitWhileSuspendedAndGoOn() override { return false; }
};

// A progress record that cancels the run once it has come to a percentage.
class CCancellingAtRecord : public IProgressRecord
{
public:
    explicit CCancellingAtRecord(std::int32_t percent) : m_percent(percent) {}
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { m_reached = percent; }
    // Goes on while the last published percentage is below the limit: with 97, a published 96 goes
    // on and 97 or more stops. Only PublishPercent moves m_reached.
    bool WaitWhileSuspendedAndGoOn() override { return m_reached < m_percent; }
    std::int32_t Reached() const { return m_reached; }

private:
    std::int32_t m_percent;
    std::int32_t m_reached = 0;
};
}  // namespace

TEST(CSTLFile, WrittenTriangleReadsBackAsOneStereoLithographyMesh)
{
    CScratchFolder folder;
    const std::string path = folder / "one.stl";
    {
        CSTLFile file(path, CSTLFile::SForWriting{});
        const Cxyz<float> points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        file.WriteBinary(points, 3);
        file.FinishWriting();
    }
    const std::string bytes = ReadWholeFile(path);
    // The layout the offsets below rest on: 80 header bytes, 4 for the count and 50 for the one
    // facet, whose normal comes first at byte 84.
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(bytes.substr(0, 34), std::string("Binary STL file written by Kavrel\0", 34));
    EXPECT_EQ(bytes.substr(80, 4), Bytes(std::uint32_t{1}));
    // The writer is given corners only, so it works out the normal itself: (1, 0, 0) cross (0, 1,
    // 0) is (0, 0, 1).
    EXPECT_EQ(bytes.substr(84, 12), Bytes(0.0f) + Bytes(0.0f) + Bytes(1.0f));

    const SLoaded loaded = LoadStl(bytes);
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.meshes.size(), 1u);
    EXPECT_EQ(loaded.meshes[0].type, kTypeTessStereoLithographySurface);
    EXPECT_EQ(loaded.meshes[0].name, "Stereo Lithography");
    EXPECT_EQ(loaded.meshes[0].triangles, 1u);
    EXPECT_FALSE(loaded.meshes[0].colour.has_value());
    EXPECT_EQ(loaded.kind, STLFileProperties::kKindBinary);
    EXPECT_EQ(loaded.headerText, "Binary STL file written by Kavrel");
    EXPECT_EQ(loaded.triangleCount, 1);
}

TEST(CSTLFile, NormalIsWidenedBeforeTheDifferences)
{
    // Far from the origin, float differences of the corners lose the small
    // offsets; widened first, the normal of this sliver is exact.
    CScratchFolder folder;
    const std::string path = folder / "far.stl";
    {
        CSTLFile file(path, CSTLFile::SForWriting{});
        // Near 1e6 a float moves in steps of 0.0625, so the first three corners differ by a single
        // step, and their edges cross to 0.0625 * 0.0625 in Z alone, which scales to 1. The last
        // three lie on one line and make the facet without area, whose record starts at 84 + 50 =
        // 134.
        const Cxyz<float> points[] = {{1e6f, 0, 0},       {1e6f + 0.0625f, 0, 0},
                                      {1e6f, 0.0625f, 0}, {0, 0, 0},
                                      {1, 0, 0},          {2, 0, 0}};
        file.WriteBinary(points, 6);
        file.FinishWriting();
    }
    const std::string bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 184u);
    EXPECT_EQ(bytes.substr(84, 12), Bytes(0.0f) + Bytes(0.0f) + Bytes(1.0f));
    // A facet without area gets the zero normal.
    EXPECT_EQ(bytes.substr(134, 12), std::string(12, '\0'));
}

// Facets are gathered by attribute word, and the meshes come in rising order of the word, not in
// file order: 0, 5, 3, 0x8000, 5 gives 0, 3, 5, 32768. The two facets of word 5 end up in one mesh
// though others stand between them.
TEST(CSTLFile, AttributeWordsGroupFacetsIntoColouredMeshes)
{
    const SLoaded loaded = LoadStl(BinaryStl(
        "groups", {Facet(0, 0), Facet(2, 5), Facet(4, 3), Facet(6, 0x8000), Facet(8, 5)}));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.meshes.size(), 4u);
    struct Expected
    {
        const char* name;
        std::size_t triangles;
        std::optional<std::uint32_t> colour;
    };
    // The word 0 gets neither a number in the name nor a colour. For 3 and 5 the colour is the
    // word times eight under a top byte of FF: 3 gives 0x18 and 5 gives 0x28.
    const Expected expected[] = {
        {"Stereo Lithography", 1, std::nullopt},
        {"Stereo Lithography 3", 1, 0xFF000018u},
        {"Stereo Lithography 5", 2, 0xFF000028u},
        // Bit 15 carries no colour: its own group, black and opaque.
        {"Stereo Lithography 32768", 1, 0xFF000000u},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(loaded.meshes[i].type, kTypeTessStereoLithographySurface);
        EXPECT_EQ(loaded.meshes[i].name, expected[i].name);
        EXPECT_EQ(loaded.meshes[i].triangles, expected[i].triangles);
        ASSERT_EQ(loaded.meshes[i].colour.has_value(), expected[i].colour.has_value());
        if (expected[i].colour) {
            // The summary holds the number signed, and with FF in the top byte it is negative, so
            // it is compared as unsigned.
            EXPECT_EQ(static_cast<std::uint32_t>(*loaded.meshes[i].colour), *expected[i].colour);
        }
    }
}

TEST(CSTLFile, RealExportLoadsAsOneColouredMesh)
{
    std::filesystem::path path;
    ASSERT_TEST_MESH(path, "bench/mount_rush.stl");
    const SLoaded loaded = LoadStl(ReadWholeFile(path));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.meshes.size(), 1u);
    EXPECT_EQ(loaded.meshes[0].name, "Stereo Lithography 8224");
    EXPECT_EQ(loaded.triangleCount, 15592);
    const std::string prefix = "Degenerate triangles: 0  Duplicate triangles: 407  Exceptional "
                               "triangles: ";
    // -1 means that no line matched, which the ASSERT_GE below turns into a failure; 0 is a valid
    // count.
    int exceptional = -1;
    for (const std::string& line : loaded.log) {
        const std::size_t at = line.find(prefix);
        if (at == std::string::npos)
            continue;
        const std::string rest = line.substr(at + prefix.size());
        exceptional = std::stoi(rest);
        EXPECT_NE(rest.find(" out of nTriangles: 15592"), std::string::npos) << line;
    }
    ASSERT_GE(exceptional, 0) << "no statistics line with 0 degenerate and 407 duplicates";
    // Each exceptional triangle brings three vertices of its own on top of the 7720 others, so the
    // expected total follows the count in the log instead of being fixed.
    EXPECT_EQ(loaded.meshes[0].vertices.size(), 7720u + 3u * static_cast<std::size_t>(exceptional));
}

TEST(CSTLFile, OneWordOverSeveralChunksGivesTheMeshesOfItsCornerList)
{
    // Two chunks, the second short; a strip of quads with a repeated facet
    // now and then, so that merging and duplicates have work in both.
    const std::size_t count = kMeshChunkCorners / 3 + 88000;
    std::vector<SStlFacet> facets;
    std::vector<MeshCorner> corners;
    // The grid is 700 quads wide: quad 701 lies at x = 1, y = 1. The two triangles of a quad share
    // the corners (x, y, z) and (x + 1, y + 1, z), which gives the merging its matches.
    for (std::size_t i = 0; facets.size() < count; ++i) {
        const float x = static_cast<float>(i % 700), y = static_cast<float>(i / 700);
        const float z = static_cast<float>((i * 7) % 5) * 0.5f;
        facets.push_back({{x, y, z, x + 1, y, z, x + 1, y + 1, z}, 9});
        if (i % 97 == 0)
            facets.push_back(facets.back());
        facets.push_back({{x, y, z, x + 1, y + 1, z, x, y + 1, 0}, 9});
    }
    // A round adds two or three facets, so the loop can end one or two past count; the cut makes
    // the number exact.
    facets.resize(count);
    // Corner k of facet i gets the number 3 * i + k, its place in the file: the second corner of
    // the third facet is 3 * 2 + 1 = 7.
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            corners.push_back({facets[i].xyz[3 * k], facets[i].xyz[3 * k + 1],
                               facets[i].xyz[3 * k + 2], static_cast<std::int32_t>(3 * i + k)});
    const std::string bytes = BinaryStl("chunks", facets);
    const SLoaded loaded = LoadStl(bytes);
    ASSERT_TRUE(loaded.loaded);

    CEntityDatabase database;
    EntityList keys(false);
    // The reference is made straight from one whole corner list, in a database of its own, with
    // the name and colour of word 9. The reader must come to the same vertices in the same order
    // and the same index words, so a change in how either side merges or splits shows here.
    CreateMeshEntities(database, keys, kTypeTessStereoLithographySurface, corners,
                       "Stereo Lithography 9", true, STLGroupColor(9));
    const std::vector<SMeshSummary> expected = Summaries(database, keys);
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(loaded.meshes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.meshes[i].name, expected[i].name);
        EXPECT_EQ(loaded.meshes[i].colour, expected[i].colour);
        EXPECT_EQ(loaded.meshes[i].vertices, expected[i].vertices);
        EXPECT_EQ(loaded.meshes[i].indexWords, expected[i].indexWords);
    }

    // A cancel after the first mesh is made takes it away again.
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    WriteWholeFile(folder / "chunks.stl", bytes);
    CSTLFile file(folder / "chunks.stl");
    CCancellingAtRecord record(97);
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit unit(&record, &timing);
    EntityList made(false);
    // The exception leaves Load, so the clean-up is judged by what stands in the database
    // afterwards. The published percentage may jump past 97, hence the check for at least and not
    // for equal.
    EXPECT_THROW(file.Load(logged.database, made, &unit), CPlanTerminationException);
    EXPECT_GE(record.Reached(), 97);
    EXPECT_TRUE(NoMeshesLeft(logged.database));
}

TEST(CSTLFile, BinaryTestBySizeHeaderAndColourTag)
{
    const auto facets = [](std::size_t n) { return std::vector<SStlFacet>(n, kUnitFacet); };
    // The tag and its four bytes take 10 bytes, so 70 is the last place in the 80-byte header
    // where they fit. There the header text becomes the colour alone, without the letters before
    // it: 0x10 0x20 0x30 0xFF reads as 16, 32, 48, 255.
    std::string tagAt70(70, 'h');
    tagAt70 += "COLOR=";
    tagAt70 += std::string("\x10\x20\x30\xFF", 4);
    // One byte later there is room for just three bytes of colour, so the tag does not count as
    // one and the header is kept as plain text.
    std::string tagAt71(71, 'h');
    tagAt71 += "COLOR=abc";
    const std::string controlHeader = std::string("abc\x01", 4) + std::string(76, 'x');
    struct Case
    {
        const char* name;
        std::string bytes;
        bool binary;
        const char* headerText;  // null: not checked
    };
    std::vector<Case> cases;
    // One facet makes 134 bytes, and up to 13 spare bytes are taken; without facets it is 84 and
    // 8. Both limits fit a slack of one tenth of the counted size, 13.4 and 8.4 rounded down.
    for (std::size_t size = 134; size <= 148; ++size) {
        std::string bytes = BinaryStl("one", facets(1));
        bytes.resize(size, ' ');
        cases.push_back({"n = 1", bytes, size <= 147, "one"});
    }
    for (std::size_t size = 84; size <= 93; ++size) {
        std::string bytes = BinaryStl("none", {});
        bytes.resize(size, ' ');
        cases.push_back({"n = 0", bytes, size <= 92, "none"});
    }
    cases.push_back(
        {"tag at 70", BinaryStl(tagAt70, facets(1)), true, "COLOR=R:16 G:32 B:48 A:255"});
    // The case keeps a bare pointer into tagAt71, so that string must stay alive and unchanged
    // until the loop has read it.
    cases.push_back({"tag at 71", BinaryStl(tagAt71, facets(1)), true, tagAt71.c_str()});
    cases.push_back({"control character", BinaryStl(controlHeader, facets(1)), false, nullptr});
    cases.push_back(
        {"solid with a binary size", BinaryStl("solid part", facets(2)), true, "solid part"});
    // 1000 facets would need 84 + 50000 bytes and the file has 134.
    cases.push_back({"count beyond the file", BinaryStl("many", facets(1), 1000), false, nullptr});
    cases.push_back({"shorter than a header", "solid", false, nullptr});
    CScratchFolder folder;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.bytes.size()) + " bytes");
        const std::string path = folder / ("case" + std::to_string(i) + ".stl");
        WriteWholeFile(path, c.bytes);
        CSTLFile file(path);
        file.SetCollectErrors(false);
        EXPECT_EQ(file.IsBinarySTL(), c.binary);
        // The kind is set by the test itself, as no Load has run here.
        EXPECT_EQ(file.Properties()->kind,
                  c.binary ? STLFileProperties::kKindBinary : STLFileProperties::kKindNone);
        if (c.headerText) {
            EXPECT_EQ(file.Properties()->headerText, c.headerText);
        }
        // A file refused as binary must not slip through as ASCII either, not even the bare word
        // "solid".
        if (!c.binary) {
            EXPECT_FALSE(file.IsAsciiSTL());
        }
    }
}

// The slack a binary file is taken with once hid whole triangles that a
// count written short left out; bytes past the count that hold no whole
// triangle are padding, and say nothing.
TEST(CSTLFile, TrianglesPastTheCountAreToldAsNotRead)
{
    const std::vector<SStlFacet> facets(20, kUnitFacet);
    struct SCase
    {
        std::uint32_t count;
        std::size_t padding;  // bytes after the facets
        const char* told;     // the warning's words from "holds"; null: none
    };
    // The room for more triangles is the spare bytes divided by 50, rounded down: 14 gives 0 and
    // no warning, 60 gives 1, 100 gives 2. The spare bytes stay within what the binary test takes,
    // so every case loads, with the count its header gives.
    const SCase cases[] = {
        {20, 0, nullptr},
        {20, 14, nullptr},
        {19, 0,
         "holds 50 bytes past the triangles its header counts (19), room for more whole "
         "triangles (1), and they are not read. Where the mesh lacks triangles, write it again, "
         "or correct the count in bytes 81 to 84 to 20."},
        {19, 10,
         "holds 60 bytes past the triangles its header counts (19), room for more whole "
         "triangles (1)"},
        {19, 50,
         "holds 100 bytes past the triangles its header counts (19), room for more whole "
         "triangles (2)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " counted, padding " + std::to_string(c.padding));
        std::string bytes = BinaryStl("short count", facets, c.count);
        bytes.append(c.padding, '\0');
        const SLoaded loaded = LoadStl(bytes);
        EXPECT_TRUE(loaded.loaded);
        EXPECT_EQ(loaded.triangleCount, static_cast<std::int32_t>(c.count));
        std::string warnings;
        for (const std::string& line : loaded.log)
            if (line.rfind("warning: ", 0) == 0)
                warnings += line;
        if (!c.told) {
            EXPECT_EQ(warnings, "");
            continue;
        }
        EXPECT_NE(warnings.find("warning: The binary STL file \""), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.told), std::string::npos) << warnings;
    }
}

TEST(CSTLFile, EmptyBinaryFilesLoadWithoutAnEntity)
{
    // These are sizes the binary test takes for a count of 0, here padded with zero bytes. Such a
    // file is a success without a mesh, not a failure.
    for (std::size_t size = 84; size <= 92; ++size) {
        SCOPED_TRACE(size);
        std::string bytes = BinaryStl("none", {});
        bytes.resize(size, '\0');
        const SLoaded loaded = LoadStl(bytes);
        EXPECT_TRUE(loaded.loaded);
        EXPECT_TRUE(loaded.meshes.empty());
        EXPECT_EQ(loaded.triangleCount, 0);
    }
}

TEST(CSTLFile, NonFiniteVertexFailsAndLeavesTheTrapsAsTheyWere)
{
    // A signalling NaN raises the invalid exception when it is used in arithmetic, which a quiet
    // one mostly does not, so both kinds are tried beside the infinities.
    const float values[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::signaling_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (const float bad : values) {
        SCOPED_TRACE(bad);
        SStlFacet facet = Facet(0, 0);
        facet.xyz[7] = bad;
        const CFloatingPointTraps traps;
        // fegetexcept, a glibc call, gives the set of exceptions that trap. It is read after traps
        // is built, so an equal value after the load means that the reader has undone any change
        // of its own.
        const int before = fegetexcept();
        const SLoaded loaded = LoadStl(BinaryStl("bad", {Facet(2, 0), facet}));
        EXPECT_EQ(fegetexcept(), before);
        EXPECT_FALSE(loaded.loaded);
        EXPECT_TRUE(loaded.meshes.empty());
        // The line wanted is the one before the last, since a line that names the triangle follows
        // it. With fewer than two lines the unsigned index would wrap.
        ASSERT_GE(loaded.log.size(), 2u);
        EXPECT_EQ(loaded.log[loaded.log.size() - 2], "error: Bad STL binary file: a triangle holds "
                                                     "a coordinate that is not a finite number.\n");
    }
}

// A binary file cut short whose facet holds a signalling NaN is no binary
// file cut short, and testing it raises no trap: the trap thrown from a
// test of it once left the header's text behind.
TEST(CSTLFile, CutShortTestOfASignallingNaNRaisesNoTrap)
{
    SStlFacet facet = Facet(0, 0);
    facet.xyz[4] = std::numeric_limits<float>::signaling_NaN();
    std::string bytes = BinaryStl("short", {facet, Facet(2, 0)});
    // The header still counts 2 facets while 134 of the 184 bytes remain, with the first record
    // and its NaN whole.
    bytes.resize(bytes.size() - 50);
    const CFloatingPointTraps traps;
    const int before = fegetexcept();
    // Starts as true, so that the check below would fail if the callback had not run.
    bool cutShort = true;
    LoadMeshBytes<CSTLFile>(
        bytes,
        [&](CSTLFile& file) {
            cutShort = file.IsMiscountedBinarySTL();
            return false;
        },
        [](CSTLFile&) {});
    EXPECT_FALSE(cutShort);
    EXPECT_EQ(fegetexcept(), before);
}

// The binary reader's own line names no triangle; the next one names the
// triangle from 1, where its record starts, the vertex and the file.
TEST(CSTLFile, NonFiniteVertexIsToldByItsTriangleAndFile)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase
    {
        std::size_t facet;
        int coordinate;
        float bad;
        const char* told;
    };
    // The texts follow from the indices: record n starts at 84 + 50 * (n - 1), and coordinate 7
    // belongs to vertex 7 / 3 + 1 = 3, where 7 % 3 = 1 is its Y. Facet(2, 0) has that vertex at 2
    // 1 0, so the message shows 2 -inf 0.
    const SCase cases[] = {
        {0, 0, nan,
         "Triangle 1 of the 3 in \"*\" (its record starts at byte 84) has vertex 1 at "
         "X Y Z = nan 0 0: a nan or an inf is no coordinate."},
        {1, 7, -inf,
         "Triangle 2 of the 3 in \"*\" (its record starts at byte 134) has vertex 3 "
         "at X Y Z = 2 -inf 0: a nan or an inf is no coordinate."},
        {2, 5, inf,
         "Triangle 3 of the 3 in \"*\" (its record starts at byte 184) has vertex 2 at "
         "X Y Z = 5 0 inf: a nan or an inf is no coordinate."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.told);
        std::vector<SStlFacet> facets = {Facet(0, 0), Facet(2, 0), Facet(4, 0)};
        facets[c.facet].xyz[c.coordinate] = c.bad;
        const SLoaded loaded = LoadStl(BinaryStl("bad", facets));
        EXPECT_FALSE(loaded.loaded);
        ASSERT_FALSE(loaded.log.empty());
        // The file is the test's scratch copy, named "mesh".
        std::string told = loaded.log.back();
        const std::size_t open = told.find('"');
        const std::size_t close = told.find("/mesh\"", open);
        ASSERT_NE(close, std::string::npos) << told;
        // close is the slash, so close + 5 is the closing quote, and everything between the quotes
        // is replaced. Without an opening quote the search from npos finds nothing, and the
        // assertion above ends the test first.
        told.replace(open + 1, close + 5 - open - 1, "*");
        EXPECT_EQ(told, "error: " + std::string(c.told) +
                            " Correct that triangle, or write the mesh again.\n");
    }
}

TEST(CSTLFile, CancelInTheFirstPassLeavesTheTrapsAsTheyWere)
{
    CCancellingRecord record;
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit unit(&record, &timing);
    const CFloatingPointTraps traps;
    const int before = fegetexcept();
    // The exception passes out through LoadStl, so the trap mask has to be put back as the stack
    // unwinds and not just at the normal end of a load.
    EXPECT_THROW(LoadStl(BinaryStl("cancel", {Facet(0, 0), Facet(2, 0)}), &unit),
                 CPlanTerminationException);
    EXPECT_EQ(fegetexcept(), before);
}

TEST(CSTLFile, AsciiSolids)
{
    const std::string facet = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                              "  vertex 0 1 0\n endloop\nendfacet\n";
    struct Case
    {
        const char* name;
        std::string text;
        bool ascii;  // the test
        bool loads;
        std::int32_t triangles;
        const char* headerText;
        const char* lastLog;  // null: nothing logged by the reader
    };
    const Case cases[] = {
        {"plain", "solid part\n" + facet + "endsolid part\n", true, true, 1, "part", nullptr},
        {"keywords in any case",
         "SOLID Part\nFacet NORMAL 0 0 1\nOuter Loop\nVERTEX 0 0 0\nVertex 1 0 0\nvertex 0 1 "
         "0\nENDLOOP\nEndFacet\nEndSolid\n",
         true, true, 1, "Part", nullptr},
        {"no normal, closing words apart",
         "solid a\nfacet outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 end loop end facet\n"
         "end solid\n",
         true, true, 1, "a", nullptr},
        {"CR LF",
         "solid crlf\r\nfacet normal 0 0 1\r\nouter loop\r\nvertex 0 0 0\r\nvertex 1 0 "
         "0\r\nvertex 0 1 0\r\nendloop\r\nendfacet\r\nendsolid crlf\r\n",
         true, true, 1, "crlf", nullptr},
        {"two-word name", "solid my part  \n" + facet + facet + "endsolid\n", true, true, 2,
         "mypart", nullptr},
        {"TAB after solid", "solid\tpart\n" + facet + "endsolid\n", false, false, -1, "", nullptr},
        {"no facets", "solid empty\nendsolid empty\n", false, false, -1, "", nullptr},
        {"broken body",
         "solid broken\n" + facet +
             "facet normal 0 0 1\nouter loop\nvertex 0 0\n"
             "endloop\nendfacet\nendsolid\n",
         true, false, -1, "broken",
         "error: Bad STL ASCII file: line 12, \"endloop\", is not the next line of a facet. "
         "Each facet is \"facet normal X Y Z\", \"outer loop\", three lines \"vertex X Y Z\" of "
         "numbers, \"endloop\" and \"endfacet\", and the solid ends with \"endsolid\".\n"},
        // A vertex's number that is none (a nan, past a float) is told as
        // that, on its line.
        {"nan in a vertex",
         "solid n\n" + facet +
             "facet normal 0 0 1\nouter loop\nvertex 0 0 nan\n"
             "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n",
         true, false, -1, "n",
         "error: Bad STL ASCII file: line 11, \"vertex 0 0 nan\", does not give its vertex three "
         "finite numbers X Y Z that a float holds: one is a nan, an inf, a word, or past 3.4e38 "
         "either way. Correct that vertex, or write the mesh again.\n"},
        {"number past a float in a vertex",
         "solid n\n" + facet +
             "facet normal 0 0 1\nouter loop\nVERTEX 0 1e39 0\n"
             "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n",
         true, false, -1, "n",
         "error: Bad STL ASCII file: line 11, \"VERTEX 0 1e39 0\", does not give its vertex "
         "three finite numbers X Y Z that a float holds: one is a nan, an inf, a word, or past "
         "3.4e38 either way. Correct that vertex, or write the mesh again.\n"},
        {"second solid",
         "solid first\n" + facet + "endsolid first\nsolid second\n" + facet + "endsolid second\n",
         true, true, 1, "first",
         "warning: The STL ASCII file holds more than one solid. Only the first has been read.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The two tests are asked apart here, since LoadStl joins them into one answer.
            CScratchFolder folder;
            WriteWholeFile(folder / "a.stl", c.text);
            CSTLFile file(folder / "a.stl");
            file.SetCollectErrors(false);
            EXPECT_FALSE(file.IsBinarySTL());
            EXPECT_EQ(file.IsAsciiSTL(), c.ascii);
        }
        const SLoaded loaded = LoadStl(c.text);
        EXPECT_EQ(loaded.loaded, c.loads);
        ASSERT_EQ(loaded.meshes.size(), c.loads ? 1u : 0u);
        if (c.loads) {
            EXPECT_EQ(loaded.meshes[0].name, "Stereo Lithography");
            // Each case that loads holds one triangle or the same one twice, and a repeated facet
            // is dropped, so the mesh has 1 triangle even where the properties count 2.
            EXPECT_EQ(loaded.meshes[0].triangles, static_cast<std::size_t>(c.triangles > 0));
            EXPECT_EQ(loaded.kind, STLFileProperties::kKindAscii);
        }
        EXPECT_EQ(loaded.triangleCount, c.triangles);
        if (c.ascii) {
            EXPECT_EQ(loaded.headerText, c.headerText);
        }
        EXPECT_EQ(LastComplaint(loaded.log), c.lastLog ? c.lastLog : "");
    }
}

// The broken files of the test-mesh package, as users' exports come: each
// read ends in the facets it could take or in the reader's own message,
// never in a crash, and a failed read leaves no mesh. A file that neither
// form's test takes is left, unread and untold, to the loader's other steps.
TEST(CSTLFile, BrokenFilesOfTheTestMeshesEndInTheReadersMessage)
{
    // Each complaint names the line the reading stopped on, as the user
    // finds it in the file.
    const auto badAt = [](const std::string& line) {
        return "error: Bad STL ASCII file: line " + line +
               ", is not the next line of a facet. Each facet is \"facet normal X Y Z\", \"outer "
               "loop\", three lines \"vertex X Y Z\" of numbers, \"endloop\" and \"endfacet\", "
               "and the solid ends with \"endsolid\".\n";
    };
    struct Case
    {
        const char* file;
        bool taken;  // by either form's test
        bool loads;
        std::int32_t triangles;  // as the properties give them, -1 for none
        std::string lastLog;     // empty: nothing logged by the reader
    };
    // Normals that are wrong but finite do not stop a load, while one that is no number ends the
    // read at its line. A binary file whose count asks for more bytes than it has is taken by
    // neither test, and the reader logs no complaint.
    const Case cases[] = {
        {"misc/faceless.ascii.stl", false, false, -1, ""},
        {"broken/empty.stl", false, false, -1, ""},
        // Fewer facets than the count says, and too few bytes for them.
        {"broken/incorrectFaceCounter.bin.stl", false, false, -1, ""},
        {"broken/missingEndsolid.ascii.stl", true, false, -1,
         "error: Bad STL ASCII file: it ends at line 30 inside its solid, with no \"endsolid\": "
         "it is cut short. Write the mesh again.\n"},
        {"broken/notANumberNormal.ascii.stl", true, false, -1,
         badAt("9, \"facet normal NaN NaN NaN\"")},
        {"broken/missingNormal.ascii.stl", true, false, -1, badAt("24, \"outer loop\"")},
        {"broken/twoVertices.ascii.stl", true, false, -1, badAt("6, \"endloop\"")},
        {"broken/fourVertices.ascii.stl", true, false, -1, badAt("7, \"vertex 0 0 0\"")},
        {"broken/quad.ascii.stl", true, false, -1, badAt("7, \"vertex 1 0 0\"")},
        // Faults of the model rather than of the file: what it holds loads.
        {"broken/missingFace.ascii.stl", true, true, 3, ""},
        {"broken/singleFace.ascii.stl", true, true, 1, ""},
        {"broken/wrongNormal.ascii.stl", true, true, 4, ""},
        {"broken/wrongNormals.ascii.stl", true, true, 4, ""},
        {"broken/solidNameMismatch.ascii.stl", true, true, 4, ""},
        // A binary file whose header begins "solid": its size says binary.
        {"broken/wrongHeader.bin.stl", true, true, 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::path path;
        ASSERT_TEST_MESH(path, c.file);
        const SLoaded loaded = LoadStl(ReadWholeFile(path));
        EXPECT_EQ(loaded.test, c.taken);
        EXPECT_EQ(loaded.loaded, c.loads);
        EXPECT_EQ(loaded.triangleCount, c.triangles);
        EXPECT_EQ(LastComplaint(loaded.log), c.lastLog);
        // This works both ways: a failed load must have taken away the meshes it made, and a
        // successful one must have a mesh standing among the first 255 keys.
        EXPECT_EQ(loaded.nothingLeft, !c.loads);
    }
}

TEST(STLFileProperties, HeaderPageRows)
{
    // The tag may also stand at the very start of the header; its four bytes are shown as decimal
    // numbers, and the zero padding behind them adds nothing to the text.
    const SLoaded loaded = LoadStl(BinaryStl("COLOR=\x01\x02\x03\x04", {kUnitFacet}));
    const std::vector<STLFileProperties::SRow> rows = loaded.rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], STLFileProperties::SRow("Header Text", "COLOR=R:1 G:2 B:3 A:4"));
    EXPECT_EQ(rows[1], STLFileProperties::SRow("Number of Triangles", "1"));
    EXPECT_EQ(STLFileProperties::Caption(), "STL File Properties");
}
