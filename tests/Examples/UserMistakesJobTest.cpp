#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Support/ExampleJobRun.h"

// The mistakes a new user makes with the host program, a macro, a plan or a
// mesh file: each is told in one message that names the thing at fault and
// what to give instead, before anything is run or written where the job
// cannot run.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// A job of two boundaries that runs as it is.
const char* const kOutlines = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    return [e: BoundaryPlan(Create2DBoundary([r: 0, 0, 20, 0, 20, 20], [i: 0, 1, 2, 0], true), "A")];
}
)";

// A job over the example helpers: the functions given before main, then
// main with the body given.
std::string HelperJob(const std::string& functions, const std::string& body)
{
    return "include \"examples/machine-job.mco\"\n" + functions +
           "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n" +
           body + "}\n";
}

// A job over the example helpers whose main loads the example insert's
// mesh as ekSurfaces, then runs the body given.
std::string InsertJob(const std::string& body)
{
    return HelperJob("", "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
                         "\"SuppressDialogs\"], [s: Quoted(\"examples/parts/insert.stl\"), "
                         "\"true\"]);\n"
                         "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekLoader], "
                         "[s: ], [s: ]);\n" +
                             body);
}

// The end of a plan call in a job: its label "Face" and the parameter names
// and texts given after it (a quoted one each), the call closed and returned.
std::string LabelledFace(const char* name, const char* value)
{
    return std::string("[s: \"DefaultEntityLabel\", \"") + name + "\"], [s: Quoted(\"Face\"), \"" +
           value + "\"])];\n";
}

// A job that returns one plan of the kind given over the example insert's
// surfaces, inside the block's outline, labelled "Face", with the parameter
// names and texts given after its label (each list's items as the macro
// writes them).
std::string FacePlanJob(int kind, const std::string& names, const std::string& values)
{
    return InsertJob("    entity ekRegion = BoundaryPlan(Outline(), \"Outline\");\n"
                     "    return [e: Plan(" +
                     std::to_string(kind) +
                     ", [s: \"Surfaces\", \"ConstraintBoundaries\"], [e: ekSurfaces, "
                     "ekRegion], [s: \"DefaultEntityLabel\", " +
                     names + "], [s: Quoted(\"Face\"), " + values + "])];\n");
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
// A raster over the example insert with the project's catalogue file and
// the end mill of catalogue "Examples" under the tool id given.
std::string CatalogueToolJob(const std::string& catalogue, const std::string& id,
                             const std::string& named = "Examples")
{
    return R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory", "ProjectToolDatabase"],
               [s: Quoted("."), Quoted(")" +
           catalogue + R"(")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.stl"), "true"]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"],
                             [e: Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ])],
                             [s: ], [s: ]);
    stringList slValues = [s: "1", Quoted("Flat end mill D10"), "10", "0", "25", "3", "8000",
                              "0.05", "300", Quoted(")" +
           named + R"("), ")" + id + R"(", "2"];
    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -10, -10, 10, -10, 10, 10, -10, 10],
                                                    [i: 0, 1, 2, 3, 0], true), "Region");
    return [e: Plan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekRegion],
                    ToolParameters(), slValues)];
}
)";
}
}  // namespace

// A switch misspelt, given twice or without its value, or a file the run
// would write at its end that it cannot write: refused before the macro
// runs, so no plan runs and no archive is left half made.
TEST(UserMistakes, CommandLineMistakesAreRefusedBeforeTheMacroRuns)
{
    struct SCase
    {
        const char* arguments;
        const char* told;
    };
    const SCase cases[] = {
        {"-summary", "kavrel: unknown switch -summary"},
        {"--output a.txt --output b.txt", "kavrel: --output is given twice: give it once"},
        {"--progress=lines --progress=none", "kavrel: --progress is given twice"},
        {"--output --summary", "kavrel: --output needs a file name, not the switch --summary"},
        {"--database folder", "kavrel: cannot write folder (--database): it is a folder"},
        {"--log folder", "kavrel: cannot write folder (--log): it is a folder"},
        {"--database missing/job.hba",
         "kavrel: cannot write missing/job.hba (--database): the folder missing does not exist"},
        {"--database job.mco/job.hba", "job.mco is not a folder"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const SExampleJobRun run(kSource, kOutlines, c.arguments, [](const fs::path& root) {
            fs::create_directory(root / "folder");
        });
        EXPECT_EQ(run.exitStatus, 2) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_TRUE(run.out.empty()) << run.Context();
        EXPECT_EQ(run.err.find("plan A:"), std::string::npos) << run.Context();
        EXPECT_TRUE(fs::is_empty(fs::path(run.folder.Path()) / "folder"));
        EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "a.txt"));
        EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "b.txt"));
    }
    // A switch without a value says the same however often it is given.
    const SExampleJobRun twice(kSource, kOutlines, "--summary --summary");
    EXPECT_EQ(twice.exitStatus, 0) << twice.Context();
    EXPECT_NE(twice.out.find("results: "), std::string::npos) << twice.Context();
    // The log makes its own folder: a log in a new one is no mistake.
    const SExampleJobRun logged(kSource, kOutlines, "--log new/job.log --summary");
    EXPECT_EQ(logged.exitStatus, 0) << logged.Context();
    EXPECT_TRUE(fs::exists(fs::path(logged.folder.Path()) / "new/job.log"));
}

// A model or macro path that names a folder, or nothing, is told with what
// to give instead, not in the words of the system's error alone.
TEST(UserMistakes, APathToReadThatNamesAFolderOrNothingSaysWhatToGive)
{
    const struct
    {
        const char* line;
        const char* told;
    } cases[] = {
        {"build/release/kavrel --model examples/parts",
         "kavrel: examples/parts is a folder, not a file: give the path of a model file to "
         "--model.\n"},
        {"build/release/kavrel examples", "kavrel: examples is a folder, not a file: give the path "
                                          "of a macro file (.mco) to run.\n"},
        {"build/release/kavrel --model parts/insert.stl",
         "kavrel: cannot read parts/insert.stl: no file has that path from "},
        {"build/release/kavrel jbo.mco",
         "kavrel: cannot read jbo.mco: no file has that path from "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const SExampleJobRun run(kSource, SExampleJobRun::SCommandLine{c.line});
        EXPECT_EQ(run.exitStatus, 2) << run.Context();
        EXPECT_EQ(run.err.rfind(c.told, 0), 0u) << run.Context();
        if (std::string(c.told).ends_with("from ")) {
            EXPECT_NE(run.err.find(fs::canonical(run.folder.Path()).string() +
                                   ", the folder kavrel runs in. Check the path, or give the "
                                   "file's whole path.\n"),
                      std::string::npos)
                << run.Context();
        }
        EXPECT_TRUE(run.out.empty()) << run.Context();
    }
}

// A macro mistake is told at its file and line, with what the code should
// have been; none is told as a source "(null)" or a line 0. A macro that
// fails leaves the database it runs over as it was saved.
TEST(UserMistakes, MacroMistakesNameTheirPlaceAndTheFix)
{
    struct SCase
    {
        const char* what;
        std::string macro;
        int status;
        const char* told;
        std::string other;  // written as other.mco beside the job
    };
    const std::string main =
        "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n";
    // A body that returns a plan, which a run that went on would save.
    const std::string plan =
        "{\n    return [e: CreatePlan(5159, [s: \"BoundariesIn\"], "
        "[e: Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary([r: 0, 0, 20, 0, 20, 20], "
        "[i: 0, 1, 2, 0], true))], [s: ], [s: ], false)];\n}\n";
    const SCase cases[] = {
        {"a built-in given too few arguments",
         main + "{\n    entityList el = Create2DBoundary([r: 0, 0, 1, 0, 1, 1], [i: 0, 1, 2, 0]);\n"
                "    return [e: ];\n}\n",
         1,
         "job.mco(3): error: Create2DBoundary takes 3 arguments, as entity "
         "Create2DBoundary(const realList& rlPoints, const intList& ilGrid, const bool& "
         "bPerpendicular), and this call gives it 2.",
         ""},
        {"a built-in given a string for a number",
         main + "{\n    return [e: CreatePlan(\"5159\", [s: ], [e: ], [s: ], [s: ], false)];\n}\n",
         1,
         "job.mco(3): error: Argument 1 of CreatePlan, etnPlan, is of type int, and the call "
         "gives it one of type string.",
         ""},
        {"a function of its own given too many",
         "int twice(int n) { return 2 * n; }\n" + main +
             "{\n    int a = twice(1, 2);\n    return [e: ];\n}\n",
         1,
         "job.mco(4): error: twice takes 1 arguments, as int twice(int n), and this call gives it "
         "2.",
         ""},
        {"a main of other parameters", "entityList main(int a)\n{\n    return [e: ];\n}\n", 1,
         "job.mco(1): error: The function \"main\" takes other arguments or returns another type "
         "than the host passes and takes back. Declare it as entityList main(const entity& "
         "ekBoundaryPlan, const entityList& elSelectedPlans).",
         ""},
        {"a main of another return type", "int main()\n{\n    return 0;\n}\n", 1,
         "Declare it as entityList main(const entity& ekBoundaryPlan", ""},
        {"no main", "int other()\n{\n    return 0;\n}\n", 1,
         "error: The macro file job.mco defines no function \"main\"", ""},
        {"a recursion without end",
         "int f(int n)\n{\n    return f(n + 1);\n}\n" + main +
             "{\n    int a = f(0);\n    return [e: ];\n}\n",
         1,
         "job.mco(1): error: The calls go 1000 deep on calling f: a function calls itself, "
         "directly or through others, without end.",
         ""},
        {"a variable read before it is given a value",
         main + "{\n    int i;\n    int j = i + 1;\n    return [e: ];\n}\n", 1,
         "error: A runtime error occured while executing job.mco, line 4.", ""},
        {"a division by zero",
         main + "{\n    int parts = 0;\n    real each = 60.0 / parts;\n    return [e: ];\n}\n", 1,
         "error: A runtime error occured while executing job.mco, line 4. Division by zero: the "
         "value right of / is 0. Give the divisor another value, or test it before the division.",
         ""},
        {"a file that includes itself",
         "include \"job.mco\"\n" + main + "{\n    return [e: ];\n}\n", 0,
         "job.mco(1): warning: Include file ", ""},
        {"two files that include each other",
         "include \"other.mco\"\n" + main + "{\n    return [e: ];\n}\n", 0,
         "other.mco(1): warning: Include file ",
         "include \"job.mco\"\nint helper() { return 1; }\n"},
        {"an include not found", "include \"missing.mco\"\n" + main + plan, 1,
         "job.mco(1): error: Failed to open include file missing.mco. No file of that name is in "
         "the folders includes are looked for in, ",
         ""},
        {"a comment without its end", main + plan + "/* left open\n", 1,
         "job.mco(6): error: End of file found in comment: the comment opened with /* on line 5 "
         "has no */. Close it with */ where it should end.",
         ""},
        {"a global declared twice", "int a;\nint a;\n" + main + plan, 1,
         "job.mco(2): error: a - Redefinition of identifier.", ""},
        {"a local declared twice", main + "{\n    int i;\n    int i;\n    return [e: ];\n}\n", 1,
         "job.mco(4): error: i - Redefinition of identifier.", ""},
        {"an invalid escape", "string folder = \"C:\\Users\";\n" + main + plan, 1,
         "job.mco(1): error: Invalid escape character. \\U is none a string knows: it knows \\n, "
         "\\r, \\t, \\\" and \\\\. Write \\\\ for a backslash, or / between the folders of a path.",
         ""},
    };
    const SExampleJobRun first(kSource, kOutlines, "--progress=none --database saved.hba");
    ASSERT_EQ(first.exitStatus, 0) << first.Context();
    const std::string saved =
        SExampleJobRun::ReadWhole(fs::path(first.folder.Path()) / "saved.hba");
    ASSERT_FALSE(saved.empty());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(kSource, c.macro, "--progress=none --database job.hba",
                                 [&](const fs::path& root) {
                                     Write(root / "job.hba", saved);
                                     if (!c.other.empty())
                                         Write(root / "other.mco", c.other);
                                 });
        EXPECT_EQ(run.exitStatus, c.status) << run.Context();
        EXPECT_EQ(SExampleJobRun::ReadWhole(fs::path(run.folder.Path()) / "job.hba"), saved);
        if (c.status != 0) {
            EXPECT_NE(run.err.find("kavrel: error 102 (macro failed)"), std::string::npos);
            EXPECT_EQ(run.out.find("results:"), std::string::npos) << run.Context();
        }
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("(null)"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("(0):"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find(", line 0."), std::string::npos) << run.Context();
        if (std::string(c.told).find("Redefinition") == std::string::npos) {
            EXPECT_EQ(run.err.find("Redefinition"), std::string::npos) << run.Context();
        }
        if (c.status == 0) {
            EXPECT_NE(run.err.find("already open. A file includes itself"), std::string::npos);
            EXPECT_EQ(run.err.find("Failed to open include file"), std::string::npos)
                << run.Context();
        }
    }
}

// A parameter named twice keeps its first text, as a tool list extended with
// a name it holds does: the later text is told as not used, not lost unseen.
TEST(UserMistakes, AParameterGivenTwiceIsToldWithTheTextThatCounts)
{
    const std::string macro = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entityList el = Create2DBoundary([r: 0, 0, 20, 0, 20, 20], [i: 0, 1, 2, 0], true);
    return [e: CreatePlan(5159, [s: "BoundariesIn"], [e: Create2DBoundaryCollectionEx(0, 0, 0, el)],
                          [s: "DefaultEntityLabel", "DefaultEntityLabel"],
                          [s: Quoted("First"), Quoted("Second")], false)];
}
)";
    const SExampleJobRun run(kSource, macro, "--progress=lines");
    EXPECT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.err.find("job.mco(7): warning: CreatePlan: the parameter \"DefaultEntityLabel\" "
                           "of the plan of kind 5159 (Boundaries Plan) is given twice; the first "
                           "text, \"First\", is used and the later one, \"Second\", is not."),
              std::string::npos)
        << run.Context();
    EXPECT_NE(run.err.find("plan First: done"), std::string::npos) << run.Context();
}

