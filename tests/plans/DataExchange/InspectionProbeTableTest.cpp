#include "plans/DataExchange/InspectionProbeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

namespace {
constexpr const char* kTwoProbes = "[Parameter]\n"
                                   "Kugeldurchmesser/Ball diameter=1\n"
                                   "[Sonstiges]\n"
                                   "Abstand=5\n"
                                   "\n"
                                   "[Tastertypen/Probetypes]\n"
                                   "T1=Probe A\n"
                                   "T 2 = Probe B \n"
                                   "T3=Probe A\n"
                                   "T=#\n"
                                   "[Probe A]\n"
                                   "D=6.5\n"
                                   "L=50\n"
                                   "P1=10,0,0\n"
                                   "P2=12, 0 ,30\n"
                                   "P3=#\n"
                                   "[ Probe B ]\n"
                                   "Kugel=3\n"
                                   "L=40\n"
                                   "P1=1,0,2\n"
                                   "P=#\n"
                                   "[Probe A]\n"
                                   "D=2\n"
                                   "L=20\n"
                                   "P1=3,0,4\n"
                                   "P=#\n"
                                   "\n";

// The table read from a file of these bytes.
CInspectionProbeTable TableOf(const std::string& bytes)
{
    CScratchFolder folder;
    const std::string path = folder / "InspectionTool.ini";
    WriteWholeFile(path, bytes);
    CInspectionProbeTable table;
    table.ReadFile(path);
    return table;
}

std::vector<std::string> Names(const CInspectionProbeTable& table)
{
    std::vector<std::string> names;
    for (const InspectionProbeType& probe : table.ProbeTypes())
        names.push_back(probe.name);
    return names;
}
}  // namespace

TEST(CInspectionProbeTable, ReadsEveryProbeOfAWholeFile)
{
    const CInspectionProbeTable table = TableOf(kTwoProbes);
    ASSERT_EQ(table.State(), CInspectionProbeTable::kStateReady) << table.Message();
    EXPECT_EQ(table.Message(), "");
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Probe A", " Probe B ", "Probe A"}));
    const std::vector<InspectionProbeType>& probes = table.ProbeTypes();
    EXPECT_EQ(probes[0].holderOutline, (std::vector<double>{10, 0, 12, 30}));
    EXPECT_EQ(probes[0].diameter, 6.5);
    EXPECT_EQ(probes[0].length, 50.0);
    // "Kugel=3" is consumed as the diameter line without effect.
    EXPECT_EQ(probes[1].diameter, -1.0);
    EXPECT_EQ(probes[1].length, 40.0);
}

TEST(CInspectionProbeTable, AnswersFromTheFirstProbeOfANameAndListsEveryOutline)
{
    SCapturedLogDatabase logged;
    const CInspectionProbeTable table = TableOf(kTwoProbes);
    EXPECT_EQ(table.GetDiameter(&logged.database, "Probe A"), 6.5);
    EXPECT_EQ(table.GetLength(&logged.database, "Probe A"), 50.0);
    RealList outline;
    outline.Add(99);
    table.GetHolderDefinition(&logged.database, "Probe A", outline);
    EXPECT_EQ(outline.Elements(), (std::vector<double>{10, 0, 12, 30, 3, 4}));
    // Names are compared exactly: case and blanks count.
    EXPECT_EQ(table.GetDiameter(&logged.database, "probe a"), 6.0);
    EXPECT_EQ(table.GetLength(&logged.database, "Probe B"), 100.0);
    table.GetHolderDefinition(&logged.database, "Probe B", outline);
    EXPECT_TRUE(outline.IsEmpty());
    // A probe without a diameter line has the default diameter.
    EXPECT_EQ(table.GetDiameter(&logged.database, " Probe B "), 6.0);
    StringList names;
    names.Add("old");
    table.GetProbeNames(&logged.database, names);
    EXPECT_EQ(names.Elements(), (std::vector<CString>{"Probe A", " Probe B ", "Probe A"}));
    EXPECT_TRUE(logged.window.Texts().empty());
}

