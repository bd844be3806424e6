/*
 * Checks how drilling points get from a text file, or from holes already listed, into the items of
 * a drilling data plan's output collection. The first tests call the line parser and the file
 * reader directly. The others create plans in the fixture's database, set parameter texts, create
 * outputs, bind inputs, run the queue and read the output back. That order matters, since a run
 * reads the texts and inputs as they stand when it starts. The last tests cover the archive format
 * of the plans and compare a large file with a separately written form of the duplicate rule.
 */
#include "plans/Drilling/DrillingDataPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "Machining/Drilling/DrillingPointsFile.h"
#include "plans/Drilling/EvaDrillingDataPlan.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "plans/Framework/PlanQueueFixture.h"

namespace {
// Binary mode keeps the line ends as the caller spells them, so CRLF and LF cases reach the reader
// unchanged on every platform. An existing file is replaced, and the stream is closed on return,
// before anything reads the path.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Helpers that build plans in the fixture's database and read results back. Each helper attaches
// its holders locally, so they are released on return and the next helper or run can take the same
// plan.
class DrillingDataPlanTest : public CPlanQueueFixture
{
protected:
    // A drilling data plan with its output, the parameters given as texts.
    CEntityKey DrillingPlan(const std::vector<std::pair<std::int32_t, std::string>>& texts = {})
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDrillingDataPlan, key));
        {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            // The texts are expressions, not plain values: a number or truth value stands bare,
            // while a string needs its own quotes inside the text. The id has to be a parameter of
            // the plan, as the result is dereferenced at once.
            for (const auto& [id, text] : texts)
                plan->FindParameter(id)->defaultText = text;
        }
        // Called after the block above has closed, because it attaches the same plan for writing
        // again.
        CreateOutputs(key);
        return key;
    }

    // As a dialog does: with an evaluator over a plan of its own, since the
    // evaluator holds its plan for reading.
    void CreateOutputs(CEntityKey key)
    {
        CEntityKey scratch = kNoEntity;
        // A fatal assertion returns only from this helper, so the calling test goes on after it;
        // it also requires the function to return void.
        ASSERT_TRUE(Database().CreateEntity(kTypeDrillingDataTopFolderPlan, scratch));
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(Database(), scratch);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        EXPECT_TRUE(plan->CreateOutputs(*evaluator));
    }

    // The path is wrapped in quotes because the parameter text is evaluated as a string
    // expression.
    CEntityKey FilePlan(const std::string& path)
    {
        return DrillingPlan({{kParamDrillingLoadFromTextFile, "true"},
                             {kParamDrillingFilename, "\"" + path + "\""}});
    }

    // Sets the key on the input records with this parameter id. An id the plan does not have
    // changes nothing and reports nothing, so a mistyped id shows up only in the later results.
    void BindInput(CEntityKey plan, std::int32_t id, CEntityKey key)
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), plan);
        for (CPlanIORecord& input : held->Inputs())
            if (input.parameterId == static_cast<std::uint32_t>(id))
                input.key = key;
    }

    // A Composite Holes plan holding one shape of the depth and diameter.
    CEntityKey HolesPlan(double depth, double diameter, CEntityKey& shape)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeCompositeHoleShapePlan, key));
        CreateOutputs(key);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        // The shape is looked up by its dimensions, one depth and the same diameter given twice,
        // and handed back through the reference so that a test can compare it with the key in the
        // items.
        shape = Database().FindCompositeHoleShape(HoleShapeKey({depth}, {diameter}, {diameter}));
        CTypedDtbObjectPtrW<CEntityCollection> shapes;
        shapes.Attach(&Database(), plan->FindOutputKey(kParamCompositeHoleShape));
        EntityList one(false);
        one.Add(shape);
        // The shape goes straight into the output collection; the holes plan itself is not run
        // here.
        shapes->AddKeys(one);
        return key;
    }

    // Runs the queue until RunAll returns and gives the state the plan ended in. A failed plan is
    // reported by that state, with its message among the lines of the error log.
    std::int32_t Run(CEntityKey plan)
    {
        Queue().SubmitPlan(plan);
        RunAll();
        return StateOf(plan);
    }

    // Values copied out of a CDrillingData record, so they stay usable after the holders are gone.
    // Items fills it by position, so the order of the fields must match the braces there.
    struct SItem
    {
        Cxyz<double> position, axis;
        bool through;
        CEntityKey shape;
    };
    // Reads the flag on the output collection, which is separate from the plan state that Run
    // returns.
    bool IsCompleted(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> held(&Database(), plan);
        CEntityHolderR<CDrillingDataCollection> output(&Database(),
                                                       held->FindOutputKey(kParamDrillingData));
        return output->completed;
    }

    // Gives the items in the order the collection lists its members; several tests compare by
    // index and depend on that.
    std::vector<SItem> Items(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> held(&Database(), plan);
        CEntityHolderR<CEntityCollection> output(&Database(),
                                                 held->FindOutputKey(kParamDrillingData));
        std::vector<SItem> items;
        for (const CEntityKey member : output->GetMembers().Elements()) {
            CEntityHolderR<CDrillingData> item(&Database(), member);
            items.push_back({item->position, item->axis, item->throughHole, item->shapeKey});
        }
        return items;
    }

    // A test fixture is constructed anew for each test, so equal file names in different tests do
    // not meet.
    CScratchFolder folder;
};
}  // namespace

