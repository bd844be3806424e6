/*
 * Serves plans that post through KPOST, whose post-processors come from CKPOSTInterface. The
 * constructor seeds the file name and, if the plan names no post-processor, the default one from
 * the program settings; OnInitDialog loads the toolpaths and fills the format list. Browsing asks
 * CKPOSTInterface again, because the format list keeps names but not extensions. Names are
 * compared whole and without regard to case throughout.
 */
#include "Dialogs/PostProcessorKPOSTDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ProgramSettings.h"
#include "Database/EntityDatabase.h"
#include "Database/ProjectSettings.h"
#include "Dialogs/DialogsMessages.h"
#include "Macro/MacroFileLookup.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterCall.h"

namespace {
constexpr const char* kDefaultTapeExtension = ".tap";
constexpr const char* kTapeFilesText = "Tape Files";

bool SameNameNoCase(const CString& a, const CString& b)
{
    // The sizes are compared first, so std::equal stays within b and a partial name does not
    // match: "mill" equals "MILL" but not "Mill5".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

CString InitialKPOSTTapeFileExpression(CEntityDatabase& database)
{
    const CProjectSettings settings = database.GetProjectSettings();
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", database.GetNextTapeNumber());
    // The extension comes from the KPOST variant of the macro function. The post-processor appears
    // as a parameter call, so the constructor can set this expression before it fills in a default
    // name.
    return QuoteMacroString(settings.tapeDirectory + settings.prefix + digits) +
           " + ppGetDefaultTapeFileNameExtensionKPOST(" +
           MakeParameterCall(kParamPostProcessorName) + ")";
}
}  // namespace

CPostProcessorKPOSTDlg::CPostProcessorKPOSTDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey), m_general(std::make_unique<CPlanBasePage>(
                                           GetEvaluator(), kTemplatePostProcessorKPOSTGeneral, 0)),
      m_inputs(std::make_unique<CPlanInputListPage>(GetEvaluator(), kParamPostProcessorToolpathsIn,
                                                    true))
{
    AddShownPage(*m_general);
    AddShownPage(*m_inputs);
    InitParameterValue(kParamFileName, InitialKPOSTTapeFileExpression(database));
    CString name;
    // An unreadable name and an empty one are treated alike. A name already in the plan is kept,
    // even if CKPOSTInterface does not list it.
    if (!GetEvaluator().TryGetStringParameter(kParamPostProcessorName, name) || name.empty())
        InitParameterValue(kParamPostProcessorName,
                           QuoteMacroString(CProgramSettings::Instance().GetDefaultKPOST()));
}

CPostProcessorKPOSTDlg::~CPostProcessorKPOSTDlg()
{
    // Both pages are taken out of the base dialog before the unique_ptr members destroy them.
    RemovePage(m_inputs.get());
    RemovePage(m_general.get());
}

bool CPostProcessorKPOSTDlg::OnInitDialog()
{
    CToolpathVerificationList& list = *m_inputs->VerificationList();
    CEntityKey input = kNoEntity;
    if (!GetEvaluator().EvaluateEntityKey(kParamPostProcessorToolpathsIn, input))
        input = kNoEntity;
    list.LoadInputs(GetDatabase(), input);
    list.InsertColumns();
    list.FillRows();
    PreparePages();

    m_formats.clear();
    // Position 0 is the fallback, so the first entry is selected if the default name is not in the
    // list.
    int defaultPosition = 0;
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> entries;
    if (CKPOSTInterface().GetPostProcessors(entries)) {
        const CString defaultName = CProgramSettings::Instance().GetDefaultKPOST();
        for (const auto& entry : entries) {
            // The size before push_back is the index this entry will get. With entries A, B, C and
            // the default "b", size is 1 when B is reached, so defaultPosition becomes 1.
            if (SameNameNoCase(entry.GetName(), defaultName))
                defaultPosition = static_cast<int>(m_formats.size());
            m_formats.push_back(entry.GetName());
        }
    }
    CString current;
    if (!GetEvaluator().TryGetStringParameter(kParamPostProcessorName, current))
        current.clear();
    // There are three outcomes: an empty name selects the default position, a listed name selects
    // its own entry, and a name that is not listed leaves -1 rather than falling back to the
    // default. An empty format list also leaves -1.
    m_formatSelection = -1;
    if (current.empty() && !m_formats.empty())
        m_formatSelection = defaultPosition;
    for (std::size_t i = 0; i < m_formats.size() && !current.empty(); ++i)
        if (SameNameNoCase(m_formats[i], current)) {
            m_formatSelection = static_cast<int>(i);
            break;
        }
    return true;
}

void CPostProcessorKPOSTDlg::BrowseTapeFile()
{
    CString name;
    if (!GetEvaluator().TryGetStringParameter(kParamPostProcessorName, name))
        name.clear();
    CString current;
    if (!GetEvaluator().TryGetStringParameter(kParamFileName, current))
        current.clear();
    // This extension stays in use if the list cannot be read or does not contain the plan's
    // post-processor.
    CString extension = kDefaultTapeExtension;
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> entries;
    if (CKPOSTInterface().GetPostProcessors(entries)) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
            return SameNameNoCase(e.GetName(), name);
        });
        if (entry != entries.end())
            extension = entry->GetExtension();
    }
    // With ".tap" the filter reads "Tape Files (*.tap)" with the pattern "*.tap", so the extension
    // has to bring its own dot. The filter is stored before the dialog opens and is therefore kept
    // after a cancel too.
    m_browseFilter = {CString(kTapeFilesText) + " (*" + extension + ")", "*" + extension};
    CKLVFileDialog dialog(false, current, false);
    dialog.SetUseFileTypes(false);
    dialog.SetFilters({m_browseFilter}, CString());
    if (dialog.DoModal() != 1) {
        CLogFilePtr(kLogWarning, &GetDatabase())
            .AppendString(MessageText(kMsgFileChoiceCancelled, current.c_str()));
        return;
    }
    // The chosen path is quoted as a macro string and replaces the whole expression, including the
    // call that supplied the extension.
    SetParameterValue(kParamFileName, QuoteMacroString(dialog.GetPathName()));
    RefreshActivePage();
}
