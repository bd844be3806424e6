#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Support/DocumentedCommands.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"

// Every command line that README.md and docs/ tell a reader to run names
// something the project has, and every kavrel job among them is run by a
// test that names it: the pages cannot promise what the program no longer
// does.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string ReadWhole(const fs::path& path)
{
    return SExampleJobRun::ReadWhole(path);
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The commands of a line that chains them with &&.
std::vector<std::string> Chained(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = line.find(" && "); at != std::string::npos;
         at = line.find(" && ", from)) {
        parts.push_back(line.substr(from, at - from));
        from = at + 4;
    }
    parts.push_back(line.substr(from));
    return parts;
}

std::string Unquoted(std::string text)
{
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

// The text of every file of a folder with this extension, one after another.
std::string SourcesOf(const fs::path& folder, const std::string& extension)
{
    std::string text;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            text += ReadWhole(entry.path());
    return text;
}

bool IsExecutable(const fs::path& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IXUSR) != 0;
}

// What is wrong with one command of a page, empty when nothing is.
std::string CheckCommand(const std::string& command)
{
    const std::vector<std::string> words = Words(command);
    if (words.empty())
        return "an empty command";
    const std::string& program = words[0];
    if (program.rfind("./scripts/", 0) == 0) {
        if (!IsExecutable(kSource / program))
            return program + " is not an executable script of the project";
        if (program == "./scripts/bench") {
            // A benchmark given a name of its own is filtered by that name
            // only: the function's name is no case name.
            std::string benchmarks = SourcesOf(kSource / "bench", ".cpp");
            static const std::regex renamed(R"re(BENCHMARK\(([\w<>]+)\)\s*->Name\("([^"]+)"\))re");
            std::smatch found;
            std::string rest = benchmarks;
            std::vector<std::pair<std::string, std::string>> names;
            while (std::regex_search(rest, found, renamed)) {
                names.emplace_back(found[1], found[2]);
                rest = found.suffix();
            }
            for (const auto& [function, name] : names)
                for (std::size_t at = benchmarks.find(function); at != std::string::npos;
                     at = benchmarks.find(function, at + name.size()))
                    benchmarks.replace(at, function.size(), name);
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::string filter = "--benchmark_filter=";
                if (words[i].rfind(filter, 0) != 0)
                    continue;
                // Each alternative names a benchmark of bench/ on its own.
                std::string pattern = Unquoted(words[i].substr(filter.size()));
                std::istringstream alternatives(pattern);
                for (std::string alternative; std::getline(alternatives, alternative, '|');)
                    if (!std::regex_search(benchmarks, std::regex(alternative)))
                        return "no benchmark of bench/ matches " + alternative;
            }
        }
        if (program == "./scripts/fuzz")
            for (std::size_t i = 1; i < words.size(); ++i)
                if (words[i].find_first_not_of("0123456789") != std::string::npos &&
                    !fs::exists(kSource / "fuzz" / (words[i] + ".cpp")))
                    return "no fuzz target " + words[i];
        return {};
    }
    if (program == "cmake" || program == "ctest") {
        const std::string presets = ReadWhole(kSource / "CMakePresets.json");
        for (std::size_t i = 1; i + 1 < words.size(); ++i)
            if (words[i] == "--preset" &&
                presets.find("\"name\": \"" + words[i + 1] + "\"") == std::string::npos)
                return "no preset " + words[i + 1];
        return {};
    }
    if (program == "python3")
        return words.size() > 1 && fs::exists(kSource / words[1]) ? "" : "no script " + command;
    if (program == "build/release/kavrel") {
        // The job's macro or model is the project's, and a test runs it.
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i].rfind("--", 0) != 0 && !fs::exists(kSource / words[i]))
                return "no file " + words[i];
        static const std::string tests = SourcesOf(kSource / "tests", ".cpp");
        if (tests.find("\"" + command + "\"") == std::string::npos)
            return "no test runs \"" + command + "\"";
        return {};
    }
    return "no check knows the program " + program;
}
}  // namespace

TEST(DocumentedCommands, NameWhatTheProjectHas)
{
    const std::vector<SDocumentedCommand> commands = DocumentedCommands(kSource);
    ASSERT_GT(commands.size(), 10u);
    bool quickStart = false;
    for (const SDocumentedCommand& documented : commands) {
        SCOPED_TRACE(documented.page.string() + ", line " + std::to_string(documented.line) + ": " +
                     documented.command);
        quickStart |= documented.page == "README.md" &&
                      documented.command.rfind("./scripts/setup && build/release/kavrel", 0) == 0;
        for (const std::string& command : Chained(documented.command))
            EXPECT_EQ(CheckCommand(command), "");
    }
    EXPECT_TRUE(quickStart) << "the README's first command is gone";
}

