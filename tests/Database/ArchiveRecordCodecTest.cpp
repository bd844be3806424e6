/*
 * Checks the record compressor and decompressor against zlib in both directions: streams from
 * CArchiveRecordDeflater are read back by zlib and by CArchiveRecordInflater, and streams that
 * zlib wrote go through the inflater. The helpers build inputs of known character, and the noise
 * comes from fixed seeds so that runs repeat. One deflater and one inflater serve a whole run of
 * records, so state carried over from earlier records is under test too and the order of the
 * records matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "Database/ArchiveRecordCodec.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// What a toolpath record looks like: float coordinates, then 64-bit codes.
Bytes ToolpathLike(int seed)
{
    // Each record is 2000 bytes: 100 points of three 4-byte floats give 1200, and 100 eight-byte
    // counters give 800. The seed moves the first coordinate and changes the pattern of the
    // second, while the third repeats every ten points whatever the seed.
    Bytes bytes;
    for (int i = 0; i < 100; ++i) {
        const float xyz[] = {static_cast<float>(seed) + 4.0f * static_cast<float>(i) / 7.0f,
                             static_cast<float>(i * seed % 97) * 0.25f, 0.1f * (i % 10)};
        const auto* raw = reinterpret_cast<const std::uint8_t*>(xyz);
        bytes.insert(bytes.end(), raw, raw + sizeof xyz);
    }
    for (std::uint64_t i = 0; i < 100; ++i) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&i);
        bytes.insert(bytes.end(), raw, raw + sizeof i);
    }
    return bytes;
}

Bytes Noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

Bytes Text(std::size_t size)
{
    // The line has 32 bytes, so Text(100) appends four copies to reach 128 and the resize cuts the
    // last one short.
    const std::string line = "G1 X12.500 Y-3.250 Z0.100 F1200\n";
    Bytes bytes;
    while (bytes.size() < size)
        bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.resize(size);
    return bytes;
}

// The stream as any zlib reader takes it, or nothing when it refuses it.
bool ZlibInflates(std::span<const std::uint8_t> stream, const Bytes& expected)
{
    // One spare byte lets a stream that yields one byte too many show up as a wrong size in the
    // comparison, and it keeps the buffer from being empty when nothing is expected.
    Bytes out(expected.size() + 1);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, stream.data(), stream.size()) != Z_OK)
        return false;
    out.resize(size);
    return out == expected;
}

Bytes ZlibDeflate(const Bytes& data, int level)
{
    Bytes out(compressBound(data.size()));
    uLongf size = out.size();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns Bytes.
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
    out.resize(size);
    return out;
}
}  // namespace

TEST(ArchiveRecordCodec, LevelsAreThoseDeflateTakes)
{
    for (const int level : {-1, 0, 1, 9})
        EXPECT_TRUE(CArchiveRecordDeflater::IsValidLevel(level)) << level;
    for (const int level : {-2, 10, 42})
        EXPECT_FALSE(CArchiveRecordDeflater::IsValidLevel(level)) << level;
}

// Every level writes complete zlib streams that zlib itself reads back, over
// a run of records whose content changes under the fitted codes: codes
// fitted to coordinates must still carry noise, text, an empty record and
// records larger than anything sampled.
TEST(ArchiveRecordCodec, EveryLevelWritesStreamsThatZlibReads)
{
    std::vector<Bytes> records;
    for (int n = 0; n < 300; ++n)
        records.push_back(ToolpathLike(n));
    records.push_back(Noise(5000, 1));
    records.push_back({});
    records.push_back(Text(3 << 20));
    records.push_back(Bytes(200000, 0));
    records.push_back(Noise(1 << 20, 2));
    for (int n = 0; n < 50; ++n)
        records.push_back(Text(100 + 37 * n));
    records.push_back({7});

    for (const int level : {-1, 0, 1, 2, 6, 9}) {
        CArchiveRecordDeflater deflater(level);
        CArchiveRecordInflater inflater;
        Bytes back;
        std::size_t fitted = 0, stored = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Bytes& record = records[i];
            const auto stream = deflater.Compress(record.data(), record.size());
            ASSERT_FALSE(stream.empty()) << level << " " << i;
            ASSERT_TRUE(ZlibInflates(stream, record)) << level << " " << i;
            std::size_t produced = 0;
            ASSERT_TRUE(
                inflater.Inflate(stream.data(), stream.size(), record.size() + 64, back, produced))
                << level << " " << i;
            ASSERT_EQ(produced, record.size()) << level << " " << i;
            EXPECT_TRUE(std::equal(record.begin(), record.end(), back.begin()))
                << level << " " << i;
            if (i < 300) {
                fitted += stream.size();
                stored += record.size();
            }
        }
        if (level != 0) {
            // The first 300 records hold 600000 bytes, so their streams must stay below 450000 in
            // total. Level 0 is exempt because deflate stores the data uncompressed there and adds
            // its framing.
            EXPECT_LT(fitted, stored * 3 / 4) << "coordinates shrink at level " << level;
        }
    }
}

TEST(ArchiveRecordCodec, BrokenStreamsAndOverlongOnesAreRefused)
{
    const Bytes record = Text(50000);
    const Bytes good = ZlibDeflate(record, 9);
    CArchiveRecordInflater inflater;
    Bytes out;
    std::size_t produced = 0;
    ASSERT_TRUE(inflater.Inflate(good.data(), good.size(), record.size(), out, produced))
        << "a stream of another writer, filling the limit exactly";
    EXPECT_EQ(produced, record.size());

    struct Case
    {
        const char* what;
        Bytes stream;
        std::size_t limit;
    };
    Bytes badChecksum = good;
    // The last byte belongs to the Adler-32 checksum that closes a zlib stream, so the data still
    // inflates and the final check has to refuse it.
    badChecksum.back() ^= 1;
    Bytes badHeader = good;
    badHeader[0] = 0x79;  // not deflate
    const Case cases[] = {
        {"cut short", Bytes(good.begin(), good.begin() + good.size() / 2), record.size()},
        {"checksum", badChecksum, record.size()},
        {"header", badHeader, record.size()},
        {"past the limit", good, record.size() - 1},
        {"empty", {}, record.size()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(inflater.Inflate(c.stream.data(), c.stream.size(), c.limit, out, produced))
            << c.what;
        // produced still holds 50000 from the good stream when the first case runs, so a refusal
        // has to reset it and not just leave it alone.
        EXPECT_EQ(produced, 0u) << c.what;
    }
}
