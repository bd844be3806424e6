#include "Database/MemoryArchive.h"

#include <cstring>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

EntityArchive& CMemoryEntityArchive::Write(const void* data, std::size_t byteCount)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + byteCount);
    return *this;
}

EntityArchive& CMemoryEntityArchive::Read(void* data, std::size_t byteCount)
{
    if (byteCount > BytesLeft())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (byteCount != 0)
        std::memcpy(data, m_bytes.data() + m_readPosition, byteCount);
    m_readPosition += byteCount;
    return *this;
}
