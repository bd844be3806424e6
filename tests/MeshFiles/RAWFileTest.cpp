/*
 * Checks the RAW reader and writers by passing text through a scratch file and comparing what
 * comes out: meshes in a database, error lines and header rows. LoadRaw hands the text to the
 * shared loader, which writes it to disk, runs the format test, loads the file and lets a callback
 * read its properties. Tables of cases cover broken and oddly laid out blocks, and the line where
 * the test stops. The tests that write a file let go of the writing object before the bytes are
 * read back.
 */
#include "MeshFiles/RAWFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "Machining/BoxSet/MeshExportVisitors.h"
#include "MeshFileTestSupport.h"
#include "Support/ScratchFolder.h"

namespace {
struct SLoaded : SMeshLoad
{
    std::vector<RAWFileProperties::SRow> rows;
};

SLoaded LoadRaw(const std::string& text)
{
    SLoaded result;
    // The assignment fills the base part alone, so the rows that the callback has stored in result
    // during the call stay.
    static_cast<SMeshLoad&>(result) = LoadMeshBytes<CRAWFile>(
        text, [](CRAWFile& file) { return file.IsRAWFile(); },
        [&](CRAWFile& file) { result.rows = file.Properties()->HeaderRows(); });
    return result;
}

// The errors with the scratch path of the file read as "mesh".
std::vector<std::string> WithoutFolder(const std::vector<std::string>& errors)
{
    std::vector<std::string> lines;
    // The pattern takes a whole quoted text that ends in /mesh, so "/tmp/x/mesh" becomes "mesh",
    // while a quoted block name such as "seven" stays as it is.
    for (const std::string& line : errors)
        lines.push_back(std::regex_replace(line, std::regex("\"[^\"]*/mesh\""), "\"mesh\""));
    return lines;
}

// Sorting all coordinates into one list makes the comparison independent of the order in which the
// loader keeps its vertices. It also checks their number: three corners must give nine values, so
// a lost or doubled vertex shows.
std::vector<float> Coordinates(const std::vector<Cxyz<float>>& vertices)
{
    std::vector<float> values;
    for (const Cxyz<float>& v : vertices)
        values.insert(values.end(), {v.x, v.y, v.z});
    std::sort(values.begin(), values.end());
    return values;
}
}  // namespace

TEST(CRAWFile, WrittenSurfacesReadBackBitEqual)
{
    CScratchFolder folder;
    const std::string path = folder / "two.raw";
    // Values such as 0.1f have no short exact decimal form, so a writer that printed too few
    // digits would read back as other floats.
    const Cxyz<float> a{0.1f, -3.25f, 123.456f}, b{1e-3f, 7.0f, -0.3f}, c{-1234.5678f, 2.5e4f, 0};
    const Cxyz<float> d{9.87654f, 0.5f, -1e-2f};
    {
        CRAWTriangleWriter writer(path);
        writer.SetName("Front face");
        writer.AddTriangle(a, b, c);
        writer.WriteTriangles();
        // A line feed in a name would start a block of its own.
        writer.SetName("Back\nface");
        writer.AddTriangle(d, c, b);
        writer.WriteTriangles();
    }
    const SLoaded loaded = LoadRaw(ReadWholeFile(path));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.meshes.size(), 2u);
    EXPECT_EQ(loaded.meshes[0].type, kTypeTessRawSurface);
    EXPECT_EQ(loaded.meshes[0].name, "Front face");
    EXPECT_EQ(loaded.meshes[1].name, "Back face");
    EXPECT_EQ(Coordinates(loaded.meshes[0].vertices), Coordinates({a, b, c}));
    EXPECT_EQ(Coordinates(loaded.meshes[1].vertices), Coordinates({d, c, b}));
}