// A misspelt name given through the job's helper is told at the user's
// call, not at the helper's line in the include, and by the plan's label
// where the call gives one.
TEST(UserMistakes, AMisspeltNameThroughAHelperIsToldAtTheUsersCallByTheLabel)
{
    const struct
    {
        const char* what;
        const char* call;
        const char* told;
    } cases[] = {
        {"a labelled plan",
         "Plan(5124, [s: \"Surfaces\"], [e: ekOutline],\n"
         "                     [s: \"DefaultEntityLabel\", \"MachStepovr\"], [s: Quoted(\"Face\"), "
         "\"2\"])",
         "job.mco(10): warning: CreatePlan: the plan \"Face\" of kind 5124 (Raster Passes Plan) "
         "has no parameter \"MachStepovr\"; its text is not used. Did you mean \"MachStepover\"?"},
        {"a plan without a label",
         "Plan(5124, [s: \"Surfaces\"], [e: ekOutline],\n"
         "                     [s: \"Frobnicate\"], [s: \"2\"])",
         "job.mco(10): warning: CreatePlan: the plan of kind 5124 (Raster Passes Plan) has no "
         "parameter \"Frobnicate\"; its text is not used."},
        {"a labelled plan's input",
         "Plan(5159, [s: \"BoundariesInn\"], [e: ekOutline],\n"
         "                     [s: \"DefaultEntityLabel\"], [s: Quoted(\"Copy\")])",
         "job.mco(10): warning: CreatePlan: the plan \"Copy\" of kind 5159 (Boundaries Plan) has "
         "no "
         "input \"BoundariesInn\"; its entity is not used. Did you mean \"BoundariesIn\"?"},
        {"a call of its own in the user's helper", "Mine(ekOutline)",
         "job.mco(4): warning: CreatePlan: the plan of kind 5124 (Raster Passes Plan) has no "
         "parameter \"MachStepovr\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string macro =
            HelperJob("entity Mine(const entity& ekIn)\n{\n"
                      "    return Plan(5124, [s: \"Surfaces\"], [e: ekIn], [s: \"MachStepovr\"], "
                      "[s: \"2\"]);\n}\n",
                      std::string("    entity ekOutline = BoundaryPlan(Outline(), \"Outline\");\n"
                                  "    entity ek = ") +
                          c.call + ";\n    return [e: ekOutline];\n");
        const SExampleJobRun run(kSource, macro, "--progress=lines");
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("machine-job.mco("), std::string::npos) << run.Context();
    }
}

// A null key among what main returns is no plan: it is left out and told,
// with what to return, and the plans beside it are shown as ever.
TEST(UserMistakes, ANullKeyReturnedByMainIsToldAndLeftOut)
{
    const struct
    {
        const char* returned;
        const char* results;
        const char* told;
    } cases[] = {
        {"[e: ek]", "results: 0", "as 1 of its 1 results"},
        {"[e: ek, BoundaryPlan(Outline(), \"Outline\"), ek]", "results: 1",
         "as 2 of its 3 results"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returned);
        const std::string macro =
            HelperJob("", std::string("    entity ek = CreateTransformationMatrix([r: ]);\n"
                                      "    return ") +
                              c.returned + ";\n");
        const SExampleJobRun run(kSource, macro, "--summary");
        EXPECT_EQ(run.exitStatus, 0) << run.Context();
        EXPECT_NE(run.out.find(c.results), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(std::string("warning: The function \"main\" returned the null key, "
                                           "which is no plan, ") +
                               c.told + "; it is left out. Return the plans CreatePlan made"),
                  std::string::npos)
            << run.Context();
    }
}

// A project catalogue that cannot be read leaves the tool asked of it
// unchecked: the plan fails naming the file and why, where a file of another
// kind was passed over and the plan cut with its own sizes.
TEST(UserMistakes, AProjectCatalogueThatCannotBeReadFailsThePlanNamingIt)
{
    std::ifstream in(kSource / "examples/tools.tdb", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    struct SCase
    {
        const char* name;
        std::string bytes;  // none: a folder in the file's place
        bool folder;
        const char* why;
    };
    const SCase cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), false,
         "it is cut short or damaged: not all of its tools can be read."},
        {"cut at its header", whole.substr(0, 20), false,
         "it is cut short or damaged: not all of its tools can be read."},
        {"empty", "", false, "it is empty."},
        {"of another kind", "tool list\n1 Flat end mill D10\n", false,
         "it is not a tool catalogue, or one of another version."},
        {"a folder", "", true, "it is a folder, not a file."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SExampleJobRun run(kSource, CatalogueToolJob("tools.tdb", "1"),
                                 "--progress=none --summary", [&](const fs::path& root) {
                                     if (c.folder)
                                         fs::create_directory(root / "tools.tdb");
                                     else
                                         std::ofstream(root / "tools.tdb", std::ios::binary)
                                             << c.bytes;
                                 });
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find("(5124) failed: DatabaseIDForTool names tool 1 of the catalogue "
                               "\"Examples\", and the project's tool catalogue file "
                               "\"tools.tdb\" cannot be read: "),
                  std::string::npos)
            << run.Context();
        EXPECT_NE(run.err.find(std::string(c.why) + " Restore the file from a copy"),
                  std::string::npos)
            << run.Context();
    }
}

// A project catalogue path that names no file fails the plan saying so and
// from which folder the path was read, where it was told as a file cut short
// or damaged that the user was to restore from a copy.
TEST(UserMistakes, AProjectCataloguePathOfNoFileSaysItIsNotThere)
{
    for (const char* path : {"nothere.tdb", "tools/tools.tdb"}) {
        SCOPED_TRACE(path);
        const SExampleJobRun run(kSource, CatalogueToolJob(path, "1"), "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find("(5124) failed: DatabaseIDForTool names tool 1 of the catalogue "
                               "\"Examples\", and the project's tool catalogue file \"" +
                               std::string(path) + "\" is not there: no file has that path from "),
                  std::string::npos)
            << run.Context();
        EXPECT_NE(run.err.find(", the folder the job runs in. The plan would cut with the sizes "
                               "of its Tool parameters instead of that tool: give "
                               "ProjectToolDatabase the path of the catalogue file"),
                  std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("cut short"), std::string::npos) << run.Context();
    }
}

