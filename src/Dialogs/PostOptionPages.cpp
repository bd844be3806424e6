/*
 * Loads, shows and stores the settings behind three options pages: the KPOST choice, the
 * post-processors with their editable parameters, and the tool library display. The first and last
 * read program settings in their constructors and write them back in WriteSettings, whereas the
 * post-processors page writes to the processor objects themselves. On that page a selection change
 * first settles the edits pending on the processor shown, then opens the new one and refills the
 * parameters list from it. The list keeps a pointer to the processor it shows, so edits can still
 * reach it after the selection has moved on.
 */
#include "Dialogs/PostOptionPages.h"

#include <algorithm>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Dialogs/DialogsMessages.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Macro/MacroType.h"
#include "PostProcessing/KPOSTInterface.h"

namespace {
// The function-local static is built on first use, so a source can be set during start-up without
// depending on initialisation order across files.
KPOSTNameSource& NameSource()
{
    static KPOSTNameSource source;
    return source;
}

bool ReadKPOSTNames(std::vector<CString>& names)
{
    // An installed source replaces the KPOST interface entirely: its result is returned even when
    // it fails, with no fallback to the query below.
    if (NameSource())
        return NameSource()(names);
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    if (!CKPOSTInterface().GetPostProcessors(list))
        return false;
    for (const auto& entry : list)
        names.push_back(entry.GetName());
    return true;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII text. Bytes are compared one by one, so multi-byte letters are
// not folded.
bool SameIgnoringCase(const CString& a, const CString& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The combo's string search: the first entry starting with the text, any case.
int FindEntry(const std::vector<CPostProcessorOptionsPage::SEntry>& entries, const CString& text)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CString& name = entries[i].name;
        // The size test rejects names shorter than the text, so the comparison covers a full
        // prefix: "ab" finds "ABC", but "abc" does not find "AB". An empty text matches the first
        // entry.
        if (name.size() >= text.size() && SameIgnoringCase(name.substr(0, text.size()), text))
            return static_cast<int>(i);
    }
    return -1;
}

// The values are those of Win32's IDYES and IDCANCEL, so a message box result can be passed
// through unchanged.
constexpr int kAnswerYes = 6;
constexpr int kAnswerCancel = 2;
constexpr const char* kUnknownFileName = "<Unknown>";

bool ReadBool(const CString& key, const char* name, bool def)
{
    return CProgramSettings::Instance().ReadInt(key, name, def ? 1 : 0) != 0;
}
}  // namespace

void SetKPOSTNameSource(KPOSTNameSource source)
{
    // Replaces the source for later list fills; an empty one brings back the query through the
    // KPOST interface.
    NameSource() = std::move(source);
}

// ---- Post-processing page

CPostOptionsPage::CPostOptionsPage()
{
    const CProgramSettings& s = CProgramSettings::Instance();
    // The setting is stored the other way round from the member: 0 or a missing value means KPOST
    // is used. WriteSettings inverts it again.
    useKPOST = s.ReadInt(RegistryKeys().settings, "UseMacroPostProcessors", 0) == 0;
    folder = s.GetPostProcessorFolder();
    defaultName = s.GetDefaultKPOST();
}

void CPostOptionsPage::FillKPOSTList()
{
    entries.clear();
    // Index 0 stays selected when the default name is not in the list, and also when reading the
    // names fails and the list is left empty.
    selection = 0;
    std::vector<CString> names;
    if (!ReadKPOSTNames(names))
        return;
    for (std::size_t i = 0; i < names.size(); ++i) {
        entries.push_back(names[i]);
        // There is no break, so among names that differ only in case the last one is selected.
        if (SameIgnoringCase(names[i], defaultName))
            selection = static_cast<int>(i);
    }
}

bool CPostOptionsPage::DoDataExchange(CDataExchange& exchange)
{
    ExchangeText(exchange, kCtrlDefault, defaultName);
    ExchangeText(exchange, kCtrlFolder, folder);
    // The path is checked only when saving, after the exchange above has run; filling the controls
    // always succeeds.
    return !exchange.saving || CheckTypedPath(exchange, folder);
}

bool CPostOptionsPage::WriteSettings(CDataExchange& exchange)
{
    const CProgramSettings& s = CProgramSettings::Instance();
    bool written = s.WriteInt(RegistryKeys().settings, "UseMacroPostProcessors", useKPOST ? 0 : 1);
    // The write stands left of && so that it runs even after an earlier one failed; with the
    // operands swapped, one failure would skip the remaining settings.
    written = s.WriteString(RegistryKeys().settings, "PostProcessorFolder", folder) && written;
    written = s.WriteString(RegistryKeys().settings, "DefaultKPOST", defaultName) && written;
    return ReportSettingsWrite(exchange, written, false);
}

// ---- Parameters list

