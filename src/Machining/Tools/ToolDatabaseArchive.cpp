#include "Machining/Tools/ToolDatabaseArchive.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Platform/FileException.h"

CToolDatabaseArchive::CToolDatabaseArchive(const CString& path)
    : m_path(path), m_file(std::fopen(path.c_str(), "wb"))
{
    if (!m_file)
        ThrowFileException(errno, path);
}

CToolDatabaseArchive::CToolDatabaseArchive(const CString& path, bool longCounts, SReading)
    : m_path(path), m_longCounts(longCounts)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        ThrowFileException(errno != 0 ? errno : ENOENT, path);
    m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

CToolDatabaseArchive::~CToolDatabaseArchive()
{
    if (m_file)
        std::fclose(m_file);
}

CToolDatabaseArchive& CToolDatabaseArchive::Write(const void* data, std::size_t byteCount)
{
    if (byteCount != 0 && std::fwrite(data, 1, byteCount, m_file) != byteCount)
        ThrowFileException(errno, m_path);
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::Read(void* data, std::size_t byteCount)
{
    if (byteCount > BytesLeft())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (byteCount != 0)
        std::memcpy(data, m_bytes.data() + m_readPosition, byteCount);
    m_readPosition += byteCount;
    return *this;
}
