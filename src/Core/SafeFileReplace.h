#pragma once
#include <cstddef>
#include <string_view>

#include "Platform/CString.h"
#include "Platform/UniqueFile.h"

// Writes a new version of a file beside the old one and swaps it in only when
// the writer says the new content is complete, so a failed write never
// destroys the existing file. One writer thread per object.
//
// The new content goes to a temporary file in the target's folder. Finishing
// a committed replacement flushes that file to disk and renames it over the
// target, which the system does in one step: the target is never missing and
// never half written. Without a commit the temporary file is deleted. A
// writer that dies first leaves its temporary file, named after the target;
// the next replacement of the same target deletes it.
class CSafeFileReplace
{
public:
    // Deletes the leftovers of dead writers of the target, then makes the
    // temporary file ("VLD" prefix) in the target's folder; raises
    // CFileException when it cannot be made.
    explicit CSafeFileReplace(CString targetPath);
    ~CSafeFileReplace();  // Finish, with any failure swallowed
    CSafeFileReplace(const CSafeFileReplace&) = delete;
    CSafeFileReplace& operator=(const CSafeFileReplace&) = delete;

    // Appends to the new content; raises CFileException when the system
    // refuses any of it.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // The new content is complete.
    void Commit() { m_committed = true; }
    // Swaps the new content in (committed) or discards it (not committed),
    // once. A committed swap that fails raises CFileException and leaves the
    // target as it was and the temporary file on disk.
    void Finish();

    const CString& TargetPath() const { return m_targetPath; }
    const CString& TempPath() const { return m_temp.Path(); }
    // For writers that fill in parts of the new content at given offsets.
    int TempDescriptor() const { return m_temp.Descriptor(); }
    bool IsCommitted() const { return m_committed; }

private:
    CString m_targetPath;
    CUniqueFile m_temp;
    bool m_committed = false;
    bool m_finished = false;
};