// The checker itself: what it takes as a command and its output, and what it
// refuses.
TEST(DocumentedCommands, ReadsCommandsAndTheirOutputFromAPage)
{
    const CScratchFolder folder;
    const fs::path root = folder.Path();
    fs::create_directories(root / "docs");
    std::ofstream(root / "README.md") << "Text.\n\n"
                                         "    build/release/kavrel examples/first.mco\n\n"
                                         "    results: 0\n\n"
                                         "- a list item\n"
                                         "    build/ that continues it\n\n"
                                         "    cmake --preset x &&\n"
                                         "        ctest --preset x\n";
    std::ofstream(root / "docs/PAGE.md") << "# Page\n\n    not a command\n";
    const std::vector<SDocumentedCommand> commands = DocumentedCommands(root);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].command, "build/release/kavrel examples/first.mco");
    EXPECT_EQ(commands[0].output, std::vector<std::string>{"results: 0"});
    EXPECT_EQ(commands[1].command, "cmake --preset x && ctest --preset x");
    EXPECT_TRUE(commands[1].output.empty());
    EXPECT_TRUE(DocumentedOutputMismatches(root, "build/release/kavrel examples/first.mco",
                                           "results: 0\n", "/tmp")
                    .empty());
    EXPECT_EQ(DocumentedOutputMismatches(root, "build/release/kavrel examples/first.mco",
                                         "results: 1\n", "/tmp")
                  .size(),
              1u);
    EXPECT_EQ(CheckCommand("build/release/kavrel examples/none.mco"), "no file examples/none.mco");
    EXPECT_EQ(CheckCommand("./scripts/bench --benchmark_filter='NoSuchBench'"),
              "no benchmark of bench/ matches NoSuchBench");
    EXPECT_EQ(CheckCommand("cmake --preset nowhere"), "no preset nowhere");
    EXPECT_EQ(CheckCommand("make all"), "no check knows the program make");
}

// The host program's page shows the outlines job and the summaries of the
// example insert's model and of its mesh, which declares no unit, each with
// what it prints.
TEST(DocumentedCommands, TheHostProgramsExamplesPrintWhatItsPageShows)
{
    const char* const commands[] = {
        "build/release/kavrel examples/outlines.mco",
        "build/release/kavrel --model examples/parts/insert.igs",
        "build/release/kavrel --model examples/parts/insert.stl",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const SExampleJobRun run(kSource, SExampleJobRun::SCommandLine{command});
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        EXPECT_FALSE(DocumentedBlock(kSource / "docs/KAVREL.md", command).empty())
            << "docs/KAVREL.md no longer shows it";
        for (const std::string& mismatch :
             DocumentedOutputMismatches(kSource, command, run.out, run.folder.Path()))
            ADD_FAILURE() << mismatch;
    }
}

// The host program's page says that a warning whose words came before is
// only counted, and that --log - sends every line to standard error: there,
// where no file keeps the lines, the second of two values a macro shows is
// shown too, and nothing is counted.
TEST(DocumentedCommands, TheLogOnStandardErrorShowsEveryWarning)
{
    const std::string page = SExampleJobRun::ReadWhole(kSource / "docs/KAVREL.md");
    EXPECT_NE(page.find("`--log -` sends every line to standard error"), std::string::npos);
    const std::string macro =
        R"(entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    LogFile(2, "the value is 1");
    LogFile(2, "the value is 2");
    return [e: ];
}
)";
    const SExampleJobRun folded(kSource, macro, "--progress=none");
    ASSERT_EQ(folded.exitStatus, 0) << folded.Context();
    EXPECT_EQ(folded.err, "warning: the value is 1\nwarning: (1 more) the value is 1\n");
    const SExampleJobRun everyLine(kSource, macro, "--progress=none --log -");
    ASSERT_EQ(everyLine.exitStatus, 0) << everyLine.Context();
    EXPECT_NE(everyLine.err.find("warning: the value is 1\nwarning: the value is 2\n"),
              std::string::npos)
        << everyLine.Context();
    EXPECT_EQ(everyLine.err.find("more)"), std::string::npos) << everyLine.Context();
}

