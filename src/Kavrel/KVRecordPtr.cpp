#include "Kavrel/KVRecordPtr.h"

#include <bit>
#include <cstdint>

float CKVRecordPtr::ReadFloat()
{
    std::int32_t bits = 0;
    if (!ReadInt32(bits))
        throw CKVRecordException("Kavrel\\KVRecordPtr", 11);
    return std::bit_cast<float>(bits);
}
