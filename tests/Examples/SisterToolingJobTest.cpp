#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/StockCheck.h"

// Sister tooling as a new user tries it on the README's main job:
// examples/sister-tooling.mco shares the finishing between tool 2 and its
// sister, tool 5, checks both halves, combines the finishing alone and
// posts the halves into sister.ngc, which LinuxCNC's interpreter reads back.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The one run of the job, made when a test first asks for it.
struct SSisterJobRun
{
    SSisterJobRun()
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        WriteRS274ToolTable(root / "tools.tbl", {{1, 10}, {2, 6}, {3, 8}, {5, 6}});
        const std::string command =
            "cd '" + root.string() + "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp " +
            "XDG_STATE_HOME=\"$PWD/state\" KAVREL_LOG_STDERR=1 '" + HostProgram() +
            "' examples/sister-tooling.mco --summary > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
        tape = root / "sister.ngc";
        program = ReadWhole(tape);
        interpreted = RS274Available() && fs::exists(tape);
        if (interpreted)
            canon = InterpretProgram(tape, root / "tools.tbl");
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
    fs::path tape;
    std::string program;
    bool interpreted = false;
    // The job's roughing and semi-finishing by the end mill, whose stock the
    // sister tools finish, then the two halves.
    SInterpretedProgram canon;
};

constexpr int kEndMill = 1, kBall = 2, kSisterBall = 5;

const SSisterJobRun& SisterJob()
{
    static const SSisterJobRun run;
    return run;
}

std::vector<std::string> SummaryLines(const std::string& out)
{
    std::vector<std::string> lines;
    const std::regex summary("summary: [^\n]*");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), summary);
         it != std::sregex_iterator(); ++it)
        lines.push_back(it->str());
    return lines;
}

double CuttingLength(const std::string& summary)
{
    std::smatch match;
    if (!std::regex_search(summary, match, std::regex("cutting ([0-9.]+) mm")))
        return -1;
    return std::stod(match[1]);
}

TEST(SisterToolingJob, CombinesSummarisesAndChecksBothHalvesClean)
{
    const SSisterJobRun& run = SisterJob();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<std::string> summaries = SummaryLines(run.out);
    ASSERT_EQ(summaries.size(), 2u) << run.out;
    // The combined finishing first, then the finishing itself: the same
    // tool and the same cutting length.
    for (const std::string& summary : summaries)
        EXPECT_EQ(summary.rfind("summary: tool 2 (diameter 6, corner radius 3), ", 0), 0u)
            << summary;
    EXPECT_GT(CuttingLength(summaries[0]), 1000);
    EXPECT_NEAR(CuttingLength(summaries[0]), CuttingLength(summaries[1]), 0.05);
    EXPECT_NE(run.out.find("NC file: "), std::string::npos);
    EXPECT_NE(run.out.find("/sister.ngc\n"), std::string::npos) << run.out;
    // Both checkers ran and found nothing.
    EXPECT_EQ(run.err.find("CHECKER"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("plan Toolpath Checker 1 ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("plan Toolpath Checker 2 ["), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("failed"), std::string::npos) << run.err;
}

TEST(SisterToolingJob, EachToolCutsAboutHalfOfTheProgram)
{
    const SSisterJobRun& run = SisterJob();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::size_t first = run.program.find("T2 M6");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(run.program.find("T5 M6", first), std::string::npos);
    if (!run.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    EXPECT_EQ(run.canon.errors, "");
    std::map<int, double> feed;
    for (const SCanonMove& m : run.canon.moves)
        if (m.kind != ECanonMoveKind::kTraverse && m.tool != kEndMill)
            feed[m.tool] += MoveLength(m);
    ASSERT_EQ(feed.size(), 2u);
    const double total = feed.begin()->second + feed.rbegin()->second;
    for (const auto& [tool, length] : feed) {
        SCOPED_TRACE(tool);
        EXPECT_GE(length / total, 0.4);
        EXPECT_LE(length / total, 0.6);
    }
}

TEST(SisterToolingJob, NeitherHalfGougesAndNoRapidEntersThePart)
{
    const SSisterJobRun& run = SisterJob();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    if (!run.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    // rs274 numbers the tools by their pockets: each of the two has its own.
    std::map<int, int> tools;
    for (const SCanonMove& m : run.canon.moves)
        tools[m.tool] += 1;
    CheckToolTable table;
    for (const auto& [tool, count] : tools)
        if (tool >= 0 && tool != kEndMill)
            table[tool] = {ECheckCutterShape::kBallNose, 3, -0.014};
    ASSERT_EQ(table.size(), 2u);
    // The end mill as its semi-finishing leaves the pocket: with nothing
    // left (the main job's tests hold its roughing to the 0.5 mm it leaves).
    table[kEndMill] = {ECheckCutterShape::kFlatEnd, 5, -0.014};
    const SGougeReport gouges = CheckGouges(run.canon.moves, part, table);
    EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
    EXPECT_GT(gouges.samples, 10000u);
    const SGougeReport rapids = CheckRapids(run.canon.moves, part, table);
    EXPECT_TRUE(rapids.Passed()) << rapids.Describe();
}

// The halves followed through the stock as the machine meets it: the main
// job's block roughed and semi-finished by the end mill, then finished by
// the two balls, all in sister.ngc: tool 1 the end mill, 2 and 5 the balls.
// The balls are those of the catalogue, on a D6 neck in a D20 holder 40 mm
// above the tip, and take on no more than the roughing's steps and stock
// leave them.
TEST(SisterToolingJob, BothHalvesCutTheRoughedStockWithinTheToolsReach)
{
    const SSisterJobRun& run = SisterJob();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    if (!run.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(run.canon.errors, "");
    // The first move comes from rs274's origin.
    const std::vector<SCanonMove> moves(run.canon.moves.begin() + 1, run.canon.moves.end());
    const auto roughingMoves = static_cast<std::size_t>(std::count_if(
        moves.begin(), moves.end(), [](const SCanonMove& m) { return m.tool == kEndMill; }));
    ASSERT_GT(roughingMoves, 1000u);
    ASSERT_GT(moves.size(), roughingMoves + 1000);

    SStockTool ball = DefaultHolderTool(ECheckCutterShape::kBallNose, 3, 25);
    ball.holderRadius = 10;
    ball.holderHeight = 40;
    ball.maxEngagement = 3;
    const StockToolTable tools = {
        {kEndMill, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 5, 25)},
        {kBall, ball},
        {kSisterBall, ball},
    };
    const SStockBlock block{-60, -40, 60, 40, 0, 39.3, 0.25};
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    const SStockReport report = CheckStock(moves, block, tools, part);
    EXPECT_TRUE(report.Passed()) << report.Describe();
    // Both balls did cut.
    EXPECT_GT(report.deepestEngagement.at(kBall), 0.1);
    EXPECT_GT(report.deepestEngagement.at(kSisterBall), 0.1);
}
}  // namespace