TEST(CInspectionProbeTable, KeepsTheFirstErrorOfAMalformedFile)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::string names = "[Parameter]\n[Tastertypen/Probetypes]\nT1=Probe\nT2=#\n";
    const Case cases[] = {
        {"header in lower case", "\n[parameter]\n",
         "Inspection ini file has incorrect header line. Line number 2: [parameter]"},
        {"parameter line without =", "[Parameter]\nKugel\n",
         "Inspection ini file has bad parameter line. Line number 2: Kugel"},
        {"first name numbered 2", "[Parameter]\n[Tastertypen/Probetypes]\nT2=Probe\n",
         "Inspection ini file has bad probe name. Line number 3: T2=Probe"},
        {"name line without =", "[Parameter]\n[Tastertypen/Probetypes]\nT1 Probe\n",
         "Inspection ini file has bad probe name. Line number 3: T1 Probe"},
        {"block of another probe", names + "[Other]\n",
         "Inspection ini file has bad probe definition header. Line number 5: [Other]"},
        {"block after every probe has one", names + "[Probe]\nD=1\nL=2\nP1=1,0,1\nP1=#\n[Probe]\n",
         "Inspection ini file has bad probe definition header. Line number 10: [Probe]"},
        // L=50 and P1 are taken as the diameter and length lines, so point 1
        // is still expected.
        {"block without a diameter line", names + "[Probe]\nL=50\nP1=10,0,0\nP2=12,0,30\n",
         "Inspection ini file has bad point definition. Line number 8: P2=12,0,30"},
        {"y not 0", names + "[Probe]\nD=1\nL=2\nP1=10,0.5,20\n",
         "Inspection ini file has bad point definition. Line number 8: P1=10,0.5,20"},
        {"third comma", names + "[Probe]\nD=1\nL=2\nP1=10,0,20,5\n",
         "Inspection ini file has bad point definition. Line number 8: P1=10,0,20,5"},
        {"one comma", names + "[Probe]\nD=1\nL=2\nP1=10,0\n",
         "Inspection ini file has bad point definition. Line number 8: P1=10,0"},
        {"number that does not parse", names + "[Probe]\nD=1\nL=2\nP1=x,0,1\n",
         "Inspection ini file has bad point definition. Line number 8: P1=x,0,1"},
        {"point line of another letter", names + "[Probe]\nD=1\nL=2\nQ1=1,0,1\n",
         "Inspection ini file has bad point definition. Line number 8: Q1=1,0,1"},
        {"ends after a point line", names + "[Probe]\nD=1\nL=2\nP1=1,0,1\n",
         "Inspection ini file does not terminate correctly"},
        {"ends in the parameters", "[Parameter]\nA=1\n",
         "Inspection ini file does not terminate correctly"},
        {"empty file", "", "Inspection ini file does not terminate correctly"},
        {"binary bytes",
         std::string("\x7f"
                     "ELF\0\x01\x02",
                     7),
         std::string("Inspection ini file has incorrect header line. Line number 1: \x7f"
                     "ELF")},
    };
    SCapturedLogDatabase logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CInspectionProbeTable table = TableOf(c.file);
        EXPECT_NE(table.State(), CInspectionProbeTable::kStateReady);
        EXPECT_EQ(table.Message(), c.message);
        EXPECT_FALSE(table.IsReady(&logged.database));
    }
}

TEST(CInspectionProbeTable, NotReadyTableLogsItsMessageAndAnswersDefaults)
{
    SCapturedLogDatabase logged;
    CScratchFolder folder;
    CInspectionProbeTable table;
    table.ReadFile(folder / "missing.ini");
    EXPECT_EQ(table.State(), CInspectionProbeTable::kStateFailed);
    EXPECT_EQ(table.Message(), "Inspection ini file not found");

    RealList outline;
    outline.Add(1.5);
    table.GetHolderDefinition(&logged.database, "Probe", outline);
    EXPECT_EQ(outline.Elements(), (std::vector<double>{1.5}));
    StringList names;
    names.Add("kept");
    table.GetProbeNames(&logged.database, names);
    EXPECT_EQ(names.Elements(), (std::vector<CString>{"kept"}));
    EXPECT_EQ(table.GetDiameter(&logged.database, "Probe"), 6.0);
    EXPECT_EQ(table.GetLength(&logged.database, "Probe"), 100.0);
    // Every query that finds the table not ready logs again.
    const std::vector<CCollectingLogWindow::SLine> lines = logged.window.Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const CCollectingLogWindow::SLine& line : lines) {
        EXPECT_EQ(line.level & 3, 3);
        EXPECT_NE(line.text.find("Inspection ini file not found"), std::string::npos) << line.text;
    }

    // A folder of that name is no probe file either.
    table.ReadFile(folder.Path());
    EXPECT_EQ(table.Message(), "Inspection ini file not found");
}

TEST(CInspectionProbeTable, ReadsValuesAsTheirLinesGiveThem)
{
    struct Case
    {
        const char* name;
        const char* diameterLine;
        const char* pointLine;
        double diameter;
        std::vector<double> outline;
    };
    const Case cases[] = {
        {"word as diameter", "D=six", "P1=1,0,2", -1.0, {1, 2}},
        {"nothing after =", "D=", "P1=1,0,2", 0.0, {1, 2}},
        {"only blanks after =", "D=   ", "P1=1,0,2", 0.0, {1, 2}},
        {"text before =", "Durchmesser = 4.25 ", "P 1 =1,0,2", 4.25, {1, 2}},
        {"exponent and blanks", "D=1e1", "P1= -1.5 ,-0, 2E1 ", 10.0, {-1.5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CInspectionProbeTable table =
            TableOf(std::string("[Parameter]\r\n[Tastertypen/Probetypes]\r\nT1=Probe\r\nT7=#\r\n"
                                "[Probe]\r\n") +
                    c.diameterLine + "\r\nL=5\r\n" + c.pointLine + "\r\nP2=#\r\n");
        ASSERT_EQ(table.State(), CInspectionProbeTable::kStateReady) << table.Message();
        EXPECT_EQ(table.ProbeTypes()[0].diameter, c.diameter);
        EXPECT_EQ(table.ProbeTypes()[0].holderOutline, c.outline);
    }
}

TEST(CInspectionProbeTable, EndOfNamesAloneGivesAnEmptyReadyTable)
{
    const CInspectionProbeTable table = TableOf("[Parameter]\n[Tastertypen/Probetypes]\nT7=#\n\n");
    EXPECT_EQ(table.State(), CInspectionProbeTable::kStateReady) << table.Message();
    EXPECT_TRUE(table.ProbeTypes().empty());
}

TEST(CInspectionProbeTable, FileLivesInTheInspectionFolderBesideTheExecutable)
{
    const CString folder = GetInspectionFolder();
    ASSERT_GE(folder.size(), 11u);
    EXPECT_EQ(folder.substr(folder.size() - 11), "Inspection/");
}