TEST(ParseDrillingPointLine, ReadsThreeNumbers)
{
    struct Case
    {
        const char* name;
        const char* line;
        // Tells an empty line from a malformed one, as neither yields a point: "" is blank, "1 2"
        // is not.
        bool blank;
        std::optional<Cxyz<double>> point;
    };
    // The limits are those of a double: 1e39 is above the largest float, about 3.4e38, yet is
    // kept, while 1e309 is above the largest double, about 1.8e308, and is refused. Extra text
    // after the third number is accepted only if it is a number too, so "1 2 3 4" passes and "1 2
    // 3 holes" does not.
    const Case cases[] = {
        {"three numbers", "1 2.5 -3", false, Cxyz<double>{1, 2.5, -3}},
        {"tabs, plus sign and CR", "\t+1\t2e1  -0.5\r", false, Cxyz<double>{1, 20, -0.5}},
        {"four numbers: the first three", "1 2 3 4", false, Cxyz<double>{1, 2, 3}},
        {"ten digits are kept", "1.234567891 0 0", false, Cxyz<double>{1.234567891, 0, 0}},
        {"empty line", "", true, std::nullopt},
        {"blanks only", "  \t\r", true, std::nullopt},
        {"two numbers", "1 2", false, std::nullopt},
        {"a word", "x 1 2 3", false, std::nullopt},
        {"trailing word", "1 2 3 holes", false, std::nullopt},
        {"commas", "1,2,3", false, std::nullopt},
        {"not finite", "1 nan 3", false, std::nullopt},
        {"beyond a float", "1 2 1e39", false, Cxyz<double>{1, 2, 1e39}},
        {"beyond a double", "1 2 1e309", false, std::nullopt},
        {"double sign", "+-1 2 3", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SDrillingPointLine parsed = ParseDrillingPointLine(c.line);
        EXPECT_EQ(parsed.blank, c.blank);
        // Fatal, because the comparison below dereferences the parsed point whenever the case
        // expects one.
        ASSERT_EQ(parsed.point.has_value(), c.point.has_value());
        if (c.point) {
            EXPECT_EQ(*parsed.point, *c.point);
        }
    }
}

TEST(ReadDrillingPointsFile, FilesOfPointsAndTheirFaults)
{
    CScratchFolder folder;
    struct Case
    {
        const char* name;
        const char* file;
        const char* text;  // null: the file is not written
        // The number of points in the list after the call, also after a failure. The malformed
        // case expects 0 although its first two lines are good, so a failing read hands over no
        // partial list.
        std::size_t points;
        std::string failure;
    };
    // These paths are built ahead of the table because the expected messages quote the full path.
    const std::string bad = folder / "bad.txt";
    const std::string missing = folder / "missing.txt";
    // The good file starts with a UTF-8 byte order mark, has CRLF ends, a blank line and no line
    // end after its last point, and still gives three points. In the folder case the empty name
    // makes the path end in a slash, which the message repeats.
    const Case cases[] = {
        {"good", "good.txt",
         "\xEF\xBB\xBF"
         "0 0 0\r\n10 0 -5\r\n\r\n1.5 2.5 3.5",
         3, "<no exception>"},
        {"duplicates are all read", "twice.txt", "1 1 1\n1 1 1\n", 2, "<no exception>"},
        {"empty", "empty.txt", "", 0, "<no exception>"},
        {"malformed third line", "bad.txt", "1 2 3\n4 5 6\n7 8\n", 0,
         "Line 3 of the drilling points file \"" + bad + "\" is not three numbers: 7 8"},
        {"missing", "missing.txt", nullptr, 0,
         "The drilling points file \"" + missing + "\" cannot be opened."},
        {"a folder", "", nullptr, 0,
         "The drilling points file \"" + folder.Path() + "/\" cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.file;
        if (c.text)
            WriteFile(path, c.text);
        DrillingPointList points;
        // FailureText runs the call and gives the message of what it throws, or "<no exception>"
        // when nothing is thrown, so one comparison covers both outcomes.
        EXPECT_EQ(FailureText([&] { ReadDrillingPointsFile(path, points); }), c.failure);
        EXPECT_EQ(points.size(), c.points);
    }

    DrillingPointList points;
    ReadDrillingPointsFile(folder / "good.txt", points);
    ASSERT_EQ(points.size(), 3u);
    // The second point comes from the line before the blank one and shows that the carriage return
    // does not spoil the last number.
    EXPECT_EQ(points[1], (Cxyz<double>{10, 0, -5}));

    // A binary file is quoted readably, cut short.
    const std::string binary = folder / "binary.txt";
    WriteFile(binary, std::string("\x01\x02 ") + std::string(100, 'z') + "\n");
    const std::string text = FailureText([&] { ReadDrillingPointsFile(binary, points); });
    // Each control character is shown as a question mark, and the quote stops after 60 characters:
    // two marks, a space and 57 of the 100 letters, followed by three dots.
    EXPECT_EQ(text, "Line 1 of the drilling points file \"" + binary +
                        "\" is not three numbers: ?? " + std::string(57, 'z') + "...");
}

// Follows one plan through a first run, its label, a changed file and a repeated run.
TEST_F(DrillingDataPlanTest, TextFilePointsBecomeOneItemEachWithTheShapeAndAxis)
{
    CEntityKey shape = kNoEntity;
    const CEntityKey holes = HolesPlan(12, 6.5, shape);
    const std::string path = folder / "points.txt";
    // The second line lies within 1e-6 of the first, the fourth 2e-6 away.
    WriteFile(path, "1 2 3\n1.000000001 2 3\n\n1 2 3.000002\n-4 5 0\n1 2 3\n");
    const CEntityKey plan = FilePlan(path);
    BindInput(plan, kParamDrillingHoleShape, holes);
    {
        // The block releases the write holder before the plan is run.
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), plan);
        held->FindParameter(kParamDisplayARotation)->defaultText = "90";
    }
    ASSERT_EQ(Run(plan), kPlanCompleted) << ::testing::PrintToString(Lines(kLogError));

    const std::vector<SItem> items = Items(plan);
    // Six lines hold five points. The second is 1e-9 from the first and the last repeats it, which
    // leaves three, in file order. The last line also shows that a point is compared with the
    // items made earlier, not just with the one before it.
    ASSERT_EQ(items.size(), 3u);
    const Cxyz<double> expected[] = {{1, 2, 3}, {1, 2, 3.000002}, {-4, 5, 0}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].position, expected[i]);
        // A turn of 90 degrees about X takes the tool axis from Z to -Y.
        EXPECT_NEAR(items[i].axis.x, 0, 1e-12);
        EXPECT_NEAR(items[i].axis.y, -1, 1e-12);
        EXPECT_NEAR(items[i].axis.z, 0, 1e-12);
        // The parameter is true on a fresh plan, so false here cannot be its value passed on.
        EXPECT_FALSE(items[i].through) << "whatever DrillingThroughHole says";
        EXPECT_EQ(items[i].shape, shape);
    }

    // The label reads the shape's diameter and depth through the built-ins.
    {
        // The evaluator holds the plan for reading, so it has to be gone before the next run; the
        // block sees to that.
        EvaDrillingDataPlan evaluator(Database(), plan, EvaPlan::SInteractive{});
        const CString label = evaluator.GetStringParameter(kParamDefaultEntityLabel);
        EXPECT_NE(label.find(" dia = 6.5, dep = 12"), std::string::npos) << label;
    }

    EXPECT_TRUE(IsCompleted(plan));

    // A run again gives what the sources hold now, whatever the last run made.
    WriteFile(path, "-4 5 0\n7 7 7\n");
    ASSERT_EQ(Run(plan), kPlanCompleted);
    // The point 1 2 3 is no longer in the file and its item is gone too: with a source switched
    // on, the run rebuilds the list instead of adding to it.
    ASSERT_EQ(Items(plan).size(), 2u);
    EXPECT_EQ(Items(plan)[0].position, (Cxyz<double>{-4, 5, 0}));
    EXPECT_EQ(Items(plan)[1].position, (Cxyz<double>{7, 7, 7}));
    ASSERT_EQ(Run(plan), kPlanCompleted);
    EXPECT_EQ(Items(plan).size(), 2u) << "and again the same";
}

