#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Paths.h"
#include "Machining/Tools/MaterialList.h"
#include "Machining/Tools/ToolCatalogue.h"
#include "Machining/Tools/ToolCatalogueLookup.h"
#include "Platform/CString.h"

class IComboSink;
class IListSink;

// The one owner of the tool catalogues registered in the settings, of the
// user's catalogue of recently used tools (the MRU catalogue, in the
// temporary-files folder) and of the material list. It installs itself as
// the catalogue look-up of the tool definitions while it lives. The
// catalogue map changes only under the catalogue lock, so look-ups may come
// from any thread; building, refreshing and the list fills are done by the
// user-interface thread.
class CToolDatabaseManager final : public IToolCatalogueLookup
{
public:
    // The user's full name, or none when the account database has no entry
    // for the user.
    using FullNameSource = std::function<std::optional<CString>()>;

    // Reads the registered catalogues, makes sure of the MRU catalogue and
    // loads the material list (creating its file when there is none).
    explicit CToolDatabaseManager(FullNameSource fullName = &UserFullName);
    ~CToolDatabaseManager() override;
    CToolDatabaseManager(const CToolDatabaseManager&) = delete;
    CToolDatabaseManager& operator=(const CToolDatabaseManager&) = delete;

    // Built once, by the first caller of any thread.
    static CToolDatabaseManager& Instance();
    // The first comma field of the effective user's account comment.
    static std::optional<CString> UserFullName();

    void RefreshCatalogues();
    // A registered catalogue whose file is missing is not opened and keeps
    // its registration: the file may be on a share that is away.
    bool OpenCatalogue(const CString& name);
    // An empty catalogue saved at the path; a file already there is loaded
    // instead, never overwritten. False when the name is in the map or the
    // file can be neither made nor read.
    bool AddCatalogue(const CString& name, const CString& path);
    bool RegisterCatalogue(const CString& name, const CString& path);
    bool UnregisterCatalogue(const CString& name);
    CString GetDefaultCatalogue() const;
    bool SetDefaultCatalogue(const CString& name);
    CString GetRecentCatalogueName() const { return ReadRecentCatalogueName(); }
    // The same from the settings, without building the manager.
    static CString ReadRecentCatalogueName();
    void SetRecentCatalogueName(const CString& name);
    void EnsureRecentCatalogue();

    // The empty tool (type 0) when no catalogue has the name.
    CToolDefinition FindCatalogueTool(const CString& catalogue, std::int32_t id);
    // Adds the tool to the MRU catalogue; the stored copy or the empty tool.
    CToolDefinition AddRecentTool(const CToolDefinition& tool);

    // The registered catalogues but the MRU one; selects the first starting
    // with the name (any case), else with the default's, else the first.
    void FillCatalogueCombo(IComboSink& combo, const CString& name) const;
    // Name and path rows of the registered catalogues but the MRU one, the
    // default's with image 3; the index the default's row was given, or -1.
    int FillCatalogueList(IListSink& list) const;

    void SetMaterialFile(const CString& path);
    // Only with just the MRU catalogue registered: creates and registers
    // "Custom" and "HARB" in the "ToolDatabase" folder of the given folder
    // (the executable's), fills "HARB" from "katalog.txt" there and makes
    // "Custom" the default. A short cutter row raises, HARB then unsaved.
    void CreateInitialCatalogues(const CString& folder = GetExecutableFolder());
    // The start-up switch "MakeInitialToolDBs": beside the executable.
    void MakeInitialToolDatabases();

    // Null when no catalogue has the name. Valid until the next refresh.
    CToolDatabaseInterface* FindCatalogue(const CString& name);
    const std::vector<std::pair<CString, CString>>& RegisteredCatalogues() const
    {
        return m_registered;
    }
    CMaterialList& Materials() { return m_materials; }

    bool FindHolderSegment(const CString& catalogue, std::int32_t id,
                           CHolderSegment& segment) override;
    bool FindCutter(const CString& catalogue, std::int32_t id, CCutterDefinition& cutter) override;
    bool FindTool(const CString& catalogue, std::int32_t id, CToolDefinition& tool) override;

private:
    CString ChooseRecentName() const;
    CString RecentCataloguePath(const CString& name) const;
    bool IsUsableRecentName(const CString& name) const;
    void CreateRecentCatalogue(const CString& name);

    FullNameSource m_fullName;
    std::map<CString, CToolDatabaseInterface> m_catalogues;
    CMaterialList m_materials;
    std::vector<std::pair<CString, CString>> m_registered;  // by name, then path
};
