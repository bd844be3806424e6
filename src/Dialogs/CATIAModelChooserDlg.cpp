/*
 * Fills a list with one numbered row per model name and keeps the user's selection as a set of row
 * indices. OnInitDialog has to run before SetSelected, which accepts a row only if the list
 * already holds it.
 */
#include "Dialogs/CATIAModelChooserDlg.h"

#include <string>

#include "Core/MessageTable.h"
#include "Dialogs/DialogsMessages.h"

void CCATIAModelChooserDlg::OnInitDialog()
{
    m_list.InsertColumn(MessageText(kMsgModelChooserNumber));
    m_list.InsertColumn(MessageText(kMsgModelChooserName));
    m_list.DeleteAllRows();
    m_selected.clear();
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        const int row = m_list.AppendRow(std::to_string(i + 1));
        m_list.SetCell(row, 1, m_names[i]);
    }
    m_focused = m_names.empty() ? -1 : 0;
    if (!m_names.empty())
        m_selected.insert(0);
}

CString CCATIAModelChooserDlg::Caption()
{
    return "CATIA Models";
}

CString CCATIAModelChooserDlg::Prompt()
{
    return "The CATIA database contains multiple models. Please choose which model(s) you wish "
           "to load  by selecting from the list below.";
}

bool CCATIAModelChooserDlg::SetSelected(int row, bool selected)
{
    if (row < 0 || row >= static_cast<int>(m_list.Rows().size()))
        return false;
    if (selected)
        m_selected.insert(row);
    else
        m_selected.erase(row);
    return true;
}

void CCATIAModelChooserDlg::SaveChosenRows()
{
    m_chosen.assign(m_selected.begin(), m_selected.end());
}

std::optional<std::vector<int>> CCATIAModelChooserDlg::Answer(int modalResult)
{
    // OK with no row selected answers an empty vector, which is different from the nullopt given
    // here. Any result other than OK also leaves m_chosen as it was.
    if (modalResult != kModalOk)
        return std::nullopt;
    SaveChosenRows();
    return m_chosen;
}
