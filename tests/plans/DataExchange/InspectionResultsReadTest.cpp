#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "InspectionFixture.h"

// The results plan over the probing program of the probing plan, read back
// once the control has filled in the measured columns.

namespace {
constexpr std::size_t kMeasuredColumn = 80;
constexpr std::size_t kMeasuredWidth = 77;

struct SReadResult
{
    CString name;  // of the attributes
    CString task;
    Cxyz<float> measured;
    double deviation;
    bool positive;
    bool inTolerance;
};

struct SResultsRun : SInspectionFixture
{
    // The program of the vectors, written by its plan.
    CEntityKey WriteProgram(const std::vector<STestVector>& vectors)
    {
        const CEntityKey cnc = CNCFilePlan(VectorsPlan(vectors), ProgramPath());
        bool ok = false;
        EXPECT_EQ(Run<EvaInspectionCNCFilePlan>(cnc, ok), "<no exception>");
        return cnc;
    }

    // The program with the measured columns of each row filled in: the
    // measured point, then four further numbers, as the control writes them.
    void Measure(const std::vector<Cxyz<float>>& measured, const std::string& further = "0 0 0 0")
    {
        std::istringstream in(WholeFileText(ProgramPath()));
        std::string measuredFile;
        std::size_t row = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.size() > kMeasuredColumn + kMeasuredWidth && row < measured.size()) {
                std::ostringstream values;
                const Cxyz<float>& c = measured[row++];
                values << " " << c.x << " " << c.y << " " << c.z << " " << further;
                std::string columns = values.str();
                columns.resize(kMeasuredWidth, ' ');
                line.replace(kMeasuredColumn, kMeasuredWidth, columns);
            }
            measuredFile += line + "\n";
        }
        WriteWholeFile(ProgramPath(), measuredFile);
    }

    std::string Read(CEntityKey results)
    {
        bool ok = false;
        const std::string failure = Run<EvaInspectionResultsPlan>(results, ok);
        EXPECT_TRUE(ok || failure != "<no exception>");
        return failure;
    }

    std::vector<SReadResult> Results(CEntityKey results)
    {
        std::vector<SReadResult> read;
        for (const CEntityKey key : Members(results, kParamInspectionResults)) {
            CEntityHolderR<CInspectionResult> result(&database, key);
            CEntityAttributesHolderR attributes;
            attributes.OpenForEntity(*result.Get());
            read.push_back({attributes->name, result->name, result->measuredPoint,
                            result->deviation, result->positive, result->inTolerance});
        }
        return read;
    }

    std::string ProgramPath() const { return folder / "probe.tab"; }
};

std::string Record(int number, const std::string& name, const std::string& numbers,
                   const std::string& task = "")
{
    return std::to_string(number) + " " + name + " " + numbers + (task.empty() ? "" : " " + task);
}
}  // namespace

TEST(EvaInspectionResultsPlan, TheUnmeasuredProgramGivesNoResults)
{
    SResultsRun run;
    const CEntityKey cnc = run.WriteProgram({{{10, 20, 5}, {10, 20, 15}, "Bore1"}});
    const CEntityKey results = run.ResultsPlan(cnc);
    EvaPlan reader(run.database, results, EvaPlan::SInteractive{});
    EXPECT_EQ(reader.GetStringParameter(kParamInspectionResultsFileName), run.ProgramPath());
    EXPECT_EQ(run.Read(results), "<no exception>");
    EXPECT_TRUE(run.Results(results).empty());
}

// With the probing direction up and no calibration or offset, the deviation
// is the measured point's height over the surface point.
TEST(EvaInspectionResultsPlan, SignsTheDeviationAndJudgesItAgainstTheTolerances)
{
    struct Case
    {
        float dz;
        double deviation;
        bool positive;
        bool inTolerance;
    };
    const Case cases[] = {{0.02f, 0.02, true, true},
                          {-0.02f, -0.02, false, false},
                          {0.2f, 0.2, true, false},
                          {-0.005f, -0.005, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dz);
        SResultsRun run;
        const Cxyz<float> surface{10, 20, 5};
        const CEntityKey cnc = run.WriteProgram({{surface, {10, 20, 15}, "Bore1"}});
        run.Measure({{surface.x, surface.y, surface.z + c.dz}});
        const CEntityKey results = run.ResultsPlan(cnc);
        ASSERT_EQ(run.Read(results), "<no exception>");
        const std::vector<SReadResult> read = run.Results(results);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_NEAR(read[0].deviation, c.deviation, 1e-6);
        EXPECT_EQ(read[0].positive, c.positive);
        EXPECT_EQ(read[0].inTolerance, c.inTolerance);
        EXPECT_EQ(read[0].name, "MP1");
        EXPECT_EQ(read[0].task, "Bore1");
    }
}

