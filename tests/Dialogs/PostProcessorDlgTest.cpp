/*
 * Checks the post-processor and toolsheet dialogs and the two lists of their input pages: the
 * verification list, which marks clashing tool numbers, and the order list, which names the
 * toolpaths. SPostRegistry supplies installed posts, a database and a log, and the tests read
 * warnings back from that log. A recording file chooser stands in for the user when a dialog
 * browses. SPostedToolpaths builds a chain from an input plan through a collection to toolpath
 * plans and their tools, and the lists follow that chain. Rows appear after the data is loaded and
 * FillRows is called.
 */
#include "Dialogs/PostProcessorDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/ProjectSettings.h"
#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/PlanPages.h"
#include "PostProcessing/PostRegistryFixture.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "Macro/MacroFileLookup.h"
#include "Machining/Tools/ToolParameters.h"
#include "Support/FailureText.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningPlanFixture.h"

namespace {

// Remembers what was asked; chooses the path given, or cancels without one.
class CRecordingChooser final : public IFileChooser
{
public:
    // Makes itself the current chooser and remembers the one before it, which the destructor puts
    // back. Nested choosers therefore have to end in reverse order, as local objects do.
    explicit CRecordingChooser(CString path) : m_path(std::move(path))
    {
        m_previous = SetFileChooser(this);
    }
    ~CRecordingChooser() override { SetFileChooser(m_previous); }

    // The request is recorded before the path is looked at, so a cancelled dialog can be examined
    // too. The result is 0 for cancel and 1 for a choice.
    int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) override
    {
        requests.push_back(request);
        if (m_path.empty())
            return 0;
        paths = {m_path};
        return 1;
    }

    std::vector<SFileChooserRequest> requests;

private:
    CString m_path;
    IFileChooser* m_previous = nullptr;
};

// True if some logged text contains the part; the rest of the message need not be known.
bool Logged(SPostRegistry& posts, const std::string& part)
{
    for (const std::string& text : posts.logged.window.Texts())
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

CEntityDatabase& Database(SPostRegistry& posts)
{
    return posts.logged.database;
}
}  // namespace

TEST(CPostProcessorDlg, InitialFileNameIsNumberedInTheFolderOfItsFamily)
{
    SPostRegistry posts;
    CEntityDatabase& database = Database(posts);
    // A local copy: the changed folders and prefix take effect when SetProjectSettings writes them
    // back, which must happen before the dialogs are built.
    CProjectSettings settings = database.GetProjectSettings();
    settings.toolsheetDirectory = "sheets/";
    settings.tapeDirectory = "tapes/";
    settings.prefix = "job";
    database.SetProjectSettings(settings);
    const CEntityKey sheet = database.GetDefaultPlan(kTypeToolsheetPlan);
    // Brings the count up to two, so the new sheet is number 3, written with two digits: prefix
    // "job" and folder "sheets/" give "sheets/job03".
    while (database.GetPlanCount(kTypeToolsheetPlan) < 2)
        database.RaisePlanCount(kTypeToolsheetPlan);
    CToolsheetDlg toolsheet(database, sheet);
    // The text is a macro expression and not a finished name: a quoted string plus a call that
    // adds the extension of the chosen post when it is evaluated.
    EXPECT_EQ(toolsheet.FindInitialText(kParamFileName),
              "\"sheets/job03\" + ppGetDefaultTapeFileNameExtension(PostProcessorName())");
    EXPECT_EQ(toolsheet.GeneralPage().GetTemplateId(), kTemplateToolsheetGeneral);
    EXPECT_EQ(toolsheet.GeneralPage().GetCaption(), "General");
    EXPECT_TRUE(std::find(toolsheet.ShownPages().begin(), toolsheet.ShownPages().end(),
                          &toolsheet.GeneralPage()) != toolsheet.ShownPages().end());
    // Pages are compared by address. The toolsheet dialog owns an input list page but does not
    // show it, whereas the post-processor dialog below does.
    EXPECT_TRUE(std::find(toolsheet.ShownPages().begin(), toolsheet.ShownPages().end(),
                          &toolsheet.InputListPage()) == toolsheet.ShownPages().end());

    CPostProcessorDlg post(database, database.GetDefaultPlan(kTypePostProcessorPlan),
                           kTemplatePostProcessorGeneral);
    // The number of a tape comes from the database and not from a plan count, so the expected text
    // is formatted here with the same padding to two digits.
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d", database.GetNextTapeNumber());
    EXPECT_EQ(post.FindInitialText(kParamFileName),
              "\"tapes/job" + CString(expected) +
                  "\" + ppGetDefaultTapeFileNameExtension(PostProcessorName())");
    EXPECT_TRUE(std::find(post.ShownPages().begin(), post.ShownPages().end(),
                          &post.InputListPage()) != post.ShownPages().end());
}

