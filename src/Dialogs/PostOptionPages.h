#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/OptionsPage.h"
#include "PostProcessing/PostProcessor.h"

class CToolDatabaseManager;

// The KPOST post-processors' names in list order, false when the list could
// not be read. Installed for tests; the KPOST list tool answers by default.
using KPOSTNameSource = std::function<bool(std::vector<CString>& names)>;
void SetKPOSTNameSource(KPOSTNameSource source);

// The post-processing page: KPOST or macro posts, the KPOST folder and the
// default KPOST post-processor.
class CPostOptionsPage final : public COptionsPage
{
public:
    static constexpr int kCtrlFolder = 1171;
    static constexpr int kCtrlDefault = 1172;

    CPostOptionsPage();
    CString Caption() const override { return "Post Processor"; }
    bool DoDataExchange(CDataExchange& exchange) override;
    void OnInitDialog() { FillKPOSTList(); }
    void FillKPOSTList();

    bool useKPOST = true;  // check 1170
    CString folder;
    CString defaultName;
    std::vector<CString> entries;  // combo 1172
    int selection = 0;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

// The user parameters of one post-processor as list rows: headings (item
// data 1) and numbered parameters (item data 0).
class CPostProcessorParametersListCtrl final : public CKLVListCtrl
{
public:
    // Inserts the columns: three, five with the debug setting
    // "EnableExtraColumnsToolsPost".
    void PreSubclassWindow();
    bool Fill(CPostProcessor* processor, bool read);
    bool AddHeadingRow(const CString& label);
    bool AddParameterRow(const CString& label, const CString& name, bool read);
    // Stores the pending edits into the post-processor (the shown one when
    // none is given), then forgets them.
    void CommitEdits(CPostProcessor* processor = nullptr);

    bool HasExtraColumns() const { return Headers().size() == 5; }
    int HeadingCount() const { return m_headings; }
    CPostProcessor* Shown() const { return m_shown; }

    // By variable name, formula text.
    std::map<CString, CString> pendingEdits;

private:
    int m_headings = 0;
    CPostProcessor* m_shown = nullptr;
};

// Questions the post-processors page asks: a yes (6), no (7) or cancel (2)
// answer, and an OK-only report.
struct SPostPageQuestions
{
    std::function<int(const CString& text)> askYesNoCancel;
    std::function<void(const CString& text)> report;
};

// The registered post-processors and the user parameters of the selected one.
class CPostProcessorOptionsPage final : public COptionsPage
{
public:
    struct SEntry
    {
        CString name;
        std::size_t processor;  // index into processors
    };

    CPostProcessorOptionsPage();
    CString Caption() const override { return "Post Processor::Macros"; }
    void OnInitDialog(const SPostPageQuestions& questions = {});
    CPostProcessor* SelectedProcessor() const;
    void OnSelectionChange(const SPostPageQuestions& questions = {});
    void CommitChanges();
    bool LoadProcessor(CPostProcessor& processor, const SPostPageQuestions& questions);

    std::vector<SEntry> entries;  // combo 741, sorted by name
    int selection = -1;
    int previousSelection = -1;
    int visibleState = 0;  // check 873
    bool dirty = false;
    std::vector<CPostProcessorHandle> processors;
    CPostProcessorParametersListCtrl parameters;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

// The tool catalogues and four tool database settings.
class CToolLibraryOptionsPage final : public COptionsPage
{
public:
    CToolLibraryOptionsPage();
    CString Caption() const override { return "Tool Database"; }
    void OnInitDialog(CToolDatabaseManager& manager);

    bool displayCuttingParameters = true;
    bool filterByMaterial = false;
    bool filterByConnection = false;
    bool toolDesignRelativeHeights = true;
    CKLVListCtrl catalogues;
    int defaultRow = -1;

protected:
    // Saved under their own names, so a change is kept.
    bool WriteSettings(CDataExchange& exchange) override;
};
