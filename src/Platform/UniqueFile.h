#pragma once
#include <string_view>
#include <sys/types.h>

#include "Platform/CString.h"

// A file made exclusively (O_EXCL, mode 0600) under a unique name, open for
// reading and writing. The descriptor belongs to the object and is closed by
// it; the file itself stays unless Remove is called.
class CUniqueFile
{
public:
    CUniqueFile() = default;
    CUniqueFile(CUniqueFile&& other) noexcept;
    CUniqueFile& operator=(CUniqueFile&& other) noexcept;
    ~CUniqueFile();

    // Makes folder/<prefix>XXXXXX<suffix>; an empty folder means the current
    // folder. False, with errno set, when no file could be made.
    bool Create(std::string_view folder, std::string_view prefix, std::string_view suffix);

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    const CString& Path() const { return m_path; }

    void Close();
    // Closes the descriptor and deletes the file.
    void Remove();
    // Takes the file's name out of its folder while the descriptor stays
    // open, so the file goes with the last descriptor however the process
    // ends. Path() keeps the name for messages; Remove then only closes.
    // False, with errno set, when the name could not be removed.
    bool Unlink();

private:
    CString m_path;
    int m_fd = -1;
    bool m_unlinked = false;
};

// The permissions a temporary file takes when it becomes target: the
// target's own when it exists, so a replaced file keeps its mode, else those
// of a file the user makes anew (0666 less the umask). Any thread may call it.
mode_t ModeForReplacing(const char* target);

// Writes all of data to a descriptor, resuming after interruptions and short
// writes. False, with errno set, when the system refused part of it.
bool WriteAll(int fd, const void* data, std::size_t size);
