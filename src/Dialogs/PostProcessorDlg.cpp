/*
 * Lets the user choose a post-processor and an output file name for a post-processor or toolsheet
 * plan. The constructor builds the pages and seeds the file name with a macro expression;
 * OnInitDialog then loads the toolpath list, prepares the pages and collects the formats that
 * belong to the plan's family. Browsing opens the post-processor the plan names, offers its
 * document types as filters and writes the chosen path back as a quoted macro string. The plan
 * kind decides what is shown, and the post-processor name is read through the evaluator each time
 * it is needed.
 */
#include "Dialogs/PostProcessorDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Database/ProjectSettings.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/KLVFileDialog.h"
#include "Macro/MacroFileLookup.h"
#include "PostProcessing/PostProcessor.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterCall.h"

namespace {

constexpr SPageControl kPostProcessorGeneral[] = {
    {EPageControl::Label, "&Format:", 0, false},
    {EPageControl::Edit, "", kParamPostProcessorName, false},
    {EPageControl::Label, "File&name:", 0, false},
    {EPageControl::Edit, "", kParamFileName, false},
    {EPageControl::Label, "&Units:", 0, false},
    {EPageControl::Edit, "", kParamTapefileUnits, false},
};

// No units: a toolsheet plan keeps its default units unless a macro sets them.
constexpr SPageControl kToolsheetGeneral[] = {
    {EPageControl::Label, "&Format:", 0, false},
    {EPageControl::Edit, "", kParamPostProcessorName, false},
    {EPageControl::Label, "File&name:", 0, false},
    {EPageControl::Edit, "", kParamFileName, false},
};

// Two template ids share kPostProcessorGeneral, so a change to that array alters both pages. The
// input list entry has no controls because its rows come from the list objects CPlanInputListPage
// owns.
const SPageTemplate kTemplates[] = {
    {kTemplatePostProcessorGeneral, "General", kPostProcessorGeneral},
    {kTemplateToolsheetGeneral, "General", kToolsheetGeneral},
    {kTemplatePlanInputList, "Inputs::Toolpaths", {}},
    {kTemplatePostProcessorKPOSTGeneral, "General", kPostProcessorGeneral},
};

bool StartsWithNoCase(const CString& text, const CString& prefix)
{
    if (prefix.size() > text.size())
        return false;
    // The size check above keeps std::equal from running past the end of text. The casts matter
    // because std::tolower is undefined for negative char values. An empty prefix matches whatever
    // text is given.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// A document type reads "\n", description, "\n", patterns.
SFileFilter FilterOfDocType(const CString& docType)
{
    // The leading line break is optional. For "\nTape\n*.tap", start is 1 and split is 5, which
    // gives the description "Tape" and the patterns "*.tap". Without a second break the rest is
    // all description and the patterns stay empty.
    const std::size_t start = docType.empty() || docType[0] != '\n' ? 0 : 1;
    const std::size_t split = docType.find('\n', start);
    if (split == CString::npos)
        return {docType.substr(start), CString()};
    return {docType.substr(start, split - start), docType.substr(split + 1)};
}

CEntityKey InputKey(EvaPlan& evaluator, std::int32_t id)
{
    // The key is reset after a failed evaluation too, so a value written before the failure cannot
    // reach the caller.
    CEntityKey key = kNoEntity;
    if (!evaluator.EvaluateEntityKey(id, key))
        key = kNoEntity;
    return key;
}
}  // namespace

std::span<const SPageTemplate> PostProcessorPageTemplates()
{
    return kTemplates;
}

CString InitialTapeFileExpression(CEntityDatabase& database, bool toolsheet)
{
    const CProjectSettings settings = database.GetProjectSettings();
    const std::int32_t number =
        toolsheet ? static_cast<std::int32_t>(database.GetPlanCount(kTypeToolsheetPlan) + 1)
                  : database.GetNextTapeNumber();
    const CString& folder = toolsheet ? settings.toolsheetDirectory : settings.tapeDirectory;
    // At least two digits are written: 7 becomes "07" and 123 stays "123". Sixteen characters hold
    // any 32-bit number with its sign and terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    // The result is an expression, not a finished name. Folder, prefix and digits are joined with
    // nothing between them, so "C:/out/", "P" and 7 give "C:/out/P07". The extension is left to a
    // macro call that takes the post-processor name as a parameter call, so no particular
    // post-processor is fixed in the text.
    return QuoteMacroString(folder + settings.prefix + digits) +
           " + ppGetDefaultTapeFileNameExtension(" + MakeParameterCall(kParamPostProcessorName) +
           ")";
}

CPlanInputListPage::CPlanInputListPage(EvaPlan& evaluator, std::int32_t inputId, bool verify)
    : CPlanBasePage(evaluator, kTemplatePlanInputList, 0), m_inputId(inputId),
      m_list(verify ? std::make_unique<CToolpathVerificationList>() : nullptr),
      m_order(verify ? nullptr : std::make_unique<CPlanInputOrderCtrl>(evaluator, inputId))
{
    if (inputId == kParamPostProcessorToolpathsIn)
        SetOwnTitle(MessageText(kMsgPostedToolpathsTitle));
    else if (inputId == kInputListCombineToolpaths)
        SetOwnTitle(MessageText(kMsgCombinedToolpathsTitle));
}

void CPlanInputListPage::PrepareValues(CPlanBaseDlg& dialog)
{
    CPlanBasePage::PrepareValues(dialog);
    // The list window is made anew each time the page is: its rows start
    // empty.
    if (m_order) {
        // Preparing the page again would otherwise append the same rows a second time. The
        // verification list is not filled here; the dialogs do that in their OnInitDialog.
        m_order->DeleteAllRows();
        m_order->FillRows();
    }
}

CPostProcessorDlg::CPostProcessorDlg(CEntityDatabase& database, CEntityKey planKey,
                                     std::uint32_t resourceId)
    : CPlanBaseDlg(database, planKey), m_resourceId(resourceId),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), resourceId, 0)),
      m_inputs(std::make_unique<CPlanInputListPage>(GetEvaluator(), kParamPostProcessorToolpathsIn,
                                                    true))
{
    AddShownPage(*m_general);
    // The input page is built for toolsheet plans as well, because InputListPage() returns a
    // reference, but it is not shown for them.
    if (GetPlanKind() == kTypePostProcessorPlan)
        AddShownPage(*m_inputs);
    InitParameterValue(kParamFileName, InitialTapeFileExpression(database, IsToolsheetDialog()));
}

