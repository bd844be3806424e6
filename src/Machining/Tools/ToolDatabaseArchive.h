#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Platform/CString.h"

// The byte stream of one tool catalogue file: opened for writing, it appends
// to the file; opened for reading, it reads the file whole and then hands out
// its bytes in order. Counts in older catalogues are 4 bytes wide, in newer
// ones 8 (the long-count option). One thread at a time.
// Placeholder: the catalogue records themselves are not built yet; only the
// byte stream is.
class CToolDatabaseArchive
{
public:
    struct SReading
    {
    };

    // Writing makes the file anew. Raises CFileException when the file cannot
    // be opened.
    explicit CToolDatabaseArchive(const CString& path);
    CToolDatabaseArchive(const CString& path, bool longCounts, SReading);
    ~CToolDatabaseArchive();
    CToolDatabaseArchive(const CToolDatabaseArchive&) = delete;
    CToolDatabaseArchive& operator=(const CToolDatabaseArchive&) = delete;

    // Raises CFileException when the bytes cannot be written.
    CToolDatabaseArchive& Write(const void* data, std::size_t byteCount);
    // Raises 5709 for a read past the end of the file.
    CToolDatabaseArchive& Read(void* data, std::size_t byteCount);
    std::uint64_t BytesLeft() const { return m_bytes.size() - m_readPosition; }
    bool UsesLongCounts() const { return m_longCounts; }
    bool IsWriting() const { return m_file != nullptr; }

private:
    CString m_path;
    std::FILE* m_file = nullptr;        // writing only
    std::vector<std::uint8_t> m_bytes;  // reading only
    std::size_t m_readPosition = 0;
    bool m_longCounts = false;
};