TEST(CPostProcessorDlg, FormatListsTheVisiblePostsOfThePlansFamily)
{
    SPostRegistry posts;
    // The third argument separates the families: posts registered with 0 show up in the
    // post-processor dialog, those with 4 in the toolsheet dialog. An entry with 2 names another
    // post under "PostProcessor" and is listed in the family of that post.
    posts.Register("Mill", 0, "int n;\n");
    posts.Register("Sheet", 4, "int n;\n");
    posts.Register("Hidden Sheet", 4, "int n;\n");
    // Hidden posts are registered in both families, so the filter is tested in each dialog and not
    // confused with the one by family.
    posts.SetInt("Hidden Sheet", "Visible", 0);
    posts.Register("Hidden Mill", 0, "int n;\n");
    posts.SetInt("Hidden Mill", "Visible", 0);
    posts.Register("Sheet Proxy", 2);
    posts.SetString("Sheet Proxy", "PostProcessor", "Sheet");
    posts.Register("Mill Proxy", 2);
    posts.SetString("Mill Proxy", "PostProcessor", "Mill");
    CEntityDatabase& database = Database(posts);

    CPostProcessorDlg post(database, database.GetDefaultPlan(kTypePostProcessorPlan),
                           kTemplatePostProcessorGeneral);
    // Set before OnInitDialog, which fills the list and looks for the selection. The inner quotes
    // are needed because the parameter holds a macro expression.
    ASSERT_TRUE(post.SetParameterValue(kParamPostProcessorName, "\"mill p\""));
    ASSERT_TRUE(post.OnInitDialog());
    EXPECT_EQ(post.Formats(), (std::vector<CString>{"Mill", "Mill Proxy"}));
    // "mill p" begins "Mill Proxy" but not "Mill", so index 1 is chosen and not the shorter name
    // in front of it.
    EXPECT_EQ(post.FormatSelection(), 1);  // case-insensitive prefix

    CToolsheetDlg sheet(database, database.GetDefaultPlan(kTypeToolsheetPlan));
    ASSERT_TRUE(sheet.SetParameterValue(kParamPostProcessorName, "\"Lathe\""));
    ASSERT_TRUE(sheet.OnInitDialog());
    EXPECT_EQ(sheet.Formats(), (std::vector<CString>{"Sheet", "Sheet Proxy"}));
    // No listed name begins with "Lathe", so nothing is selected, and the list is filled all the
    // same.
    EXPECT_EQ(sheet.FormatSelection(), -1);
}

