#pragma once
#include <cstddef>
#include <filesystem>
#include <vector>

#include "Platform/CString.h"

class CEntityDatabase;

// The folders post programs may write into: the database's project, tape
// and toolsheet folders (none without a database), the temporary-files
// folder and each folder of the setting "PostOutputRoot" (separated by ";"),
// each resolved through its links. Folders that do not exist are left out.
std::vector<std::filesystem::path> AllowedOutputFolders(const CEntityDatabase* database);

// The folder a file is to be written into, its links resolved. One that is
// not there, or a file in its place, raises the failure that names it with
// what to do; any other cause the file exception. Every writer checks its
// target's folder here, so that a missing folder reads the same from each.
std::filesystem::path ExistingOutputFolder(const std::filesystem::path& target);

// The target's path with its folders' links resolved, when that folder lies
// in one of the allowed folders; otherwise raises the failure naming the
// resolved path (a folder that does not exist raises the file exception).
std::filesystem::path ResolveAllowedOutputPath(const CString& path,
                                               const std::vector<std::filesystem::path>& allowed);

// An output file of a post program. The new content grows in a temporary
// file beside the target (made exclusively, mode 0600) and replaces the
// target only when the file is closed, so a reader or a crash never sees a
// file that is half old and half new. It takes the target's mode or, for a
// new target, the mode the user's umask gives a new file. The target must lie, after its
// folders' links are resolved, in one of the allowed folders and must not be
// a link itself. Failures raise the file exception with the system's cause.
// One thread at a time.
class COutputFile
{
public:
    COutputFile() = default;
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    virtual ~COutputFile();  // closes an open file, replacing the target

    // A target outside the folders, or one that is a link, raises a failure
    // naming the resolved path and opens nothing.
    bool OpenForWriting(const CString& path, const std::vector<std::filesystem::path>& allowed);
    // Writes at the current position, through a buffer that Close empties;
    // to a closed file it raises.
    void WriteBytes(const void* data, std::size_t count);
    // Flushes the temporary file and puts it in the target's place; true,
    // also when nothing is open.
    bool CloseFile();
    // Closes the file and removes the temporary one: the target stays as it
    // was. Nothing is raised.
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    // The target's resolved path, kept for the messages of later failures.
    const CString& FileName() const { return m_name; }
    const CString& TemporaryName() const { return m_temporary; }

private:
    // A post program writes one short block per move: the blocks are
    // gathered before they reach the file.
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    void Flush();

    int m_fd = -1;
    std::vector<char> m_buffer;
    CString m_name;
    CString m_temporary;
    unsigned m_mode = 0600;  // what the target takes when the file is closed
};
