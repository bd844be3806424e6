#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/KLVListCtrl.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

class CPlanParameterComboBoxCtrl;

inline constexpr std::uint32_t kTemplateInspectionVectorsGeneral = 7271;
inline constexpr std::uint32_t kTemplateInspectionCNCFileGeneral = 7272;
inline constexpr std::uint32_t kTemplateInspectionResultsGeneral = 7273;
inline constexpr std::uint32_t kTemplateInspectionResultsColors = 7562;

std::span<const SPageTemplate> InspectionPageTemplates();

// The browse filter of an inspection file: a line feed, the type, " (*.",
// the extension, ")", a line feed, "*." and the extension again; and the
// one filter it stands for.
CString InspectionFilterText(const CString& type, const CString& extension);
SFileFilter InspectionFileFilter(const CString& type, const CString& extension);

// The inspection vectors plan's dialog (kind 5218): one page whose probe
// combo box lists the probes of the probe table, in its order. Threads as
// CPlanBaseDlg.
// Placeholder: there is no window; the read-only holder edit is editable
// like the others.
class CInspectionVectorsDlg : public CPlanBaseDlg
{
public:
    CInspectionVectorsDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CInspectionVectorsDlg() override;

    // The pages, then the probe names, with the plan's probe selected. A
    // table that could not be read lists none and logs why, on every start.
    void OnInitDialog();

    CPlanBasePage& GeneralPage() { return *m_general; }
    CPlanParameterComboBoxCtrl* ProbeCombo() const;
    const std::vector<CString>& ProbeNames() const { return m_probeNames; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::vector<CString> m_probeNames;
    std::vector<const char*> m_probeItems;  // into m_probeNames
};

// The probing program plan's dialog (kind 5219): the list of the input's
// vectors as the program writes them, the probe, the point counts and the
// file name. Threads as CPlanBaseDlg.
class CInspectionCNCFileDlg : public CPlanBaseDlg
{
public:
    static constexpr int kColumnWidth = 52;

    CInspectionCNCFileDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CInspectionCNCFileDlg() override;

    // The pages, then the vector list and the two counts.
    void OnInitDialog();
    // One row per vector of the input, in collection order, with its
    // position as item data; counts the vectors that get a row and those
    // that do not. Without an input the list stays empty.
    void FillVectorList(CKLVListCtrl& list, std::int32_t& valid, std::int32_t& invalid);
    // The save dialog on the file name; a chosen path becomes its text.
    // Answers the file dialog's answer.
    int BrowseFileName();
    // What BrowseFileName would ask the chooser.
    SFileChooserRequest BrowseRequest();

    CPlanBasePage& GeneralPage() { return *m_general; }
    const CKLVListCtrl& VectorList() const { return m_list; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
    CEntityKey m_inputKey;
    CKLVListCtrl m_list;
};

// The colour page of the results dialog: one colour button per class of
// result (over-size within and out of tolerance, under-size within and out),
// taken from the plan's twelve colour components when the page is built and
// written back on Apply.
class CInspectionResultsColorPage : public CPlanBasePage
{
public:
    static constexpr std::size_t kClassCount = 4;
    // The button control ids, in class order.
    static constexpr std::array<std::int32_t, kClassCount> kButtonIds = {7575, 7576, 7577, 7578};

    explicit CInspectionResultsColorPage(EvaPlan& evaluator);

    // Writes the twelve components as integer texts, then saves the page.
    bool OnApply(CPlanBaseDlg& dialog) override;

    // 0xFF000000 + blue × 65536 + green × 256 + red.
    std::uint32_t Colour(std::size_t classIndex) const { return m_buttons[classIndex].colour; }
    // What the user picked in the button of that control id; false for
    // another id.
    bool PickColour(std::int32_t buttonId, std::uint32_t colour);

private:
    struct SColourButton
    {
        std::uint32_t colour = 0xFF000000;
        bool redraw = false;
    };

    std::array<SColourButton, kClassCount> m_buttons;
};

// The results plan's dialog (kind 5220): the general page and the colour
// page. Threads as CPlanBaseDlg.
class CInspectionResultsDlg : public CPlanBaseDlg
{
public:
    CInspectionResultsDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CInspectionResultsDlg() override;

    // The open dialog on the results file name, filtered by the input CNC
    // file plan's type and extension; a chosen path becomes its text.
    int BrowseFileName();
    SFileChooserRequest BrowseRequest();

    CPlanBasePage& GeneralPage() { return *m_general; }
    CInspectionResultsColorPage& ColourPage() { return *m_colours; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CInspectionResultsColorPage> m_colours;
};
