#pragma once
#include <optional>
#include <set>
#include <vector>

#include "Dialogs/KLVListCtrl.h"
#include "Platform/CString.h"

// The list a host shows when a CATIA V4 file holds several models: one row
// per model, numbered from 1, in file order. The user selects rows; OK
// answers the selected rows (0-based, in row order), Cancel nothing, so that
// a host's model chooser can answer with it.
class CCATIAModelChooserDlg
{
public:
    static constexpr int kModalOk = 1;

    explicit CCATIAModelChooserDlg(std::vector<CString> names) : m_names(std::move(names)) {}

    // The two columns "Number" and "Name", one row per name, the first row
    // selected and focused.
    void OnInitDialog();
    const CKLVListCtrl& List() const { return m_list; }
    static CString Caption();
    static CString Prompt();

    // The user's selection; rows the list does not have are refused.
    bool SetSelected(int row, bool selected);
    const std::set<int>& Selected() const { return m_selected; }
    int Focused() const { return m_focused; }

    // The saving data exchange: the chosen rows become the selected ones.
    void SaveChosenRows();
    const std::vector<int>& ChosenRows() const { return m_chosen; }
    // What the dialog answers after it ended with modalResult.
    std::optional<std::vector<int>> Answer(int modalResult);

private:
    std::vector<CString> m_names;
    CKLVListCtrl m_list;
    std::set<int> m_selected;
    std::vector<int> m_chosen;
    int m_focused = -1;
};
