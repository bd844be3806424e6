/*
 * Runs the dialogs of the utility plans against tables of their pages and bound parameters, and
 * checks that the plans they build equal those of the plain base dialog. Further tests cover
 * behaviour of single dialogs, such as a value edited on two pages, controls that enable others, a
 * colour swatch and preview arrows. Page tests mostly follow one cycle: prepare the pages, edit a
 * control, commit, refresh, then read back texts or enabled states. The preview tests build their
 * own curves and a plan that outputs them, draw into a recording target and compare the recorded
 * calls as text.
 */
#include "Dialogs/UtilityPlanDlgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/MachiningUtilityDlgs.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Geometry/GridC.h"
#include "Support/FailureText.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
using Pages = std::vector<std::pair<std::uint32_t, const char*>>;
using Ids = std::set<std::int32_t>;

constexpr std::int32_t kParamCurves = 7752;
constexpr std::int32_t kParamAlongCurveReverse = 7793;
constexpr std::int32_t kParamAlongCurveSideDistance = 7795;
constexpr std::int32_t kParamAlongCurveThickness = 7751;
constexpr std::int32_t kParamStepMachTolerance = 6860;
constexpr std::int32_t kParamThinSegmentLengthMax = 6865;
constexpr std::int32_t kParamSelColorRed = 7414;
constexpr std::int32_t kParamSelColorGreen = 7415;
constexpr std::int32_t kParamSelColorBlue = 7416;
constexpr std::int32_t kTypeCurvesSourcePlan = 9972;
constexpr std::int32_t kOutputTessellations = 6810;

// The dialog's own pages: the tool pages of a machining dialog, the inputs
// page and the advanced parameter list left out.
std::vector<CPlanBasePage*> OwnShownPages(CPlanBaseDlg& dialog)
{
    // A copy, so the erasures below leave the dialog's own list as it is.
    std::vector<CPlanBasePage*> shown = dialog.ShownPages();
    std::erase(shown, &dialog.InputsPage());
    if (auto* machining = dynamic_cast<CMachiningBaseDlg*>(&dialog)) {
        // Flags 14 with a milling cutter: no gouge protection page.
        const std::vector<CPlanBasePage*> tools = {&machining->ToolPage(), &machining->CutterPage(),
                                                   &machining->HolderPage(),
                                                   &machining->TechnologyPage()};
        EXPECT_EQ(machining->GetFlags(), 14u);
        EXPECT_TRUE(shown.size() >= tools.size() &&
                    std::equal(tools.begin(), tools.end(), shown.begin()));
        // Dropping by count relies on the tool pages leading the list in the order checked above,
        // once the inputs page has been taken out.
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(tools.size()));
    }
    return shown;
}

// Order counts as well as content. The size check comes first because both lists are indexed
// together.
void ExpectPages(const std::vector<CPlanBasePage*>& pages, const Pages& expected)
{
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i]->GetTemplateId(), expected[i].first);
        EXPECT_EQ(pages[i]->GetCaption(), expected[i].second);
    }
}

// Being a set, the result counts a parameter bound on several pages once and says nothing about
// tab order. In the 5135 dialog, for instance, 6860 is on both the Passes and the Stepforward page
// but appears once in the expected ids.
Ids BoundIds(const std::vector<CPlanBasePage*>& pages)
{
    Ids ids;
    for (const CPlanBasePage* page : pages)
        for (const SControlBinding& binding : page->Bindings())
            ids.insert(binding.parameterId);
    return ids;
}

// One row of the page table, holding what remains after the shared pages are taken away: tool and
// inputs pages from the shown list, the parameter list from the advanced one.
struct SDialogCase
{
    std::int32_t kind;
    Pages shown;
    Pages advanced;  // after the parameter list
    Ids bound;       // every parameter the dialog's own pages bind
};