// A tool linked to an id its catalogue does not hold fails its plan, naming
// the id, the catalogue and the ids it holds: the plan would cut with its
// Tool parameters, not with the tool named. So does an id whose tool has
// other sizes than the plan's, and a catalogue named by a name that the
// project's catalogue file does not have. An id it holds, of the plan's
// sizes, runs.
TEST(UserMistakes, AToolIdItsCatalogueDoesNotHoldFailsThePlan)
{
    struct SCase
    {
        const char* id;
        int status;
        const char* told;
        const char* named = "Examples";
    };
    const SCase cases[] = {
        {"999", 1,
         "(5124) failed: DatabaseIDForTool names tool 999 of the catalogue \"Examples\" "
         "(examples/tools.tdb), which holds no tool of that id; its tools are 1, 2. The plan would "
         "cut with the sizes of its Tool parameters instead of tool 999: give DatabaseIDForTool "
         "one of those ids, or -1 with the tool's sizes"},
        // Tool 2 is the ball nose D6; the plan's sizes are the end mill's.
        {"2", 1,
         "(5124) failed: DatabaseIDForTool names tool 2 of the catalogue \"Examples\" "
         "(examples/tools.tdb), of diameter 6 and corner radius 3, and the plan's "
         "ToolCutterDiameter and ToolCornerRadius are 10 and 0: the toolpath would be made for "
         "another tool than the one named. Give the plan that tool's sizes, or DatabaseIDForTool "
         "the id of the tool that has these (-1 for none)."},
        {"1", 1,
         "(5124) failed: DatabaseIDForTool names tool 1 of the catalogue \"Exampels\", and no "
         "catalogue has that name: the project's tool catalogue file \"examples/tools.tdb\" holds "
         "the catalogue \"Examples\". The plan would cut with the sizes of its Tool parameters",
         "Exampels"},
        {"1", 0, "results: "},
        {"-1", 0, "results: "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " " + c.id);
        const SExampleJobRun run(kSource, CatalogueToolJob("examples/tools.tdb", c.id, c.named),
                                 "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, c.status) << run.Context();
        EXPECT_NE((run.out + run.err).find(c.told), std::string::npos) << run.Context();
        EXPECT_EQ(Count(run.err, "DatabaseIDForTool names tool"), c.status == 0 ? 0u : 1u)
            << run.Context();
    }
}

// A post over a plan of plans that lists nothing, or lists boundaries or
// passes that no linking made into toolpaths, writes no program and says
// what to list.
TEST(UserMistakes, APostOfNoLinkedToolpathsWritesNoProgram)
{
    struct SCase
    {
        const char* listed;
        const char* told;
    };
    const SCase cases[] = {
        {"", "failed: The post-processor plan was given no toolpaths"},
        {"BoundaryPlan(Outline(), \"Outline\")",
         "failed: The post-processor plan was given the plan \"Outline\" (5159, Boundaries Plan) "
         "to post, which makes boundaries or passes, not linked toolpaths"},
        {R"(Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                    [e: Plan(5156, [s: "Geometry"], [e: Plan(5155, [s: "Entities"],
                        [e: Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                                 [s: Quoted("examples/parts/insert.stl"), "true"])], [s: ], [s: ])],
                         [s: ], [s: ]),
                     BoundaryPlan(Create2DBoundary([r: -10, -10, 10, -10, 10, 10, -10, 10],
                                                   [i: 0, 1, 2, 3, 0], true), "Region")],
                    [s: "MachStepover", "DefaultEntityLabel"], [s: "3", Quoted("Raster")]))",
         "failed: The post-processor plan was given the plan \"Raster\" (5124, Raster Passes Plan) "
         "to post"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.listed);
        const std::string macro = std::string(R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    return [e: CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: )") +
                                  c.listed + R"(])],
                          [s: "PostProcessorName", "FileName"],
                          [s: Quoted("G-code"), Quoted("./job.ngc")], false)];
}
)";
        const SExampleJobRun run(kSource, macro, "--progress=none");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "job.ngc"));
    }
}

// A whole job returns more plans than the host has room for once each
// operation's passes, its toolpath and the post come back: nothing is run,
// and the message says what the user can return instead. The post alone,
// as it says, runs and posts the whole job.
TEST(UserMistakes, AJobReturningMorePlansThanTheHostShowsSaysToReturnThePost)
{
    const char* const head = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entityList elToolpaths = LinkedToolpaths("examples/parts/insert.stl", false);
)";
    std::string tooMany = std::string(head) + "    entityList elResults = elToolpaths;\n";
    for (int k = 0; k < 7; ++k)
        tooMany +=
            "    elResults += BoundaryPlan(Outline(), \"Outline " + std::to_string(k) + "\");\n";
    tooMany += "    elResults += PostPlan(elToolpaths, \"job.ngc\");\n    return elResults;\n}\n";
    const SExampleJobRun refused(kSource, tooMany, "--progress=none");
    EXPECT_NE(refused.exitStatus, 0) << refused.Context();
    EXPECT_NE(refused.err.find("returned 11 results; the host has room for 10, and no plan was "
                               "run. Return fewer: a plan returned runs the plans it reads, so "
                               "the post-processor plan alone runs and posts every toolpath it "
                               "is given."),
              std::string::npos)
        << refused.Context();
    EXPECT_FALSE(fs::exists(fs::path(refused.folder.Path()) / "job.ngc"));

    const SExampleJobRun posted(
        kSource, std::string(head) + "    return [e: PostPlan(elToolpaths, \"job.ngc\")];\n}\n");
    EXPECT_EQ(posted.exitStatus, 0) << posted.Context();
    const std::string program =
        SExampleJobRun::ReadWhole(fs::path(posted.folder.Path()) / "job.ngc");
    EXPECT_NE(program.find("T1 M6"), std::string::npos) << posted.Context();
    EXPECT_NE(program.find("T2 M6"), std::string::npos) << posted.Context();
}

