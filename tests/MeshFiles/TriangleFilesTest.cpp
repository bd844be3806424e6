/*
 * Checks the readers of HMT, TRI and TTR files against inputs built in memory, with no sample
 * files on disk. Builder functions lay out the bytes or text of a whole file, and the tests spoil
 * one detail at a time: a mark, an index, a count or the length. The load helpers pair a reader
 * class with its own format test and return an SMeshLoad, which tells separately whether the
 * format test accepted the input and whether the load succeeded. The cases rely on that split,
 * since a damaged file may still be recognised and must then leave no meshes behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MeshFileTestSupport.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"

namespace {
// An HMT block: float or double values, 16- or 32-bit indices as the
// triangle count asks, an end mark.
struct SHmtBlock
{
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::int32_t, 3>> triangles;
    // Written after the triangles of the block. A case that sets another value gets a file whose
    // header is still good, so the format test passes and the load fails.
    std::uint16_t endMark = 1000;
    // When set, three more values of 0.5 follow each position, so a vertex takes six values
    // instead of three.
    bool normals = false;
};

// Turns the value into its bytes in memory and reverses them on request. The reversal is per
// value, so a file is swapped field by field and the order of the fields stays the same.
template <class T> std::string Ordered(T value, bool swapped)
{
    std::string bytes = Bytes(value);
    if (swapped)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Builds a whole HMT file. The header is the title, its zero byte, a two-byte mark and four 32-bit
// integers, so a one-character title gives 20 bytes. The counts come from the vectors, so they
// always agree with the data; a case can spoil only the marks, the indices or the title.
std::string Hmt(const std::string& title, const std::vector<SHmtBlock>& blocks, bool swapped,
                bool doubles)
{
    std::string bytes = title + std::string(1, '\0');
    bytes += Ordered(std::uint16_t{1000}, swapped);
    // The precision flag is 0 for doubles and 1 for floats, and holds for all blocks of the file.
    bytes += Ordered(std::int32_t{doubles ? 0 : 1}, swapped);
    bytes += Ordered(static_cast<std::int32_t>(blocks.size()), swapped);
    bytes += Ordered(std::int32_t{7}, swapped) + Ordered(std::int32_t{8}, swapped);
    for (const SHmtBlock& b : blocks) {
        bytes += Ordered(std::int32_t{b.normals ? 1 : 0}, swapped);
        bytes += Ordered(static_cast<std::int32_t>(b.vertices.size()), swapped);
        bytes += Ordered(static_cast<std::int32_t>(b.triangles.size()), swapped);
        for (const auto& v : b.vertices) {
            for (int k = 0; k < (b.normals ? 6 : 3); ++k) {
                const float value = k < 3 ? v[k] : 0.5f;
                bytes += doubles ? Ordered(double{value}, swapped) : Ordered(value, swapped);
            }
        }
        // The width is not stored in the file; it follows from the triangle count alone. 32767
        // triangles still use 16-bit indices and 32768 use 32-bit ones, so a reader with another
        // limit would lose its place in the block.
        const bool wide = b.triangles.size() > 32767;
        for (const auto& t : b.triangles)
            for (const std::int32_t index : t)
                bytes += wide ? Ordered(index, swapped)
                              : Ordered(static_cast<std::int16_t>(index), swapped);
        bytes += Ordered(b.endMark, swapped);
    }
    return bytes;
}

// Four corners make the valid indices 0 to 3, which lets a case use 4 as the first index out of
// range. The coordinates 0 and 1 are exact in both float and double, so meshes can be compared for
// equality.
const std::vector<std::array<float, 3>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<std::array<std::int32_t, 3>> kSquareTriangles = {{0, 1, 2}, {0, 2, 3}};

// Builds a TTR file: an 80-byte title, the four-byte magic, three integers and 24 zero bytes make
// a 120-byte header, and each triangle adds 36 bytes. A negative count writes no triangles but is
// still stored in the header.
std::string Ttr(std::int32_t count, std::size_t trailing)
{
    std::string bytes = "title";
    bytes.resize(80, '\0');
    bytes += "BRTR" + Bytes(count) + Bytes(std::int32_t{0}) + Bytes(std::int32_t{0});
    bytes += std::string(24, '\0');
    // Each triangle is nine floats, three corners in turn. The last corner has k as its z, so the
    // triangles differ from one another.
    for (std::int32_t k = 0; k < count; ++k)
        for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, static_cast<float>(k)})
            bytes += Bytes(v);
    return bytes + std::string(trailing, '\0');
}

// A TRI file of the blocks' texts, each after its number line and two text lines.
std::string Tri(const std::vector<std::string>& blocks, const std::string& entries = "")
{
    std::string text = "A TRI title\n*" + std::to_string(blocks.size()) + "\n";
    // Without given entries, the line names each block once in order, such as "@1 @2 " for two
    // blocks. With no blocks it stays empty.
    if (entries.empty())
        for (std::size_t i = 0; i < blocks.size(); ++i)
            text += "@" + std::to_string(i + 1) + " ";
    else
        text += entries;
    text += "\n";
    for (std::size_t i = 0; i < blocks.size(); ++i)
        text += std::to_string(i + 1) + "\nfirst text line\nsecond text line\n" + blocks[i];
    return text;
}

// Makes a block of three vertices and one triangle. The head reals can be left out to shift
// everything a reader takes after them.
std::string TriBlock(const std::string& triangles, bool headReals = true)
{
    // The third number is the vertex count and the fourth the triangle count. They are fixed, so
    // the triangles argument should hold a single triangle.
    std::string text = "0 0 3 1 0\n";
    if (headReals) {
        text += "1 2 3 4 5 6 7 8 9 10 11 12\n";
        // These 19 values and the 12 on the line before make the 31 head reals.
        for (int i = 0; i < 19; ++i)
            text += " 0.5";
        text += "\n";
    }
    // A vertex line has eight numbers, with the position in the first three. The nines would show
    // up in a mesh if the reader took the wrong columns.
    text += "0 0 0 9 9 9 9 9\n1 0 0 9 9 9 9 9\n0 1 0 9 9 9 9 9\n" + triangles;
    return text;
}

// Each reader names its format test differently, so the test is passed as a member function
// pointer and called on the file object. The last callback does nothing.
template <class File> SMeshLoad LoadWith(const std::string& bytes, bool (File::*test)())
{
    return LoadMeshBytes<File>(
        bytes, [test](File& file) { return (file.*test)(); }, [](File&) {});
}

SMeshLoad LoadHmt(const std::string& bytes)
{
    return LoadWith<CHMTFile>(bytes, &CHMTFile::IsHMTFile);
}
SMeshLoad LoadTri(const std::string& text)
{
    return LoadWith<CTRIFile>(text, &CTRIFile::IsTRIFile);
}
SMeshLoad LoadTtr(const std::string& bytes)
{
    return LoadWith<CTTRFile>(bytes, &CTTRFile::IsTTRFile);
}
}  // namespace

// Loads one square mesh in several encodings and compares each with the native float file. The
// 32768 triangles are just enough to need 32-bit indices; dropping the last one gives the largest
// file with 16-bit indices.
TEST(CHMTFile, ByteOrderPrecisionAndIndexWidthGiveTheSameMesh)
{
    std::vector<std::array<std::int32_t, 3>> many;
    for (int i = 0; i < 32768; ++i)
        many.push_back(i % 2 ? std::array<std::int32_t, 3>{0, 2, 3}
                             : std::array<std::int32_t, 3>{0, 1, 2});
    const std::vector<SHmtBlock> wide = {{kSquare, many}};
    const std::vector<SHmtBlock> narrow = {
        {kSquare, std::vector<std::array<std::int32_t, 3>>(many.begin(), many.end() - 1)}};
    const SMeshLoad native = LoadHmt(Hmt("native", wide, false, false));
    ASSERT_TRUE(native.loaded);
    ASSERT_EQ(native.meshes.size(), 1u);
    EXPECT_EQ(native.meshes[0].type, kTypeTessRawSurface);
    EXPECT_EQ(native.meshes[0].triangles, 32768u);
    ASSERT_EQ(native.meshes[0].vertices.size(), 4u);
    EXPECT_EQ(native.meshes[0].vertices[2], (Cxyz<float>{1, 1, 0}));
    struct Case
    {
        const char* name;
        std::string bytes;
        std::size_t triangles;
    };
    // The second case also writes normals, so equal vertices show that the reader steps over the
    // extra values and does not take them as positions.
    const Case twins[] = {
        {"swapped, 32-bit indices", Hmt("swapped", wide, true, false), 32768},
        {"swapped doubles with normals", Hmt("d", {{kSquare, many, 1000, true}}, true, true),
         32768},
        {"native doubles", Hmt("doubles", wide, false, true), 32768},
        {"16-bit indices at 32767", Hmt("narrow", narrow, true, false), 32767},
    };
    for (const Case& c : twins) {
        SCOPED_TRACE(c.name);
        const SMeshLoad loaded = LoadHmt(c.bytes);
        ASSERT_TRUE(loaded.loaded);
        ASSERT_EQ(loaded.meshes.size(), 1u);
        EXPECT_EQ(loaded.meshes[0].vertices, native.meshes[0].vertices);
        EXPECT_EQ(loaded.meshes[0].triangles, c.triangles);
        // The 16-bit case has one triangle fewer, so its indices cannot equal the native ones and
        // only its count and vertices are compared.
        if (c.triangles == 32768) {
            EXPECT_EQ(loaded.meshes[0].indexWords, native.meshes[0].indexWords);
        }
    }
    // The mark bytes as the file holds them: 03 E8 is the swapped order.
    EXPECT_EQ(Hmt("", wide, true, false).substr(1, 2), "\x03\xE8");
}

TEST(CHMTFile, HeadersAndBlocks)
{
    const SHmtBlock square{kSquare, kSquareTriangles};
    SHmtBlock badMark = square;
    badMark.endMark = 999;
    SHmtBlock highIndex = square;
    highIndex.triangles[1][2] = 4;
    SHmtBlock negativeIndex = square;
    negativeIndex.triangles[0][1] = -1;
    struct Case
    {
        const char* name;
        std::string bytes;
        bool test;
        bool loads;
        std::vector<std::size_t> triangles;
    };
    // The triangles column gives the expected count for each mesh, so its length is the expected
    // number of meshes. An empty block still gives a mesh, with 0 triangles, while a file with no
    // blocks loads and gives none. The titles show the limit: 81 characters pass and 82 do not,
    // and CR and LF are allowed but TAB is not.
    const Case cases[] = {
        {"two blocks", Hmt("t", {square, square}, false, false), true, true, {2, 2}},
        {"81-character title", Hmt(std::string(81, 'a'), {square}, false, false), true, true, {2}},
        {"82-character title", Hmt(std::string(82, 'a'), {square}, false, false), false, false, {}},
        {"CR and LF in the title", Hmt("two\r\nlines", {square}, false, false), true, true, {2}},
        {"TAB in the title", Hmt("a\tb", {square}, false, false), false, false, {}},
        {"empty block", Hmt("e", {SHmtBlock{}}, false, false), true, true, {0}},
        {"end mark not 1000", Hmt("m", {square, badMark}, false, false), true, false, {}},
        {"index not below V", Hmt("i", {square, highIndex}, true, false), true, false, {}},
        {"negative index", Hmt("n", {negativeIndex}, false, false), true, false, {}},
        {"no block", Hmt("none", {}, false, false), true, true, {}},
        {"other mark",
         "x" + std::string(1, '\0') + Bytes(std::uint16_t{1001}) + std::string(12, '\0'),
         false,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SMeshLoad loaded = LoadHmt(c.bytes);
        EXPECT_EQ(loaded.test, c.test);
        EXPECT_EQ(loaded.loaded, c.loads);
        // Must be an ASSERT: the loop below indexes the meshes by the expected count. For a bad
        // second block the expected count is zero, so the good first block must not survive
        // either.
        ASSERT_EQ(loaded.meshes.size(), c.triangles.size());
        for (std::size_t i = 0; i < c.triangles.size(); ++i) {
            EXPECT_EQ(loaded.meshes[i].triangles, c.triangles[i]);
        }
        if (!c.loads) {
            EXPECT_TRUE(loaded.nothingLeft);
            // The block message is expected only when the format test accepted the file, because
            // only then is a block at issue.
            if (c.test) {
                ASSERT_EQ(loaded.errors.size(), 1u);
                EXPECT_EQ(loaded.errors[0].rfind("error: Bad HMT file: block ", 0), 0u);
            }
        }
    }
}

TEST(CHMTFile, BlockFailureNamesItsBlockAndOffset)
{
    const SHmtBlock square{kSquare, kSquareTriangles};
    SHmtBlock badMark = square;
    badMark.endMark = 0;
    // The header has the same length for one block or two, so this file's size is the offset where
    // block 2 starts. Here that is 20 header bytes plus 12 + 48 + 12 + 2 for the block, or 94. The
    // error names the start of the block, although the wrong mark is at its end.
    const std::string first = Hmt("t", {square}, false, false);
    const SMeshLoad loaded = LoadHmt(Hmt("t", {square, badMark}, false, false));
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0], "error: Bad HMT file: block 2 could not be read (byte " +
                                    std::to_string(first.size()) + ").\n");
}

TEST(CTRIFile, HeadersAndBlocks)
{
    const std::string triangle = "1 2 3\n";
    struct Case
    {
        const char* name;
        std::string text;
        bool test;
        bool loads;
        std::vector<std::size_t> triangles;
    };
    // Vertex numbers count from 1, so with three vertices 0 and 4 are refused. In the case without
    // head reals, the 24 vertex numbers, the triangle's three and four zeros are taken as the 31
    // head reals; the seven numbers left are too few for three vertices, so the load fails after
    // the format test has passed.
    const Case cases[] = {
        {"one block", Tri({TriBlock(triangle)}), true, true, {1}},
        {"two blocks", Tri({TriBlock(triangle), TriBlock("3 2 1\n")}), true, true, {1, 1}},
        {"no head reals",
         Tri({TriBlock(triangle, false) + "0 0 0 0 0 0 0 0\n" + triangle}),
         true,
         false,
         {}},
        {"vertex number 0", Tri({TriBlock("0 1 2\n")}), true, false, {}},
        {"vertex number above V", Tri({TriBlock("1 2 4\n")}), true, false, {}},
        {"entry above the block count",
         Tri({TriBlock(triangle), TriBlock(triangle)}, "@1 @3"),
         false,
         false,
         {}},
        {"no blocks", Tri({}), true, true, {}},
        {"no star", "title\n2\n", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SMeshLoad loaded = LoadTri(c.text);
        EXPECT_EQ(loaded.test, c.test);
        EXPECT_EQ(loaded.loaded, c.loads);
        ASSERT_EQ(loaded.meshes.size(), c.triangles.size());
        for (std::size_t i = 0; i < c.triangles.size(); ++i) {
            EXPECT_EQ(loaded.meshes[i].triangles, c.triangles[i]);
        }
        if (!c.loads && c.test) {
            EXPECT_TRUE(loaded.nothingLeft);
        }
    }
}

TEST(CTRIFile, BlockWithoutHeadRealsTakesItsFirstVertices)
{
    // One vertex and no triangles, but five vertex lines and no head reals:
    // the head takes the first 31 numbers (three lines and seven of the
    // fourth), and the vertex is read from what follows.
    std::string block = "0 0 1 0 0\n";
    for (int k = 1; k <= 5; ++k) {
        const std::string v = std::to_string(k);
        block += v + " " + v + " " + v + " 9 9 9 9 9\n";
    }
    const SMeshLoad loaded = LoadTri(Tri({block}));
    ASSERT_TRUE(loaded.loaded);
    ASSERT_EQ(loaded.meshes.size(), 1u);
    ASSERT_EQ(loaded.meshes[0].vertices.size(), 1u);
    // The 31st number is the fourth 9 of the fourth line. One 9 is left there, and the next two
    // numbers are the 5 5 that open the fifth line.
    EXPECT_EQ(loaded.meshes[0].vertices[0], (Cxyz<float>{9, 5, 5}));
}

TEST(CTTRFile, SizesAndCounts)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool test;
        bool loads;
        std::size_t triangles;
    };
    // A bare 120-byte header is refused, and one more byte is enough to accept it. Two triangles
    // make 192 bytes; cut to 180, the file holds one whole triangle and 24 bytes of the next, so
    // the count of 2 cannot be met. The wrong magic replaces bytes 80 to 83 only.
    const Case cases[] = {
        {"120 bytes", Ttr(0, 0), false, false, 0},
        {"121 bytes, no triangles", Ttr(0, 1), true, true, 0},
        {"two triangles", Ttr(2, 0), true, true, 2},
        {"count beyond the file", Ttr(2, 0).substr(0, 180), true, false, 0},
        {"negative count", Ttr(-1, 40), true, false, 0},
        {"wrong magic", "x" + Ttr(1, 0).substr(1, 79) + "BRTX" + Ttr(1, 0).substr(84), false, false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SMeshLoad loaded = LoadTtr(c.bytes);
        EXPECT_EQ(loaded.test, c.test);
        EXPECT_EQ(loaded.loaded, c.loads);
        // A loaded file gives one mesh even when it has no triangles.
        ASSERT_EQ(loaded.meshes.size(), c.loads ? 1u : 0u);
        if (c.loads) {
            EXPECT_EQ(loaded.meshes[0].triangles, c.triangles);
        }
        if (!c.loads && c.test) {
            ASSERT_EQ(loaded.errors.size(), 1u);
            // Both failures report byte 120, where the triangles start, and not the place where
            // the data ran out.
            EXPECT_EQ(loaded.errors[0],
                      "error: Bad TTR file: the triangles could not be read (byte 120).\n");
        }
    }
}