// The host program's page says an IGES file's lengths are scaled from the
// unit it declares: the example insert with its global section's unit made
// inches ("1.,1,2HIN" for "1.,2,2HMM") is told as an inch file, and its box
// is the millimetre file's 25.4 times, within the tessellation's tolerance
// at that size.
TEST(DocumentedCommands, AnInchIGESFilesBoxIsItsNumbersInMillimetres)
{
    const std::string page = SExampleJobRun::ReadWhole(kSource / "docs/KAVREL.md");
    EXPECT_NE(page.find("an inch file's\nbox is 25.4 times its numbers"), std::string::npos);
    const auto box = [](const SExampleJobRun& run) {
        std::smatch found;
        std::vector<double> corners;
        if (std::regex_search(run.out, found,
                              std::regex(R"(\nbox \((.*), (.*), (.*)\) \((.*), (.*), (.*)\)\n)")))
            for (std::size_t i = 1; i <= 6; ++i)
                corners.push_back(std::stod(found[i]));
        return corners;
    };
    const SExampleJobRun millimetres(
        kSource,
        SExampleJobRun::SCommandLine{"build/release/kavrel --model examples/parts/insert.igs"});
    const SExampleJobRun inches(
        kSource, SExampleJobRun::SCommandLine{"build/release/kavrel --model inch.igs"},
        [](const fs::path& root) {
            std::string text = SExampleJobRun::ReadWhole(kSource / "examples/parts/insert.igs");
            const std::size_t unit = text.find("1.,2,2HMM,");
            ASSERT_NE(unit, std::string::npos);
            text.replace(unit, 10, "1.,1,2HIN,");
            std::ofstream(root / "inch.igs", std::ios::binary) << text;
        });
    ASSERT_EQ(inches.exitStatus, 0) << inches.Context();
    EXPECT_NE(inches.out.find("model: IGES, unit inch (flag 1)\n"), std::string::npos)
        << inches.Context();
    const std::vector<double> mm = box(millimetres), inch = box(inches);
    ASSERT_EQ(mm.size(), 6u) << millimetres.Context();
    ASSERT_EQ(inch.size(), 6u) << inches.Context();
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(inch[i], 25.4 * mm[i], 0.5) << i << "\n" << inches.Context();
}

// The host program's page shows what a macro that divides by zero at its
// fifth line prints on standard error, line for line.
TEST(DocumentedCommands, TheHostProgramsFailedMacroPrintsWhatItsPageShows)
{
    const SExampleJobRun run(
        kSource, SExampleJobRun::SCommandLine{"build/release/kavrel divide-by-zero.mco"},
        [](const fs::path& root) {
            std::ofstream(root / "divide-by-zero.mco")
                << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelected)\n"
                   "{\n"
                   "    int n = 0;\n"
                   "    int m = 1;\n"
                   "    m = m / n;\n"
                   "    return [e: ];\n"
                   "}\n";
        });
    EXPECT_EQ(run.exitStatus, 1) << run.Context();
    std::vector<std::string> printed;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
        printed.push_back(line);
    ASSERT_FALSE(printed.empty()) << run.Context();
    EXPECT_EQ(DocumentedBlock(kSource / "docs/KAVREL.md", printed.front()), printed)
        << "docs/KAVREL.md no longer shows what it prints";
}

// The host program's page shows what a plan left without an input prints,
// line for line, and what the same plan given a Boundaries plan over no
// boundary prints instead. The page once showed a line no run printed.
TEST(DocumentedCommands, APlanWithoutItsInputPrintsWhatItsPageShows)
{
    struct SCase
    {
        const char* inputs;
        const char* told;
    };
    const SCase cases[] = {
        {"[s: \"Surfaces\"], [e: ekSurfaces]", nullptr},
        {"[s: \"Surfaces\", \"ConstraintBoundaries\"], [e: ekSurfaces, BoundaryPlan([e: ], "
         "\"Nothing\")]",
         "failed: No boundaries were provided for the process."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.inputs);
        const SExampleJobRun run(
            kSource, SExampleJobRun::SCommandLine{"build/release/kavrel no-boundaries.mco"},
            [&](const fs::path& root) {
                std::ofstream(root / "no-boundaries.mco")
                    << "include \"examples/machine-job.mco\"\n"
                       "entityList main(const entity& ekBoundaryPlan, const entityList& "
                       "elSelected)\n"
                       "{\n"
                       "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
                       "\"SuppressDialogs\"], [s: Quoted(\"examples/parts/insert.stl\"), "
                       "\"true\"]);\n"
                       "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], "
                       "[s: ]);\n"
                       "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: "
                       "\"Tolerance\"], [s: \"0.002\"]);\n"
                       "    return [e: Plan(5124, "
                    << c.inputs
                    << ", ToolParameters(), BallNoseD6())];\n"
                       "}\n";
            });
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        std::vector<std::string> printed;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("kavrel: "))
                printed.push_back(line);
        ASSERT_EQ(printed.size(), 2u) << run.Context();
        if (c.told) {
            EXPECT_NE(printed.front().find(c.told), std::string::npos) << run.Context();
            const std::string page = SExampleJobRun::ReadWhole(kSource / "docs/KAVREL.md");
            EXPECT_NE(
                page.find(std::string("fails with \"") + (c.told + std::string("failed: ").size())),
                std::string::npos)
                << "docs/KAVREL.md no longer says what it prints";
        } else {
            EXPECT_EQ(DocumentedBlock(kSource / "docs/KAVREL.md", printed.front()), printed)
                << "docs/KAVREL.md no longer shows what it prints";
        }
    }
}
