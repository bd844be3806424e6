/*
 * Macros read the project settings of a database and change them through plans of type 5201, and
 * the tests compare both sides with the stored CProjectSettings. Reading goes through
 * SPlanMacroFixture, which compiles kReaders once and calls one function per setting. Changing
 * goes through SSettingsMacro, which writes the source to a scratch file, runs it with
 * RunMacroFile and waits until the plan scheduler has ended the returned plan in the expected
 * state. The last test skips the queue and applies a plan directly while a second thread keeps
 * reading.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <thread>

#include "Core/Paths.h"
#include "Database/ScopedSchedulerPause.h"
#include "Macro/RunMacroFile.h"
#include "Builtins/PlanBuiltinsFixture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestPlanKinds.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
// Each function hands on one builtin's value and ignores its entity, which is there because the
// fixture's Call passes a key. SG, sg and SparkGap are three spellings expected to give the same
// number.
constexpr const char* kReaders =
    "real read_sg(const entity& e) { return SG(); }\n"
    "real read_lowerSg(const entity& e) { return sg(); }\n"
    "real read_sparkGap(const entity& e) { return SparkGap(); }\n"
    "real read_speed(const entity& e) { return GetProjectMaterialCuttingSpeed(); }\n"
    "string read_sheets(const entity& e) { return GetProjectToolsheetDirectory(); }\n"
    "string read_folder(const entity& e) { return GetProjectDirectory(); }\n"
    "string read_tapes(const entity& e) { return GetProjectTapeDirectory(); }\n"
    "string read_prefix(const entity& e) { return GetProjectPrefix(); }\n"
    "string read_comment(const entity& e) { return GetProjectComment(); }\n"
    "string read_material(const entity& e) { return GetProjectMaterial(); }\n"
    "string read_tools(const entity& e) { return GetProjectToolDatabase(); }\n"
    "string read_engineer(const entity& e) { return GetProjectEngineer(); }\n"
    "string read_profile(const entity& e) { return GetProjectDefaultsProfileName(); }\n"
    "int read_tape(const entity& e) { return GetProjectNextTapeNumber(); }\n"
    "int read_sheet(const entity& e) { return GetProjectNextToolsheetNumber(); }\n"
    "string read_database(const entity& e) { return GetDatabaseName(); }\n"
    "string read_executable(const entity& e) { return GetExecutablePath(); }\n"
    "stringList read_names(const entity& e) { return UserVariablesName(); }\n"
    "stringList read_values(const entity& e) { return UserVariablesValue(); }\n"
    "stringList read_comments(const entity& e) { return UserVariablesComment(); }\n";

// The text stands in the list literal without quote marks, so an empty setting is expected as "[s:
// ]".
std::string Quoted(const std::string& text)
{
    return "[s: " + text + "]";
}

// The list literal of the texts given, then the padding text up to 25.
std::string Padded(std::vector<std::string> texts, const std::string& pad)
{
    // Exactly 25 entries are written whatever the size of texts. Three texts with the pad "0.0"
    // give those three and then 22 times "0.0"; with an empty pad the separators still appear, so
    // the number of entries stays visible.
    std::string literal = "[s: ";
    for (std::size_t i = 0; i < 25; ++i) {
        if (i > 0)
            literal += ", ";
        literal += i < texts.size() ? texts[i] : pad;
    }
    return literal + "]";
}

// The names sv(1) to sv(25) fill all 25 places, so the padding text is not used here.
std::string Names()
{
    std::vector<std::string> names;
    for (int i = 1; i <= 25; ++i)
        names.push_back("sv(" + std::to_string(i) + ")");
    return Padded(names, "");
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to anyone who reads it.
std::string WriteMacro(const CScratchFolder& folder, const std::string& source)
{
    const std::string path = folder / "settings.mco";
    std::ofstream(path, std::ios::binary) << source;
    return path;
}

// The scheduler is asked anew on each call, which lets RunToState watch a plan move from state to
// state. A plan without an entry gives 0.
int StateOf(CEntityDatabase& database, CEntityKey plan)
{
    for (const SPlanEntryState& entry : database.GetPlanScheduler().GetEntryStates())
        if (entry.planKey == plan)
            return entry.state;
    return 0;
}

// A macro file over a database whose log lines are kept.
struct SSettingsMacro
{
    // The path is built from folder, so folder has to stay declared before path: members are
    // initialised in the order of their declaration, not of this list.
    explicit SSettingsMacro(const std::string& source) : path(WriteMacro(folder, source)) {}

    // The one plan the function returns, once the queue has ended it in the state.
    CEntityKey RunToState(const char* function, int state)
    {
        EntityList result;
        // Three outcomes give kNoEntity: the macro does not run, it returns no plan or more than
        // one, or the plan does not reach the state. The lines in sink help to tell the first from
        // the others.
        if (!RunMacroFile(&database, path, function, kNoEntity, inputs, result, &sink) ||
            result.Size() != 1)
            return kNoEntity;
        const CEntityKey plan = result.Elements().front();
        return EventuallyTrue([&] { return StateOf(database, plan) == state; }) ? plan : kNoEntity;
    }

    CScratchFolder folder;
    std::string path;
    SCapturedLogDatabase captured;
    // A second name for the database that captured owns, so log lines of the run and of its plans
    // end up in captured.window.
    CEntityDatabase& database = captured.database;
    CBuiltinMessageSink sink;
    EntityList inputs;
};
}  // namespace

TEST(ProjectSettingsBuiltins, NewDatabaseAnswersTheDefaults)
{
    SPlanMacroFixture f;
    f.Compile(kReaders);
    ASSERT_TRUE(f.compiled) << (f.sink.lines.empty() ? "" : f.sink.lines.front());
    // Folder, prefix and engineer are taken from the new database instead of being spelled out, so
    // the cases do not depend on the values a new database starts with. The tape folder is
    // expected to equal the project folder.
    const CProjectSettings settings = f.database.GetProjectSettings();
    struct Case
    {
        const char* function;
        const char* type;
        std::string expected;
    };
    const Case cases[] = {
        {"read_sg", "real", "[r: 0]"},
        {"read_lowerSg", "real", "[r: 0]"},
        {"read_sparkGap", "real", "[r: 0]"},
        {"read_speed", "real", "[r: 150000]"},
        {"read_sheets", "string", Quoted("")},
        {"read_folder", "string", Quoted(settings.projectDirectory)},
        {"read_tapes", "string", Quoted(settings.projectDirectory)},
        {"read_prefix", "string", Quoted(settings.prefix)},
        {"read_comment", "string", Quoted("")},
        {"read_material", "string", Quoted("")},
        {"read_tools", "string", Quoted("")},
        {"read_engineer", "string", Quoted(settings.engineer)},
        {"read_profile", "string", Quoted("")},
        {"read_tape", "int", "[i: 1]"},
        {"read_sheet", "int", "[i: 1]"},
        {"read_database", "string", Quoted("")},
        {"read_executable", "string", Quoted(GetExecutableFolder())},
        {"read_names", "stringList", Names()},
        {"read_values", "stringList", Padded({}, "0.0")},
        {"read_comments", "stringList", Padded({}, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(f.Call(c.function, c.type, kNoEntity), c.expected);
    }
    // The case above only shows that the builtin and GetExecutableFolder agree; this one fixes the
    // form of the text, with its closing slash.
    EXPECT_EQ(GetExecutableFolder().back(), '/');
}

TEST(ProjectSettingsBuiltins, SettingsAndVariablesAsStored)
{
    SPlanMacroFixture f;
    CProjectSettings settings = f.database.GetProjectSettings();
    // Given without a closing slash, the folder is read back below as "/jobs/".
    settings.SetProjectDirectory("/jobs");
    settings.sparkGap = 0.02;
    settings.material = "Steel";
    // The key is the variable's number from 1, and the pair holds its value and then its comment.
    // The names come from the number alone, so storing variables leaves the name list as it was.
    settings.userVariables = {{1, {"10", "depth"}}, {2, {"x", ""}}, {3, {"3.5", "step"}}};
    // The next toolsheet number is one more than the count of 5203 plans: 4 gives 5, and the new
    // database without a count gave 1.
    settings.planCounts = {{5203, 4}};
    f.database.SetProjectSettings(settings);
    f.database.SetDatabaseName("/jobs/part.hba");
    f.Compile(kReaders);
    ASSERT_TRUE(f.compiled);
    EXPECT_EQ(f.Call("read_folder", "string", kNoEntity), Quoted("/jobs/"));
    EXPECT_EQ(f.Call("read_sg", "real", kNoEntity), "[r: 0.02]");
    EXPECT_EQ(f.Call("read_material", "string", kNoEntity), Quoted("Steel"));
    EXPECT_EQ(f.Call("read_sheet", "int", kNoEntity), "[i: 5]");
    EXPECT_EQ(f.Call("read_database", "string", kNoEntity), Quoted("/jobs/part.hba"));
    EXPECT_EQ(f.Call("read_names", "stringList", kNoEntity), Names());
    EXPECT_EQ(f.Call("read_values", "stringList", kNoEntity), Padded({"10", "x", "3.5"}, "0.0"));
    EXPECT_EQ(f.Call("read_comments", "stringList", kNoEntity), Padded({"depth", "", "step"}, ""));

    // The local copy has to be stored again to take effect, but the macro needs no second compile
    // because its builtins read the database when they are called.
    settings.userVariables.clear();
    for (int i = 1; i <= 26; ++i)
        settings.userVariables[i] = {"v", ""};
    f.database.SetProjectSettings(settings);
    const std::string names = f.Call("read_names", "stringList", kNoEntity);
    // The closing bracket in the searched text proves that sv(26) is the last name, with no
    // padding after it.
    EXPECT_NE(names.find("sv(25), sv(26)]"), std::string::npos)
        << "one name per variable beyond 25";
}

// Both post plan types, 5140 and 5239, advance the number: it is 1 at first and 3 after two plans,
// and reading it twice leaves it at 3. The settings plan then puts it at 100, and one more post
// plan makes it 101.
TEST(ProjectSettingsBuiltins, TapeNumberFollowsPostPlansAndTheSettingsPlan)
{
    const char* source =
        "entity Post(int kind) { return CreatePlan(kind, [s: ], [e: ], [s: ], [s: ], false); }\n"
        "void LogTape() { LogFile(1, IntToString(GetProjectNextTapeNumber())); }\n"
        "entityList main(entity t, entityList inputs)\n"
        "{\n"
        "  LogTape();\n"
        "  Post(5140);\n"
        "  Post(5239);\n"
        "  LogTape();\n"
        "  LogTape();\n"
        "  entityList out;\n"
        "  out += CreatePlan(5201, [s: ], [e: ], [s: \"ProjectNextTapeNumber\"], [s: \"100\"], "
        "false);\n"
        "  return out;\n"
        "}\n"
        "entityList more(entity t, entityList inputs)\n"
        "{\n"
        "  LogTape();\n"
        "  Post(5140);\n"
        "  LogTape();\n"
        "  return inputs;\n"
        "}\n";
    SSettingsMacro macro(source);
    {
        // The queue's worker waits: the settings plan runs on a thread of its own.
        ScopedSchedulerPause paused(macro.database);
        EXPECT_NE(macro.RunToState("main", kPlanCompleted), kNoEntity)
            << (macro.sink.lines.empty() ? "" : macro.sink.lines.front());
        // Still paused here, so the settings plan was completed without the queue's worker and not
        // because the pause had ended early.
        EXPECT_TRUE(macro.database.GetPlanScheduler().IsPaused());
    }
    EXPECT_EQ(macro.database.GetNextTapeNumber(), 100);
    EntityList result;
    // A second run of the same file on the same database: the number 100 has to come from the
    // database, since nothing in the macro carries it over.
    ASSERT_TRUE(RunMacroFile(&macro.database, macro.path, "more", kNoEntity, macro.inputs, result));
    std::vector<std::string> numbers;
    // The prefix "information: " has 13 characters, so text[13] is the first one of the message.
    // Requiring a digit there keeps the LogTape lines and drops other information lines. The cast
    // is needed because isdigit is undefined for negative char values.
    for (const std::string& text : macro.captured.window.Texts())
        if (text.rfind("information: ", 0) == 0 &&
            std::isdigit(static_cast<unsigned char>(text[13])))
            numbers.push_back(text);
    EXPECT_EQ(numbers,
              (std::vector<std::string>{"information: 1\n", "information: 3\n", "information: 3\n",
                                        "information: 100\n", "information: 101\n"}));
}

TEST(ProjectSettingsBuiltins, SettingsPlanStartsFromTheCurrentSettings)
{
    // The third and fifth arguments of CreatePlan are read as parallel lists of parameter names
    // and expression texts. A text value therefore carries its own quotes inside the macro string:
    // the engine gets "/jobs/new" with quotes and [s: "7"] as expressions.
    const char* source =
        "entityList main(entity t, entityList inputs)\n"
        "{\n"
        "  entityList out;\n"
        "  out += CreatePlan(5201, [s: ], [e: ],\n"
        "                    [s: \"ProjectDirectory\", \"ProjectUserVariablesValue\"],\n"
        "                    [s: \"\\\"/jobs/new\\\"\", \"[s: \\\"7\\\"]\"], false);\n"
        "  return out;\n"
        "}\n";
    SSettingsMacro macro(source);
    CEntityDatabase& database = macro.database;
    // Prefix, material and variable comments are not named in the macro, so whatever is stored
    // here has to survive the plan.
    CProjectSettings before = database.GetProjectSettings();
    before.prefix = "Kept";
    before.material = "Brass";
    before.userVariables = {{1, {"1", "one"}}, {2, {"2", "two"}}};
    database.SetProjectSettings(before);
    ASSERT_NE(macro.RunToState("main", kPlanCompleted), kNoEntity);
    const CProjectSettings after = database.GetProjectSettings();
    EXPECT_EQ(after.projectDirectory, "/jobs/new/");
    EXPECT_EQ(after.tapeDirectory, "/jobs/new/") << "the tape folder follows the project folder";
    EXPECT_EQ(after.toolsheetDirectory, "/jobs/new/");
    EXPECT_EQ(after.prefix, "Kept");
    EXPECT_EQ(after.material, "Brass");
    ASSERT_EQ(after.userVariables.size(), 25u) << "the offered 25 names";
    // The value comes from the plan and the comment from the stored settings.
    EXPECT_EQ(after.userVariables.at(1), (std::pair<CString, CString>{"7", "one"}));
    // The value list is replaced as a whole: it has one entry, so variable 2 loses its "2" and
    // keeps only its comment.
    EXPECT_EQ(after.userVariables.at(2), (std::pair<CString, CString>{"", "two"}));
    EXPECT_EQ(after.userVariables.at(25), (std::pair<CString, CString>{"", ""}));
}

// A good folder is paired with one bad value, an empty prefix or the tape number 0. The good
// folder must not be stored either, so the plan takes effect completely or not at all.
TEST(ProjectSettingsBuiltins, SettingsPlanThatFailsValidationChangesNothing)
{
    const char* source =
        "entityList Settings(string name, string text)\n"
        "{\n"
        "  entityList out;\n"
        "  out += CreatePlan(5201, [s: ], [e: ], [s: \"ProjectDirectory\", name],\n"
        "                    [s: \"\\\"/jobs/failed\\\"\", text], false);\n"
        "  return out;\n"
        "}\n"
        "entityList emptyPrefix(entity t, entityList inputs) { return Settings(\"ProjectPrefix\", "
        "\"\\\"\\\"\"); }\n"
        "entityList zeroTape(entity t, entityList inputs) { return "
        "Settings(\"ProjectNextTapeNumber\", \"0\"); }\n";
    for (const char* function : {"emptyPrefix", "zeroTape"}) {
        SCOPED_TRACE(function);
        // A fresh database for each function keeps the count of 5201 plans at exactly 1 below.
        SSettingsMacro macro(source);
        const CProjectSettings before = macro.database.GetProjectSettings();
        EXPECT_NE(macro.RunToState(function, kPlanFailed), kNoEntity);
        CProjectSettings after = macro.database.GetProjectSettings();
        EXPECT_EQ(after.planCounts, (CProjectSettings::PlanCounts{{5201, 1}}))
            << "the plan was made";
        // Creating the plan raised its count even though it failed. With the counts made equal,
        // the comparison covers all the other settings at once.
        after.planCounts = before.planCounts;
        EXPECT_TRUE(after == before) << after.projectDirectory;
    }
}

// Prefix and material are both "old" or both "new" in every complete state, so a copy in which
// they differ was taken halfway through a change.
TEST(ProjectSettingsBuiltins, ReadersSeeTheSettingsBeforeOrAfterAPlanNeverBetween)
{
    SPlanMacroFixture f;
    CProjectSettings settings = f.database.GetProjectSettings();
    settings.prefix = "old";
    settings.material = "old";
    f.database.SetProjectSettings(settings);
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(f.database.CreateEntity(5201, plan));
    // The parameter texts are expressions, hence the inner quotes around new.
    f.Edit(plan, [](CPlanBase& p) {
        p.FindParameter(kParamProjectPrefix)->defaultText = "\"new\"";
        p.FindParameter(kParamProjectMaterial)->defaultText = "\"new\"";
    });
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    // The thread only counts and leaves the check to the test's own thread. Both variables are
    // atomic because the two threads share them without a lock.
    std::thread reader([&] {
        while (!done) {
            const CProjectSettings seen = f.database.GetProjectSettings();
            if (seen.prefix != seen.material)
                ++mixed;
        }
    });
    // Each round changes the settings twice, to "new" by the plan and back to "old" by
    // SetProjectSettings, so the reader meets both ways of writing.
    for (int i = 0; i < 20; ++i) {
        EvaPlan evaluator(f.database, plan);
        f.database.ApplyProjectSettingsPlan(evaluator);
        settings.prefix = "old";
        settings.material = "old";
        f.database.SetProjectSettings(settings);
    }
    done = true;
    // The join comes before the count is read and before the fixture, which the thread uses, is
    // destroyed.
    reader.join();
    EXPECT_EQ(mixed, 0);
}
