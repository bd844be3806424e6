/*
 * Checks the linking dialogs of several plan kinds: which pages they hold, where these appear and
 * what their controls write. A dialog is built on the default plan of its kind; a test takes a
 * page by its index in LinkingPages().Pages(), changes a control, calls CommitPages and reads the
 * parameter text back. The leading pages appear in ShownPages, the others in SecondPages. Further
 * tests build plans and look at the defaults recorded in the database. Page order is part of what
 * is tested, so moving a page also breaks the indexes used here.
 */
#include "Dialogs/LinkingDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/LinkingPageTemplates.h"
#include "Dialogs/PlanDlgFactory.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Linking/GridLinkingPlan.h"
#include "Support/ScratchFolder.h"

namespace {
constexpr std::int32_t kLinkRFMinPassLength = 6919;
constexpr std::int32_t kLinkRetractStyle = 6939;

// A failed write ends only this function, as ASSERT_TRUE returns from the function it stands in;
// the calling test goes on with the failure recorded.
void SetAutoSave(int value)
{
    ASSERT_TRUE(
        CRegistrySettings::Instance().WriteInt("9\\Options\\General", "AutoSaveAsDefaults", value));
}

// The pages the dialog itself added, without the base's own.
std::vector<CPlanBasePage*> Without(const std::vector<CPlanBasePage*>& pages,
                                    const CPlanBasePage* own)
{
    std::vector<CPlanBasePage*> rest = pages;
    std::erase(rest, own);
    return rest;
}

// Finds a control by its exact label, the & of the mnemonic included, so "&Up mill" and "U&p mill"
// are different labels. The first match wins if a label occurs twice on a page. A missing label
// throws, which fails the test at once, where a made-up index could run past the controls.
std::size_t ControlIndex(const CPlanBasePage& page, const char* label)
{
    const auto controls = page.Controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (CString(controls[i].label) == label)
            return i;
    throw std::runtime_error(std::string("no control ") + label);
}

// The settings live in a folder of the test's own: test processes run side
// by side, and one writing the shared settings file would change another's.
class CLinkingDialogs : public testing::Test
{
protected:
    // Stands before the database so that it is set up first and removed last, which keeps the
    // sandbox in force for the database's whole life.
    CSettingsSandbox settings;
    CEntityDatabase database;
};
}  // namespace

TEST_F(CLinkingDialogs, GridDialogHasTheElevenPagesSevenShown)
{
    CRasterLinkingDlg dialog(database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
    const auto pages = dialog.LinkingPages().Pages();
    const std::vector<std::pair<std::uint32_t, const char*>> expected = {
        {6974, "General"},      {7260, "Strategy"},   {6977, "Retracts"},      {6961, "Leads"},
        {6983, "Down/Up Mill"}, {6980, "Cleanup"},    {7256, "Shaft Profile"}, {6986, "Advanced 1"},
        {7000, "Advanced 2"},   {7252, "Advanced 3"}, {7004, "Advanced 4"}};
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].first);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].second);
        EXPECT_FALSE(pages[i]->Bindings().empty()) << expected[i].second;
    }
    EXPECT_EQ(Without(dialog.ShownPages(), &dialog.InputsPage()),
              std::vector<CPlanBasePage*>(pages.begin(), pages.begin() + 7));
    // The first entry of SecondPages is passed over because it is not one of the linking pages.
    // The four advanced pages, indexes 7 to 10, must follow it in order.
    const std::vector<CPlanBasePage*> advanced(dialog.SecondPages().begin() + 1,
                                               dialog.SecondPages().end());
    EXPECT_EQ(advanced, std::vector<CPlanBasePage*>(pages.begin() + 7, pages.end()));
}

