/*
 * Tests the drilling dialogs and the two controls they use, the list of hole parts and the picture
 * of the hole. A hole's profile is three parallel vectors: lengths, start diameters and end
 * diameters. The fixture builds the chain the dialogs follow, from a cycle plan through a plan of
 * plans and its collection to a drilling data plan, then a composite holes plan and its shape. The
 * control tests set parts directly, while the dialog tests build as much of the chain as they need
 * and then open, close or refresh a dialog. Message boxes and file choosers are replaced for as
 * long as a local object lives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/Drilling/CompositeHoleShapeControls.h"
#include "Dialogs/Drilling/DrillingCycleDlg.h"
#include "Dialogs/Drilling/DrillingDataDlg.h"
#include "Dialogs/KLVFileDialog.h"
#include "Display/GLLibrary.h"
#include "Dialogs/PlanDlgFactory.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
constexpr std::int32_t kParamCycleType = 7548;
constexpr std::int32_t kParamNumberParts = 7701;
constexpr std::int32_t kParamPlansIn = 7547;

// The boxes shown, answered with OK.
class CRecordingUserInterface : public IUserInterfaceService
{
public:
    // The destructor installs nullptr and does not bring back an earlier service, so two of these
    // must not be alive at the same time.
    CRecordingUserInterface() { SetUserInterfaceService(this); }
    ~CRecordingUserInterface() override { SetUserInterfaceService(nullptr); }
    int MessageBox(const CEntityDatabase*, const CString& text, int) override
    {
        boxes.push_back(text);
        return kMessageBoxOk;
    }
    std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                     const CString&) override
    {
        return std::nullopt;
    }
    std::vector<std::string> boxes;
};

class COneFileChooser : public IFileChooser
{
public:
    explicit COneFileChooser(CString path) : m_path(std::move(path))
    {
        // The displaced chooser is kept and put back on destruction, so choosers have to end in
        // the reverse of the order in which they began.
        m_previous = SetFileChooser(this);
    }
    ~COneFileChooser() override { SetFileChooser(m_previous); }
    int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) override
    {
        seen = request;
        paths = {m_path};
        return 1;
    }
    SFileChooserRequest seen;

private:
    CString m_path;
    IFileChooser* m_previous = nullptr;
};

// Index i of the three vectors describes one part, counted from the top of the hole, so all three
// need the same length.
SHoleShapeParts Parts(std::vector<double> lengths, std::vector<double> start,
                      std::vector<double> end)
{
    return {std::move(lengths), std::move(start), std::move(end)};
}

struct SDrillingDialogs
{
    // The new entity is left uncommitted, which lets the other helpers go on filling it in.
    CEntityKey Create(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        database.CreateEntity(static_cast<std::uint32_t>(type), key);
        return key;
    }

    void CreateOutputs(CEntityKey key)
    {
        // The evaluator runs on a scratch plan of its own, so the plan that receives the outputs
        // is held here by the write holder alone. Each call leaves one such scratch plan in the
        // database.
        const CEntityKey scratch = Create(kTypeDrillingDataTopFolderPlan);
        EvaPlan evaluator(database, scratch, EvaPlan::SInteractive{});
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        plan->CreateOutputs(evaluator);
    }

    void Bind(CEntityKey plan, std::int32_t id, CEntityKey key)
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&database, plan);
        // An id that matches no input changes nothing and reports nothing, so a wrong id shows
        // only in what a dialog later displays.
        for (CPlanIORecord& input : held->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(id))
                input.key = key;
    }

    CEntityKey HolesPlan(const SHoleShapeParts& parts)
    {
        const CEntityKey plan = Create(kTypeCompositeHoleShapePlan);
        // Has to come before FindOutputKey below, which looks up the collection that this call
        // makes as the plan's output.
        CreateOutputs(plan);
        const CEntityKey shape = database.FindCompositeHoleShape(
            HoleShapeKey(parts.lengths, parts.startDiameters, parts.endDiameters));
        CEntityHolderR<CPlanBase> read(&database, plan);
        CTypedDtbObjectPtrW<CEntityCollection> shapes;
        shapes.Attach(&database, read->FindOutputKey(kParamCompositeHoleShape));
        shapes->AddKey(shape);
        return plan;
    }

    // Passing kNoEntity leaves the plan without a hole shape, which the tests use for dialogs that
    // must start from an empty profile.
    CEntityKey DataPlan(CEntityKey holesPlan)
    {
        const CEntityKey plan = Create(kTypeDrillingDataPlan);
        CreateOutputs(plan);
        Bind(plan, kParamDrillingHoleShape, holesPlan);
        return plan;
    }

    CEntityKey CyclePlan(CEntityKey dataPlan, std::int32_t cycleType)
    {
        const CEntityKey plan = Create(kTypeDrillingCyclePlan);
        {
            CEntityHolderW<CPlanBase> held;
            held.Attach(&database, plan);
            // The cycle type is written as the parameter's text, so it is in place before a dialog
            // reads the plan.
            held->FindParameter(kParamCycleType)->defaultText = std::to_string(cycleType);
        }
        CEntityKey members = kNoEntity;
        {
            // The holder makes a new collection and hands its key back through members, which is
            // why the key is used only after this scope. Without a data plan the collection stays
            // empty but is linked all the same.
            CEntityHolderW<CEntityCollection> plans(&database, kTypePlanCollection, members);
            if (dataPlan != kNoEntity)
                plans->AddKey(dataPlan);
        }
        database.GetEntityStore().CommitEntity(members);
        const CEntityKey planOfPlans = Create(kTypePlanOfPlans);
        Bind(planOfPlans, kParamCollectionOfPlansIn, members);
        Bind(plan, kParamPlansIn, planOfPlans);
        return plan;
    }

    std::size_t ShapeCount()
    {
        return database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size();
    }

    // Has to stay ahead of the reference below, which binds to a member of it; members are
    // initialised in the order of declaration.
    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
};

// (part, start distance, end distance, depth) of every row.
std::vector<std::vector<std::string>> Distances(const CCompositeHoleShapeListCtrl& list)
{
    std::vector<std::vector<std::string>> rows;
    for (const CCompositeHoleShapeListCtrl::Row& row : list.Rows())
        rows.push_back({row[0], row[3], row[4], row[5]});
    return rows;
}
}  // namespace

TEST(CCompositeHoleShapeListCtrl, RowsListTheDistancesFromTheTop)
{
    CCompositeHoleShapeListCtrl list(0);
    list.Parts() = Parts({5, 10, 2}, {12, 8.5, 6}, {12, 8.5, 6});
    ASSERT_TRUE(list.FillRows());
    // Each part starts where the one above ends: lengths 5, 10 and 2 give 0 to 5, 5 to 15 and 15
    // to 17.
    EXPECT_EQ(Distances(list),
              (std::vector<std::vector<std::string>>{
                  {"1", "0", "5", "5"}, {"2", "5", "15", "10"}, {"3", "15", "17", "2"}}));
    EXPECT_EQ(list.Rows()[1][1], "8.5");
    EXPECT_EQ(list.ColumnHeaders()[3], "Start Dist");

    CCompositeHoleShapeListCtrl empty(1);
    // With no parts at all, FillRows adds an empty one to the parts themselves, so the list has a
    // row to show.
    ASSERT_TRUE(empty.FillRows());
    EXPECT_EQ(Distances(empty), (std::vector<std::vector<std::string>>{{"1", "0", "0", "0"}}));
    EXPECT_EQ(empty.Parts().Count(), 1u) << "the list then holds one empty part";
}

TEST(CCompositeHoleShapeListCtrl, ValidationOfTheParts)
{
    struct SCase
    {
        const char* name;
        SHoleShapeParts parts;
        bool valid;
    };
    // The cases pin two rules. A length of 0 is accepted only for the top part, and only with
    // another part below it. A diameter may exceed the one before it by up to 0.001, so 6 to 6.001
    // passes and 6 to 6.0011 fails; the same allowance holds from one part to the next.
    const SCase cases[] = {
        {"no part", Parts({}, {}, {}), false},
        {"one part", Parts({10}, {6}, {6}), true},
        {"an empty top part over a part", Parts({0, 10}, {8, 6}, {8, 6}), true},
        {"only an empty top part", Parts({0}, {6}, {6}), false},
        {"an empty part below the top", Parts({5, 0}, {8, 6}, {8, 6}), false},
        {"widening within the allowance", Parts({5}, {6}, {6.001}), true},
        {"widening within a part", Parts({5}, {6}, {6.0011}), false},
        {"wider than the part above", Parts({5, 5}, {8, 8.0011}, {8, 6}), false},
        {"as wide as the part above", Parts({5, 5}, {8, 8.001}, {8, 6}), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count of boxes starts at 0: a refused shape shows
        // exactly one box and an accepted one none.
        CRecordingUserInterface user;
        CCompositeHoleShapeListCtrl list(1);
        list.Parts() = c.parts;
        EXPECT_EQ(list.ValidateShape(nullptr), c.valid);
        EXPECT_EQ(user.boxes.size(), c.valid ? 0u : 1u);
        if (!c.valid) {
            EXPECT_EQ(user.boxes[0], "The hole shape is invalid.\nCheck that the depths are "
                                     "positive,\nand that the diameters are non-increasing.");
        }
    }
}

TEST(CCompositeHoleShapeImageCtrl, FitsTheHoleAndPansByItsSize)
{
    SDrillingDialogs f;
    EvaPlan evaluator(f.database, f.Create(kTypeDrillingDataPlan), EvaPlan::SInteractive{});
    CCompositeHoleShapeImageCtrl picture(evaluator, 1);
    picture.SetClientArea(200, 400, 1, 1);
    // The lengths add up to 20, and the fit allows 1.05 times that, 21 mm, over 400 pixels: about
    // 19.05 pixels a millimetre. The extra 1 mm is shared by both ends, which gives the margin of
    // 0.5.
    picture.Fit(Parts({5, 10, 5}, {10, 6, 6}, {10, 6, 6}));
    EXPECT_EQ(picture.TotalLength(), 20);
    EXPECT_EQ(picture.FirstDiameter(), 10);
    EXPECT_FLOAT_EQ(picture.Margin(), 0.5f);
    EXPECT_FLOAT_EQ(picture.Zoom(), static_cast<float>(400 / (1.05 * 20)));
    EXPECT_DOUBLE_EQ(picture.PanAlongPlus(), 10);
    EXPECT_DOUBLE_EQ(picture.PanZ(), 2);
    EXPECT_DOUBLE_EQ(picture.PanAcrossMinus(), 10);
    EXPECT_DOUBLE_EQ(picture.PanY(), -1);
    EXPECT_TRUE(picture.DrawsProfile());

    picture.Fit(Parts({0}, {0}, {0}));
    EXPECT_FALSE(picture.DrawsProfile()) << "an empty part draws nothing";
    // A total length of 0 gives nothing to scale by, so the zoom is a plain 1.
    EXPECT_FLOAT_EQ(picture.Zoom(), 1);
}

// The profile drawn off screen: at 1 pixel a millimetre the fit makes 19.05
// pixels a millimetre, the hole's axis up the picture with its top 0.5 mm
// below the top edge, and its radius across, about the picture's centre.
TEST(CCompositeHoleShapeImageCtrl, DrawsTheConesOfThePartsWhereTheyStand)
{
    SDrillingDialogs f;
    EvaPlan evaluator(f.database, f.Create(kTypeDrillingDataPlan), EvaPlan::SInteractive{});
    CCompositeHoleShapeImageCtrl picture(evaluator, 1);
    constexpr int kWidth = 200, kHeight = 400;
    picture.SetClientArea(kWidth, kHeight, 1, 1);
    // 10 mm from diameter 10 to 8, then 10 mm from 6 to 4.
    picture.Fit(Parts({10, 10}, {10, 6}, {8, 4}));
    std::string error;
    ASSERT_TRUE(picture.Draw(&error)) << error;
    const CMemoryBitmap* bitmap = picture.Picture();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->BitmapWidth(), kWidth);
    ASSERT_EQ(bitmap->BitmapHeight(), kHeight);
    const double pixelsPerMm = picture.Zoom();
    // Whether the picture is white at model height z (0 the hole's bottom)
    // and distance across from the axis.
    const auto white = [&](double z, double across) {
        const int column = static_cast<int>(std::lround(kWidth / 2.0 + across * pixelsPerMm));
        // Row 0 is the bottom of the picture. Height 10, the middle of the 20 mm hole, falls on
        // row 200, and the top at 20 falls near row 390.5, about 9.5 pixels below the edge.
        const int row = static_cast<int>(std::lround(kHeight / 2.0 + (z - 10) * pixelsPerMm));
        // Four bytes to a pixel, with rows packed without padding; only the first three bytes are
        // compared.
        const unsigned char* p = bitmap->Bits() + 4 * (static_cast<std::size_t>(row) * kWidth +
                                                       static_cast<std::size_t>(column));
        return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
    };
    // Heights count from the bottom, so the upper part is z from 10 to 20 with its radius going
    // from 4 to 5, and the lower part goes from 2 to 3. At 10 the radius jumps from 3 to 4.
    const auto radius = [](double z) { return z >= 10 ? 4 + (z - 10) / 10 : 2 + z / 10; };
    // Widening kOutside would leave the picture: at z 19.5 the radius is 4.95, and 5.2 mm across
    // is already column 199 of 0 to 199.
    constexpr double kInside = 0.25, kOutside = 0.25;  // mm, about 5 pixels
    // The heights keep clear of the step at 10 and of both ends, where a rounded row could fall on
    // the wrong side of an edge.
    for (const double z : {0.5, 3.0, 7.0, 9.5, 10.5, 13.0, 17.0, 19.5}) {
        for (const double side : {-1.0, 1.0}) {
            SCOPED_TRACE(testing::Message() << "z " << z << " side " << side);
            EXPECT_FALSE(white(z, side * (radius(z) - kInside)));
            EXPECT_TRUE(white(z, side * (radius(z) + kOutside)));
        }
    }
    EXPECT_TRUE(white(20.25, 0)) << "above the hole's top";
    EXPECT_TRUE(white(-0.25, 0)) << "below its bottom";

    // An empty part draws the empty picture; without the off-screen library
    // there is no picture.
    picture.Fit(Parts({0}, {0}, {0}));
    ASSERT_TRUE(picture.Draw());
    // The step of 97 shares no factor with the width of 200, so the samples wander over the
    // columns instead of staying in a few.
    for (int i = 0; i < kWidth * kHeight; i += 97)
        ASSERT_EQ(std::memcmp(picture.Picture()->Bits() + 4 * i, "\xFF\xFF\xFF", 3), 0) << i;
    picture.SetOffscreenSource([]() -> const SOffscreenEntries* { return nullptr; });
    EXPECT_FALSE(picture.Draw(&error));
    EXPECT_FALSE(error.empty());
    // The picture drawn just before must not survive a failed draw.
    EXPECT_EQ(picture.Picture(), nullptr);
}

TEST(CDrillingCycleDlg, TheCyclePageListsThePartsOfTheHoles)
{
    SDrillingDialogs f;
    // The first length has more decimals than a shape keeps; it comes back below as 1.235,
    // compared exactly, which a trip through single precision would break.
    const CEntityKey holes = f.HolesPlan(Parts({1.2345678, 10, 2}, {10, 6, 6}, {10, 6, 5}));
    const CEntityKey plan = f.CyclePlan(f.DataPlan(holes), 0);
    CDrillingCycleDlg dialog(f.database, plan);
    dialog.OnInitDialog();
    CDrillingCycleGeneralPage& page = dialog.GeneralPage();
    EXPECT_EQ(page.GetCaption(), "Cycle");
    EXPECT_EQ(page.PartCount(), 3);
    EXPECT_EQ(page.StartPartItems(), (std::vector<CString>{"1", "2", "3"}));
    // The end list has a blank entry in front of the part numbers, which the start list lacks.
    EXPECT_EQ(page.EndPartItems(), (std::vector<CString>{" ", "1", "2", "3"}));
    EXPECT_EQ(dialog.FindParameterText(kParamNumberParts), "3");
    EXPECT_EQ(dialog.GetEvaluator().GetIntParameter(kParamNumberParts), 3);
    EXPECT_EQ(page.List().Parts().lengths[0], 1.235) << "as the shape holds it, no float";
    EXPECT_EQ(page.List().Rows()[2][2], "5");

    // A plan whose drilling data has no shape shows one empty part.
    const CEntityKey bare = f.CyclePlan(f.DataPlan(kNoEntity), 0);
    CDrillingCycleDlg shapeless(f.database, bare);
    shapeless.OnInitDialog();
    // The chain is complete down to the drilling data plan, and only the shape at its end is
    // absent, so the page falls back to a single empty part.
    EXPECT_EQ(shapeless.ShapeKey(), kNoEntity);
    EXPECT_EQ(shapeless.GeneralPage().PartCount(), 1);
    EXPECT_EQ(shapeless.GeneralPage().List().Rows().size(), 1u);
    EXPECT_EQ(shapeless.GeneralPage().EndPartItems(), (std::vector<CString>{" ", "1"}));
}

TEST(CDrillingCycleDlg, ToolKindAndTechnologyTitleFollowTheCycleType)
{
    struct SCase
    {
        std::int32_t type;
        std::int32_t toolKind;
        const char* title;
    };
    // Types 0 and 9 share the drill's tool kind and page title, while type 8 has a tool kind but
    // an empty title.
    const SCase cases[] = {
        {0, 2, "Tool::Drill::Advanced"},
        {3, 3, "Tool::Reamer::Advanced"},
        {4, 4, "Tool::Tap::Advanced"},
        {7, 5, "Tool::Bore::Advanced"},
        {8, 6, ""},
        {9, 2, "Tool::Drill::Advanced"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets its own database, declared before the dialog so that the dialog is
        // destroyed first.
        SDrillingDialogs f;
        const auto dialog =
            CPlanDlgFactory::Instance()->Create(&f.database, f.CyclePlan(kNoEntity, c.type));
        // The factory picks the dialog class from the plan's type, so the cast also checks that a
        // cycle plan leads to this dialog.
        auto* cycle = dynamic_cast<CDrillingCycleDlg*>(dialog.get());
        ASSERT_NE(cycle, nullptr);
        EXPECT_EQ(cycle->GetFlags(), kMachiningDlgPasses);
        EXPECT_EQ(cycle->GetToolKind(), c.toolKind);
        EXPECT_EQ(cycle->TechnologyPageTitle(), c.title);
    }
}

TEST(CDrillingCycleDlg, FineSettingsAreCreationDefaultsTheUserMayChange)
{
    SDrillingDialogs f;
    CDrillingCycleDlg dialog(f.database, f.CyclePlan(kNoEntity, 0));
    // The dialog supplies this value when it is constructed, before OnInitDialog or DoModal has
    // run.
    EXPECT_EQ(dialog.FindParameterText(MachParam::OverThickness), "0.001");
    dialog.SetParameterValue(MachParam::OverThickness, "0.02");
    EXPECT_EQ(dialog.DoModal(), 1);
    // Running the dialog must not write the creation defaults again, or the user's 0.02 would turn
    // back into 0.001.
    EXPECT_EQ(dialog.FindParameterText(MachParam::OverThickness), "0.02");
    EXPECT_EQ(dialog.FindParameterText(MachParam::DefragmentThickness), "0.1");
    EXPECT_EQ(dialog.FindParameterText(MachParam::MachWeaveResolution), "0.1");
}

TEST(CDrillingDataDlg, ConfirmingMakesTheShapeAndItsPlan)
{
    SDrillingDialogs f;
    const CEntityKey holes = f.HolesPlan(Parts({1, 19}, {10, 6}, {10, 6}));
    const CEntityKey plan = f.DataPlan(holes);
    CDrillingDataDlg dialog(f.database, plan);
    dialog.OnInitDialog();
    CDrillingDataGeneralPage& page = dialog.GeneralPage();
    EXPECT_EQ(page.GetCaption(), "Drilling Data");
    EXPECT_EQ(page.RememberedHoleShape(), holes);
    EXPECT_EQ(page.List().Parts().lengths, (std::vector<double>{1, 19}));

    // Cancelled: nothing is made, nothing is bound.
    page.List().Parts() = Parts({4.5}, {3}, {3});
    const std::size_t shapes = f.ShapeCount();
    // 2 closes the sheet as cancelled and 1 as confirmed, the same numbers DoModal returns.
    dialog.OnSheetClosed(2);
    EXPECT_EQ(f.ShapeCount(), shapes);
    CEntityKey bound = kNoEntity;
    dialog.GetEvaluator().TryGetEntityKeyParameter(kParamDrillingHoleShape, bound);
    EXPECT_EQ(bound, holes);

    // Confirmed: the new profile's shape, in a composite holes plan of its own.
    dialog.OnSheetClosed(1);
    // Exactly one shape is added, for the edited profile, and the dialog's parameter moves on to
    // another composite holes plan.
    EXPECT_EQ(f.ShapeCount(), shapes + 1);
    dialog.GetEvaluator().TryGetEntityKeyParameter(kParamDrillingHoleShape, bound);
    ASSERT_NE(bound, holes);
    const CEntityKey shape = FirstHoleShapeOfPlan(f.database, bound);
    CEntityHolderR<CCompositeHoleShape> made(&f.database, shape);
    EXPECT_EQ(made->lengths, (std::vector<double>{4.5}));

    // The profile of a plan a drilling data plan names reuses that plan.
    CDrillingDataDlg second(f.database, f.DataPlan(kNoEntity));
    second.OnInitDialog();
    // These are the numbers the first holes plan was built with, so confirming must find that plan
    // by its profile and bind it again.
    second.GeneralPage().List().Parts() = Parts({1, 19}, {10, 6}, {10, 6});
    EXPECT_EQ(second.DoModal(), 1);
    second.GetEvaluator().TryGetEntityKeyParameter(kParamDrillingHoleShape, bound);
    EXPECT_EQ(bound, holes);

    // Parts that are no shape keep the sheet open.
    CRecordingUserInterface user;
    CDrillingDataDlg invalid(f.database, f.DataPlan(kNoEntity));
    invalid.OnInitDialog();
    invalid.GeneralPage().List().Parts() = Parts({5, 0}, {6, 6}, {6, 6});
    // The zero length below the top part fails validation, so confirming shows one box and the run
    // ends as cancelled, not with 1.
    EXPECT_EQ(invalid.DoModal(), 2);
    EXPECT_EQ(user.boxes.size(), 1u);
}

TEST(CDrillingDataDlg, AChosenPointsFileBecomesAMacroLiteral)
{
    SDrillingDialogs f;
    // A quote, a backslash and a line break each need escaping inside a macro string, so a literal
    // made by just adding quotes would not compile back to this path.
    const CString path = "/tmp/a \"quoted\" \\ name\nnext.txt";
    // The chooser has to be installed before BrowsePointsFile asks for a file.
    COneFileChooser chooser(path);
    CDrillingDataDlg dialog(f.database, f.DataPlan(kNoEntity));
    dialog.OnInitDialog();
    ASSERT_TRUE(dialog.GeneralPage().BrowsePointsFile(dialog));
    EXPECT_TRUE(chooser.seen.open);
    const CString literal = dialog.FindParameterText(kParamDrillingFilename);
    // The parameter holds the quoted source text of the literal, while the evaluator returns the
    // value it compiles to.
    EXPECT_EQ(literal.front(), '"');
    EXPECT_EQ(literal.find('\n'), CString::npos) << literal;
    EXPECT_EQ(dialog.GetEvaluator().GetStringParameter(kParamDrillingFilename), path)
        << "the literal compiles back to the path";
}

namespace {
// A page refresh shows the shape the plan names now: the data page when the
// plan has come to name another composite holes plan, the cycle page when
// its dialog asks for the shape to be looked up again.
TEST(CDrillingDataDlg, ARefreshedPageShowsTheShapeThePlanNamesNow)
{
    SDrillingDialogs f;
    const CEntityKey first = f.HolesPlan(Parts({1, 19}, {10, 6}, {10, 6}));
    const CEntityKey second = f.HolesPlan(Parts({2, 3, 4}, {8, 6, 4}, {8, 6, 4}));
    const CEntityKey plan = f.DataPlan(first);
    CDrillingDataDlg dialog(f.database, plan);
    dialog.OnInitDialog();
    CDrillingDataGeneralPage& page = dialog.GeneralPage();
    ASSERT_EQ(page.List().Parts().lengths, (std::vector<double>{1, 19}));

    // The input now names a different plan, so a plain refresh is enough: the page can compare the
    // new key with the one it remembered.
    ASSERT_TRUE(dialog.SetInputEntity(kParamDrillingHoleShape, second));
    dialog.RefreshActivePage();
    EXPECT_EQ(page.RememberedHoleShape(), second);
    EXPECT_EQ(page.List().Parts().lengths, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(page.List().Rows().size(), 3u);
}

TEST(CDrillingCycleDlg, ARefreshRequestedLoadsTheShapeAgain)
{
    SDrillingDialogs f;
    const CEntityKey holes = f.HolesPlan(Parts({1, 19}, {10, 6}, {10, 6}));
    CDrillingCycleDlg dialog(f.database, f.CyclePlan(f.DataPlan(holes), 0));
    dialog.OnInitDialog();
    CDrillingCycleGeneralPage& page = dialog.GeneralPage();
    ASSERT_EQ(page.PartCount(), 2);

    // The composite holes plan comes to hold another shape.
    {
        // The collection is edited in place, so the keys of the plans along the chain stay the
        // same although the shape at the end differs.
        CEntityHolderR<CPlanBase> read(&f.database, holes);
        CTypedDtbObjectPtrW<CEntityCollection> shapes;
        shapes.Attach(&f.database, read->FindOutputKey(kParamCompositeHoleShape));
        // Cleared first, so that the new shape is the only one the plan holds.
        shapes->Clear();
        shapes->AddKey(
            f.database.FindCompositeHoleShape(HoleShapeKey({2, 3, 4}, {8, 6, 4}, {8, 6, 4})));
    }
    dialog.RefreshActivePage();
    EXPECT_EQ(page.PartCount(), 2) << "no refresh asked for: the shape stays";
    // The request is used up by the next refresh, which loads the shape again and resets the flag;
    // a later reload needs a new request.
    dialog.RequestRefresh();
    dialog.RefreshActivePage();
    EXPECT_FALSE(dialog.RefreshRequested());
    EXPECT_EQ(page.PartCount(), 3);
    EXPECT_EQ(page.List().Parts().lengths, (std::vector<double>{2, 3, 4}));
    // The part count is written back to the plan's parameter as well, so it follows the new shape
    // along with the page.
    EXPECT_EQ(dialog.FindParameterText(kParamNumberParts), "3");
}
}  // namespace