// An empty list is an expectation too: 5234 must show a page that binds no parameter, and 5135 is
// the one row with advanced pages beyond the parameter list.
const SDialogCase kDialogs[] = {
    {5180, {{7243, "General"}}, {}, {7244}},
    {5134, {{7264, "General"}}, {}, {6877, 6876, 7424, 7423}},
    {5207, {{7259, "Sister Tooling"}}, {}, {7342, 7343, 6956, 7345, 7723}},
    {5158, {{7251, "General"}}, {}, {6844, 6843, 7299}},
    {5212, {{7266, "General"}}, {}, {7411, 6887, 7413}},
    {5247,
     {{8070, "Toolpath Checker"}},
     {},
     {8079, 8071, 8072, 8081, 8077, 8078, 8080, 8076, 8082, 8073}},
    {5234, {{7853, "Inputs::Toolpaths"}}, {}, {}},
    {5236, {{7819, "General"}}, {}, {6807, 7863, 7855, 7856}},
    {5231, {{7756, "Passes"}}, {}, {7750, 7794, 7795, 7870, 7751, 7793}},
    {5135,
     {{7078, "Passes"}, {7256, "Shaft Profile"}, {7703, "Rest Passes"}},
     {{6708, "Bitangency"},
      {6703, "Advanced::Stepforward"},
      {6968, "Advanced::Thinning"},
      {6707, "Advanced::Boundary Trimming"}},
     {7457, 7456, 6860, 6790, 6750, 6855, 6856, 6852, 6853, 6881, 8041, 6865, 7327, 6877, 6876,
      7424, 7423, 7730, 6747, 6745, 7732, 7733, 6752, 6759, 6788, 6751, 6789, 6749, 7287, 6863,
      6971, 6861, 6854, 6864, 6866, 6867, 7792, 7295, 7294, 6868, 6981, 6984, 6987}},
};

// The parts of a built plan that two dialogs are compared by. It stays empty, with type 0, when
// the build yields no plan.
struct SBuiltPlan
{
    std::map<std::int32_t, std::string> definitions;
    std::vector<std::pair<std::uint32_t, CEntityKey>> inputs;
    std::string label;
    std::int32_t type = 0;
};

// Sets the values, builds the plan and reads it back from the database, so the comparison sees
// what was stored and not what the dialog holds. The two lists run in parallel, one value for each
// name. When no key comes back the result is empty, and the caller has to check for that.
SBuiltPlan Build(CEntityDatabase& database, CPlanBaseDlg& dialog, const StringList& names,
                 const StringList& values)
{
    dialog.SetParameterValues(names, values);
    // The plans that mirror a source plan declare outputs only over one:
    // what the dialog decides is the plan before its outputs.
    CEntityKey key = kNoEntity;
    dialog.BuildPlan(key, false, false);
    SBuiltPlan built;
    if (key == kNoEntity)
        return built;
    built.definitions = DefinitionTexts(database, key);
    CEntityHolderR<CPlanBase> plan(&database, key);
    for (const CPlanIORecord& input : plan->Inputs())
        built.inputs.emplace_back(input.parameterId, input.key);
    built.type = database.GetEntityStore().GetEntityType(key);
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    built.label = attributes->name;
    return built;
}
}  // namespace

TEST(UtilityPlanDialogs, EachKindListsItsPagesInOrderAndBindsItsParameters)
{
    CEntityDatabase database;
    for (const SDialogCase& c : kDialogs) {
        SCOPED_TRACE(c.kind);
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        const std::vector<CPlanBasePage*> shown = OwnShownPages(*dialog);
        ExpectPages(shown, c.shown);
        // Stepping over the parameter list with begin() + 1 needs at least one page.
        ASSERT_FALSE(dialog->SecondPages().empty());
        const std::vector<CPlanBasePage*> advanced(dialog->SecondPages().begin() + 1,
                                                   dialog->SecondPages().end());
        ExpectPages(advanced, c.advanced);
        std::vector<CPlanBasePage*> own = shown;
        own.insert(own.end(), advanced.begin(), advanced.end());
        // An id the plan does not declare binds nothing: a template naming a
        // wrong id shows up here as a missing one.
        EXPECT_EQ(BoundIds(own), c.bound);
    }
}

