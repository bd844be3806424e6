#pragma once
#include <vector>

#include "Platform/CString.h"

class ILogContext;
class LiveWorkUnit;

// The external KPOST post-processors installed beside the host executable:
// where their programs are, the list tool that names the post-processors of
// the KPOST database, and the program that turns a CL file into a tape file.
// Both programs are started from absolute paths with an argument vector and
// an environment of exactly four variables; the calling thread waits for
// them, checking its work unit every 2 s and stopping them at the time limit
// of external programs. Any thread; each call of the list tool writes
// its list into a folder of its own, so calls from two threads do not meet.
class CKPOSTInterface
{
public:
    // One post-processor of the list tool's answer.
    class CKPOSTPostProcessor
    {
    public:
        virtual ~CKPOSTPostProcessor() = default;

        const CString& GetIdentifier() const { return m_identifier; }  // passed with -po:
        const CString& GetExtension() const { return m_extension; }    // with its "."
        const CString& GetName() const { return m_name; }              // shown and stored

        CString m_identifier;
        CString m_extension;
        CString m_name;
    };

    // The installation beside the host executable, or in the folder set.
    CKPOSTInterface();
    // Where the default installation is looked for from now on (a folder
    // ending with a separator); empty for the one beside the executable.
    // For hosts that keep KPOST elsewhere, and tests. Set before use.
    static void SetInstallationFolder(CString kpostFolder);
    // An installation in the folder (ending with a separator).
    explicit CKPOSTInterface(CString kpostFolder);

    const CString& GetKPOSTFolder() const { return m_kpostFolder; }
    CString GetBinFolder() const;
    CString GetDefaultDatabaseFolder() const;
    static CString GetPlatformName();
    CString GetProgramPath() const;
    CString GetListToolPath() const;
    // "NAME=value" texts: MC, VELDRA_DIRECTORY, TEMP and TMP, in that order.
    std::vector<CString> BuildEnvironment() const;
    // The database folder both programs are given: the setting
    // "PostProcessorFolder", else the installation's own.
    CString GetDatabaseFolder() const;

    // Runs the list tool into a new folder of the temporary-files folder and
    // answers the list file's path; empty when the tool could not be started
    // or wrote no list. The caller removes the file's folder (RemoveList).
    CString RunListTool() const;
    CString RunListTool(LiveWorkUnit& unit) const;
    static void RemoveList(const CString& listPath);
    // Appends the entries of the list tool's answer in its order; false when
    // there is no answer. An entry whose identifier is not a plain word of
    // letters, digits, "_", "-" and "." is skipped with a log line. Without a
    // unit (dialogs, built-ins) only the time limit ends a hung list tool.
    bool GetPostProcessors(std::vector<CKPOSTPostProcessor>& list) const;
    bool GetPostProcessors(LiveWorkUnit& unit, std::vector<CKPOSTPostProcessor>& list) const;
    // Runs the program on the CL file; true when it ended and the tape file
    // exists.
    bool RunPostProcessor(LiveWorkUnit& unit, const CString& clFile, const CString& identifier,
                          const CString& tapeFile, const CString& listingFile) const;

    // Where a program stopped at the time limit is logged; the thread's own
    // log context when none is set.
    void SetLog(const ILogContext* log) { m_log = log; }

private:
    // Starts the program in the binaries folder and waits for its end.
    bool RunAndWait(LiveWorkUnit& unit, const CString& program,
                    const std::vector<CString>& arguments) const;

    CString m_kpostFolder;
    const ILogContext* m_log = nullptr;
};

// Whether a list-file identifier may be handed to kpost: letters, digits,
// "_", "-" and ".", and no more than that.
bool IsPlainKPOSTIdentifier(const CString& identifier);

// One line of the list file; false when the line is no entry.
bool ParseKPOSTListLine(const CString& line, CKPOSTInterface::CKPOSTPostProcessor& entry);
