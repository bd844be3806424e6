/*
 * Runs a macro post program over small test toolpaths and checks which output functions it is
 * called with, in which order and with which arguments. The post program is written to a scratch
 * folder, started through RunMacroFile, and leaves one log line for each call; the captured log is
 * then the result that the tests compare. The toolpaths are frags built from one pass, wrapped in
 * a passes collection. The last test needs no post file and asks for the feed-rate index of single
 * frags directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Macro/RunMacroFile.h"
#include "Builtins/PostTestSupport.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestToolpaths.h"

namespace {

// A post program whose output functions log each call: "P" points, "M"
// points with their tool axis, "A" arcs (start, centre, end, axis, radius,
// flag), each with the feed-rate index, fraction and toolpath type.
const char* const kRecordingPost =
    "string T(real r) { return RealToString(r, 6, false, \".\", true, false); }\n"
    "string Pt(point p) { return T(GetXPosition(p)) + \",\" + T(GetYPosition(p)) + \",\" + "
    "T(GetZPosition(p)); }\n"
    "string Feed(int i, real f, int t) { return \" \" + IntToString(i) + \" \" + T(f) + \" \" + "
    "IntToString(t); }\n"
    "void OutputPoint(entity ek, point p, int i, real f, int t) { LogFile(1, \"P \" + Pt(p) + "
    "Feed(i, f, t)); }\n"
    "void OutputPointMultiAxis(entity ek, point p, point v, int i, real f, int t)\n"
    "{ LogFile(1, \"M \" + Pt(p) + \" \" + Pt(v) + Feed(i, f, t)); }\n"
    "void OutputArc(entity ek, point s, point e, point c, point v, real r, bool h, int i, real f, "
    "int t)\n"
    "{\n"
    "  string helix = \"flat\";\n"
    "  if (h) helix = \"helix\";\n"
    "  LogFile(1, \"A \" + Pt(s) + \" \" + Pt(c) + \" \" + Pt(e) + \" \" + Pt(v) + \" \" + T(r) + "
    "\" \" + helix + Feed(i, f, t));\n"
    "}\n"
    "entityList main(entity t, entityList inputs)\n"
    "{\n"
    "  entity ek = GetSinglet(inputs, 0);\n"
    "  if (IsToolpathMultiAxis(ek)) LogFile(1, \"multi-axis\");\n"
    "  LogFile(1, \"first \" + Pt(ppGetFirstPointOfToolpath(ek)));\n"
    "  ppOutputToolpath(t, ek);\n"
    "  entityList out;\n"
    "  return out;\n"
    "}\n";

// A line, a flat half circle and a climbing half circle back, in one pass.
STestPass LineArcHelix(bool withAxes)
{
    // The second list holds indices into the points. A plain index is a point to move to, while
    // one marked as an arc names the centre, and the index after it the arc's end. So the flat arc
    // runs from point 1 round point 2 to point 3, and the helix from point 3 round the same centre
    // to point 4, which lies 1 higher.
    STestPass pass{{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 1}},
                   {0, 1, kAnticlockwiseArc | 2, 3, kAnticlockwiseArc | 2, 4},
                   {},
                   {}};
    // There is one axis for each of the five points, the arc centre included.
    if (withAxes)
        pass.axes = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    return pass;
}

// Runs the recording post on one toolpath and returns the lines it logged. An exception, a false
// return or a line in the message sink fails the calling test, but the log lines are still
// returned.
std::vector<std::string> RunPost(SCapturedLogDatabase& captured, CEntityKey toolpath)
{
    CScratchFolder folder;
    const std::string path = folder / "post.mco";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // RunMacroFile reads it.
    std::ofstream(path, std::ios::binary) << kRecordingPost;
    CBuiltinMessageSink sink;
    EntityList inputs;
    inputs.Add(toolpath);
    EntityList result;
    const std::string failure = FailureText([&] {
        EXPECT_TRUE(RunMacroFile(&captured.database, path, "main", 9, inputs, result, &sink));
    });
    EXPECT_EQ(failure, "<no exception>");
    EXPECT_EQ(sink.lines, std::vector<std::string>{});
    // Frags cannot reach the paging file yet; the lines saying so are not
    // the post program's.
    std::vector<std::string> lines;
    // A match at position 0 means the line starts with that text; a line that has it further on is
    // kept.
    for (const std::string& line : captured.window.Texts())
        if (line.rfind("error: Entity ", 0) != 0)
            lines.push_back(line);
    return lines;
}
}  // namespace

TEST(ToolpathOutputBuiltins, PostProgramGetsEveryMoveOfTheToolpath)
{
    SCapturedLogDatabase captured;
    const CEntityKey frag =
        CreateTestFrag(captured.database, LineArcHelix(false), kTypeTessToolpathMill);
    const CEntityKey collection = CreatePassesCollection(captured.database, {frag});
    // The whole list is compared, so an extra call or a changed order fails too. The line move
    // gives two P calls, for its start and its end, and each arc then starts where the move before
    // it ended.
    EXPECT_EQ(RunPost(captured, collection),
              (std::vector<std::string>{
                  "information: first 0,0,0\n",
                  "information: P 0,0,0 2 1 9971\n",
                  "information: P 1,0,0 2 1 9971\n",
                  "information: A 1,0,0 0,0,0 -1,0,0 0,0,1 1 flat 2 1 9971\n",
                  // The seventh argument is false for helices too.
                  "information: A -1,0,0 0,0,0 1,0,1 0,0,1 1 flat 2 1 9971\n",
              }));
}

TEST(ToolpathOutputBuiltins, ToolAxesAtEveryPointChooseTheMultiAxisOutput)
{
    SCapturedLogDatabase captured;
    const CEntityKey frag =
        CreateTestFrag(captured.database, LineArcHelix(true), kTypeTessToolpathMill);
    const CEntityKey collection = CreatePassesCollection(captured.database, {frag});
    const std::vector<std::string> lines = RunPost(captured, collection);
    // The lines are indexed below, so a wrong count must end the test here. The six are the
    // multi-axis note, the first point, two M lines and two A lines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "information: multi-axis\n");
    EXPECT_EQ(lines[2], "information: M 0,0,0 0,0,1 2 1 9971\n");
    EXPECT_EQ(lines[3], "information: M 1,0,0 0,0,1 2 1 9971\n");
    // Arcs still go to OutputArc when the pass has tool axes. The 15 characters compared are just
    // the prefix, so the arc's arguments are not checked here.
    EXPECT_EQ(lines[4].substr(0, 15), "information: A ");
}

TEST(ToolpathOutputBuiltins, ToolpathWithoutStartSegmentMakesNoCall)
{
    SCapturedLogDatabase captured;
    const CEntityKey collection = CreatePassesCollection(captured.database, {});
    const std::vector<std::string> lines = RunPost(captured, collection);
    // With no pass to start from, the first point comes back as 0,0,0 and the run still succeeds.
    // Two warnings come from the calls main makes before it logs that point, the third from
    // ppOutputToolpath, which makes no output call.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "warning: CToolpathEvaluator::GotoStart() - Invalid toolpath, unable to "
                         "find a start segment.\n",
                         "warning: CToolpathEvaluator::GotoStart() - Invalid toolpath, unable to "
                         "find a start segment.\n",
                         "information: first 0,0,0\n",
                         "warning: CToolpathEvaluator::GotoStart() - Invalid toolpath, unable to "
                         "find a start segment.\n",
                     }));
}

TEST(ToolpathOutputBuiltins, FeedrateIndexIsTheFragsMoveClass)
{
    SPostRun run("int f(entity ek) { return ppGetFeedrateIndex(ek); }");
    struct Case
    {
        std::int32_t toolpathType;
        const char* index;
    };
    // The geometry is the same for each case, so the toolpath type alone decides the index; 5070
    // has no move class and gives -1.
    const Case cases[] = {
        {5076, "[i: 2]"}, {5073, "[i: 0]"}, {5078, "[i: 1]"}, {5077, "[i: 3]"}, {5070, "[i: -1]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolpathType);
        EntityList key;
        key.Add(CreateTestFrag(run.logged.database, LineArcHelix(false), c.toolpathType));
        EXPECT_EQ(run.Call("f", "int", {&key}), c.index);
    }
    EntityList none;
    none.Add(kNoEntity);
    // A key without an entity ends the call with an error text. Just its start is compared,
    // because a source place and line number follow the bracket.
    EXPECT_EQ(run.Call("f", "int", {&none}).rfind("Record is not of expected type. [", 0), 0u);
}
