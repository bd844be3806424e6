/*
 * Builds the dialogs of five machining plan kinds through the plan dialog factory and checks their
 * pages, the parameters those pages bind, and what DoModal does. A dialog starts from the default
 * plan of its kind in a new database; a test then sets parameters by number, runs DoModal and
 * looks at the result, the shown pages or the log. Questions to the user go through a process-wide
 * service, which a test can replace for a short scope with a fake that presses a fixed button.
 * With no service installed, DoModal has to finish unattended.
 */
#include "Dialogs/ZLevelDlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/UserInterfaceService.h"
#include "Dialogs/MachiningPassesGeneralPage.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Support/LogCapture.h"

namespace {

// Compared character by character with what the dialog asks, so the two spaces after the full stop
// matter.
constexpr const char* kQuestion =
    "The profile step-in is less than the minimum offset.  Do you wish to continue";
constexpr const char* kAborted =
    "The profile step-in is less than the minimum offset - aborted by the user";

// A user who answers the step-in question with the given button and keeps
// what was asked.
class CAnsweringUser : public IUserInterfaceService
{
public:
    explicit CAnsweringUser(int button) : m_button(button) {}
    // Keeps the text and the style in step, one entry in both lists for a call, and returns at
    // once, so DoModal never waits for a person.
    int MessageBox(const CEntityDatabase*, const CString& text, int style) override
    {
        asked.push_back(text);
        styles.push_back(style);
        return m_button;
    }
    std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                     const CString&) override
    {
        return std::nullopt;
    }
    std::vector<std::string> asked;
    std::vector<int> styles;

private:
    int m_button;
};

// Installs the service for the lifetime of this object. The service is held by address, so it has
// to be declared before the scope and outlive it. The destructor sets null instead of the previous
// service, so scopes should not be nested.
class CScopedUser
{
public:
    explicit CScopedUser(IUserInterfaceService& user) { SetUserInterfaceService(&user); }
    ~CScopedUser() { SetUserInterfaceService(nullptr); }
};

// Creates the dialog for the default plan of the kind and narrows it to CZLevelPlanDlg. The result
// is null when the factory gives nothing or a dialog of another class, so callers that go on to
// use it should check first.
std::unique_ptr<CZLevelPlanDlg> Dialog(CEntityDatabase& database, std::int32_t kind)
{
    std::unique_ptr<CPlanBaseDlg> dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(kind));
    auto* zlevel = dynamic_cast<CZLevelPlanDlg*>(dialog.get());
    if (zlevel == nullptr)
        return nullptr;
    // Ownership is given up only after the cast has succeeded. On the early return above, the
    // first pointer still owns the dialog and destroys it.
    dialog.release();
    return std::unique_ptr<CZLevelPlanDlg>(zlevel);
}

struct SPage
{
    std::uint32_t id;
    const char* caption;
    bool operator==(const SPage&) const = default;
};

// Keeps the order of the bindings and any repeats, so comparing the result with a list checks the
// sequence as well as the set.
std::vector<std::int32_t> BoundIds(const CPlanBasePage& page)
{
    std::vector<std::int32_t> ids;
    for (const SControlBinding& binding : page.Bindings())
        ids.push_back(binding.parameterId);
    return ids;
}

// How many of the dialog's own main pages the sheet shows.
std::size_t ShownMainPages(const CZLevelPlanDlg& dialog)
{
    // Pages are matched by address, not by id or caption. The cast is there because count_if
    // returns a signed count.
    return static_cast<std::size_t>(
        std::count_if(dialog.MainPages().begin(), dialog.MainPages().end(), [&](auto* page) {
            const auto& shown = dialog.ShownPages();
            return std::find(shown.begin(), shown.end(), page) != shown.end();
        }));
}
}  // namespace

