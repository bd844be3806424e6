#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Turns one archive record at a time into a complete zlib stream and back.
// Records are small and many (a project holds tens of thousands of about
// two kilobytes each), so what a stream costs to start and to finish weighs
// as much as what its bytes cost; both sides work on whole records.
//
// The fastest level, the one projects are saved at, trades a little size for
// several times the speed: its records are coded in one pass with Huffman
// codes fitted to the records saved before them, and refitted as the
// content of the archive changes. Every other level compresses as deflate
// does at that level. Any zlib stream reads back, whoever wrote it.
class CArchiveRecordDeflater
{
public:
    // The levels deflate knows: -1 (its default) and 0 (stored) to 9.
    static bool IsValidLevel(int level) { return level >= -1 && level <= 9; }

    explicit CArchiveRecordDeflater(int level);  // a valid level
    ~CArchiveRecordDeflater();
    CArchiveRecordDeflater(const CArchiveRecordDeflater&) = delete;
    CArchiveRecordDeflater& operator=(const CArchiveRecordDeflater&) = delete;

    // The stream of size bytes, valid until the next call. Raises the
    // standard out-of-memory exception when its room cannot be had.
    std::span<const std::uint8_t> Compress(const std::uint8_t* data, std::size_t size);

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

class CArchiveRecordInflater
{
public:
    CArchiveRecordInflater();
    ~CArchiveRecordInflater();
    CArchiveRecordInflater(const CArchiveRecordInflater&) = delete;
    CArchiveRecordInflater& operator=(const CArchiveRecordInflater&) = delete;

    // Inflates the whole stream of size bytes into the front of out, which
    // grows as needed but never past limit bytes, and answers how many bytes
    // it holds; false when the stream is broken, ends early, fails its
    // checksum or would pass the limit. out is kept between calls, so that
    // records of one size seldom allocate.
    bool Inflate(const std::uint8_t* bytes, std::size_t size, std::size_t limit,
                 std::vector<std::uint8_t>& out, std::size_t& produced);

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};
