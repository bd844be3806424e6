#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/ToolpathVerificationList.h"

// Templates of the post-processor and toolsheet plan pages.
inline constexpr std::uint32_t kTemplatePostProcessorGeneral = 6713;
inline constexpr std::uint32_t kTemplateToolsheetGeneral = 7267;
inline constexpr std::uint32_t kTemplatePlanInputList = 7853;
inline constexpr std::uint32_t kTemplatePostProcessorKPOSTGeneral = 7869;

std::span<const SPageTemplate> PostProcessorPageTemplates();

// The input whose members the combine-toolpaths dialog lists in order.
inline constexpr std::int32_t kInputListCombineToolpaths = 7852;

// The page of one input of a plan listed member by member: the toolpaths a
// post-processor plan posts, with their tools checked, or (without
// verification) the members the combine-toolpaths plan joins, in order.
class CPlanInputListPage : public CPlanBasePage
{
public:
    CPlanInputListPage(EvaPlan& evaluator, std::int32_t inputId, bool verify);

    // The order control's rows, from the members its dialog loaded.
    void PrepareValues(CPlanBaseDlg& dialog) override;

    std::int32_t GetInputId() const { return m_inputId; }
    // Null without verification.
    CToolpathVerificationList* VerificationList() { return m_list.get(); }
    // Null with verification.
    CPlanInputOrderCtrl* OrderControl() { return m_order.get(); }

private:
    std::int32_t m_inputId;
    std::unique_ptr<CToolpathVerificationList> m_list;
    std::unique_ptr<CPlanInputOrderCtrl> m_order;
};

// The dialog of post-processor plans (kind 5140) and, through CToolsheetDlg,
// of toolsheet plans (5203): a numbered initial tape-file name, the "Format"
// list of the registered post-processors of the plan's family, the checked
// toolpath list of post-processor plans and a browse whose filters are the
// chosen post-processor's document types. The Format list and the units are
// drop-down lists in the window; here they are data of the dialog.
class CPostProcessorDlg : public CPlanBaseDlg
{
public:
    CPostProcessorDlg(CEntityDatabase& database, CEntityKey planKey, std::uint32_t resourceId);
    ~CPostProcessorDlg() override;

    // Loads and checks the toolpaths (post-processor plans only), fills the
    // Format list and selects the entry the plan names.
    bool OnInitDialog();
    // Lets the user choose the tape file; a post-processor that cannot be
    // found or opened leaves the name as it is, with a log line saying why.
    // Never raises.
    void BrowseTapeFile();

    std::uint32_t GetResourceId() const { return m_resourceId; }
    bool IsToolsheetDialog() const;
    CPlanBasePage& GeneralPage() { return *m_general; }
    CPlanInputListPage& InputListPage() { return *m_inputs; }
    // The Format list, sorted, and its selection (-1 for none).
    const std::vector<CString>& Formats() const { return m_formats; }
    int FormatSelection() const { return m_formatSelection; }

private:
    void BrowseWith(const CString& name);

    std::uint32_t m_resourceId;
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CPlanInputListPage> m_inputs;
    std::vector<CString> m_formats;
    int m_formatSelection = -1;
};

// Adds nothing but its identity: toolsheet plans list toolsheet posts only.
class CToolsheetDlg : public CPostProcessorDlg
{
public:
    CToolsheetDlg(CEntityDatabase& database, CEntityKey planKey)
        : CPostProcessorDlg(database, planKey, kTemplateToolsheetGeneral)
    {
    }
};

// The initial "FileName" expression of a dialog: the numbered name in the
// tape folder (toolsheet folder for toolsheets) with the post's extension.
CString InitialTapeFileExpression(CEntityDatabase& database, bool toolsheet);
