// The database's project settings written from a Project Settings plan, from
// the path of a file opened as a project and from another settings object.
#include <filesystem>
#include <strings.h>

#include "Core/Paths.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityArchiveFileProperties.h"

namespace {
// The folder of the path as the file system spells it. A folder that does not
// exist as a whole keeps the spelling given, since dropping the missing part
// would name another folder.
CString FolderAsOnDisk(const CString& path)
{
    const CString folder = GetFolderOfPath(path);
    CString given = folder;
    while (given.size() > 1 && (given.back() == '/' || given.back() == '\\'))
        given.pop_back();
    const CString onDisk = GetCanonicalPath(given);
    if (onDisk.size() == given.size() &&
        ::strncasecmp(onDisk.data(), given.data(), given.size()) == 0)
        return onDisk;
    return folder;
}

CString AbsolutePath(const CString& path)
{
    const std::filesystem::path given(path);
    if (path.empty() || given.is_absolute())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    return error ? path : absolute.string();
}

// Variable i + 1 holds the i-th value and comment; a value or comment list
// shorter than the names gives empty texts for the rest.
CProjectSettings::UserVariables
NumberUserVariables(const StringList& names, const StringList& values, const StringList& comments)
{
    const auto textAt = [](const StringList& list, std::size_t i) {
        return i < list.Size() ? list.Elements()[i] : CString();
    };
    CProjectSettings::UserVariables variables;
    for (std::size_t i = 0; i < names.Size(); ++i)
        variables[static_cast<std::int64_t>(i + 1)] = {textAt(values, i), textAt(comments, i)};
    return variables;
}
}  // namespace

CProjectSettings& CEntityDatabase::WritableProjectSettings()
{
    if (m_settingsDraft && m_settingsDraftThread == std::this_thread::get_id())
        return *m_settingsDraft;
    return m_projectSettings;
}

void CEntityDatabase::ApplyProjectSettingsPlan(IProjectSettingsParameters& parameters)
{
    std::lock_guard applying(m_settingsApplyMutex);
    // The plan's writes go to a draft that this thread reads back at once, so
    // a parameter may read a field written before it; readers on other
    // threads keep the whole of the old settings until the draft is published.
    CProjectSettings draft = GetProjectSettings();
    std::optional<std::int32_t> nextTapeNumber;
    {
        std::lock_guard guard(m_projectMutex);
        m_settingsDraft = &draft;
        m_settingsDraftThread = std::this_thread::get_id();
    }
    const auto text = [&](std::int32_t id, auto write) {
        CString value;
        if (parameters.TryGetString(id, value))
            write(value);
    };
    const auto real = [&](std::int32_t id, double& field) {
        double value = 0;
        if (parameters.TryGetReal(id, value))
            field = value;
    };
    try {
        LoadPlanDefaultsProfile(parameters.GetString(kParamProjectDefaultsProfileName), false);
        text(kParamProjectDirectory, [&](const CString& v) { draft.SetProjectDirectory(v); });
        text(kParamProjectPrefix, [&](const CString& v) { draft.prefix = v; });
        text(kParamProjectEngineer, [&](const CString& v) { draft.engineer = v; });
        text(kParamProjectTapeDirectory, [&](const CString& v) { draft.SetTapeDirectory(v); });
        text(kParamProjectToolsheetDirectory,
             [&](const CString& v) { draft.SetToolsheetDirectory(v); });
        int next = 0;
        if (parameters.TryGetInt(kParamProjectNextTapeNumber, next)) {
            draft.SetNextTapeNumber(next);
            nextTapeNumber = next;
        }
        real(kParamSparkGapValue, draft.sparkGap);
        text(kParamProjectComments, [&](const CString& v) { draft.comments = v; });
        text(kParamProjectToolDatabase, [&](const CString& v) { draft.toolDatabase = v; });
        text(kParamProjectMaterial, [&](const CString& v) { draft.material = v; });
        real(kParamProjectMaterialCuttingSpeed, draft.materialCuttingSpeed);
        StringList names;
        StringList values;
        StringList comments;
        if (parameters.GetStringList(kParamProjectUserVariablesName, names)) {
            parameters.GetStringList(kParamProjectUserVariablesValue, values);
            parameters.GetStringList(kParamProjectUserVariablesComment, comments);
            draft.userVariables = NumberUserVariables(names, values, comments);
        }
    } catch (...) {
        // What was written before the failure stays written.
        PublishProjectSettingsDraft(draft, nextTapeNumber);
        throw;
    }
    PublishProjectSettingsDraft(draft, nextTapeNumber);
}

