/*
 * Supplies the control tables, pages and dialogs of three inspection plans. Each dialog builds its
 * pages over the evaluator of its base class, registers them in its constructor and removes them
 * in its destructor. Where a dialog has an OnInitDialog, it prepares the pages first and then
 * fills in what must be read from the database, such as probe names or probing vectors. Browsing
 * runs from BrowseRequest through RunInspectionFileDialog back into a plan parameter. Colours take
 * another path: they are packed into buttons when the page is built and reach the parameters only
 * on Apply.
 */
#include "Dialogs/InspectionDlgs.h"

#include "Core/DecimalSettings.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Dialogs/PageControls.h"
#include "Dialogs/PlanParameterCtrl.h"
#include "Macro/MacroFileLookup.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/DataExchange/InspectionCNCFilePlan.h"
#include "plans/DataExchange/InspectionProbeTable.h"
#include "plans/DataExchange/InspectionResultsPlan.h"
#include "plans/DataExchange/InspectionVectorsPlan.h"
#include "plans/Framework/EvaPlan.h"

using namespace PageControls;

namespace {
namespace VectorsParam = InspectionVectorsParam;
namespace CNCParam = InspectionCNCParam;

// Each Label stands directly before the edit it captions. The probe list has no label of its own,
// and ProbeCombo finds it by its parameter id, so that id must stay in this table.
constexpr SPageControl kVectorsGeneral[] = {
    Group("Probe"),
    List(VectorsParam::ProbeName),
    Label("Probe &holder dimensions:"),
    Edit(VectorsParam::ProbeHolder),
    Label("Probe ball &diameter:"),
    Edit(VectorsParam::ProbeDiameter),
    Label("Probe stylus &length:"),
    Edit(VectorsParam::ProbeLength),
    Label("&Probe factor:"),
    Edit(VectorsParam::ProbeDistance),
    Group("Folder"),
    Edit(VectorsParam::Folder),
};

constexpr SPageControl kCNCFileGeneral[] = {
    Group("Probe"),
    Label("&Ball diameter:"),
    Edit(CNCParam::ProbeDiameter),
    Label("Fa&ctor:"),
    Edit(CNCParam::ProbeDistance),
    Group("Points"),
    Label("No. of &valid points:"),
    Edit(CNCParam::ValidPoints),
    Label("No. of &non-valid points:"),
    Edit(CNCParam::InvalidPoints),
    Label("&Filename:"),
    Edit(CNCParam::FileName),
};

constexpr SPageControl kResultsGeneral[] = {
    Group("Protocol"),
    Label("O&rder:"),
    Edit(7509),
    Label("&Customer:"),
    Edit(7511),
    Label("Checked &by:"),
    Edit(7513),
    Label("&Workpiece:"),
    Edit(7510),
    Label("&Machine:"),
    Edit(7512),
    Group("Display Type"),
    FirstRadio(kParamInspectionDisplayType, "Con&es"),
    Radio("Dis&ks"),
    Group("Display Tolerances"),
    Label("&Undersize tolerance:"),
    Edit(kParamInspectionUnderSizeTolerance),
    Label("&Oversize tolerance:"),
    Edit(kParamInspectionOverSizeTolerance),
    Group("Display Parameters"),
    Label("&Zoom factor:"),
    Edit(kParamInspectionZoomFactor),
    Label("Cone &+ size:"),
    Edit(kParamInspectionConePlusSize),
    Label("Cone &- size:"),
    Edit(kParamInspectionConeMinusSize),
    Label("Di&sk size:"),
    Edit(kParamInspectionDiskSize),
    Group("Calibration Vector"),
    Label("&XYZ:"),
    Edit(kParamInspectionCalibrationX),
    Edit(kParamInspectionCalibrationY),
    Edit(kParamInspectionCalibrationZ),
    Label("Offset &value:"),
    Edit(kParamInspectionOffset),
    Label("&Filename:"),
    Edit(kParamInspectionResultsFileName),
};

// The rows run from largest oversize to largest undersize, so 7576 comes before 7575. The colour
// page numbers its classes by kButtonIds instead, which is why buttons are matched by id and not
// by row.
constexpr SPageControl kResultsColors[] = {
    Group("Inspection Results Colors"),
    Label("&Oversize, out of tolerance:"),
    Button(7576),
    Label("O&versize, within tolerance:"),
    Button(7575),
    Label("&Undersize, within tolerance:"),
    Button(7577),
    Label("U&ndersize, out of tolerance:"),
    Button(7578),
};

const SPageTemplate kTemplates[] = {
    {kTemplateInspectionVectorsGeneral, "General", kVectorsGeneral},
    {kTemplateInspectionCNCFileGeneral, "General", kCNCFileGeneral},
    {kTemplateInspectionResultsGeneral, "General", kResultsGeneral},
    {kTemplateInspectionResultsColors, "Colors", kResultsColors},
};

// The column order is a contract with FillVectorList: AppendRow supplies the text of column 0, and
// its eight cells fill columns 1 to 8. A heading added or moved here needs the same change there.
constexpr int kListHeadings[] = {kMsgHeadingName,   kMsgPointNamePrefix, kMsgHeadingStartX,
                                 kMsgHeadingStartY, kMsgHeadingStartZ,   kMsgHeadingEndX,
                                 kMsgHeadingEndY,   kMsgHeadingEndZ,     kMsgHeadingTask};

CString ListCoordinate(float millimetres)
{
    return FormatFloatLength(millimetres, DecimalPlaces, DecimalPoint, true);
}

// Only a valid vector shows its number, which is its zero-based position plus one, so position 0
// reads as point 1. The other two states show a fixed mark, yet their positions still count: a
// valid vector at position 2 after an excluded one at position 1 is point 3.
CString PointNameCell(const SProbingVector& vector)
{
    switch (vector.state) {
    case EProbingVectorState::NoApproach:
        return "****";
    case EProbingVectorState::Excluded:
        return "XXXX";
    case EProbingVectorState::Valid:
        break;
    }
    return MessageText(kMsgPointName, static_cast<int>(vector.position + 1));
}

// Runs the file dialog of the request's kind over the current name; a chosen
// path becomes the parameter's text as a macro string.
int RunInspectionFileDialog(CPlanBaseDlg& dialog, std::int32_t fileNameId,
                            const SFileChooserRequest& request)
{
    CKLVFileDialog files(request.open, request.initialFileName, false);
    // With file types off, the dialog's BuildRequest passes on the filters and extension set on
    // the next line; with them on it would ignore both.
    files.SetUseFileTypes(false);
    files.SetFilters(request.filters, request.defaultExtension);
    const int answer = files.DoModal();
    // Any other answer leaves the parameter untouched. The new value is set before the refresh so
    // that the page is redrawn from it.
    if (answer == 1) {
        dialog.SetParameterValue(fileNameId, QuoteMacroString(files.GetPathName()));
        dialog.RefreshActivePage();
    }
    return answer;
}

// Fills just the four fields that RunInspectionFileDialog reads. Flags and filter index keep their
// defaults here, because CKLVFileDialog works out its own flags from the open argument.
SFileChooserRequest InspectionFileRequest(bool open, const CString& fileName, const CString& type,
                                          const CString& extension)
{
    SFileChooserRequest request;
    request.open = open;
    request.initialFileName = fileName;
    request.filters = {InspectionFileFilter(type, extension)};
    request.defaultExtension = extension;
    return request;
}
}  // namespace