// Feeds the same value and input to a kind's own dialog and to a plain CPlanBaseDlg over the same
// default plan. Whatever the own dialog adds on its pages must not change the definitions, inputs
// or label of the plan it builds.
TEST(UtilityPlanDialogs, CreatePlanThroughEachDialogBuildsWhatThePlainDialogBuilds)
{
    struct SValue
    {
        std::int32_t kind;
        const char* name;
        const char* value;
        const char* input;  // given the source plan, or null
    };
    // One changed parameter for each kind. Values are given as parameter text, so the string value
    // of 5234 carries its own quotes.
    const SValue cases[] = {
        {5180, "PlanarPatchZHeight", "12.5", nullptr},
        {5134, "ShaftProfileTolerance", "0.05", "SourcePlan"},
        {5207, "NumberSisterTools", "3", nullptr},
        {5158, "MetaOperation", "2", "SourcePlan"},
        {5212, "SelColorRed", "0.5", "SourcePlan"},
        {5247, "CheckerGougeTolerance", "0.02", nullptr},
        {5234, "Strategy", "\"Joined\"", nullptr},
        {5236, "PassesConstantZLevels", "true", nullptr},
        {5231, "MachineAlongCurveDepth", "2", "Curves"},
        {5135, "StepMachTolerance", "0.005", nullptr},
    };
    CEntityDatabase database;
    CEntityKey source = kNoEntity;
    // A single plan of kind 5180 serves as the input wherever a row names one, even for the row
    // whose input is called Curves.
    CPlanBaseDlg(database, database.GetDefaultPlan(5180)).BuildPlan(source, false, false);
    ASSERT_NE(source, kNoEntity);
    for (const SValue& c : cases) {
        SCOPED_TRACE(c.kind);
        StringList names;
        names.Add(c.name);
        StringList values;
        values.Add(c.value);
        const CEntityKey defaults = database.GetDefaultPlan(c.kind);
        const auto own = CPlanDlgFactory::Instance()->Create(&database, defaults);
        // Without this check a factory that handed out the plain dialog would have it compared
        // with itself, and the case would pass without testing anything.
        ASSERT_NE(typeid(*own), typeid(CPlanBaseDlg));
        CPlanBaseDlg plain(database, defaults);
        if (c.input) {
            StringList inputNames;
            inputNames.Add(c.input);
            EntityList inputs;
            inputs.Add(source);
            EXPECT_EQ(own->SetInputs(inputNames, inputs).size(), 1u);
            EXPECT_EQ(plain.SetInputs(inputNames, inputs).size(), 1u);
        }
        SBuiltPlan fromOwn;
        SBuiltPlan fromPlain;
        // Both builds run inside one lambda, so an exception from either turns into a readable
        // mismatch for this case and the loop can go on to the next kind.
        EXPECT_EQ(FailureText([&] {
                      fromOwn = Build(database, *own, names, values);
                      fromPlain = Build(database, plain, names, values);
                  }),
                  "<no exception>");
        // Two failed builds would both be empty and compare equal, so an empty result has to stop
        // the test before the comparisons.
        ASSERT_FALSE(fromOwn.definitions.empty());
        EXPECT_EQ(fromOwn.type, c.kind);
        EXPECT_EQ(fromOwn.definitions, fromPlain.definitions);
        EXPECT_EQ(fromOwn.inputs, fromPlain.inputs);
        // Equal input lists are not enough, since both dialogs could have lost the input in the
        // same way. The source key itself must be among them.
        if (c.input) {
            EXPECT_TRUE(std::any_of(fromOwn.inputs.begin(), fromOwn.inputs.end(),
                                    [&](const auto& input) { return input.second == source; }));
        }
        EXPECT_EQ(fromOwn.label, fromPlain.label);
    }
}

