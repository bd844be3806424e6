#pragma once
#include <cstdint>
#include <string_view>
#include <zlib.h>

#include "Core/TextInputOutputFile.h"
#include "Platform/CString.h"

// Writes a text file plainly or as a single-member gzip file whose body is a
// raw deflate stream, in chunks of at most 1,024 bytes. Text is UTF-8 and
// stored as it is. Used by one thread: Open, any number of WriteText, Close.
// Every failure raises: file failures as CFileException, a compression
// failure (a level zlib refuses included) through the error family.
class CCompressedTextFile
{
public:
    CCompressedTextFile();
    ~CCompressedTextFile();  // ends the stream; writes no trailer
    CCompressedTextFile(const CCompressedTextFile&) = delete;
    CCompressedTextFile& operator=(const CCompressedTextFile&) = delete;

    // level: a zlib compression level, 0 to 9 or Z_DEFAULT_COMPRESSION.
    bool Open(const CString& path, bool compress, int level);
    void WriteText(std::string_view text);
    // Finishes the member (compressed), sets the end of the file where the
    // output ends and closes it.
    bool Close();

private:
    // Runs deflate over the stream's input, writing what it produces.
    int Deflate(int flush);
    void WriteBytes(const void* data, std::size_t size);

    bool m_compress = false;
    CTextInputOutputFile m_file;
    z_stream m_stream;
    bool m_streamActive = false;
    std::uint32_t m_crc;
    std::uint32_t m_length = 0;  // uncompressed bytes modulo 2^32
};
