#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Examples/PostedProgramCheck.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"

// The subtraction example of docs/JOBS.md, run as the page shows it: two
// boundaries, each square less the other, their corners within the weave
// resolution the page names.
TEST(JobsPageClaims, SubtractionOfTwoSquaresGivesBothDifferencesWithinTheResolution)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::string page = SExampleJobRun::ReadWhole(source / "docs/JOBS.md");
    const std::size_t plan = page.find("CreatePlan(5184");
    ASSERT_NE(plan, std::string::npos);
    const std::size_t begin = page.rfind("```\n", plan);
    const std::size_t end = page.find("```", plan);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    const std::string macro =
        "include \"examples/machine-job.mco\"\n\n" + page.substr(begin + 4, end - begin - 4);
    const SExampleJobRun run(source, macro, "--progress=none");
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const auto boundaries = run.Boundaries();
    ASSERT_EQ(boundaries.size(), 2u) << run.Context();

    struct SCorner
    {
        double x, y;
    };
    // A−B, then B−A.
    const std::vector<SCorner> expected[] = {
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
        {{10, 20}, {20, 20}, {20, 10}, {30, 10}, {30, 30}, {10, 30}},
    };
    constexpr double kResolution = 0.5;  // mm, MachWeaveResolution's default
    for (const auto& corners : expected) {
        // One of the printed boundaries holds every corner within the resolution.
        const bool found = std::any_of(boundaries.begin(), boundaries.end(), [&](const auto& b) {
            return std::all_of(corners.begin(), corners.end(), [&](const SCorner& c) {
                double nearest = std::numeric_limits<double>::max();
                for (const auto& p : b)
                    nearest = std::min(nearest, std::hypot(p.x - c.x, p.y - c.y));
                return nearest <= kResolution;
            });
        });
        EXPECT_TRUE(found) << "corner (" << corners.front().x << ", " << corners.front().y
                           << ") ...\n"
                           << run.Context();
    }
}

namespace {
struct SPageBlock
{
    int line = 0;  // of its first line on the page, from 1
    std::string text;
};

// The fenced blocks of a page, in order.
std::vector<SPageBlock> FencedBlocks(const std::string& page)
{
    std::vector<SPageBlock> blocks;
    std::size_t at = 0;
    while ((at = page.find("```\n", at)) != std::string::npos) {
        const std::size_t begin = at + 4;
        const std::size_t end = page.find("```", begin);
        if (end == std::string::npos)
            break;
        const int line = 1 + static_cast<int>(std::count(page.begin(), page.begin() + begin, '\n'));
        blocks.push_back({line, page.substr(begin, end - begin)});
        at = end + 3;
    }
    return blocks;
}
}  // namespace

