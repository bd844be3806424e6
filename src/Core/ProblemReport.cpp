/*
 * Builds one report from start to finish under a process-wide lock: stamp, private folder, macro,
 * optional documents, details, zip, then the reporter process. MakeProblemReport drives it and the
 * other functions each supply a step. Cleanup rests on CReportFolder, whose destructor unlinks the
 * files registered with Remove and then tries to remove the folder, so registering a file or
 * leaving it out decides whether it outlives the call. The clock's last stamp is shared state that
 * relies on the same lock.
 */
#include "Core/ProblemReport.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Core/SystemInfo.h"
#include "Core/ValueList.h"
#include "Core/ZipFileSet.h"
#include "Platform/SpinLock.h"
#include "Core/ProgramSettings.h"
#include "Platform/FileException.h"
#include "Platform/UniqueFile.h"

extern char** environ;

namespace {
constexpr int kFolderAttempts = 10;
constexpr const char* kReporter = "KLVErrorReport.exe";

// Held for the whole of MakeProblemReport, which also protects the last stamp kept in the clock.
SpinLockWord g_reportLock{0};

// Works in a single pass over the input, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c.
CString XmlEscaped(const CString& text)
{
    CString out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The report folder and what is in it, removed again on every way out but
// the one where the reporter took the zip file.
class CReportFolder
{
public:
    explicit CReportFolder(const CString& temporaryFolder)
    {
        // The pattern is formed anew for each attempt because mkdtemp overwrites its X characters
        // in place. The path is set only on success, so an empty path means that all ten attempts
        // failed.
        for (int attempt = 0; attempt < kFolderAttempts && m_path.empty(); ++attempt) {
            CString pattern = JoinPath(temporaryFolder, "VLXXXXXX");
            if (::mkdtemp(pattern.data()))
                m_path = pattern;
        }
    }
    ~CReportFolder()
    {
        // Files go first, since rmdir removes only an empty folder. Unlinking a file that was
        // never created merely fails, so a name may be registered before the file exists.
        for (const CString& file : m_files)
            ::unlink(file.c_str());
        if (!m_path.empty())
            ::rmdir(m_path.c_str());  // stays when the reporter's zip is in it
    }
    CReportFolder(const CReportFolder&) = delete;
    CReportFolder& operator=(const CReportFolder&) = delete;

    const CString& Path() const { return m_path; }
    CString File(const CString& name) const { return JoinPath(m_path, name); }
    // A file deleted when the folder goes.
    void Remove(const CString& file) { m_files.push_back(file); }

private:
    CString m_path;
    std::vector<CString> m_files;
};

bool WriteTextFile(const CString& path, const CString& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, text.data(), text.size());
    // The close comes first in the condition so that the descriptor is released after a failed
    // write too; an error reported by close also counts as a failure.
    return ::close(fd) == 0 && written;
}

// Starts the reporter with an argument vector: no shell reads the paths.
// The child is reaped by a thread of its own, so it never lingers.
int StartReporter(const CString& program, const CString& zipPath, const CString& projectFolder)
{
    // A named local, because argv holds a bare pointer into it that must stay valid until
    // posix_spawn returns.
    const CString folderArgument = AppendBackslash(projectFolder);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(zipPath.c_str()),
                    const_cast<char*>(folderArgument.c_str()), nullptr};
    pid_t child = 0;
    const int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0)
        return error;
    // The process id is captured by value, since the detached thread outlives this call. The wait
    // is repeated when a signal interrupts it.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

}  // namespace

CProblemReportClock& CProblemReportClock::System()
{
    // One shared instance, so reports made without a clock of their own are stamped against the
    // same last time.
    static CProblemReportClock clock;
    return clock;
}

std::time_t CProblemReportClock::NextStampTime()
{
    // Stamps have a resolution of one second. If the last one was 100 and Now still gives 100, the
    // loop pauses until it reads 101 or more.
    std::time_t now = Now();
    while (now <= m_last) {
        Pause();
        now = Now();
    }
    m_last = now;
    return now;
}

std::time_t CProblemReportClock::Now()
{
    return std::time(nullptr);
}

void CProblemReportClock::Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

CString ProblemReportStamp(std::time_t time)
{
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    // Fourteen digits, the underscore and the terminator take 16 bytes of the 32. Time 0 gives
    // "19700101000000_".
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S_", &utc);
    return buffer;
}

CString ProblemReportPlanName(const CString& typeName)
{
    // Only the space character is dropped; tabs and other characters pass through into the file
    // names.
    CString name;
    for (const char c : typeName)
        if (c != ' ')
            name += c;
    return name;
}

