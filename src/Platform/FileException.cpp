/*
 * Turns an errno value into a file exception, and that exception into a sentence for the user.
 * ThrowFileException maps the error to a cause and throws it together with the raw error and the
 * name; GetErrorMessage later picks the sentence by cause and uses the kept error to explain some
 * bad paths more closely.
 */
#include "Platform/FileException.h"

#include <cerrno>
#include <iterator>
#include <utility>

namespace {
// MFC's own texts for each cause; %1 is the file name or "an unnamed file".
const char* const kCauseTexts[] = {
    "No error occurred.",
    "An unexpected error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};
// The cause is the index into the table, so the texts must stand in the order of the enum. This
// catches a missing or surplus text, but not two that are swapped.
static_assert(std::size(kCauseTexts) == CFileException::endOfFile + 1);
}  // namespace

CFileException::CFileException(Cause cause, int osError, CString fileName)
    : m_cause(cause), m_osError(osError), m_fileName(std::move(fileName))
{
}

bool CFileException::GetErrorMessage(char* buffer, std::size_t capacity,
                                     unsigned* helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    CString text = kCauseTexts[m_cause];
    // For an unnamed file that was not found, at is 0 and the text becomes "an unnamed file was
    // not found.", whose first letter is then raised. "No error occurred." has no placeholder and
    // stays as it is.
    const auto at = text.find("%1");
    if (at != CString::npos)
        text.replace(at, 2, m_fileName.empty() ? "an unnamed file" : m_fileName);
    // A sentence that starts with the placeholder starts with a capital.
    if (at == 0 && m_fileName.empty())
        text[0] = 'A';
    // "an invalid path" leaves the user to find which part is wrong.
    if (m_cause == badPath && m_osError == ENOTDIR)
        text += " A part of it before the file's name is a file, not a folder: name a file in a "
                "folder.";
    else if (m_cause == badPath && m_osError == ENAMETOOLONG)
        text += " The path, or a name in it, is longer than the system takes: give a shorter one.";
    CopyTextToBuffer(text, buffer, capacity);
    return true;
}

// Several errors share a cause, so the mapping cannot be reversed; that is why the exception keeps
// the raw error too. Unlisted errors become genericException, and no errno value leads to
// directoryFull or endOfFile.
CFileException::Cause CFileException::CauseOfOsError(int osError)
{
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return removeCurrentDir;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
        return sharingViolation;
    case ENOLCK:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void ThrowFileException(int osError, const CString& fileName)
{
    throw CFileException(CFileException::CauseOfOsError(osError), osError, fileName);
}