// The job guide's blocks, read in order, are one job: its frame with every
// fragment after it put in place of its "...". Run as a reader would copy
// them, the model loads, the roughing is linked and the posts write its
// programs: in millimetres and inches, with a second tool, linked to a home
// point, and shared between sister tools. A block that no longer fits the others fails, named
// by its line on the page.
TEST(JobsPageClaims, TheGuidesFragmentsMakeOneJobThatPostsItsProgram)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::vector<SPageBlock> blocks =
        FencedBlocks(SExampleJobRun::ReadWhole(source / "docs/JOBS.md"));
    ASSERT_GT(blocks.size(), 5u);
    std::string macro = blocks.front().text;
    const std::size_t gap = macro.find("    ...\n");
    ASSERT_NE(gap, std::string::npos) << "the first block is no longer the frame of a job";
    const int frameLines = static_cast<int>(std::count(macro.begin(), macro.begin() + gap, '\n'));
    // Which block each line of the job came from: the frame's own lines are
    // the first block's.
    std::vector<int> pageLine;
    for (int i = 0; i < frameLines; ++i)
        pageLine.push_back(blocks.front().line + i);
    std::string body;
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        // The whole jobs of the page are run on their own.
        if (blocks[b].text.find("entityList main(") != std::string::npos)
            continue;
        std::istringstream lines(blocks[b].text);
        for (std::string line; std::getline(lines, line);) {
            body += line.empty() ? "\n" : "    " + line + "\n";
            pageLine.push_back(blocks[b].line);
        }
    }
    macro.replace(gap, 8, body);
    const SExampleJobRun run(source, macro, "--summary --progress=none");
    // The first line of the job's own that the run complains of, as the
    // page's block that holds it.
    std::string where;
    const std::size_t mention = run.err.find("job.mco(");
    if (mention != std::string::npos) {
        const int line = std::atoi(run.err.c_str() + mention + 8);
        if (line >= 1 && line <= static_cast<int>(pageLine.size()))
            where = "the block at docs/JOBS.md line " + std::to_string(pageLine[line - 1]) + ": ";
    }
    ASSERT_EQ(run.exitStatus, 0) << where << run.Context() << "\njob:\n" << macro;
    EXPECT_EQ(run.err.find("is not used"), std::string::npos) << where << run.Context();
    EXPECT_NE(run.out.find("results: 2\n"), std::string::npos) << run.Context();
    const std::string program =
        SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "part.ngc");
    EXPECT_NE(program.find("(Toolpath: Roughing)"), std::string::npos) << run.Context();
    EXPECT_NE(program.find("T1 M6"), std::string::npos) << run.Context();
    // The end mill's feeds, as the tools section works them out: its cutting
    // feed and its ramp-down feed, and no other.
    std::set<std::string> feeds;
    const std::regex feed(R"( (F[0-9.]+)\r?\n)");
    for (auto it = std::sregex_iterator(program.begin(), program.end(), feed);
         it != std::sregex_iterator(); ++it)
        feeds.insert((*it)[1]);
    EXPECT_EQ(feeds, (std::set<std::string>{"F1200", "F300"}));
    // The inch post of the same toolpath: G20, and the first move's words
    // those of the millimetre program divided by 25.4.
    const std::string inches =
        SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "part-inch.ngc");
    EXPECT_NE(inches.find("G17 G20 G40 G49 G80 G90 G94"), std::string::npos) << run.Context();
    const auto firstMove = [](const std::string& text) {
        const std::size_t at = text.find("\nG0 X");
        return at == std::string::npos ? std::string()
                                       : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    };
    double x = 0, y = 0, z = 0, xi = 0, yi = 0, zi = 0;
    ASSERT_EQ(std::sscanf(firstMove(program).c_str(), "G0 X%lf Y%lf Z%lf", &x, &y, &z), 3);
    ASSERT_EQ(std::sscanf(firstMove(inches).c_str(), "G0 X%lf Y%lf Z%lf", &xi, &yi, &zi), 3)
        << inches.substr(0, 600);
    EXPECT_NEAR(xi * 25.4, x, 0.001);
    EXPECT_NEAR(yi * 25.4, y, 0.001);
    EXPECT_NEAR(zi * 25.4, z, 0.001);
    // The roughing comes down from the height the linking section works out
    // for it: the insert's top with the roughing's linking clearance over
    // its stepdown and the curls, rounded up.
    const std::string guide = SExampleJobRun::ReadWhole(source / "docs/JOBS.md");
    const std::string worked = "rounded up to a whole millimetre: ";
    const std::size_t claim = guide.find(worked);
    ASSERT_NE(claim, std::string::npos);
    EXPECT_EQ(z, std::atof(guide.c_str() + claim + worked.size())) << firstMove(program);
    // The roughing linked to its home point ends there, as the page says,
    // before the post's own retract (the post ends its blocks with CR LF).
    const std::string home =
        SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "home.ngc");
    EXPECT_NE(home.find("\nG0 X-60 Y-40 Z100\r\nG53 G0 Z0\r\n"), std::string::npos)
        << home.substr(home.size() > 400 ? home.size() - 400 : 0);
    // The ball nose's finishing follows the roughing with its own tool change.
    const std::string twoTools =
        SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "two-tools.ngc");
    const std::size_t roughing = twoTools.find("(Toolpath: Roughing)");
    const std::size_t ball = twoTools.find("\nT2 M6\r\n");
    const std::size_t finishing = twoTools.find("(Toolpath: Finishing)");
    EXPECT_LT(roughing, ball) << twoTools.substr(0, 600);
    EXPECT_LT(ball, finishing);
    EXPECT_NE(finishing, std::string::npos);
    // Each tool starts the coolant its ToolCoolant names after its spindle:
    // flood for the end mill (2), mist for the ball (3), the flood stopped
    // before the mist starts.
    const auto after = [&](const std::string& block, std::size_t from) {
        return twoTools.find("\n" + block + "\r\n", from);
    };
    const std::size_t flood = after("M8", twoTools.find("\nT1 M6\r\n"));
    EXPECT_LT(after("S8000 M3", twoTools.find("\nT1 M6\r\n")), flood) << twoTools.substr(0, 600);
    EXPECT_LT(flood, roughing) << twoTools.substr(0, 600);
    const std::size_t mist = after("M7", ball);
    EXPECT_LT(after("M9", flood), ball);
    EXPECT_LT(mist, finishing) << twoTools.substr(ball, 300);
    EXPECT_EQ(after("M8", ball), std::string::npos) << twoTools.substr(ball, 300);
    // Its two sister pieces change to the second tool between them.
    const std::string sister =
        SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "sister.ngc");
    const std::size_t firstTool = sister.find("\nT1 M6\r\n");
    const std::size_t secondTool = sister.find("\nT6 M6\r\n");
    EXPECT_NE(firstTool, std::string::npos) << sister.substr(0, 600);
    EXPECT_NE(secondTool, std::string::npos) << sister.substr(0, 600);
    EXPECT_LT(firstTool, secondTool);
    EXPECT_NE(sister.find("(Toolpath: Sister Area Clearance Toolpath [2 of 2])"),
              std::string::npos);
    // The rest roughing follows the roughing with its own tool, and cuts.
    const std::filesystem::path restProgram = std::filesystem::path(run.folder.Path()) / "rest.ngc";
    const std::string rest = SExampleJobRun::ReadWhole(restProgram);
    const std::size_t restTool = rest.find("\nT4 M6\r\n");
    const std::size_t restToolpath = rest.find("(Toolpath: Rest roughing)");
    EXPECT_LT(rest.find("\nT1 M6\r\n"), restTool) << rest.substr(0, 600);
    EXPECT_LT(restTool, restToolpath);
    ASSERT_NE(restToolpath, std::string::npos);
    EXPECT_NE(rest.find("\nG1 ", restToolpath), std::string::npos);
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    // Both tools keep the 0.5 mm they leave, within the roughing's tolerance
    // (a third of that stock), the model's tessellation and the program's
    // rounding.
    const double keeps = 0.5 - (AreaClearanceMachiningTolerance(0.02, 0.5) + 0.002 + 0.001);
    SCheckCutter endMill{ECheckCutterShape::kFlatEnd, 5, keeps};
    SCheckCutter restMill{ECheckCutterShape::kFlatEnd, 2, keeps};
    endMill.stock = restMill.stock = 0.5;
    const std::filesystem::path table = std::filesystem::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{1, 10}, {4, 4}});
    ExpectProgramClearOfThePart(restProgram, table, source / "examples/parts/insert.stl",
                                {{1, endMill}, {4, restMill}});
}

