#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Host/HostRecording.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroTestSupport.h"
#include "PostProcessing/GCodePostFixture.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ScratchFolder.h"
#include "Support/TreeWalkOnly.h"

// Every example job, run in this process as the host program runs it, once
// with macro bodies on slots where they can be and once on the tree walk
// alone, which defines what they do: the host must receive the same
// records, the plans the same messages, and the post the same programs.
// The jobs that spend their seconds in machining kernels, which no macro
// reaches, run in the optimised build only (MachiningExamples/...); the
// cheap ones run under the sanitizers too.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// The seconds a plan ran stand in its message records; they are the one
// part that may differ between two runs.
constexpr std::size_t kPlanSecondsOffset = 8;
constexpr std::size_t kPlanSecondsBytes = 8;

// The byte that holds a plan message's type number: 0 for a log line.
constexpr std::size_t kPlanTypeOffset = 4;

struct SJobOutcome
{
    bool ran = false;
    // Each record but progress and log lines, as its code and bytes in
    // hexadecimal.
    std::vector<std::string> records;
    // The log lines' records, sorted: the kernels log from the plans'
    // threads, so where a line falls among the plans' records differs from
    // run to run.
    std::vector<std::string> logLines;
    // What the job wrote into its folder, by name; tapes without their date.
    std::map<std::string, std::string> files;
};

// The record's code and bytes; the job's folder, which the tape file
// records name, written as as many 'J's (the scratch folders' names are all
// of one length, so the byte counts before them agree).
std::string RecordText(SHostRecord record, const std::string& job)
{
    const auto at = std::search(record.data.begin(), record.data.end(), job.begin(), job.end());
    if (at != record.data.end())
        std::fill_n(at, job.size(), 'J');
    std::string text = std::to_string(record.code) + ":";
    for (std::size_t i = 0; i < record.data.size(); ++i) {
        const bool seconds = record.code == HostRecord::kPlanMessage && i >= kPlanSecondsOffset &&
                             i < kPlanSecondsOffset + kPlanSecondsBytes;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", seconds ? 0u : record.data[i]);
        text += hex;
    }
    return text;
}

