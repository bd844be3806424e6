#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PostProcessorDlg.h"

// The dialog of KPOST post-processor plans (kind 5239): a numbered initial
// tape-file name with the chosen KPOST post-processor's extension, the
// "Format" list of the post-processors the KPOST list tool names, the
// checked toolpath list, and a browse filtered to the tape-file extension.
// The Format list is a drop-down list in the window; here it is data of the
// dialog. A new plan gets the default KPOST post-processor here, on first
// use, not when a plan is built or loaded. User-interface thread.
class CPostProcessorKPOSTDlg : public CPlanBaseDlg
{
public:
    CPostProcessorKPOSTDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CPostProcessorKPOSTDlg() override;

    // Loads and checks the toolpaths, fills the Format list in the list
    // tool's order and, when the plan names none, selects the default.
    bool OnInitDialog();
    void BrowseTapeFile();

    const std::vector<CString>& Formats() const { return m_formats; }
    int FormatSelection() const { return m_formatSelection; }  // -1 for none
    // The filter the last browse offered.
    const SFileFilter& BrowseFilter() const { return m_browseFilter; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CPlanInputListPage> m_inputs;
    std::vector<CString> m_formats;
    int m_formatSelection = -1;
    SFileFilter m_browseFilter;
};
