#pragma once
#include <optional>

#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/OptionsPage.h"

class CToolDatabaseManager;

// The machine-wide material database: the file the materials are read from,
// and the materials the tool database manager holds. Choosing a file stores
// it at once; the page has no apply step of its own.
class CToolDatabaseManagementMaterialPage final : public COptionsPage
{
public:
    static constexpr int kCtrlFileName = 1145;

    CToolDatabaseManagementMaterialPage();
    CString Caption() const override { return "Materials"; }
    bool DoDataExchange(CDataExchange& exchange) override;
    void OnInitDialog(CToolDatabaseManager& manager);
    void RefillMaterials(CToolDatabaseManager& manager);
    // The file dialog's one file type.
    static CString FilterText();
    // What the browse button does once the save dialog answered: nothing for
    // a cancel; otherwise the path is checked, stored in the machine file and
    // loaded. False, with the message, for a refused path or a store that
    // failed (the file is then used for this run only).
    bool BrowseMaterialDatabase(CToolDatabaseManager& manager, const std::optional<CString>& chosen,
                                CString& message);

    CString materialDatabaseFile;
    CKLVListCtrl materials;
    bool refilling = false;

protected:
    bool WriteSettings(CDataExchange&) override { return true; }
};