// Having no source is not a failure: the run completes, and the completed flag turns from false to
// true although no item was made.
TEST_F(DrillingDataPlanTest, WithoutSourcesTheOutputStaysEmptyAndHolesHaveNoShape)
{
    const CEntityKey empty = DrillingPlan();
    EXPECT_FALSE(IsCompleted(empty));
    EXPECT_EQ(Run(empty), kPlanCompleted);
    EXPECT_TRUE(Items(empty).empty());
    EXPECT_TRUE(IsCompleted(empty));

    const std::string path = folder / "one.txt";
    WriteFile(path, "5 5 5\n");
    const CEntityKey plan = FilePlan(path);
    ASSERT_EQ(Run(plan), kPlanCompleted);
    const std::vector<SItem> items = Items(plan);
    ASSERT_EQ(items.size(), 1u);
    // With no hole shape bound the item carries kNoEntity, and with the rotations at their
    // defaults the axis stays along +Z.
    EXPECT_EQ(items[0].shape, kNoEntity);
    EXPECT_EQ(items[0].axis, (Cxyz<double>{0, 0, 1}));
}

// The counterpart of the rebuild from a text file: with no source switched on or bound, holes put
// into the output by other means must survive a run.
TEST_F(DrillingDataPlanTest, ARunWithoutSourcesKeepsTheHolesListedForThePlan)
{
    const CEntityKey plan = DrillingPlan();
    CEntityKey hole = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(kTypeDrillingData, hole));
    {
        CEntityHolderW<CDrillingData> item;
        item.Attach(&Database(), hole);
        // The values are ones a run could not supply by itself here, so finding them afterwards
        // shows that the same hole was kept.
        item->SetPosition({1, 2, 3}, {0, 0, 1}, true);
    }
    Database().GetEntityStore().CommitEntity(hole);
    {
        CEntityHolderR<CPlanBase> held(&Database(), plan);
        CTypedDtbObjectPtrW<CEntityCollection> output;
        output.Attach(&Database(), held->FindOutputKey(kParamDrillingData));
        output->AddKey(hole);
    }
    // The second round starts from an output that a run has already processed, and must neither
    // drop the hole nor list it twice.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Run(plan), kPlanCompleted);
        const std::vector<SItem> items = Items(plan);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].position, (Cxyz<double>{1, 2, 3}));
        EXPECT_TRUE(items[0].through);
    }
}