// A mesh file that is cut short or holds a bad line names where, once; one
// of no facet or no triangle says it holds none, and a picture given for it
// that it is one.
TEST(UserMistakes, ABrokenMeshFileIsToldOnceWithWhereItBreaks)
{
    std::string facet(50, '\0');
    const float corners[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    std::memcpy(facet.data(), corners, sizeof corners);
    std::string header(80, 'x');
    const std::uint32_t counted = 100;
    header.append(reinterpret_cast<const char*>(&counted), sizeof counted);
    const std::string facets = " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n";
    struct SCase
    {
        const char* what;
        std::string bytes;
        const char* told;
    };
    const SCase cases[] = {
        {"a binary file of fewer triangles than its header counts", header + facet + facet,
         "Bad STL binary file: its header counts 100 triangles and the file holds 2: it is cut "
         "short."},
        {"a binary file cut inside a triangle", header + facet + facet + facet.substr(0, 20),
         "Bad STL binary file: its header counts 100 triangles and the file holds 2 whole ones "
         "and 20 bytes of the next, 4880 bytes fewer than the count takes: it is cut short."},
        {"an ASCII file with a word for a number",
         "solid a\n" + facets +
             "   vertex 1 0 abc\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid a\n",
         "Bad STL ASCII file: line 5, \"vertex 1 0 abc\", does not give its vertex three "
         "finite numbers X Y Z that a float holds"},
        {"a binary file of its header alone", std::string(80, 'x'),
         "Bad STL binary file: it holds 80 bytes, fewer than the 84 that a binary STL's header "
         "and triangle count take: it holds no triangle"},
        {"a binary file of its header and part of its count", header.substr(0, 82),
         "Bad STL binary file: it holds 82 bytes, fewer than the 84"},
        {"a binary file whose header counts no triangle",
         header.substr(0, 80) + std::string(4, '\0'),
         "The mesh file \"bad.stl\" holds no triangle: its header counts none. There is nothing "
         "in it to machine, and it was not loaded. Export the mesh again"},
        {"an ASCII file of a solid with no facet", "solid a\nendsolid a\n",
         "No reader recognises \"bad.stl\" as a model: it is an STL solid that holds no facet, "
         "so there is no triangle to load: export the model again."},
        {"a PNG picture given for the model",
         std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0'),
         "No reader recognises \"bad.stl\" as a model: it is a PNG picture, not a model."},
        {"an ASCII file cut short", "solid a\n" + facets,
         "Bad STL ASCII file: it ends at line 5 inside its solid, with no \"endsolid\": it is cut "
         "short."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(
            kSource, SExampleJobRun::SCommandLine{"build/release/kavrel --model bad.stl"},
            [&](const fs::path& root) { Write(root / "bad.stl", c.bytes); });
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_EQ(Count(run.err, std::string("error: ") + c.told), 1u) << run.Context();
        EXPECT_NE(run.err.find(std::string("(5153) failed: ") + c.told), std::string::npos)
            << run.Context();
    }
}

// An IGES file cut short loads what its lines hold, and says once that the
// rest is missing, with the line it ends at; a whole file says nothing of it.
TEST(UserMistakes, AnIGESFileCutShortSaysSo)
{
    const std::string whole = SExampleJobRun::ReadWhole(kSource / "examples/parts/insert.igs");
    std::size_t cut = 0;
    for (int line = 0; line < 1200; ++line)
        cut = whole.find('\n', cut) + 1;
    for (const bool cutShort : {true, false}) {
        SCOPED_TRACE(cutShort ? "cut short" : "whole");
        const SExampleJobRun run(
            kSource, SExampleJobRun::SCommandLine{"build/release/kavrel --model part.igs"},
            [&](const fs::path& root) {
                Write(root / "part.igs", cutShort ? whole.substr(0, cut) : whole);
            });
        EXPECT_EQ(run.exitStatus, 0) << run.Context();
        EXPECT_EQ(Count(run.err, "error: The file ends at line 1200 without its Terminate "
                                 "section: it is cut short"),
                  cutShort ? 1u : 0u)
            << run.Context();
        EXPECT_EQ(Count(run.err, "without its Terminate section"), cutShort ? 1u : 0u);
    }
}

namespace {
// Where the parameter section of an IGES text starts: the offset of its
// first line ("P" in column 73, number 1) and that line's number, from 1;
// line 0 when it has none.
std::pair<std::size_t, int> FirstParameterLine(const std::string& text)
{
    int line = 1;
    for (std::size_t start = 0; start + 80 <= text.size(); ++line) {
        if (text.compare(start + 72, 8, "P      1") == 0)
            return {start, line};
        start = text.find('\n', start);
        if (start == std::string::npos)
            break;
        ++start;
    }
    return {0, 0};
}
}  // namespace

// An IGES entity whose parameters do not read is left out, and the run says
// at which line of the file they start, where the user looks to correct
// them; the rest of the model loads.
TEST(UserMistakes, AnIGESEntityThatDoesNotReadNamesItsLine)
{
    std::string text = SExampleJobRun::ReadWhole(kSource / "examples/parts/insert.igs");
    const auto [start, line] = FirstParameterLine(text);
    ASSERT_NE(line, 0);
    const std::size_t number = text.find("-60.", start);
    ASSERT_LT(number, start + 64);
    text.replace(number, 4, "abc.");
    const SExampleJobRun run(kSource,
                             SExampleJobRun::SCommandLine{"build/release/kavrel --model part.igs"},
                             [&](const fs::path& root) { Write(root / "part.igs", text); });
    EXPECT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(Count(run.err, "error: Failed to input parameter record 1.\n"
                             "error: The entity of directory number 1 is left out of the model: "
                             "its parameters start at line " +
                                 std::to_string(line) +
                                 " of \"part.igs\". Correct them there, or export the model "
                                 "again."),
              1u)
        << run.Context();
}

// A parameter section whose first line is not marked as one fails the load
// naming that line, which the user corrects.
TEST(UserMistakes, AnIGESParameterSectionMisMarkedNamesItsFirstLine)
{
    std::string text = SExampleJobRun::ReadWhole(kSource / "examples/parts/insert.igs");
    const auto [start, line] = FirstParameterLine(text);
    ASSERT_NE(line, 0);
    text[start + 72] = 'X';
    const std::string record = text.substr(start, 80);
    const SExampleJobRun run(kSource,
                             SExampleJobRun::SCommandLine{"build/release/kavrel --model part.igs"},
                             [&](const fs::path& root) { Write(root / "part.igs", text); });
    EXPECT_EQ(run.exitStatus, 1) << run.Context();
    EXPECT_EQ(Count(run.err, "error: The end of the directory section is incorrect. Expected to "
                             "find first line of first parameter record.\nerror: Line " +
                                 std::to_string(line) + ", \"" + record +
                                 "\", follows the directory's last whole entry and is not the "
                                 "first line of the parameter section, which has P in column 73 "
                                 "and 1 in columns 74 to 80. Correct that line, or export the "
                                 "model again."),
              1u)
        << run.Context();
}

// An IGES file cut short before its parameters, in its directory, loads
// nothing: the load fails saying the file is cut short and at which line,
// not that the directory ends wrongly.
TEST(UserMistakes, AnIGESFileCutShortInItsDirectorySaysSo)
{
    const std::string whole = SExampleJobRun::ReadWhole(kSource / "examples/parts/insert.igs");
    const auto lineEnd = [&whole](int lines) {
        std::size_t cut = 0;
        for (int line = 0; line < lines; ++line)
            cut = whole.find('\n', cut) + 1;
        return cut;
    };
    const struct
    {
        const char* what;
        std::size_t bytes;
        int line;  // the last, told
    } cases[] = {
        {"at the directory's first line", lineEnd(6), 6},
        {"after a whole entry", lineEnd(100), 100},
        {"between an entry's two lines", lineEnd(101), 101},
        {"inside a line", lineEnd(200) + 30, 201},
        {"after the whole directory", lineEnd(727), 727},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(
            kSource, SExampleJobRun::SCommandLine{"build/release/kavrel --model part.igs"},
            [&](const fs::path& root) { Write(root / "part.igs", whole.substr(0, c.bytes)); });
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        const std::string told = "The file ends at line " + std::to_string(c.line) +
                                 ", in its Directory Entry section, without its Terminate "
                                 "section: it is cut short before any entity's parameters, so "
                                 "none of it can be loaded. Export the model again, or copy the "
                                 "whole file.";
        EXPECT_EQ(Count(run.err, "error: " + told), 1u) << run.Context();
        EXPECT_NE(run.err.find("(5153) failed: " + told), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("directory section"), std::string::npos) << run.Context();
    }
}

// A value the user gave that its check refuses fails its plan, and the user
// hears, besides the check's own words, that it is the value to change or to
// leave out for the plan's own: a helix of no diameter, a step down of none.
TEST(UserMistakes, AValueItsCheckRefusesIsToldAsTheOneToChange)
{
    const std::string roughing =
        SExampleJobRun::ReadWhole(kSource / "examples/strategies/roughing.mco");
    struct SCase
    {
        const char* name;
        const char* from;
        const char* to;
        const char* plan;
        const char* check;
    };
    const SCase cases[] = {
        {"HelixDiameter", "[s: \"2\", Quoted(\"Roughing\")]",
         "[s: \"2\", Quoted(\"Roughing\"), \"0\"]", "\"Roughing\" (5149)",
         "Please enter a number greater than 0 for parameter HelixDiameter (0)."},
        {"Stepdown", "[s: \"2\", \"0.2\", \"0.5\", \"20.5\"]",
         "[s: \"0\", \"0.2\", \"0.5\", \"20.5\"]", "(5173)",
         "Please enter a number greater than 0 for parameter Stepdown (0)."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string macro = roughing;
        const std::size_t at = macro.find(c.from);
        ASSERT_NE(at, std::string::npos);
        macro.replace(at, std::strlen(c.from), c.to);
        if (std::strcmp(c.name, "HelixDiameter") == 0) {
            const std::string names = "[s: \"LinkRetractStyle\", \"DefaultEntityLabel\"]";
            macro.replace(macro.find(names), names.size(),
                          "[s: \"LinkRetractStyle\", \"DefaultEntityLabel\", \"HelixDiameter\"]");
        }
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.check), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(std::string(c.name) +
                               " is 0, which its check refuses, so the plan "
                               "was not run. Give " +
                               c.name + " a value that the check's own line above asks for"),
                  std::string::npos)
            << run.Context();
        EXPECT_NE(run.err.find(std::string(c.plan) + " failed: Validation of the plan parameters"),
                  std::string::npos)
            << run.Context();
    }
}

// A parameter that picks one of a few ways of working refuses a value that
// is none of them at the plan's checks, where it ran as some way of its
// own choosing before, and the user hears which values there are.
TEST(UserMistakes, AValueThatIsNoneOfTheChoicesIsRefusedNamingTheChoices)
{
    const std::string roughing =
        SExampleJobRun::ReadWhole(kSource / "examples/strategies/roughing.mco");
    const std::string given = "[s: \"LinkRetractStyle\", \"DefaultEntityLabel\"],\n"
                              "                           [s: \"2\", Quoted(\"Roughing\")]";
    const struct
    {
        const char* name;
        const char* value;
        const char* told;  // empty: the plan runs
    } cases[] = {
        {"LinkRetractStyle", "99",
         "LinkRetractStyle is 99, which is none of its choices, so the plan was not run. Give "
         "LinkRetractStyle one of 0 (Shortest route), 1 (Minimal vertical retract), 2 (Full "
         "vertical retract)."},
        {"LinkRetractStyle", "-1", "LinkRetractStyle is -1, which is none of its choices"},
        {"LinkTrimmingStyle", "3",
         "LinkTrimmingStyle is 3, which is none of its choices, so the plan was not run. Give "
         "LinkTrimmingStyle one of 0 (Machine all of pass), 1 (Minimize trimming), 2 (Fully "
         "trim pass)."},
        {"LinkRetractStyle", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        std::string macro = roughing;
        const std::size_t at = macro.find(given);
        ASSERT_NE(at, std::string::npos);
        macro.replace(at, given.size(),
                      std::string("[s: \"") + c.name + "\", \"DefaultEntityLabel\"], [s: \"" +
                          c.value + "\", Quoted(\"Roughing\")]");
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        if (!*c.told) {
            EXPECT_EQ(run.exitStatus, 0) << run.Context();
            EXPECT_EQ(run.err.find("none of its choices"), std::string::npos) << run.Context();
            continue;
        }
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("\"Roughing\" (5149) failed: Validation of the plan parameters"),
                  std::string::npos)
            << run.Context();
    }
}

// A choice that only its help text lists, as the program's units of a post,
// is held to those values like one a dialog offers, and a word given for it
// (a unit's name) is told by the numbers it takes, after the compiler's line,
// and only there.
TEST(UserMistakes, AChoiceListedOnlyInItsHelpIsRefusedNamingItsValues)
{
    const struct
    {
        const char* text;
        const char* told;  // null: no choice refused
    } cases[] = {
        {"\"2\"", "error: TapefileUnits is 2, which is none of its choices, so the plan was not "
                  "run. Give TapefileUnits one of 0 (Millimetres), 1 (Inches).\n"},
        {"\"inch\"", "error: TapefileUnits picks one of a few ways of working by its number, and "
                     "inch is none: give it one of 0 (Millimetres), 1 (Inches).\n"},
        {"Quoted(\"in\")", "error: TapefileUnits picks one of a few ways of working by its "
                           "number, and \"in\" is none: give it one of 0 (Millimetres), 1 "
                           "(Inches).\n"},
        {"\"1\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A post of no toolpaths: it fails for want of them once its checks
        // pass.
        const std::string body =
            "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], [s: Quoted(\".\")], "
            "false);\n    return [e: CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
            "[e: Folder([e: ])], [s: \"PostProcessorName\", \"FileName\", \"TapefileUnits\"], "
            "[s: Quoted(\"G-code\"), Quoted(\"./part.ngc\"), " +
            std::string(c.text) + "], false)];\n";
        const SExampleJobRun run(kSource, HelperJob("", body), "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        if (!c.told) {
            EXPECT_EQ(run.err.find("TapefileUnits"), std::string::npos) << run.Context();
            EXPECT_NE(run.err.find("was given no toolpaths"), std::string::npos) << run.Context();
            continue;
        }
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        // What to give is told once: a word's choice line says it, and the
        // parameter's own "has no value" would say it again in other terms.
        EXPECT_EQ(run.err.find("has no value"), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("(5140) failed: Validation of the plan parameters failed"),
                  std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("was given no toolpaths"), std::string::npos) << run.Context();
    }
}

// A required input left empty fails its plan with what to give it first:
// its name and what it must hold, not the record the plan missed in it.
TEST(UserMistakes, ARequiredInputLeftEmptyIsToldAsWhatToGive)
{
    const std::string linked = "    return [e: CreatePlan(5163, [s: \"MachiningPasses\"], "
                               "[e: ekRaster], [s: ], [s: ], false)];\n";
    const struct
    {
        const char* what;
        std::string body;
        const char* failed;
    } cases[] = {
        {"raster given nothing",
         "    entity ekRaster = CreatePlan(5124, [s: ], [e: ], [s: ], [s: ], false);\n" + linked,
         "(5124) failed: Give ConstraintBoundaries the boundaries to keep the passes to (a "
         "Boundaries plan, as BoundaryPlan makes): the input is empty, so the plan found nothing "
         "to read in it.\n"},
        {"raster given only its boundaries",
         "    entity ekRaster = CreatePlan(5124, [s: \"ConstraintBoundaries\"], "
         "[e: BoundaryPlan(Outline(), \"Outline\")], [s: ], [s: ], false);\n" +
             linked,
         "(5124) failed: Give Surfaces the model to machine (a loader's or tessellation's "
         "output): the input is empty"},
        {"linking given nothing",
         "    return [e: CreatePlan(5163, [s: ], [e: ], [s: ], [s: ], false)];\n",
         "(5163) failed: Give MachiningPasses the passes to link (a passes plan that makes "
         "some): the input is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(kSource, HelperJob("", c.body), "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.failed), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("Record is not"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("is empty)"), std::string::npos) << run.Context();
    }
}

// CL data whose moves come before any tool definition gives nothing: the
// model says which file and record, and what to add before it, and the load
// fails as a file the engine refused, not as a model read.
TEST(UserMistakes, CLDataMovingBeforeAnyToolSaysWhereAndWhatToAdd)
{
    const std::string file = (kSource / "tests/data/cld/three-records-format0.cld").string();
    const SExampleJobRun run(kSource,
                             SExampleJobRun::SCommandLine{"build/release/kavrel --model " + file});
    EXPECT_EQ(run.exitStatus, 1) << run.Context();
    EXPECT_NE(run.err.find("(5153) failed: The CL data file gave nothing to load: no toolpath was "
                           "made of its records. A toolpath takes the moves after a tool "
                           "definition (type 2000, subtype 20): correct the record an error above "
                           "names, or give a file of toolpaths."),
              std::string::npos)
        << run.Context();
    EXPECT_NE(run.err.find("error: CL data file \"" + file +
                           "\", record 2: a move comes before any tool definition, and no "
                           "toolpath is made of the moves that come before one. Add a tool "
                           "definition record (type 2000, subtype 20: the tool's sizes) before "
                           "the first move."),
              std::string::npos)
        << run.Context();
    EXPECT_EQ(Count(run.err, "a move comes before any tool definition"), 1u) << run.Context();
}

// CL data read by the loader is picked by toolpath number: a file with none
// fails its loader, saying it gave nothing, and the picking plan is not told
// of a feed rate computed from a toolpath that is not there.
TEST(UserMistakes, AToolpathNumberOfNoToolpathOfTheCLDataIsTold)
{
    const std::string file = (kSource / "tests/data/cld/three-records-format0.cld").string();
    const std::string macro = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted(")" +
                              file + R"("), "true"]);
    entity ekPicked = Plan(5214, [s: "MachiningPasses"], [e: ekLoader],
                           [s: "ToolpathNumber", "DefaultEntityLabel"], [s: "0", Quoted("Picked")]);
    return [e: CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekPicked])],
                          [s: "PostProcessorName", "FileName"],
                          [s: Quoted("G-code"), Quoted("./cl.ngc")], false)];
}
)";
    const SExampleJobRun run(kSource, macro, "--progress=none --summary");
    EXPECT_EQ(run.exitStatus, 1) << run.Context();
    EXPECT_NE(run.err.find("\"Database Loader [three-records-format0.cld]\" (5153) failed: The "
                           "CL data file gave nothing to load"),
              std::string::npos)
        << run.Context();
    EXPECT_EQ(run.err.find("FeedrateRapid"), std::string::npos) << run.Context();
}