// A parameter bound on two pages has one value behind it: an edit on either page must reach the
// dialog's parameter and the other page's text, and the last edit must end up in the built plan.
TEST(CPencilPassesDlg, ParameterOnTwoPagesEditsOneValue)
{
    CEntityDatabase database;
    CPencilPassesDlg dialog(database, database.GetDefaultPlan(5135));
    // The indices run through the shown pages and then the advanced ones, as in the table row for
    // 5135: Passes, Shaft Profile and Rest Passes are 0 to 2, Bitangency is 3, Stepforward 4 and
    // Thinning 5.
    CPlanBasePage& passes = dialog.Page(0);
    CPlanBasePage& stepforward = dialog.Page(4);
    CPlanBasePage& thinning = dialog.Page(5);
    dialog.PreparePages();
    struct SCase
    {
        std::int32_t id;
        CPlanBasePage* editedOn;
        CPlanBasePage* shownOn;
        const char* text;
    };
    // Each parameter is edited once from either side. The two texts differ, so a page still
    // showing the earlier edit fails.
    const SCase cases[] = {
        {kParamStepMachTolerance, &passes, &stepforward, "0.005"},
        {kParamStepMachTolerance, &stepforward, &passes, "0.002"},
        {kParamThinSegmentLengthMax, &passes, &thinning, "4"},
        {kParamThinSegmentLengthMax, &thinning, &passes, "6"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        ASSERT_TRUE(c.editedOn->EditText(c.id, c.text));
        dialog.CommitPages();
        dialog.RefreshActivePage();
        EXPECT_EQ(c.shownOn->ShownText(c.id), c.text);
        EXPECT_EQ(dialog.FindParameterText(c.id), c.text);
    }
    CEntityKey key = kNoEntity;
    dialog.BuildPlan(key, true, false);
    CEntityHolderR<CPlanBase> plan(&database, key);
    // The plan carries the second edit of each parameter, 0.002 and 6, not the first ones of 0.005
    // and 4.
    EXPECT_EQ(plan->FindParameter(kParamStepMachTolerance)->defaultText, "0.002");
    EXPECT_EQ(plan->FindParameter(kParamThinSegmentLengthMax)->defaultText, "6");
}

TEST(CMachineAlongCurveDlg, SideDistanceAndThicknessFollowTheOffsetSide)
{
    CEntityDatabase database;
    CMachineAlongCurveDlg dialog(database, database.GetDefaultPlan(5231));
    CPlanBasePage& page = dialog.GeneralPage();
    dialog.PreparePages();
    // At the starting value 0 both dependent fields are disabled. They have to open up once the
    // offset side changes.
    EXPECT_EQ(page.ShownText(7794), "0");
    EXPECT_FALSE(page.IsControlEnabled(kParamAlongCurveSideDistance));
    EXPECT_FALSE(page.IsControlEnabled(kParamAlongCurveThickness));
    // The offset group's buttons are the template's controls 4 to 6.
    ASSERT_TRUE(page.ClickRadio(5));
    dialog.CommitPages();
    dialog.RefreshActivePage();
    EXPECT_EQ(dialog.FindParameterText(7794), "1");
    EXPECT_TRUE(page.IsControlEnabled(kParamAlongCurveSideDistance));
    EXPECT_TRUE(page.IsControlEnabled(kParamAlongCurveThickness));
}

// Checks the packing of the colour first, then counts repaints while the dialog is refreshed with
// and without a new colour.
TEST(CSelectPlanDlg, SwatchShowsTheColourValueAndRepaintsOnlyOnAChange)
{
    struct SCase
    {
        double red, green, blue;
        std::uint32_t value;
    };
    // Each part is scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, 0.999 gives
    // 254.745 and so FE. Red sits in the lowest byte, green above it, then blue, and the top byte
    // is 01. The last row has three different parts, so swapped bytes would show: 0.1 is 19, 0.25
    // is 3F.
    const SCase cases[] = {
        {0.5, 0, 1, 0x01FF007Fu},
        {0, 0, 0, 0x01000000u},
        {1, 1, 1, 0x01FFFFFFu},
        {0.999, 0.25, 0.1, 0x01193FFEu},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(SelectionColourValue(c.red, c.green, c.blue), c.value);

    CEntityDatabase database;
    CSelectPlanDlg dialog(database, database.GetDefaultPlan(5212));
    const CKLVColorButton& button = dialog.GeneralPage().ColourButton();
    // The colour before the pages are prepared differs from every packed value above, whose top
    // byte is 01, so even black counts as a change the first time.
    EXPECT_EQ(button.GetColour(), 0xFF000000u);
    ASSERT_TRUE(dialog.SetParameterValue(kParamSelColorBlue, "1"));
    ASSERT_TRUE(dialog.SetParameterValue(kParamSelColorGreen, "0"));
    ASSERT_TRUE(dialog.SetParameterValue(kParamSelColorRed, "0.5"));
    dialog.PreparePages();
    EXPECT_EQ(button.GetColour(), 0x01FF007Fu);
    // The swatch colour is the same value without its top byte.
    EXPECT_EQ(button.SwatchColour(), 0xFF007Fu);
    // Three parameters were set, but before the pages were prepared, so they arrive as one colour
    // and cost one repaint.
    EXPECT_EQ(button.Repaints(), 1);
    dialog.RefreshActivePage();
    dialog.GeneralPage().RefreshControls();
    EXPECT_EQ(button.Repaints(), 1) << "an unchanged colour is not painted again";
    // Red going from 0.5 to 1 changes just the lowest byte, from 7F to FF, which is enough for the
    // second repaint.
    ASSERT_TRUE(dialog.SetParameterValue(kParamSelColorRed, "1"));
    dialog.RefreshActivePage();
    EXPECT_EQ(button.GetColour(), 0x01FF00FFu);
    EXPECT_EQ(button.Repaints(), 2);
}

// With no input set, opening the dialog must still succeed and leave the order control tied to
// this dialog and to input 7852, with an empty member list.
TEST(CCombineToolpathsDlg, OpeningWithoutInputListsNothing)
{
    CEntityDatabase database;
    CCombineToolpathsDlg dialog(database, database.GetDefaultPlan(5234));
    EXPECT_TRUE(dialog.OnInitDialog());
    CPlanInputOrderCtrl& order = *dialog.InputListPage().OrderControl();
    EXPECT_EQ(order.GetOwner(), &dialog);
    EXPECT_EQ(order.GetInputId(), 7852);
    EXPECT_TRUE(order.MemberKeys().empty());
}

namespace {
// A plan whose tessellations output holds the curves the preview reads.
class CCurvesSourcePlan : public CPlanBase
{
public:
    CCurvesSourcePlan() : CPlanBase(kTypeCurvesSourcePlan) {}
};

// A vertex of a test curve. An arc takes three of them: its start, its centre carrying the arc
// kind, and its end. A line needs just its two ends, with kind 0.
struct SVertex
{
    Cxyz<double> p;
    std::int32_t kind = 0;
};

// Builds curves and a plan that outputs them, then draws the dialog's preview and reads the arrows
// back. Each test gets a new fixture and with it a new database, so keys must not be carried from
// one test to another.
class CAlongCurvePreview : public testing::Test
{
protected:
    CAlongCurvePreview()
    {
        // The factory is a singleton that outlives the fixture, so the function-local static
        // registers the type once, however many tests construct this class.
        static const bool registered = CDatabaseFactory::Instance().Register(
            kTypeCurvesSourcePlan,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CCurvesSourcePlan>(); },
             0, 0, 9});
        (void)registered;
    }

    CEntityKey MakeCurve(const std::vector<SVertex>& vertices)
    {
        std::vector<Cxyz<double>> points;
        GridC grid;
        grid.run = false;
        for (const SVertex& v : vertices) {
            // Added before the point itself, so points.size() is still the index of the point
            // about to be stored. Grid values and points stay in step, one for one.
            grid.values.push_back(CGridVal(points.size(), v.kind));
            points.push_back(v.p);
        }
        grid.count = vertices.size();
        CEntityKey key = kNoEntity;
        {
            // The holder fills in the key of the new entity. The inner scope ends the holder
            // before the entity is committed, an order the other two entities below follow as
            // well.
            CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, key);
            curve->SetCurve(points.data(), points.size(), nullptr, 0, grid, kNoEntity, kNoEntity);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // Wraps the curves in a collection and makes that the plan's tessellations output. The
    // collection is committed first, since the plan refers to it by key. An empty list is allowed
    // and gives a plan whose output has no members.
    CEntityKey MakeCurvesPlan(const std::vector<CEntityKey>& curves)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessCollection> members(&database, kTypeTessCollection, collection);
            for (const CEntityKey curve : curves)
                members->AddKey(curve);
        }
        database.GetEntityStore().CommitEntity(collection);
        CEntityKey plan = kNoEntity;
        {
            CEntityHolderW<CPlanBase> source(&database, kTypeCurvesSourcePlan, plan);
            source->Outputs().push_back(
                {static_cast<std::uint32_t>(kOutputTessellations), kOutputKind, collection, false});
        }
        database.GetEntityStore().CommitEntity(plan);
        return plan;
    }

    // The arrows drawn, as the recording target saw them: each a style, the
    // shaft and its head.
    struct SArrow
    {
        std::string shaft;
        double head;
    };
    // Draws the preview of a new dialog and picks the arrows out of the recorded calls. Passing
    // kNoEntity leaves the curves input unset. The rotation is parameter text and is set each
    // time, so one drawing cannot influence the next.
    std::vector<SArrow> Draw(CEntityKey curvesPlan, bool reverse, float size,
                             const char* rotationA = "0")
    {
        CMachineAlongCurveDlg dialog(database, database.GetDefaultPlan(5231));
        if (curvesPlan != kNoEntity) {
            EXPECT_TRUE(dialog.SetInputEntity(kParamCurves, curvesPlan));
        }
        EXPECT_TRUE(dialog.SetParameterValue(kParamAlongCurveReverse, reverse ? "true" : "false"));
        EXPECT_TRUE(dialog.SetParameterValue(6833, rotationA));
        // Has to exist before the drawing starts and stays alive until the function returns.
        COffscreenContext context;
        CRecordingDrawTarget target(&database);
        dialog.Draw(target, size);
        std::vector<SArrow> arrows;
        const std::vector<std::string>& calls = target.calls;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            // From here an arrow is read by position: the style, the shaft line, an "end", then
            // the triangle of the head. The guard below keeps those look-ups inside the list if
            // the recording breaks off early.
            if (calls[i] != "style 18")
                continue;
            EXPECT_LT(i + 4, calls.size());
            if (i + 4 >= calls.size())
                break;
            EXPECT_EQ(calls[i + 2], "end");
            EXPECT_EQ(calls[i + 3].rfind("triangle ", 0), 0u) << calls[i + 3];
            arrows.push_back({calls[i + 1], HeadLength(calls[i + 3])});
        }
        // Every style call must have started an arrow, so a drawing in some other style fails here
        // instead of being skipped unseen.
        EXPECT_EQ(arrows.size(), target.CallsStartingWith("style").size());
        return arrows;
    }

    // The head's length: from its tip to the middle of its base.
    static double HeadLength(const std::string& triangle)
    {
        // The first point is the tip and the other two are the corners of the base. Text that does
        // not parse leaves zeros, and the length then comes out as 0.
        float p[9] = {};
        std::sscanf(triangle.c_str(), "triangle (%f, %f, %f) (%f, %f, %f) (%f, %f, %f)", &p[0],
                    &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8]);
        const double mx = (p[3] + p[6]) / 2 - p[0];
        const double my = (p[4] + p[7]) / 2 - p[1];
        const double mz = (p[5] + p[8]) / 2 - p[2];
        return std::sqrt(mx * mx + my * my + mz * mz);
    }

    CEntityDatabase database;
};