TEST_F(DrillingDataPlanTest, FailuresFailThePlanWithTheirMessage)
{
    const std::string bad = folder / "bad.txt";
    WriteFile(bad, "1 2 3\nthree four five\n");
    CEntityKey notAPlan = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(kTypeDrillingData, notAPlan));
    Database().GetEntityStore().CommitEntity(notAPlan);
    CEntityKey detectHoles = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(5226, detectHoles));
    Database().GetEntityStore().CommitEntity(detectHoles);

    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, std::string>> texts;
        // Zero means that the case binds no input, and the key is then ignored.
        std::int32_t input;
        CEntityKey key;
        std::string message;
    };
    // Two of the messages differ by a single word. Without "the" they come from the cases where a
    // plan lacks its output or its geometry, with "the" from inputs of the wrong type. A search
    // for one does not match the other, so the wording must be kept exactly.
    const Case cases[] = {
        {"malformed line",
         {{kParamDrillingLoadFromTextFile, "true"}, {kParamDrillingFilename, "\"" + bad + "\""}},
         0,
         kNoEntity,
         "Line 2 of the drilling points file \"" + bad +
             "\" is not three numbers: three four five"},
        {"switched on without a file name",
         {{kParamDrillingLoadFromTextFile, "true"}},
         0,
         kNoEntity,
         "The drilling points file \"\" cannot be opened."},
        {"a detect holes plan without its output",
         {},
         kParamDetectHolesPlan,
         detectHoles,
         "Record is not of expected type."},
        {"a detect holes input that is no such plan",
         {},
         kParamDetectHolesPlan,
         notAPlan,
         "Record is not of the expected type."},
        {"a hole shape input that is no plan",
         {},
         kParamDrillingHoleShape,
         notAPlan,
         "Record is not of the expected type."},
        {"geometry points without geometry",
         {{kParamDrillingLoadPointData, "true"}},
         0,
         kNoEntity,
         "Record is not of expected type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = DrillingPlan(c.texts);
        if (c.input != 0)
            BindInput(plan, c.input, c.key);
        // The error log grows over the cases, so only lines added after this count belong to the
        // current run. Without it a message from an earlier case could satisfy a later one.
        const std::size_t before = Lines(kLogError).size();
        EXPECT_EQ(Run(plan), kPlanFailed);
        const std::vector<std::string> errors = Lines(kLogError);
        std::string all;
        for (std::size_t i = before; i < errors.size(); ++i)
            all += errors[i] + "\n";
        // Searches within the joined lines, so anything else the log adds around the message does
        // not matter.
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
        // In the malformed case the first line is a good point, yet no item is left behind: a
        // failed plan shows neither part of its result nor the completed flag.
        EXPECT_TRUE(Items(plan).empty());
        EXPECT_FALSE(IsCompleted(plan));
    }
}