void CEntityDatabase::SetProjectUserVariables(const CProjectSettings::UserVariables& variables)
{
    std::lock_guard guard(m_projectMutex);
    m_projectSettings.SetUserVariables(variables);
}

void CEntityDatabase::PublishProjectSettingsDraft(const CProjectSettings& draft,
                                                  std::optional<std::int32_t> nextTapeNumber)
{
    std::lock_guard guard(m_projectMutex);
    m_settingsDraft = nullptr;
    // Plans made meanwhile on other threads keep their counts, and the tape
    // number the plan gave is counted from them.
    CProjectSettings::PlanCounts counts = std::move(m_projectSettings.planCounts);
    const std::int32_t offset = m_projectSettings.tapeNumberOffset;
    m_projectSettings = draft;
    m_projectSettings.planCounts = std::move(counts);
    m_projectSettings.tapeNumberOffset = offset;
    if (nextTapeNumber)
        m_projectSettings.SetNextTapeNumber(*nextTapeNumber);
}

void CEntityDatabase::SetProjectPath(const CString& path)
{
    const CString absolute = AbsolutePath(path);
    const CString folder = FolderAsOnDisk(absolute);
    const CString prefix = RemoveExtension(GetFileName(absolute));
    std::lock_guard guard(m_projectMutex);
    CProjectSettings& settings = WritableProjectSettings();
    settings.SetProjectDirectory(folder);
    settings.SetTapeDirectory(folder);
    settings.SetToolsheetDirectory(folder);
    settings.prefix = prefix;
}

void CEntityDatabase::CopyProjectSettings(const CProjectSettings& other)
{
    LoadPlanDefaultsProfile(other.defaultsProfileName, false);
    std::lock_guard guard(m_projectMutex);
    CProjectSettings& settings = WritableProjectSettings();
    settings.SetProjectDirectory(other.projectDirectory);
    settings.SetTapeDirectory(other.tapeDirectory);
    settings.SetToolsheetDirectory(other.toolsheetDirectory);
    settings.prefix = other.prefix;
    settings.engineer = other.engineer;
    settings.tapeNumberOffset = other.tapeNumberOffset;
    settings.sparkGap = other.sparkGap;
    settings.comments = other.comments;
    settings.toolDatabase = other.toolDatabase;
    settings.material = other.material;
    settings.materialCuttingSpeed = other.materialCuttingSpeed;
    settings.SetUserVariables(other.userVariables);
    settings.MergePlanCounts(other.planCounts);
}

void CEntityDatabase::RestoreProjectSettings(const EntityArchiveHeader& header)
{
    CopyProjectSettings(header.projectSettings);
}

CString CEntityDatabase::GetProjectPath() const
{
    const CProjectSettings settings = GetProjectSettings();
    return settings.projectDirectory + settings.prefix;
}

std::int32_t CEntityDatabase::GetNextTapeNumber()
{
    std::lock_guard guard(m_projectMutex);
    return WritableProjectSettings().GetNextTapeNumber();
}

CString CEntityDatabase::GetDatabaseName() const
{
    std::lock_guard guard(m_projectMutex);
    return m_databaseName;
}

void CEntityDatabase::SetDatabaseName(const CString& path)
{
    std::lock_guard guard(m_projectMutex);
    m_databaseName = path;
}
