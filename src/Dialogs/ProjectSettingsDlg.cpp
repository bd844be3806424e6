/*
 * Shows and edits a project's settings on two pages, one with general choices and one with the
 * user variables. The general page fills its profile, catalogue and material lists when first
 * prepared, and checks a changed profile before the base page commits it. The variables page
 * copies three parallel string lists from the plan into a list control, and on apply writes them
 * to both the database and the plan. Entries of those lists belong together by index, so their
 * order must be kept.
 */
#include "Dialogs/ProjectSettingsDlg.h"

#include <algorithm>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Database/PlanDefaultsProfiles.h"
#include "Database/ProjectSettings.h"
#include "Dialogs/AssortedPageTemplates.h"
#include "Dialogs/DialogsMessages.h"
#include "Machining/Tools/ToolCatalogueSinks.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "plans/Framework/EvaPlan.h"

namespace {
constexpr const char* kMillimetresPerMinute = "mm/min";

// The catalogue names the manager offers, in its order.
class CNameSink final : public IComboSink
{
public:
    // Keeps a reference to the caller's vector, which must outlive the sink. The number passed
    // with each text is dropped, and SetCurSel does nothing because the page sets the selection
    // later through UpdateControls.
    explicit CNameSink(std::vector<CString>& names) : m_names(names) {}
    int AddString(const CString& text, std::int64_t) override
    {
        m_names.push_back(text);
        return static_cast<int>(m_names.size()) - 1;
    }
    void SetCurSel(int) override {}

private:
    std::vector<CString>& m_names;
};

CString Element(const StringList& list, std::size_t i)
{
    // Lists of unequal length are allowed: an index past the end reads as an empty text.
    return i < list.Elements().size() ? list.Elements()[i] : CString();
}
}  // namespace

void CUserVariablesListCtrl::PreSubclassWindow()
{
    // Repeated calls must not add the columns again. Each width is stored along with its column,
    // so an index into m_widths is also a column index.
    if (!Headers().empty())
        return;
    const struct
    {
        int message;
        int width;
    } columns[] = {{kMsgUserVariableNumberHeader, 50},
                   {kMsgUserVariableNameHeader, 75},
                   {kMsgUserVariableValueHeader, 100},
                   {kMsgUserVariableCommentHeader, 118}};
    for (const auto& column : columns) {
        InsertColumn(MessageText(column.message));
        m_widths.push_back(column.width);
    }
}

void CUserVariablesListCtrl::Fill(const StringList& names, const StringList& values,
                                  const StringList& comments)
{
    // The lists are kept whole beside the rows, because OnApply reads them and not the cells. If
    // adding a row fails, the loop stops but the stored lists remain complete.
    m_names = names;
    m_values = values;
    m_comments = comments;
    DeleteAllRows();
    // The names decide the number of rows. With three names and two values, row 3 shows an empty
    // value; a value beyond the last name gets no row.
    for (std::size_t i = 0; i < m_names.Elements().size(); ++i) {
        const int row = AppendRow(FormatInt(static_cast<std::int32_t>(i + 1)));
        if (row < 0 || !SetCell(row, 1, Element(m_names, i)) ||
            !SetCell(row, 2, Element(m_values, i)) || !SetCell(row, 3, Element(m_comments, i)))
            break;
    }
    m_editedRow = -1;
}

CProjectSettingsGeneralPage::CProjectSettingsGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateProjectSettingsGeneral, 0),
      m_speedUnit(kMillimetresPerMinute)
{
}

void CProjectSettingsGeneralPage::SetItems(std::int32_t parameterId, SItems& items,
                                           const std::vector<CString>& texts)
{
    const SPageControl* control = nullptr;
    for (const SPageControl& c : Controls())
        if (c.id == parameterId)
            control = &c;
    // The first item of the page template, if there is one, stays at position 0, ahead of the
    // texts passed in. CommitValues and IsKnownProfile rely on that position for the profile list.
    items.texts.clear();
    if (control && !control->items.empty())
        items.texts.emplace_back(control->items.front());
    for (const CString& text : texts)
        items.texts.emplace_back(text);
    // Pointers are collected only once texts is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling. They point into items, so items must not
    // be changed while they are in use.
    items.pointers.clear();
    for (const std::string& text : items.texts)
        items.pointers.push_back(text.c_str());
    if (auto* combo = dynamic_cast<CPlanParameterComboBoxCtrl*>(FindControl(parameterId)))
        combo->SetItems(items.pointers);
}

void CProjectSettingsGeneralPage::OnInitDialog()
{
    m_initialised = true;
    StringList profiles;
    ListPlanDefaultsProfiles(profiles);
    // Profiles are sorted here, while catalogues and materials keep the order in which the manager
    // supplies them.
    std::vector<CString> names(profiles.Elements().begin(), profiles.Elements().end());
    std::sort(names.begin(), names.end());
    SetItems(kParamProjectDefaultsProfileName, m_profiles, names);

    CToolDatabaseManager& manager = CToolDatabaseManager::Instance();
    std::vector<CString> catalogues;
    CNameSink sink(catalogues);
    manager.FillCatalogueCombo(sink, GetEvaluator().GetStringParameter(kParamProjectToolDatabase));
    SetItems(kParamProjectToolDatabase, m_catalogues, catalogues);

    std::vector<CString> materials;
    for (const auto& [number, material] : manager.Materials().Materials())
        materials.push_back(material.Name);
    SetItems(kParamProjectMaterial, m_materials, materials);

    m_speedUnit =
        LengthUnitIndex.load() == 1 ? MessageText(kMsgInchesPerMinute) : kMillimetresPerMinute;
    // The lists show the plan's choices among their new items.
    UpdateControls(true);
}

