#pragma once
#include <cstdio>
#include <memory>

#include "Core/LogFile.h"
#include "Host/KLVHBInterface.h"
#include "Platform/UniqueFile.h"

class CDatabaseErrorLog;

// Where a host session's log lines go: a log file of its own in the
// temporary-files folder, standard error when the host asked for it, and the
// database's error log, which keeps the error lines. Lines arrive on any
// thread with the sink's lock held, which serialises them.
class CHostLogWindow : public ILogWindow
{
public:
    explicit CHostLogWindow(CDatabaseErrorLog& errorLog);
    void PostLogLine(std::int32_t level, std::unique_ptr<CString> line) override;

    // Empty when no log file could be made.
    const CString& LogFilePath() const { return m_file.Path(); }

private:
    CDatabaseErrorLog& m_errorLog;
    CUniqueFile m_file;
    bool m_toStandardError;
};

// Whether the host set the switch: any value but empty and "0".
bool IsLogToStandardErrorRequested();
