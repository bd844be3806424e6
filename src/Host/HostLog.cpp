#include "Host/HostLog.h"

#include <cstdlib>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "Core/ProgramSettings.h"

bool IsLogToStandardErrorRequested()
{
    const char* value = std::getenv(kLogToStandardErrorVariable);
    return value && *value && CString(value) != "0";
}

CHostLogWindow::CHostLogWindow(CDatabaseErrorLog& errorLog)
    : m_errorLog(errorLog), m_toStandardError(IsLogToStandardErrorRequested())
{
    // A session without a log file still runs; its lines then reach only the
    // error log and, when asked for, standard error.
    m_file.Create(CProgramSettings::Instance().GetTemporaryFilesFolder(), "kavrel-", ".log");
}

void CHostLogWindow::PostLogLine(std::int32_t level, std::unique_ptr<CString> line)
{
    if (!line)
        return;
    if (m_file.IsOpen())
        WriteAll(m_file.Descriptor(), line->data(), line->size());
    if (m_toStandardError)
        WriteAll(STDERR_FILENO, line->data(), line->size());
    m_errorLog.PostLogLine(level, std::move(line));
}