TEST(EvaInspectionResultsPlan, ReadsRecordsWithAndWithoutATaskAndNamesThemFromField2)
{
    SResultsRun run;
    const CEntityKey cnc = run.WriteProgram({{{0, 0, 0}, {0, 0, 10}, ""},
                                             {{5, 0, 0}, {5, 0, 10}, "Slot"},
                                             {{9, 0, 0}, {9, 0, -10}, "Down"},
                                             {{7, 0, 0}, {7, 0, 10}, "Unmeasured"}});
    // The downward vector has no row: the rows are MP1, MP2 and MP4, the
    // last left with "n/a" in a further column.
    run.Measure({{0, 0, 0}, {5, 0, 0.01f}, {7, 0, 0}}, "0 0 0 0");
    std::string program = WholeFileText(run.ProgramPath());
    const std::size_t last = program.find("MP4");
    ASSERT_NE(last, std::string::npos);
    const std::size_t further = program.find(" 0 0 0 0", last);
    program.replace(further, 8, " n/a 0 0 0");
    WriteWholeFile(run.ProgramPath(), program);
    const CEntityKey results = run.ResultsPlan(cnc);
    ASSERT_EQ(run.Read(results), "<no exception>");
    const std::vector<SReadResult> read = run.Results(results);
    ASSERT_EQ(read.size(), 2u) << program;
    EXPECT_EQ(read[0].name, "MP1");
    EXPECT_EQ(read[0].task, "");
    EXPECT_EQ(read[1].name, "MP2");
    EXPECT_EQ(read[1].task, "Slot");
    EXPECT_NEAR(read[1].deviation, 0.01, 1e-6);
}