// The stock model example as docs/EXAMPLES.md shows it: the plan and its one
// result.
TEST(JobsPageClaims, TheStockModelExamplePrintsItsPlanAndOneResult)
{
    const SExampleJobRun run(
        KAVREL_SOURCE_DIR,
        SExampleJobRun::SCommandLine{"build/release/kavrel examples/stock-model.mco --summary"});
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.out.find("stock model\n"), std::string::npos) << run.Context();
    EXPECT_NE(run.out.find("results: 1\n"), std::string::npos) << run.Context();
}

// The guide's PostOutputRoot section, as a reader copies it into the user
// settings with folders of their own: a post without project settings
// writes into a folder it lists, or one inside it, and a second folder that
// does not exist does no harm; without the section the post is refused.
TEST(JobsPageClaims, APostWritesIntoTheFoldersPostOutputRootLists)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::string page = SExampleJobRun::ReadWhole(source / "docs/JOBS.md");
    const std::size_t line = page.find("\n    \"PostOutputRoot\"=\"");
    ASSERT_NE(line, std::string::npos);
    const std::size_t section = page.rfind("\n    [", line);
    ASSERT_NE(section, std::string::npos);
    const std::string header = page.substr(section + 5, line - section - 5);
    std::string macro = SExampleJobRun::ReadWhole(source / "examples/strategies/roughing.mco");
    const std::size_t settings = macro.find("    CreatePlan(5201,");
    ASSERT_NE(settings, std::string::npos);
    macro.erase(settings, macro.find(";\n", settings) + 2 - settings);
    macro.replace(macro.find("Quoted(\"./roughing.ngc\")"), 24, "Quoted(\"nc/shop/r.ngc\")");
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        const SExampleJobRun run(
            source, macro, "--summary --progress=none", [&](const std::filesystem::path& root) {
                std::filesystem::create_directories(root / "nc/shop");
                if (listed)
                    std::ofstream(root / "settings/user/settings", std::ios::app)
                        << header << "\n\"PostOutputRoot\"=\"" << (root / "missing").string() << ";"
                        << (root / "nc").string() << "\"\n";
            });
        const std::filesystem::path written =
            std::filesystem::path(run.folder.Path()) / "nc/shop/r.ngc";
        EXPECT_EQ(run.exitStatus, listed ? 0 : 1) << run.Context();
        EXPECT_EQ(std::filesystem::exists(written), listed) << run.Context();
        EXPECT_EQ(run.err.find("or in PostOutputRoot: the output file") != std::string::npos,
                  !listed)
            << run.Context();
    }
}