// Runs with the job's folder as the working folder, as the examples are
// run from the folder above examples/.
class CInFolder
{
public:
    explicit CInFolder(const fs::path& folder) : m_old(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~CInFolder() { fs::current_path(m_old); }
    CInFolder(const CInFolder&) = delete;
    CInFolder& operator=(const CInFolder&) = delete;

private:
    fs::path m_old;
};

// One session over the example as the host program's run makes it: open,
// run main, read every tag, close.
SJobOutcome RunJob(const std::string& macro)
{
    CHostSandbox sandbox;
    const CScratchFolder scratch;
    const fs::path job = scratch.Path();
    PrepareExampleJobFolder(job, kSource);
    // The session reads its settings from the sandbox: the post "G-code"
    // is registered there as the host program's folder registers it.
    fs::create_directories(sandbox.PathOf("user"));
    std::ofstream(sandbox.PathOf("user/settings"), std::ios::app)
        << ReadWholeFile((job / "settings/user/settings").string());
    const CInFolder inJob(job);

    SJobOutcome outcome;
    {
        CRecordingHost host;
        host.AskForSummaries();
        host.AskForMessages();
        host.AskForModelSummaries();
        std::vector<std::uint32_t> tags(64);
        std::uint32_t count = static_cast<std::uint32_t>(tags.size());
        outcome.ran =
            host.Open() && host.RunMacro(macro.c_str(), tags.data(), count, nullptr, 0, 0);
        for (std::uint32_t i = 0; outcome.ran && i < count; ++i)
            outcome.ran = host.ReadTag(tags[i]);
        outcome.ran = host.Close() && outcome.ran;
        for (const SHostRecord& record : host.records) {
            if (record.code == HostRecord::kProgress)
                continue;
            const bool logLine =
                record.code == HostRecord::kPlanMessage &&
                HostRecord::Read<std::uint32_t>(record.data.data(), kPlanTypeOffset) == 0;
            (logLine ? outcome.logLines : outcome.records)
                .push_back(RecordText(record, job.string()));
        }
        std::sort(outcome.logLines.begin(), outcome.logLines.end());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(job))
        if (entry.is_regular_file() && !entry.is_symlink())
            outcome.files[entry.path().filename().string()] =
                WithoutDate(ReadWholeFile(entry.path().string()));
    return outcome;
}

// The functions of a macro file and the files it includes that, compiled
// with slots allowed, run on slots: without any the comparison would set
// the tree walk against itself.
int SlotFunctions(const std::string& macro)
{
    const CInFolder inSource(kSource);
    SMacroFixture fixture;
    if (!fixture.environment.CompileString(ReadWholeFile(macro), macro.c_str())) {
        ADD_FAILURE() << macro << " does not compile:\n"
                      << ::testing::PrintToString(fixture.sink.lines);
        return 0;
    }
    std::vector<std::string> files{macro};
    const std::regex include(R"re(^include "([^"]+)")re");
    const std::regex definition(R"re(^[A-Za-z]+ +([A-Za-z_][A-Za-z0-9_]*)\()re");
    int count = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::istringstream lines(ReadWholeFile(files[i]));
        std::smatch match;
        for (std::string line; std::getline(lines, line);) {
            if (std::regex_search(line, match, include)) {
                files.push_back(match[1]);
            } else if (std::regex_search(line, match, definition)) {
                const CMacroFunction* function =
                    fixture.environment.FindFunctionByName(match[1].str().c_str());
                count += function && function->SlotBody();
            }
        }
    }
    return count;
}

// The first record where the two runs part, with both, for the failure
// message; the empty text when they agree.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "<none>";
        const std::string right = i < b.size() ? b[i] : "<none>";
        if (left != right)
            return "record " + std::to_string(i) + ":\n  slot form " + left + "\n  tree walk " +
                   right;
    }
    return "";
}

struct SExampleJob
{
    const char* macro;
    bool plans;   // main builds plans, whose records the host receives
    bool writes;  // the job writes a program or a file into its folder
};

// The macro's path in a failure's message.
void PrintTo(const SExampleJob& job, std::ostream* out)
{
    *out << job.macro;
}

