#include "PostProcessing/KPOSTInterface.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/ThreadDatabase.h"
#include "PostProcessing/ExternalProgram.h"
#include "PostProcessing/PostProcessingMessages.h"

namespace {
constexpr const char* kPlatformName = "winbins";
constexpr const char* kListFileName = "kpenum.txt";
// Lines of the list tool name KPOST's own post-processors with this mark.
constexpr const char* kEntryMark = "KPMC01";

constexpr const char* kWhiteSpace = " \t\r\n\f\v";

CString Trimmed(const CString& text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == CString::npos)
        return CString();
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}
}  // namespace

namespace {
CString& InstallationFolder()
{
    static CString folder;
    return folder;
}
}  // namespace

CKPOSTInterface::CKPOSTInterface()
    : CKPOSTInterface(InstallationFolder().empty() ? GetExecutableFolder() + "KPOST/"
                                                   : InstallationFolder())
{
}

void CKPOSTInterface::SetInstallationFolder(CString kpostFolder)
{
    InstallationFolder() = std::move(kpostFolder);
}

CKPOSTInterface::CKPOSTInterface(CString kpostFolder) : m_kpostFolder(std::move(kpostFolder)) {}

CString CKPOSTInterface::GetBinFolder() const
{
    return m_kpostFolder + kPlatformName + "/obj/";
}

CString CKPOSTInterface::GetDefaultDatabaseFolder() const
{
    return m_kpostFolder + kPlatformName + "/kpost";
}

CString CKPOSTInterface::GetPlatformName()
{
    return kPlatformName;
}

CString CKPOSTInterface::GetProgramPath() const
{
    return GetBinFolder() + "kpost.exe";
}

CString CKPOSTInterface::GetListToolPath() const
{
    return GetBinFolder() + "kpenum.exe";
}

std::vector<CString> CKPOSTInterface::BuildEnvironment() const
{
    const CString temporary = CProgramSettings::Instance().GetTemporaryFilesFolder();
    return {"MC=" + GetPlatformName(), "VELDRA_DIRECTORY=" + m_kpostFolder, "TEMP=" + temporary,
            "TMP=" + temporary};
}

CString CKPOSTInterface::GetDatabaseFolder() const
{
    return CProgramSettings::Instance().ReadString(RegistryKeys().settings, "PostProcessorFolder",
                                                   GetDefaultDatabaseFolder());
}

bool CKPOSTInterface::RunAndWait(LiveWorkUnit& unit, const CString& program,
                                 const std::vector<CString>& arguments) const
{
    const std::optional<pid_t> process =
        StartExternalProgram(program, arguments, BuildEnvironment(), GetBinFolder());
    return process && WaitForExternalProgram(*process, unit, program, m_log);
}

CString CKPOSTInterface::RunListTool() const
{
    LiveWorkUnit detached;
    return RunListTool(detached);
}

CString CKPOSTInterface::RunListTool(LiveWorkUnit& unit) const
{
    CString folder = CProgramSettings::Instance().GetTemporaryFilesFolder() + "kpenum-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return CString();
    const CString list = AppendBackslash(folder) + kListFileName;
    // The folder goes on every way out, also when a cancel stops the wait.
    struct SRemoveUnlessKept
    {
        ~SRemoveUnlessKept()
        {
            if (!kept)
                RemoveList(list);
        }
        const CString& list;
        bool kept = false;
    } removal{list};
    const bool ran =
        RunAndWait(unit, GetListToolPath(), {"-db:" + GetDatabaseFolder(), "-l:" + list, "-t"});
    removal.kept = ran && FileExists(list);
    return removal.kept ? list : CString();
}

void CKPOSTInterface::RemoveList(const CString& listPath)
{
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(listPath).parent_path(), error);
}

bool CKPOSTInterface::GetPostProcessors(std::vector<CKPOSTPostProcessor>& list) const
{
    LiveWorkUnit detached;
    return GetPostProcessors(detached, list);
}

bool CKPOSTInterface::GetPostProcessors(LiveWorkUnit& unit,
                                        std::vector<CKPOSTPostProcessor>& list) const
{
    const CString path = RunListTool(unit);
    if (path.empty())
        return false;
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        CKPOSTPostProcessor entry;
        while (std::getline(in, line)) {
            if (!ParseKPOSTListLine(line, entry))
                continue;
            if (IsPlainKPOSTIdentifier(entry.m_identifier)) {
                list.push_back(entry);
                continue;
            }
            CString text;
            LoadMessageText(text, kMsgKPOSTIdentifierSkipped, entry.m_identifier.c_str());
            CLogFilePtr(kLogWarning, m_log ? m_log : GetThreadLogContext()).AppendString(text);
        }
    }
    RemoveList(path);
    return true;
}

bool CKPOSTInterface::RunPostProcessor(LiveWorkUnit& unit, const CString& clFile,
                                       const CString& identifier, const CString& tapeFile,
                                       const CString& listingFile) const
{
    const bool ran = RunAndWait(unit, GetProgramPath(),
                                {clFile, "-po:" + identifier, "-db:" + GetDatabaseFolder(),
                                 "-tap:" + tapeFile, "-l:" + listingFile});
    return ran && FileExists(tapeFile);
}

bool IsPlainKPOSTIdentifier(const CString& identifier)
{
    return !identifier.empty() && std::all_of(identifier.begin(), identifier.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

bool ParseKPOSTListLine(const CString& line, CKPOSTInterface::CKPOSTPostProcessor& entry)
{
    const std::size_t blank = line.find(' ');
    const CString identifier = blank == CString::npos ? CString() : line.substr(0, blank);
    CString rest = blank == CString::npos ? line : line.substr(blank + 1);
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(kWhiteSpace)));
    if (identifier.empty() || rest.empty() || identifier.find(kEntryMark) == CString::npos)
        return false;
    const std::size_t split = rest.find(' ');
    entry.m_identifier = Trimmed(identifier);
    // Appended, not joined to a temporary: GCC 12 warns of an overlap there.
    CString extension = ".";
    extension += split == CString::npos ? CString() : rest.substr(0, split);
    entry.m_extension = Trimmed(extension);
    entry.m_name = Trimmed(split == CString::npos ? rest : rest.substr(split));
    return true;
}