// The guide's parameter texts that do not compile, with the reason it says
// the console gives: a plan of each is refused before it runs with the
// reason quoted after its text.
TEST(JobsPageClaims, AParameterTextThatDoesNotCompileIsRefusedForTheReasonThePageGives)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    std::string page = SExampleJobRun::ReadWhole(source / "docs/JOBS.md");
    std::replace(page.begin(), page.end(), '\n', ' ');
    for (std::size_t at = page.find("  "); at != std::string::npos; at = page.find("  ", at))
        page.erase(at, 1);
    const struct
    {
        const char* text;    // as the parameter's text holds it
        const char* macro;   // as a macro writes it
        const char* reason;  // as the page quotes it
    } cases[] = {
        {"0.5 0.6", "\"0.5 0.6\"", "syntax error : 0.6"},
        {"\"x\"", "Quoted(\"x\")", "cannot convert from constant singlet string to singlet real"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(page.find(std::string("`") + c.reason + "`"), std::string::npos)
            << "the page no longer gives the reason";
        const std::string macro =
            std::string("include \"examples/machine-job.mco\"\n"
                        "entityList main(const entity& ekBoundaryPlan, const entityList& el)\n"
                        "{\n"
                        "    return [e: CreatePlan(5156, [s: ], [e: ], [s: \"Tolerance\"], [s: ") +
            c.macro + "], false)];\n}\n";
        const SExampleJobRun run(source, macro, "--summary --progress=none");
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find(std::string("its expression is ") + c.text + ": " + c.reason + "."),
                  std::string::npos)
            << run.Context();
        EXPECT_NE(run.err.find("The plan will not be run."), std::string::npos) << run.Context();
    }
}

// A post of one's own, registered by the section the post-processors page
// shows with the path of one's copy, posts under its name; the copy's
// decimals too coarse for the toolpath's tolerance are refused with the
// words the page quotes, and no program is written.
TEST(JobsPageClaims, APostRegisteredAsThePostsPageShowsPostsAndRefusesDecimalsTooCoarse)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::string page = SExampleJobRun::ReadWhole(source / "docs/POST-PROCESSORS.md");
    const std::size_t begin =
        page.find("    [SOFTWARE\\VLD\\Kavrel\\kernel\\PostProcessors\\Shop]\n");
    ASSERT_NE(begin, std::string::npos) << "the page no longer shows the section";
    std::string section;
    std::istringstream lines(page.substr(begin, page.find("\n\n", begin) - begin));
    for (std::string line; std::getline(lines, line);)
        section += line.substr(4) + "\n";
    const std::string example = "/path/to/shop-post.mco";
    ASSERT_NE(section.find(example), std::string::npos) << section;
    std::string flat = page;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const std::string refusal = "Set nDecimals at the top of the post program to 2 or more, or "
                                "give the toolpath a tolerance of 0.05 mm or more.";
    EXPECT_NE(flat.find("`nDecimals` 1 under a finishing within 0.02 mm"), std::string::npos);
    EXPECT_NE(flat.find("… " + refusal), std::string::npos) << "the page no longer quotes it";

    std::string job = SExampleJobRun::ReadWhole(source / "examples/strategies/raster.mco");
    const std::string posted = "Quoted(\"G-code\"), Quoted(\"./raster.ngc\")";
    ASSERT_NE(job.find(posted), std::string::npos);
    job.replace(job.find(posted), posted.size(), "Quoted(\"Shop\"), Quoted(\"./shop.ngc\")");
    const std::string post = SExampleJobRun::ReadWhole(source / "examples/gcode-post.mco");
    const std::string decimals = "\nint nDecimals = 4;";
    ASSERT_NE(post.find(decimals), std::string::npos);
    for (const int set : {4, 1}) {
        SCOPED_TRACE(set);
        const SExampleJobRun run(
            source, job, "--summary --progress=none", [&](const std::filesystem::path& root) {
                std::string copy = post;
                copy.replace(copy.find(decimals), decimals.size(),
                             "\nint nDecimals = " + std::to_string(set) + ";");
                std::ofstream(root / "shop-post.mco", std::ios::binary) << copy;
                std::string registered = section;
                registered.replace(registered.find(example), example.size(),
                                   (root / "shop-post.mco").string());
                std::ofstream(root / "settings/user/settings", std::ios::app) << "\n" << registered;
            });
        const bool refused = set == 1;
        EXPECT_EQ(run.exitStatus, refused ? 1 : 0) << run.Context();
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(run.folder.Path()) / "shop.ngc"),
                  !refused)
            << run.Context();
        EXPECT_EQ(run.err.find(refusal) != std::string::npos, refused) << run.Context();
    }
}
