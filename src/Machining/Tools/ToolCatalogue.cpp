#include "Machining/Tools/ToolCatalogue.h"

#include <mutex>
#include <system_error>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Machining/Tools/CatalogueFileAction.h"
#include "Machining/Tools/ToolCatalogueGlobals.h"
#include "Machining/Tools/ToolCatalogueLookup.h"
#include "Machining/Tools/ToolCatalogueSinks.h"
#include "Machining/Tools/ToolsMessages.h"

namespace {
constexpr const char* kMaxMRUCutters = "MaxMRUCutters";
constexpr std::int32_t kDefaultMaxMRUCutters = 20;

using Lock = std::lock_guard<CCriticalSection>;

bool SameTool(const CToolDefinition& a, const CToolDefinition& b)
{
    return a.ToolToolNumber == b.ToolToolNumber && a.ToolHolderThickness == b.ToolHolderThickness &&
           a.Cutter.IsEqual(b.Cutter, false, true) && a.Holder.IsEqual(b.Holder);
}
}  // namespace

CToolDatabaseInterface::CToolDatabaseInterface(CString name, CString path)
    : m_name(std::move(name)), m_path(std::move(path))
{
}

CToolDatabaseInterface::CToolDatabaseInterface(const CToolDatabaseInterface& other)
{
    Lock lock(ToolCatalogueLock());
    m_name = other.m_name;
    m_path = other.m_path;
    m_fileTime = other.m_fileTime;
    m_nextId = other.m_nextId;
    m_tools = other.m_tools;
    m_holderSegments = other.m_holderSegments;
    m_cutters = other.m_cutters;
    m_loadFailed = other.m_loadFailed;
}

bool CToolDatabaseInterface::Load()
{
    Lock lock(ToolCatalogueLock());
    return LoadLocked();
}

bool CToolDatabaseInterface::LoadLocked()
{
    std::error_code error;
    if (m_path.empty() || !std::filesystem::exists(m_path.c_str(), error))
        return false;
    m_fileTime = std::filesystem::last_write_time(m_path.c_str(), error);
    SToolCatalogueFile file;
    const bool read = CatalogueFileActionSucceeds(
        [&] { return ReadToolCatalogueFileEitherCounts(m_path, file); });
    m_loadFailed = !read;
    if (!read)
        return false;
    m_nextId = file.nextId;
    m_tools = std::move(file.tools);
    m_holderSegments = std::move(file.holderSegments);
    m_cutters = std::move(file.cutters);
    if (file.name != m_name)
        RenameCatalogue(file.name, m_name);
    return true;
}

bool CToolDatabaseInterface::Save()
{
    Lock lock(ToolCatalogueLock());
    return SaveLocked();
}

bool CToolDatabaseInterface::SaveLocked()
{
    if (m_path.empty() || m_loadFailed)
        return false;
    const bool saved = CatalogueFileActionSucceeds([&] {
        WriteToolCatalogueFile(m_path, ContentsLocked());
        return true;
    });
    if (!saved)
        return false;
    std::error_code error;
    const auto written = std::filesystem::last_write_time(m_path.c_str(), error);
    if (!error)
        m_fileTime = written;
    return true;
}

bool CToolDatabaseInterface::Reload()
{
    Lock lock(ToolCatalogueLock());
    m_tools.clear();
    m_holderSegments.clear();
    m_cutters.clear();
    return LoadLocked();
}

// A file that has gone away keeps what is in memory.
void CToolDatabaseInterface::ReloadIfChanged()
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(m_path.c_str(), error);
    if (!error && time != m_fileTime)
        Reload();
}

CToolDefinition CToolDatabaseInterface::FindTool(std::int32_t id, bool followReference)
{
    Lock lock(ToolCatalogueLock());
    ReloadIfChanged();
    const auto found = m_tools.find(id);
    if (found == m_tools.end())
        return EmptyToolDefinition();
    // A copy: the look-ups below may reload catalogues.
    const CToolDefinition stored = found->second;
    if (stored.DatabaseForTool != m_name) {
        // One hop only: a tool named there in turn is answered as stored there.
        CToolDefinition referenced;
        if (followReference &&
            ToolCatalogues().FindTool(stored.DatabaseForTool, stored.DatabaseIDForTool,
                                      referenced) &&
            referenced.Cutter.ToolToolType != kToolTypeNone)
            return referenced;
        return stored;
    }
    if (stored.Cutter.ToolLibraryToolTipID != -1) {
        CToolDefinition updated = stored;
        if (updated.UpdateFromCatalogues()) {
            // The look-ups may have reloaded this catalogue: store by id again.
            m_tools[id] = updated;
            SaveLocked();
        }
        return updated;
    }
    return stored;
}

