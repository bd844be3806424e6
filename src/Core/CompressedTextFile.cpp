#include "Core/CompressedTextFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/SafeFileReplace.h"
#include "Platform/FileException.h"

namespace {
constexpr std::size_t kChunk = 1024;    // bytes of output per write
constexpr int kRawDeflateWindow = -15;  // raw deflate, 32 KB window
constexpr int kMemoryLevel = 8;
// ID1, ID2, deflate, no flags, no time, no extra flags, NTFS.
constexpr unsigned char kGzipHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 11};

void PutLittleEndian(unsigned char* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}
}  // namespace

CCompressedTextFile::CCompressedTextFile() : m_crc(static_cast<std::uint32_t>(crc32(0, nullptr, 0)))
{
    std::memset(&m_stream, 0, sizeof m_stream);
}

CCompressedTextFile::~CCompressedTextFile()
{
    if (m_streamActive)
        deflateEnd(&m_stream);
}

bool CCompressedTextFile::Open(const CString& path, bool compress, int level)
{
    m_compress = compress;
    // The new file takes the target's name: a target that is no regular
    // file (a device, a folder) is refused rather than replaced.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        ThrowFileException(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path);
    m_file = std::make_unique<CSafeFileReplace>(path);
    if (compress) {
        std::memset(&m_stream, 0, sizeof m_stream);
        if (deflateInit2(&m_stream, level, Z_DEFLATED, kRawDeflateWindow, kMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            m_file.reset();
            ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
        }
        m_streamActive = true;
        m_crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        m_length = 0;
        WriteBytes(kGzipHeader, sizeof kGzipHeader);
    }
    return true;
}

void CCompressedTextFile::WriteText(std::string_view text)
{
    if (!m_compress) {
        WriteBytes(text.data(), text.size());
        return;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    m_stream.avail_in = static_cast<uInt>(text.size());
    Deflate(Z_NO_FLUSH);
}

int CCompressedTextFile::Deflate(int flush)
{
    if (!m_streamActive)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    if (m_stream.avail_in > 0) {
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, m_stream.next_in, m_stream.avail_in));
        m_length += m_stream.avail_in;
    }
    int result;
    unsigned char buffer[kChunk];
    do {
        m_stream.next_out = buffer;
        m_stream.avail_out = kChunk;
        result = deflate(&m_stream, flush);
        // No room for progress is not an error: it only means deflate needs
        // more input or more output space than this round offered.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
        WriteBytes(buffer, kChunk - m_stream.avail_out);
    } while (result == Z_OK && (m_stream.avail_out == 0 || flush == Z_FINISH));
    if (flush == Z_FINISH && result != Z_STREAM_END)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return result;
}

bool CCompressedTextFile::Close()
{
    if (m_compress && m_streamActive) {
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        Deflate(Z_FINISH);
        deflateEnd(&m_stream);
        m_streamActive = false;
        unsigned char trailer[8];
        PutLittleEndian(trailer, m_crc);
        PutLittleEndian(trailer + 4, m_length);
        WriteBytes(trailer, sizeof trailer);
    }
    if (m_file) {
        const std::unique_ptr<CSafeFileReplace> file = std::move(m_file);
        file->Commit();
        file->Finish();
    }
    return true;
}

void CCompressedTextFile::WriteBytes(const void* data, std::size_t size)
{
    if (!m_file)
        ThrowFileException(EBADF);
    m_file->Write(data, size);
}