CString ProblemReportDetails(const CString& planName, std::int32_t planType, bool systemReport,
                             const CString& userComments)
{
    // The reporter reads the file as Windows text: every line ends with CR LF.
    const char* const end = "\r\n";
    // The first literal is wrapped in a CString because two plain character pointers cannot be
    // added.
    CString text = CString("<ProblemReport>") + end;
    text += "<Plan>" + XmlEscaped(planName) + "</Plan>" + end;
    text += "<PlanEntityTypeNumber>" + std::to_string(planType) + "</PlanEntityTypeNumber>" + end;
    text += CString("<Product>Kavrel</Product>") + end;
    text += CString("<FullVersionNumber>1,0,0,0</FullVersionNumber>") + end;
    text += CString("<Program>Kavrel</Program>") + end;
    text += CString("<ReportType>") + (systemReport ? "System" : "User") + "</ReportType>" + end;
    text += "<UserComments>" + XmlEscaped(userComments) + "</UserComments>" + end;
    text += CString("</ProblemReport>") + end;
    return text;
}

void MakeProblemReport(const IProblemReportSource& plan, const SProblemReportOptions& options)
{
    // Declared before the folder object, so it is released after the folder's cleanup has run.
    CSpinLockGuard lock(g_reportLock);
    const std::int32_t type = plan.PlanEntityType();
    const CString name = ProblemReportPlanName(plan.PlanTypeName());
    CProblemReportClock& clock = options.clock ? *options.clock : CProblemReportClock::System();
    const CString base = ProblemReportStamp(clock.NextStampTime()) + name;

    const CString temporary = options.temporaryFolder.empty()
                                  ? CProgramSettings::Instance().GetTemporaryFilesFolder()
                                  : options.temporaryFolder;
    CReportFolder folder(temporary);
    if (folder.Path().empty())
        return;

    const CString macroPath = folder.File(base + ".mco");
    // The x flag makes the open fail if the file already exists, so nothing is overwritten.
    std::FILE* macro = std::fopen(macroPath.c_str(), "wbx");
    if (!macro)
        ThrowFileException(errno, macroPath);
    // Registered before the plan writes to it, so the early return below also leaves no macro
    // behind.
    folder.Remove(macroPath);
    const bool written = plan.WritePlanMacro(macro);
    // fclose stands first so that the file is closed even when the plan reported failure. It also
    // flushes the buffer, so a full disk may show up only here.
    if (std::fclose(macro) != 0 || !written)
        return;

    StringList files(true);
    files.Add(macroPath);
    // The documents are zipped from where they lie and are not registered with the folder, so
    // cleanup leaves the originals alone. Empty names and missing files are skipped without ending
    // the report.
    if (options.includeInputDocuments)
        for (const CString& document : plan.InputDocuments())
            if (!document.empty() && FileExists(document))
                files.Add(document);

    const CString detailsPath = folder.File("details.txt");
    // Registered before the write so that a half-written file goes too. If the write fails, the
    // report continues without the details.
    folder.Remove(detailsPath);
    if (WriteTextFile(detailsPath,
                      ProblemReportDetails(name, type, options.systemReport, options.userComments)))
        files.Add(detailsPath);

    const CString zipPath = folder.File(base + ".zip");
    if (!ZipFileSet(zipPath, files)) {
        // A partly written zip would otherwise keep the folder from being removed.
        folder.Remove(zipPath);
        return;
    }

    const CString program = options.reporterProgram.empty() ? GetExecutableFolder() + kReporter
                                                            : options.reporterProgram;
    const CString projectFolder = plan.ProjectFolder();
    const int error = StartReporter(program, zipPath, projectFolder);
    // The zip has not been registered here, so the destructor's rmdir finds the folder occupied
    // and leaves both.
    if (error == 0)
        return;  // the zip file stays in the folder for the reporter
    if (!options.systemReport)
        ShowSystemErrorMessage(error);
    // Without a project folder a relative copy would land wherever the process
    // happens to run.
    if (!projectFolder.empty()) {
        std::error_code copyError;
        std::filesystem::copy_file(zipPath.c_str(), JoinPath(projectFolder, GetFileName(zipPath)),
                                   std::filesystem::copy_options::overwrite_existing, copyError);
    }
    // Registration only marks the zip for deletion when the folder object is destroyed, which is
    // after the copy above.
    folder.Remove(zipPath);
}