CToolDefinition CToolDatabaseInterface::AddTool(const CToolDefinition& tool)
{
    Lock lock(ToolCatalogueLock());
    ReloadIfChanged();
    for (std::int32_t equal = FindEqualTool(tool); equal != -1; equal = FindEqualTool(tool))
        RemoveToolLocked(equal);
    const std::int32_t id = m_nextId++;
    const auto [stored, inserted] = m_tools.try_emplace(id, tool);
    if (!inserted)
        return EmptyToolDefinition();
    SaveLocked();
    return stored->second;
}

void CToolDatabaseInterface::RemoveTool(std::int32_t id)
{
    Lock lock(ToolCatalogueLock());
    ReloadIfChanged();
    RemoveToolLocked(id);
}

void CToolDatabaseInterface::RemoveToolLocked(std::int32_t id)
{
    if (m_tools.erase(id) != 0)
        SaveLocked();
}

std::int32_t CToolDatabaseInterface::FindEqualTool(const CToolDefinition& tool) const
{
    Lock lock(ToolCatalogueLock());
    for (const auto& [id, stored] : m_tools)
        if (SameTool(stored, tool))
            return id;
    return -1;
}

void CToolDatabaseInterface::FillRecentToolsCombo(IComboSink& combo, std::int32_t category,
                                                  bool ballNoseOnly)
{
    Lock lock(ToolCatalogueLock());
    ReloadIfChanged();
    combo.AddString(MessageText(kMsgPleaseSelect), -1);
    const std::int32_t limit = CRegistrySettings::Instance().ReadInt(
        RegistryKeys().cutterPage, kMaxMRUCutters, kDefaultMaxMRUCutters);
    std::int32_t shown = 0;
    for (auto entry = m_tools.rbegin(); entry != m_tools.rend() && shown < limit; ++entry) {
        const CToolDefinition& tool = entry->second;
        const std::int32_t type = tool.Cutter.ToolToolType;
        if (GetCutterCategory(type) != category || (ballNoseOnly && type != kToolTypeBallNose))
            continue;
        combo.AddString(tool.GetDescription(), entry->first);
        ++shown;
    }
}

void CToolDatabaseInterface::RenameCatalogue(const CString& oldName, const CString& newName)
{
    Lock lock(ToolCatalogueLock());
    for (auto& [id, cutter] : m_cutters)
        if (cutter.ToolLibraryCatalogue == oldName) {
            cutter.ToolLibraryCatalogue = newName;
            cutter.ToolLibraryToolTipID = id;
        }
    for (auto& [id, segment] : m_holderSegments)
        if (segment.Catalogue == oldName) {
            segment.Catalogue = newName;
            segment.CatalogueID = id;
        }
    for (auto& [id, tool] : m_tools)
        tool.RenameCatalogue(oldName, newName);
}

bool CToolDatabaseInterface::FindCutter(std::int32_t id, CCutterDefinition& cutter) const
{
    Lock lock(ToolCatalogueLock());
    const auto found = m_cutters.find(id);
    if (found == m_cutters.end())
        return false;
    cutter = found->second;
    return true;
}

bool CToolDatabaseInterface::FindHolderSegment(std::int32_t id, CHolderSegment& segment) const
{
    Lock lock(ToolCatalogueLock());
    const auto found = m_holderSegments.find(id);
    if (found == m_holderSegments.end())
        return false;
    segment = found->second;
    return true;
}

std::int32_t CToolDatabaseInterface::AddCutter(CCutterDefinition cutter)
{
    Lock lock(ToolCatalogueLock());
    const std::int32_t id = m_nextId++;
    cutter.ToolLibraryCatalogue = m_name;
    cutter.ToolLibraryToolTipID = id;
    m_cutters.insert_or_assign(id, std::move(cutter));
    return id;
}

std::int32_t CToolDatabaseInterface::AddHolderSegment(CHolderSegment segment)
{
    Lock lock(ToolCatalogueLock());
    const std::int32_t id = m_nextId++;
    segment.Catalogue = m_name;
    segment.CatalogueID = id;
    m_holderSegments.insert_or_assign(id, std::move(segment));
    return id;
}

std::int32_t CToolDatabaseInterface::GetNextId() const
{
    Lock lock(ToolCatalogueLock());
    return m_nextId;
}

bool CToolDatabaseInterface::LoadFailed() const
{
    Lock lock(ToolCatalogueLock());
    return m_loadFailed;
}

SToolCatalogueFile CToolDatabaseInterface::Contents() const
{
    Lock lock(ToolCatalogueLock());
    return ContentsLocked();
}

SToolCatalogueFile CToolDatabaseInterface::ContentsLocked() const
{
    SToolCatalogueFile file;
    file.name = m_name;
    file.path = m_path;
    file.nextId = m_nextId;
    file.tools = m_tools;
    file.holderSegments = m_holderSegments;
    file.cutters = m_cutters;
    return file;
}