// Writes a line the way the recording target does, for comparison as text. Going through float
// first gives the coordinates the same rounding as drawn ones, so a value such as -0.55 * 13
// prints alike on both sides.
std::string Shaft(const Cxyz<double>& from, const Cxyz<double>& to)
{
    char text[160];
    std::snprintf(text, sizeof text, "line (%g, %g, %g) (%g, %g, %g) e0",
                  static_cast<double>(static_cast<float>(from.x)),
                  static_cast<double>(static_cast<float>(from.y)),
                  static_cast<double>(static_cast<float>(from.z)),
                  static_cast<double>(static_cast<float>(to.x)),
                  static_cast<double>(static_cast<float>(to.y)),
                  static_cast<double>(static_cast<float>(to.z)));
    return text;
}
}  // namespace

// Each curve of more than one point gets one arrow, on its longest segment and in the order of the
// collection. Three curves make the choice matter: a line between shorter lines, an arc that beats
// a line, and a line that narrowly beats an arc.
TEST_F(CAlongCurvePreview, OneArrowACurveOnItsLongestSegmentEachWayRound)
{
    constexpr std::int32_t kCcw = CGridVal::kKindCounterclockwiseArc;
    constexpr std::int32_t kCw = CGridVal::kKindClockwiseArc;
    // The longest line is the second one.
    const CEntityKey lines = MakeCurve({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 20, 0}}, {{12, 20, 0}}});
    // A rising quarter turn round the origin outruns the line after it.
    const CEntityKey rising =
        MakeCurve({{{10, 0, 0}}, {{0, 0, 0}, kCcw}, {{0, 10, 5}}, {{0, 11, 5}}});
    // A clockwise half turn of radius 4 (length 12.6) loses to a line of 13.
    const CEntityKey halfTurn =
        MakeCurve({{{4, 0, 0}}, {{0, 0, 0}, kCw}, {{-4, 0, 0}}, {{-4, -13, 0}}});
    const CEntityKey single = MakeCurve({{{5, 5, 5}}});
    const CEntityKey plan = MakeCurvesPlan({lines, rising, single, halfTurn});

    // The point at fraction t of the rising arc: radius 10, a quarter turn and a rise of 5 in all.
    // At t = 0.6 that is 54 degrees and a height of 3.
    const auto arcAt = [](double t) {
        const double angle = t * Pi / 2;
        return Cxyz<double>{10 * std::cos(angle), 10 * std::sin(angle), 5 * t};
    };
    // The shaft runs from 0.55 to 0.6 of the segment: on the line of 20 from y = 11 to 12, on the
    // line of 13 from 7.15 to 7.8 below its start.
    const std::vector<std::string> forward = {
        Shaft({10, 11, 0}, {10, 12, 0}),
        Shaft(arcAt(0.55), arcAt(0.6)),
        Shaft({-4, -0.55 * 13, 0}, {-4, -0.6 * 13, 0}),
    };
    // On a line the reversed shaft is measured from the other end, 0.45 to 0.4, so y runs from 9
    // to 8. On the arc it keeps the same stretch and swaps its ends.
    const std::vector<std::string> backward = {
        Shaft({10, 9, 0}, {10, 8, 0}),
        Shaft(arcAt(0.6), arcAt(0.55)),
        Shaft({-4, -0.45 * 13, 0}, {-4, -0.4 * 13, 0}),
    };
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        const std::vector<SArrow> arrows = Draw(plan, reverse, 300);
        ASSERT_EQ(arrows.size(), 3u) << "a curve of one point draws nothing";
        for (std::size_t i = 0; i < arrows.size(); ++i) {
            EXPECT_EQ(arrows[i].shaft, (reverse ? backward : forward)[i]);
            // The head is a thirtieth of the size handed to Draw: 300 gives 10 here, and 30 gives
            // 1 in the next test.
            EXPECT_NEAR(arrows[i].head, 10.0, 1e-3);
        }
    }
}

