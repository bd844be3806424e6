#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"

// The names a shop gives its job (the program's file, its tools, its
// toolpaths) reach the program's comments as the example posts write them.
// Whatever they hold, the program stays the one program of its moves: a
// name that closes its comment, breaks its line or reads as one of the
// controller's active comments must not be run, and the controller must
// read the program to its end.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

struct SNamesCase
{
    const char* name;
    // As the job's macro gives them, in the string literal of a text
    // parameter, which is read once more as an expression: a line break of
    // the name is "\\n" in the macro, "\\\\n" here.
    std::string tool;
    std::string label;
    std::string file;
};

// LinuxCNC reads no line of more than 251 characters.
const std::string kLongName(300, 'x');

const SNamesCase kCases[] = {
    {"parentheses", "Ball (D6) nose)", "Finish (rough) ) G0 Z-30", "part (2).ngc"},
    {"line breaks", "Ball\\\\nG0 Z-20", "Finish\\\\nM30\\\\n%\\\\nG0 X0 Z-40", "breaks.ngc"},
    {"active comments", "MSG, the ball", "LOGOPEN,finishing.log", "active.ngc"},
    {"names longer than a line", kLongName, kLongName, "long.ngc"},
};

const char* const kPosts[] = {"G-code", "Five-axis"};

// The program of the post numbered post, of the names of the case, or of
// the plain names where there is none.
std::string ProgramFile(std::size_t post, const SNamesCase* c = nullptr)
{
    return std::to_string(post) + (c ? " " + c->file : ".ngc");
}

// A ball nose D6 finishing the example insert in raster passes 6 mm apart,
// its tool and its linking named as given, posted with the post into the
// file.
std::string Posting(const std::string& tool, const std::string& label, const std::string& post,
                    const std::string& file)
{
    return "    elResults += Posted(ekSurfaces, ekOutline, Quoted(\"" + tool + "\"), Quoted(\"" +
           label + "\"), \"" + post + "\", \"" + file + "\");\n";
}

std::string JobMacro()
{
    std::string macro = R"(include "examples/machine-job.mco"

entity Posted(const entity& ekSurfaces, const entity& ekOutline, const string& strTool,
              const string& strLabel, const string& strPost, const string& strFile)
{
    entity ekPasses = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekOutline],
                           [s: "ToolToolNumber", "ToolName", "ToolCutterDiameter", "ToolCornerRadius",
                            "ToolFluteLength", "ToolNumberOfTeeth", "ToolSpindleSpeed",
                            "ToolCuttingFeedrate", "ToolRampDown", "ToolCoolant", "MachStepover",
                            "Tolerance", "ToolThickness"],
                           [s: "2", strTool, "6", "3", "60", "2", "12000", "0.0625", "400", "3",
                            "6", "0.05", "0"]);
    entity ekLinked = Plan(5163, [s: "MachiningPasses"], [e: ekPasses],
                           [s: "LinkRetractStyle", "DefaultEntityLabel"], [s: "2", strLabel]);
    return CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
                      [s: "PostProcessorName", "FileName"],
                      [s: Quoted(strPost), Quoted("./" + strFile)], false);
}

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.stl"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekOutline = BoundaryPlan(Outline(), "Outline");
    entityList elResults = [e: ];
)";
    for (std::size_t post = 0; post < std::size(kPosts); ++post) {
        macro += Posting("Ball nose D6", "Finishing", kPosts[post], ProgramFile(post));
        for (const SNamesCase& c : kCases)
            macro += Posting(c.tool, c.label, kPosts[post], ProgramFile(post, &c));
    }
    return macro + "    return elResults;\n}\n";
}

// The canonical commands of a played program but its comments, each
// without the sequence number rs274 gives it; and the number of comments.
std::vector<std::string> CommandsButComments(const std::string& output, std::size_t& comments)
{
    std::vector<std::string> commands;
    comments = 0;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = CanonNameStart(line);
        if (at == std::string::npos)
            continue;
        if (line.compare(at, 8, "COMMENT(") == 0)
            ++comments;
        else
            commands.push_back(line.substr(at));
    }
    return commands;
}

// The first command where the two lists part, with its place; empty where
// they are the same.
std::string FirstDifference(const std::vector<std::string>& expected,
                            const std::vector<std::string>& found)
{
    for (std::size_t k = 0; k < expected.size() || k < found.size(); ++k) {
        const std::string a = k < expected.size() ? expected[k] : "(none)";
        const std::string b = k < found.size() ? found[k] : "(none)";
        if (a != b)
            return "command " + std::to_string(k) + ": " + b + " in place of " + a;
    }
    return "";
}

TEST(PostedNamesJob, NamesStayInTheirCommentsAndTheProgramIsTheirPlainOnes)
{
    if (!RS274Available())
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed";
    const SExampleJobRun run(kSource, JobMacro(), "", [](const fs::path& root) {
        RegisterShopPost(root, kSource / "examples/five-axis-post.mco", "five-axis-post.mco",
                         "Five-axis", {});
    });
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const fs::path root = run.folder.Path();
    WriteRS274ToolTable(root / "tools.tbl", {{2, 6}});
    for (std::size_t post = 0; post < std::size(kPosts); ++post) {
        SCOPED_TRACE(kPosts[post]);
        const SInterpretedProgram plain =
            InterpretProgram(root / ProgramFile(post), root / "tools.tbl");
        ASSERT_EQ(plain.errors, "");
        std::size_t plainComments = 0;
        const std::vector<std::string> expected = CommandsButComments(plain.output, plainComments);
        ASSERT_GT(expected.size(), 100u);
        for (const SNamesCase& c : kCases) {
            SCOPED_TRACE(c.name);
            const fs::path file = root / ProgramFile(post, &c);
            ASSERT_TRUE(fs::exists(file)) << run.Context();
            const SInterpretedProgram named = InterpretProgram(file, root / "tools.tbl");
            EXPECT_EQ(named.errors, "") << SExampleJobRun::ReadWhole(file).substr(0, 600);
            std::size_t comments = 0;
            EXPECT_EQ(FirstDifference(expected, CommandsButComments(named.output, comments)), "")
                << SExampleJobRun::ReadWhole(file).substr(0, 600);
            EXPECT_EQ(comments, plainComments);
        }
    }
}

}  // namespace
