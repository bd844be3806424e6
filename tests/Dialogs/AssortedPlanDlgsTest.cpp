/*
 * Drives the dialogs of several plan kinds without a user: tests set parameters or controls, run
 * the dialog's own steps, then read the parameter texts, list rows or built plan. Much of it
 * concerns the workplane, a list of transformation steps edited through pages that must keep its
 * numbers and its formulae alike. Other tests compare plans built through a special dialog with
 * those of the plain one, and check that project variables survive as quoted text. Dialogs work on
 * a CEntityDatabase, which is created before them and outlives them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Database/ProjectSettings.h"
#include "Dialogs/AssortedPageTemplates.h"
#include "Dialogs/DetectTopDlgs.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/MacroPlanDlgs.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Dialogs/ProjectSettingsDlg.h"
#include "Dialogs/TessellationDlg.h"
#include "Core/ProgramSettings.h"
#include "Support/FailureText.h"
#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
// The workplane is held twice, as numbers under the first id and as formula texts under the
// second. Each step takes five entries: a kind, three components and a last value. Kind 0 rotates,
// 1 translates, 2 scales and 3 mirrors, so 0, 0, 0, 1, 30 turns by 30 degrees about the axis 0 0
// 1. The last value is the angle of a rotation and 0 in the other kinds.
constexpr std::int32_t kWorkplane = 6827;
constexpr std::int32_t kWorkplaneFormulae = 7717;
constexpr std::int32_t kSurfaces = 6831;
constexpr std::int32_t kRedoTriangulation = 7603;
constexpr std::int32_t kSurfaceIndices = 7604;

std::vector<std::string> RowTexts(const CKLVListCtrl& list)
{
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < list.Rows().size(); ++i)
        rows.push_back(list.Cell(static_cast<int>(i), 0));
    return rows;
}

std::vector<double> Reals(EvaPlan& evaluator, std::int32_t id)
{
    // The cache is cleared first so that the list comes from the parameter's present text and not
    // from a value read before the last change.
    evaluator.ClearParameterCache();
    RealList list;
    EXPECT_TRUE(evaluator.GetRealListParameter(id, list));
    return {list.Elements().begin(), list.Elements().end()};
}

std::vector<std::string> Strings(EvaPlan& evaluator, std::int32_t id)
{
    evaluator.ClearParameterCache();
    StringList list;
    EXPECT_TRUE(evaluator.GetStringListParameter(id, list));
    return {list.Elements().begin(), list.Elements().end()};
}

std::set<std::int32_t> BoundIds(const CPlanBasePage& page)
{
    // A set drops repeats, so the radio buttons that share one parameter count once. It also means
    // that the order of the controls is not compared.
    std::set<std::int32_t> ids;
    for (const SControlBinding& binding : page.Bindings())
        ids.insert(binding.parameterId);
    return ids;
}

struct SWorkPlane
{
    // The dialog is opened here, so each test starts with its pages already filled.
    SWorkPlane() : dialog(database, database.GetDefaultPlan(kTypeSurfaceTessellationPlan))
    {
        dialog.OnInitDialog();
    }
    CTessellationWorkPlanePage& Page() { return dialog.WorkPlanePage(); }

    // Must stay above the dialog. Members are built in the order of declaration, and the dialog's
    // constructor uses the database.
    CEntityDatabase database;
    CTessellationDlg dialog;
};

TEST(CTessellationWorkPlanePage, ListsOneRowPerStepInStepOrder)
{
    SWorkPlane w;
    // Ten formulae make two steps: 0, 0, 0, 1, 30 and 1, 1, 2, 3, 0.
    ASSERT_TRUE(w.dialog.SetParameterValue(
        kWorkplaneFormulae, R"([s: "0", "0", "0", "1", "30", "1", "1", "2", "3", "0"])"));
    // Rebuilds the rows from the parameter, which was changed here without going through the page.
    w.Page().RefreshControls();
    EXPECT_EQ(RowTexts(w.Page().List()),
              (std::vector<std::string>{"Rotate 30\u00b0, axis 0 0 1", "Translate 1 2 3"}));
    EXPECT_TRUE(w.Page().IsClearAllEnabled());
    EXPECT_FALSE(w.Page().IsEditEnabled()) << "no row selected";
    ASSERT_TRUE(w.Page().SelectRow(1));
    EXPECT_TRUE(w.Page().IsEditEnabled());
    // With two rows the last valid index is 1. A row past the end is refused and not clamped.
    EXPECT_FALSE(w.Page().SelectRow(2));
}

TEST(CTessellationWorkPlanePage, AnEmptyListDisablesEditAndClearAndResetEmptiesBoth)
{
    SWorkPlane w;
    EXPECT_TRUE(w.Page().List().Rows().empty());
    EXPECT_EQ(w.Page().List().Headers(), (std::vector<CString>{""}));
    EXPECT_FALSE(w.Page().IsEditEnabled());
    EXPECT_FALSE(w.Page().IsClearAllEnabled());

    ASSERT_TRUE(w.Page().AddTranslation({1, 2, 3}));
    EXPECT_TRUE(w.Page().IsClearAllEnabled());
    w.Page().Reset();
    // An emptied list keeps its element type in the text, r for the numbers and s for the
    // formulae.
    EXPECT_EQ(w.dialog.FindParameterText(kWorkplane), "[r: ]");
    EXPECT_EQ(w.dialog.FindParameterText(kWorkplaneFormulae), "[s: ]");
    EXPECT_TRUE(w.Page().List().Rows().empty());
    EXPECT_FALSE(w.Page().IsClearAllEnabled());
}

TEST(CTessellationWorkPlanePage, EveryStepCommandKeepsBothListsInStep)
{
    SWorkPlane w;
    CTessellationWorkPlanePage& page = w.Page();
    struct SCase
    {
        const char* command;
        std::function<bool()> run;
        std::vector<double> added;  // the values the command appends
    };
    // The cases run on one page and build on each other, so their order matters for the lists
    // expected below.
    const SCase cases[] = {
        {"rotate",
         [&] {
             return page.AddRotation(45, {0, 0, 1}, {0, 0, 0});
         },
         {0, 0, 0, 1, 45}},
        {"translate",
         [&] {
             return page.AddTranslation({1, -2, 3.5});
         },
         {1, 1, -2, 3.5, 0}},
        {"scale",
         [&] {
             return page.AddScale({2, 2, 2}, {0, 0, 0});
         },
         {2, 2, 2, 2, 0}},
        {"mirror",
         [&] {
             return page.AddMirror({1, 0, 0}, {0, 0, 0});
         },
         {3, 1, 0, 0, 0}},
        {"rotate about a point",
         [&] {
             // A rotation about a point becomes three steps: move the point to the origin, turn,
             // and move back. For the point 5 0 0 that is a translation by -5, the rotation by 90,
             // and a translation by 5, 15 values in all.
             return page.AddRotation(90, {0, 0, 1}, {5, 0, 0});
         },
         {1, -5, 0, 0, 0, 0, 0, 0, 1, 90, 1, 5, 0, 0, 0}},
    };
    std::vector<double> expected;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(c.run());
        // Grows with each command, so the comparison also shows that earlier steps are left as
        // they were. After the last case it holds 35 values, which are seven rows.
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(Reals(w.dialog.GetEvaluator(), kWorkplane), expected);
        EXPECT_EQ(Strings(w.dialog.GetEvaluator(), kWorkplaneFormulae).size(), expected.size());
        EXPECT_EQ(page.List().Rows().size(), expected.size() / 5);
    }
    // Editing the second step replaces its five values and keeps the rest.
    ASSERT_TRUE(page.SelectRow(1));
    ASSERT_TRUE(page.EditSelectedStep({1, 7, 8, 9, 0}));
    const std::vector<double> reals = Reals(w.dialog.GetEvaluator(), kWorkplane);
    // Row 1 owns the values from 1 * 5 up to but not including 2 * 5.
    EXPECT_EQ(std::vector<double>(reals.begin() + 5, reals.begin() + 10),
              (std::vector<double>{1, 7, 8, 9, 0}));
    EXPECT_EQ(reals.size(), expected.size());
    EXPECT_EQ(page.List().Cell(1, 0), "Translate 7 8 9");
    // The edit rebuilds the row's text but must not lose the selection.
    EXPECT_EQ(page.SelectedRow(), 1);
    page.ClearAll();
    EXPECT_TRUE(Reals(w.dialog.GetEvaluator(), kWorkplane).empty());
}

TEST(CTessellationWorkPlanePage, AFormulaIsEvaluatedAsOneRestrictedExpressionOnly)
{
    SWorkPlane w;
    // A formula that would close the function it is put in, and one that
    // calls a built-in with effects, list nothing and change nothing.
    for (const char* formula :
         {R"x(1; } real Evil() { return 2)x", R"x(size(WriteFile("x", "y")))x"}) {
        SCOPED_TRACE(formula);
        StringList formulae;
        // Four valid entries come first, so with the formula under test the list is exactly one
        // full step. An empty list can then be blamed on that formula and not on a missing entry.
        for (const char* text : {"1", "1", "2", "3"})
            formulae.Add(text);
        formulae.Add(formula);
        // FormatStringListLiteral quotes the entries, so the quotes inside a formula do not end
        // its text and it arrives as a single entry.
        ASSERT_TRUE(
            w.dialog.SetParameterValue(kWorkplaneFormulae, FormatStringListLiteral(formulae)));
        w.Page().RefreshControls();
        EXPECT_TRUE(w.Page().List().Rows().empty());
        EXPECT_FALSE(w.Page().ListError().empty());
        // Adding a step would have to rewrite both lists, and the numbers cannot be worked out
        // while one formula fails. The command therefore returns false.
        EXPECT_FALSE(w.Page().AddTranslation({1, 1, 1})) << "no write over a bad formula";
    }
    // Formulae over the plan's parameters evaluate.
    w.dialog.SetParameterValue(kWorkplaneFormulae,
                               R"x([s: "1", "Tolerance() * 0", "2 + 1", "sqrt(16)", "0"])x");
    // The entries evaluate to 1, 0, 3, 4 and 0, a translation by 0 3 4.
    w.Page().RefreshControls();
    EXPECT_EQ(RowTexts(w.Page().List()), (std::vector<std::string>{"Translate 0 3 4"}));
}

TEST(CTessellationDlg, TheDifferentTolerancesNoteFollowsRedoSurfacesAndIndices)
{
    struct SCase
    {
        bool redo;
        bool surfaces;
        const char* indices;
        bool shown;
    };
    // The first case meets the three conditions, and each of the others takes away exactly one, so
    // no condition can be dropped unnoticed.
    const SCase cases[] = {
        {true, true, "[i: 0, 2]", true},
        {false, true, "[i: 0, 2]", false},
        {true, false, "[i: 0, 2]", false},
        {true, true, "[i: ]", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.redo) + std::to_string(c.surfaces) + c.indices);
        CEntityDatabase database;
        const CEntityKey surfaces = database.GetDefaultPlan(5155);
        CTessellationDlg dialog(database, database.GetDefaultPlan(kTypeSurfaceTessellationPlan));
        dialog.SetParameterValue(kRedoTriangulation, c.redo ? "true" : "false");
        dialog.SetParameterValue(kSurfaceIndices, c.indices);
        if (c.surfaces)
            dialog.SetInputEntity(kSurfaces, surfaces);
        // Comes after the parameters and the input are set, because the check is about the note's
        // state when the dialog opens.
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.IsDifferentTolerancesNoteShown(), c.shown);
    }
}

TEST(CTessellationDlg, OKDropsTheSurfacesUnlessRedoneOrPlacedByTheCursorOrModel)
{
    struct SCase
    {
        bool redo;
        std::int32_t id;
        const char* text;
        bool kept;
    };
    // The last two cases give 6813 the same number, 0.01, but just one of them calls cx(). The
    // surfaces are kept for what the text refers to, not for its value. A null text leaves the
    // parameters at their defaults.
    const SCase cases[] = {
        {false, 0, nullptr, false},
        {true, 0, nullptr, true},
        {false, kWorkplaneFormulae, R"x([s: "1", "Mz()", "0", "0", "0"])x", true},
        {false, 6813, "cx() * 0 + 0.01", true},
        {false, 6813, "0.01", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no text");
        CEntityDatabase database;
        const CEntityKey surfaces = database.GetDefaultPlan(5155);
        CTessellationDlg dialog(database, database.GetDefaultPlan(kTypeSurfaceTessellationPlan));
        dialog.SetParameterValue(kRedoTriangulation, c.redo ? "true" : "false");
        if (c.text)
            dialog.SetParameterValue(c.id, c.text);
        dialog.SetInputEntity(kSurfaces, surfaces);
        // Accepting the dialog returns 1, and the surfaces are dropped during this call. The next
        // line therefore reads the input after it, and BuildPlan works with what is left.
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(InputEntityKey(dialog.GetEvaluator(), kSurfaces), c.kept ? surfaces : kNoEntity);
        CEntityKey key = kNoEntity;
        dialog.BuildPlan(key, true, false);
        CEntityHolderR<CPlanBase> plan(&database, key);
        // Stays at kNoEntity when the plan has no input record for the surfaces, so a missing
        // record and an empty one both count as dropped.
        CEntityKey bound = kNoEntity;
        for (const CPlanIORecord& record : plan->Inputs())
            if (record.parameterId == static_cast<std::uint32_t>(kSurfaces))
                bound = record.key;
        EXPECT_EQ(bound, c.kept ? surfaces : kNoEntity);
    }
}

TEST(CTessellationDlg, GeneralAndWorkplanePagesBindTheirParameters)
{
    CEntityDatabase database;
    CTessellationDlg dialog(database, database.GetDefaultPlan(kTypeSurfaceTessellationPlan));
    const auto& pages = dialog.ShownPages();
    // The sizes are unsigned, so size() - 2 on a shorter list would wrap round to a huge index.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[pages.size() - 2], &dialog.GeneralPage());
    EXPECT_EQ(pages.back(), &dialog.WorkPlanePage());
    EXPECT_EQ(dialog.GeneralPage().GetCaption(), "General");
    EXPECT_EQ(dialog.WorkPlanePage().GetCaption(), "Workplane");
    EXPECT_EQ(BoundIds(dialog.GeneralPage()),
              (std::set<std::int32_t>{6813, 6812, 6814, 7648, 7663, 7664, 7665, 7666, 7667, 7621,
                                      7603, 8042}));
    // The page has no bound controls because its commands write the two workplane parameters
    // themselves.
    EXPECT_TRUE(dialog.WorkPlanePage().Bindings().empty());
    // The trimming list stores its item's index.
    ASSERT_TRUE(dialog.GeneralPage().SelectItem(6814, 2));
    // Carries the choice made on the page over to the dialog's parameters, which is where the next
    // line reads it.
    dialog.CommitPages();
    EXPECT_EQ(dialog.FindParameterText(6814), "2");
}

// Types the text into the parameter's edit, or clicks the radio button of
// that value.
bool SetOnPage(CPlanBasePage& page, std::int32_t id, const std::string& text)
{
    // Returns false when the page has no edit for this parameter, and the radio buttons are tried
    // next.
    if (page.EditText(id, text))
        return true;
    // The id is compared first, so the text is turned into a number just for a matching binding.
    // std::stoi throws if that text is not a number.
    for (const SControlBinding& binding : page.Bindings())
        if (binding.parameterId == id && binding.value == std::stoi(text))
            return page.ClickRadio(binding.control);
    return false;
}

TEST(CWorkPlaneDlg, EachStepDialogAddsTheStepItsParametersDescribe)
{
    struct SCase
    {
        CWorkPlaneDlg::EStep step;
        std::vector<std::pair<std::int32_t, const char*>> texts;
        std::vector<double> added;
    };
    // Parameter 7712 picks a variant whose meaning depends on the step. For a rotation 2 gives the
    // axis 0 0 1, and 3 takes the axis from 7713 to 7715. For a scale 0 uses the single factor in
    // 7759, and 1 uses three factors. For a mirror 1 gives the normal 1 0 0. In the second case
    // 7841 sets the point's x to 2, so the turn is framed by moves of -2 and 2.
    const SCase cases[] = {
        {CWorkPlaneDlg::kRotate, {{7716, "30"}, {7712, "2"}}, {0, 0, 0, 1, 30}},
        {CWorkPlaneDlg::kRotate,
         {{7716, "90"}, {7712, "3"}, {7713, "1"}, {7714, "1"}, {7715, "0"}, {7841, "2"}},
         {1, -2, 0, 0, 0, 0, 1, 1, 0, 90, 1, 2, 0, 0, 0}},
        {CWorkPlaneDlg::kTranslate, {{7713, "1"}, {7714, "2"}, {7715, "3"}}, {1, 1, 2, 3, 0}},
        {CWorkPlaneDlg::kScale, {{7712, "0"}, {7759, "3"}}, {2, 3, 3, 3, 0}},
        {CWorkPlaneDlg::kScale,
         {{7712, "1"}, {7716, "1"}, {7757, "2"}, {7758, "4"}},
         {2, 1, 2, 4, 0}},
        {CWorkPlaneDlg::kMirror, {{7712, "1"}}, {3, 1, 0, 0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        // A fresh database and dialog for each case, so the list starts empty and holds nothing
        // but the step added here.
        CEntityDatabase database;
        CWorkPlaneDlg dialog(database, database.GetDefaultPlan(5197));
        dialog.OnInitDialog();
        CPlanBasePage& page = dialog.StepPage(c.step);
        for (const auto& [id, text] : c.texts)
            ASSERT_TRUE(SetOnPage(page, id, text)) << id;
        // Reads the values typed on the step's page and appends the result to the workplane. A
        // rotation about a point other than the origin appends three steps at once.
        ASSERT_TRUE(dialog.OnStep(c.step));
        EXPECT_EQ(Reals(dialog.GetEvaluator(), kWorkplane), c.added);
        EXPECT_EQ(dialog.WorkPlanePage().List().Rows().size(), c.added.size() / 5);
    }
}

TEST(CWorkPlaneDlg, PagesAndStepTemplatesBindTheTransformationParameters)
{
    CEntityDatabase database;
    CWorkPlaneDlg dialog(database, database.GetDefaultPlan(5199));
    ASSERT_FALSE(dialog.ShownPages().empty());
    EXPECT_EQ(dialog.ShownPages().back(), &dialog.WorkPlanePage());
    EXPECT_EQ(dialog.WorkPlanePage().GetTemplateId(), 7269u);
    // Unlike the tessellation dialog's workplane page, this one does bind a parameter.
    EXPECT_EQ(BoundIds(dialog.WorkPlanePage()), (std::set<std::int32_t>{7437}));
    // The step pages share parameters. 7716 is the angle on the rotate page and the first factor
    // on the scale page, and 7841 to 7843 appear on each page but translate.
    const struct
    {
        CWorkPlaneDlg::EStep step;
        std::uint32_t templateId;
        std::set<std::int32_t> ids;
    } expected[] = {
        {CWorkPlaneDlg::kRotate, 7711, {7716, 7712, 7713, 7714, 7715, 7841, 7842, 7843}},
        {CWorkPlaneDlg::kTranslate, 7718, {7713, 7714, 7715}},
        {CWorkPlaneDlg::kScale, 7719, {7712, 7759, 7716, 7757, 7758, 7841, 7842, 7843}},
        {CWorkPlaneDlg::kMirror, 7720, {7712, 7713, 7714, 7715, 7841, 7842, 7843}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.templateId);
        EXPECT_EQ(dialog.StepPage(e.step).GetTemplateId(), e.templateId);
        EXPECT_EQ(dialog.StepPage(e.step).GetCaption(), "General");
        EXPECT_EQ(BoundIds(dialog.StepPage(e.step)), e.ids);
    }
}

TEST(CDetectTopDlgs, EachKindHasItsGeneralPageOfTheThreeSwitches)
{
    CEntityDatabase database;
    const struct
    {
        std::int32_t kind;
        std::uint32_t templateId;
    } cases[] = {{5244, 6794}, {5155, 6793}, {5154, 6797}, {5243, 6798}};
    // The kinds differ in their page template alone. The three parameters bound on it are the same
    // for each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<CPlanBaseDlg> dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        auto* detect = dynamic_cast<CDetectTopDlgBase*>(dialog.get());
        ASSERT_NE(detect, nullptr);
        EXPECT_EQ(dialog->ShownPages().back(), &detect->GeneralPage());
        EXPECT_EQ(detect->GeneralPage().GetTemplateId(), c.templateId);
        EXPECT_EQ(detect->GeneralPage().GetCaption(), "General");
        EXPECT_EQ(BoundIds(detect->GeneralPage()), (std::set<std::int32_t>{6796, 6809, 6887}));
    }
}

// The plan a dialog builds, as texts: every definition's default,
// validation and enabling text, the inputs and the label.
std::vector<std::string> PlanTexts(CEntityDatabase& database, CEntityKey key)
{
    // The holder gives read access to the plan behind the key. The texts are copied out, so they
    // stay valid after the holder and the database are gone.
    CEntityHolderR<CPlanBase> plan(&database, key);
    std::vector<std::string> texts;
    for (const auto& [id, definition] : plan->Definitions())
        texts.push_back(std::to_string(id) + " " + definition.defaultText + " | " +
                        definition.validationText + " | " + definition.enabledText);
    for (const CPlanIORecord& input : plan->Inputs())
        texts.push_back("input " + std::to_string(input.parameterId) + " " +
                        std::to_string(input.key) + " " + std::to_string(input.flag));
    // Just the number of outputs is recorded, not their keys.
    texts.push_back("outputs " + std::to_string(plan->Outputs().size()));
    return texts;
}

// The plan CreatePlan makes of the kind over a detect-top plan, through the
// kind's own dialog or the plain one.
std::vector<std::string> BuildThrough(std::int32_t kind, bool own)
{
    // Each call has its own new database and takes the same steps, so the entity keys in the
    // returned texts can be compared between two calls.
    CEntityDatabase database;
    const CEntityKey source = database.GetDefaultPlan(5155);
    std::unique_ptr<CPlanBaseDlg> dialog =
        own ? CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(kind))
            : std::make_unique<CPlanBaseDlg>(database, database.GetDefaultPlan(kind));
    StringList names;
    // The input's name depends on the kind: these kinds take "Geometry" and the others tested here
    // take "Entities".
    const bool fromGeometry =
        kind == 5156 || kind == 5190 || (kind >= 5197 && kind <= 5200) || kind == 5206;
    names.Add(fromGeometry ? "Geometry" : "Entities");
    EntityList inputs;
    inputs.Add(source);
    dialog->SetInputs(names, inputs);
    StringList parameters;
    StringList values;
    parameters.Add("DefaultEntityLabel");
    // Parameter values are expression texts, so a string needs its own quotes inside the C++
    // literal.
    values.Add("\"Made\"");
    dialog->SetParameterValues(parameters, values);
    CEntityKey key = kNoEntity;
    dialog->BuildPlan(key, true, false);
    // Raising here keeps a failed build from being mistaken for a plan without texts.
    if (key == kNoEntity)
        throw std::runtime_error("no plan built");
    return PlanTexts(database, key);
}

TEST(AssortedPlanDialogs, BuildTheSamePlanAsThePlainDialog)
{
    for (const std::int32_t kind :
         {5154, 5155, 5156, 5190, 5197, 5198, 5199, 5200, 5201, 5206, 5224, 5225, 5243, 5244}) {
        SCOPED_TRACE(kind);
        std::vector<std::string> built[2];
        // Index 0 is the plain dialog and index 1 the kind's own. If both threw, the two vectors
        // would be empty and equal, so the missing exception is checked separately for each.
        for (int own = 0; own < 2; ++own)
            EXPECT_EQ(FailureText([&] { built[own] = BuildThrough(kind, own != 0); }),
                      "<no exception>")
                << (own ? "own dialog" : "plain dialog");
        EXPECT_EQ(built[1], built[0]);
    }
}

// The dialog lists the tool catalogues, and the list makes the user's recent
// catalogue when there is none: in settings and a temporary folder of the
// test's own.
struct SCatalogueSandbox
{
    // The body runs after both members are built, so the scratch folder exists and the settings
    // member is in place before the program setting is changed. The slash is added because the
    // setting is given as a folder with its separator.
    SCatalogueSandbox() { CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path() + "/"); }

    CSettingsSandboxWithMaterialFile settings;
    CScratchFolder temp;
};

struct SProjectSettings
{
    explicit SProjectSettings(int inchUnits = 0)
    {
        // A global that the dialog reads for its units, so it is set before the dialog is made.
        // The destructor puts it back to 0 so that the next test starts in metric.
        LengthUnitIndex = inchUnits;
        CProjectSettings settings = database.GetProjectSettings();
        // A pair holds the value and then the comment. The second variable has no comment, and the
        // third has a formula for its value.
        settings.userVariables = {
            {1, {"5", "gap"}}, {2, {"2.5", ""}}, {3, {"sv(1) * 2", "double"}}};
        database.SetProjectSettings(settings);
        dialog = std::make_unique<CProjectSettingsDlg>(database, database.GetDefaultPlan(5201));
        dialog->OnInitDialog();
    }
    ~SProjectSettings() { LengthUnitIndex = 0; }

    // Declared first so that the changed settings are in place before the database and dialog are
    // built, and remain until both are gone.
    SCatalogueSandbox sandbox;
    CEntityDatabase database;
    std::unique_ptr<CProjectSettingsDlg> dialog;
};

TEST(CProjectSettingsDlg, ThreeVariablesShowTwentyFivePaddedRows)
{
    SProjectSettings p;
    const CUserVariablesListCtrl& list = p.dialog->UserVariablesPage().List();
    EXPECT_EQ(list.Headers(), (std::vector<CString>{"Number", "Name", "Value", "Comment"}));
    EXPECT_EQ(list.ColumnWidths(), (std::vector<int>{50, 75, 100, 118}));
    ASSERT_EQ(list.Rows().size(), 25u);
    // -1 means that no row is being edited.
    EXPECT_EQ(list.EditedRow(), -1);
    EXPECT_EQ(list.Cell(0, 0), "1");
    // The cell shows the formula as it was typed, not its result. Column 0 is the number, 2 the
    // value and 3 the comment.
    EXPECT_EQ(list.Cell(2, 2), "sv(1) * 2");
    EXPECT_EQ(list.Cell(2, 3), "double");
    // The three stored variables fill rows 0 to 2. The remaining 22 rows are padding, numbered
    // from 4 to 25.
    for (int row = 3; row < 25; ++row) {
        EXPECT_EQ(list.Cell(row, 0), std::to_string(row + 1));
        EXPECT_EQ(list.Cell(row, 2), "0.0");
        EXPECT_EQ(list.Cell(row, 3), "");
    }
}

TEST(CProjectSettingsDlg, ApplyingRewritesTheVariablesAloneAndTheListsAsQuotedTexts)
{
    SProjectSettings p;
    // A settings plan applied meanwhile: its prefix must survive the page.
    CProjectSettings meanwhile = p.database.GetProjectSettings();
    meanwhile.prefix = "changed";
    p.database.SetProjectSettings(meanwhile);

    // The page must take the database's present settings and replace just the variables. Writing
    // back the copy from when the dialog opened would undo the new prefix.
    ASSERT_TRUE(p.dialog->UserVariablesPage().OnApply(*p.dialog));
    const CProjectSettings after = p.database.GetProjectSettings();
    EXPECT_EQ(after.prefix, "changed");
    // The padding rows are stored too, so three variables become 25 and the added ones hold "0.0"
    // with an empty comment.
    ASSERT_EQ(after.userVariables.size(), 25u);
    EXPECT_EQ(after.userVariables.at(1), (std::pair<CString, CString>{"5", "gap"}));
    EXPECT_EQ(after.userVariables.at(3), (std::pair<CString, CString>{"sv(1) * 2", "double"}));
    EXPECT_EQ(after.userVariables.at(25), (std::pair<CString, CString>{"0.0", ""}));
    const CString values = p.dialog->FindParameterText(kParamProjectUserVariablesValue);
    // Calling rfind with position 0 can match at the start alone, so a result of 0 means that the
    // text begins with this list.
    EXPECT_EQ(values.rfind("[s: \"5\", \"2.5\", \"sv(1) * 2\", \"0.0\"", 0), 0u) << values;
    EXPECT_EQ(p.dialog->FindParameterText(kParamProjectUserVariablesName).rfind("[s: ", 0), 0u);
    EXPECT_EQ(p.dialog->FindParameterText(kParamProjectUserVariablesComment).rfind("[s: ", 0), 0u);
    EXPECT_EQ(Strings(p.dialog->GetEvaluator(), kParamProjectUserVariablesComment)[0], "gap");
}

TEST(CProjectSettingsDlg, AValueHoldingAQuoteRoundTripsAsText)
{
    const SCatalogueSandbox sandbox;
    CEntityDatabase database;
    CProjectSettings settings = database.GetProjectSettings();
    // Placed between bare quotes, this text would read as [s: "1", "x"] + Evil() + [s: "", so the
    // list would end early and a call would follow. It has to be escaped to stay one entry.
    const CString injected = R"(1", "x"] + Evil() + [s: ")";
    settings.userVariables = {{1, {injected, "say \"hi\""}}};
    database.SetProjectSettings(settings);
    CProjectSettingsDlg dialog(database, database.GetDefaultPlan(5201));
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.UserVariablesPage().OnApply(dialog));
    const std::vector<std::string> values =
        Strings(dialog.GetEvaluator(), kParamProjectUserVariablesValue);
    // The count would differ if the value had been split at its quotes.
    ASSERT_EQ(values.size(), 25u);
    EXPECT_EQ(values[0], injected);
    EXPECT_EQ(Strings(dialog.GetEvaluator(), kParamProjectUserVariablesComment)[0], "say \"hi\"");
    EXPECT_EQ(database.GetProjectSettings().userVariables.at(1).first, injected);
}

TEST(CProjectSettingsDlg, TheSpeedUnitFollowsTheLengthUnitAndNoMaterialIsTheFirstItem)
{
    {
        // Lives in a block of its own because both fixtures set the same global unit. The first
        // one's destructor resets it before the inch fixture sets it to 1.
        SProjectSettings metric(0);
        EXPECT_EQ(metric.dialog->GeneralPage().CuttingSpeedUnit(), "mm/min");
        EXPECT_EQ(metric.dialog->GeneralPage().ShownText(kParamProjectMaterial),
                  "<no material set>");
        EXPECT_EQ(metric.dialog->GeneralPage().ListItems(kParamProjectMaterial).front(),
                  "<no material set>");
        EXPECT_EQ(metric.dialog->GeneralPage().ListItems(kParamProjectToolDatabase).front(),
                  "<system default>");
        // One accepting button: Cancel carries OK's id and caption.
        const SDialogButtons& buttons = metric.dialog->Buttons();
        EXPECT_EQ(buttons.cancel.id, 1);
        EXPECT_EQ(buttons.cancel.caption, "OK");
        EXPECT_FALSE(buttons.ok.visible);
        EXPECT_EQ(buttons.defaultId, 1);
        EXPECT_FALSE(buttons.closeEnabled);
    }
    SProjectSettings inch(1);
    EXPECT_EQ(inch.dialog->GeneralPage().CuttingSpeedUnit(), "inches/min");
}

TEST(CProjectSettingsDlg, OnlyAStoredProfileNameIsKept)
{
    SProjectSettings p;
    CProjectSettingsGeneralPage& page = p.dialog->GeneralPage();
    auto* profile = dynamic_cast<CPlanParameterComboBoxCtrl*>(
        page.FindControl(kParamProjectDefaultsProfileName));
    ASSERT_NE(profile, nullptr);
    // This text is not among the stored profiles, so committing must leave the parameter at its
    // initial text.
    profile->Type("..\\..\\Software\\Elsewhere");
    p.dialog->CommitPages();
    EXPECT_EQ(p.dialog->FindParameterText(kParamProjectDefaultsProfileName),
              p.dialog->FindInitialText(kParamProjectDefaultsProfileName));
    ASSERT_TRUE(profile->Select(0));
    p.dialog->CommitPages();
    // Choosing the first item stores an empty string, written as an expression with its quotes.
    EXPECT_EQ(p.dialog->FindParameterText(kParamProjectDefaultsProfileName), "\"\"");
}

TEST(MacroPlanDialogs, PagesInOrderWithTheirBindings)
{
    CEntityDatabase database;
    CUVFineFinishingMacroDlg uv(database, database.GetDefaultPlan(5224));
    const struct
    {
        const char* caption;
        std::set<std::int32_t> ids;
    } uvPages[] = {
        {"Passes", {7457, 7456, 6860, 6873}},
        {"Linking", {7391, 7392, 7393, 7431, 6756, 7599}},
        {"Cutting Parameters", {7275, 6845, 7598, 6776}},
    };
    const auto& shown = uv.ShownPages();
    ASSERT_GE(shown.size(), 3u);
    // The dialog's own pages are the last three of the list. With i = 0 the index is size() - 3,
    // which the check above keeps from wrapping round.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(uvPages[i].caption);
        EXPECT_EQ(shown[shown.size() - 3 + i], &uv.Page(i));
        EXPECT_EQ(uv.Page(i).GetCaption(), uvPages[i].caption);
        EXPECT_EQ(BoundIds(uv.Page(i)), uvPages[i].ids);
    }
    // The enabled state is read after this call. The two limits 7457 and 7456 are bound on the
    // Passes page but disabled, while 6860 beside them can be used.
    uv.PreparePages();
    EXPECT_FALSE(uv.Page(0).IsControlEnabled(7457));
    EXPECT_FALSE(uv.Page(0).IsControlEnabled(7456));
    EXPECT_TRUE(uv.Page(0).IsControlEnabled(6860));

    CWaterlinePlusParallelPencilPassesDlg pencil(database, database.GetDefaultPlan(5225));
    EXPECT_EQ(pencil.GetFlags(), 14u);
    EXPECT_EQ(pencil.GetToolKind(), 1);
    const auto& pages = pencil.ShownPages();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[pages.size() - 2], &pencil.BoundariesPage());
    EXPECT_EQ(pages.back(), &pencil.PassesPage());
    const auto tool = std::find(pages.begin(), pages.end(), &pencil.ToolPage());
    // Also fails when the tool page is not in the list: find then returns end(), whose distance is
    // size() and not below size() - 2.
    EXPECT_LT(tool - pages.begin(), static_cast<std::ptrdiff_t>(pages.size()) - 2)
        << "the standard pages first";
    EXPECT_EQ(pencil.BoundariesPage().GetCaption(), "Boundaries");
    EXPECT_EQ(pencil.PassesPage().GetCaption(), "Passes");
    EXPECT_EQ(BoundIds(pencil.PassesPage()),
              (std::set<std::int32_t>{6860, 7610, 7611, 6855, 6856, 7609, 7613}));
}
}  // namespace
