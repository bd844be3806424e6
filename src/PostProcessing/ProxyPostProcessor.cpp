#include "PostProcessing/ProxyPostProcessor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "Core/Paths.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityDatabase.h"
#include "PostProcessing/ExternalProgram.h"

namespace {
constexpr const char* kTarget = "PostProcessor";
constexpr const char* kProgramRelative = "ProgramRelative";
constexpr const char* kProgram = "Program";
constexpr const char* kArguments = "Arguments";
constexpr const char* kUseTemporaryFile = "UseTemporaryFile";
constexpr const char* kWaitForSecondStage = "WaitFor2ndStageProcess";
constexpr const char* kTemporaryPrefix = "VLD";

// Settings texts may use "\" as separator.
CString NativePath(CString path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

CString Lowered(CString name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The proxies being opened on this thread, by entry name as the settings
// match it (ignoring case): a chain of targets that came back to one of
// them would open for ever.
class COpeningProxy
{
public:
    explicit COpeningProxy(const CString& name) : m_name(Lowered(name))
    {
        m_loops = std::find(Opening().begin(), Opening().end(), m_name) != Opening().end();
        Opening().push_back(m_name);
    }
    ~COpeningProxy() { Opening().pop_back(); }
    COpeningProxy(const COpeningProxy&) = delete;
    COpeningProxy& operator=(const COpeningProxy&) = delete;

    bool Loops() const { return m_loops; }

private:
    static std::vector<CString>& Opening()
    {
        thread_local std::vector<CString> names;
        return names;
    }

    CString m_name;
    bool m_loops = false;
};

// The file the target writes in place of the tape file: removed on every
// way out unless the second stage, left running, is to read it.
class CTemporaryOutput
{
public:
    explicit CTemporaryOutput(CString path) : m_path(std::move(path)) {}
    ~CTemporaryOutput()
    {
        if (m_keep || m_path.empty())
            return;
        std::error_code error;
        std::filesystem::remove(m_path, error);
    }
    CTemporaryOutput(const CTemporaryOutput&) = delete;
    CTemporaryOutput& operator=(const CTemporaryOutput&) = delete;

    const CString& Path() const { return m_path; }
    void Keep() const { m_keep = true; }

private:
    CString m_path;
    mutable bool m_keep = false;
};
}  // namespace

CProxyPostProcessor::CProxyPostProcessor(bool visible, CString description, CString fileName,
                                         CString name)
    : CPostProcessor(kPostTypeProxy, visible, std::move(description), std::move(fileName),
                     std::move(name))
{
}

bool CProxyPostProcessor::IsOpen() const
{
    return m_target && m_target->IsOpen();
}

bool CProxyPostProcessor::Open(CEntityDatabase* database)
{
    m_database = database;
    const COpeningProxy opening(GetName());
    ReadSettings();
    m_target.reset();
    if (opening.Loops())
        return false;
    m_target = FindPostProcessor(m_targetName);
    return m_target && m_target->Open(database);
}

bool CProxyPostProcessor::Reopen(CEntityDatabase* database)
{
    return Open(database);
}

bool CProxyPostProcessor::GetDocTypes(StringList& docTypes)
{
    return m_target && m_target->GetDocTypes(docTypes);
}

bool CProxyPostProcessor::GetUserParameters(StringList&, StringList&)
{
    return true;
}

MList* CProxyPostProcessor::LookupVariable(const CString&) const
{
    return nullptr;
}

MList* CProxyPostProcessor::FindVariable(const CString&) const
{
    return nullptr;
}

CString CProxyPostProcessor::GetParameterValue(const CString&, bool)
{
    return CString();
}

bool CProxyPostProcessor::SetOutput(std::int32_t units, const CString& fileName)
{
    return m_target && m_target->SetOutput(units, fileName);
}

bool CProxyPostProcessor::ApplyUserParameters()
{
    return ReadSettings();
}

bool CProxyPostProcessor::CopySettingsFrom(CPostProcessor& other)
{
    if (const auto* proxy = dynamic_cast<const CProxyPostProcessor*>(&other)) {
        m_program = proxy->m_program;
        m_arguments = proxy->m_arguments;
        m_targetName = proxy->m_targetName;
    }
    return true;
}

bool CProxyPostProcessor::ReadSettings()
{
    if (m_target)
        m_target->ApplyUserParameters();
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    const CString key = GetRegistryKey();
    m_targetName = registry.ReadString(key, kTarget);
    const CString relative = registry.ReadString(key, kProgramRelative);
    m_program = NativePath(relative.empty() ? registry.ReadString(key, kProgram)
                                            : GetExecutableFolder() + relative);
    m_arguments = registry.ReadString(key, kArguments);
    m_useTemporaryFile = registry.ReadInt(key, kUseTemporaryFile, 0) != 0;
    m_waitForSecondStage = registry.ReadInt(key, kWaitForSecondStage, 0) != 0;
    return true;
}

bool CProxyPostProcessor::Run(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                              const CString& fileName)
{
    if (!m_target)
        return false;
    const CTemporaryOutput output(m_useTemporaryFile ? MakeTempFileName("", kTemporaryPrefix)
                                                     : CString());
    const CString& written = m_useTemporaryFile ? output.Path() : fileName;
    if (!m_target->Run(unit, toolpaths, units, written))
        return false;
    const std::optional<pid_t> process =
        StartExternalProgram(m_program, ExpandArgumentTemplate(m_arguments, {written, fileName}));
    if (!process)
        return false;
    if (m_waitForSecondStage)
        return WaitForExternalProgram(*process, unit, m_program, m_database);
    // The second stage runs on and may still be reading the temporary file.
    ReleaseExternalProgram(*process);
    output.Keep();
    return true;
}
