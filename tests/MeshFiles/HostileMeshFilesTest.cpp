// Truncated, corrupted and lying files: every reader must end in a clear
// answer, never read outside the mapping (the sanitizers watch) and never
// size a list beyond what the file could hold.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MeshFileTestSupport.h"
#include "MeshFiles/HMTFile.h"
#include "MeshFiles/RAWFile.h"
#include "MeshFiles/STLFile.h"
#include "MeshFiles/TRIFile.h"
#include "MeshFiles/TTRFile.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

namespace {
// Tests and loads the file with the reader of its kind; answers the load's result.
using Reader = std::function<bool(const std::string& path, CEntityDatabase& database)>;

// The reader is built from a pointer to a member function, and each call opens the path with a
// File object of its own. The test's answer is dropped: Load runs even where the test refuses the
// file, so the load itself must cope with whatever the bytes say.
template <class File, class Test> Reader ReaderOf(Test test)
{
    return [test](const std::string& path, CEntityDatabase& database) {
        File file(path);
        file.SetCollectErrors(false);
        (file.*test)();
        file.SetCollectErrors(true);
        EntityList keys(false);
        return file.Load(database, keys, nullptr);
    };
}

struct SSample
{
    const char* kind;
    std::string bytes;
    Reader reader;
    // Cut short, it never loads; a RAW or ASCII STL file cut after a whole
    // block or solid is still a whole file.
    bool onlyWhole = true;
};

// Each sample is a small file that must load as it stands: one triangle, or two blocks of one
// triangle in the RAW text. The binary ones are joined field by field, and the width of each Bytes
// argument is part of the layout: an int where an int16_t stands would shift everything after it.
std::vector<SSample> Samples()
{
    // The length 6 keeps the zero byte that ends the title; without it the string would stop
    // before that byte and the next fields would move up by one.
    std::string hmt = std::string("title\0", 6) + Bytes(std::uint16_t{1000}) +
                      Bytes(std::int32_t{1}) + Bytes(std::int32_t{1}) + std::string(8, '\0');
    hmt += Bytes(std::int32_t{0}) + Bytes(std::int32_t{3}) + Bytes(std::int32_t{1});
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        hmt += Bytes(v);
    hmt += Bytes(std::int16_t{0}) + Bytes(std::int16_t{1}) + Bytes(std::int16_t{2}) +
           Bytes(std::uint16_t{1000});
    std::string ttr = "title";
    ttr.resize(80, '\0');
    ttr += "BRTR" + Bytes(std::int32_t{1}) + std::string(8 + 24, '\0');
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        ttr += Bytes(v);
    const std::string tri = "title\n*1\n@1\n1\nline\nline\n0 0 3 1 0\n" + std::string("0.5 ", 0) +
                            "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 "
                            "18 19 20 21 22 23 24 25 26 27 28 29 30 31\n"
                            "0 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0\n0 1 0 0 0 0 0 0\n1 2 3\n";
    return {
        {"binary STL", BinaryStl("hostile", {{{0, 0, 0, 1, 0, 0, 0, 1, 0}, 5}}),
         ReaderOf<CSTLFile>(&CSTLFile::IsBinarySTL)},
        {"ASCII STL",
         "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 "
         "0\nendloop\nendfacet\nendsolid s\n",
         ReaderOf<CSTLFile>(&CSTLFile::IsAsciiSTL), false},
        {"RAW", "name\n0 0 0 1 0 0 0 1 0\nsecond\n0 0 1 1 0 1 0 1 1\n",
         ReaderOf<CRAWFile>(&CRAWFile::IsRAWFile), false},
        {"HMT", hmt, ReaderOf<CHMTFile>(&CHMTFile::IsHMTFile)},
        {"TTR", ttr, ReaderOf<CTTRFile>(&CTTRFile::IsTTRFile)},
        {"TRI", tri, ReaderOf<CTRIFile>(&CTRIFile::IsTRIFile)},
    };
}
}  // namespace

// This is the control for the tests below: a sample that did not load whole would make each
// refusal of its cut copies prove nothing.
TEST(HostileMeshFiles, EverySampleLoadsWhole)
{
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    for (const SSample& sample : Samples()) {
        SCOPED_TRACE(sample.kind);
        WriteWholeFile(folder / "whole", sample.bytes);
        EXPECT_TRUE(sample.reader(folder / "whole", logged.database));
    }
}