TEST_F(DrillingDataPlanTest, FreshPlanDefaultsAndEnabling)
{
    const CEntityKey plan = DrillingPlan();
    EvaDrillingDataPlan evaluator(Database(), plan, EvaPlan::SInteractive{});
    EXPECT_EQ(evaluator.GetToolAxis(), (Cxyz<double>{0, 0, 1}));
    // Started at -1 so that a call which succeeds without writing the value cannot pass for the
    // expected 0. The flag below starts at true for the same reason.
    double depth = -1, diameter = -1;
    ASSERT_TRUE(evaluator.TryGetRealParameter(kParamDrillingDepth, depth));
    ASSERT_TRUE(evaluator.TryGetRealParameter(kParamDrillingDiameter, diameter));
    EXPECT_EQ(depth, 0.0);
    EXPECT_EQ(diameter, 0.0);
    EXPECT_FALSE(evaluator.GetBoolParameter(kParamDrillingLoadFromTextFile));
    EXPECT_TRUE(evaluator.GetBoolParameter(kParamDrillingThroughHole));
    bool enabled = true;
    // The enabling function is named after the parameter with "_Enabled" added. It gives false
    // here because loading from a text file is off by default.
    ASSERT_TRUE(evaluator.EvaluateBoolFunction("DrillingFilename_Enabled", enabled));
    EXPECT_FALSE(enabled);

    CEntityHolderR<CPlanBase> held(&Database(), plan);
    std::vector<std::uint32_t> inputs;
    for (const CPlanIORecord& input : held->Inputs())
        inputs.push_back(input.parameterId);
    // Compares the order as well as the set of inputs.
    EXPECT_EQ(inputs, (std::vector<std::uint32_t>{kParamSurfaces, kParamDrillingHoleShape,
                                                  kParamDetectHolesPlan}));
    ASSERT_EQ(held->Outputs().size(), 1u);
    EXPECT_EQ(Database().GetEntityStore().GetEntityType(held->Outputs()[0].key),
              kTypeDrillingDataCollection);
    EXPECT_EQ(held->FindParameter(kParamDisplayARotation)->enabledText,
              "(PreferredRotationModel() != \"BC\") && (PreferredRotationModel() != \"CB\")");
}