TEST(CPostProcessorDlg, BrowseOffersThePostsDocumentTypes)
{
    SPostRegistry posts;
    // The post's own program reports its file types: descriptions go into the first list and
    // patterns into the second, matched by position. "Tape" has two patterns in one entry, and
    // they must reach the chooser unsplit.
    posts.Register("Mill", 0,
                   "void ppGetDocTypes(stringList& d, stringList& f) {\n"
                   "  d += \"NC\"; f += \"*.nc\"; d += \"Tape\"; f += \"*.tap;*.t\";\n"
                   "}\n");
    CEntityDatabase& database = Database(posts);
    CPostProcessorDlg dialog(database, database.GetDefaultPlan(kTypePostProcessorPlan),
                             kTemplatePostProcessorGeneral);
    ASSERT_TRUE(dialog.SetParameterValue(kParamPostProcessorName, "\"Mill\""));
    ASSERT_TRUE(dialog.SetParameterValue(kParamFileName, "\"before.nc\""));
    {
        // Without a path this chooser cancels. The block ends its life before the next chooser is
        // installed.
        CRecordingChooser cancelling("");
        dialog.BrowseTapeFile();
        ASSERT_EQ(cancelling.requests.size(), 1u);
        EXPECT_FALSE(cancelling.requests[0].open);
        // The chooser gets the evaluated name without quotes, while the parameter itself, checked
        // after the cancel, still holds the quoted text.
        EXPECT_EQ(cancelling.requests[0].initialFileName, "before.nc");
        EXPECT_EQ(cancelling.requests[0].filters,
                  (std::vector<SFileFilter>{{"NC", "*.nc"}, {"Tape", "*.tap;*.t"}}));
        EXPECT_EQ(dialog.FindParameterText(kParamFileName), "\"before.nc\"");
    }
    CRecordingChooser choosing("out/part.nc");
    dialog.BrowseTapeFile();
    // The chosen path is stored with quotes around it, as the parameter has to remain a valid
    // macro expression.
    EXPECT_EQ(dialog.FindParameterText(kParamFileName), "\"out/part.nc\"");
}

TEST(CPostProcessorDlg, BrowseWithoutAUsablePostLogsWhyAndKeepsTheName)
{
    SPostRegistry posts;
    posts.Register("Broken", 0, "this is no program (\n");
    CEntityDatabase& database = Database(posts);
    CPostProcessorDlg dialog(database, database.GetDefaultPlan(kTypePostProcessorPlan),
                             kTemplatePostProcessorGeneral);
    ASSERT_TRUE(dialog.SetParameterValue(kParamFileName, "\"kept.nc\""));
    // Has a path ready, so if a dialog did open, the name would change to "never.nc" and the
    // checks would notice. It is shared by both rounds and must not have been asked in either.
    CRecordingChooser chooser("never.nc");
    // Two ways to fail: a name that is not installed, and an installed post whose source does not
    // parse. Neither may let an exception out of BrowseTapeFile.
    for (const char* name : {"\"Missing\"", "\"Broken\""}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dialog.SetParameterValue(kParamPostProcessorName, name));
        EXPECT_NO_THROW(dialog.BrowseTapeFile());
        EXPECT_TRUE(chooser.requests.empty());
        EXPECT_EQ(dialog.FindParameterText(kParamFileName), "\"kept.nc\"");
    }
    EXPECT_TRUE(Logged(posts, "The file of post-processor \"Missing\" cannot be browsed: it is "
                              "not installed."));
    // Just the beginning of the message is compared here, while the missing post above is checked
    // together with its reason.
    EXPECT_TRUE(Logged(posts, "The file of post-processor \"Broken\" cannot be browsed"));
}

namespace {
// Sets the three values the tests vary; the remaining tool values stay at their defaults and are
// therefore equal between records.
CToolpathVerificationRecord Record(const char* label, std::int32_t number, double diameter)
{
    CToolpathVerificationRecord record;
    record.label = label;
    record.toolNumber = number;
    record.tool.Cutter.ToolCutterDiameter = diameter;
    return record;
}

constexpr const char* kConflictWarning =
    "Message box: Please inspect the tool numbers on the Input Toolpaths page.\nThe toolpaths "
    "that are conflicting are highlighted in red.";

// Counts the log texts that contain the part, not the occurrences inside one text.
std::size_t CountLogged(SPostRegistry& posts, const std::string& text)
{
    const auto texts = posts.logged.window.Texts();
    return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [&](const auto& t) {
        return t.find(text) != std::string::npos;
    }));
}
}  // namespace

