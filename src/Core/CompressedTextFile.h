#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <zlib.h>

#include "Platform/CString.h"

class CSafeFileReplace;

// Writes a text file plainly or as a single-member gzip file whose body is a
// raw deflate stream, in chunks of at most 1,024 bytes. Text is UTF-8 and
// stored as it is. The file grows beside the target and replaces it whole on
// Close; destroyed before Close, or killed, it leaves the target as it was.
// Used by one thread: Open, any number of WriteText, Close.
// Every failure raises: file failures as CFileException, a compression
// failure (a level zlib refuses included) through the error family.
class CCompressedTextFile
{
public:
    CCompressedTextFile();
    ~CCompressedTextFile();  // ends the stream and discards what was written
    CCompressedTextFile(const CCompressedTextFile&) = delete;
    CCompressedTextFile& operator=(const CCompressedTextFile&) = delete;

    // level: a zlib compression level, 0 to 9 or Z_DEFAULT_COMPRESSION. A
    // target that exists and is no regular file (nor a link) raises.
    bool Open(const CString& path, bool compress, int level);
    void WriteText(std::string_view text);
    // Finishes the member (compressed) and puts the file in the target's
    // place.
    bool Close();

private:
    // Runs deflate over the stream's input, writing what it produces.
    int Deflate(int flush);
    void WriteBytes(const void* data, std::size_t size);

    bool m_compress = false;
    std::unique_ptr<CSafeFileReplace> m_file;
    z_stream m_stream;
    bool m_streamActive = false;
    std::uint32_t m_crc;
    std::uint32_t m_length = 0;  // uncompressed bytes modulo 2^32
};