TEST_F(DrillingDataPlanTest, TopFolderPlanCompletesWithoutOutput)
{
    CEntityKey folderPlan = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(kTypeDrillingDataTopFolderPlan, folderPlan));
    // The drilling plan bound here has not been run, and the folder plan completes all the same.
    BindInput(folderPlan, kParamDrillingPlansIn, DrillingPlan());
    EXPECT_EQ(Run(folderPlan), kPlanCompleted);
    CEntityHolderR<CPlanBase> held(&Database(), folderPlan);
    EXPECT_TRUE(held->Outputs().empty());
}

TEST_F(DrillingDataPlanTest, DisplayedRotationsAreDisabledUnderModelsWithoutTheirAxis)
{
    struct Case
    {
        const char* model;
        bool a, b, c;
    };
    // A model names two axes, and the rotation about the third is disabled: "BC" turns off A, "CA"
    // turns off B. The comparison is case-sensitive, so "bc" disables nothing, just like an empty
    // model.
    const Case cases[] = {
        {"BC", false, true, true}, {"CB", false, true, true}, {"AC", true, false, true},
        {"CA", true, false, true}, {"AB", true, true, false}, {"BA", true, true, false},
        {"", true, true, true},    {"bc", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The text file switch is set as well, so that the file name's enabling is seen as true
        // here, whatever the model.
        const CEntityKey plan =
            DrillingPlan({{kParamPreferredRotationModel, std::string("\"") + c.model + "\""},
                          {kParamDrillingLoadFromTextFile, "true"}});
        EvaDrillingDataPlan evaluator(Database(), plan, EvaPlan::SInteractive{});
        bool a = false, b = false, cEnabled = false, file = false;
        ASSERT_TRUE(evaluator.EvaluateBoolFunction("DisplayARotation_Enabled", a));
        ASSERT_TRUE(evaluator.EvaluateBoolFunction("DisplayBRotation_Enabled", b));
        ASSERT_TRUE(evaluator.EvaluateBoolFunction("DisplayCRotation_Enabled", cEnabled));
        ASSERT_TRUE(evaluator.EvaluateBoolFunction("DrillingFilename_Enabled", file));
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(cEnabled, c.c);
        EXPECT_TRUE(file);
    }
}

TEST_F(DrillingDataPlanTest, ToolRotationsFollowTheDisplayedOnes)
{
    const CEntityKey fresh = DrillingPlan();
    {
        EvaDrillingDataPlan evaluator(Database(), fresh, EvaPlan::SInteractive{});
        // The tool rotations are left at their default texts, which take their value from the
        // displayed rotations; these are 0 on a fresh plan.
        for (const std::int32_t id : {kParamDrillingToolARotation, kParamDrillingToolBRotation,
                                      kParamDrillingToolCRotation})
            EXPECT_EQ(evaluator.GetRealParameter(id), 0.0) << id;
        // Without a hole shape the label has no diameter and depth.
        EXPECT_EQ(evaluator.GetStringParameter(kParamDefaultEntityLabel).find(" dia = "),
                  std::string::npos);
    }
    // Only the displayed rotation is set, so the 90 read from the tool rotation below must come
    // through its default text.
    const CEntityKey turned = DrillingPlan({{kParamDisplayCRotation, "90"}});
    EvaDrillingDataPlan evaluator(Database(), turned, EvaPlan::SInteractive{});
    EXPECT_EQ(evaluator.GetRealParameter(kParamDrillingToolCRotation), 90.0);
    // A turn about the tool axis leaves it where it was.
    EXPECT_NEAR(evaluator.GetToolAxis().x, 0, 1e-12);
    EXPECT_NEAR(evaluator.GetToolAxis().y, 0, 1e-12);
    EXPECT_NEAR(evaluator.GetToolAxis().z, 1, 1e-12);
}

TEST_F(DrillingDataPlanTest, ValidationStopsThePlanBeforeItReadsTheFile)
{
    const std::string path = folder / "points.txt";
    WriteFile(path, "1 1 1\n");
    const CEntityKey outOfRange = FilePlan(path);
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), outOfRange);
        // Set on the tool rotation itself, replacing the default that follows the displayed one.
        // 360.5 is just over a full turn.
        held->FindParameter(kParamDrillingToolBRotation)->defaultText = "360.5";
    }
    EXPECT_EQ(Run(outOfRange), kPlanFailed);
    // The file holds a valid point, so an empty output shows that the plan stopped before making
    // an item of it.
    EXPECT_TRUE(Items(outOfRange).empty());

    // Depth and diameter are checked on their magnitude only.
    const CEntityKey negative = FilePlan(path);
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&Database(), negative);
        held->FindParameter(kParamDrillingDepth)->defaultText = "-5";
        held->FindParameter(kParamDrillingDiameter)->defaultText = "-2";
    }
    // -5 and -2 pass the check, and the point in the file still becomes an item.
    EXPECT_EQ(Run(negative), kPlanCompleted);
    EXPECT_EQ(Items(negative).size(), 1u);
}

