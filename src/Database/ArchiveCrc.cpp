#include "Database/ArchiveCrc.h"

#include <isa-l/crc.h>

// The archive's CRC is the running register of the non-reflected CRC-32
// with neither the initial nor the final inversion; ISA-L's coder inverts
// both, so the register goes in and comes out inverted. A whole archive is
// checked on every load and every save: a table-driven CRC made it a tenth
// of both, the carry-less multiply of this one a hundredth of that.
std::uint32_t UpdateArchiveCrc(std::uint32_t crc, const void* data, std::size_t size)
{
    if (size == 0)
        return crc;
    return ~crc32_ieee(~crc, static_cast<const unsigned char*>(data), size);
}
