#pragma once
#include <cstdint>

#include "Platform/CString.h"

// A file of the readers and writers: opened for writing here; writers write
// through its descriptor themselves. Used by one thread.
// Placeholder: only opening for writing and closing exist yet; mapping and
// reading arrive with the input-file layer.
class CFileMapping
{
public:
    CFileMapping() = default;
    virtual ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // Opens or creates the file for reading and writing, others may read;
    // writing starts at its beginning. Raises CFileException on failure.
    bool OpenForWriting(const CString& fileName);
    // For an open writable file: sets its end at length (at the current
    // position for 0) and flushes it to disk, then closes it. True at once
    // for a file that is not open. Raises CFileException when the end cannot
    // be set or the flush fails.
    bool CloseAt(std::uint64_t length);
    bool Close();

    bool IsOpen() const { return m_open; }
    bool IsWritable() const { return m_writable; }
    const CString& FileName() const { return m_fileName; }
    int Descriptor() const { return m_fd; }

private:
    bool m_writable = false;
    CString m_fileName;
    int m_fd = -1;
    bool m_open = false;
};