// Draws one line along Y twice, without and with a tool rotation, and follows where the same 11 to
// 12 stretch ends up.
TEST_F(CAlongCurvePreview, ToolRotationTurnsTheArrowsBackIntoTheModel)
{
    const CEntityKey plan = MakeCurvesPlan({MakeCurve({{{0, 0, 0}}, {{0, 20, 0}}})});
    const std::vector<SArrow> level = Draw(plan, false, 30);
    ASSERT_EQ(level.size(), 1u);
    EXPECT_EQ(level[0].shaft, Shaft({0, 11, 0}, {0, 12, 0}));
    EXPECT_NEAR(level[0].head, 1.0, 1e-4);
    // A quarter turn about X stands the Y line up along Z.
    const std::vector<SArrow> turned = Draw(plan, false, 30, "90");
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NE(turned[0].shaft, level[0].shaft);
    // The sign along Z depends on the sense of the turn, so just the distances 11 and 12 are
    // checked. The zeros also make a line that does not parse fail on those distances.
    float p[6] = {};
    std::sscanf(turned[0].shaft.c_str(), "line (%f, %f, %f) (%f, %f, %f)", &p[0], &p[1], &p[2],
                &p[3], &p[4], &p[5]);
    EXPECT_NEAR(std::fabs(p[2]), 11, 1e-4);
    EXPECT_NEAR(std::fabs(p[5]), 12, 1e-4);
    EXPECT_NEAR(p[1], 0, 1e-4);
}

