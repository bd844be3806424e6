/*
 * Runs MakeProblemReport in a scratch folder with a fake plan and a fake clock, then checks what
 * is left on disk. The fixture creates the temporary and project folders but names a reporter that
 * does not exist, so by default the zip ends up in the project folder. One test puts a shell
 * script in the reporter's place and gets its arguments back through a named pipe. Tests adjust
 * m_plan, m_options and m_clock before a call; the options point to the fixture's own clock, so
 * stamps can be predicted to the second.
 */
#include "Core/ProblemReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "Core/Paths.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/ZipEntries.h"

namespace {
class CFakePlan : public IProblemReportSource
{
public:
    std::int32_t PlanEntityType() const override { return 5121; }
    CString PlanTypeName() const override { return "Area Clearance Passes Plan"; }
    bool WritePlanMacro(std::FILE* file) const override
    {
        // With m_writes false nothing reaches the file; otherwise a negative result from fputs is
        // passed on as a failure too.
        return m_writes && std::fputs("function main() {}\n", file) >= 0;
    }
    std::vector<CString> InputDocuments() const override { return m_documents; }
    CString ProjectFolder() const override { return m_project; }

    bool m_writes = true;
    std::vector<CString> m_documents;
    CString m_project;
};

// Stands still until a report pauses on it, then moves one second on.
class CFakeClock : public CProblemReportClock
{
public:
    std::time_t now = 1773480600;  // 2026-03-14 09:30:00 UTC
    int pauses = 0;

protected:
    std::time_t Now() override { return now; }
    // Moves time on without sleeping, and counts the call so that a test can tell whether a report
    // had to wait.
    void Pause() override
    {
        ++pauses;
        ++now;
    }
};

std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order; sorting makes the comparisons and back()
    // dependable.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

class CProblemReportTest : public ::testing::Test
{
protected:
    // The member initialisers below have run before this body, so m_plan already holds the project
    // path that is created here.
    CProblemReportTest()
    {
        std::filesystem::create_directories(m_temp);
        std::filesystem::create_directories(m_plan.m_project);
        WriteWholeFile(m_document, "IGES part");
        m_options.temporaryFolder = m_temp;
        // Nothing exists at this path, so the reporter cannot start unless a test sets another
        // program.
        m_options.reporterProgram = m_scratch / "absent/KLVErrorReport.exe";
        m_options.userComments = "cut <deep> & \"fast\"";
        m_options.clock = &m_clock;
    }

    // Must stay the first member: the paths and the plan below are built from it, in order of
    // declaration.
    CScratchFolder m_scratch;
    // Blanks and shell syntax in the path reach the reporter unharmed.
    std::string m_temp = m_scratch / "temp $(touch pwned) 'x'";
    std::string m_document = m_scratch / "part.igs";
    CFakePlan m_plan = [this] {
        CFakePlan plan;
        plan.m_project = m_scratch / "project";
        plan.m_documents = {m_document, m_document, m_scratch / "gone.igs"};
        return plan;
    }();
    CFakeClock m_clock;
    SProblemReportOptions m_options;
};

TEST_F(CProblemReportTest, WithoutReporterTheZipGoesToTheProjectFolder)
{
    m_options.includeInputDocuments = true;
    MakeProblemReport(m_plan, m_options);
    const std::vector<std::string> names = FileNames(m_plan.m_project);
    ASSERT_EQ(names.size(), 1u);
    // Takes off the four characters of ".zip". The same base names the macro inside the zip.
    const std::string base = names[0].substr(0, names[0].size() - 4);
    EXPECT_EQ(base, "20260314093000_AreaClearancePassesPlan");
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".zip");

    const auto entries = ZipEntries(m_plan.m_project + "/" + names[0]);
    // The macro, details.txt and one document: the path listed twice is packed once, and gone.igs,
    // which was never created, is skipped without failing the report.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(base + ".mco"), "function main() {}\n");
    EXPECT_EQ(entries.at("part.igs"), "IGES part");
    EXPECT_EQ(entries.at("details.txt"),
              "<ProblemReport>\r\n<Plan>AreaClearancePassesPlan</Plan>\r\n"
              "<PlanEntityTypeNumber>5121</PlanEntityTypeNumber>\r\n<Product>Kavrel</Product>\r\n"
              "<FullVersionNumber>1,0,0,0</FullVersionNumber>\r\n<Program>Kavrel</Program>\r\n"
              "<ReportType>System</ReportType>\r\n"
              "<UserComments>cut &lt;deep&gt; &amp; &quot;fast&quot;</UserComments>\r\n"
              "</ProblemReport>\r\n");
    // The report folder is gone again.
    EXPECT_EQ(FilesIn(m_temp), 0u);
}

TEST_F(CProblemReportTest, InputDocumentsStayOutUnlessAskedFor)
{
    MakeProblemReport(m_plan, m_options);
    const std::vector<std::string> names = FileNames(m_plan.m_project);
    ASSERT_EQ(names.size(), 1u);
    const auto entries = ZipEntries(m_plan.m_project + "/" + names[0]);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count("part.igs"), 0u);
}

