#include "Database/ArchiveCrc.h"

#include <array>

namespace {
constexpr std::uint32_t kPolynomial = 0x04C11DB7;

// Table k gives the CRC of a byte followed by k zero bytes, so that eight
// bytes fold into the register at once: a whole archive is checked on every
// load and every save, and one byte at a time made the CRC a tenth of both.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeTables()
{
    CrcTables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        tables[0][i] = value;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
}

constexpr CrcTables kTables = MakeTables();

std::uint32_t BigEndianWord(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}
}  // namespace

std::uint32_t UpdateArchiveCrc(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto& t = kTables;
    for (; size >= 8; size -= 8, bytes += 8) {
        const std::uint32_t high = crc ^ BigEndianWord(bytes);
        const std::uint32_t low = BigEndianWord(bytes + 4);
        crc = t[7][high >> 24] ^ t[6][(high >> 16) & 0xFF] ^ t[5][(high >> 8) & 0xFF] ^
              t[4][high & 0xFF] ^ t[3][low >> 24] ^ t[2][(low >> 16) & 0xFF] ^
              t[1][(low >> 8) & 0xFF] ^ t[0][low & 0xFF];
    }
    for (; size > 0; --size, ++bytes)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *bytes];
    return crc;
}
