/*
 * Shows the material database file with its materials and switches to another file as soon as one
 * is chosen. A chosen path is checked first, then kept in the member, stored in the settings and
 * handed to the tool database manager, whose materials refill the list. OnInitDialog makes the
 * list's columns before it fills the rows.
 */
#include "Dialogs/MaterialDatabasePage.h"

#include <filesystem>
#include <system_error>

#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Dialogs/DialogsMessages.h"
#include "Machining/Tools/ToolDatabaseManager.h"

namespace {
constexpr const char* kExtension = "materials";

// A file may be named that does not exist yet, but in a folder that does,
// and never a folder itself.
bool IsUsableFileName(const CString& path)
{
    // The error_code overloads answer false instead of throwing for a missing path. With an
    // existing folder /data, /data/new.materials passes and /data itself is refused.
    std::error_code error;
    const std::filesystem::path file(path);
    return !std::filesystem::is_directory(file, error) &&
           std::filesystem::is_directory(file.parent_path(), error);
}
}  // namespace

CToolDatabaseManagementMaterialPage::CToolDatabaseManagementMaterialPage()
    : materialDatabaseFile(CProgramSettings::Instance().GetMaterialDatabase())
{
}

bool CToolDatabaseManagementMaterialPage::DoDataExchange(CDataExchange& exchange)
{
    // The box only shows the file: it changes through the browse button.
    if (!exchange.saving)
        ExchangeText(exchange, kCtrlFileName, materialDatabaseFile);
    return !exchange.failed;
}

void CToolDatabaseManagementMaterialPage::OnInitDialog(CToolDatabaseManager& manager)
{
    // Columns are added once, so opening the page again refills the rows without doubling the
    // headers.
    if (materials.Headers().empty()) {
        materials.InsertColumn("");
        materials.InsertColumn(MessageText(kMsgMaterialNameHeader));
        materials.InsertColumn(MessageText(kMsgCuttingSpeedHeader));
    }
    RefillMaterials(manager);
}

void CToolDatabaseManagementMaterialPage::RefillMaterials(CToolDatabaseManager& manager)
{
    // The flag is up while rows are deleted and added, so these changes can be told from the
    // user's.
    refilling = true;
    CKLVListSink sink(materials);
    sink.DeleteAllItems();
    manager.Materials().FillMaterialList(sink);
    refilling = false;
}

CString CToolDatabaseManagementMaterialPage::FilterText()
{
    const CString description = MessageText(kMsgMaterialDatabaseFilter);
    return "\n" + description + " (*." + kExtension + ")\n*." + kExtension;
}

bool CToolDatabaseManagementMaterialPage::BrowseMaterialDatabase(
    CToolDatabaseManager& manager, const std::optional<CString>& chosen, CString& message)
{
    message.clear();
    if (!chosen)
        return true;
    CDataExchange check;
    if (!CheckTypedPath(check, *chosen) || !IsUsableFileName(*chosen)) {
        message = MessageText(kMsgPathRefused, chosen->c_str());
        return false;
    }
    materialDatabaseFile = *chosen;
    // The answer is kept for later: the manager must get the file even when the store failed, and
    // the failure is told after that.
    const bool stored = CProgramSettings::Instance().WriteString(
        RegistryKeys().settings, "MaterialDatabase", materialDatabaseFile, false);
    manager.SetMaterialFile(materialDatabaseFile);
    RefillMaterials(manager);
    CDataExchange report;
    if (!ReportSettingsWrite(report, stored, true)) {
        message = report.message;
        return false;
    }
    return true;
}