std::span<const SPageTemplate> InspectionPageTemplates()
{
    // The table has static storage, so the returned span stays valid after the call.
    return kTemplates;
}

CString InspectionFilterText(const CString& type, const CString& extension)
{
    return "\n" + type + " (*." + extension + ")\n*." + extension;
}

SFileFilter InspectionFileFilter(const CString& type, const CString& extension)
{
    // For type "Points" and extension "txt" this gives the description "Points (*.txt)" and the
    // pattern "*.txt". The extension must come without a dot, since one is added here.
    return {type + " (*." + extension + ")", "*." + extension};
}

// The base class is constructed before the members, so GetEvaluator() can already be used to build
// the page.
CInspectionVectorsDlg::CInspectionVectorsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_general(std::make_unique<CPlanBasePage>(
                                           GetEvaluator(), kTemplateInspectionVectorsGeneral, 0))
{
    AddShownPage(*m_general);
}

CInspectionVectorsDlg::~CInspectionVectorsDlg()
{
    // The page is still alive here: m_general is destroyed after this body and before the base
    // class, so the base must let go of the page first.
    RemovePage(m_general.get());
}

CPlanParameterComboBoxCtrl* CInspectionVectorsDlg::ProbeCombo() const
{
    // Gives null when no control is found or when it is not a combo box, so callers have to test
    // the result.
    return dynamic_cast<CPlanParameterComboBoxCtrl*>(
        m_general->FindControl(VectorsParam::ProbeName));
}