TEST(CToolpathVerificationList, WarnsOnceAndMarksToolNumbersThatCallTwoTools)
{
    // The expected marks run parallel to the records, one for each.
    struct Case
    {
        const char* name;
        std::vector<CToolpathVerificationRecord> records;
        std::vector<bool> marked;
    };
    const std::vector<Case> cases = {
        {"same number, other diameter",
         {Record("A", 5, 6), Record("B", 5, 8), Record("C", 2, 6)},
         {true, true, false}},
        {"same number, same tool", {Record("A", 5, 6), Record("B", 5, 6)}, {false, false}},
        {"other numbers", {Record("A", 5, 6), Record("B", 4, 8)}, {false, false}},
        {"no records", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each case, because its log grows: a warning from the first case would
        // spoil the counts of the later ones.
        SPostRegistry posts;
        CToolpathVerificationList list;
        for (std::size_t i = 0; i < c.records.size(); ++i)
            list.InsertRecord(static_cast<std::int64_t>(i), c.records[i]);
        // A conflict is expected as soon as one record is marked, so the table needs no separate
        // column for it.
        const bool conflict = std::find(c.marked.begin(), c.marked.end(), true) != c.marked.end();
        EXPECT_EQ(list.CheckToolNumbers(&Database(posts)), conflict);
        // One warning covers the whole list, even though two records are marked.
        EXPECT_EQ(CountLogged(posts, kConflictWarning), conflict ? 1u : 0u);
        list.InsertColumns();
        list.FillRows();
        ASSERT_EQ(list.Rows().size(), c.marked.size());
        for (std::size_t i = 0; i < c.marked.size(); ++i)
            EXPECT_EQ(list.Rows()[i].conflicting, c.marked[i]) << i;
    }
}

TEST(CToolpathVerificationList, ColumnsShowTheRecordAndSortAscending)
{
    SPostRegistry posts;
    CToolpathVerificationList list;
    list.InsertRecord(0, Record("beta", 12, 10));
    list.InsertRecord(1, Record("Alpha", 3, 6));
    list.InsertRecord(2, Record("gamma", 7, 8));
    list.InsertColumns();
    EXPECT_EQ(
        list.Headers(),
        (std::vector<CString>{"Toolpath Name", "Tool Number", "Diameter", "Corner Radius", "Taper",
                              "Flute Length", "Shank Diameter", "Body Length", "Tool Holder"}));
    list.FillRows();
    // The columns match the headers by position, so text 1 is the tool number, shown without
    // decimals.
    EXPECT_EQ(list.Rows()[0].texts[1], "12");
    auto labels = [&list] {
        std::vector<CString> texts;
        for (const auto& row : list.Rows())
            texts.push_back(row.texts[0]);
        return texts;
    };
    struct Case
    {
        int column;
        bool ascending;
        std::vector<CString> order;
    };
    // Numbers have to sort by value: ascending tool numbers give 3, 7, 12, where a comparison of
    // the texts would put "12" first. The diameters 6, 8 and 10 test the same for column 2. The
    // list is sorted again from the order that the case before left.
    for (const Case& c :
         {Case{1, true, {"Alpha", "gamma", "beta"}}, Case{1, false, {"beta", "gamma", "Alpha"}},
          Case{0, true, {"Alpha", "beta", "gamma"}}, Case{2, true, {"Alpha", "gamma", "beta"}}}) {
        list.SortItems(c.column, c.ascending);
        EXPECT_EQ(labels(), c.order) << c.column << c.ascending;
    }
    // A negative index comes before a real one, on whichever side it stands. Index 9 has no
    // record, and the comparison then calls the two equal.
    EXPECT_EQ(CompareVerificationRows(-1, 0, list), -1);
    EXPECT_EQ(CompareVerificationRows(0, -1, list), 1);
    EXPECT_EQ(CompareVerificationRows(0, 9, list), 0);
}

TEST(CToolpathVerificationList, InputWithoutMembersShowsNothing)
{
    SPostRegistry posts;
    CPostProcessorDlg dialog(Database(posts),
                             Database(posts).GetDefaultPlan(kTypePostProcessorPlan),
                             kTemplatePostProcessorGeneral);
    // The default plan has no toolpaths to offer. The dialog must still open, with all nine
    // headers, no rows and no warning.
    ASSERT_TRUE(dialog.OnInitDialog());
    const CToolpathVerificationList& list = *dialog.InputListPage().VerificationList();
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_EQ(list.Headers().size(), 9u);
    EXPECT_EQ(CountLogged(posts, "Message box"), 0u);
}

namespace {
// A plan of plans whose members each post a toolpath plan with a cutter of
// the diameter, under the tool number and label given.
struct SPostedToolpaths
{
    struct SMember
    {
        const char* label;
        const char* number;
        const char* diameter;
    };

    explicit SPostedToolpaths(std::initializer_list<SMember> members)
    {
        CEntityDatabase& database = plans.database;
        // Filled in by CreateEntity, which returns the new key through its second argument. The
        // members are added one by one in the loop.
        CEntityKey collection = kNoEntity;
        database.CreateEntity(static_cast<std::uint32_t>(kTypeEntityCollection), collection);
        for (const SMember& m : members) {
            // Copied into a string that the lambda captures by value, so the recipe does not
            // depend on the pointer in the member list.
            const CString diameter = m.diameter;
            const CEntityKey tool = plans.Make([diameter](CPlanBase& plan) {
                // The cutter is read in order; its name comes before the size.
                plan.DeclareParameter(ToolParam::ToolLibraryCatalogue, MachType::String, kUnitPlain,
                                      "\"\"", "true", "true", "Catalogue.", 0);
                plan.DeclareParameter(ToolParam::ToolLibraryToolTipID, MachType::Int, kUnitPlain,
                                      "-1", "true", "true", "Tip.", 0);
                plan.DeclareParameter(ToolParam::CutterName, MachType::String, kUnitPlain,
                                      "\"Mill\"", "true", "true", "Name.", 0);
                plan.DeclareParameter(ToolParam::ToolCutterDiameter, MachType::Real, kUnitDistance,
                                      diameter, "true", "true", "Diameter.", 0);
                // The default text is set along with the declared one, so both give the same
                // diameter.
                plan.FindParameter(ToolParam::ToolCutterDiameter)->defaultText = diameter;
            });
            // A label is a string parameter and needs quotes to be a macro expression: B becomes
            // "B" with its quotes. The number is used as it stands.
            const CString label = QuoteMacroString(m.label);
            const CString number = m.number;
            const CEntityKey member = plans.Make([label, number](CPlanBase& plan) {
                // Declared without an entity; the tool plan is bound to this input once the member
                // exists.
                plan.DeclareInput(6966, kInputDependent, kNoEntity, false, "Toolpath.");
                plan.DeclareParameter(7131, MachType::String, kUnitPlain, label, "true", "true",
                                      "Label.", 0);
                plan.DeclareParameter(6726, MachType::Int, kUnitPlain, number, "true", "true",
                                      "Number.", 0);
                // The recipe plan labels itself; this one is named.
                plan.FindParameter(7131)->defaultText = label;
                plan.FindParameter(6726)->defaultText = number;
            });
            plans.BindInput(member, 6966, tool);
            // Hides the constructor's parameter of the same name, which does no harm as the loop
            // is already bound to it. The holder ends with each round, so the collection is
            // released before the next plan is made.
            CEntityHolderW<CEntityCollection> members;
            members.Attach(&database, collection);
            members->AddKey(member);
        }
        input = plans.Make([](CPlanBase&) {});
        // The plan is made empty and then given one output that points to the collection. That
        // output is the link by which a list gets from the input to the toolpaths.
        plans.Edit(input, [collection](CPlanBase& plan) {
            CPlanIORecord record;
            record.parameterId = 6778;
            record.kind = kOutputKind;
            record.key = collection;
            plan.Outputs().push_back(record);
        });
    }

    // Owns the database in which all the keys live, so `input` and the evaluators built on it are
    // valid just as long as this object.
    SRecipeDatabase plans;
    CEntityKey input = kNoEntity;
};
}  // namespace

TEST(CPlanInputOrderCtrl, ListsTheLabelsOfTheInputsPlanCollection)
{
    // Makes a plan with the toolpaths input 7852, bound to the posted plans or left without an
    // entity for the failure test at the end.
    const auto orderOf = [](SPostedToolpaths& posted, bool bind) {
        const CEntityKey owner = posted.plans.Make([](CPlanBase& plan) {
            plan.DeclareInput(7852, kInputDependent, kNoEntity, false, "Toolpaths.");
        });
        if (bind)
            posted.plans.BindInput(owner, 7852, posted.input);
        return owner;
    };
    SPostedToolpaths posted({{"B", "5", "6"}, {"A", "5", "6"}, {"C", "2", "10"}});
    EvaPlan evaluator(posted.plans.database, orderOf(posted, true));
    CPlanInputOrderCtrl order(evaluator, 7852);
    order.InsertColumns();
    EXPECT_EQ(order.Headers(), std::vector<CString>{""});
    order.LoadInputEntities();
    ASSERT_EQ(order.MemberKeys().size(), 3u);
    // Rows are appended, in the collection's order, each time.
    order.FillRows();
    order.FillRows();
    std::vector<CString> labels;
    for (const auto& row : order.Rows())
        labels.push_back(row.cells[0]);
    EXPECT_EQ(labels, (std::vector<CString>{"B", "A", "C", "B", "A", "C"}));
    // Row 4 is the second copy of "A". Its data is 1, the position in the collection, and not the
    // row number.
    EXPECT_EQ(order.Rows()[4].data, 1);

    // An empty collection is no error: loading succeeds and there are no rows.
    SPostedToolpaths none({});
    EvaPlan empty(none.plans.database, orderOf(none, true));
    CPlanInputOrderCtrl nothing(empty, 7852);
    nothing.LoadInputEntities();
    nothing.FillRows();
    EXPECT_TRUE(nothing.Rows().empty());

    // The combine-toolpaths page lists them, afresh each time it is shown.
    CPlanInputListPage page(evaluator, 7852, false);
    EXPECT_EQ(page.GetCaption(), "Inputs::Toolpaths");
    ASSERT_NE(page.OrderControl(), nullptr);
    // This page has an order list and no verification list, unlike the page of the post-processor
    // dialog above.
    EXPECT_EQ(page.VerificationList(), nullptr);
    page.OrderControl()->LoadInputEntities();
    CPlanBaseDlg owner(posted.plans.database, evaluator.PlanKey());
    // Called twice on purpose. FillRows alone would append and give six rows, so three shows that
    // the page empties the list before it fills it.
    page.PrepareValues(owner);
    page.PrepareValues(owner);
    EXPECT_EQ(page.OrderControl()->Rows().size(), 3u);

    // An input that names nothing cannot be opened as a plan.
    EvaPlan unbound(posted.plans.database, orderOf(posted, false));
    CPlanInputOrderCtrl refused(unbound, 7852);
    // The load must fail with this message and leave the list without keys.
    EXPECT_NE(
        FailureText([&] { refused.LoadInputEntities(); }).find("Record is not of expected type"),
        std::string::npos);
    EXPECT_TRUE(refused.MemberKeys().empty());
}

TEST(CToolpathVerificationList, LoadsTheMembersOfThePostedInput)
{
    for (const bool conflict : {true, false}) {
        SCOPED_TRACE(conflict);
        // B and A share number 5. With diameters 6 and 8 they conflict, with 6 and 6 they are the
        // same tool; C has a number of its own in both rounds.
        SPostedToolpaths posted(
            {{"B", "5", "6"}, {"A", "5", conflict ? "8" : "6"}, {"C", "2", "10"}});
        CToolpathVerificationList list;
        // Walks from the input plan to its output collection, on to each toolpath plan for label
        // and number, and through that plan's input to the tool. The marks checked below appear
        // without a separate call to CheckToolNumbers.
        list.LoadInputs(posted.plans.database, posted.input);
        list.InsertColumns();
        list.FillRows();
        ASSERT_EQ(list.Rows().size(), 3u);
        EXPECT_EQ(list.Rows()[1].texts[0], "A");
        EXPECT_EQ(list.Rows()[1].texts[1], "5");
        EXPECT_EQ(list.Rows()[0].conflicting, conflict);
        EXPECT_EQ(list.Rows()[1].conflicting, conflict);
        EXPECT_FALSE(list.Rows()[2].conflicting);
        // The diameter was given to the tool plan as the text "10", so finding it in the record
        // shows that the whole chain was followed and the text evaluated.
        EXPECT_EQ(list.Records().at(2).tool.Cutter.ToolCutterDiameter, 10);
    }
}
