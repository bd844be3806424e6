/*
 * Drives the pages of a plan dialog without a window, using a small plan kind and a page template
 * made for these tests. An edit goes into a bound control, CommitPages carries it to the dialog as
 * formula text, and the tests compare that text, the shown text and the enabling of other
 * controls. SaveExchange, Apply and the wizard buttons are checked for refusing bad values. The
 * advanced page and the inputs page fill their lists in PrepareValues, which must be called again
 * after the plan changes. SPageDialog sets all this up in the order it needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "Core/NumberText.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/PageControls.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/MacroType.h"
#include "Support/LogCapture.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kTypePageTestPlan = 9954;
constexpr std::int32_t kDistance = 6813;    // above 0, or its validator says why
constexpr std::int32_t kFollower = 6873;    // enabled while the distance is below 1
constexpr std::int32_t kLevels = 6874;      // an int list
constexpr std::int32_t kName = 7144;        // a string
constexpr std::int32_t kSwitch = 6766;      // a bool on a group box
constexpr std::int32_t kChoice = 6755;      // a bool in a drop-down list
constexpr std::int32_t kStyle = 6768;       // an int of a radio group, 2 at first
constexpr std::int32_t kOtherKinds = 7157;  // a parameter this kind does not declare
constexpr std::int32_t kToolpathIn = 6966;
constexpr std::int32_t kToolpathsIn = 7344;

// Type of a parameter that holds one value. Without the singlet flag, as for kLevels, the type is
// a list.
constexpr CMacroType kSingle(std::uint32_t code)
{
    return {MACRO_FLAG_SINGLET, code};
}

// Declares one parameter for each sort of control the page tests use, and three inputs. The tests
// rely on the initial values given here, such as 0.1 for the distance and 2 for the style.
class CPageTestPlan : public CPlanBase
{
public:
    CPageTestPlan() : CPlanBase(kTypePageTestPlan)
    {
        // The lower bound is 0 and excluded: -1 is refused by the tests below and 0.5 is accepted.
        DeclareDistanceParameter(kDistance, 0.1, MakeDistanceValidationValue(kMinDistanceEx, 0),
                                 "true", "The distance.");
        // The enabling is itself a formula over the distance: at first 0.1 < 1 holds and the
        // control is enabled, at 5 it is disabled and at 0.7 enabled again.
        DeclareDistanceParameter(kFollower, 2, "true", MakeParameterCall(kDistance) + " < 1",
                                 "The follower.");
        DeclareParameter(kLevels, {0, MACRO_TYPE_INT}, kUnitPlain, "[i: 1]", "true", "true",
                         "Levels.", 0);
        DeclareStringParameter(kName, "T", "Name.");
        DeclareParameter(kSwitch, kSingle(MACRO_TYPE_BOOL), kUnitPlain, "false", "true", "true",
                         "Switch.", 0);
        DeclareParameter(kChoice, kSingle(MACRO_TYPE_BOOL), kUnitPlain, "true", "true", "true",
                         "Choice.", 0);
        DeclareIntegerParameter(kStyle, 2, "true", "true", "Style.", 0);
        // The inputs are declared in an order that is not that of their ids, so a page that showed
        // them as declared would fail the ordering test.
        DeclareInput(kToolpathsIn, kInputDependent, kNoEntity, false, "Toolpaths.");
        DeclareInput(kToolpathIn, kInputDependent, kNoEntity, false, "Toolpath.");
        DeclareInput(kParamGeometryIn, kInputDependent, kNoEntity, false, "Geometry.");
    }
};

void RegisterPageTestPlan()
{
    // The static local makes the registration happen once, however many dialogs the tests create.
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypePageTestPlan,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CPageTestPlan>(); }, 0, 0,
         9});
    (void)registered;
}

// Three items for a bool, so that the list also has an item beyond No and Yes; choosing it must
// store false.
constexpr const char* kChoiceItems[] = {"No", "Yes", "Maybe"};

// The position in this array is the control's number in the tests: 0 is the plain frame, and 7, 8
// and 9 are the radio buttons. A control inserted before them shifts those numbers. The last entry
// names a parameter the plan does not have, so it must stay unbound.
const std::array kControls = {
    PageControls::Group("Frame"),
    PageControls::CheckedGroup(kSwitch, "Switch"),
    PageControls::Edit(kDistance),
    PageControls::Edit(kFollower),
    PageControls::Edit(kLevels),
    PageControls::Edit(kName),
    PageControls::List(kChoice, kChoiceItems),
    PageControls::FirstRadio(kStyle, "A"),
    PageControls::Radio("B"),
    PageControls::Radio("C"),
    PageControls::Edit(kOtherKinds),
};
const SPageTemplate kTemplate{9999, "Test", kControls};

// A dialog over the kind's default plan with the test page shown.
struct SPageDialog
{
    // Passes on a reference to a member that is not yet constructed. That works because the
    // reference is first used for the dialog, and members are built in the order they are
    // declared, the database before the dialog.
    SPageDialog() : SPageDialog(database) {}
    // Takes the database to work on, so that a test can pass one whose log it captures.
    explicit SPageDialog(CEntityDatabase& in)
        : dialog(in, in.GetDefaultPlan(kTypePageTestPlan)),
          page(dialog.GetEvaluator(), kTemplate, 0)
    {
        // The page is added before PreparePages, so that it is among the pages being prepared.
        dialog.AddShownPage(page);
        dialog.PreparePages();
    }
    // The formula text the dialog holds, which an edit reaches only with CommitPages.
    CString Stored(std::int32_t id) { return dialog.FindParameterText(id); }

    // Has to stay the first member: its initialiser registers the plan kind, and the dialog's
    // initialiser asks for the default plan of that kind.
    bool registered = (RegisterPageTestPlan(), true);
    CEntityDatabase database;
    CPlanBaseDlg dialog;
    // Declared after the dialog because it is built on the dialog's evaluator; it is also
    // destroyed before it.
    CPlanBasePage page;
};

// Sets the global length unit for a scope, 0 for millimetres and 1 for inches, and puts the former
// one back even when a fatal check leaves the test early.
class CLengthUnit
{
public:
    explicit CLengthUnit(std::int32_t unit) : m_outer(LengthUnitIndex.load())
    {
        LengthUnitIndex = unit;
    }
    ~CLengthUnit() { LengthUnitIndex = m_outer; }

private:
    std::int32_t m_outer;
};

// Finds a radio button by its position in the template, since the buttons of a group share one
// parameter. Gives null when no control is bound at that position or when the bound one is no
// radio button.
const CPlanParameterRadioCtrl* RadioAt(const CPlanBasePage& page, std::size_t control)
{
    for (const auto& bound : page.BoundControls())
        if (bound->GetHost() == control)
            return dynamic_cast<const CPlanParameterRadioCtrl*>(bound.get());
    return nullptr;
}

std::string Lower(const CString& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}
}  // namespace

TEST(CPlanBasePage, BindsByTheKindOfEachTemplateControl)
{
    SPageDialog d;
    // A plain frame goes under the controls it surrounds; one with a
    // parameter is a check box.
    EXPECT_EQ(d.page.BottomOfZOrder(), std::vector<std::size_t>{0});
    // Works only if the group box with a parameter was bound as a check box; the change is stored
    // by the commit that follows.
    ASSERT_TRUE(d.page.SetCheck(kSwitch, true));
    d.dialog.CommitPages();
    EXPECT_EQ(d.Stored(kSwitch), "true");
    // Another kind's parameter binds nothing.
    EXPECT_EQ(d.page.FindControl(kOtherKinds), nullptr);
    EXPECT_FALSE(d.page.EditText(kOtherKinds, "1"));

    // The group holds 2: only the third button is checked.
    EXPECT_FALSE(RadioAt(d.page, 7)->IsChecked());
    EXPECT_FALSE(RadioAt(d.page, 8)->IsChecked());
    EXPECT_TRUE(RadioAt(d.page, 9)->IsChecked());
    EXPECT_EQ(d.page.ShownText(kStyle), "2");
    // Control 8 is the second button of the group that starts at 7, so the stored value is 8 - 7 =
    // 1.
    ASSERT_TRUE(d.page.ClickRadio(8));
    d.dialog.CommitPages();
    EXPECT_EQ(d.Stored(kStyle), "1");

    // A bool list: item 1 is true, any other false.
    const auto* choice =
        dynamic_cast<const CPlanParameterComboBoxCtrl*>(d.page.FindControl(kChoice));
    ASSERT_NE(choice, nullptr);
    // The parameter is true at first, which selects item 1.
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(d.page.ShownText(kChoice), "Yes");
    ASSERT_TRUE(d.page.SelectItem(kChoice, 2));
    d.dialog.CommitPages();
    EXPECT_EQ(d.Stored(kChoice), "false");
    // Goes back to true from the third item, so the stored false is seen to change both ways.
    ASSERT_TRUE(d.page.SelectItem(kChoice, 1));
    d.dialog.CommitPages();
    EXPECT_EQ(d.Stored(kChoice), "true");
    // Three items have the indices 0 to 2, so 3 is refused.
    EXPECT_FALSE(d.page.SelectItem(kChoice, 3));
}

TEST(CPlanBasePage, StoresWhatIsTypedByTheParametersKindAndTheLengthUnit)
{
    // In millimetres a formula is stored as typed. In inches a length is wrapped in inch(), except
    // for a lone spark-gap call, which stays as it is. Inside a larger formula each such call is
    // first turned into inches: sg() + 0.1 becomes inch(toinch(sg()) + 0.1), so both terms have
    // the same unit before the sum is converted. The spelling of the call is kept, whatever its
    // case. Strings and int lists are no lengths and do not depend on the unit.
    const struct
    {
        std::int32_t unit;
        std::int32_t id;
        const char* typed;
        const char* stored;
    } cases[] = {
        {0, kDistance, "12.5", "12.5"},
        {0, kDistance, "sg() + 0.1", "sg() + 0.1"},
        {1, kDistance, "12.5", "inch(12.5)"},
        {1, kDistance, "sg()", "sg()"},
        {1, kDistance, "SparkGap()", "SparkGap()"},
        {1, kDistance, "sg() + 0.1", "inch(toinch(sg()) + 0.1)"},
        {1, kDistance, "SparkGap() * 2", "inch(toinch(SparkGap()) * 2)"},
        {1, kDistance, "SG() - Sg()", "inch(toinch(SG()) - toinch(Sg()))"},
        // A name that only ends in sg is no spark-gap call.
        {1, kDistance, "msg() + 1", "inch(msg() + 1)"},
        {1, kName, "12.5", "\"12.5\""},
        {0, kLevels, "1, 2", "[i:1, 2 ]"},
        {1, kLevels, "1, 2", "[i:1, 2 ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.unit ? " in inches" : " in millimetres"));
        // Created before the dialog, so the unit holds while the dialog is built, edited and
        // committed, and until it is destroyed.
        const CLengthUnit unit(c.unit);
        SPageDialog d;
        ASSERT_TRUE(d.page.EditText(c.id, c.typed));
        d.dialog.CommitPages();
        EXPECT_EQ(d.Stored(c.id), c.stored);
    }

    // A string edit's text comes back whole, quotes and all.
    SPageDialog d;
    ASSERT_TRUE(d.page.EditText(kName, "a\"b"));
    d.dialog.CommitPages();
    EXPECT_EQ(d.Stored(kName), QuoteMacroString("a\"b"));
    EXPECT_EQ(d.dialog.GetEvaluator().GetStringParameter(kName), "a\"b");
    EXPECT_EQ(d.page.ShownText(kName), "a\"b");
    // The stored list text \"[i: 1]\" is shown without brackets and type prefix.
    EXPECT_EQ(d.page.ShownText(kLevels), "1");

    // OK after typing 12.5 in inches makes a plan of 317.5 mm.
    const CLengthUnit inches(1);
    SPageDialog typed;
    ASSERT_TRUE(typed.page.EditText(kDistance, "12.5"));
    // Apply has to succeed before the plan is built from the dialog's values.
    ASSERT_TRUE(typed.dialog.Apply());
    CEntityKey key = kNoEntity;
    typed.dialog.BuildPlan(key, false, false);
    ASSERT_NE(key, kNoEntity);
    EvaPlan plan(typed.database, key);
    // 12.5 inches times 25.4 is 317.5; the parameter is read from the new plan, not from the
    // dialog.
    EXPECT_NEAR(plan.GetRealParameter(kDistance), 317.5, 1e-4);
}

TEST(CPlanBasePage, TheSaveExchangeStopsAtATextThatDoesNotCompileOrAValueItsValidatorRefuses)
{
    // The captured database lets the test read what the page writes to the log.
    SCapturedLogDatabase logged;
    SPageDialog d(logged.database);

    // An operator without its right operand, so the text fails to compile before any validator
    // could judge its value.
    ASSERT_TRUE(d.page.EditText(kDistance, "1 +"));
    const SPageExchange syntax = d.page.SaveExchange(d.dialog);
    EXPECT_FALSE(syntax.ok);
    EXPECT_EQ(syntax.parameterId, kDistance);
    EXPECT_EQ(syntax.message, "Please correct the syntax errors of your formula.");
    const auto lines = logged.window.Texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Please correct the syntax errors") != std::string::npos;
    }));
    // The bad text is still in the control, so Apply must refuse it as well.
    EXPECT_FALSE(d.dialog.Apply());

    // The validator says why; Apply and the wizard buttons stay.
    ASSERT_TRUE(d.page.EditText(kDistance, "-1"));
    const SPageExchange refused = d.page.SaveExchange(d.dialog);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.parameterId, kDistance);
    // An empty message would be found in any log line and make the next check pass without
    // meaning.
    ASSERT_FALSE(refused.message.empty());
    const auto after = logged.window.Texts();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& line) {
        return line.find(refused.message) != std::string::npos;
    }));
    EXPECT_FALSE(d.dialog.Apply());
    // A result of -1 keeps the wizard on this page and 0 lets it move on, as the valid value below
    // shows.
    EXPECT_EQ(d.page.OnWizardNext(d.dialog), -1);
    EXPECT_EQ(d.page.OnWizardBack(d.dialog), -1);

    // The advanced page, where no cell is editable, refuses it as well.
    auto& advanced = dynamic_cast<CPlanAdvancedParameterPage&>(*d.dialog.SecondPages().front());
    advanced.PrepareValues(d.dialog);
    const SPageExchange listed = advanced.SaveExchange(d.dialog);
    EXPECT_FALSE(listed.ok);
    EXPECT_EQ(listed.parameterId, kDistance);

    // A valid value in the same control must clear the refusal; nothing of the earlier failures
    // may remain.
    ASSERT_TRUE(d.page.EditText(kDistance, "0.5"));
    EXPECT_EQ(d.page.OnWizardNext(d.dialog), 0);
    EXPECT_TRUE(d.dialog.Apply());
}

TEST(CPlanBasePage, ControlsFollowTheirEnablingAndRevertToTheInitialText)
{
    SPageDialog d;
    EXPECT_TRUE(d.page.IsControlEnabled(kFollower));
    // The follower's enabling is evaluated again after the commit, and 5 < 1 is false. The
    // distance itself has the enabling \"true\" and stays usable.
    ASSERT_TRUE(d.page.EditText(kDistance, "5"));
    d.dialog.CommitPages();
    EXPECT_FALSE(d.page.IsControlEnabled(kFollower));
    EXPECT_TRUE(d.page.IsControlEnabled(kDistance));

    ASSERT_TRUE(d.page.EditText(kDistance, "0.7"));
    d.dialog.CommitPages();
    EXPECT_EQ(d.Stored(kDistance), "0.7");
    EXPECT_TRUE(d.page.IsControlEnabled(kFollower));
    // No commit follows: Revert alone must put the initial text back into both the dialog and the
    // control.
    ASSERT_TRUE(d.page.Revert(kDistance));
    EXPECT_EQ(d.Stored(kDistance), d.dialog.FindInitialText(kDistance));
    EXPECT_EQ(d.page.ShownText(kDistance), "0.1");
    EXPECT_FALSE(d.page.FindControl(kDistance)->IsChanged());
}

TEST(CPlanBasePage, ToolTipsAreTheHelpTextsOfTheBoundParameters)
{
    SPageDialog d;
    EXPECT_EQ(d.page.ToolTipText(kDistance), "The distance.");
    // A parameter without a bound control gives an empty text, not an error.
    EXPECT_EQ(d.page.ToolTipText(kOtherKinds), "");
}

TEST(CPlanAdvancedParameterPage, ListsTheParametersThatAreNoInputsOutputsOrEntitiesByName)
{
    SPageDialog d;
    auto& all = dynamic_cast<CPlanAdvancedParameterPage&>(*d.dialog.SecondPages().front());
    all.PrepareValues(d.dialog);
    // A reference, so the sorts further down are seen through it without fetching the list again.
    const CKLVListCtrl& list = all.List();
    EXPECT_EQ(list.Headers(), (std::vector<CString>{"Parameter", "Type", "Evaluation", "Formula"}));
    // Built from the plan's own definitions, so parameters declared by the base class are counted
    // too.
    std::vector<std::int32_t> expected;
    for (const auto& [id, definition] : d.dialog.GetPlan().Definitions())
        if (id != kToolpathsIn && id != kToolpathIn && id != kParamGeometryIn)
            expected.push_back(id);
    ASSERT_EQ(list.Rows().size(), expected.size());
    // Compares neighbouring rows, which is enough to show the whole order. The list starts out
    // sorted by name, ignoring case.
    for (std::size_t i = 1; i < list.Rows().size(); ++i)
        EXPECT_LE(Lower(list.Cell(static_cast<int>(i) - 1, 0)),
                  Lower(list.Cell(static_cast<int>(i), 0)));
    const CString distanceName = CParameterFactory::Instance()->GetName(kDistance);
    // Found by name, since the row number depends on the names of the other parameters.
    const auto row = std::find_if(list.Rows().begin(), list.Rows().end(),
                                  [&](const auto& r) { return r.cells[0] == distanceName; });
    ASSERT_NE(row, list.Rows().end());
    // Column 2 shows the evaluated value and column 3 the formula behind it.
    EXPECT_EQ(row->cells[2], "0.1");
    EXPECT_EQ(row->cells[3], d.Stored(kDistance));

    // Sorting by a column, both ways.
    all.SortRows(0, false);
    for (std::size_t i = 1; i < list.Rows().size(); ++i)
        EXPECT_GE(Lower(list.Cell(static_cast<int>(i) - 1, 0)),
                  Lower(list.Cell(static_cast<int>(i), 0)));
    // The type column is ordered by the numeric base type and not by the text shown, so the check
    // has to read the definitions.
    all.SortRows(1, true);
    // The row's data field holds the address of its control, which leads through the evaluator to
    // the parameter's definition.
    const auto baseType = [&](const CKLVListCtrl::SRow& r) {
        return reinterpret_cast<const CPlanAdvancedParameterCtrl*>(r.data)
            ->GetEvaluator()
            .FindDefinition(
                reinterpret_cast<const CPlanAdvancedParameterCtrl*>(r.data)->GetParameterId())
            .baseType;
    };
    for (std::size_t i = 1; i < list.Rows().size(); ++i)
        EXPECT_LE(baseType(list.Rows()[i - 1]), baseType(list.Rows()[i]));
    const auto& a = *reinterpret_cast<const CPlanAdvancedParameterCtrl*>(list.Rows()[0].data);
    // The columns are numbered 0 to 3, so this sorts by one that does not exist; the comparison
    // must then give 0.
    all.SortRows(7, true);
    EXPECT_EQ(CompareAdvancedParameterRows(a, a, list), 0);
}

// Text columns compare without regard to case: the formula "SG() + 1" sorts
// after "false", as it would not byte by byte.
TEST(CPlanAdvancedParameterPage, TextColumnsSortIgnoringCaseAndDescendingReversesEachResult)
{
    SPageDialog d;
    // The capital S has code 83 and f has 102, so a comparison by bytes would put this formula
    // first; in lower case s is 115 and comes after f.
    ASSERT_TRUE(d.page.EditText(kDistance, "SG() + 1"));
    d.dialog.CommitPages();
    auto& all = dynamic_cast<CPlanAdvancedParameterPage&>(*d.dialog.SecondPages().front());
    all.PrepareValues(d.dialog);
    const CKLVListCtrl& list = all.List();
    ASSERT_GE(list.Rows().size(), 3u);
    // Looks up the control by its present row, so after each sort it gives the one that has moved
    // there.
    const auto control = [&](std::size_t row) -> const CPlanAdvancedParameterCtrl& {
        return *reinterpret_cast<const CPlanAdvancedParameterCtrl*>(list.Rows()[row].data);
    };
    // Column 1 is left out because it is sorted by base type and not by its text.
    for (const int column : {0, 2, 3}) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::to_string(column) + (ascending ? " ascending" : " descending"));
            all.SortRows(column, ascending);
            for (std::size_t i = 1; i < list.Rows().size(); ++i) {
                const std::string before = Lower(list.Cell(static_cast<int>(i) - 1, column));
                const std::string after = Lower(list.Cell(static_cast<int>(i), column));
                EXPECT_TRUE(ascending ? before <= after : before >= after)
                    << before << " / " << after;
            }
            const std::size_t last = list.Rows().size() - 1;
            // The comparison gets its column and direction from the list. In descending order its
            // result is reversed too, so the first row still compares as less than the last.
            const int forward = CompareAdvancedParameterRows(control(0), control(last), list);
            const int backward = CompareAdvancedParameterRows(control(last), control(0), list);
            EXPECT_EQ(forward, -backward);
            // Rows with equal text may compare as 0, so a strict order is asked for only where the
            // texts differ.
            if (Lower(list.Cell(0, column)) != Lower(list.Cell(static_cast<int>(last), column))) {
                EXPECT_LT(forward, 0);
            }
        }
    }
}

TEST(CPlanAdvancedParameterPage, InUserSetModeListsOnlyTheDeclaredMembersOfTheSet)
{
    SPageDialog d;
    CPlanBase& plan = d.dialog.GetPlan();
    ASSERT_TRUE(plan.AddAdvancedParameter(kDistance));
    ASSERT_TRUE(plan.AddAdvancedParameter(kName));
    // With true the page lists the parameters added to the plan's set above. It is not one of the
    // dialog's pages, so the test prepares it itself.
    CPlanAdvancedParameterPage user(d.dialog.GetEvaluator(), true, 0);
    user.PrepareValues(d.dialog);
    EXPECT_EQ(user.List().Rows().size(), 2u);

    // A member the plan no longer declares shows no row.
    plan.Definitions().erase(kName);
    user.PrepareValues(d.dialog);
    ASSERT_EQ(user.List().Rows().size(), 1u);
    EXPECT_EQ(user.List().Cell(0, 0), CParameterFactory::Instance()->GetName(kDistance));

    // A plan of nothing but inputs shows an empty list.
    std::erase_if(plan.Definitions(), [](const auto& entry) {
        return entry.first != kToolpathsIn && entry.first != kToolpathIn &&
               entry.first != kParamGeometryIn;
    });
    auto& all = dynamic_cast<CPlanAdvancedParameterPage&>(*d.dialog.SecondPages().front());
    all.PrepareValues(d.dialog);
    EXPECT_TRUE(all.List().Rows().empty());
}

TEST(CPlanInputsPage, ShowsTheInputsWithEntitiesInAscendingIdWithoutGaps)
{
    SPageDialog d;
    // Plans of a kind that has a plan group.
    const CEntityKey first = d.database.GetDefaultPlan(kTypeDatabaseLoaderPlan);
    // A second plan of the same kind, so that the two inputs refer to different entities.
    const CEntityKey second = MakeCommittedEntity(d.database, kTypeDatabaseLoaderPlan);
    ASSERT_NE(d.database.ResolvePlanGroup(second), 0);
    {
        // The holders live only in this block, so they are released before the dialog works with
        // the plan.
        CEntityHolderR<CPlanBase> plan(&d.database, first);
        CEntityAttributesHolderW attributes(*plan);
        attributes->SetName("Loader");
    }
    // Set in the order of the input list; shown by id, the null one left out.
    ASSERT_TRUE(d.dialog.SetInputEntity(kToolpathsIn, second));
    ASSERT_TRUE(d.dialog.SetInputEntity(kParamGeometryIn, first));
    // Setting no entity is accepted, but the input then gets no row: of three inputs two are
    // shown, in rows 0 and 1.
    ASSERT_TRUE(d.dialog.SetInputEntity(kToolpathIn, kNoEntity));
    CPlanInputsPage& inputs = d.dialog.InputsPage();
    ASSERT_TRUE(inputs.HasInputs());
    inputs.PrepareValues(d.dialog);
    const CKLVListCtrl& list = inputs.List();
    EXPECT_EQ(list.Headers(), (std::vector<CString>{"Input", "Evaluation"}));
    ASSERT_EQ(list.Rows().size(), 2u);
    // The geometry input was set second and comes first, because rows follow the parameter id.
    EXPECT_EQ(list.Cell(0, 0), GetInputDisplayName(kParamGeometryIn));
    EXPECT_EQ(list.Cell(1, 0), GetInputDisplayName(kToolpathsIn));
    // Only the start is compared: the entity's name must lead the text, whatever follows it.
    EXPECT_TRUE(list.Cell(0, 1).starts_with("Loader")) << list.Cell(0, 1);
    EXPECT_FALSE(inputs.IsComboVisible());
    // An input cannot be changed on the page.
    d.dialog.CommitPages();
    // The commit must leave the entity set above unchanged.
    EXPECT_EQ(InputEntityKey(d.dialog.GetEvaluator(), kToolpathsIn), second);
}
