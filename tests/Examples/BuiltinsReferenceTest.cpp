/*
 * Holds the reference page of the macro built-ins to what the engine does. The first two tests
 * work on text alone: the page in the source tree must equal the one generated now, and
 * declarations and descriptions must pair up. The other two run macros through the host program,
 * with MainOf wrapping expressions or statements in a complete job, and compare the log or the
 * error text with the stated values and messages. Several failure cases name a line of that
 * generated job, so the layout of MainOf is part of what they check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Support/BuiltinsReference.h"
#include "Support/ExampleJobRun.h"
#include "Support/ReferencePage.h"

// docs/BUILTINS.md is what the declaration table and the descriptions hold
// today: a built-in added, or a description changed, makes it stale until
// scripts/builtins-reference writes it again.
TEST(BuiltinsReference, TheCommittedPageIsCurrent)
{
    const std::string committed = CommittedPage(KAVREL_SOURCE_DIR, "docs/BUILTINS.md");
    // An empty page stops the test here instead of being reported as stale below.
    ASSERT_FALSE(committed.empty());
    const std::string current = BuiltinsReferenceText();
    // Two texts that are wrong in the same way would still be equal. Finding one known entry, its
    // declaration with the description indented below, shows that the generator writes real
    // content.
    EXPECT_NE(current.find("- `real Distance(const point& pt1, const point& pt2);`\n  The "
                           "distance between the two points."),
              std::string::npos);
    // Comparing inside EXPECT_TRUE keeps a failure to this short hint; EXPECT_EQ would print the
    // two pages in full.
    EXPECT_TRUE(committed == current)
        << "docs/BUILTINS.md is stale: run scripts/builtins-reference";
}

// The page cannot fall behind the engine: every declared built-in has a
// description, every description a declared built-in, and every bound
// built-in a section.
TEST(BuiltinsReference, EveryDeclaredBuiltinIsDescribed)
{
    // Each fault is a failure of its own and the loop goes on, so a single run lists them all.
    for (const std::string& fault : BuiltinsReferenceFaults())
        ADD_FAILURE() << fault << " (tests/Support/BuiltinDescriptions.cpp)";
    const std::string page = BuiltinsReferenceText();
    EXPECT_EQ(page.find("no description yet"), std::string::npos);
    std::size_t listed = 0;
    // Counts the list entries by the line break, dash and backquote that open them. The search
    // resumes one character past the last hit, so no entry is counted twice.
    for (std::size_t at = page.find("\n- `"); at != std::string::npos;
         at = page.find("\n- `", at + 1))
        ++listed;
    // One list entry is expected per description, so an entry left out or written twice shows as a
    // difference in the counts.
    EXPECT_EQ(listed, BuiltinDescriptions().size());
}

namespace {
// The log file keeps every line; standard error tells a warning whose words
// came before only once.
std::string LogOf(const SExampleJobRun& run)
{
    // The name must match the one given with --log, so this suits only runs started with "--log
    // log.txt".
    return SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "log.txt");
}

std::string MainOf(const std::string& body)
{
    return "string R(const real& r) { return RealToString(r, 4, false, \".\", true, false); }\n"
           "string P(const point& p)\n{\n"
           "    return \"(\" + R(GetXPosition(p)) + \", \" + R(GetYPosition(p)) + \", \" +\n"
           "           R(GetZPosition(p)) + \")\";\n}\n"
           "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n" +
           body + "    entityList plans;\n    return plans;\n}\n";
}
}  // namespace

// What the page says a built-in gives is what a macro gets: each text
// expression, run through the host program, prints the value the
// description states.
TEST(BuiltinsReference, DescribedResultsHoldWhenRun)
{
    struct Case
    {
        const char* expression;  // a string
        const char* printed;
    };
    // Many rows pin down edge inputs: a root of a negative number, an index out of range, a
    // trailing separator. Some can be worked by hand: the union of 3, 1 and 1, 5 keeps the shared
    // 1 twice and has size 4; GetSinglet counts from 0, so index 1 of the inch row is 2 * 25.4 =
    // 50.8; "ABCD" packs with A in the lowest byte, 0x44434241 = 1145258561. A closing "|" makes
    // empty texts and trailing blanks visible in the log.
    const Case cases[] = {
        {"R(radians(3.14159265358979))", "180"},
        {"R(arg(0, -1))", "270"},
        {"IntToString(integer(-2.7)) + \" \" + IntToString(integer(1e20))", "-2 -2147483648"},
        {"R(sqrt(-4))", "0"},
        {"R(round(2.34567, 2)) + \" \" + R(RoundUp(1.2))", "2.35 2"},
        {"R(asin(1)) + \" \" + R(sin(30))", "90 0.5"},
        {"IntToString(size(SplitString(\"a,b,\", \",\")))", "2"},
        {"RealToString(2.5, 3, true, \".\", true, false)", "+2.5"},
        {"RealToStringE(1500, 1, false, \".\", false, false)", "1.5E+003"},
        {"IntToStringEx(-7, 4) + \"|\" + IntToStringEx(7, -4) + \"|\"", "-007|7   |"},
        {"IntToString(Find(\"abcabc\", \"c\", 3)) + \" \" + IntToString(Find(\"abc\", \"x\", 0))",
         "5 -1"},
        {"Mid(\"abcdef\", -2, 4) + \"|\" + Left(\"abc\", -1) + \"|\" + Right(\"abcdef\", 2)",
         "abcd||ef"},
        {"Replace(\"aaa\", \"a\", \"aa\")", "aaaaaa"},
        {"StripTrailingSlash(\"c:\\\\x\\\\\\\\\") + \"|\"", "c:\\x|"},
        {"GetBaseFileName(\"C:\\\\jobs\\\\part.igs\") + \" \" + GetPath(\"a/b/c.txt\")",
         "C:\\jobs\\part a/b/"},
        {"XMLEncode(\"<a & 'b'>\")", "&lt;a &amp; &apos;b&apos;&gt;"},
        {"DeleteFile(\"missing.txt\") ? \"deleted\" : \"not deleted\"", "not deleted"},
        {"R(ExecuteR(\"sqrt(16) + 1\"))", "5"},
        {"ExecuteB(\"2 > 1\") ? \"true\" : \"false\"", "true"},
        {"R(GetOrdinateValue(MakePoint(1, 2, 3), 7))", "0"},
        {"R(Distance2D(MakePoint(0, 0, 0), MakePoint(3, 4, 12), 2))", "5"},
        {"P(Midpoint2D(MakePoint(0, 0, 0), MakePoint(2, 2, 8), 2, 0))", "(1, 1, 0)"},
        {"P(Offset(MakePoint(1, 1, 1), 2))", "(3, 3, 3)"},
        {"IsCoincidentTo(MakePoint(0, 0, 0), MakePoint(0, 0, 1e-7)) ? \"same\" : \"apart\"",
         "same"},
        {"P(ABCToToolAxis(0, 90, 0))", "(1, 0, 0)"},
        {"R(GetSinglet(ToolAxisToABC(MakePoint(1, 0, 0)), 1))", "90"},
        {"ABCRotationLabel(10, 0, 0, false, \"\", 1, \".\", true) + \"|\" + "
         "ABCRotationLabel(0, 0, 0, false, \"\", 1, \".\", true) + \"|\"",
         " [A10 B0 C0]||"},
        {"IntToString(size(union([i: 3, 1], [i: 1, 5])))", "4"},
        {"IntToString(GetSinglet(minus([i: 3, 1, 3], [i: 1]), 1))", "3"},
        {"R(GetSinglet(inch([r: 1, 2]), 1)) + \" \" + R(min(2.5, 1))", "50.8 1"},
        {"IntToString(MessageBox(\"Go on?\", 4)) + \" \" + InputBox(\"c\", \"p\", \"given\")",
         "6 given"},
        {"GetProgramVersion() + \" \" + IntToString(GetDecimalPlaces())", "1,0,0,0 4"},
        {"GetSinglet(UserVariablesValue(), 0) + \" \" + "
         "IntToString(size(UserVariablesComment()))",
         "0.0 25"},
        {"ppGetDefaultTapeFileNameExtensionKPOST(\"none\") + \"|\" + "
         "ppGetDefaultTapeFileNameExtension(\"none\") + \"|\"",
         ".tap||"},
        {"R(GetBodyLengthFromDefinition([r: 0, 0, 10, 5], 20)) + \" \" + "
         "R(GetMaxToolHolderDiameter([r: ]))",
         "25 0"},
        {"R(GetDroppedPassesCuspHeight(0, 1, 0)) + \" \" + R(GetZProfileStepDown(5, 0.01, 0))",
         "0.134 -1"},
        {"DrillingCycleName(8) + \"|\" + DrillingCycleName(-3)",
         "Bore Milling Cycle |Spot Drilling Cycle "},
        {"IntToString(Map3to5TiltToExternalTilt(3)) + \" \" + "
         "IntToString(Map3to5TiltToExternalTilt(42))",
         "5 0"},
        {"DDV_MinInt(5, 3) && !DDV_MaxReal(4, 3) ? \"checked\" : \"wrong\"", "checked"},
        {"IsNullKey(ekBoundaryPlan) ? \"null\" : \"key\"", "null"},
        {"IntToString(EntityTypeNumber(ekBoundaryPlan))", "1"},
        {"ppPackCLDString(\"ABCD\")", "1145258561"},
        {"GetSinglet(UserVariablesName(), 0) + \" \" + DrillingCycleName(0) + \"|\"",
         "sv(1) Spot Drilling Cycle |"},
        {"GetToolTipDescription(\"library\", 3) + \"|\"", "|"},
    };
    std::string body;
    // All expressions share one job, so the host program starts only once, and the case number
    // ties each logged line to its row. The parentheses keep a ?: expression whole when the label
    // is joined in front of it.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += "    LogFile(2, \"case " + std::to_string(i) + ": \" + (" + cases[i].expression +
                "));\n";
    const SExampleJobRun run(KAVREL_SOURCE_DIR, MainOf(body), "--log log.txt");
    const std::string log = LogOf(run);
    // This check does not stop the test: after a run that broke off early, the comparison below
    // still shows which cases were reached.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The line break at the end closes the match, so a printed "50.8" does not pass for an
        // expected "5".
        const std::string line =
            "warning: case " + std::to_string(i) + ": " + cases[i].printed + "\n";
        EXPECT_NE(log.find(line), std::string::npos)
            << cases[i].expression << " should print \"" << cases[i].printed << "\"\n"
            << log;
    }
}

// The failures the page names are the ones a macro meets: each statement
// stops the run with its message.
TEST(BuiltinsReference, DescribedFailuresHoldWhenRun)
{
    struct Case
    {
        const char* statement;
        const char* message;  // part of the error line
    };
    const Case cases[] = {
        {"LogFile(4, \"text\");", "The log level 4 is not between 0 and 3."},
        {"Assert(1 > 2);", "A runtime error occured while executing job.mco, line 9."},
        {"string s = IntToStringEx(1, 70000);", "executing job.mco, line 9."},
        {"int n = GetSinglet([i: 1, 2], 2);", "executing job.mco, line 9."},
        {"entity p = CreatePlan(1, [s: ], [e: ], [s: ], [s: ], false);",
         "CreatePlan: 1 is not an entity type number."},
        {"entity p = CreatePlan(5103, [s: ], [e: ], [s: ], [s: ], false);",
         "is not a plan kind a macro may make"},
        {"entity p = CreatePlan(5159, [s: \"BoundariesIn\"], [e: ], [s: ], [s: ], false);",
         "1 input names do not pair up with 0 input entities."},
        {"entityList b = Create2DBoundary([r: 0, 0, 1], [i: 0], true);",
         "the points list holds 3 values"},
        {"entityList b = Create2DBoundary([r: 0, 0, 1, 1], [i: 0, 5], true);",
         "the code 5 names point 5"},
        {"entity m = CreateTransformationMatrix([r: 1, 0, 0]);", "executing job.mco, line 9."},
        {"SetTemporaryFilesFolder(\"relative/folder\");", "is not an absolute path."},
        {"real e = CalcSplineError(MakePoint(0, 0, 0), MakePoint(0, 0, 0), MakePoint(0, 0, 0), "
         "MakePoint(0, 0, 0), MakePoint(0, 0, 0), MakePoint(0, 0, 0), 1, 0, false);",
         "The spline error needs at least one iteration."},
        {"real d = GetMaxDiameterFromDefinition([r: 0, 0]);", "executing job.mco, line 9."},
        {"int t = PlanTypeNumber(CreateCollection([e: ]));", "Record is not of the expected type."},
        {"entity f; bool b = ppOpenTapeFile(\"missing/out.nc\", f, false);",
         "The output file's folder does not exist"},
    };
    // Each statement needs a run of its own, because it is expected to end the job it stands in.
    for (const Case& c : cases) {
        const SExampleJobRun run(KAVREL_SOURCE_DIR,
                                 MainOf(std::string("    ") + c.statement + "\n"));
        // Neither check stops the loop, so one wrong message does not hide the rows after it.
        EXPECT_EQ(run.exitStatus, 1) << c.statement << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.statement << "\n" << run.err;
    }
}
