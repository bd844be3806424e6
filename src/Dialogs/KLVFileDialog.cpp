/*
 * Turns a list of file types, or filters set by the caller, into a request and hands it to the
 * installed chooser. DoModal builds the request, asks the chooser and keeps the paths only when
 * the answer is 1. File types, filters and the check box must therefore be set before it runs. The
 * chooser is a single pointer shared by all dialogs, and it falls back to one that cancels every
 * request.
 */
#include "Dialogs/KLVFileDialog.h"

#include <utility>

#include "Core/FileTypes.h"
#include "Core/MessageTable.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/DocumentFilters.h"

namespace {
// Answers as a host without a user does: nothing is chosen.
class CUnattendedFileChooser : public IFileChooser
{
public:
    int Choose(const SFileChooserRequest&, std::vector<CString>& paths) override
    {
        paths.clear();
        return 0;
    }
};

CUnattendedFileChooser g_unattendedChooser;
// Never null: SetFileChooser swaps null for the built-in chooser, so GetFileChooser can
// dereference it without a test.
IFileChooser* g_fileChooser = &g_unattendedChooser;

CString TableText(int id)
{
    const char* text = CMessageTable::Main().Find(static_cast<std::uint32_t>(id));
    return text ? CString(text) : MessageText(id);
}

// The patterns of a type's entries can run to thousands of characters, more
// than a formatted message holds, so the placeholder is replaced here.
CString AllTypesDescription(const CString& patterns)
{
    CString text = TableText(kMsgAllTypesFilterText);
    const std::size_t placeholder = text.find("%s");
    // A text without the placeholder is returned unchanged, and only the first "%s" is replaced.
    if (placeholder != CString::npos)
        text.replace(placeholder, 2, patterns);
    return text;
}
}  // namespace

IFileChooser& GetFileChooser()
{
    return *g_fileChooser;
}

IFileChooser* SetFileChooser(IFileChooser* chooser)
{
    // Returns the previous chooser, so a caller can put it back afterwards by passing it in again.
    return std::exchange(g_fileChooser, chooser ? chooser : &g_unattendedChooser);
}

// The combined filter for all listed types is tied to open dialogs; a save dialog offers the types
// one by one.
CKLVFileDialog::CKLVFileDialog(bool open, const CString& initialFileName, bool multiSelect)
    : m_open(open), m_initialFileName(initialFileName),
      m_flags(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), m_allTypes(open)
{
    m_flags |= open ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    m_flags |= OFN_EXPLORER | OFN_ENABLESIZING;
    if (multiSelect)
        m_flags |= OFN_ALLOWMULTISELECT;
}

CKLVFileDialog::CKLVFileDialog(std::uint32_t fileType, bool open, const CString& initialFileName)
    : CKLVFileDialog(open, initialFileName, false)
{
    m_fileTypes.push_back(fileType);
    const CDocumentFilterSet& record = FindFileTypeRecord(fileType);
    // A type without entries leaves the code at 0.
    if (!record.entries.empty())
        m_initialFilterCode = record.entries.front().kind;
}

CKLVFileDialog::~CKLVFileDialog()
{
    m_fileTypes.clear();
}

void CKLVFileDialog::AddCustomFileType(CKLVFileDialog& dialog, std::uint32_t id,
                                       const CString& description)
{
    SetCustomFileTypeText(id, description);
    dialog.m_fileTypes.push_back(id);
}

int CKLVFileDialog::DoModal()
{
    m_paths.clear();
    const SFileChooserRequest request = BuildRequest();
    // The chooser works on a copy, so a cancelled run leaves the stored check box state as it was.
    bool checked = m_checked;
    const int answer = request.checkBoxCaption.empty()
                           ? GetFileChooser().Choose(request, m_paths)
                           : GetFileChooser().ChooseWithCheckBox(request, m_paths, checked);
    if (answer != 1)
        m_paths.clear();
    else
        m_checked = checked;
    return answer;
}

void CKLVFileDialog::SetCheckBox(CString caption, bool checked)
{
    m_checkBoxCaption = std::move(caption);
    m_checked = checked;
}

CString CKLVFileDialog::GetAllPatterns() const
{
    CString patterns;
    for (const std::uint32_t id : m_fileTypes) {
        const CDocumentFilterSet& record = FindFileTypeRecord(id);
        // The separator follows each entry, the last one included: "*.a" and "*.b" give
        // "*.a;*.b;".
        for (const SDocumentFilter& entry : record.entries)
            patterns += ParseDocFilter(EntryText(record, entry)).patterns + ";";
    }
    return patterns;
}

SFileChooserRequest CKLVFileDialog::BuildRequest() const
{
    SFileChooserRequest request;
    request.open = m_open;
    request.flags = m_flags;
    request.initialFileName = m_initialFileName;
    request.checkBoxCaption = m_checkBoxCaption;
    request.checkBoxChecked = m_checked;
    // The caller's filters replace the whole table-driven part, so no combined or all-files entry
    // is added and the filter index stays 0.
    if (!m_useFileTypes) {
        request.filters = m_callerFilters;
        request.defaultExtension = m_callerExtension;
        return request;
    }
    // Counts the filters pushed so far, which makes it the 1-based index. In an open dialog the
    // combined filter takes 1, so the first entry of the first type is 2; in a save dialog that
    // entry is 1.
    std::uint32_t position = 0;
    if (m_allTypes) {
        const CString patterns = GetAllPatterns();
        request.filters.push_back({AllTypesDescription(patterns), patterns});
        position = 1;
    }
    for (const std::uint32_t id : m_fileTypes) {
        const CDocumentFilterSet& record = FindFileTypeRecord(id);
        for (const SDocumentFilter& entry : record.entries) {
            const SParsedDocFilter parsed = ParseDocFilter(EntryText(record, entry));
            request.filters.push_back({parsed.description, parsed.patterns});
            ++position;
            // The last entry of the code wins.
            if (entry.kind == m_initialFilterCode)
                request.filterIndex = position;
        }
    }
    // Added last, after the counting, so it shifts no index and is not matched against the initial
    // filter code.
    if (m_open)
        request.filters.push_back({TableText(kMsgAllFilesFilterText), "*.*"});
    if (!m_fileTypes.empty())
        request.defaultExtension = GetDefaultExtension(FindFileTypeRecord(m_fileTypes.front()), 0);
    return request;
}

void CKLVFileDialog::SetFilters(std::vector<SFileFilter> filters, CString defaultExtension)
{
    m_callerFilters = std::move(filters);
    m_callerExtension = std::move(defaultExtension);
}

CString CKLVFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString() : m_paths.front();
}

// The result contains null characters, so it has to be passed on by its full length; reading it as
// a plain C string stops after the first description. An empty filter list gives a single null.
CString FormatFilterList(const std::vector<SFileFilter>& filters)
{
    CString list;
    for (const SFileFilter& filter : filters) {
        list += filter.description;
        list += '\0';
        list += filter.patterns;
        list += '\0';
    }
    list += '\0';
    return list;
}
