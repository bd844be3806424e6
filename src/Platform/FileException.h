#pragma once
#include <cstddef>

#include "Platform/CString.h"
#include "Platform/Exception.h"

// A file operation failed, as MFC's file exception: a cause derived from the
// operating-system error, that error, and the file name when one is known.
class CFileException : public CException
{
public:
    enum Cause
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(Cause cause, int osError, CString fileName);
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

    Cause GetCause() const { return m_cause; }
    int OsError() const { return m_osError; }
    const CString& FileName() const { return m_fileName; }

    // The cause that an errno value stands for.
    static Cause CauseOfOsError(int osError);

private:
    Cause m_cause;
    int m_osError;
    CString m_fileName;
};

// Raises the file exception for an errno value; fileName may be empty.
[[noreturn]] void ThrowFileException(int osError, const CString& fileName = {});
