#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// The README's job once more, and its finishing toolpath moved 150 mm along
// X by a transform toolpath plan, each posted into a program of its own.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// The programs write four decimals of coordinates stored as floats: a moved
// coordinate may round the other way.
constexpr double kWordTolerance = 0.0001 + 1e-9;  // mm

constexpr char kMacro[] = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entityList elJob = MachinePart("examples/parts/insert.igs", "part.ngc", false);
    entity ekFinishing = GetSinglet(elJob, 2);
    entity ekMoved = CreatePlan(5198, [s: "Geometry"], [e: ekFinishing], [s: "WorkplaneFormulae"],
                                [s: "[s: \"1\", \"150\", \"0\", \"0\", \"0\"]"], false);
    entity ekFirst = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekFinishing])],
                                [s: "PostProcessorName", "FileName"],
                                [s: Quoted("G-code"), Quoted("./first.ngc")], false);
    entity ekSecond = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekMoved])],
                                 [s: "PostProcessorName", "FileName"],
                                 [s: Quoted("G-code"), Quoted("./second.ngc")], false);
    return [e: ekFirst, ekSecond];
}
)";

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct SWord
{
    char letter;
    double value;
};

std::vector<SWord> Words(const std::string& line)
{
    static const std::regex word("([A-Z])(-?[0-9.]+)");
    std::vector<SWord> words;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[1].str()[0], std::stod((*it)[2].str())});
    return words;
}

// Runs the macro in the folder, which writes first.ngc and second.ngc.
void RunMacro(const fs::path& root, const char* macro)
{
    std::ofstream(root / "moved.mco") << macro;
    const std::string command =
        "cd '" + root.string() +
        "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp XDG_STATE_HOME=\"$PWD/state\" '" +
        HostProgram() + "' moved.mco > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = ReadWhole(root / "out.txt");
    const std::string context = "output:\n" + out + "\nerrors:\n" + ReadWhole(root / "err.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << context;
    EXPECT_NE(out.find("NC file: " + (root / "first.ngc").string()), std::string::npos) << context;
    EXPECT_NE(out.find("NC file: " + (root / "second.ngc").string()), std::string::npos) << context;
}

// Checks that second.ngc in the folder is first.ngc with every X word moved
// by shift, comments aside; answers how many X words it compared.
std::size_t ExpectMovedAlongX(const fs::path& root, double shift)
{
    const std::vector<std::string> first = Lines(ReadWhole(root / "first.ngc"));
    const std::vector<std::string> second = Lines(ReadWhole(root / "second.ngc"));
    EXPECT_EQ(first.size(), second.size());
    if (first.size() != second.size())
        return 0;
    std::size_t moves = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].starts_with("("))  // the program's and the toolpath's names
            continue;
        SCOPED_TRACE(first[i] + " | " + second[i]);
        const std::vector<SWord> a = Words(first[i]), b = Words(second[i]);
        EXPECT_EQ(a.size(), b.size());
        if (a.size() != b.size())
            return 0;
        for (std::size_t w = 0; w < a.size(); ++w) {
            EXPECT_EQ(a[w].letter, b[w].letter);
            const double moved = a[w].letter == 'X' ? shift : 0;
            EXPECT_NEAR(b[w].value, a[w].value + moved, kWordTolerance);
            moves += a[w].letter == 'X';
        }
    }
    return moves;
}

TEST(TransformedToolpathJob, TheMovedFinishingDiffersOnlyInItsXWords)
{
    CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    std::ofstream(root / "tools.tbl") << "T2 P2 D6 Z0 ;\n";
    ASSERT_NO_FATAL_FAILURE(RunMacro(root, kMacro));

    if (RS274Available()) {
        // Played back, each program cuts its own part and no deeper into it
        // than the machining, tessellation and STL tolerances together: the
        // moved one the part moved 150 mm along X with it.
        const CheckToolTable tools = {{2, {ECheckCutterShape::kBallNose, 3, -0.014}}};
        const std::vector<SPartTriangle> part =
            ReadPartTriangles(kSource / "examples/parts/insert.stl");
        const struct
        {
            const char* name;
            double shift;
        } programs[] = {{"first.ngc", 0}, {"second.ngc", 150}};
        for (const auto& p : programs) {
            SCOPED_TRACE(p.name);
            const SInterpretedProgram played = InterpretProgram(root / p.name, root / "tools.tbl");
            EXPECT_EQ(played.errors, "");
            std::vector<SPartTriangle> placed = part;
            for (SPartTriangle& t : placed)
                for (SCheckPoint* corner : {&t.a, &t.b, &t.c})
                    corner->x += p.shift;
            const SGougeReport gouges = CheckGouges(played.moves, placed, tools);
            EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
            EXPECT_GT(gouges.samples, 10000u);
            const SGougeReport rapids = CheckRapids(played.moves, placed, tools);
            EXPECT_TRUE(rapids.Passed()) << rapids.Describe();
        }
    }

    EXPECT_GT(ExpectMovedAlongX(root, 150), 1000u);
}
}  // namespace

namespace {
// The example's drilling, linked as the example links it and once more over
// a transform plan that moves its holes 150 mm along X.
constexpr char kDrillingMacro[] = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLinked = GetSinglet(LinkedToolpaths("examples/parts/insert.igs", true), 3);
    entity ekMoved = CreatePlan(5198, [s: "Geometry"], [e: EvaluateE(ekLinked, 6832)],
                                [s: "WorkplaneFormulae"],
                                [s: "[s: \"1\", \"150\", \"0\", \"0\", \"0\"]"], false);
    entity ekMovedLinked = CreatePlan(5223, [s: "MachiningPasses"], [e: ekMoved], [s: ], [s: ],
                                      false);
    entity ekFirst = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
                                [s: "PostProcessorName", "FileName"],
                                [s: Quoted("G-code"), Quoted("./first.ngc")], false);
    entity ekSecond = CreatePlan(5140, [s: "PostProcessorToolpathsIn"],
                                 [e: Folder([e: ekMovedLinked])], [s: "PostProcessorName", "FileName"],
                                 [s: Quoted("G-code"), Quoted("./second.ngc")], false);
    return [e: ekFirst, ekSecond];
}
)";

// The holes moved keep the drilling plan's set-up clearance: each cycle's R
// stands as high over its hole as the unmoved drilling's.
TEST(TransformedToolpathJob, MovedHolesAreLinkedAtTheDrillingsSetUpClearance)
{
    CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    ASSERT_NO_FATAL_FAILURE(RunMacro(root, kDrillingMacro));
    const std::string first = ReadWhole(root / "first.ngc");
    EXPECT_NE(first.find(" R41"), std::string::npos) << first;
    EXPECT_EQ(ExpectMovedAlongX(root, 150), 6u);
}
}  // namespace