TEST(CRAWFile, NamesAreLatinOneOnDiskAndUtf8InMemory)
{
    CScratchFolder folder;
    const std::string path = folder / "named.raw";
    {
        CRAWFile file(path, CRAWFile::SForWriting{});
        // The two bytes C3 A9 become the one Latin-1 byte E9. The euro sign, E2 82 AC, has no
        // place in Latin-1 and is written as a question mark, which reads back as just that, so
        // such a name does not survive the round trip.
        file.WriteNameLine("Caf\xC3\xA9 \xE2\x82\xAC");
        file.WriteText("0 0 0 1 0 0 0 1 0\n");
        file.FinishWriting();
    }
    EXPECT_EQ(ReadWholeFile(path), "Caf\xE9 ?\n0 0 0 1 0 0 0 1 0\n");
    const SLoaded loaded = LoadRaw(ReadWholeFile(path));
    ASSERT_EQ(loaded.meshes.size(), 1u);
    EXPECT_EQ(loaded.meshes[0].name, "Caf\xC3\xA9 ?");
}

TEST(CRAWFile, BlocksAsRead)
{
    const std::string triangle = "0 0 0 1 0 0 0 1 0\n";
    struct Case
    {
        const char* name;
        std::string text;
        bool test;
        // Test and load are separate answers: white space alone fails the test yet loads with no
        // mesh, and words after the last triangle pass the test but fail the load.
        bool loads;
        std::vector<std::size_t> triangles;  // per mesh
        std::vector<std::string> errors;
        // A row's number counts corners, three to a triangle.
        std::vector<RAWFileProperties::SRow> rows;
    };
    // The vertex error counts whole corners, the RAW error counts numbers. 21 numbers are 7
    // corners, cut to 6, with 21 - 18 = 3 numbers left over; 20 numbers are 6 corners and 2
    // numbers, so no vertex error is given. Byte 49 of the trailing words is counted from 0: 6 +
    // 18 + 7 + 18 bytes come before it.
    const Case cases[] = {
        {"seven vertices",
         "seven\n0 0 0 1 0 0 0 1 0\n0 0 1 1 0 1 0 1 1\n5 5 5\n",
         true,
         true,
         {2},
         {"error: Invalid number of vertices (7). Reduced to 6\n",
          "error: The RAW file \"mesh\" gives the block \"seven\" 21 numbers, which are no whole "
          "number of triangles (nine numbers each, three a corner); numbers left over at the end, "
          "not read: 3. The corners may be read out of step from line 4 on. Correct that line: a "
          "line break does not end a triangle, so a number too many or too few there moves every "
          "corner after it.\n"},
         {{"seven", "6"}}},
        // Line breaks carry no meaning: two numbers too many on a line move
        // every corner after them, and the two left at the end are no
        // corner. The line that is out of step is named, not the last.
        {"eleven numbers on a line",
         "eleven\n0 0 0 1 0 0 0 1 0 5 5\n0 0 1 1 0 1 0 1 1\n",
         true,
         true,
         {2},
         {"error: The RAW file \"mesh\" gives the block \"eleven\" 20 numbers, which are no whole "
          "number of triangles (nine numbers each, three a corner); numbers left over at the end, "
          "not read: 2. The corners may be read out of step from line 2 on. Correct that line: a "
          "line break does not end a triangle, so a number too many or too few there moves every "
          "corner after it.\n"},
         {{"eleven", "6"}}},
        {"a number short on the second line",
         "short\n0 0 0 1 0 0 0 1 0\n0 0 1 1 0 1 0 1\n0 0 2 1 0 2 0 1 2\n",
         true,
         true,
         {2},
         {"error: Invalid number of vertices (8). Reduced to 6\n",
          "error: The RAW file \"mesh\" gives the block \"short\" 26 numbers, which are no whole "
          "number of triangles (nine numbers each, three a corner); numbers left over at the end, "
          "not read: 8. The corners may be read out of step from line 3 on. Correct that line: a "
          "line break does not end a triangle, so a number too many or too few there moves every "
          "corner after it.\n"},
         {{"short", "6"}}},
        {"nine numbers over several lines",
         "spread\n0\n0 0 1\n0\n\n0 0 1 0\n",
         true,
         true,
         {1},
         {},
         {{"spread", "3"}}},
        {"blank lines start no block",
         "\n\n  one\n" + triangle + "\n\n" + "0 0 2 1 0 2 0 1 2\n\ntwo\r\n" + triangle,
         true,
         true,
         {2, 1},
         {},
         {{"one", "6"}, {"two", "3"}}},
        {"text after the last triangle",
         "first\n" + triangle + "second\n" + triangle + "trailing words\n",
         true,
         false,
         {},
         {"error: Bad RAW file \"mesh\": the text at line 5 (byte 49) is not a triangle. Remove "
          "it, "
          "or give the triangles of its name after it.\n"},
         {{"first", "3"}, {"second", "3"}}},
        {"two names in a row", "first\nsecond\n" + triangle, false, false, {}, {}, {}},
        {"only white space", " \n\t\n", false, true, {}, {}, {}},
        {"number beyond the float range", "big\n0 0 0 1 0 0 0 1 1e300\n", false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SLoaded loaded = LoadRaw(c.text);
        EXPECT_EQ(loaded.test, c.test);
        EXPECT_EQ(loaded.loaded, c.loads);
        ASSERT_EQ(loaded.meshes.size(), c.triangles.size());
        for (std::size_t i = 0; i < c.triangles.size(); ++i) {
            EXPECT_EQ(loaded.meshes[i].triangles, c.triangles[i]) << i;
        }
        if (!c.loads) {
            EXPECT_TRUE(loaded.nothingLeft);
        }
        // An empty list means that the errors are not compared, not that there were none.
        if (!c.errors.empty()) {
            EXPECT_EQ(WithoutFolder(loaded.errors), c.errors);
        }
        // Rows are compared after a failed load too: the blocks read before the error keep theirs
        // although their meshes are gone.
        EXPECT_EQ(loaded.rows, c.rows);
    }
}

// Where the RAW test stops is the line the user is told to correct: the
// first line of numbers taken for a name, or the first that is no triangle.
TEST(CRAWFile, WhereTheTestFailsIsTheLineToCorrect)
{
    struct Case
    {
        const char* name;
        std::string text;
        unsigned long long line;  // 0: the test holds
    };
    // In the last case the two blank lines count, and the line told is 3, the name itself, since
    // there is no later line to point at.
    const Case cases[] = {
        {"a triangle", "part\n0 0 0 1 0 0 0 1 0\n", 0},
        {"a letter among the numbers", "part\n0 0 0 1 0 x 0 1 0\n", 2},
        {"words where the triangle should be", "part\nfront face\n0 0 0 1 0 0 0 1 0\n", 2},
        {"no name line", "0 0 0 1 0 0 0 1 0\n", 1},
        {"a name and nothing after it", "\n\npart\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long long line = 0;
        LoadMeshBytes<CRAWFile>(
            c.text, [](CRAWFile& file) { return file.IsRAWFile(); },
            [&](CRAWFile& file) {
                // The line has to be asked for here, while the file object still lives. A null
                // stop leaves line at 0, the value for a test that holds.
                if (const char* stop = file.WhereTestFails())
                    line = file.LineAt(stop);
            });
        EXPECT_EQ(line, c.line);
    }
}

TEST(CRAWFile, LargeBlockBecomesTwoEntitiesOfItsName)
{
    constexpr int kTriangles = 600000;
    std::string text = "big block\n";
    text.reserve(40 * kTriangles);
    // Each triangle stands at its own x, exact as a float up to 599999, so the block has 1800000
    // different corners and merging cannot make it smaller.
    for (int i = 0; i < kTriangles; ++i) {
        const std::string x = std::to_string(i);
        text += x + " 0 0 " + x + " 1 0 " + x + " 0 1\n";
    }
    const SLoaded loaded = LoadRaw(text);
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.meshes.size(), 2u);
    EXPECT_EQ(loaded.meshes[0].name, "big block");
    EXPECT_EQ(loaded.meshes[1].name, "big block");
    // Where the split falls is left open; the two parts must add up. The single row below counts
    // the block in the file, not the entities made from it.
    EXPECT_EQ(loaded.meshes[0].triangles + loaded.meshes[1].triangles,
              static_cast<std::size_t>(kTriangles));
    EXPECT_EQ(loaded.rows, std::vector<RAWFileProperties::SRow>({{"big block", "1800000"}}));
}

// Columns and Caption are called on the class, so the titles can be had with no file opened.
TEST(RAWFileProperties, HeaderPageColumnsAndCaption)
{
    EXPECT_EQ(RAWFileProperties::Columns(), RAWFileProperties::SRow("Name", "Triangles"));
    EXPECT_EQ(RAWFileProperties::Caption(), "RAW File Properties");
}