TEST_F(CLinkingDialogs, MinimumPassLengthIsOneParameterOnTwoPages)
{
    CRasterLinkingDlg dialog(database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
    CPlanBasePage& strategy = *dialog.LinkingPages().Pages()[1];
    CPlanBasePage& advanced3 = *dialog.LinkingPages().Pages()[9];
    dialog.PreparePages();
    EXPECT_EQ(advanced3.ShownText(kLinkRFMinPassLength), "0.02");
    ASSERT_TRUE(strategy.EditText(kLinkRFMinPassLength, "0.7"));
    // The Advanced 3 page was last filled with 0.02 and is not edited, so the commit must not let
    // its old text replace the 0.7. The second PreparePages then brings the new value to that
    // page.
    dialog.CommitPages();
    dialog.PreparePages();
    EXPECT_EQ(advanced3.ShownText(kLinkRFMinPassLength), "0.7");
    EXPECT_EQ(dialog.FindParameterText(kLinkRFMinPassLength), "0.7");
}

TEST_F(CLinkingDialogs, RetractRadioGroupSetsItsValuesInOrder)
{
    CRasterLinkingDlg dialog(database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
    CPlanBasePage& retracts = *dialog.LinkingPages().Pages()[2];
    // The order of the labels is the order of the values: the shortest route writes 0, the minimal
    // retract 1 and the full retract 2.
    const char* buttons[] = {"&Shortest route", "&Minimal vertical retract",
                             "&Full vertical retract"};
    for (int value = 0; value < 3; ++value) {
        ASSERT_TRUE(retracts.ClickRadio(ControlIndex(retracts, buttons[value])));
        dialog.CommitPages();
        EXPECT_EQ(dialog.FindParameterText(kLinkRetractStyle), std::to_string(value));
    }
    // The further buttons carry ids of parameters of their own, unbound.
    for (const SControlBinding& binding : retracts.Bindings())
        EXPECT_NE(binding.parameterId, 6773);
    EXPECT_FALSE(retracts.ClickRadio(ControlIndex(retracts, "&Radius:")));
}

TEST_F(CLinkingDialogs, CreatedPlanBecomesTheLinkingDefaultWhenTheSettingAsks)
{
    CRasterLinkingDlg dialog(database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
    SetAutoSave(0);
    CEntityKey key = kNoEntity;
    // With the setting off, no linking default is recorded even though the last argument is true.
    dialog.BuildPlan(key, true, true);
    EXPECT_FALSE(database.FindPlanDefaults(kTypeCommonParametersLinkingPlan).has_value());

    SetAutoSave(1);
    // The last argument decides whether the plan is also recorded under its own raster kind: false
    // records the common linking kind alone, true records both. The empty raster default checked
    // below also shows that the first build, made with the setting off, left none behind.
    dialog.BuildPlan(key, true, false);
    EXPECT_EQ(database.FindPlanDefaults(kTypeCommonParametersLinkingPlan), key);
    EXPECT_FALSE(database.FindPlanDefaults(kTypeRasterLinkingPlan).has_value());
    dialog.BuildPlan(key, true, true);
    EXPECT_EQ(database.FindPlanDefaults(kTypeCommonParametersLinkingPlan), key);
    EXPECT_EQ(database.FindPlanDefaults(kTypeRasterLinkingPlan), key);
}

TEST_F(CLinkingDialogs, DefaultPlanIsRecordedUnderBothKindsWhateverTheSetting)
{
    // Both passes share one database, so the defaults of the first are already there when the
    // second runs. Comparing them with the key of the current pass shows that they name the plan
    // made last.
    for (const int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        SetAutoSave(setting);
        CRasterLinkingDlg dialog(database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
        CEntityKey key = kNoEntity;
        dialog.CreateDefaultPlan(key);
        ASSERT_NE(key, kNoEntity);
        EXPECT_EQ(database.FindPlanDefaults(kTypeRasterLinkingPlan), key);
        EXPECT_EQ(database.FindPlanDefaults(kTypeCommonParametersLinkingPlan), key);
    }
}

TEST_F(CLinkingDialogs, KindsBindTheirOwnGeneralAndStrategyPages)
{
    struct Bound
    {
        std::int32_t id;
        bool onGeneral;
    };
    // Tells whether a control on the page is bound to the parameter. Bindings() is called twice
    // here, so it has to return a reference to one container; iterators from two copies would not
    // form a range.
    auto bound = [](const CPlanBasePage& page, std::int32_t id) {
        return std::any_of(page.Bindings().begin(), page.Bindings().end(),
                           [id](const SControlBinding& b) { return b.parameterId == id; });
    };
    CBoundaryLinkingDlg boundary(database, database.GetDefaultPlan(5166));
    const CPlanBasePage& boundaryGeneral = *boundary.LinkingPages().Pages()[0];
    EXPECT_EQ(boundaryGeneral.GetTemplateId(), 7017u);
    // The boundary kind's general page must have no control for 6766 and 6767, although the raster
    // kind's page offers 6766 as a check box. The other four ids must be bound.
    for (const Bound b : {Bound{6766, false}, Bound{6767, false}, Bound{6768, true},
                          Bound{6763, true}, Bound{7393, true}, Bound{6754, true}})
        EXPECT_EQ(bound(boundaryGeneral, b.id), b.onGeneral) << b.id;

    CConstantStepoverLinkingDlg stepover(database, database.GetDefaultPlan(5152));
    const auto pages = stepover.LinkingPages().Pages();
    EXPECT_EQ(pages[0]->GetTemplateId(), 6726u);
    EXPECT_EQ(pages[1]->GetTemplateId(), 7270u);
    EXPECT_TRUE(bound(*pages[0], 6972));  // "&Islands at same time"
    EXPECT_TRUE(bound(*pages[1], 6735));  // the ramp angle
    EXPECT_TRUE(bound(*pages[1], 6944));
    EXPECT_EQ(pages[2]->GetTemplateId(), 6977u);
}

TEST_F(CLinkingDialogs, DirectionGroupBindsFourValuesAndTheChecksWriteBools)
{
    CRasterLinkingDlg dialog(database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
    CPlanBasePage& general = *dialog.LinkingPages().Pages()[0];
    std::vector<std::int32_t> values;
    // Four radio buttons on one parameter give four bindings, and their values must come in the
    // order 0 to 3.
    for (const SControlBinding& binding : general.Bindings())
        if (binding.parameterId == 6768)
            values.push_back(binding.value);
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 1, 2, 3}));
    ASSERT_TRUE(general.SetCheck(6766, true));
    EXPECT_FALSE(general.SetCheck(6755, true)) << "an edit is no check box";
    dialog.CommitPages();
    EXPECT_EQ(dialog.FindParameterText(6766), "true");
}

TEST_F(CLinkingDialogs, FactoryDialogBuildsALinkingPlanWithItsToolpathOutput)
{
    // The factory picks the dialog class from the plan alone, and the dialog is used through its
    // base class. The value is set directly, without a page or a commit.
    const std::unique_ptr<CPlanBaseDlg> dialog = CPlanDlgFactory::Instance()->Create(
        &database, database.GetDefaultPlan(kTypeRasterLinkingPlan));
    ASSERT_TRUE(dialog->SetParameterValue(kLinkRFMinPassLength, "0.4"));
    CEntityKey key = kNoEntity;
    dialog->BuildPlan(key, true, false);
    CEntityHolderR<CPlanBase> plan(&database, key);
    // The type of the stored plan shows that the factory chose the raster dialog. The default text
    // below shows that the value reached the plan that was built, not just the dialog.
    EXPECT_NE(dynamic_cast<const CRasterLinkingPlan*>(plan.Get()), nullptr);
    EXPECT_EQ(plan->FindParameter(kLinkRFMinPassLength)->defaultText, "0.4");
    ASSERT_EQ(plan->Outputs().size(), 1u);
    EXPECT_EQ(plan->Outputs()[0].parameterId, 6960u);
}

namespace {
// The expected layout of one dialog: the template id and caption of its pages in order, and how
// many of them, counted from the front, are shown directly. The rest belong to the second set, so
// shown must not exceed the number of pages.
struct SDialogPages
{
    std::int32_t kind;
    std::vector<std::pair<std::uint32_t, const char*>> pages;
    std::size_t shown;
};

// Builds a TDialog on the default plan of the kind and compares its pages with the expected
// layout. The trace adds the kind to a failure message, since several dialogs share these lines. A
// wrong page count ends this function before a page is indexed, but the calling test goes on with
// its next dialog.
template <class TDialog> void ExpectPages(CEntityDatabase& database, const SDialogPages& expected)
{
    SCOPED_TRACE(expected.kind);
    TDialog dialog(database, database.GetDefaultPlan(expected.kind));
    const auto pages = dialog.LinkingPages().Pages();
    ASSERT_EQ(pages.size(), expected.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->GetTemplateId(), expected.pages[i].first);
        EXPECT_EQ(pages[i]->GetCaption(), expected.pages[i].second);
        EXPECT_FALSE(pages[i]->Bindings().empty()) << expected.pages[i].second;
        // Every bound control names a parameter the plan declares.
        for (const SControlBinding& binding : pages[i]->Bindings())
            EXPECT_NE(dialog.GetPlan().FindParameter(binding.parameterId), nullptr)
                << expected.pages[i].second << " " << binding.parameterId;
    }
    EXPECT_EQ(Without(dialog.ShownPages(), &dialog.InputsPage()),
              std::vector<CPlanBasePage*>(pages.begin(), pages.begin() + expected.shown));
    const std::vector<CPlanBasePage*> advanced(dialog.SecondPages().begin() + 1,
                                               dialog.SecondPages().end());
    // When shown equals the page count, as for the drilling dialog with 1 of 1, this range is
    // empty, and SecondPages may then hold nothing after its first entry.
    EXPECT_EQ(advanced, std::vector<CPlanBasePage*>(pages.begin() + expected.shown, pages.end()));
}

// The standard set, with the raster kind's general page.
const std::vector<std::pair<std::uint32_t, const char*>> kStandardPages = {
    {6974, "General"},      {7260, "Strategy"},   {6977, "Retracts"},      {6961, "Leads"},
    {6983, "Down/Up Mill"}, {6980, "Cleanup"},    {7256, "Shaft Profile"}, {6986, "Advanced 1"},
    {7000, "Advanced 2"},   {7252, "Advanced 3"}, {7004, "Advanced 4"}};

// Nine pages shared by the level kinds. With six shown, the three advanced pages are left for the
// second set. Two of the kinds replace a single entry through WithPage.
const std::vector<std::pair<std::uint32_t, const char*>> kAreaClearancePages = {
    {6724, "General"},    {7209, "Ramping"},    {7202, "Strategy"},
    {6977, "Retracts"},   {7028, "Leads"},      {7256, "Shaft Profile"},
    {6986, "Advanced 1"}, {7000, "Advanced 2"}, {7009, "Advanced 3"}};

// Returns a page table with one entry replaced. The table is taken by value, so the shared
// constants stay as they are. The index is not checked and must lie inside the table: with
// kAreaClearancePages and 4, the Leads entry 7028 gives way to the new page.
std::vector<std::pair<std::uint32_t, const char*>>
WithPage(std::vector<std::pair<std::uint32_t, const char*>> pages, std::size_t at,
         std::pair<std::uint32_t, const char*> page)
{
    pages[at] = page;
    return pages;
}
}  // namespace

TEST_F(CLinkingDialogs, LevelKindsPencilAndDrillingDialogsHoldTheirPages)
{
    ExpectPages<CAreaClearanceLinkingDlg>(database, {5149, kAreaClearancePages, 6});
    ExpectPages<CCoreRoughingLinkingDlg>(database, {5217, kAreaClearancePages, 6});
    ExpectPages<CHorizontalAreaLinkingDlg>(
        database, {5196, WithPage(kAreaClearancePages, 4, {7258, "Leads"}), 6});
    ExpectPages<CZigZagRoughingLinkingDlg>(
        database, {5241, WithPage(kAreaClearancePages, 0, {8036, "General"}), 6});
    ExpectPages<CWaterlineLinkingDlg>(database, {5148,
                                                 {{7215, "General"},
                                                  {7270, "Strategy"},
                                                  {6977, "Retracts"},
                                                  {7002, "Leads"},
                                                  {7256, "Shaft Profile"},
                                                  {6986, "Advanced 1"},
                                                  {7000, "Advanced 2"},
                                                  {7253, "Advanced 3"},
                                                  {7211, "Advanced 4"}},
                                                 5});
    ExpectPages<CPencilLinkingDlg>(database,
                                   {5186, WithPage(kStandardPages, 0, {6715, "General"}), 7});
    ExpectPages<CDrillingCycleLinkingDlg>(database, {5223, {{7581, "General"}}, 1});
}

TEST_F(CLinkingDialogs, DrillingDialogHidesTheShortestRouteButton)
{
    CDrillingCycleLinkingDlg dialog(database, database.GetDefaultPlan(5223));
    CPlanBasePage& general = *dialog.LinkingPages().Pages()[0];
    const std::size_t hidden = ControlIndex(general, "InvisibleButton");
    EXPECT_TRUE(general.Controls()[hidden].hidden);
    const char* buttons[] = {"InvisibleButton", "&Minimal vertical retract",
                             "&Full vertical retract"};
    // The hidden button keeps the place of value 0, so the two visible ones still write 1 and 2,
    // as in the raster dialog. It also has to accept a click although it is not shown.
    for (int value = 0; value < 3; ++value) {
        EXPECT_EQ(general.Controls()[ControlIndex(general, buttons[value])].hidden, value == 0);
        ASSERT_TRUE(general.ClickRadio(ControlIndex(general, buttons[value])));
        dialog.CommitPages();
        EXPECT_EQ(dialog.FindParameterText(kLinkRetractStyle), std::to_string(value));
    }
}

TEST_F(CLinkingDialogs, PencilAndWaterlineDirectionsAreRadioGroupsOfTheirOwnStyles)
{
    struct Case
    {
        std::int32_t kind;
        std::int32_t style;
        const char* last;
    };
    CPencilLinkingDlg pencil(database, database.GetDefaultPlan(5186));
    CWaterlineLinkingDlg waterline(database, database.GetDefaultPlan(5148));
    // The tuples hold base class pointers so that two dialog types fit into one list. The last
    // button of each group is clicked, and counting from 0 the third button writes 2. The pencil
    // kind writes it to 7355, the waterline kind to 7356.
    for (const auto& [dialog, page, c] :
         {std::tuple<CGeneralLinkerDlg*, CPlanBasePage*, Case>{
              &pencil, pencil.LinkingPages().Pages()[0], Case{5186, 7355, "&Up mill"}},
          std::tuple<CGeneralLinkerDlg*, CPlanBasePage*, Case>{
              &waterline, waterline.LinkingPages().Pages()[0],
              Case{5148, 7356, "&Bi-directional"}}}) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(page->ClickRadio(ControlIndex(*page, c.last)));
        dialog->CommitPages();
        EXPECT_EQ(dialog->FindParameterText(c.style), "2");
    }
}