TEST(ZLevelDialogs, EachKindListsItsPagesInOrderAfterTheStandardOnes)
{
    const std::vector<SPage> profileAdvanced = {{7254, "Advanced::Undercut Removal"},
                                                {6712, "Advanced::Inflexions"},
                                                {6711, "Advanced::Voronoi*/Weave"},
                                                {6710, "Passes::Smoothing/Offset*"},
                                                {6968, "Advanced::Thinning"}};
    // The waterline kind has the same five advanced pages as the profile kinds, with boundary
    // trimming added at the end.
    std::vector<SPage> waterlineAdvanced = profileAdvanced;
    waterlineAdvanced.push_back({6707, "Advanced::Boundary Trimming"});
    struct Case
    {
        std::int32_t kind;
        std::vector<SPage> main, advanced;
        // Whether the first main page is a CMachiningPassesGeneralPage, which holds for the
        // waterline and horizontal area kinds.
        bool generalPage;
    };
    const Case cases[] = {
        {kTypeWaterlinePassesPlan,
         {{7084, "Passes"},
          {6714, "Passes::Adaptive Stepdown"},
          {7255, "Passes::Smoothing"},
          {7256, "Shaft Profile"},
          {7703, "Rest Passes"}},
         waterlineAdvanced,
         true},
        {kTypeAreaClearancePassesPlan,
         {{7083, "Passes"},
          {6714, "Passes::Adaptive Stepdown"},
          {7240, "Passes::Smoothing"},
          {7773, "Passes::Anti-Vibration"},
          {7268, "Edit Passes"},
          {7256, "Shaft Profile"}},
         profileAdvanced,
         false},
        {kTypeCoreRoughingPassesPlan,
         {{7540, "Passes"},
          {6714, "Passes::Adaptive Stepdown"},
          {7240, "Passes::Smoothing"},
          {7773, "Passes::Anti-Vibration"},
          {7268, "Edit Passes"},
          {7256, "Shaft Profile"}},
         profileAdvanced,
         false},
        {kTypeHorizontalAreaPassesPlan,
         {{7244, "Passes"},
          {7240, "Passes::Smoothing"},
          {7773, "Passes::Anti-Vibration"},
          {7256, "Shaft Profile"}},
         {{6968, "Advanced::Thinning"}},
         true},
        {kTypeZigZagRoughingPassesPlan,
         {{8037, "Passes"},
          {6714, "Passes::Adaptive Stepdown"},
          {7240, "Passes::Smoothing"},
          {7268, "Edit Passes"},
          {7256, "Shaft Profile"}},
         profileAdvanced,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CEntityDatabase database;
        const std::unique_ptr<CZLevelPlanDlg> dialog = Dialog(database, c.kind);
        ASSERT_NE(dialog, nullptr);
        // A failed ASSERT returns from the lambda alone, so a list of the wrong length is not
        // indexed but the rest of the case still runs. ASSERT also needs the lambda to return
        // void.
        const auto check = [](const std::vector<CPlanBasePage*>& pages,
                              const std::vector<SPage>& expected) {
            ASSERT_EQ(pages.size(), expected.size());
            for (std::size_t i = 0; i < pages.size(); ++i) {
                SCOPED_TRACE(expected[i].caption);
                EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].id);
                EXPECT_EQ(pages[i]->GetCaption(), expected[i].caption);
                EXPECT_FALSE(pages[i]->Bindings().empty());
            }
        };
        check(dialog->MainPages(), c.main);
        check(dialog->AdvancedPages(), c.advanced);
        EXPECT_EQ(dynamic_cast<CMachiningPassesGeneralPage*>(dialog->MainPages()[0]) != nullptr,
                  c.generalPage);
        // The kind's pages close both lists of the sheet, in their order.
        const auto& shown = dialog->ShownPages();
        // The size has to be checked first, because stepping back from the end by more pages than
        // the list holds would leave it. For the waterline kind, the last five shown pages are
        // compared with its five main pages.
        ASSERT_GE(shown.size(), c.main.size());
        EXPECT_TRUE(std::equal(dialog->MainPages().begin(), dialog->MainPages().end(),
                               shown.end() - static_cast<std::ptrdiff_t>(c.main.size())));
        const auto& second = dialog->SecondPages();
        ASSERT_GE(second.size(), c.advanced.size());
        EXPECT_TRUE(std::equal(dialog->AdvancedPages().begin(), dialog->AdvancedPages().end(),
                               second.end() - static_cast<std::ptrdiff_t>(c.advanced.size())));
    }
}

