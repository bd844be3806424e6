#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

#include "Platform/CString.h"

// Problem reports: when a plan fails, everything needed to reproduce it (the
// plan as macro source, a short XML description and, when asked for, the
// input documents it was loaded from) is gathered in a fresh private folder
// under the temporary-files folder, packed into one zip file and handed to
// the reporter program "KLVErrorReport.exe" beside the host executable. When
// the reporter cannot be started the zip file is copied into the project
// folder instead. Reports are made one at a time in the whole process; any
// thread may ask for one.

// What a report needs of the plan it reports.
class IProblemReportSource
{
public:
    virtual ~IProblemReportSource() = default;
    virtual std::int32_t PlanEntityType() const = 0;
    // The display name of the plan's type, blanks and all.
    virtual CString PlanTypeName() const = 0;
    virtual bool WritePlanMacro(std::FILE* file) const = 0;
    // The document files of the loader plans the plan depends on.
    virtual std::vector<CString> InputDocuments() const = 0;
    virtual CString ProjectFolder() const = 0;
};

// Where reports take their time from. Each report's time is later than the
// last one this clock gave, so that two reports never share a stamp; while
// the time has not moved on, the clock pauses and is read again.
class CProblemReportClock
{
public:
    virtual ~CProblemReportClock() = default;
    // The process's clock: seconds of the system time, pausing 50 ms.
    static CProblemReportClock& System();

    std::time_t NextStampTime();

protected:
    virtual std::time_t Now();
    virtual void Pause();

private:
    std::time_t m_last = 0;  // under the report lock
};

struct SProblemReportOptions
{
    bool systemReport = true;  // false: the user asked for it
    CString userComments;
    // Customer documents leave the machine only when this asks for them.
    bool includeInputDocuments = false;
    // Empty: the folder of the program settings and the reporter beside the
    // host executable.
    CString temporaryFolder;
    CString reporterProgram;
    CProblemReportClock* clock = nullptr;  // null: the system's
};

// Makes one report. Ordinary failures (no folder, no macro, no zip) end it
// without a report and without a message; a macro file that cannot be made
// raises CFileException.
void MakeProblemReport(const IProblemReportSource& plan, const SProblemReportOptions& options);

// "20260314093000_": the report's time in UTC, as its file names begin.
CString ProblemReportStamp(std::time_t time);
// The type name with its blanks removed, as the report's files name it.
CString ProblemReportPlanName(const CString& typeName);
// The lines of details.txt, comments escaped for XML, lines ended by CR LF.
CString ProblemReportDetails(const CString& planName, std::int32_t planType, bool systemReport,
                             const CString& userComments);
