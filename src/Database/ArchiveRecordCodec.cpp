#include "Database/ArchiveRecordCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <new>

namespace {
constexpr int kFastestLevel = 1;
constexpr int kDefaultLevel = 6;  // what deflate takes -1 for

// The fitted codes follow the archive's content: a record is sampled after
// every kSampleSpacing bytes of records (at most kMaxSampleBytes of it), and
// the codes are fitted anew once kRefitBytes have been sampled, from those
// samples alone. A fitting costs about as much as coding twenty records.
constexpr std::size_t kSampleSpacing = 64 * 1024;
constexpr std::size_t kMaxSampleBytes = 64 * 1024;
constexpr std::size_t kRefitBytes = 64 * 1024;
// The one-pass coder counts its input in 32 bits.
constexpr std::size_t kMaxFastRecordBytes = 1u << 30;
}  // namespace

struct CArchiveRecordDeflater::SState
{
    ~SState() { libdeflate_free_compressor(compressor); }

    // Samples data into the histogram and refits the codes when it is due;
    // the first record always gets codes of its own.
    void Sample(const std::uint8_t* data, std::size_t size)
    {
        sinceSample += size;
        if (fitted && sinceSample < kSampleSpacing)
            return;
        const std::size_t sampled = std::min(size, kMaxSampleBytes);
        isal_update_histogram(const_cast<std::uint8_t*>(data), static_cast<int>(sampled),
                              &histogram);
        sinceSample = 0;
        sampledBytes += sampled;
        if (fitted && sampledBytes < kRefitBytes)
            return;
        if (isal_create_hufftables(&tables, &histogram) == 0)
            fitted = true;
        std::memset(&histogram, 0, sizeof histogram);
        sampledBytes = 0;
    }

    std::span<const std::uint8_t> CompressFast(const std::uint8_t* data, std::size_t size)
    {
        Sample(data, size);
        if (!fitted)
            return {};
        // Stored blocks are the coder's own way out of data that does not
        // shrink; this room always takes them.
        const std::size_t room = size + size / 16 + 1024;
        if (out.size() < room)
            out.resize(room);
        isal_zstream stream;
        isal_deflate_stateless_init(&stream);
        if (isal_deflate_set_hufftables(&stream, &tables, IGZIP_HUFFTABLE_CUSTOM) != COMP_OK)
            return {};
        stream.level = 0;
        stream.gzip_flag = IGZIP_ZLIB;
        stream.end_of_stream = 1;
        stream.flush = NO_FLUSH;
        stream.next_in = const_cast<std::uint8_t*>(data);
        stream.avail_in = static_cast<std::uint32_t>(size);
        stream.next_out = out.data();
        stream.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(room, UINT32_MAX));
        if (isal_deflate_stateless(&stream) != COMP_OK || stream.avail_in != 0)
            return {};
        return {out.data(), stream.total_out};
    }

    std::span<const std::uint8_t> CompressAtLevel(const std::uint8_t* data, std::size_t size)
    {
        if (!compressor && !(compressor = libdeflate_alloc_compressor(level)))
            throw std::bad_alloc();
        const std::size_t room = libdeflate_zlib_compress_bound(compressor, size);
        if (out.size() < room)
            out.resize(room);
        const std::size_t written =
            libdeflate_zlib_compress(compressor, data, size, out.data(), room);
        return {out.data(), written};
    }

    int level = kDefaultLevel;
    libdeflate_compressor* compressor = nullptr;  // at the level, made on first use
    isal_hufftables tables{};
    isal_huff_histogram histogram{};
    bool fitted = false;
    std::size_t sinceSample = 0;
    std::size_t sampledBytes = 0;
    std::vector<std::uint8_t> out;
};

CArchiveRecordDeflater::CArchiveRecordDeflater(int level) : m_state(std::make_unique<SState>())
{
    m_state->level = level < 0 ? kDefaultLevel : level;
}

CArchiveRecordDeflater::~CArchiveRecordDeflater() = default;

std::span<const std::uint8_t> CArchiveRecordDeflater::Compress(const std::uint8_t* data,
                                                               std::size_t size)
{
    SState& state = *m_state;
    if (state.level == kFastestLevel && size <= kMaxFastRecordBytes) {
        if (const auto fast = state.CompressFast(data, size); !fast.empty())
            return fast;
    }
    // The other levels, and what the one-pass coder cannot take.
    return state.CompressAtLevel(data, size);
}

struct CArchiveRecordInflater::SState
{
    ~SState() { libdeflate_free_decompressor(decompressor); }

    libdeflate_decompressor* decompressor = nullptr;
};

CArchiveRecordInflater::CArchiveRecordInflater() : m_state(std::make_unique<SState>()) {}

CArchiveRecordInflater::~CArchiveRecordInflater() = default;

bool CArchiveRecordInflater::Inflate(const std::uint8_t* bytes, std::size_t size, std::size_t limit,
                                     std::vector<std::uint8_t>& out, std::size_t& produced)
{
    produced = 0;
    if (!m_state->decompressor && !(m_state->decompressor = libdeflate_alloc_decompressor()))
        throw std::bad_alloc();
    // A record mostly inflates to a few times its size; the buffer is kept
    // from the records before, and doubles when one does not fit it.
    std::size_t room = std::min(limit, std::max<std::size_t>(size * 4, 4096));
    room = std::max(room, std::min(limit, out.size()));
    if (out.size() < room)
        out.resize(room);
    for (;;) {
        std::size_t used = 0, got = 0;
        const libdeflate_result result = libdeflate_zlib_decompress_ex(
            m_state->decompressor, bytes, size, out.data(), room, &used, &got);
        if (result == LIBDEFLATE_SUCCESS) {
            produced = got;
            return true;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room >= limit)
            return false;
        room = room > limit / 2 ? limit : room * 2;
        if (out.size() < room)
            out.resize(room);
    }
}