TEST(HostileMeshFiles, TruncationAnywhereEndsInAnAnswer)
{
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    for (const SSample& sample : Samples()) {
        SCOPED_TRACE(sample.kind);
        for (std::size_t size = 0; size < sample.bytes.size(); ++size) {
            WriteWholeFile(folder / "cut", sample.bytes.substr(0, size));
            // Only the last line end may go.
            const bool loaded = sample.reader(folder / "cut", logged.database);
            // The binary STL sample has 84 + 50 = 134 bytes: cuts to 0 through 132 must fail,
            // while the cut to 133 need only return. For RAW and ASCII STL every cut need only
            // return.
            if (sample.onlyWhole && size + 1 < sample.bytes.size()) {
                EXPECT_FALSE(loaded) << size;
            }
        }
    }
}

TEST(HostileMeshFiles, FlippedBytesEndInAnAnswer)
{
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    // A fixed seed makes a failure repeatable, since the standard lays down the sequence of
    // mt19937; the plain remainders below keep it so, where a library distribution could differ
    // between platforms.
    std::mt19937 random(20261216);
    for (const SSample& sample : Samples()) {
        SCOPED_TRACE(sample.kind);
        for (int round = 0; round < 100; ++round) {
            std::string bytes = sample.bytes;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[random() % bytes.size()] ^= static_cast<char>(1 << (random() % 8));
            WriteWholeFile(folder / "flipped", bytes);
            // The answer is not checked, because a flipped bit in a coordinate or a title can
            // leave a file that loads. What counts is that the call returns.
            sample.reader(folder / "flipped", logged.database);
        }
    }
}

TEST(HostileMeshFiles, CountsBeyondTheFileSizeNoList)
{
    const std::int32_t huge = 0x7FFFFFFF;
    // The first 8 bytes are the title with its zero, the 16-bit word and one int32; the block
    // count case keeps those and puts its own number in place of the second 1.
    std::string hmtHead = std::string("t\0", 2) + Bytes(std::uint16_t{1000}) +
                          Bytes(std::int32_t{1}) + Bytes(std::int32_t{1}) + std::string(8, '\0');
    std::string ttr(80, '\0');
    ttr += "BRTR" + Bytes(huge) + std::string(8 + 24 + 36, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        Reader reader;
    };
    // Each case puts a huge count where Samples has a small one, with little or no data behind it.
    // A list of 2147483647 vertices of three floats would take about 24 GiB. The STL count also
    // tries the arithmetic: in 32 bits 84 + 50 * 4294967295 wraps to 34, less than the 84 bytes
    // the file has.
    const Case cases[] = {
        {"HMT vertex count",
         hmtHead + Bytes(std::int32_t{0}) + Bytes(huge) + Bytes(std::int32_t{0}),
         ReaderOf<CHMTFile>(&CHMTFile::IsHMTFile)},
        {"HMT triangle count",
         hmtHead + Bytes(std::int32_t{1}) + Bytes(std::int32_t{0}) + Bytes(huge),
         ReaderOf<CHMTFile>(&CHMTFile::IsHMTFile)},
        {"HMT block count", hmtHead.substr(0, 8) + Bytes(huge) + std::string(8, '\0'),
         ReaderOf<CHMTFile>(&CHMTFile::IsHMTFile)},
        {"TTR triangle count", ttr, ReaderOf<CTTRFile>(&CTTRFile::IsTTRFile)},
        {"TRI vertex count", "t\n*1\n@1\n1\na\nb\n0 0 2147483647 0 0\n1 2 3\n",
         ReaderOf<CTRIFile>(&CTRIFile::IsTRIFile)},
        {"TRI block count", "t\n*2147483647\n@1\n", ReaderOf<CTRIFile>(&CTRIFile::IsTRIFile)},
        {"binary STL facet count", BinaryStl("many", {}, 0xFFFFFFFFu),
         ReaderOf<CSTLFile>(&CSTLFile::IsBinarySTL)},
    };
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(folder / "lying", c.bytes);
        EXPECT_FALSE(c.reader(folder / "lying", logged.database));
    }
}