void CProjectSettingsGeneralPage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    // The lists are filled once per page. Later preparations run only the base step, so a profile
    // added in the meantime does not appear unless OnInitDialog is called again.
    if (!m_initialised)
        OnInitDialog();
}

bool CProjectSettingsGeneralPage::IsKnownProfile(const CString& name) const
{
    // Position 0 holds the template's own item and is skipped, so its text does not count as a
    // profile name. The test for an empty list keeps the start iterator from passing the end.
    return std::find(m_profiles.texts.begin() + (m_profiles.texts.empty() ? 0 : 1),
                     m_profiles.texts.end(), name) != m_profiles.texts.end();
}

void CProjectSettingsGeneralPage::CommitValues(CPlanBaseDlg& dialog)
{
    auto* profile =
        dynamic_cast<CPlanParameterComboBoxCtrl*>(FindControl(kParamProjectDefaultsProfileName));
    bool noProfile = false;
    // Only a changed profile is checked, so a stored name that is no longer listed survives an
    // unrelated edit. Choosing position 0 means no profile; any other text that is not in the list
    // is reverted before it can be committed.
    if (profile && profile->IsChanged()) {
        noProfile = profile->GetSelection() == 0;
        if (!noProfile && !IsKnownProfile(profile->GetWindowText()))
            profile->Revert();
    }
    // The selection was read before this call and the empty string literal is written after it, so
    // that literal, and not the text of the item at position 0, is what the plan ends up with.
    CPlanBasePage::CommitValues(dialog);
    if (noProfile)
        dialog.SetParameterValue(kParamProjectDefaultsProfileName, "\"\"");
}

std::vector<CString> CProjectSettingsGeneralPage::ListItems(std::int32_t parameterId) const
{
    const SItems* items = parameterId == kParamProjectDefaultsProfileName ? &m_profiles
                          : parameterId == kParamProjectToolDatabase      ? &m_catalogues
                          : parameterId == kParamProjectMaterial          ? &m_materials
                                                                          : nullptr;
    // Other parameter ids have no list here and give an empty result. The texts are returned as
    // copies, so callers cannot disturb the pointers handed to the combo boxes.
    if (!items)
        return {};
    return {items->texts.begin(), items->texts.end()};
}

CUserVariablesGeneralPage::CUserVariablesGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateUserVariables, 0)
{
    // The columns must exist before Refresh fills cells 1 to 3 of each row.
    m_list.PreSubclassWindow();
}

void CUserVariablesGeneralPage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    Refresh(false);
}

void CUserVariablesGeneralPage::Refresh(bool force)
{
    // The controls are updated first, then the three lists are read again from the plan. Fill
    // replaces the stored lists and clears the edited row, so changes not yet applied are lost
    // here.
    UpdateControls(force);
    EvaPlan& evaluator = GetEvaluator();
    StringList names;
    StringList values;
    StringList comments;
    evaluator.GetStringListParameter(kParamProjectUserVariablesName, names);
    evaluator.GetStringListParameter(kParamProjectUserVariablesValue, values);
    evaluator.GetStringListParameter(kParamProjectUserVariablesComment, comments);
    m_list.Fill(names, values, comments);
}

bool CUserVariablesGeneralPage::OnApply(CPlanBaseDlg& dialog)
{
    // If the base page refuses, neither the database nor the plan's variable lists are written.
    if (!CPlanBasePage::OnApply(dialog))
        return false;
    CProjectSettings::UserVariables variables;
    // Variables are numbered from 1, as in the first column: index 0 becomes variable 1. Value and
    // comment go into the map, while the names are stored only through the plan parameters below.
    for (std::size_t i = 0; i < m_list.Names().Elements().size(); ++i)
        variables[static_cast<std::int64_t>(i + 1)] = {Element(m_list.Values(), i),
                                                       Element(m_list.Comments(), i)};
    dialog.GetDatabase().SetProjectUserVariables(variables);
    const struct
    {
        std::int32_t id;
        const StringList& list;
    } lists[] = {{kParamProjectUserVariablesName, m_list.Names()},
                 {kParamProjectUserVariablesValue, m_list.Values()},
                 {kParamProjectUserVariablesComment, m_list.Comments()}};
    // Each list is written as a list literal because the parameters hold expressions. All three
    // are written together so that their indexes still match when Refresh reads them back.
    for (const auto& [id, list] : lists)
        dialog.SetParameterValue(id, FormatStringListLiteral(list));
    return true;
}

// Both pages use the evaluator of the base dialog, which is constructed before them, so they read
// the same plan. This class owns the pages and passes references to AddOwnPages.
CProjectSettingsDlg::CProjectSettingsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CProjectSettingsGeneralPage>(GetEvaluator())),
      m_userVariables(std::make_unique<CUserVariablesGeneralPage>(GetEvaluator()))
{
    AddOwnPages(*m_general, *m_userVariables);
}

CProjectSettingsDlg::~CProjectSettingsDlg() = default;

void CProjectSettingsDlg::OnInitDialog()
{
    PreparePages();
    MakeViewOnlyDialog(m_buttons, true);
}