void CPostProcessorParametersListCtrl::PreSubclassWindow()
{
    InsertColumn("");
    InsertColumn(MessageText(kMsgParameterHeader));
    InsertColumn(MessageText(kMsgAdvancedFormulaHeader));
    // The two optional columns take indexes 3 and 4, which AddParameterRow writes by number. A
    // column inserted before them would shift those cells.
    if (CRegistrySettings::Instance().ReadInt(RegistryKeys().debugSettings,
                                              "EnableExtraColumnsToolsPost", 0) != 0) {
        InsertColumn(MessageText(kMsgAdvancedTypeHeader));
        InsertColumn(MessageText(kMsgVariableHeader));
    }
}

bool CPostProcessorParametersListCtrl::Fill(CPostProcessor* processor, bool read)
{
    DeleteAllRows();
    // Edits not yet committed are dropped here, so callers that want to keep them must call
    // CommitEdits first.
    pendingEdits.clear();
    m_headings = 0;
    // Set before any row is added, because AddParameterRow looks up variables and values through
    // it. A null processor leaves the list empty.
    m_shown = processor;
    StringList labels;
    StringList names;
    if (processor && processor->GetUserParameters(labels, names)) {
        // Labels and names are parallel lists; stopping at the shorter one keeps both indexes
        // valid. An empty name marks its label as a heading.
        const std::size_t pairs = std::min(labels.Elements().size(), names.Elements().size());
        for (std::size_t i = 0; i < pairs; ++i) {
            const CString& label = labels.Elements()[i];
            const CString& name = names.Elements()[i];
            if (name.empty()) {
                AddHeadingRow(label);
                ++m_headings;
            } else {
                AddParameterRow(label, name, read);
            }
        }
    }
    return true;
}

bool CPostProcessorParametersListCtrl::AddHeadingRow(const CString& label)
{
    const int row = AppendRow("");
    // Item data 1 marks a heading row, 0 a parameter row.
    return row >= 0 && SetItemData(row, 1) && SetCell(row, 1, label);
}

bool CPostProcessorParametersListCtrl::AddParameterRow(const CString& label, const CString& name,
                                                       bool read)
{
    if (label.empty() || name.empty() || !m_shown)
        return false;
    const MList* variable = m_shown->FindVariable(name);
    if (!variable)
        return false;
    // Only what one formula text can stand for: a single value, or a point
    // list of three points.
    const bool shown =
        variable->Kind() == kPointType ? variable->Size() == 3 : variable->Size() == 1;
    if (!shown)
        return false;
    // Numbers count parameters without the headings: with one heading and two parameters listed,
    // the next gets 3 - 1 + 1 = 3. Parameters rejected above add no row and so leave no gap.
    const int number = static_cast<int>(Rows().size()) - m_headings + 1;
    const int row = AppendRow(FormatInt(number));
    bool set = row >= 0 && SetItemData(row, 0) && SetCell(row, 1, label) &&
               SetCell(row, 2, m_shown->GetParameterValue(name, read));
    if (HasExtraColumns())
        set = set && SetCell(row, 3, GetTypeDescription({0, variable->Kind()})) &&
              SetCell(row, 4, name);
    return set;
}

void CPostProcessorParametersListCtrl::CommitEdits(CPostProcessor* processor)
{
    // A null argument means the processor whose parameters are on show. With neither available,
    // the edits are discarded.
    CPostProcessor* target = processor ? processor : m_shown;
    if (target) {
        StringList names;
        StringList formulas;
        for (const auto& [name, formula] : pendingEdits) {
            names.Add(name);
            formulas.Add(formula);
        }
        target->StoreParameterValues(names, formulas);
    }
    pendingEdits.clear();
}

// ---- Post-processors page

CPostProcessorOptionsPage::CPostProcessorOptionsPage() = default;

void CPostProcessorOptionsPage::OnInitDialog(const SPostPageQuestions& questions)
{
    parameters.PreSubclassWindow();
    StringList names(true);
    ListPostProcessors(names);
    for (const CString& name : names.Elements()) {
        CPostProcessorHandle processor = CPostProcessor::CreateByName(name);
        if (!processor)
            continue;
        processors.push_back(processor);
        // Entries are sorted by name while processors stay in creation order, so each entry
        // carries its processor's index. If "B" and then "A" are created, the entries are A with 1
        // and B with 0.
        SEntry entry{name, processors.size() - 1};
        entries.insert(
            std::upper_bound(entries.begin(), entries.end(), entry,
                             [](const SEntry& a, const SEntry& b) { return a.name < b.name; }),
            entry);
    }
    CString wanted = GetDefaultPostProcessor();
    if (wanted.empty() && !names.Elements().empty())
        wanted = names.Elements().front();
    const int found = FindEntry(entries, wanted);
    // A default that matches nothing gives -1, which is raised to the first entry; -1 remains only
    // for an empty list.
    selection = entries.empty() ? -1 : std::max(found, 0);
    OnSelectionChange(questions);
}