TEST(ZLevelDialogs, PassesPagesBindTheirKindsParameters)
{
    struct Case
    {
        std::int32_t kind;
        std::vector<std::int32_t> bound;
    };
    // The ids stand in binding order. Core roughing is the area clearance list with 8199 added
    // after 7774. The horizontal area list is the one without 7096, the adaptive stepdown switch,
    // just as that kind has no Adaptive Stepdown page.
    const Case cases[] = {
        {kTypeWaterlinePassesPlan,
         {7457, 7456, 6860, 6874, 7096, 7119, 7845, 7844, 6855, 6856, 6852, 6853, 6881, 8041,
          6865}},
        {kTypeAreaClearancePassesPlan,
         {7457, 7456, 6860, 6874, 6802, 6826, 7096, 7119, 7774, 6855, 6856, 8041, 6865}},
        {kTypeCoreRoughingPassesPlan,
         {7457, 7456, 6860, 6874, 6802, 6826, 7096, 7119, 7774, 8199, 6855, 6856, 8041, 6865}},
        {kTypeHorizontalAreaPassesPlan,
         {7457, 7456, 6860, 7671, 6802, 6826, 7119, 7774, 7845, 7844, 6855, 6856, 8041, 6865,
          8202}},
        {kTypeZigZagRoughingPassesPlan,
         {7457, 7456, 6860, 6874, 7096, 7119, 6873, 6872, 8038, 8039, 6855, 6856, 8041, 6865}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CEntityDatabase database;
        const std::unique_ptr<CZLevelPlanDlg> dialog = Dialog(database, c.kind);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(BoundIds(*dialog->MainPages()[0]), c.bound);
    }
    // The two smoothing pages differ by the offset tolerance; the Voronoi
    // page's push-up box is bound to nothing.
    CEntityDatabase database;
    // Index 2 relies on the page order checked in the test above: it is Passes::Smoothing in the
    // main list and the Voronoi page in the advanced list.
    const std::unique_ptr<CZLevelPlanDlg> waterline = Dialog(database, kTypeWaterlinePassesPlan);
    EXPECT_EQ(BoundIds(*waterline->MainPages()[2]), (std::vector<std::int32_t>{7119, 7122, 7120}));
    EXPECT_EQ(BoundIds(*waterline->AdvancedPages()[2]),
              (std::vector<std::int32_t>{7111, 7112, 7110, 7113, 7106}));
    const std::unique_ptr<CZLevelPlanDlg> area = Dialog(database, kTypeAreaClearancePassesPlan);
    EXPECT_EQ(BoundIds(*area->MainPages()[2]), (std::vector<std::int32_t>{7119, 7122, 7120, 7127}));
}

TEST(ZLevelDialogs, EditPassesPageIsShownOnlyWhenTrimmingToSurfaces)
{
    for (const bool trim : {false, true}) {
        SCOPED_TRACE(trim);
        CEntityDatabase database;
        const std::unique_ptr<CZLevelPlanDlg> dialog =
            Dialog(database, kTypeAreaClearancePassesPlan);
        // Set before DoModal, because the shown pages are counted after it. The assertion stops
        // the test if the parameter is not accepted, since the count would then say nothing about
        // trimming.
        ASSERT_TRUE(dialog->SetBoolParameter(6990, trim));
        EXPECT_EQ(dialog->DoModal(), 1);
        EXPECT_EQ(ShownMainPages(*dialog), trim ? 6u : 5u);
        // The page still exists; only the sheet leaves it out.
        EXPECT_EQ(dialog->MainPages().size(), 6u);
    }
}

TEST(ZLevelDialogs, StepInNotAboveTheMinimumOffsetAsksBeforeConfirming)
{
    // One run of DoModal: the parameters to set, the button the fake user presses, whether the
    // question is expected, and the result, which is 1 when the dialog is confirmed and 2 when a
    // No aborts it.
    struct Case
    {
        const char* name;
        std::int32_t kind;
        bool adaptive;
        const char* stepIn;
        int button;
        bool asks;
        int result;
    };
    // The limit is 0.5 in each row, so a step-in of 0.5 or 0.25 asks and 0.75 does not; equality
    // counts as too small. Rows that expect no question still carry the No button, so that a stray
    // question could also show up as a result of 2.
    const Case cases[] = {
        {"equal, answered No", kTypeCoreRoughingPassesPlan, true, "0.5", kMessageBoxNo, true, 2},
        {"equal, answered Yes", kTypeCoreRoughingPassesPlan, true, "0.5", kMessageBoxYes, true, 1},
        {"below, answered No", kTypeAreaClearancePassesPlan, true, "0.25", kMessageBoxNo, true, 2},
        {"zig-zag below, answered No", kTypeZigZagRoughingPassesPlan, true, "0.25", kMessageBoxNo,
         true, 2},
        {"above", kTypeCoreRoughingPassesPlan, true, "0.75", kMessageBoxNo, false, 1},
        {"adaptive stepdown off", kTypeCoreRoughingPassesPlan, false, "0.25", kMessageBoxNo, false,
         1},
        {"waterline never asks", kTypeWaterlinePassesPlan, true, "0.25", kMessageBoxNo, false, 1},
        {"horizontal area never asks", kTypeHorizontalAreaPassesPlan, true, "0.25", kMessageBoxNo,
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Supplies the database together with a window that collects its log, which is read after
        // DoModal for the abort message.
        SCapturedLogDatabase captured;
        const std::unique_ptr<CZLevelPlanDlg> dialog = Dialog(captured.database, c.kind);
        dialog->SetBoolParameter(7096, c.adaptive);
        dialog->SetParameterValue(6802, "0.5");
        dialog->SetParameterValue(7100, c.stepIn);
        CAnsweringUser user(c.button);
        int result = 0;
        {
            // The inner block removes the fake from the global service as soon as DoModal returns,
            // before any check can leave the loop body.
            CScopedUser scoped(user);
            result = dialog->DoModal();
        }
        EXPECT_EQ(result, c.result);
        if (!c.asks) {
            EXPECT_TRUE(user.asked.empty());
            continue;
        }
        // Comparing the whole list also proves that the question was asked exactly once.
        ASSERT_EQ(user.asked, std::vector<std::string>{kQuestion});
        // Yes and No with the question icon.
        EXPECT_EQ(user.styles, std::vector<int>{0x24});
        const std::vector<CCollectingLogWindow::SLine> lines = captured.window.Lines();
        // The log adds the "error: " prefix and a newline to the message. Only the low four bits
        // of the level are compared, so higher bits may be set without harm.
        const bool aborted = std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            return line.text == std::string("error: ") + kAborted + "\n" && (line.level & 0xF) == 3;
        });
        // Checked in both directions: a No must leave the message in the log, and a Yes must not.
        EXPECT_EQ(aborted, c.result == 2);
    }
}

TEST(ZLevelDialogs, UnattendedTheStepInQuestionIsAnsweredYes)
{
    CEntityDatabase database;
    // Uses the equal case, 0.5 against 0.5, which is known from the test above to raise the
    // question. No CScopedUser is created here, so nobody is there to answer it.
    const std::unique_ptr<CZLevelPlanDlg> dialog = Dialog(database, kTypeCoreRoughingPassesPlan);
    dialog->SetBoolParameter(7096, true);
    dialog->SetParameterValue(6802, "0.5");
    dialog->SetParameterValue(7100, "0.5");
    EXPECT_EQ(dialog->DoModal(), 1);
}
