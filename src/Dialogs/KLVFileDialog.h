#pragma once
#include <cstdint>
#include <vector>

#include "Platform/CString.h"

// Option flags of a file dialog, with the values of the common dialogs.
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr std::uint32_t OFN_EXPLORER = 0x80000;
inline constexpr std::uint32_t OFN_ENABLESIZING = 0x800000;

// One filter as a chooser offers it.
struct SFileFilter
{
    CString description;
    CString patterns;
    bool operator==(const SFileFilter&) const = default;
};

// What a file dialog asks of whoever lets a user choose files.
struct SFileChooserRequest
{
    bool open = true;
    std::uint32_t flags = 0;  // OFN_ values
    CString initialFileName;
    std::vector<SFileFilter> filters;
    std::uint32_t filterIndex = 0;  // 1-based; 0 when none is selected first
    CString defaultExtension;       // without its dot
    // A check box below the file list, shown when it has a caption.
    CString checkBoxCaption;
    bool checkBoxChecked = false;
};

// Lets a user choose files; the host program supplies one that can. It runs
// on the thread of the dialog that asks.
class IFileChooser
{
public:
    virtual ~IFileChooser() = default;
    // 1 with the chosen paths (several in multi-select mode), 0 when the user
    // cancelled or nothing could be shown.
    virtual int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) = 0;
    // As Choose, for a request with a check box: checked receives the box's
    // state on OK. A chooser without check boxes leaves it as the request had it.
    virtual int ChooseWithCheckBox(const SFileChooserRequest& request, std::vector<CString>& paths,
                                   bool& checked)
    {
        checked = request.checkBoxChecked;
        return Choose(request, paths);
    }
};

// The chooser file dialogs ask. The library's own has no window to show and
// answers every request as cancelled, as an unattended host would.
IFileChooser& GetFileChooser();
// Installs a chooser (not owned) in place of the current one, or the
// library's own for null; answers the one it replaced. Set before dialogs
// run, from the thread that runs them.
IFileChooser* SetFileChooser(IFileChooser* chooser);

// The program's open and save dialog. Callers name file types by the ids of
// the file-type table; the dialog builds the filters, the filter selected
// first and the default extension from it. Built on the caller's stack, run
// once, on the user-interface thread.
class CKLVFileDialog
{
public:
    CKLVFileDialog(bool open, const CString& initialFileName, bool multiSelect);
    // Lists the file type, and selects the filter of its first entry first.
    CKLVFileDialog(std::uint32_t fileType, bool open, const CString& initialFileName);
    virtual ~CKLVFileDialog();

    // Stores the description (name, newline, filter text, newline, patterns)
    // of a custom file type and lists it; an id without a custom record is
    // listed all the same and offers no filter.
    static void AddCustomFileType(CKLVFileDialog& dialog, std::uint32_t id,
                                  const CString& description);

    // Builds the request and asks the chooser; 1 when files were chosen, 0
    // when cancelled. A cancelled run keeps no paths.
    virtual int DoModal();

    // The patterns of every entry of every listed type, each followed by ";".
    CString GetAllPatterns() const;
    // The filters, selected filter and default extension DoModal would ask
    // for; with the file types unused, whatever the caller set.
    SFileChooserRequest BuildRequest() const;

    std::vector<std::uint32_t>& FileTypes() { return m_fileTypes; }
    void SetInitialFilterCode(std::uint32_t code) { m_initialFilterCode = code; }
    std::uint32_t GetInitialFilterCode() const { return m_initialFilterCode; }
    void SetUseFileTypes(bool use) { m_useFileTypes = use; }
    // Used when the file types are not.
    void SetFilters(std::vector<SFileFilter> filters, CString defaultExtension);
    bool IsOpen() const { return m_open; }
    std::uint32_t GetFlags() const { return m_flags; }

    // A check box with the caption, ticked or not, offered below the list;
    // IsChecked is its state after an OK.
    void SetCheckBox(CString caption, bool checked);
    bool IsChecked() const { return m_checked; }

    // The first chosen path; empty before a run that chose one.
    CString GetPathName() const;
    const std::vector<CString>& GetPathNames() const { return m_paths; }

private:
    bool m_open;
    CString m_initialFileName;
    std::uint32_t m_flags;
    std::vector<std::uint32_t> m_fileTypes;
    std::uint32_t m_initialFilterCode = 0;
    bool m_useFileTypes = true;
    bool m_allTypes;
    std::vector<SFileFilter> m_callerFilters;
    CString m_callerExtension;
    std::vector<CString> m_paths;
    CString m_checkBoxCaption;
    bool m_checked = false;
};

// The filters as the common dialogs take them: each description and each
// pattern list ended by a null character, the whole by a further one.
CString FormatFilterList(const std::vector<SFileFilter>& filters);