CPostProcessor* CPostProcessorOptionsPage::SelectedProcessor() const
{
    if (selection < 0 || static_cast<std::size_t>(selection) >= entries.size())
        return nullptr;
    return processors[entries[static_cast<std::size_t>(selection)].processor].get();
}

// Expects selection to hold the new choice already, while previousSelection and the parameters
// list still stand for the old one.
void CPostProcessorOptionsPage::OnSelectionChange(const SPostPageQuestions& questions)
{
    CPostProcessor* processor = SelectedProcessor();
    if (!processor)
        return;
    if (dirty || !parameters.pendingEdits.empty()) {
        // Without a callback to ask, the answer counts as cancel, so pending changes are kept and
        // the selection goes back.
        const int answer = questions.askYesNoCancel
                               ? questions.askYesNoCancel(MessageText(kMsgSavePostChanges))
                               : kAnswerCancel;
        if (answer == kAnswerCancel) {
            selection = previousSelection;
            return;
        }
        if (answer == kAnswerYes) {
            // Changes belong to the processor the list shows, not to SelectedProcessor(), which is
            // already the new one. Any answer other than yes or cancel stores nothing, and the
            // edits go when the list is refilled.
            CPostProcessor* shown = parameters.Shown();
            parameters.CommitEdits(shown);
            if (shown && (visibleState == 1) != shown->IsVisible())
                shown->SetVisible(visibleState == 1);
        }
    }
    // A reopened processor gets its output set here, since LoadProcessor does that only for one it
    // opens itself.
    if (processor->IsOpen() && processor->Reopen(nullptr))
        processor->SetOutput(LengthUnitIndex.load(), kUnknownFileName);
    LoadProcessor(*processor, questions);
    parameters.Fill(processor, true);
    previousSelection = selection;
    dirty = false;
}

bool CPostProcessorOptionsPage::LoadProcessor(CPostProcessor& processor,
                                              const SPostPageQuestions& questions)
{
    if (!processor.IsOpen()) {
        const bool loaded = processor.Open(nullptr) &&
                            processor.SetOutput(LengthUnitIndex.load(), kUnknownFileName);
        if (!loaded) {
            if (questions.report)
                questions.report(MessageText(kMsgPostNotLoaded, processor.GetName().c_str()));
            return false;
        }
    }
    // Runs for processors that were already open too, before OnSelectionChange fills the list with
    // parameter values.
    processor.ApplyUserParameters();
    visibleState = processor.IsVisible() ? 1 : 0;
    return true;
}

void CPostProcessorOptionsPage::CommitChanges()
{
    if (!parameters.pendingEdits.empty())
        parameters.CommitEdits();
    CPostProcessor* processor = SelectedProcessor();
    // SetVisible is called only on a real change, so an unchanged processor is left alone.
    if (processor && (visibleState == 1) != processor->IsVisible())
        processor->SetVisible(visibleState == 1);
}

bool CPostProcessorOptionsPage::WriteSettings(CDataExchange&)
{
    // The changes go to the processors rather than to program settings, so there is no write
    // result to report.
    CommitChanges();
    return true;
}

// ---- Tool library page

CToolLibraryOptionsPage::CToolLibraryOptionsPage()
{
    const CString& key = RegistryKeys().toolDatabase;
    displayCuttingParameters = ReadBool(key, "DisplayCuttingParameters", true);
    filterByMaterial = ReadBool(key, "FilterByMaterial", false);
    filterByConnection = ReadBool(key, "FilterByConnection", false);
    toolDesignRelativeHeights = ReadBool(key, "ToolDesignRelativeHeights", true);
}

void CToolLibraryOptionsPage::OnInitDialog(CToolDatabaseManager& manager)
{
    // The columns must exist before the manager fills the rows through the sink.
    catalogues.InsertColumn(MessageText(kMsgCatalogueDescriptionHeader));
    catalogues.InsertColumn(MessageText(kMsgCatalogueFileHeader));
    CKLVListSink sink(catalogues);
    defaultRow = manager.FillCatalogueList(sink);
}

bool CToolLibraryOptionsPage::WriteSettings(CDataExchange& exchange)
{
    const CProgramSettings& s = CProgramSettings::Instance();
    const CString& key = RegistryKeys().toolDatabase;
    bool written = s.WriteInt(key, "DisplayCuttingParameters", displayCuttingParameters ? 1 : 0);
    written = s.WriteInt(key, "FilterByMaterial", filterByMaterial ? 1 : 0) && written;
    written = s.WriteInt(key, "FilterByConnection", filterByConnection ? 1 : 0) && written;
    written =
        s.WriteInt(key, "ToolDesignRelativeHeights", toolDesignRelativeHeights ? 1 : 0) && written;
    return ReportSettingsWrite(exchange, written, false);
}
