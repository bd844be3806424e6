#include "Database/PlanDefaultsProfiles.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <strings.h>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityDatabase.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/DatabaseServices.h"
#include "Templates/EntityHolder.h"

namespace {
// The type number a plan-type key's name begins with, read as "%d" reads it:
// blanks, a sign and digits; text after the number does not count.
std::optional<std::int32_t> LeadingTypeNumber(const CString& name)
{
    const char* start = name.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The name is joined into the settings key path, so a separator or ".."
// would reach keys outside the profiles.
bool IsSafeProfileName(const CString& name)
{
    if (name.find("..") != CString::npos)
        return false;
    for (const char c : name)
        if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool SameTextIgnoringCase(const CString& a, const CString& b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

CString PlanDefaultsKeyPath()
{
    return CString(CRegistrySettings::kKernelKey) + "\\" + RegistryKeys().planDefaults;
}

CString PlanDefaultsProfileKeyPath(const CString& profileName)
{
    return PlanDefaultsKeyPath() + "\\" + profileName;
}

void ReadPlanDefaultValues(const SSettingsKey& key, StringList& names, StringList& texts)
{
    for (const auto& [name, value] : key.values)
        ReadPlanDefaultValue(name, value, names, texts);
}

void ReadPlanDefaultValue(const CString& name, const SSettingsValue& value, StringList& names,
                          StringList& texts)
{
    if (value.type != kRegSz)
        return;
    const CString text = value.data.substr(0, value.data.find('\0'));
    if (text.empty())
        return;
    AddSubkeyName(name, names);
    AddSubkeyName(text, texts);
}

void ListPlanDefaultsProfiles(StringList& profiles)
{
    profiles.Clear();
    const CString path = PlanDefaultsKeyPath();
    ListSubkeysOfHive(ESettingsHive::user, path, profiles);
    ListSubkeysOfHive(ESettingsHive::machine, path, profiles);
    if (!profiles.IsSorted())
        profiles.SetSorted(true);
}

void ListSubkeysOfHive(ESettingsHive hive, const CString& keyPath, StringList& names)
{
    if (const std::optional<SSettingsKey> key = ReadSettingsKey(hive, keyPath))
        ReadSubkeyNames(*key, names);
}

void ReadSubkeyNames(const SSettingsKey& key, StringList& names)
{
    for (const CString& name : key.subkeys)
        AddSubkeyName(name, names);
}

void AddSubkeyName(const CString& name, StringList& names)
{
    names.Add(name);
}

bool CEntityDatabase::LoadPlanDefaultsProfile(const CString& profileName, bool force)
{
    if (profileName.empty())
        return false;
    if (!force && SameTextIgnoringCase(profileName, GetProjectSettings().defaultsProfileName))
        return false;
    if (!IsSafeProfileName(profileName)) {
        CLogFilePtr(kLogError, this)
            .AppendString(MessageText(kMsgDefaultsProfileNameRefused, profileName.c_str()));
        return false;
    }
    {
        CSpinLockGuard lock(m_planDefaultsLock);
        const auto kept = m_planDefaults.find(kTypeProjectSettingsPlan);
        const CEntityKey projectSettingsPlan =
            kept == m_planDefaults.end() ? kNoEntity : kept->second;
        m_planDefaults.clear();
        if (projectSettingsPlan != kNoEntity)
            m_planDefaults.emplace(kTypeProjectSettingsPlan, projectSettingsPlan);
    }
    const CString path = PlanDefaultsProfileKeyPath(profileName);
    ESettingsHive hive = ESettingsHive::user;
    std::optional<SSettingsKey> profile = ReadSettingsKey(hive, path);
    if (!profile) {
        hive = ESettingsHive::machine;
        profile = ReadSettingsKey(hive, path);
    }
    if (!profile) {
        std::lock_guard guard(m_projectMutex);
        WritableProjectSettings().defaultsProfileName.clear();
        return false;
    }
    for (const CString& subkey : profile->subkeys)
        LoadPlanDefaultsOfType(hive, path, subkey);
    std::lock_guard guard(m_projectMutex);
    WritableProjectSettings().defaultsProfileName = profileName;
    return true;
}

void CEntityDatabase::LoadPlanDefaultsOfType(ESettingsHive hive, const CString& profilePath,
                                             const CString& subkeyName)
{
    const std::optional<SSettingsKey> subkey =
        ReadSettingsKey(hive, profilePath + "\\" + subkeyName);
    if (!subkey)
        return;
    const std::optional<std::int32_t> typeNumber = LeadingTypeNumber(subkeyName);
    if (!typeNumber || !IsPlanCategory(GetEntityCategory(*typeNumber)))
        return;
    StringList names;
    StringList texts;
    ReadPlanDefaultValues(*subkey, names, texts);
    if (names.IsEmpty())
        return;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CEntityBase> plan(this, static_cast<std::uint32_t>(*typeNumber), key);
        DatabaseServices().SetPlanDefaultTexts(*plan.Get(), names, texts);
    }
    m_store->CommitEntity(key);
    CSpinLockGuard lock(m_planDefaultsLock);
    m_planDefaults.insert_or_assign(*typeNumber, key);
}
