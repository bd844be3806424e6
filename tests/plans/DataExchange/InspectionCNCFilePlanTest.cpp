/*
 * Tests the plan that writes probing vectors into a program file for a machine control.
 * SProgramRun puts a file plan on top of a vectors plan, runs the evaluator and reads the written
 * text back, which Rows cuts into table lines and Words into fields. The first tests check bytes,
 * row selection, units, task texts and template lines. The later ones check refusals and failures
 * by the failure text, the log and what is left in the folder. Each case of a table builds a
 * fixture of its own.
 */
#include "plans/DataExchange/InspectionCNCFilePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "InspectionFixture.h"

namespace {
using namespace InspectionCNCParam;

// Ends the head of the program and begins the table. Rows searches for it, so the spacing must
// match the writer's to the character.
const std::string kDirLine = "0" + std::string(7, ' ') + "DIR" + std::string(4, ' ') + "2\r\n";

// A text longer than the width comes back whole. The sizes are unsigned, so without the comparison
// 2 - 5 would wrap to a huge count.
std::string Padded(const std::string& text, std::size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// The lines of a program between the DIR line and "[END]", without their CR LF.
std::vector<std::string> Rows(const std::string& program)
{
    std::vector<std::string> rows;
    // A program without this line gives an empty list, just like one whose table is empty, so a
    // test that expects no rows has to check the head as well.
    const std::size_t first = program.find(kDirLine);
    if (first == std::string::npos)
        return rows;
    std::size_t at = first + kDirLine.size();
    while (true) {
        // Only CR LF ends a line here: a lone LF stays inside its row, and text after the last CR
        // LF is dropped.
        const std::size_t end = program.find("\r\n", at);
        if (end == std::string::npos)
            break;
        const std::string line = program.substr(at, end - at);
        if (line == "[END]")
            break;
        rows.push_back(line);
        at = end + 2;
    }
    return rows;
}

// Splits at runs of white space, so column widths are lost; the byte-for-byte test is the one that
// checks them.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

struct SProgramRun : SInspectionFixture
{
    // Writes the program of the vectors to probe.tab; the failure text.
    std::string Write(const std::vector<STestVector>& vectors)
    {
        const CEntityKey cnc = CNCFilePlan(VectorsPlan(vectors), Path());
        bool ok = false;
        const std::string failure = Run<EvaInspectionCNCFilePlan>(cnc, ok);
        // A run that ends not ok without an exception fails here, so callers can judge by the
        // returned text alone.
        EXPECT_TRUE(ok || failure != "<no exception>");
        return failure;
    }

    std::string Path() const { return folder / "probe.tab"; }
    std::string Program() const { return WholeFileText(Path()); }
};
}  // namespace

TEST(CInspectionCNCFilePlan, WritesTheControlsTableByteForByte)
{
    SProgramRun run;
    ASSERT_EQ(run.Write({{{10, 20, 5}, {10, 20, 15}, "Bore1"}}), "<no exception>");
    // The number takes 7 characters, a blank and the name 7 more, and six numbers 11 each with
    // their blank: 80 in all. The 77 blanks after them bring the task text to offset 157.
    std::string row = Padded("1", 7) + " " + Padded("MP1", 6);
    // The start point comes first, then the surface point. The vector points along +z, so the
    // start is at 5 + 9 = 14; the direction point's own z of 15 is not written.
    for (const char* number : {"10", "20", "14", "10", "20", "5"})
        row += " " + Padded(number, 10);
    row += std::string(77, ' ');
    ASSERT_EQ(row.size(), 157u);
    // The test program's folder has no template: none is not an error.
    EXPECT_EQ(run.Program(), "BEGIN probe.tab\r\n" + kDirLine + row + "Bore1\r\n[END]\r\n");
}

TEST(CInspectionCNCFilePlan, WritesARowForEveryValidVectorNamedByItsPosition)
{
    struct Case
    {
        const char* name;
        std::vector<STestVector> vectors;
        std::vector<std::vector<std::string>> rows;  // row number and point name
    };
    const STestVector up{{0, 0, 0}, {0, 0, 10}, "T"};
    const STestVector down{{0, 0, 10}, {0, 0, 0}, "T"};
    const STestVector still{{1, 2, 3}, {1, 2, 3}, "T"};
    const STestVector level{{0, 0, 0}, {10, 0, 0}, "T"};
    STestVector excluded = up;
    excluded.excluded = true;
    // Row numbers count the rows written, while names count input positions: of up, down, up the
    // second is left out, and the third becomes row 2 named MP3. Having no vectors is still a
    // success, with an empty table.
    const Case cases[] = {
        {"no vectors", {}, {}},
        {"second pointing down", {up, down, up}, {{"1", "MP1"}, {"2", "MP3"}}},
        {"direction point on the surface point", {still, up}, {{"1", "MP2"}}},
        {"excluded", {excluded, up}, {{"1", "MP2"}}},
        {"horizontal", {level}, {{"1", "MP1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProgramRun run;
        ASSERT_EQ(run.Write(c.vectors), "<no exception>");
        const std::string program = run.Program();
        // With a start of 0, rfind looks at position 0 alone, which makes this a test for a
        // prefix.
        EXPECT_EQ(program.rfind("BEGIN probe.tab\r\n" + kDirLine, 0), 0u) << program;
        EXPECT_EQ(program.substr(program.size() - 7), "[END]\r\n");
        std::vector<std::vector<std::string>> rows;
        for (const std::string& row : Rows(program)) {
            const std::vector<std::string> words = Words(row);
            // Row number, point name, six coordinates and the task text, which is "T" for each
            // vector here; an empty one would leave eight words.
            ASSERT_EQ(words.size(), 9u) << row;
            rows.push_back({words[0], words[1]});
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// The start lies the approach length from the surface along the vector;
// coordinates are in the current unit.
TEST(CInspectionCNCFilePlan, WritesCoordinatesInTheCurrentUnit)
{
    struct Case
    {
        std::int32_t unit;
        std::vector<std::string> numbers;
    };
    // Unit 0 writes millimetres and unit 1 inches, from the same vector in millimetres: 25.4
    // becomes 1, and the approach of 9 becomes 9 / 25.4 = 0.3543 with four decimals.
    const Case cases[] = {{0, {"25.4", "0", "9", "25.4", "0", "0"}},
                          {1, {"1", "0", "0.3543", "1", "0", "0"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const CScopedLengthUnit unit(c.unit);
        SProgramRun run;
        ASSERT_EQ(run.Write({{{25.4f, 0, 0}, {25.4f, 0, 10}, "T"}}), "<no exception>");
        const std::vector<std::string> rows = Rows(run.Program());
        ASSERT_EQ(rows.size(), 1u);
        const std::vector<std::string> words = Words(rows[0]);
        EXPECT_EQ(std::vector<std::string>(words.begin() + 2, words.begin() + 8), c.numbers);
    }
}

TEST(CInspectionCNCFilePlan, ATaskTextStaysOneFieldOfOneRow)
{
    SProgramRun run;
    ASSERT_EQ(run.Write({{{0, 0, 0}, {0, 0, 1}, "Bo\r\nre\t1 x\x7f\xc3\xa4"}}), "<no exception>");
    const std::string program = run.Program();
    const std::vector<std::string> rows = Rows(program);
    ASSERT_EQ(rows.size(), 1u) << program;
    const std::vector<std::string> words = Words(rows[0]);
    ASSERT_EQ(words.size(), 9u);
    // Each byte that is a blank, a control character or outside ASCII becomes one underscore. CR
    // LF gives two, and the three at the end stand for \x7f and the two bytes \xc3\xa4.
    EXPECT_EQ(words[8], "Bo__re_1_x___");
    // BEGIN, DIR, the row and END: no line end hides in the task.
    std::size_t lineEnds = 0;
    for (std::size_t at = program.find('\n'); at != std::string::npos;
         at = program.find('\n', at + 1))
        ++lineEnds;
    EXPECT_EQ(lineEnds, 4u);
}

TEST(CInspectionCNCFilePlan, CopiesTheTemplateLinesAfterTheBeginLine)
{
    CScratchFolder folder;
    const std::string path = folder / kProbingTemplateName;
    // The template mixes CR LF with LF, has an empty line and leaves its last line open. The
    // program ends each of them with CR LF and keeps the empty one.
    WriteWholeFile(path, "; probe cycle\r\nTCH PROBE 0\n\nLAST");
    EXPECT_EQ(BuildProbingProgram("a.tab", {}, path),
              "BEGIN a.tab\r\n; probe cycle\r\nTCH PROBE 0\r\n\r\nLAST\r\n" + kDirLine +
                  "[END]\r\n");
    EXPECT_EQ(BuildProbingProgram("a.tab", {}, folder / "missing.chk"),
              "BEGIN a.tab\r\n" + kDirLine + "[END]\r\n");
}

// A program named in a folder that is not there fails naming the folder, as
// every other writer's does.
TEST(CInspectionCNCFilePlan, AFileThatCannotBeMadeFailsThePlanNamingIt)
{
    SInspectionFixture job;
    const std::string path = job.folder / "absent/probe.tab";
    const CEntityKey cnc = job.CNCFilePlan(job.VectorsPlan({}), path);
    // Starts as the opposite of what is expected, so the check below shows that the run has set
    // it.
    bool ok = true;
    EXPECT_EQ(job.Run<EvaInspectionCNCFilePlan>(cnc, ok),
              "The output file's folder does not exist: create it, or name a file in a folder "
              "that exists (\"" +
                  job.folder / "absent" + "\").");
    EXPECT_FALSE(ok);
    // The failing run must not make the folder on its way.
    EXPECT_FALSE(std::filesystem::exists(job.folder / "absent"));
}

// A vector that cannot be read stops the writing before the old file is
// replaced.
TEST(CInspectionCNCFilePlan, AFailurePartWayKeepsThePreviousFile)
{
    SInspectionFixture job;
    const std::string path = job.folder / "probe.tab";
    WriteWholeFile(path, "previous\r\n");
    // A readable vector goes in before the foreign member, so the list is not bad from its start.
    const CEntityKey vectors = job.VectorsPlan({{{0, 0, 0}, {0, 0, 1}, "A"}});
    job.AddMember(vectors, InspectionVectorsParam::InspectionVectors,
                  job.Create(kTypeBareTestPlan));
    bool ok = true;
    EXPECT_EQ(job.Run<EvaInspectionCNCFilePlan>(job.CNCFilePlan(vectors, path), ok)
                  .rfind("Record is not of the expected type.", 0),
              0u);
    EXPECT_EQ(WholeFileText(path), "previous\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(job.folder.Path()))
        names.push_back(entry.path().filename().string());
    // Nothing but the old file may be in the folder, so a partly written file under another name
    // would fail the test too.
    EXPECT_EQ(names, std::vector<std::string>{"probe.tab"});
}

// The default name joins the vectors plan's folder, the project prefix and
// the vectors plan's extension, all of which a loaded archive can carry.
TEST(CInspectionCNCFilePlan, APrefixOrExtensionLeavingTheFolderIsRefused)
{
    struct Case
    {
        const char* name;
        std::string prefix;
        std::string extension;
        bool refused;
    };
    const Case cases[] = {
        {"plain", "job", "tab", false},
        {"extension ../x", "job", "../x", true},
        {"extension with a backslash", "job", "a\\\\b", true},
        {"prefix with a separator", "sub/job", "tab", true},
        {"prefix ..", "..", "tab", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SInspectionFixture job;
        CProjectSettings settings = job.database.GetProjectSettings();
        settings.prefix = c.prefix;
        job.database.SetProjectSettings(settings);
        const CEntityKey vectors = job.VectorsPlan({});
        job.SetText(vectors, InspectionVectorsParam::Folder, QuotedText(job.folder.Path()));
        job.SetText(vectors, InspectionVectorsParam::FileExtension, QuotedText(c.extension));
        // No output path is given here, so the evaluator has to put the default name together from
        // the prefix and the extension.
        const CEntityKey cnc = job.Plan(kTypeInspectionCNCFilePlan, vectors);
        std::string extension = c.extension;
        // In the parameter text a doubled backslash is an escape for a single one. The message
        // shows the evaluated text, so one of the two is taken out of the expected path.
        if (const std::size_t escape = extension.find("\\\\"); escape != std::string::npos)
            extension.erase(escape, 1);
        // The parts are joined as plain text: the extension "../x" gives "job.../x", and the
        // prefix ".." gives "...tab".
        const std::string path = job.folder.Path() + "/" + c.prefix + "." + extension;
        bool ok = false;
        const std::string failure = job.Run<EvaInspectionCNCFilePlan>(cnc, ok);
        if (c.refused) {
            EXPECT_EQ(failure.rfind("The probing program \"" + path + "\" is refused", 0), 0u)
                << failure;
        } else {
            EXPECT_EQ(failure, "<no exception>");
            EXPECT_EQ(WholeFileText(path).rfind("BEGIN job.tab\r\n", 0), 0u);
        }
    }
}

TEST(CInspectionCNCFilePlan, APathOutsideTheOutputFoldersIsRefused)
{
    SInspectionFixture job;
    const CEntityKey cnc = job.CNCFilePlan(job.VectorsPlan({}), "/proc/probe.tab");
    bool ok = true;
    EXPECT_EQ(job.Run<EvaInspectionCNCFilePlan>(cnc, ok),
              "Unable to create or open file /proc/probe.tab");
    // The failure text names just the file. The reason for the refusal goes to the log, where this
    // line has to appear exactly once.
    const std::vector<std::string> errors = job.ErrorLines();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "error: The probing program \"/proc/probe.tab\" is not in a folder that "
                         "output may be written to.\n"),
              1)
        << ::testing::PrintToString(errors);
}

TEST(CInspectionCNCFilePlan, AnInputThatIsNoVectorsPlanFailsThePlanWithoutAFile)
{
    struct Case
    {
        const char* name;
        bool bare;  // a plan of another kind, else none
        const char* failure;
    };
    // The two messages differ by one "the", so the texts cannot be shared between the cases.
    const Case cases[] = {{"no input", false, "Record is not of expected type."},
                          {"another kind", true, "Record is not of the expected type."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SInspectionFixture job;
        const std::string path = job.folder / "probe.tab";
        const CEntityKey input = c.bare ? job.Create(kTypeBareTestPlan) : kNoEntity;
        const CEntityKey cnc = job.CNCFilePlan(input, path);
        // Validation refuses such a plan already; the evaluation does too.
        bool valid = true;
        const std::string failure = FailureText([&] {
            EvaInspectionCNCFilePlan evaluator(job.database, cnc);
            // Validation answers with false and does not throw; if it threw, valid would stay true
            // and the test would fail. Evaluate is then called all the same, to show that it
            // refuses the input without relying on validation.
            valid = evaluator.ValidateParameters();
            evaluator.Evaluate(nullptr);
        });
        EXPECT_FALSE(valid);
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}