void CInspectionVectorsDlg::OnInitDialog()
{
    PreparePages();
    StringList names(false);
    InspectionProbes().GetProbeNames(&GetDatabase(), names);
    // The items are bare pointers into these strings. The names must be complete before the
    // pointers are collected, and changing m_probeNames later without rebuilding m_probeItems
    // would leave them dangling. Both are members so that they outlive this call.
    m_probeNames = names.Elements();
    m_probeItems.clear();
    for (const CString& name : m_probeNames)
        m_probeItems.push_back(name.c_str());
    if (CPlanParameterComboBoxCtrl* combo = ProbeCombo()) {
        combo->SetItems(m_probeItems);
        combo->Refresh(true);
    }
}

// The input key is read once, at construction; FillVectorList works with that key for the life of
// the dialog.
CInspectionCNCFileDlg::CInspectionCNCFileDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_general(std::make_unique<CPlanBasePage>(
                                           GetEvaluator(), kTemplateInspectionCNCFileGeneral, 0)),
      m_inputKey(InputEntityKey(GetEvaluator(), CNCParam::VectorData))
{
    AddShownPage(*m_general);
}

CInspectionCNCFileDlg::~CInspectionCNCFileDlg()
{
    RemovePage(m_general.get());
}

void CInspectionCNCFileDlg::OnInitDialog()
{
    PreparePages();
    // FillVectorList only increments the counters, so they have to start at zero.
    std::int32_t valid = 0;
    std::int32_t invalid = 0;
    FillVectorList(m_list, valid, invalid);
    InitParameterValue(CNCParam::ValidPoints, FormatInt(valid));
    InitParameterValue(CNCParam::InvalidPoints, FormatInt(invalid));
    // The counts were set after the pages were prepared, so the controls are updated once more to
    // show them.
    m_general->UpdateControls(true);
}

// Each vector gets a row, including those that are not valid; the state decides the name cell and
// which counter grows. Vectors that are valid, excluded and valid give three rows, two valid and
// one invalid. Rows are appended to whatever the list already holds.
void CInspectionCNCFileDlg::FillVectorList(CKLVListCtrl& list, std::int32_t& valid,
                                           std::int32_t& invalid)
{
    // Columns are inserted only into a list without headings, so a repeated call does not double
    // them. This comes before the input test, so a list without input still gets its headings.
    if (list.Headers().empty())
        for (const int heading : kListHeadings)
            list.InsertColumn(MessageText(heading));
    if (m_inputKey == kNoEntity)
        return;
    for (const SProbingVector& vector : ReadProbingVectors(GetDatabase(), m_inputKey)) {
        const int row = list.AppendRow(MessageText(kMsgPointNamePrefix));
        list.SetItemData(row, static_cast<std::intptr_t>(vector.position));
        const CString cells[] = {PointNameCell(vector),
                                 ListCoordinate(vector.start.x),
                                 ListCoordinate(vector.start.y),
                                 ListCoordinate(vector.start.z),
                                 ListCoordinate(vector.surface.x),
                                 ListCoordinate(vector.surface.y),
                                 ListCoordinate(vector.surface.z),
                                 vector.task};
        // Column 0 was filled by AppendRow, hence the shift by one.
        for (std::size_t i = 0; i < std::size(cells); ++i)
            list.SetCell(row, static_cast<int>(i + 1), cells[i]);
        // The conditional yields a reference to one of the two counters, and that one is
        // incremented.
        ++(vector.state == EProbingVectorState::Valid ? valid : invalid);
    }
}

