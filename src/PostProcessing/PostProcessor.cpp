#include "PostProcessing/PostProcessor.h"

#include <set>
#include <utility>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "PostProcessing/MacroPostProcessor.h"
#include "PostProcessing/PostProcessorExecute.h"
#include "PostProcessing/ProxyPostProcessor.h"

namespace {
constexpr const char* kType = "Type";
constexpr const char* kVisible = "Visible";
constexpr const char* kFilename = "Filename";
constexpr const char* kDescription = "Description";
constexpr const char* kTarget = "PostProcessor";
constexpr const char* kDefaultPostProcessor = "Default Post Processor";
constexpr std::int32_t kTypeUnregistered = -1;

CString EntryKey(const CString& name)
{
    return RegistryKeys().postProcessors + "\\" + name;
}

// The key of one hive's "PostProcessors", whose subkeys are the entries.
CRegKey EntriesOfHive(const CRegKey& hive)
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    return OpenRegKey(hive, registry.KernelKeyPath() + "\\" + RegistryKeys().postProcessors,
                      ERegAccess::read);
}

// Adds the descriptions of the entries below one hive's "PostProcessors".
// Every user of the list looks the listed texts up as entry names, so an
// entry is only usable when its description is its name.
void AddEntriesOfHive(const CRegKey& hive, StringList& list)
{
    const CRegKey entries = EntriesOfHive(hive);
    for (const CString& name : entries.SubkeyNames()) {
        const CRegKey entry = OpenRegKey(entries, name, ERegAccess::read);
        const std::optional<SSettingsValue> value = entry.QueryValue(kDescription);
        if (!value || value->type != kRegSz)
            continue;
        const CString description = value->data.substr(0, value->data.find('\0'));
        if (!description.empty())
            list.Add(description);
    }
}
}  // namespace

CPostProcessor::CPostProcessor(std::int32_t type, bool visible, CString description,
                               CString fileName, CString name)
    : m_type(type), m_visible(visible), m_description(std::move(description)),
      m_fileName(std::move(fileName)), m_name(std::move(name))
{
}

CPostProcessor::~CPostProcessor() = default;

CPostProcessorHandle CPostProcessor::CreateByName(const CString& name)
{
    return FindPostProcessor(name);
}

bool CPostProcessor::SetOutput(std::int32_t units, const CString& fileName)
{
    if (IntList* unitList = AsIntList(FindVariable("__ppUnits"))) {
        unitList->Clear();
        unitList->Add(units);
    }
    if (StringList* nameList = AsStringList(FindVariable("__ppFileName"))) {
        nameList->Clear();
        nameList->Add(fileName);
    }
    return true;
}

bool CPostProcessor::ApplyUserParameters()
{
    return true;
}

CString CPostProcessor::GetStoredParameterValue(const CString&, bool) const
{
    return CString();
}

bool CPostProcessor::CopySettingsFrom(CPostProcessor&)
{
    return true;
}

bool CPostProcessor::StoreParameterValues(const StringList&, const StringList&)
{
    return true;
}

CString CPostProcessor::GetRegistryKey() const
{
    return EntryKey(m_name);
}

void CPostProcessor::SetVisible(bool visible)
{
    CRegistrySettings::Instance().WriteInt(GetRegistryKey(), kVisible, visible ? 1 : 0);
    m_visible = visible;
}

CPostProcessorHandle FindPostProcessor(const CString& name)
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    const CString key = EntryKey(name);
    return CreatePostProcessor(
        registry.ReadInt(key, kType, kTypeUnregistered), registry.ReadInt(key, kVisible, 1) != 0,
        registry.ReadString(key, kDescription), registry.ReadString(key, kFilename), name);
}

CString PostProcessorEntryFault(const CString& name)
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    const CString key = EntryKey(name);
    const CString description = registry.ReadString(key, kDescription);
    const CString fileName = registry.ReadString(key, kFilename);
    const std::int32_t type = registry.ReadInt(key, kType, kTypeUnregistered);
    if (description.empty() && fileName.empty() && type == kTypeUnregistered)
        return {};
    if (FindPostProcessor(name))
        return {};
    if (type != kPostTypeWriteToolpath && type != kPostTypeProxy && type != kPostTypePush &&
        type != kPostTypeToolsheet && type != kPostTypePull)
        return "its \"Type\" is missing, unreadable or no kind of post (a macro post program is "
               "dword:00000003)";
    if (description.empty())
        return "it has no \"Description\" (the post's name)";
    return "it has no \"Filename\" (the post program)";
}

CPostProcessorHandle CreatePostProcessor(std::int32_t type, bool visible,
                                         const CString& description, const CString& fileName,
                                         const CString& name)
{
    if (description.empty() || name.empty() || (fileName.empty() && type != kPostTypeProxy))
        return nullptr;
    switch (type) {
    case kPostTypeWriteToolpath:
    case kPostTypePush:
    case kPostTypeToolsheet:
        return std::make_shared<CMacroPostProcessor>(type, visible, description, fileName, name);
    case kPostTypeProxy:
        return std::make_shared<CProxyPostProcessor>(visible, description, fileName, name);
    case kPostTypePull:
        return std::make_shared<CPostProcessorExecute>(visible, description, fileName, name);
    default:
        return nullptr;
    }
}

void ListPostProcessors(StringList& list)
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    AddEntriesOfHive(registry.MachineKey(), list);
    AddEntriesOfHive(registry.UserKey(), list);
    if (!list.IsSorted())
        list.SetSorted(true);
}

std::vector<CString> PostProcessorEntryNames()
{
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    std::set<CString> names;
    for (const CRegKey* hive : {&registry.MachineKey(), &registry.UserKey()})
        for (const CString& name : EntriesOfHive(*hive).SubkeyNames())
            names.insert(name);
    return {names.begin(), names.end()};
}

std::int32_t GetPostProcessorType(const CString& name)
{
    const std::int32_t type =
        CRegistrySettings::Instance().ReadInt(EntryKey(name), kType, kPostTypeUnknown);
    return type >= 0 && type <= kPostTypeToolsheet ? type : kPostTypeUnknown;
}

bool IsToolsheetPostProcessor(const CString& name)
{
    CString current = name;
    std::int32_t type = GetPostProcessorType(current);
    std::set<CString> met{current};
    while (type == kPostTypeProxy) {
        current = CRegistrySettings::Instance().ReadString(EntryKey(current), kTarget);
        if (!met.insert(current).second)
            return false;
        type = GetPostProcessorType(current);
    }
    return type == kPostTypeToolsheet;
}

bool IsPostProcessorVisible(const CString& name)
{
    return CRegistrySettings::Instance().ReadInt(EntryKey(name), kVisible, 1) != 0;
}

CString GetDefaultPostProcessor()
{
    const CString preset = CRegistrySettings::Instance().ReadString(RegistryKeys().postProcessors,
                                                                    kDefaultPostProcessor);
    if (!preset.empty())
        return preset;
    StringList names;
    ListPostProcessors(names);
    for (const CString& name : names.Elements())
        if (IsPostProcessorVisible(name) && !IsToolsheetPostProcessor(name))
            return name;
    return CString();
}
