#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Paths.h"
#include "PushWalkFixture.h"
#include "Support/FailureText.h"

namespace {
using Lines = std::vector<std::string>;

std::string Info(const std::string& text)
{
    return "information: " + text;
}

// Keeps every percentage a run publishes.
class CPercentRecord : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override
    {
        if (published.empty() || published.back() != percent)
            published.push_back(percent);
    }
    bool WaitWhileSuspendedAndGoOn() override { return true; }

    std::vector<std::int32_t> published;
};
}  // namespace

TEST(PushWalk, TapefileHandlerAloneGetsTheWholeRun)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppTapefile", "ppToolpathBegin", "ppGoto"})));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, Line({0, 0, 0}, {1, 0, 0}), kTypeTessToolpathMill)});
    EXPECT_TRUE(walk.Run({toolpath, toolpath}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("tapefile 2 0 " + walk.output)}));
}

TEST(PushWalk, EmptyRunGetsBeginAndEndOnly)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppTapefileBegin", "ppTapefileEnd", "ppToolpathBegin"})));
    EXPECT_TRUE(walk.Run({}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("begin 0 0"), Info("end 0")}));
}

TEST(PushWalk, ProgressMovesOnAsEachToolpathEnds)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppGoto"})));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, Line({0, 0, 0}, {1, 0, 0}), kTypeTessToolpathMill)});
    CPercentRecord record;
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit unit(&record, &timing);
    EntityList keys;
    for (int i = 0; i < 4; ++i)
        keys.Add(toolpath);
    EXPECT_TRUE(walk.post->Run(unit, keys, 0, walk.output));
    for (const std::int32_t percent : {25, 50, 75, 100})
        EXPECT_NE(std::find(record.published.begin(), record.published.end(), percent),
                  record.published.end())
            << percent;
    EXPECT_TRUE(std::is_sorted(record.published.begin(), record.published.end()));
}

TEST(PushWalk, ToolpathWithoutFragsRaisesNothing)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppToolpathBegin", "ppToolpathEnd", "ppTapefileEnd"})));
    const CEntityKey empty = walk.PostedToolpath({});
    EXPECT_TRUE(walk.Run({empty}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("end 1")}));
}

// The program cut short at the refused move does not replace the one
// there before: the user would take the blocks before it for the program.
TEST(PushWalk, RefusedMoveEndsTheRunAndLeavesTheOldProgram)
{
    SPushWalk walk;
    WriteWholeFile(walk.output, "old\r\n");
    ASSERT_TRUE(walk.Open(
        RecordingPost({"ppTapefileEnd"},
                      "entity ekTape;\n"
                      "void ppTapefileBegin(entity t, int u, string f) {\n"
                      "  ppOpenTapeFile(f, ekTape, false); ppWriteTapeBlock(ekTape, \"%\"); }\n"
                      "bool ppGoto(point p, real f, int c) { Say(\"goto\"); return true; }\n")));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, Line({0, 0, 0}, {1, 0, 0}), kTypeTessToolpathMill)});
    const std::size_t files = FilesIn(walk.folder.Path());
    EXPECT_FALSE(walk.Run({toolpath}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("Opening output file: " + walk.output)}));
    EXPECT_EQ(ReadWholeFile(walk.output), "old\r\n");
    EXPECT_EQ(FilesIn(walk.folder.Path()), files);
}

TEST(PushWalk, HandlersReceiveTheLeadingArgumentsTheyDeclare)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost(
        {}, "void ppToolpathBegin(entity t) { Say(\"begin \" + IntToString(size(t))); }\n"
            "void ppGoto(point p) { Say(\"goto \" + Pt(p)); }\n")));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, Line({0, 0, 0}, {1, 0, 0}), kTypeTessToolpathMill)});
    EXPECT_TRUE(walk.Run({toolpath}));
    EXPECT_EQ(walk.Lines(), (Lines{Info("begin 1"), Info("goto 1,0,0")}));
}

TEST(PushWalk, HandlerDeclaringMoreParametersThanItsEventIsRefused)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost(
        {"ppTapefileEnd"}, "void ppGoto(point p, real f, int c, int extra) { Say(\"goto\"); }\n")));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, Line({0, 0, 0}, {1, 0, 0}), kTypeTessToolpathMill)});
    EXPECT_FALSE(walk.Run({toolpath}));
    EXPECT_EQ(walk.Lines(), (Lines{"error: The post program's \"ppGoto\" declares more parameters "
                                   "than its event passes."}));
}

TEST(PushWalk, MultiAxisToolpathNeedsEveryMultiAxisHandler)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost({"ppMultiAxisToolpathBegin", "ppMultiAxisToolpathEnd",
                                         "ppToolpathBegin", "ppGoto", "ppTapefileEnd"})));
    STestPass tilted = Line({0, 0, 0}, {1, 0, 0});
    tilted.axes = {{0, 0, 1}, {0, 1, 0}};
    CEntityDatabase& database = walk.logged.database;
    const CEntityKey plain =
        walk.PostedToolpath({CreateTestFrag(database, Line({0, 0, 0}, {1, 0, 0}), 5076)});
    const CEntityKey multi = walk.PostedToolpath({CreateTestFrag(database, tilted, 5076)});
    EXPECT_FALSE(walk.Run({plain, multi}));
    EXPECT_EQ(walk.Lines(),
              (Lines{Info("tp begin 0,0,0"), Info("goto 1,0,0 1 0"),
                     "error: Failed to load system function prototype. (ppMultiAxisGoto)"}));
}

TEST(PushWalk, MultiAxisFragsMoveWithTheirToolAxes)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(RecordingPost(
        {"ppMultiAxisToolpathBegin", "ppMultiAxisToolpathEnd", "ppMultiAxisGoto", "ppFrag"})));
    STestPass first = Line({0, 0, 0}, {1, 0, 0});
    first.axes = {{0, 0, 1}, {0, 1, 0}};
    STestPass second = Line({1, 0, 0}, {2, 0, 0});
    second.axes = {{0, 0, 1}, {1, 0, 0}};
    CEntityDatabase& database = walk.logged.database;
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(database, first, 5076), CreateTestFrag(database, second, 5076)});
    EXPECT_TRUE(walk.Run({toolpath}));
    // The second frag starts where the first ended but with another axis.
    EXPECT_EQ(walk.Lines(), (Lines{Info("ma begin 0,0,0 0,0,1"), Info("ma goto 1,0,0 0,1,0"),
                                   Info("ma goto 1,0,0 0,0,1"), Info("ma goto 2,0,0 1,0,0"),
                                   Info("ma end 2,0,0")}));
}

TEST(PushWalk, ProgramWithoutHandlersRunsAndWritesNothing)
{
    SPushWalk walk;
    ASSERT_TRUE(walk.Open(kPostHelpers));
    const CEntityKey toolpath = walk.PostedToolpath(
        {CreateTestFrag(walk.logged.database, Line({0, 0, 0}, {1, 0, 0}), kTypeTessToolpathMill)});
    EXPECT_TRUE(walk.Run({toolpath}));
    EXPECT_EQ(walk.Lines(), Lines{});
    EXPECT_FALSE(FileExists(walk.output));
}
