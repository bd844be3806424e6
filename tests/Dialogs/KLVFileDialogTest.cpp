/*
 * Checks how a file dialog turns file types, an initial filter code and a start name into one
 * request, and how the chosen paths come back. BuildRequest can be examined alone, while DoModal
 * passes the request to the installed IFileChooser and keeps its answer. Open dialogs put All
 * Types first and All Files last, save dialogs list the types alone. The filter index counts from
 * 1, with 0 for no selection.
 */
#include <gtest/gtest.h>

#include <string>

#include "Dialogs/DocumentFilters.h"
#include "Dialogs/KLVFileDialog.h"

namespace {
using Filters = std::vector<SFileFilter>;

const SFileFilter kAllFiles{"All Files (*.*)", "*.*"};

// Answers with the paths it is given and keeps the request it saw.
class CScriptedChooser : public IFileChooser
{
public:
    explicit CScriptedChooser(std::vector<CString> answer) : m_answer(std::move(answer)) {}
    int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) override
    {
        seen = request;
        paths = m_answer;
        // An empty answer gives 0, the result of a cancelled dialog, so one class can play both
        // outcomes.
        return m_answer.empty() ? 0 : 1;
    }
    SFileChooserRequest seen;

private:
    std::vector<CString> m_answer;
};

// Installs a chooser for the scope.
class CChooserScope
{
public:
    // SetFileChooser hands back the chooser it replaces, and the destructor reinstalls it. The new
    // chooser must outlive the scope, so declare it first: locals are destroyed in reverse order.
    explicit CChooserScope(IFileChooser& chooser) : m_previous(SetFileChooser(&chooser)) {}
    ~CChooserScope() { SetFileChooser(m_previous); }

private:
    IFileChooser* m_previous;
};
}  // namespace

TEST(CKLVFileDialog, OpenDialogForMacroFiles)
{
    CKLVFileDialog dialog(2, true, "");
    const SFileChooserRequest request = dialog.BuildRequest();
    EXPECT_EQ(
        request.filters,
        (Filters{{"All Types (*.mco;)", "*.mco;"}, {"Macro Files (*.mco)", "*.mco"}, kAllFiles}));
    EXPECT_EQ(request.filterIndex, 2u);
    EXPECT_EQ(request.defaultExtension, "mco");
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST |
                                 OFN_EXPLORER | OFN_ENABLESIZING);
    // The library has no window to show: every request is cancelled.
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(dialog.GetPathName(), "");
}