TEST_F(CLinkingDialogs, AlongCurveImportedAndRestFinishingDialogsHoldTheirPages)
{
    ExpectPages<CMachineAlongCurveLinkingDlg>(database,
                                              {5232, {{7770, "General"}, {7790, "Leads"}}, 2});
    ExpectPages<CImportedPassesLinkingDlg>(database, {5237,
                                                      {{7820, "General"},
                                                       {7856, "Ramping"},
                                                       {7854, "Strategy"},
                                                       {6977, "Retracts"},
                                                       {7855, "Leads"},
                                                       {6983, "Down/Up Mill"},
                                                       {6986, "Advanced 1"}},
                                                      6});
    ExpectPages<CRestFinishingPassesLinkingDlg>(
        database, {5252, WithPage(kStandardPages, 0, {8138, "General"}), 7});
    // The rest finishing dialog never reverses the order of the passes.
    CRestFinishingPassesLinkingDlg rest(database, database.GetDefaultPlan(5252));
    // The search covers all pages of the dialog, because a binding on a later page would bring the
    // parameter back even if the general page had none.
    for (const CPlanBasePage* page : rest.LinkingPages().Pages())
        for (const SControlBinding& binding : page->Bindings())
            EXPECT_NE(binding.parameterId, 6766) << page->GetCaption();
}