// Records that do not hold a whole measurement are passed over one by one.
TEST(EvaInspectionResultsPlan, PassesOverRecordsThatAreNotWholeMeasurements)
{
    const std::string numbers = "0 0 10 0 0 0 0 0 0.01 0 0 0 0";
    const std::string field1024(1024, 'a');
    const std::string field1025(1025, 'a');
    struct Case
    {
        const char* name;
        std::string line;
        bool read;
    };
    const Case cases[] = {
        {"whole", Record(1, "MP1", numbers, "T"), true},
        {"number 0, as the DIR line", Record(0, "MP1", numbers, "T"), false},
        {"the DIR line", "0       DIR    2", false},
        {"fourteen fields", Record(1, "MP1", "0 0 10 0 0 0 0 0 0.01 0 0 0"), false},
        {"a further field n/a", Record(1, "MP1", "0 0 10 0 0 0 0 0 0.01 n/a 0 0 0"), false},
        {"not a number", Record(1, "MP1", "0 0 10 0 0 0 0 0 0.01x 0 0 0 0"), false},
        {"nan", Record(1, "MP1", "0 0 10 0 0 0 nan 0 0.01 0 0 0 0"), false},
        {"beyond the doubles", Record(1, "MP1", "0 0 10 0 0 0 0 0 1e999 0 0 0 0"), false},
        {"a negative number", Record(-1, "MP1", numbers), false},
        {"a record number with a fraction", "1.5 MP1 " + numbers, false},
        {"a task of 1,024 characters", Record(1, "MP1", numbers, field1024), true},
        {"a task of 1,025 characters", Record(1, "MP1", numbers, field1025), false},
        {"a name of 1,025 characters", Record(1, field1025, numbers), false},
        {"words after the task", Record(1, "MP1", numbers, "T more words"), true},
        {"a line of 1 MB", "1 " + std::string(1 << 20, 'x'), false},
        {"tabs and a CR", "1\tMP1\t" + numbers + "\tT\r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SResultsRun run;
        const std::string path = run.folder / "results.tab";
        // A whole record after it shows that reading went on.
        WriteWholeFile(path, "BEGIN results.tab\n" + c.line + "\n" +
                                 Record(2, "MP2", numbers, "After") + "\n[END]\n");
        const CEntityKey results = run.ResultsPlan(kNoEntity, path);
        ASSERT_EQ(run.Read(results), "<no exception>");
        const std::vector<SReadResult> read = run.Results(results);
        ASSERT_EQ(read.size(), c.read ? 2u : 1u);
        EXPECT_EQ(read.back().name, "MP2");
    }
}

TEST(EvaInspectionResultsPlan, ARecordWithoutAProbingDirectionIsLoggedAndPassedOver)
{
    SResultsRun run;
    const std::string path = run.folder / "results.tab";
    WriteWholeFile(path, Record(7, "MP7", "1 2 3 1 2 3 1 2 3 0 0 0 0") + "\n" +
                             Record(8, "MP8", "0 0 10 0 0 0 0 0 0 0 0 0 0") + "\n");
    const CEntityKey results = run.ResultsPlan(kNoEntity, path);
    ASSERT_EQ(run.Read(results), "<no exception>");
    ASSERT_EQ(run.Results(results).size(), 1u);
    std::vector<std::string> warnings;
    for (const auto& line : run.log.window.Lines())
        if ((line.level & 0xFF) == kLogWarning)
            warnings.push_back(line.text);
    EXPECT_EQ(warnings,
              std::vector<std::string>{
                  "warning: Inspection results record 7 is passed over: Bad input data.\n"});
}

TEST(EvaInspectionResultsPlan, AMissingResultsFileFailsThePlan)
{
    SResultsRun run;
    const std::string path = run.folder / "missing.tab";
    const CEntityKey results = run.ResultsPlan(kNoEntity, path);
    EXPECT_EQ(run.Read(results), "Could not find file " + path);
    EXPECT_TRUE(run.Results(results).empty());
}

// Results are appended: a second reading adds to the first.
TEST(EvaInspectionResultsPlan, EveryReadingAppendsItsResults)
{
    SResultsRun run;
    const std::string path = run.folder / "results.tab";
    WriteWholeFile(path, Record(1, "MP1", "0 0 10 0 0 0 0 0 0 0 0 0 0") + "\n");
    const CEntityKey results = run.ResultsPlan(kNoEntity, path);
    ASSERT_EQ(run.Read(results), "<no exception>");
    ASSERT_EQ(run.Read(results), "<no exception>");
    EXPECT_EQ(run.Results(results).size(), 2u);
}

TEST(EvaInspectionResultsPlan, MeasuresCircleTasksOverTheResultsRead)
{
    SResultsRun run;
    const std::string path = run.folder / "results.tab";
    std::string file;
    int record = 0;
    for (const double degrees : {10.0, 100.0, 190.0, 280.0}) {
        const double a = degrees * std::numbers::pi / 180;
        std::ostringstream point;
        point.precision(9);
        point << 3 + 10 * std::cos(a) << " " << -4 + 10 * std::sin(a) << " 2";
        const std::string p = point.str();
        std::istringstream xyz(p);
        std::string x, y, z;
        xyz >> x >> y >> z;
        ++record;
        file += Record(record, "MP" + std::to_string(record),
                       x + " " + y + " 12 " + p + " " + p + " 0 0 0 0", "Bore1") +
                "\n";
    }
    file += Record(5, "MP5", "0 0 10 0 0 0 0 0 0 0 0 0 0", "Bore2") + "\n";
    WriteWholeFile(path, file);
    const CEntityKey results = run.ResultsPlan(kNoEntity, path);
    ASSERT_EQ(run.Read(results), "<no exception>");

    EvaInspectionResultsPlan circles(run.database, results);
    const CircleTasks tasks = circles.GetCircleTasks();
    EXPECT_EQ(CountCircleTaskResults(tasks, "Bore1"), 4u);
    EXPECT_EQ(CountCircleTaskResults(tasks, "Bore2"), 0u);
    SCircleTaskMeasure measure;
    circles.EvaluateCircleTask("Bore1", measure);
    EXPECT_NEAR(measure.nominalRadius, 10, 1e-5);
    EXPECT_NEAR(measure.measuredRadius, 10, 1e-5);
    EXPECT_NEAR(measure.centreDeviation, 0, 1e-5);
    EXPECT_NEAR(measure.nominalCentre.x, 3, 1e-5);
    EXPECT_NEAR(measure.nominalCentre.y, -4, 1e-5);
}

TEST(EvaInspectionResultsPlan, ACircleTaskOfTwoResultsLogsWhyItIsNotMeasured)
{
    SResultsRun run;
    const std::string path = run.folder / "results.tab";
    const std::string numbers = "0 0 10 0 0 0 0 0 0 0 0 0 0";
    WriteWholeFile(path, Record(1, "MP1", numbers, "Bore1") + "\n" +
                             Record(2, "MP2", "5 0 10 5 0 0 5 0 0 0 0 0 0", "Bore1") + "\n" +
                             Record(3, "MP3", numbers, "Bore2") + "\n");
    const CEntityKey results = run.ResultsPlan(kNoEntity, path);
    ASSERT_EQ(run.Read(results), "<no exception>");
    EvaInspectionResultsPlan circles(run.database, results);
    EXPECT_TRUE(circles.GetCircleTasks().empty());
    SCircleTaskMeasure measure;
    measure.measuredRadius = 99;
    circles.EvaluateCircleTask("Bore1", measure);
    EXPECT_EQ(measure.measuredRadius, 99);
    EXPECT_EQ(run.log.window.Texts().back(),
              "warning: Circle task requires 3 or more inspection vectors\n");
}
