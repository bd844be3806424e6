/*
 * Checks the text writer that produces either one gzip member or plain text. Compressed results
 * are read back with zlib's own decoder and, where the gzip command is installed, with that as
 * well, so the writer is not tested against itself. Each test opens a file in its own scratch
 * folder, writes, closes, and then compares the bytes on disk. Errors are compared by their
 * message texts.
 */
#include "Core/CompressedTextFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <zlib.h>

#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"

namespace {
// The text of a gzip file, through zlib's own gzip decoder; none when the
// file is not one valid member.
std::optional<std::string> Gunzip(const std::string& bytes)
{
    // Zeroed allocator fields make zlib use its default ones. Adding 16 to the window size of 15
    // bits makes it accept the gzip format alone, not a zlib stream.
    z_stream s{};
    if (inflateInit2(&s, 16 + 15) != Z_OK)
        return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    int result;
    // Any result but Z_OK ends the loop. Input that is cut short ends it too, since inflate
    // reports a buffer error once it can make no progress.
    do {
        char buffer[4096];
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        result = inflate(&s, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - s.avail_out);
    } while (result == Z_OK);
    // Bytes left after the end of the stream, such as a second member, make the file invalid here.
    const bool whole = result == Z_STREAM_END && s.avail_in == 0;
    inflateEnd(&s);
    return whole ? std::optional(out) : std::nullopt;
}

bool HaveGzip()
{
    return std::system("gzip --version >/dev/null 2>&1") == 0;
}
}  // namespace

class CCompressedTextFileTest : public ::testing::Test
{
protected:
    CScratchFolder m_folder;
    // Built from m_folder, which must therefore be declared first.
    std::string m_path = m_folder / "scene.wrl.gz";
};

TEST_F(CCompressedTextFileTest, CompressedOutputIsOneGzipMember)
{
    std::string text = "#VRML V2.0 utf8\n";
    // The text is far longer than one 4096-byte buffer, and the two-byte letter shows that bytes
    // pass through unchanged.
    for (int i = 0; i < 5000; ++i)
        text += "point " + std::to_string(i * 7919 % 10007) + " é\n";
    {
        CCompressedTextFile file;
        ASSERT_TRUE(file.Open(m_path, true, 9));
        // Two writes must still end up in a single member, which Gunzip checks.
        file.WriteText(text.substr(0, 1000));
        file.WriteText(text.substr(1000));
        EXPECT_TRUE(file.Close());
    }
    const std::string bytes = ReadWholeFile(m_path);
    ASSERT_GT(bytes.size(), 18u);
    // The length is given because the header contains zero bytes. After the signature and the
    // deflate method come zero flags and a zero time, so equal text does not give files that
    // differ by the clock.
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\x0b", 10));
    EXPECT_EQ(Gunzip(bytes), text);
    if (HaveGzip()) {
        EXPECT_EQ(std::system(("gzip -t '" + m_path + "'").c_str()), 0);
        const std::string copy = m_folder / "copy.txt";
        ASSERT_EQ(std::system(("zcat '" + m_path + "' > '" + copy + "'").c_str()), 0);
        EXPECT_EQ(ReadWholeFile(copy), text);
    }
}

TEST_F(CCompressedTextFileTest, ClosingAtOnceGivesAnEmptyMember)
{
    CCompressedTextFile file;
    ASSERT_TRUE(file.Open(m_path, true, Z_DEFAULT_COMPRESSION));
    EXPECT_TRUE(file.Close());
    const std::string bytes = ReadWholeFile(m_path);
    EXPECT_EQ(Gunzip(bytes), "");
    ASSERT_EQ(bytes.size(), 20u);  // header, the end block, crc 0 and length 0
    // The trailer starts at byte 12, after 10 header bytes and the 2 of the empty block.
    EXPECT_EQ(bytes.substr(12), std::string(8, '\0'));
    if (HaveGzip()) {
        EXPECT_EQ(std::system(("gzip -t '" + m_path + "'").c_str()), 0);
    }
}

TEST_F(CCompressedTextFileTest, PlainOutputCutsAnOlderLongerFile)
{
    // The old content is longer than the new, so a writer that did not cut the file would leave a
    // tail of it.
    WriteWholeFile(m_path, std::string(500, 'o'));
    CCompressedTextFile file;
    ASSERT_TRUE(file.Open(m_path, false, 0));
    file.WriteText("short");
    file.WriteText(" text");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(m_path), "short text");
}

TEST_F(CCompressedTextFileTest, FailuresAreRaised)
{
    // The file replaces its target whole: a device or a folder is no target.
    for (const bool compressed : {true, false})
        EXPECT_EQ(FailureText([=] {
                      CCompressedTextFile file;
                      file.Open("/dev/full", compressed, 6);
                  }),
                  "An unexpected error occurred while accessing /dev/full.");
    EXPECT_EQ(FailureText([&] {
                  CCompressedTextFile file;
                  file.Open(m_folder.Path(), false, 6);
              }),
              "Access to " + m_folder.Path() + " was denied.");
    EXPECT_EQ(
        MaskedLine(FailureText([&] {
                       CCompressedTextFile file;
                       // 42 is outside zlib's levels, which end at 9.
                       file.Open(m_path, true, 42);
                   }),
                   "Core\\CompressedTextFile"),
        "Generic algorithm failure. [exception thrown from Core\\CompressedTextFile, line N.]");
    EXPECT_EQ(FailureText([&] {
                  CCompressedTextFile file;
                  file.Open(m_folder / "missing/x.gz", true, 6);
              }),
              m_folder / "missing/x.gz was not found.");
    // No failed Open may leave a file behind, neither the target nor a partial one.
    EXPECT_EQ(FilesIn(m_folder.Path()), 0u);
}