// The macro's name without its folder and ending, for the test's name.
std::string JobName(const ::testing::TestParamInfo<SExampleJob>& info)
{
    std::string name = fs::path(info.param.macro).stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Each file the two runs wrote differently, with its first line that
// differs: printing two whole programs or meshes would bury the difference
// (and take gigabytes to diff); the empty text when they agree.
std::string FileDifferences(const std::map<std::string, std::string>& slots,
                            const std::map<std::string, std::string>& treeWalk)
{
    constexpr std::size_t kShownBytes = 200;
    std::map<std::string, std::pair<const std::string*, const std::string*>> files;
    for (const auto& [name, text] : slots)
        files[name].first = &text;
    for (const auto& [name, text] : treeWalk)
        files[name].second = &text;
    std::string differences;
    for (const auto& [name, texts] : files) {
        if (texts.first && texts.second && *texts.first == *texts.second)
            continue;
        if (!texts.first || !texts.second) {
            differences +=
                name + ": written by the " + (texts.first ? "slot form" : "tree walk") + " alone\n";
            continue;
        }
        std::istringstream a(*texts.first);
        std::istringstream b(*texts.second);
        std::string left;
        std::string right;
        for (int line = 1;; ++line) {
            const bool moreA = static_cast<bool>(std::getline(a, left));
            const bool moreB = static_cast<bool>(std::getline(b, right));
            if (!moreA)
                left = "<end>";
            if (!moreB)
                right = "<end>";
            if (left != right || !moreA || !moreB) {
                differences += name + " line " + std::to_string(line) + ":\n  slot form " +
                               left.substr(0, kShownBytes) + "\n  tree walk " +
                               right.substr(0, kShownBytes) + "\n";
                break;
            }
        }
    }
    return differences;
}

class ExampleMacroForms : public ::testing::TestWithParam<SExampleJob>
{
};

TEST_P(ExampleMacroForms, BothFormsPostTheSameProgramsAndMessages)
{
    const std::string macro = GetParam().macro;
    ASSERT_TRUE(fs::exists(kSource / macro)) << macro;
    // The jobs' own functions build plans through built-ins the slot form
    // leaves to the tree walk; the post's run on slots.
    EXPECT_GT(SlotFunctions(macro) + SlotFunctions("examples/gcode-post.mco"), 0);
    const SJobOutcome slots = RunJob(macro);
    std::optional<SJobOutcome> treeWalk;
    {
        const STreeWalkOnly off;
        treeWalk = RunJob(macro);
    }
    EXPECT_TRUE(slots.ran);
    EXPECT_EQ(slots.ran, treeWalk->ran);
    EXPECT_EQ(FirstDifference(slots.records, treeWalk->records), "");
    EXPECT_EQ(FirstDifference(slots.logLines, treeWalk->logLines), "");
    EXPECT_EQ(FileDifferences(slots.files, treeWalk->files), "");
    // The job did its work: plans ran and sent their records, and a job that
    // writes wrote its files.
    EXPECT_EQ(!slots.records.empty(), GetParam().plans);
    EXPECT_EQ(!slots.files.empty(), GetParam().writes);
}

// A few seconds for both forms together under the sanitizers: the first
// macro, the outlines, and the raster and roughing strategies, whose
// programs the G-code post writes through its macro functions.
const SExampleJob kCheapJobs[] = {
    {"examples/first.mco", false, false},
    {"examples/outlines.mco", true, false},
    {"examples/strategies/raster.mco", true, true},
    {"examples/strategies/roughing.mco", true, true},
};

// The others, each one to ten seconds of machining in the optimised build.
const SExampleJob kMachiningJobs[] = {
    {"examples/export-part.mco", true, true},
    {"examples/machine-curves.mco", true, true},
    {"examples/machine-part-stl.mco", true, true},
    {"examples/machine-part.mco", true, true},
    {"examples/picture.mco", true, true},
    {"examples/sister-tooling.mco", true, true},
    {"examples/stock-model.mco", true, false},
    {"examples/strategies/boundary.mco", true, true},
    {"examples/strategies/constant-stepover.mco", true, true},
    {"examples/strategies/drilling.mco", true, true},
    {"examples/strategies/morphed.mco", true, true},
    {"examples/strategies/pencil.mco", true, true},
    {"examples/strategies/radial.mco", true, true},
    {"examples/strategies/rest-finishing.mco", true, true},
    {"examples/strategies/spiral.mco", true, true},
    {"examples/strategies/waterline.mco", true, true},
};

INSTANTIATE_TEST_SUITE_P(CheapExamples, ExampleMacroForms, ::testing::ValuesIn(kCheapJobs),
                         JobName);
INSTANTIATE_TEST_SUITE_P(MachiningExamples, ExampleMacroForms, ::testing::ValuesIn(kMachiningJobs),
                         JobName);

// A job added to examples/ is compared too: every macro there with a main is
// in one of the lists (the posts and the job library it includes have none).
TEST(ExampleMacroFormsJobs, EveryExampleWithAMainIsCompared)
{
    std::vector<std::string> listed;
    for (const SExampleJob& job : kCheapJobs)
        listed.push_back(job.macro);
    for (const SExampleJob& job : kMachiningJobs)
        listed.push_back(job.macro);
    const std::regex main(R"re((^|\n)entityList +main\()re");
    int found = 0;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(kSource / "examples")) {
        if (entry.path().extension() != ".mco" ||
            !std::regex_search(ReadWholeFile(entry.path().string()), main))
            continue;
        ++found;
        const std::string macro = fs::relative(entry.path(), kSource).generic_string();
        EXPECT_NE(std::find(listed.begin(), listed.end(), macro), listed.end())
            << macro << " has a main but neither form's comparison runs it";
    }
    EXPECT_EQ(found, static_cast<int>(listed.size()));
}
}  // namespace
