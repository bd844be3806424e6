#pragma once
#include <cstddef>
#include <cstdint>

// The archive file's 32-bit CRC: polynomial 0x04C11DB7, most significant bit
// first, initial value 0, no final inversion. Continues crc over the bytes.
// Any thread may call it.
std::uint32_t UpdateArchiveCrc(std::uint32_t crc, const void* data, std::size_t size);