TEST_F(CProblemReportTest, ReporterGetsTheZipAndTheProjectFolder)
{
    // An ordinary file could be read before the script had written it; a pipe makes the reader
    // wait.
    const std::string fifo = m_scratch / "arguments";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string reporter = m_scratch / "KLVErrorReport.exe";
    // The script prints its two arguments on a line each, the zip first and then the project
    // folder.
    WriteWholeFile(reporter, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$1\" \"$2\" > '" + fifo + "'\n");
    ::chmod(reporter.c_str(), 0700);
    m_options.reporterProgram = reporter;
    MakeProblemReport(m_plan, m_options);
    // Opening the pipe waits for the reporter to write its arguments.
    const std::string arguments = ReadWholeFile(fifo);
    const std::string zip = arguments.substr(0, arguments.find('\n'));
    EXPECT_EQ(arguments.substr(zip.size()), "\n" + m_plan.m_project + "/\n");
    // The 3 added characters are the slash and the letters VL, which begin the name of the
    // report's own folder.
    EXPECT_EQ(zip.substr(0, m_temp.size() + 3), m_temp + "/VL");
    // 28 is the length of the expected ending, from the underscore to ".zip".
    EXPECT_EQ(zip.substr(zip.size() - 28), "_AreaClearancePassesPlan.zip");
    // The zip file stays for the reporter, alone in its folder.
    EXPECT_EQ(FileNames(GetFolderOfPath(zip)), std::vector<std::string>{GetFileName(zip)});
    EXPECT_EQ(FilesIn(m_plan.m_project), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_scratch / "pwned"));
}

TEST_F(CProblemReportTest, FailedStepsLeaveNothingBehind)
{
    // Packing fails: a document that is a folder cannot be read.
    m_options.includeInputDocuments = true;
    m_plan.m_documents = {m_scratch / "project"};
    MakeProblemReport(m_plan, m_options);
    EXPECT_EQ(FilesIn(m_temp), 0u);
    EXPECT_EQ(FilesIn(m_plan.m_project), 0u);

    // Now writing the macro fails; the report folder has to go in this case too.
    m_plan.m_writes = false;
    MakeProblemReport(m_plan, m_options);
    EXPECT_EQ(FilesIn(m_temp), 0u);
    EXPECT_EQ(FilesIn(m_plan.m_project), 0u);

    m_options.temporaryFolder = m_scratch / "missing";
    MakeProblemReport(m_plan, m_options);
    // The three entries are the fixture's own: the temporary folder, the project folder and
    // part.igs. The missing temporary folder was not created on the way.
    EXPECT_EQ(FilesIn(m_scratch.Path()), 3u);
}

TEST_F(CProblemReportTest, UserReportTellsWhyTheReporterDidNotStart)
{
    // Declared before scope, which holds a pointer into it and so has to be destroyed first.
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    m_options.systemReport = false;
    MakeProblemReport(m_plan, m_options);
    EXPECT_EQ(log.window.Texts(), std::vector<std::string>{"error: No such file or directory\n"});
    EXPECT_EQ(FilesIn(m_plan.m_project), 1u);

    m_options.systemReport = true;
    MakeProblemReport(m_plan, m_options);
    // Still the one message from before: a system report meets the same absent reporter but logs
    // nothing.
    EXPECT_EQ(log.window.Texts().size(), 1u);
    // The clock had not moved, so the second report took the next second and its zip did not
    // replace the first.
    EXPECT_EQ(FilesIn(m_plan.m_project), 2u);
}

TEST_F(CProblemReportTest, AReportInTheSameSecondWaitsForTheNext)
{
    MakeProblemReport(m_plan, m_options);
    MakeProblemReport(m_plan, m_options);
    EXPECT_EQ(FileNames(m_plan.m_project),
              (std::vector<std::string>{"20260314093000_AreaClearancePassesPlan.zip",
                                        "20260314093001_AreaClearancePassesPlan.zip"}));
    EXPECT_EQ(m_clock.pauses, 1);
    // A clock that has moved on gives its time at once.
    m_clock.now += 60;
    // The pause left the clock at 09:30:01, so 60 seconds more give 09:31:01, later than the last
    // stamp, and no second pause is needed.
    MakeProblemReport(m_plan, m_options);
    EXPECT_EQ(m_clock.pauses, 1);
    EXPECT_EQ(FileNames(m_plan.m_project).back(), "20260314093101_AreaClearancePassesPlan.zip");
}

TEST(ProblemReportNames, StampPlanNameAndDetails)
{
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 2 is March.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 14;
    time.tm_hour = 9;
    time.tm_min = 30;
    // timegm reads the fields as UTC, and the stamp shows the same hour.
    EXPECT_EQ(ProblemReportStamp(::timegm(&time)), "20260314093000_");
    EXPECT_EQ(ProblemReportPlanName("Area Clearance Passes Plan"), "AreaClearancePassesPlan");
    EXPECT_NE(ProblemReportDetails("P", 1, false, "").find("<ReportType>User</ReportType>\r\n"),
              CString::npos);
}