CPostProcessorDlg::~CPostProcessorDlg()
{
    // The pages must leave the base dialog while they still exist: this class's unique_ptr members
    // are destroyed before the base destructor runs.
    RemovePage(m_inputs.get());
    RemovePage(m_general.get());
}

bool CPostProcessorDlg::IsToolsheetDialog() const
{
    return GetPlanKind() == kTypeToolsheetPlan;
}

bool CPostProcessorDlg::OnInitDialog()
{
    if (GetPlanKind() == kTypePostProcessorPlan) {
        // The pointer is not null because the constructor asked for the input page with
        // verification. The list then takes its inputs, its columns and its rows, in that order.
        CToolpathVerificationList& list = *m_inputs->VerificationList();
        list.LoadInputs(GetDatabase(), InputKey(GetEvaluator(), kParamPostProcessorToolpathsIn));
        list.InsertColumns();
        list.FillRows();
    }
    PreparePages();

    StringList names;
    ListPostProcessors(names);
    m_formats.clear();
    const bool toolsheet = IsToolsheetDialog();
    for (const CString& name : names.Elements())
        if (IsPostProcessorVisible(name) && IsToolsheetPostProcessor(name) == toolsheet)
            m_formats.push_back(name);

    m_formatSelection = -1;
    CString current;
    // The plan may hold just the beginning of a format name, so the first entry that starts with
    // it wins: "mill" selects "Mill3" if that comes before "Mill5". If the parameter cannot be
    // read or nothing matches, the selection stays -1.
    if (GetEvaluator().TryGetStringParameter(kParamPostProcessorName, current))
        for (std::size_t i = 0; i < m_formats.size(); ++i)
            if (StartsWithNoCase(m_formats[i], current)) {
                m_formatSelection = static_cast<int>(i);
                break;
            }
    return true;
}

void CPostProcessorDlg::BrowseTapeFile()
{
    // Declared outside the try block so that both handlers can put the name in the log line.
    CString name;
    try {
        if (!GetEvaluator().TryGetStringParameter(kParamPostProcessorName, name))
            name.clear();
        BrowseWith(name);
    } catch (const CException& e) {
        CLogFilePtr(kLogWarning, &GetDatabase())
            .AppendString(
                MessageText(kMsgPostProcessorBrowseFailed, name.c_str(), ExceptionText(e).c_str()));
    } catch (const std::exception& e) {
        CLogFilePtr(kLogWarning, &GetDatabase())
            .AppendString(MessageText(kMsgPostProcessorBrowseFailed, name.c_str(), e.what()));
    }
}

void CPostProcessorDlg::BrowseWith(const CString& name)
{
    CEntityDatabase& database = GetDatabase();
    auto refuse = [&](const CString& reason) {
        CLogFilePtr(kLogWarning, &database)
            .AppendString(MessageText(kMsgPostProcessorBrowseFailed, name.c_str(), reason.c_str()));
    };
    const CPostProcessorHandle post = FindPostProcessor(name);
    if (!post)
        return refuse("it is not installed");
    const std::int32_t units = CurrentUnitFactor() == 1.0 ? 0 : 1;
    // The calls run in this order and stop at the first failure, whose reason is logged if the
    // post-processor gives one. The output file is not chosen yet, so a fixed text is passed for
    // its name.
    if (!post->Open(&database) || !post->SetOutput(units, "<Unknown>") ||
        !post->ApplyUserParameters())
        return refuse(post->GetFailureReason().empty() ? CString("it cannot be opened")
                                                       : post->GetFailureReason());

    CString current;
    if (!GetEvaluator().TryGetStringParameter(kParamFileName, current))
        current.clear();
    CKLVFileDialog dialog(false, current, false);
    StringList docTypes;
    // If the post-processor reports no document types, the dialog's filter settings are left
    // untouched.
    if (post->GetDocTypes(docTypes)) {
        std::vector<SFileFilter> filters;
        for (const CString& docType : docTypes.Elements())
            filters.push_back(FilterOfDocType(docType));
        dialog.SetUseFileTypes(false);
        dialog.SetFilters(std::move(filters), CString());
    }
    if (dialog.DoModal() != 1) {
        CLogFilePtr(kLogWarning, &database)
            .AppendString(MessageText(kMsgFileChoiceCancelled, current.c_str()));
        return;
    }
    // The parameter takes an expression, so the path has to be quoted. It replaces the initial
    // expression, and with it the macro call that worked out the extension.
    SetParameterValue(kParamFileName, QuoteMacroString(dialog.GetPathName()));
    RefreshActivePage();
}