// A Boundaries plan takes a boundary collection, which it hands on as its
// own output: given a plan or other geometry there, it fails naming what it
// was given and what to give, where the run ended in an internal failure
// when the host read the plan's boundaries.
TEST(UserMistakes, ABoundariesPlanGivenNoBoundaryCollectionSaysWhatToGive)
{
    const struct
    {
        const char* given;
        const char* told;
    } cases[] = {
        {"BoundaryPlan(Outline(), \"Outline\")",
         "given the plan \"Outline\" (5159, Boundaries Plan), where it takes a boundary "
         "collection: the plan was not run. Give BoundariesIn the boundaries themselves, as "
         "Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary(...)); where a plan makes the "
         "boundaries already, as a Boundaries plan does, read that plan in place of this one."},
        {"Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"],\n"
         "                [s: Quoted(\"examples/parts/insert.stl\"), \"true\"])",
         "given the plan \"Database Loader [insert.stl]\" (5153, Database Loader Plan), where it "
         "takes a boundary collection"},
        {"CreateTransformationMatrix([r: 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1])",
         "given an entity of type 124, IGES Transformation Matrix, where it takes a boundary "
         "collection: the plan was not run. Give BoundariesIn the boundaries, as "
         "Create2DBoundaryCollectionEx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const std::string macro =
            HelperJob("", std::string("    entity ek = ") + c.given +
                              ";\n    return [e: Plan(5159, [s: \"BoundariesIn\"], [e: ek], "
                              "[s: \"DefaultEntityLabel\"], [s: Quoted(\"Copy\")])];\n");
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(std::string("kavrel: plan \"Copy\" (5159) failed: The input "
                                           "BoundariesIn of a Boundaries plan (5159) is ") +
                               c.told),
                  std::string::npos)
            << run.Context();
        EXPECT_NE(run.err.find("kavrel: error 101 (plan failed)"), std::string::npos);
        EXPECT_EQ(run.err.find("error 105"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("not of the expected type"), std::string::npos) << run.Context();
    }
}

// An error of CreatePlan made through the job's helper is told at the
// user's call, as its warnings are, and the call is not told again as a
// caller; a call of the user's own helper is told with its caller after it.
TEST(UserMistakes, ACreatePlanErrorThroughAHelperIsToldAtTheUsersCall)
{
    const struct
    {
        const char* what;
        const char* call;
        const char* told;
    } cases[] = {
        {"a kind that is none", "Plan(9999, [s: ], [e: ], [s: ], [s: ])",
         "error: A runtime error occured while executing job.mco, line 8. CreatePlan: 9999 is not "
         "an entity type number."},
        {"inputs that do not pair up", "Plan(5124, [s: \"Surfaces\"], [e: ], [s: ], [s: ])",
         "error: A runtime error occured while executing job.mco, line 8. CreatePlan: 1 input "
         "names do not pair up with 0 input entities."},
        {"a text that is not one expression",
         "Plan(5159, [s: ], [e: ], [s: \"ToolCornerRadius\"], [s: \"2;}int f(){return 1\"])",
         "job.mco(8): error: CreatePlan: the text of parameter \"ToolCornerRadius\" of the plan of "
         "kind 5159 (Boundaries Plan) is not one expression"},
        {"a kind the type table leaves untitled", "Plan(5214, [s: ], [e: ], [s: ], [s: ])",
         "error: A runtime error occured while executing job.mco, line 8. CreatePlan: the plan of "
         "kind 5214 (Load Toolpaths Plan) could not be made: "},
        {"a call of the user's own helper", "Mine(9999)",
         "error: A runtime error occured while executing job.mco, line 4. CreatePlan: 9999 is not "
         "an entity type number. Give the number of a plan kind, such as 5159 for a Boundaries "
         "plan. Called from job.mco, line 8."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string macro =
            HelperJob("entity Mine(const int& nKind)\n{\n"
                      "    return Plan(nKind, [s: ], [e: ], [s: ], [s: ]);\n}\n",
                      std::string("    entity ek = ") + c.call + ";\n    return [e: ];\n");
        const SExampleJobRun run(kSource, macro, "--progress=none");
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("machine-job.mco"), std::string::npos) << run.Context();
        EXPECT_EQ(Count(run.err, "line 8"),
                  std::string(c.told).find("line 8") != std::string::npos ? 1u : 0u)
            << run.Context();
    }
}

// A loader given a path that names no file, or a folder, fails saying what
// the path names, from which folder it was read, and what to give: not in
// the words of the first reader that tried to open it.
TEST(UserMistakes, ALoaderGivenNoFileSaysWhatThePathNames)
{
    const struct
    {
        const char* path;
        const char* told;  // after the quoted path
    } cases[] = {
        {"examples/parts/insert.stll", " is not there: no file has that path from "},
        {"parts/insert.stl", " is not there: no file has that path from "},
        {"examples/parts", " is a folder, not a file, and cannot be loaded. Give the path of a "
                           "model file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string macro = std::string(R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted(")") +
                                  c.path + R"("), "true"]);
    return [e: Plan(5156, [s: "Geometry"], [e: Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ])],
                    [s: ], [s: ])];
}
)";
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        const std::string quoted = std::string("\"") + c.path + "\"";
        EXPECT_NE(run.err.find("(5153) failed: "), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(quoted + c.told), std::string::npos) << run.Context();
        if (std::string(c.told).find("not there") != std::string::npos) {
            EXPECT_NE(run.err.find(quoted + c.told + fs::canonical(run.folder.Path()).string() +
                                   ", the folder the job runs in. Check the path in FileName, or "
                                   "give the file's whole path."),
                      std::string::npos)
                << run.Context();
        }
        EXPECT_EQ(run.err.find("was not found."), std::string::npos) << run.Context();
    }
}