// Covers both ways of having no curves: no input at all, and an input plan whose collection is
// empty.
TEST_F(CAlongCurvePreview, PlanWithoutCurvesDrawsNothing)
{
    EXPECT_TRUE(Draw(kNoEntity, false, 30).empty());
    EXPECT_TRUE(Draw(MakeCurvesPlan({}), false, 30).empty());
}

TEST(CImportedPassesDlg, ConstantZLevelsDisableTheClosingLink)
{
    CEntityDatabase database;
    CImportedPassesDlg dialog(database, database.GetDefaultPlan(5236));
    CPlanBasePage& page = dialog.GeneralPage();
    // Compares addresses: the page has to work on the dialog's evaluator itself, not on one of its
    // own.
    EXPECT_EQ(&page.GetEvaluator(), &dialog.GetEvaluator());
    dialog.PreparePages();
    EXPECT_TRUE(page.IsControlEnabled(7856));
    // Checking 7863 must disable 7856 once it is committed and refreshed. 7855 is looked at too,
    // to show that the check box does not disable its neighbour along with it.
    ASSERT_TRUE(page.SetCheck(7863, true));
    dialog.CommitPages();
    dialog.RefreshActivePage();
    EXPECT_FALSE(page.IsControlEnabled(7856));
    EXPECT_TRUE(page.IsControlEnabled(7855));
}
