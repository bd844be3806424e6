/*
 * Checks that the post-processor and tool library option pages load their settings, validate them
 * and write them back, and that the parameters list builds rows from a post and commits edits to
 * it. A stub post answers from members that the test fills in, and a scope object supplies the
 * KPOST names. Each test opens a settings sandbox before it creates a page or list, because pages
 * read settings as they are constructed. Values travel from the settings into the page, are
 * changed there or in a data exchange, and return through OnApply.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Dialogs/PostOptionPages.h"
#include "Support/ScratchFolder.h"

namespace {
// A post-processor whose user parameters and globals the test sets.
class CListedPost final : public CPostProcessor
{
public:
    CListedPost() : CPostProcessor(kPostTypeWriteToolpath, true, "Listed", "/x.mac", "Listed") {}

    bool IsOpen() const override { return true; }
    bool Open(CEntityDatabase*) override { return true; }
    bool Reopen(CEntityDatabase*) override { return true; }
    bool GetDocTypes(StringList&) override { return true; }
    // Appends to both lists separately, so a test can make them differ in length and see how the
    // surplus is treated.
    bool GetUserParameters(StringList& l, StringList& n) override
    {
        for (const CString& label : labels)
            l.Add(label);
        for (const CString& name : names)
            n.Add(name);
        return true;
    }
    MList* LookupVariable(const CString& name) const override { return FindVariable(name); }
    // The pointer still belongs to globals, so it is valid while the post lives and the entry is
    // not replaced. An unknown name gives null.
    MList* FindVariable(const CString& name) const override
    {
        const auto found = globals.find(name);
        return found == globals.end() ? nullptr : found->second.get();
    }
    // Wraps the name so that a cell shows which parameter was asked for: "feed" gives "f(feed)".
    CString GetParameterValue(const CString& name, bool) override { return "f(" + name + ")"; }
    // Keeps the arguments of the last call alone, as assign replaces earlier ones. Names and texts
    // match by position.
    bool StoreParameterValues(const StringList& n, const StringList& t) override
    {
        stored.assign(n.Elements().begin(), n.Elements().end());
        storedTexts.assign(t.Elements().begin(), t.Elements().end());
        return true;
    }
    bool Run(LiveWorkUnit&, const EntityList&, std::int32_t, const CString&) override
    {
        return true;
    }

    std::vector<CString> labels, names;
    std::map<CString, std::unique_ptr<MList>> globals;
    std::vector<CString> stored, storedTexts;
};

// The number of elements is what matters to the rows test, where a list of one counts as a single
// value.
std::unique_ptr<MList> Ints(int count)
{
    auto list = std::make_unique<IntList>();
    for (int i = 0; i < count; ++i)
        list->Add(i);
    return list;
}

std::unique_ptr<MList> Points(int count)
{
    auto list = std::make_unique<PointList>();
    for (int i = 0; i < count; ++i)
        list->Add({double(i), 0, 0});
    return list;
}

// Lives at namespace scope because FirstName takes no arguments and so has nowhere else to get the
// names from.
std::vector<CString> g_firstNames;
std::optional<CString> FirstName()
{
    return g_firstNames.empty() ? std::nullopt : std::optional<CString>(g_firstNames.front());
}

// Installs both sources of post names for its lifetime. The destructor resets them to empty rather
// than to what was there before, so two of these must not overlap; the first test closes an inner
// block before it makes the second.
struct SKPOSTScope
{
    explicit SKPOSTScope(std::vector<CString> names)
    {
        g_firstNames = names;
        CProgramSettings::SetFirstPostProcessorSource(FirstName);
        // The lambda holds its own copy of the names, as the constructor's parameter is gone by
        // the time a page asks.
        SetKPOSTNameSource([names](std::vector<CString>& out) {
            out = names;
            return true;
        });
    }
    ~SKPOSTScope()
    {
        SetKPOSTNameSource({});
        CProgramSettings::SetFirstPostProcessorSource(nullptr);
    }
};
}  // namespace

TEST(PostOptionsPage, DefaultKPOSTAndItsSelection)
{
    CSettingsSandbox sandbox;
    {
        SKPOSTScope kpost({"Fanuc 0M", "Heidenhain"});
        CPostOptionsPage page;
        // Nothing was stored yet, so the page takes the first name and, as the next check shows,
        // also writes it to the settings.
        EXPECT_EQ(page.defaultName, "Fanuc 0M");
        EXPECT_EQ(CProgramSettings::Instance().ReadString(RegistryKeys().settings, "DefaultKPOST"),
                  "Fanuc 0M");
    }
    SKPOSTScope kpost({"heid", "Fanuc", "HEID", "Other"});
    ASSERT_TRUE(
        CProgramSettings::Instance().WriteString(RegistryKeys().settings, "DefaultKPOST", "Heid"));
    CPostOptionsPage page;
    page.OnInitDialog();
    EXPECT_EQ(page.entries.size(), 4u);
    // "Heid" equals two of the names if case is ignored, "heid" at 0 and "HEID" at 2 in the order
    // given. Index 2 is expected, so the later match wins, and all four entries stay although two
    // differ just in case.
    EXPECT_EQ(page.selection, 2);
}

TEST(PostOptionsPage, UsingKPOSTStoresNoMacroPosts)
{
    CSettingsSandbox sandbox;
    SKPOSTScope kpost({"Fanuc"});
    ASSERT_TRUE(CProgramSettings::Instance().WriteInt(RegistryKeys().settings,
                                                      "UseMacroPostProcessors", 1));
    CPostOptionsPage page;
    // The stored setting has the opposite sense of the page's flag: 1 for macro posts reads as
    // false here, and applying true stores 0.
    EXPECT_FALSE(page.useKPOST);
    page.useKPOST = true;
    // Taken after the flag is set, and then one text is overwritten, so OnApply sees a complete
    // set of controls with a new folder.
    CDataExchange controls = page.Shown();
    controls.controlTexts[CPostOptionsPage::kCtrlFolder] = "/opt/kpost/posts";
    ASSERT_TRUE(page.OnApply(controls)) << controls.message;
    // The default of 9 tells a stored 0 apart from a value that was never written.
    EXPECT_EQ(
        CProgramSettings::Instance().ReadInt(RegistryKeys().settings, "UseMacroPostProcessors", 9),
        0);
    EXPECT_EQ(CProgramSettings::Instance().GetPostProcessorFolder(), "/opt/kpost/posts");

    // A folder text with a command behind a semicolon is refused, and the folder stored by the
    // successful apply stays as it was.
    controls.controlTexts[CPostOptionsPage::kCtrlFolder] = "posts; rm -rf ~";
    EXPECT_FALSE(page.OnApply(controls));
    EXPECT_EQ(CProgramSettings::Instance().GetPostProcessorFolder(), "/opt/kpost/posts");
}

TEST(PostProcessorParametersList, RowsOfTheUserParameters)
{
    CSettingsSandbox sandbox;
    CListedPost post;
    // Nine labels meet eight names, so "Extra label" has no partner and gives no row. An empty
    // name turns its label into a heading, here "General" and "Tools".
    post.labels = {"General",    "Units", "Feed",   "Origin",     "Pair",
                   "Lone point", "Tools", "Safe Z", "Extra label"};
    post.names = {"", "units", "feed", "origin", "pair", "lone", "", "safeZ"};
    post.globals["units"] = Ints(1);
    post.globals["feed"] = Ints(1);
    // Three points make a row, while a list of two integers and a list of one point do not: "Pair"
    // and "Lone point" are missing from the expected rows.
    post.globals["origin"] = Points(3);
    post.globals["pair"] = Ints(2);
    post.globals["lone"] = Points(1);
    post.globals["safeZ"] = Ints(1);
    for (const bool extra : {false, true}) {
        SCOPED_TRACE(extra);
        // Set before the control is created, since the columns are fixed when PreSubclassWindow
        // runs.
        ASSERT_TRUE(CRegistrySettings::Instance().WriteInt(RegistryKeys().debugSettings,
                                                           "EnableExtraColumnsToolsPost", extra));
        CPostProcessorParametersListCtrl list;
        list.PreSubclassWindow();
        EXPECT_EQ(list.Headers().size(), extra ? 5u : 3u);
        ASSERT_TRUE(list.Fill(&post, true));
        std::vector<std::string> rows;
        // Joins number, label, value and row data. Headings have no number and carry data 1;
        // parameters are numbered 1 to 4 straight across the headings and the rows left out.
        for (int r = 0; r < static_cast<int>(list.Rows().size()); ++r)
            rows.push_back(std::string(list.Cell(r, 0)) + "|" + list.Cell(r, 1) + "|" +
                           list.Cell(r, 2) + "|" + std::to_string(list.Rows()[r].data));
        EXPECT_EQ(rows, (std::vector<std::string>{"|General||1", "1|Units|f(units)|0",
                                                  "2|Feed|f(feed)|0", "3|Origin|f(origin)|0",
                                                  "|Tools||1", "4|Safe Z|f(safeZ)|0"}));
        EXPECT_EQ(list.HeadingCount(), 2);
        if (extra) {
            // The two additional columns hold the type of the variable and its name in the post.
            EXPECT_EQ(list.Cell(1, 3), "int");
            EXPECT_EQ(list.Cell(1, 4), "units");
        }
    }
}

TEST(PostProcessorParametersList, CommitStoresThePendingEditsByName)
{
    CSettingsSandbox sandbox;
    CListedPost post;
    CPostProcessorParametersListCtrl list;
    list.PreSubclassWindow();
    list.Fill(&post, true);
    // Entered with "zeta" first, yet the post receives "alpha" first. The texts must move along
    // with their names, so "2" precedes "1+1".
    list.pendingEdits = {{"zeta", "1+1"}, {"alpha", "2"}};
    list.CommitEdits();
    EXPECT_EQ(post.stored, (std::vector<CString>{"alpha", "zeta"}));
    EXPECT_EQ(post.storedTexts, (std::vector<CString>{"2", "1+1"}));
    EXPECT_TRUE(list.pendingEdits.empty());
}

TEST(ToolLibraryOptionsPage, CheckBoxesAreSavedAndReadBack)
{
    CSettingsSandbox sandbox;
    CToolLibraryOptionsPage page;
    EXPECT_TRUE(page.displayCuttingParameters);
    EXPECT_FALSE(page.filterByMaterial);
    EXPECT_FALSE(page.filterByConnection);
    EXPECT_TRUE(page.toolDesignRelativeHeights);
    // Each value is turned to the opposite of its default, so a box that was not saved would show
    // up as its default in the page built afterwards.
    page.displayCuttingParameters = false;
    page.filterByMaterial = true;
    page.filterByConnection = true;
    page.toolDesignRelativeHeights = false;
    CDataExchange controls;
    ASSERT_TRUE(page.OnApply(controls));
    CToolLibraryOptionsPage reread;
    EXPECT_FALSE(reread.displayCuttingParameters);
    EXPECT_TRUE(reread.filterByMaterial);
    EXPECT_TRUE(reread.filterByConnection);
    EXPECT_FALSE(reread.toolDesignRelativeHeights);
}

TEST(PostProcessorOptionsPage, SelectionChangeAsksAboutPendingEdits)
{
    CSettingsSandbox sandbox;
    auto first = std::make_shared<CListedPost>();
    auto second = std::make_shared<CListedPost>();
    for (CListedPost* post : {first.get(), second.get()}) {
        post->labels = {"Feed"};
        post->names = {"feed"};
        post->globals["feed"] = Ints(1);
    }
    struct Case
    {
        int answer;
        int selectionAfter;
        bool stored;
    };
    // Answer 2 puts the selection back to 0 and stores nothing, 6 stores the edits and moves on,
    // and 7 moves on without storing.
    const Case cases[] = {{2, 0, false}, {6, 1, true}, {7, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both posts are shared by the cases, so what an earlier answer stored has to be cleared.
        first->stored.clear();
        CPostProcessorOptionsPage page;
        page.parameters.PreSubclassWindow();
        page.processors = {first, second};
        page.entries = {{"First", 0}, {"Second", 1}};
        page.selection = 0;
        int asked = 0;
        SPostPageQuestions questions{[&](const CString& text) {
                                         ++asked;
                                         EXPECT_EQ(text, "Do you want to save the changes you "
                                                         "have made to the post processor "
                                                         "settings?");
                                         return c.answer;
                                     },
                                     {}};
        // The first call has no edits pending: it must show the first post without asking.
        page.OnSelectionChange(questions);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(page.parameters.Shown(), first.get());
        page.parameters.pendingEdits["feed"] = "250";
        page.selection = 1;
        page.OnSelectionChange(questions);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(page.selection, c.selectionAfter);
        EXPECT_EQ(!first->stored.empty(), c.stored);
        // After answer 2 the list must still show the first post, in step with the restored
        // selection.
        EXPECT_EQ(page.parameters.Shown(), c.selectionAfter == 1 ? second.get() : first.get());
    }
}