// A boundary whose points all coincide, as a circle of radius 0, encloses
// nothing: it is told at the user's line, where the plans it bounds would
// make nothing without a word. A boundary of points apart says nothing.
TEST(UserMistakes, ABoundaryOfCoincidentPointsIsTold)
{
    const struct
    {
        const char* boundary;
        const char* told;  // null: nothing told
    } cases[] = {
        {"Round(5, 2, 0, false)",
         "job.mco(4): warning: Create2DBoundary: all 48 points of the boundary lie at (5, 2): it "
         "encloses nothing, and a plan bounded by it finds nothing inside. Give points apart, as "
         "a circle of a radius above 0."},
        {"Create2DBoundary([r: 1, 1, 1, 1, 1, 1], [i: 0, 1, 2, 0], true)",
         "job.mco(4): warning: Create2DBoundary: all 3 points of the boundary lie at (1, 1)"},
        {"Round(5, 2, 3, false)", nullptr},
        // Corners given out of order make a bow-tie of two lobes.
        {"Create2DBoundary([r: 0, 0, 20, 20, 20, 0, 0, 20], [i: 0, 1, 2, 3, 0], true)",
         "job.mco(4): warning: Create2DBoundary: the boundary crosses itself: its side from point "
         "0 to point 1 crosses its side from point 2 to point 3 at (10, 10). It holds two lobes "
         "that meet there"},
        {"Create2DBoundary([r: 0, 0, 20, 0, 10, 15, 10, -5, 20, 10, 0, 10], [i: 0, 1, 2, 3, 4, "
         "5, 0], true)",
         "warning: Create2DBoundary: the boundary crosses itself: its side from point 0 to point "
         "1 crosses its side from point 2 to point 3 at (10, 0)."},
        {"Create2DBoundary([r: 0, 0, 20, 0, 20, 20, 0, 20], [i: 0, 1, 2, 3, 0], true)", nullptr},
        {"Round(5, 2, 3, true)", nullptr},
        // An open line crossing itself bounds no area.
        {"Create2DBoundary([r: 0, 0, 20, 20, 20, 0, 0, 20], [i: 0, 1, 2, 3], false)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boundary);
        const std::string macro = HelperJob("", std::string("    return [e: BoundaryPlan(") +
                                                    c.boundary + ", \"B\")];\n");
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 0) << run.Context();
        if (c.told) {
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        }
        EXPECT_EQ(Count(run.err, "warning: Create2DBoundary: "), c.told ? 1u : 0u) << run.Context();
    }
}

