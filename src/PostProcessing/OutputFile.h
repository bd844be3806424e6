#pragma once
#include <cstddef>

#include "Platform/CString.h"

// An output file of a post program, written from its start: opening keeps an
// existing file's bytes, writing overwrites them, closing cuts off whatever
// lies beyond the last byte written. Failures raise the file exception with
// the system's cause. One thread at a time.
class COutputFile
{
public:
    COutputFile() = default;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    virtual ~COutputFile();  // closes an open file

    // Opens for reading and writing, creating the file when absent.
    bool OpenForWriting(const CString& path);
    // Writes at the current position; to a closed file it raises.
    void WriteBytes(const void* data, std::size_t count);
    // Cuts the file at the current position, flushes it and closes; true,
    // also when nothing is open.
    bool CloseFile();

    bool IsOpen() const { return m_fd >= 0; }
    const CString& FileName() const { return m_name; }

private:
    int m_fd = -1;
    CString m_name;  // the last file opened, kept for the messages of later failures
};