TEST(CDrillingDataPlan, RecordsAreVersionOneAndOtherVersionsAreRefused)
{
    CDrillingDataPlan plan;
    plan.FindParameter(kParamDrillingFilename)->defaultText = "\"holes.txt\"";
    CMemoryArchive written;
    plan.Save(written);
    ASSERT_GE(written.Bytes().size(), 4u);
    // A record opens with its version as a 32-bit number, lowest byte first, so version 1 reads 1,
    // 0, 0, 0.
    EXPECT_EQ(std::vector<std::uint8_t>(written.Bytes().begin(), written.Bytes().begin() + 4),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    CDrillingDataPlan loaded;
    loaded.Load(written);
    EXPECT_EQ(loaded.FindParameter(kParamDrillingFilename)->defaultText, "\"holes.txt\"");
    EXPECT_EQ(loaded.Inputs().size(), 3u);
    // Load has to consume exactly what Save wrote; bytes left over would mean that the two
    // disagree on the layout.
    EXPECT_EQ(written.BytesLeft(), 0u);

    CDrillingDataTopFolderPlan folderPlan;
    folderPlan.FindParameter(kParamDrillingTopFolderAxisLabel)->defaultText = "\" Z\"";
    CMemoryArchive folderWritten;
    folderPlan.Save(folderWritten);
    CDrillingDataTopFolderPlan folderLoaded;
    folderLoaded.Load(folderWritten);
    EXPECT_EQ(folderLoaded.FindParameter(kParamDrillingTopFolderAxisLabel)->defaultText, "\" Z\"");

    // The neighbours of version 1 on both sides. Version 0 is refused with the same text as a
    // newer one.
    for (const std::uint32_t version : {0u, 2u}) {
        SCOPED_TRACE(version);
        CMemoryArchive other;
        // The archive holds nothing but the version, so the refusal has to come before any further
        // field is read.
        other.WriteUInt32(version);
        EXPECT_EQ(FailureText([&] { CDrillingDataPlan().Load(other); }), kArchiveNewerVersionText);
        CMemoryArchive otherFolder;
        otherFolder.WriteUInt32(version);
        EXPECT_EQ(FailureText([&] { CDrillingDataTopFolderPlan().Load(otherFolder); }),
                  kArchiveNewerVersionText);
    }
}

namespace {
// The items the rule "a point is added unless an item already made lies
// within squared distance 1e-12" gives, every pair compared: the points
// are kept ordered by x, so only those within 1e-6 in x are looked at.
std::vector<Cxyz<double>> PairwiseItems(const std::vector<Cxyz<double>>& points)
{
    std::vector<Cxyz<double>> made;
    std::multimap<double, Cxyz<double>> byX;
    for (const Cxyz<double>& p : points) {
        bool present = false;
        // Points nearer than 1e-6 also differ by less than that in x, so the window skips no
        // candidate while sparing the full comparison of some 20,000 points with each other.
        for (auto it = byX.lower_bound(p.x - 1e-6); it != byX.end() && it->first <= p.x + 1e-6;
             ++it) {
            const double dx = it->second.x - p.x, dy = it->second.y - p.y, dz = it->second.z - p.z;
            if (dx * dx + dy * dy + dz * dz < 1e-12) {
                present = true;
                break;
            }
        }
        // Only points that became items are remembered. With x at 0, 0.7e-6 and 1.4e-6 the second
        // is dropped, and the third is kept because its distance counts from the first, not from
        // the dropped one. The result therefore depends on the order of the input.
        if (!present) {
            made.push_back(p);
            byX.emplace(p.x, p);
        }
    }
    return made;
}
}  // namespace

TEST_F(DrillingDataPlanTest, ALargePointsFileGivesTheItemsOfThePairwiseRule)
{
    // 20,000 points on a grid of 0.5 mm, a tenth repeated: exactly, nearer
    // than 1e-6 across cell borders, and just beyond 1e-6.
    std::vector<Cxyz<double>> points;
    // A fixed seed makes the choice of points repeatable from run to run.
    std::mt19937 random(86);
    std::uniform_int_distribution<int> pick(0, 17999);
    // Gives 150 columns and 120 rows. The row comes from an integer division, so i = 151 gives x
    // 0.5, y 0.5 and z 1. Two grid points are at least 0.5 apart, so none of these merge.
    for (int i = 0; i < 18000; ++i)
        points.push_back({(i % 150) * 0.5, (i / 150) * 0.5, 0.25 * (i % 7)});
    // The shift below is d, -d/2, d/2, which is about 1.22 times d long. So 4e-7, -6.9e-7 and
    // 5.77e-7 give roughly 4.9e-7, 8.5e-7 and 7.1e-7 and merge with their base, while 1.0000001e-6
    // gives about 1.22e-6 and becomes an item of its own.
    const double offsets[] = {0, 4e-7, -6.9e-7, 1.0000001e-6, 5.77e-7};
    for (int i = 0; i < 2000; ++i) {
        const Cxyz<double>& base = points[static_cast<std::size_t>(pick(random))];
        const double d = offsets[i % 5];
        points.push_back({base.x + d, base.y - d * 0.5, base.z + d * 0.5});
    }
    std::ostringstream text;
    // Seventeen significant digits bring a double back exactly from text. With fewer, the points
    // read from the file would differ from those in memory, and the exact comparison at the end
    // would fail.
    text.precision(17);
    for (const Cxyz<double>& p : points)
        text << p.x << ' ' << p.y << ' ' << p.z << '\n';
    const std::string path = folder / "large.txt";
    WriteFile(path, text.str());
    const CEntityKey plan = FilePlan(path);
    ASSERT_EQ(Run(plan), kPlanCompleted);
    const std::vector<SItem> items = Items(plan);
    const std::vector<Cxyz<double>> expected = PairwiseItems(points);
    // Fatal, because the loop at the end uses the same index for both lists.
    ASSERT_EQ(items.size(), expected.size());
    EXPECT_LT(items.size(), points.size());
    EXPECT_GT(items.size(), 18000u) << "the repeats beyond 1e-6 are holes of their own";
    // The order must match too, and the first difference ends the test instead of reporting
    // thousands that follow from it.
    for (std::size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i].position, expected[i]) << i;
}
