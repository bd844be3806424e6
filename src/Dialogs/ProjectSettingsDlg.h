#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"
#include "Dialogs/ResizablePropertySheet.h"

// The project's user variables in four columns (number, name, value,
// comment), row i standing for variable i + 1. It shows them; nothing here
// edits them.
class CUserVariablesListCtrl : public CKLVListCtrl
{
public:
    CUserVariablesListCtrl() = default;

    // The four headers with their widths in pixels.
    void PreSubclassWindow();
    // Copies of the lists, then one row per name; filling stops at the first
    // row the list refuses.
    void Fill(const StringList& names, const StringList& values, const StringList& comments);

    const StringList& Names() const { return m_names; }
    const StringList& Values() const { return m_values; }
    const StringList& Comments() const { return m_comments; }
    const std::vector<int>& ColumnWidths() const { return m_widths; }
    int EditedRow() const { return m_editedRow; }

private:
    StringList m_names;
    StringList m_values;
    StringList m_comments;
    int m_state = 0;
    int m_editedRow = -1;
    std::vector<int> m_widths;
};

// The folders, prefix, engineer, defaults profile, tool database, material,
// cutting speed, next tape number and comment of the project. The three
// lists are filled when the page is first prepared: the stored defaults
// profiles, the tool catalogues and the materials, each after its template's
// first item. Only a profile the list holds is ever stored: a typed name
// that no stored profile has is dropped, so no outside text becomes a
// settings key. The first item stands for no profile and stores an empty
// name.
class CProjectSettingsGeneralPage : public CPlanBasePage
{
public:
    explicit CProjectSettingsGeneralPage(EvaPlan& evaluator);

    void OnInitDialog();
    void PrepareValues(CPlanBaseDlg& dialog) override;
    void CommitValues(CPlanBaseDlg& dialog) override;

    // "mm/min", or "inches/min" in inch units.
    const CString& CuttingSpeedUnit() const { return m_speedUnit; }
    // The items of a list, template item first; empty for another id.
    std::vector<CString> ListItems(std::int32_t parameterId) const;

private:
    struct SItems
    {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
    };
    void SetItems(std::int32_t parameterId, SItems& items, const std::vector<CString>& texts);
    bool IsKnownProfile(const CString& name) const;

    SItems m_profiles;
    SItems m_catalogues;
    SItems m_materials;
    CString m_speedUnit;
    bool m_initialised = false;
};

// The spark gap and the user variables. Refreshing reads the three lists
// through the plan's evaluator into the list control; applying replaces
// the project's user variables at once, alone, and writes the three lists
// back as string-list constants whose elements are quoted macro strings.
class CUserVariablesGeneralPage : public CPlanBasePage
{
public:
    explicit CUserVariablesGeneralPage(EvaPlan& evaluator);

    void PrepareValues(CPlanBaseDlg& dialog) override;
    void Refresh(bool force);
    bool OnApply(CPlanBaseDlg& dialog) override;

    const CUserVariablesListCtrl& List() const { return m_list; }

private:
    CUserVariablesListCtrl m_list;
};

// The dialog of the project settings plan (kind 5201): the general and user
// variables pages after the base's, left through one accepting button.
// Threads as CPlanBaseDlg.
class CProjectSettingsDlg : public CPlanBaseDlg
{
public:
    CProjectSettingsDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CProjectSettingsDlg() override;

    void OnInitDialog();
    const SDialogButtons& Buttons() const { return m_buttons; }
    CProjectSettingsGeneralPage& GeneralPage() { return *m_general; }
    CUserVariablesGeneralPage& UserVariablesPage() { return *m_userVariables; }

private:
    std::unique_ptr<CProjectSettingsGeneralPage> m_general;
    std::unique_ptr<CUserVariablesGeneralPage> m_userVariables;
    SDialogButtons m_buttons;
};
