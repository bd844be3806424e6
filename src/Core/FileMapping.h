#pragma once
#include <cstddef>
#include <cstdint>

#include "Platform/CString.h"

// A file of the readers and writers: mapped whole into memory for reading,
// opened for plain sequential reading, or opened for writing, when writers
// write through its descriptor themselves. Used by one thread.
class CFileMapping
{
public:
    CFileMapping() = default;
    virtual ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // Opens the file for reading and maps all of it read-only. Raises
    // CFileException when the file cannot be opened; false, with the file
    // closed again, when it cannot be mapped (an empty file among them).
    // The mapping name is only recorded: mappings here are never shared by
    // name, so no name taken from input can reach the system.
    bool OpenMapped(const CString& fileName, const CString& mappingName);
    bool MapFile(const CString& fileName) { return OpenMapped(fileName, {}); }
    // Opens the file for reading through Read, without a mapping. Raises as
    // OpenMapped does; false when its size cannot be read.
    bool OpenForReading(const CString& fileName);
    // Opens or creates the file for reading and writing, others may read;
    // writing starts at its beginning. Raises CFileException on failure.
    bool OpenForWriting(const CString& fileName);
    // The next bytes of a file opened for reading; a short read is no error,
    // a failed one raises CFileException. Answers the bytes read.
    std::size_t Read(void* buffer, std::size_t count);
    // Unmaps the view; answers whether there was one and it went.
    bool Unmap();
    // For an open writable file: sets its end at length (at the current
    // position for 0) and flushes it to disk, then closes it. True at once
    // for a file that is not open. Raises CFileException when the end cannot
    // be set or the flush fails.
    bool CloseAt(std::uint64_t length);
    bool Close();

    bool IsOpen() const { return m_open; }
    bool IsWritable() const { return m_writable; }
    const CString& FileName() const { return m_fileName; }
    const CString& MappingName() const { return m_mappingName; }
    int Descriptor() const { return m_fd; }
    // The first byte of the mapped view, null when nothing is mapped.
    const char* View() const { return m_view; }
    // In 64 bits: a file of 4 GiB or more keeps its whole size.
    std::uint64_t Size() const { return m_size; }

private:
    int OpenReadDescriptor(const CString& fileName);

    bool m_writable = false;
    CString m_fileName;
    CString m_mappingName;
    int m_fd = -1;
    const char* m_view = nullptr;
    std::uint64_t m_size = 0;
    bool m_open = false;
};

// A file used through its mapped view.
class CMemoryMappedFile : public CFileMapping
{
};