// A tool size given wrongly fails its plan naming that size in the first
// error the user reads, not a parameter computed from it at the end of a
// chain: a diameter of 0 was told as the shaft profile's radius of half of
// it, a corner radius over the tool's radius as a flat of negative radius.
// A plan that cuts only with a ball nose, given another tool, says so and
// which corner radius to give.
TEST(UserMistakes, AToolSizeGivenWronglyIsTheFirstErrorTold)
{
    const struct
    {
        int kind;
        const char* names;
        const char* values;
        const char* first;  // the first error line starts so
        const char* told;
    } cases[] = {
        {5124, "\"ToolCutterDiameter\"", "\"0\"",
         "error: Please enter a number greater than or equal to 0.002 for parameter "
         "ToolCutterDiameter (0).",
         "ToolCutterDiameter is 0, which its check refuses"},
        {5124, "\"ToolCutterDiameter\", \"ToolCornerRadius\"", "\"-4\", \"0\"",
         "error: Please enter a number greater than or equal to 0.002 for parameter "
         "ToolCutterDiameter (-4).",
         "ToolCutterDiameter is -4, which its check refuses"},
        {5124, "\"ToolCutterDiameter\", \"ToolCornerRadius\"", "\"10\", \"6\"",
         "error: The corner radius ToolCornerRadius (6) is larger than the cutter's diameter "
         "ToolCutterDiameter (10) allows. Give a corner radius of at most 5, or a diameter of at "
         "least 12.",
         "error: Please enter a number greater than or equal to 0 for parameter ToolFlatRadius "
         "(-1)."},
        // A negative corner radius sets the floor of the stock: it is told
        // as itself, not as a stock of 0 below that floor, with a floor
        // stock given too or not.
        {5124, "\"ToolCornerRadius\"", "\"-1\"",
         "error: Please enter a number greater than or equal to 0 for parameter ToolCornerRadius "
         "(-1).",
         "ToolCornerRadius is -1, which its check refuses"},
        {5124, "\"ToolCornerRadius\", \"ToolThicknessZ\"", "\"-1\", \"0.5\"",
         "error: Please enter a number greater than or equal to 0 for parameter ToolCornerRadius "
         "(-1).",
         "ToolCornerRadius is -1, which its check refuses"},
        // More floor stock than the ball's corner leaves room for is told by
        // the stocks, not by the corner radius the stocks shrink.
        {5124,
         "\"ToolCutterDiameter\", \"ToolCornerRadius\", \"ToolThicknessXY\", \"ToolThicknessZ\"",
         "\"6\", \"3\", \"0.2\", \"0.5\"",
         "error: The floor stock ToolThicknessZ (0.5) is above the side stock ToolThicknessXY "
         "(0.2) "
         "by more than the radius of the cutter's flat tip",
         "error: Validation of parameter ToolFlatRadius (6782) failed."},
        {5124, "\"ToolCutterDiameter\", \"ToolCornerRadius\", \"ToolThickness\"",
         "\"6\", \"1\", \"-2\"",
         "error: Please enter a number greater than or equal to -1 for parameter ToolThickness "
         "(-2).",
         "error: ToolThickness fails its check DDV_MinDistance(ToolThickness(), "
         "-ToolCornerRadius()), which reads ToolThickness = -2; ToolCornerRadius = 1. Change "
         "those values until the check holds."},
        {5124, "\"ToolFluteLength\"", "\"-5\"",
         "error: Please enter a number greater than or equal to 3.5 for parameter ToolFluteLength "
         "(-5).",
         "which reads ToolFluteLength = -5; ToolTaperAngle = 0; ToolCornerRadius = 3.5. Change "
         "those values until the check holds."},
        {5124, "\"ToolTaperAngle\"", "\"95\"",
         "error: Please enter a number between 0 and 90 for parameter ToolTaperAngle (95).",
         "ToolTaperAngle is 95, which its check refuses"},
        {5248, "\"ToolCutterDiameter\", \"ToolCornerRadius\", \"RestReferenceToolCutterDiameter\"",
         "\"10\", \"0\", \"12\"", "error: Validation of parameter ToolCornerRadius (6845) failed.",
         "error: A plan of kind 5248 (Rest Finishing Passes Plan) cuts only with a ball nose, "
         "whose corner radius is half its diameter, and its ToolCornerRadius is 0 where the "
         "diameter is 10 (ToolCutterDiameter, grown on each side by ToolThicknessXY less "
         "ToolThicknessZ): the tool is a flat or bull nose end mill. Give ToolCornerRadius 5, or "
         "leave it out for half the diameter"},
        {5248, "\"ToolCutterDiameter\", \"ToolCornerRadius\", \"RestReferenceToolCutterDiameter\"",
         "\"10\", \"2\", \"12\"", "error: Validation of parameter ToolCornerRadius (6845) failed.",
         "its ToolCornerRadius is 2 where the diameter is 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " " + c.values);
        const std::string macro = FacePlanJob(c.kind, c.names, c.values);
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        const std::size_t error = run.err.find("error: ");
        ASSERT_NE(error, std::string::npos) << run.Context();
        EXPECT_EQ(run.err.compare(error, std::strlen(c.first), c.first), 0) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("kavrel: plan \"Face\" (" + std::to_string(c.kind) +
                               ") failed: Validation of the plan parameters failed"),
                  std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("ShaftProfile"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("fails its check ToolIsBallNosed()"), std::string::npos)
            << run.Context();
    }
}

// A roughing whose levels reach past the flutes says what to change: the
// Stepdown where the flutes leave room for a step, the flute length where
// they leave none, as a flat end mill's do at their default, its corner
// radius of 0.
TEST(UserMistakes, LevelsPastTheFlutesSayWhetherTheStepOrTheFlutesAreToChange)
{
    struct SCase
    {
        const char* what;
        const char* names;
        const char* values;
        const char* told;  // null: no warning of the flutes
    };
    const SCase cases[] = {
        {"flutes left at their default", "", "",
         "warning: Levels 2.000000 apart reach past the flute length 0.000000, which is no longer "
         "than the corner radius 0.000000 and so leaves no step the flutes could take: the tool "
         "cuts above its flutes. ToolFluteLength defaults to the corner radius, 0 for a flat end "
         "mill: give the tool's own ToolFluteLength, then a Stepdown of at most the flute length "
         "less the corner radius."},
        {"flutes shorter than the step", ", \"ToolFluteLength\"", ", \"1\"",
         "warning: Levels 2.000000 apart with a corner radius of 0.000000 reach past the flute "
         "length 1.000000: the tool cuts above its flutes. Set Stepdown to the flute length less "
         "the corner radius or less."},
        {"flutes longer than the step", ", \"ToolFluteLength\"", ", \"25\"", nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(
            kSource,
            FacePlanJob(5173, std::string("\"ToolCutterDiameter\", \"ToolCornerRadius\"") + c.names,
                        std::string("\"10\", \"0\"") + c.values),
            "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 0) << run.Context();
        if (c.told)
            EXPECT_EQ(Count(run.err, c.told), 1u) << run.Context();
        else
            EXPECT_EQ(run.err.find("above its flutes"), std::string::npos) << run.Context();
    }
}

// A plan returned that made nothing is told by its label and kind, with
// what making nothing means for the kind and what to change, where the
// error named the kind's number alone.
TEST(UserMistakes, APlanThatMadeNothingIsToldByItsLabelAndWhatItMeans)
{
    const std::string surfaces =
        "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
        "[s: Quoted(\"examples/parts/insert.stl\"), \"true\"]);\n"
        "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekLoader], [s: ], [s: ]);\n";
    // A square over the block's flat top, clear of every corner.
    const std::string flat = "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: 50, -10, 58, "
                             "-10, 58, 10, 50, 10], [i: 0, 1, 2, 3, 0], true), \"Region\");\n";
    const std::string away = "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: 200, 200, "
                             "210, 200, 210, 210, 200, 210], [i: 0, 1, 2, 3, 0], true), "
                             "\"Region\");\n";
    const std::string ball = "[s: \"Surfaces\", \"ConstraintBoundaries\"], [e: ekSurfaces, "
                             "ekRegion], [s: \"DefaultEntityLabel\", \"ToolCutterDiameter\", "
                             "\"ToolCornerRadius\"], [s: Quoted(\"Mine\"), \"6\", \"3\"]";
    const struct
    {
        const char* what;
        std::string body;
        const char* told;
    } cases[] = {
        {"a pencil plan over a flat",
         surfaces + flat + "    return [e: Plan(5135, " + ball + ")];\n",
         "error: The plan \"Mine\" (5135, Pencil Passes Plan) made no passes, so there is no "
         "result of it to show: a pencil plan follows only the concave corners where its tool "
         "touches two surfaces at once"},
        {"a raster off the part", surfaces + away + "    return [e: Plan(5124, " + ball + ")];\n",
         "error: The plan \"Mine\" (5124, Raster Passes Plan) made no passes, so there is no "
         "result of it to show: its tool found nothing to cut on its Surfaces inside its "
         "ConstraintBoundaries"},
        {"a raster whose stepover spans its boundaries",
         surfaces +
             "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -10, -10, 10, -10, 10, 10, "
             "-10, 10], [i: 0, 1, 2, 3, 0], true), \"Region\");\n"
             "    return [e: Plan(5124, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
             "[e: ekSurfaces, ekRegion], [s: \"DefaultEntityLabel\", \"MachStepover\"], "
             "[s: Quoted(\"Mine\"), \"20\"])];\n",
         "warning: MachStepover 20 spans the boundaries' box (20 by 20 mm): the raster's passes, "
         "that far apart, fall on its edges, where the boundaries drop them, and the plan made "
         "nothing."},
        // Two sides of the pocket's square, not back to the first point:
        // told as open, not as loops that keep the tool off the part.
        {"a raster in a boundary left open",
         surfaces +
             "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -40, -28, 40, -28, 40, 28, "
             "-40, 28], [i: 0, 1, 2], true), \"Region\");\n"
             "    return [e: Plan(5124, " +
             ball + ")];\n",
         "warning: 1 of the ConstraintBoundaries, within x -40 to 40 and y -28 to 28, are open: "
         "their points do not come back to the first, so they hold no inside for the tool to "
         "machine, and the plan made nothing. Close each loop"},
        // Four corners of a square without the first again: open as
        // well, where the crossings of its three sides made passes as if
        // closed, or only some of them, by the strategy.
        {"a raster in four corners left open",
         surfaces +
             "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -40, -28, 40, -28, 40, 28, "
             "-40, 28], [i: 0, 1, 2, 3], true), \"Region\");\n"
             "    return [e: Plan(5124, " +
             ball + ")];\n",
         "warning: 1 of the ConstraintBoundaries, within x -40 to 40 and y -28 to 28, are open: "
         "their points do not come back to the first, so they hold no inside for the tool to "
         "machine, and the plan made nothing. Close each loop"},
        {"an area clearance in four corners left open",
         surfaces +
             "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -40, -28, 40, -28, 40, 28, "
             "-40, 28], [i: 0, 1, 2, 3], true), \"Region\");\n"
             "    return [e: Plan(5173, " +
             ball + ")];\n",
         "warning: 1 of the ConstraintBoundaries, within x -40 to 40 and y -28 to 28, are open"},
        {"an area clearance in three corners left open",
         surfaces +
             "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -40, -28, 40, -28, 40, 28, "
             "-40, 28], [i: 0, 1, 2], true), \"Region\");\n"
             "    return [e: Plan(5173, " +
             ball + ")];\n",
         "warning: 1 of the ConstraintBoundaries, within x -40 to 40 and y -28 to 28, are open"},
        {"boundaries of none",
         "    entityList elNone;\n    return [e: Plan(5159, [s: \"BoundariesIn\"], "
         "[e: Create2DBoundaryCollectionEx(0, 0, 0, elNone)], [s: \"DefaultEntityLabel\"], "
         "[s: Quoted(\"Mine\")])];\n",
         "error: The plan \"Mine\" (5159, Boundaries Plan) made no boundaries, so there is no "
         "result of it to show: a Boundaries plan hands on the boundary collection given to "
         "BoundariesIn, and the one given holds no boundary."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(kSource, HelperJob("", c.body), "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(std::string(c.told)), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("kavrel: error 106 (empty result)\n"), std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("plan type"), std::string::npos) << run.Context();
    }
}

// A parameter's text of another type has no value to check, one of no
// finite number none to use, and a value far out of the part's scale takes
// the plan's arithmetic out of range: each
// fails its plan saying what to give, where the first was told as the value
// "unknown." refused by its check and the second by a fault's code alone.
TEST(UserMistakes, AValueOfAnotherTypeOrOutOfScaleSaysWhatToGive)
{
    const struct
    {
        const char* name;
        const char* value;
        const char* told;
    } cases[] = {
        {"MachStepover", "\"\\\"abc\\\"\"",
         "error: MachStepover has no value: its text \"abc\" gives none (the error above that "
         "quotes the text says why), so the plan was not run. Give MachStepover an expression of "
         "its type, real: a number without quotes, a string quoted once more."},
        // A tolerance that far out is refused by the machining tolerance
        // computed from it, its value shown as a power of ten.
        {"Tolerance", "\"1e300\"",
         "error: StepMachTolerance is computed from Tolerance = 1E+300. Give StepMachTolerance a "
         "value of its own, or change the parameters it is computed from."},
        {"MaxHorizontalStepChange", "\"1e300\"",
         "\nThe plan's arithmetic went past the largest numbers it can hold, or met a "
         "division by zero: a parameter far out of the part's scale, as a tolerance, stepover or "
         "size of 1e300, leads it there. Give the plan's tolerances, stepovers and sizes values "
         "of the part's scale."},
        // A text that computes no number, or one too large to hold, is told
        // as its own, where the first failed the plan as bad input data and
        // the second as a fault of the plan's arithmetic by its code.
        {"Tolerance", "\"1e400\"",
         "error: Tolerance has no number for its value: its text 1e400 computes none (as the log "
         "of a negative number does) or one too large to hold, so the plan was not run. Give "
         "Tolerance a number, or an expression that computes one."},
        {"RasterAngle", "\"acos(2)\"",
         "error: RasterAngle has no number for its value: its text acos(2) computes none"},
        // A text that computes nothing is told by its own name where the
        // check that reads it fails first: the check of MachStepover reads
        // StackedPasses, computed from Stepdown, and named MachStepover as
        // the value to change.
        {"Stepdown", "\"0/0\"",
         "error: Stepdown, which the value or the check of MachStepover reads, has no value: its "
         "text 0/0 computes none (a division by zero, or a word where a number is wanted), so the "
         "plan was not run. Give Stepdown an expression of its type, real: a number without "
         "quotes, a string quoted once more."},
        {"ToolBodyLength", "\"0/0\"",
         "error: ToolBodyLength, which the value or the check of MachStepover reads, has no "
         "value: its text 0/0 computes none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string macro = FacePlanJob(5124, std::string("\"") + c.name + "\"", c.value);
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("kavrel: plan \"Face\" (5124) failed"), std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("unknown., which"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("unknown.,"), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find("MachStepover fails its check"), std::string::npos) << run.Context();
    }
}

// A number given outright whose text computes none, where no check reads
// it, fails its plan naming it: an area clearance whose RadExtra was 0/0 made
// an empty toolpath and the run reported success. RadExtra has a check now;
// the boundary offset still has none.
TEST(UserMistakes, ANumberNoCheckReadsThatComputesNoneFailsItsPlan)
{
    const struct
    {
        int kind;
        const char* name;
    } cases[] = {{5173, "BoundaryOutwardsOffsetRad"}, {5124, "RestReferenceToolShaftRadius"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string macro = FacePlanJob(c.kind, std::string("\"") + c.name + "\"", "\"0/0\"");
        const SExampleJobRun run(kSource, macro, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(std::string("error: ") + c.name +
                               " has no number for its value: its text 0/0 computes none"),
                  std::string::npos)
            << run.Context();
        EXPECT_NE(run.err.find("kavrel: plan \"Face\" (" + std::to_string(c.kind) + ") failed"),
                  std::string::npos)
            << run.Context();
    }
}

// A value its check admits on which the plan's work never ends, as a
// pencil net's chord change of 0 that no step meets, a waterline's scan or a
// lead arc far wider than the whole part: refused at the start, naming the
// value and what to give, where the run went on for ever. So are cells,
// offsets, scans and steps far wider than the part, which failed deep
// inside as a "Generic algorithm failure.", a floating-point trap or memory
// run out, naming nothing.
TEST(UserMistakes, AValueOnWhichThePlanWouldNeverEndIsRefused)
{
    const auto face = [](int kind, const char* name, const char* value) {
        return FacePlanJob(kind, std::string("\"") + name + "\"", std::string("\"") + value + "\"");
    };
    // A raster over the insert, linked with the lead given, labelled "Face".
    const auto linked = [](const char* name, const char* value) {
        return InsertJob(
            std::string("    entity ekPasses = Plan(5124, [s: \"Surfaces\", "
                        "\"ConstraintBoundaries\"], [e: ekSurfaces, BoundaryPlan(Outline(), "
                        "\"Outline\")], [s: \"MachStepover\"], [s: \"4\"]);\n"
                        "    return [e: Plan(5163, [s: \"MachiningPasses\"], [e: ekPasses], ") +
            LabelledFace(name, value));
    };
    // The insert's area clearance, 2 mm a level, linked with the value given
    // and labelled "Face"; or the stock it leaves, with the value given.
    const auto roughing = [](const std::string& last) {
        return InsertJob("    entity ekOutline = BoundaryPlan(Outline(), \"Outline\");\n"
                         "    entity ekRough = Plan(5173, [s: \"Surfaces\", "
                         "\"ConstraintBoundaries\"], [e: ekSurfaces, ekOutline], "
                         "[s: \"Stepdown\"], [s: \"2\"]);\n" +
                         last);
    };
    const auto roughingLinked = [&](const char* name, const char* value) {
        return roughing(
            std::string("    return [e: Plan(5149, [s: \"MachiningPasses\"], [e: ekRough], ") +
            LabelledFace(name, value));
    };
    const auto stock = [&](const char* name, const char* value) {
        return roughing(
            std::string("    entity ekLinked = Plan(5149, [s: \"MachiningPasses\"], [e: ekRough], "
                        "[s: ], [s: ]);\n"
                        "    return [e: Plan(5141, [s: \"ConstraintBoundaries\", "
                        "\"MachiningPassesIn\"], [e: ekOutline, Folder([e: ekLinked])], ") +
            LabelledFace(name, value));
    };
    // Passes beside a line across the insert, with the value given.
    const auto alongCurve = [](const char* name, const char* value) {
        return InsertJob(
            std::string("    entity ekLine = BoundaryPlan(Create2DBoundary([r: -15, 0, 15, 0], "
                        "[i: 0, 1], false), \"Line\");\n"
                        "    entity ekCurves = Plan(5190, [s: \"Geometry\"], [e: ekLine], "
                        "[s: ], [s: ]);\n"
                        "    return [e: Plan(5231, [s: \"Curves\", \"Surfaces\", "
                        "\"ConstraintBoundaries\"], [e: ekCurves, ekSurfaces, "
                        "BoundaryPlan(Outline(), \"Outline\")], [s: \"DefaultEntityLabel\", "
                        "\"MachineAlongCurveSide\", \"") +
            name + "\"], [s: Quoted(\"Face\"), \"1\", \"" + value + "\"])];\n");
    };
    const struct
    {
        int kind;
        const char* name;
        std::string job;
        const char* told;
    } cases[] = {
        {5135, "PencilBiTangentMaxContactPointChordChange",
         face(5135, "PencilBiTangentMaxContactPointChordChange", "0"),
         "error: PencilBiTangentMaxContactPointChordChange is 0: "},
        // The theoretical rest areas build the same net.
        {5170, "PencilBiTangentMaxContactPointChordChange",
         face(5170, "PencilBiTangentMaxContactPointChordChange", "0"),
         "error: PencilBiTangentMaxContactPointChordChange is 0: "},
        {5135, "PencilCellResolution", face(5135, "PencilCellResolution", "1e9"),
         "error: PencilCellResolution 1e+09 is more than ten times the width of the model with the "
         "tool beside it (169.487 mm across)"},
        {5135, "PencilBigCellResolution", face(5135, "PencilBigCellResolution", "1e9"),
         "error: PencilBigCellResolution 1e+09 is more than ten times the width of the model"},
        {5170, "PencilBigCellResolution", face(5170, "PencilBigCellResolution", "1e9"),
         "error: PencilBigCellResolution 1e+09 is more than ten times the width of the model"},
        {5174, "BoundaryOutwardsOffsetRad", face(5174, "BoundaryOutwardsOffsetRad", "1e9"),
         "error: BoundaryOutwardsOffsetRad 1e+09 is more than ten times the width of the model"},
        {5132, "MachWeaveResolution", face(5132, "MachWeaveResolution", "1e9"),
         "error: MachWeaveResolution 1e+09 is more than ten times the width of what the plan "
         "scans"},
        {5141, "MachWeaveResolution", stock("MachWeaveResolution", "1e9"),
         "error: MachWeaveResolution 1e+09 is more than ten times the width of what the plan "
         "scans (140 mm across"},
        {5149, "Stepdown", roughingLinked("Stepdown", "1e9"),
         "error: Stepdown 1e+09 is more than ten times the width of the passes and the model it "
         "links"},
        {5231, "MachineAlongCurveSideDistance", alongCurve("MachineAlongCurveSideDistance", "1e9"),
         "error: MachineAlongCurveSideDistance 1e+09 is more than ten times the width of the "
         "model"},
        {5231, "MachineAlongCurveThickness", alongCurve("MachineAlongCurveThickness", "1e9"),
         "error: MachineAlongCurveThickness 1e+09 is more than ten times"},
        {5231, "MachineAlongCurveTrimOffset", alongCurve("MachineAlongCurveTrimOffset", "1e9"),
         "error: MachineAlongCurveTrimOffset 1e+09 is more than ten times"},
        {5248, "PencilBiTangentMaxContactPointChordChange",
         face(5248, "PencilBiTangentMaxContactPointChordChange", "0"),
         "error: PencilBiTangentMaxContactPointChordChange is 0: "},
        {5174, "MachWeaveResolution", face(5174, "MachWeaveResolution", "1e9"),
         "error: MachWeaveResolution 1e+09 is wider than the whole region the levels are scanned "
         "over"},
        {5163, "HorizontalLeadInRadius", linked("HorizontalLeadInRadius", "1e9"),
         "error: HorizontalLeadInRadius 1e+09 is more than ten times the width of the passes"},
        {5163, "HorizontalLeadOutRadius", linked("HorizontalLeadOutRadius", "1e9"),
         "error: HorizontalLeadOutRadius 1e+09 is more than ten times the width of the passes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
        const SExampleJobRun run(kSource, c.job, "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(std::string("Give ") + c.name), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("kavrel: plan \"Face\" (" + std::to_string(c.kind) + ") failed"),
                  std::string::npos)
            << run.Context();
    }
}

// A value far past any sane one that the plan ran on, or failed with deep
// inside, is refused by its own check: a negative step between offset loops
// that the offsetting failed on hundreds of times over, naming only its own
// internals, and a tolerance wider than any cutter, which the linking then
// refused as the size of a cutter the user never gave.
TEST(UserMistakes, AValueFarPastAnySaneOneIsRefusedByItsCheck)
{
    const struct
    {
        int kind;
        const char* name;
        const char* value;
        const char* check;
    } cases[] = {
        {5173, "RadExtra", "-1",
         "error: Please enter a number greater than or equal to 0 for parameter RadExtra (-1)."},
        {5216, "RadExtra", "-1",
         "error: Please enter a number greater than or equal to 0 for parameter RadExtra (-1)."},
        {5173, "StepMachTolerance", "1e9",
         "error: Please enter a number less than or equal to 10000 for parameter "
         "StepMachTolerance (1000000000)."},
        {5124, "StepMachTolerance", "1e9",
         "error: Please enter a number less than or equal to 10000 for parameter "
         "StepMachTolerance (1000000000)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
        const SExampleJobRun run(kSource,
                                 FacePlanJob(c.kind, std::string("\"") + c.name + "\"",
                                             std::string("\"") + c.value + "\""),
                                 "--progress=none --summary");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(c.check), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(std::string(c.name) + " is "), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("kavrel: plan \"Face\" (" + std::to_string(c.kind) +
                               ") failed: Validation of the plan parameters failed"),
                  std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("ReverseEval"), std::string::npos) << run.Context();
    }
}

// A plan that logs the error that ends it, then stops with a text of where
// it stopped ("Bad input data.", a post's runtime error at a line), leads
// its own failure line with that error: the line told only where it stopped.
// A tool's adjusted diameter given far too large is named as itself.
TEST(UserMistakes, APlanStoppedByItsOwnErrorLeadsItsLineWithIt)
{
    const std::string load = "    entity ekPasses = Plan(5124, [s: \"Surfaces\", "
                             "\"ConstraintBoundaries\"], [e: ekSurfaces, BoundaryPlan(Outline(), "
                             "\"Outline\")], [s: \"MachStepover\"], [s: \"4\"]);\n"
                             "    entity ekLinked = Plan(5163, [s: \"MachiningPasses\"], "
                             "[e: ekPasses], [s: ], [s: ]);\n";
    const struct
    {
        const char* what;
        std::string job;
        const char* failed;   // the plan's line from its label
        const char* stopped;  // where it stopped, after the error
    } cases[] = {
        {"a sister tool of a far too large adjusted diameter",
         InsertJob(load + "    return [e: Plan(5207, [s: \"ToolpathIn\"], [e: ekLinked], "
                          "[s: \"DefaultEntityLabel\", \"NumberSisterTools\", "
                          "\"IndexSisterTool\", \"ToolCutterDiameterAdjusted\"], "
                          "[s: Quoted(\"Face\"), \"2\", \"1\", \"1e9\"])];\n"),
         "\"Face\" (5207) failed: ToolCutterDiameterAdjusted is 1E+009 mm, more than the 10000 mm "
         "a cutter may measure either way. Give it a value within 10000 mm.",
         "(That error ended the plan, which stopped with: Bad input data.)"},
        {"a post whose decimals round the points past the toolpath's tolerance",
         InsertJob(load + "    return [e: CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
                          "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", "
                          "\"FileName\", \"DefaultEntityLabel\"], [s: Quoted(\"Shop\"), "
                          "Quoted(\"./o.ngc\"), Quoted(\"Face\")], false)];\n"),
         "\"Face\" (5140) failed: The toolpath \"Raster Toolpath 1 [20x3.5, 0]\" has a tolerance "
         "of 0.02 mm, and the post's setting nDecimals of 0 rounds its points",
         "(That error ended the plan, which stopped with: A runtime error occured while "
         "executing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(kSource, c.job, "--progress=none --summary",
                                 [](const fs::path& root) {
                                     RegisterShopPost(root, kSource / "examples/gcode-post.mco",
                                                      "shop.mco", "Shop", {{"nDecimals", "0"}});
                                 });
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        const std::size_t line = run.err.find(std::string("kavrel: plan ") + c.failed);
        ASSERT_NE(line, std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(c.stopped, line), std::string::npos) << run.Context();
        EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "o.ngc")) << run.Context();
    }
}