TEST_F(CLinkingDialogs, NewDialogsSetTheirKindsOwnValuesThroughTheirPages)
{
    struct Case
    {
        std::int32_t kind;
        std::size_t page;
        const char* button;
        std::int32_t parameter;
        const char* value;
    };
    CMachineAlongCurveLinkingDlg along(database, database.GetDefaultPlan(5232));
    CImportedPassesLinkingDlg imported(database, database.GetDefaultPlan(5237));
    CRestFinishingPassesLinkingDlg rest(database, database.GetDefaultPlan(5252));
    // Each row gives a page index, a button label, and the parameter and text its click must
    // produce. The dialogs are reused between rows, so earlier commits stay in place. The rest
    // finishing page has two separate groups: "B&i-directional" writes 2 to 7356, while "&Up mill"
    // writes 3 to 6768.
    for (const auto& [dialog, pages, c] : {
             std::tuple<CGeneralLinkerDlg*, const CLinkingPages*, Case>{
                 &along, &along.LinkingPages(), {5232, 0, "&Full vertical retract", 6939, "2"}},
             std::tuple<CGeneralLinkerDlg*, const CLinkingPages*, Case>{
                 &along, &along.LinkingPages(), {5232, 1, "&Fully trim pass", 6940, "2"}},
             std::tuple<CGeneralLinkerDlg*, const CLinkingPages*, Case>{
                 &imported, &imported.LinkingPages(), {5237, 0, "U&p mill", 6768, "3"}},
             std::tuple<CGeneralLinkerDlg*, const CLinkingPages*, Case>{
                 &imported, &imported.LinkingPages(), {5237, 1, "&Profile ramping", 6744, "0"}},
             std::tuple<CGeneralLinkerDlg*, const CLinkingPages*, Case>{
                 &rest, &rest.LinkingPages(), {5252, 0, "B&i-directional", 7356, "2"}},
             std::tuple<CGeneralLinkerDlg*, const CLinkingPages*, Case>{
                 &rest, &rest.LinkingPages(), {5252, 0, "&Up mill", 6768, "3"}},
         }) {
        SCOPED_TRACE(std::string(c.button));
        CPlanBasePage& page = *pages->Pages()[c.page];
        ASSERT_TRUE(page.ClickRadio(ControlIndex(page, c.button)));
        dialog->CommitPages();
        EXPECT_EQ(dialog->FindParameterText(c.parameter), c.value);
    }
    // The along-curve dialog hides the shortest route; a macro may still set it.
    CPlanBasePage& general = *along.LinkingPages().Pages()[0];
    EXPECT_TRUE(general.Controls()[ControlIndex(general, "InvisibleButton")].hidden);
    ASSERT_TRUE(along.LinkingPages().Pages()[1]->EditText(7769, "1.5"));
    along.CommitPages();
    EXPECT_EQ(along.FindParameterText(7769), "1.5");
}