SFileChooserRequest CInspectionCNCFileDlg::BrowseRequest()
{
    EvaPlan& evaluator = GetEvaluator();
    return InspectionFileRequest(false, evaluator.GetStringParameter(CNCParam::FileName),
                                 evaluator.GetStringParameter(CNCParam::FileType),
                                 evaluator.GetStringParameter(CNCParam::FileExtension));
}

int CInspectionCNCFileDlg::BrowseFileName()
{
    return RunInspectionFileDialog(*this, CNCParam::FileName, BrowseRequest());
}

CInspectionResultsColorPage::CInspectionResultsColorPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateInspectionResultsColors, 0)
{
    // Each class owns three consecutive parameters in the order red, green, blue. Class 2, for
    // example, uses the first colour id plus 6, 7 and 8.
    for (std::size_t c = 0; c < kClassCount; ++c) {
        const std::int32_t red = kParamInspectionFirstColour + static_cast<std::int32_t>(3 * c);
        const auto component = [&](std::int32_t id) {
            // Only the low 8 bits count, so a component cannot spill into its neighbour: 256
            // becomes 0 and -1 becomes 255.
            return static_cast<std::uint32_t>(evaluator.GetIntParameter(id)) & 0xFFu;
        };
        // Red 255, green 128 and blue 0 pack to 0xFF0080FF.
        const std::uint32_t colour =
            0xFF000000u + component(red + 2) * 65536u + component(red + 1) * 256u + component(red);
        SColourButton& button = m_buttons[c];
        if (colour != button.colour || button.redraw) {
            button.colour = colour;
            button.redraw = false;
        }
    }
}

bool CInspectionResultsColorPage::PickColour(std::int32_t buttonId, std::uint32_t colour)
{
    for (std::size_t c = 0; c < kClassCount; ++c)
        if (kButtonIds[c] == buttonId) {
            // The top byte is forced to 0xFF to match the form the constructor builds. The choice
            // stays in the button until OnApply writes it to the parameters.
            m_buttons[c].colour = colour | 0xFF000000u;
            return true;
        }
    return false;
}

bool CInspectionResultsColorPage::OnApply(CPlanBaseDlg& dialog)
{
    for (std::size_t c = 0; c < kClassCount; ++c) {
        const std::uint32_t colour = m_buttons[c].colour;
        const std::int32_t red = kParamInspectionFirstColour + static_cast<std::int32_t>(3 * c);
        // Undoes the packing from the lowest byte up: 0xFF0080FF gives red 255, green 128 and blue
        // 0. The top byte is not stored.
        for (std::int32_t i = 0; i < 3; ++i)
            dialog.SetIntParameter(red + i, static_cast<std::int32_t>((colour >> (8 * i)) & 0xFFu));
    }
    return CPlanBasePage::OnApply(dialog);
}

CInspectionResultsDlg::CInspectionResultsDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_general(std::make_unique<CPlanBasePage>(
                                           GetEvaluator(), kTemplateInspectionResultsGeneral, 0)),
      m_colours(std::make_unique<CInspectionResultsColorPage>(GetEvaluator()))
{
    AddOwnPages(*m_general, *m_colours);
}

CInspectionResultsDlg::~CInspectionResultsDlg()
{
    RemovePage(m_general.get());
    RemovePage(m_colours.get());
}

// The type and extension belong to the input plan, so a second evaluator is opened on it and read
// with that plan's own parameter ids. Without an input both texts stay empty, and the request is
// still built.
SFileChooserRequest CInspectionResultsDlg::BrowseRequest()
{
    EvaPlan& evaluator = GetEvaluator();
    CString type;
    CString extension;
    const CEntityKey input = InputEntityKey(evaluator, kParamInspectionResultsFile);
    if (input != kNoEntity) {
        EvaPlan cncFile(GetDatabase(), input, EvaPlan::SInteractive{});
        type = cncFile.GetStringParameter(CNCParam::FileType);
        extension = cncFile.GetStringParameter(CNCParam::FileExtension);
    }
    return InspectionFileRequest(
        true, evaluator.GetStringParameter(kParamInspectionResultsFileName), type, extension);
}

int CInspectionResultsDlg::BrowseFileName()
{
    return RunInspectionFileDialog(*this, kParamInspectionResultsFileName, BrowseRequest());
}