TEST(CKLVFileDialog, FiltersOfFileTypeLists)
{
    struct Case
    {
        const char* name;
        bool open;
        std::vector<std::uint32_t> types;
        std::uint32_t initialCode;
        Filters filters;
        std::uint32_t index;
        const char* extension;
    };
    // In the second case code 5 selects the text entry, number 3 after All Types and RTF, yet the
    // default extension stays rtf, that of the first type. In the last case one of the two types
    // has no record and adds no filter, and code 99 matches nothing, so the index is 0 and the
    // extension empty.
    const Case cases[] = {
        {"save dialog: no all-types and no all-files filter",
         false,
         {5},
         8,
         {{"Portable Network Graphics (*.png)", "*.png"}, {"Windows Bitmap (*.bmp)", "*.bmp"}},
         1,
         "png"},
        {"initial code selects a later entry",
         true,
         {4},
         5,
         {{"All Types (*.rtf;*.txt;)", "*.rtf;*.txt;"},
          {"Rich Text Format documents (*.rtf)", "*.rtf"},
          {"Text documents (*.txt)", "*.txt"},
          kAllFiles},
         3,
         "rtf"},
        {"empty list", true, {}, 0, {{"All Types ()", ""}, kAllFiles}, 0, ""},
        {"a type without a record and one that matches no code",
         true,
         {6, 3},
         99,
         {{"All Types (*.cld;)", "*.cld;"}, {"CLD Files (*.cld)", "*.cld"}, kAllFiles},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKLVFileDialog dialog(c.open, "", false);
        dialog.FileTypes() = c.types;
        dialog.SetInitialFilterCode(c.initialCode);
        const SFileChooserRequest request = dialog.BuildRequest();
        EXPECT_EQ(request.filters, c.filters);
        EXPECT_EQ(request.filterIndex, c.index);
        EXPECT_EQ(request.defaultExtension, c.extension);
    }
}

TEST(CKLVFileDialog, CustomTypesTakeTheirOwnDescriptions)
{
    CKLVFileDialog dialog(false, "out.tap", false);
    // A custom text holds a name, a description and a pattern, split by line breaks. The filter
    // uses the last two, so the NC entry works with an empty name. The type at 128 is not taken
    // up: it gives no filter and its record stays empty.
    CKLVFileDialog::AddCustomFileType(dialog, kCustomFileType * 4,
                                      "Tape\nTape Files (*.tap)\n*.tap");
    CKLVFileDialog::AddCustomFileType(dialog, kCustomFileType * 128, "Lost\nLost (*.x)\n*.x");
    CKLVFileDialog::AddCustomFileType(dialog, kCustomFileType * 8, "\nNC Files (*.nc)\n*.nc");
    const SFileChooserRequest request = dialog.BuildRequest();
    EXPECT_EQ(request.filters,
              (Filters{{"Tape Files (*.tap)", "*.tap"}, {"NC Files (*.nc)", "*.nc"}}));
    // Every custom entry has code 0, the initial code left at 0: the last wins.
    EXPECT_EQ(request.filterIndex, 2u);
    EXPECT_EQ(request.defaultExtension, "tap");
    EXPECT_TRUE(FindFileTypeRecord(kCustomFileType * 128).entries.empty());
    EXPECT_EQ(FindFileTypeRecord(kCustomFileType * 4).entries.front().text,
              "Tape\nTape Files (*.tap)\n*.tap");
}

TEST(CKLVFileDialog, LongPatternListsAreNotCut)
{
    CKLVFileDialog dialog(18, true, "");
    const SFileChooserRequest request = dialog.BuildRequest();
    ASSERT_EQ(request.filters.size(), 3u);
    const CString& patterns = request.filters[0].patterns;
    // The tail is seven characters long, so finding it at size - 7 proves that the joined list
    // runs to its end.
    EXPECT_EQ(patterns.rfind("*.450;;"), patterns.size() - 7);
    EXPECT_EQ(request.filters[0].description, "All Types (" + patterns + ")");
    EXPECT_EQ(request.defaultExtension, "prt");
}

TEST(CKLVFileDialog, ChosenPathsComeBackThroughTheChooser)
{
    CScriptedChooser chooser({"/parts/a.igs", "/parts/b.igs"});
    CChooserScope scope(chooser);
    CKLVFileDialog dialog(true, "/parts/start.igs", true);
    dialog.FileTypes().push_back(1);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.GetPathNames(), (std::vector<CString>{"/parts/a.igs", "/parts/b.igs"}));
    EXPECT_EQ(dialog.GetPathName(), "/parts/a.igs");
    EXPECT_EQ(chooser.seen.initialFileName, "/parts/start.igs");
    EXPECT_NE(chooser.seen.flags & OFN_ALLOWMULTISELECT, 0u);
    EXPECT_EQ(chooser.seen.filters.size(), 1 + 10 + 1u);

    CKLVFileDialog save(false, "", false);
    // Saving asks for an existing path where opening asks for an existing file; the overwrite
    // prompt is set for both.
    EXPECT_EQ(save.GetFlags(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                                   OFN_EXPLORER | OFN_ENABLESIZING);
}

TEST(FormatFilterList, NullCharactersEndEveryPartAndTheList)
{
    // The length is passed because the text holds null characters that would otherwise end it: 8 +
    // 4 for the first filter, 16 + 4 for the second and 1 to close the list make 33.
    EXPECT_EQ(FormatFilterList({{"A (*.a)", "*.a"}, kAllFiles}),
              std::string("A (*.a)\0*.a\0All Files (*.*)\0*.*\0\0", 33));
    EXPECT_EQ(FormatFilterList({}), std::string(1, '\0'));
}
