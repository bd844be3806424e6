/*
 * Draws one frag, made from a three-segment test pass, and compares the text log of a recording
 * draw target with the calls expected for each kind, display mode and direction. The log holds the
 * drawing calls in order, so the tests fix both what is drawn and when. Names on the GL selection
 * stack can't be seen in that log, so the target derived here also asks GL about them while it
 * draws. An off-screen context is opened at the start of each test, before the frag is made.
 */
#include "Display/EvaToolpathFrag.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/TestToolpaths.h"

namespace {
// A line from (0, 0, 1) to (2, 0, 1), then a half turn anticlockwise about
// the origin to (-2, 0, 1), then a line back down to (-2, 0, 0).
const STestPass kLineArcLine{{{0, 0, 1}, {2, 0, 1}, {0, 0, 1}, {-2, 0, 1}, {-2, 0, 0}},
                             {0, 1, kAnticlockwiseArc | 2, 3, 4},
                             {},
                             {}};

// Notes the element of arcs, the arrow mode every segment is drawn in and,
// while picking, the depth of the name stack where a strip starts (GL
// answers no queries inside one).
struct SFragTarget : CRecordingDrawTarget
{
    using CRecordingDrawTarget::DrawLine;
    void DrawLine(const Cxyz<float>& a, const Cxyz<float>& b, bool continuing, std::int32_t element,
                  const Cxyz<float>& da, const Cxyz<float>& db) override
    {
        Note();
        CRecordingDrawTarget::DrawLine(a, b, continuing, element, da, db);
    }
    // Adds the element as an entry of its own, because the base class's entry for an arc leaves it
    // out. It is recorded before the base call, so "arc element e7" stands just ahead of its "arc
    // ccw ..." line in the log.
    void DrawArc(bool clockwise, const Cxyz<float>& a, const Cxyz<float>& c, const Cxyz<float>& b,
                 bool continuing, std::int32_t element, const Cxyz<float>& da,
                 const Cxyz<float>& db) override
    {
        Note();
        Record("arc element e" + std::to_string(element));
        CRecordingDrawTarget::DrawArc(clockwise, a, c, b, continuing, element, da, db);
    }
    void Note()
    {
        arrowModes.push_back(m_arrowMode);
        // Inside a strip the query fails and leaves the variable untouched. Starting from
        // GL_RENDER therefore makes later segments of a strip add no depth, and one strip gives
        // one entry in nameDepths.
        GLint mode = GL_RENDER;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        if (mode == GL_SELECT) {
            GLint depth = -1;
            glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
            nameDepths.push_back(depth);
        }
    }
    std::vector<std::int32_t> arrowModes;
    std::vector<GLint> nameDepths;
};

// Draws the frag with a new evaluator and a new target and returns the log, so that no state
// carries over from one call to the next. The arrow mode is set on the target beforehand, as the
// evaluator takes it from there.
std::vector<std::string> Drawn(CEntityDatabase& database, CEntityKey frag, std::int32_t mode,
                               std::int32_t arrowMode = 0)
{
    EvaToolpathFrag evaluator(database, frag, mode, mode, 0);
    SFragTarget target;
    target.m_arrowMode = arrowMode;
    evaluator.Draw(target, 1.0f);
    return target.calls;
}
}  // namespace

// The kind's colour is the element of its lines, and its arcs get the next one up: kind 5076 gives
// e6 for both lines and e7 for the arc. Kinds in the last row fall back to 0 and 1.
TEST(EvaToolpathFragDraw, ColourIndexFollowsTheToolpathKindArcsOneHigher)
{
    const struct
    {
        std::vector<std::int32_t> types;
        std::int32_t colour;
    } cases[] = {
        {{5037}, 10},
        {{5068, 5069, 5076, 5088, 5089, 5099, 5113, 5114, 5115, 5117, 5249, 5250}, 6},
        {{5072, 5073}, 2},
        {{5077}, 8},
        {{5078}, 4},
        {{5036, 5087, 9971}, 0},
    };
    COffscreenContext gl;
    CEntityDatabase database;
    for (const auto& c : cases)
        for (const std::int32_t type : c.types) {
            SCOPED_TRACE(type);
            const std::string line = " e" + std::to_string(c.colour);
            const std::string arc = "arc element e" + std::to_string(c.colour + 1);
            // The arc and the last line are marked as continuing, so the three segments form a
            // single strip closed by one "end".
            EXPECT_EQ(
                Drawn(database, CreateTestFrag(database, kLineArcLine, type), 4),
                (std::vector<std::string>{"line (0, 0, 1) (2, 0, 1)" + line, arc,
                                          "arc ccw (2, 0, 1) (0, 0, 1) (-2, 0, 1) continuing",
                                          "line (-2, 0, 1) (-2, 0, 0) continuing" + line, "end"}));
        }
}

// Modes 4 and 19 draw plain lines, 5 the same lines stippled, 3 points, and 6 and 20 lines with
// arrows. The modes in the empty list leave no entry at all, not even an "end".
TEST(EvaToolpathFragDraw, DisplayModesChooseWhatIsDrawn)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey frag = CreateTestFrag(database, kLineArcLine, 5076);
    const std::vector<std::string> lines = Drawn(database, frag, 4);
    EXPECT_EQ(Drawn(database, frag, 19), lines);

    std::vector<std::string> stippled = lines;
    // The pattern has to be switched on before the strip opens and off after its "end", since GL
    // accepts no such state change between glBegin and glEnd.
    stippled.insert(stippled.begin(), "stipple 4 0xAAAA");
    stippled.push_back("stipple off");
    EXPECT_EQ(Drawn(database, frag, 5), stippled);

    // Points use elements 0 and 1 whatever the kind, so 6 doesn't appear here. The end of the arc
    // gets e1, and the arc's centre is not drawn as a point.
    EXPECT_EQ(Drawn(database, frag, 3),
              (std::vector<std::string>{"point (0, 0, 1) e0", "point (2, 0, 1) e0",
                                        "point (-2, 0, 1) e1", "point (-2, 0, 0) e0", "end"}));
    for (const std::int32_t mode : {0, 1, 2, 7, 8, 13})
        EXPECT_TRUE(Drawn(database, frag, mode).empty()) << mode;

    for (const std::int32_t mode : {6, 20}) {
        EvaToolpathFrag evaluator(database, frag, mode, mode, 0);
        SFragTarget target;
        evaluator.Draw(target, 1.0f);
        // One entry for each of the three segments: the evaluator sets the arrow mode to 2 while
        // it draws, and it is back at 0 when Draw returns.
        EXPECT_EQ(target.arrowModes, (std::vector<std::int32_t>{2, 2, 2})) << mode;
        EXPECT_EQ(target.m_arrowMode, 0) << mode;
    }
    // Drawn with heads where strips end, the frag's strip ends in one.
    std::vector<std::string> headed = lines;
    headed.push_back("arrow head");
    EXPECT_EQ(Drawn(database, frag, 4, 1), headed);
}

// Walking the pass backwards swaps the ends of each segment and the sense of the arc: the
// anticlockwise half turn from (2, 0, 1) to (-2, 0, 1) becomes a clockwise one from (-2, 0, 1) to
// (2, 0, 1).
TEST(EvaToolpathFragDraw, ReversedFragDrawsFromItsOwnStart)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey frag = CreateTestFrag(database, kLineArcLine, 5076, true);
    const std::vector<std::string> calls = Drawn(database, frag, 4);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "line (-2, 0, 0) (-2, 0, 1) e6");
    // Index 2, because the arc's element has its own entry at index 1.
    EXPECT_EQ(calls[2], "arc cw (-2, 0, 1) (0, 0, 1) (2, 0, 1) continuing");
}

TEST(EvaToolpathFragDraw, PickedDrawingPushesTheNameOnlyWhilePicking)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey frag = CreateTestFrag(database, kLineArcLine, 5076);
    EvaToolpathFrag evaluator(database, frag, 4, 4, 0);
    for (const bool renderMode : {false, true}) {
        SCOPED_TRACE(renderMode);
        GLuint buffer[64] = {};
        // GL needs the buffer before it enters selection mode; glInitNames counts only once in
        // that mode.
        glSelectBuffer(64, buffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        SFragTarget target;
        evaluator.DrawPicked(target, 1.0f, renderMode, true);
        GLint depth = -1;
        glGetIntegerv(GL_NAME_STACK_DEPTH, &depth);
        // Leaving selection mode returns the number of hit records. The stack depth has to be read
        // before this.
        const GLint hits = glRenderMode(GL_RENDER);
        EXPECT_EQ(target.nameDepths, std::vector<GLint>{renderMode ? 0 : 1});
        EXPECT_EQ(depth, 0) << "the name is popped again";
        if (!renderMode) {
            ASSERT_GE(hits, 1);
            // A hit record holds the number of names, the least and greatest depth, then the
            // names. One name was on the stack, so it stands at index 3.
            EXPECT_EQ(buffer[0], 1u);
            // GL names have 32 bits, so the low half of the key is what comes back.
            EXPECT_EQ(buffer[3], static_cast<GLuint>(frag & 0xFFFFFFFFu));
        }
        // Flattened: every point at height 0, so the last line, straight
        // down, has no length left to draw.
        EXPECT_EQ(target.CallsStartingWith("line"),
                  std::vector<std::string>{"line (0, 0, 0) (2, 0, 0) e6"});
        EXPECT_EQ(target.CallsStartingWith("arc ccw"),
                  std::vector<std::string>{"arc ccw (2, 0, 0) (0, 0, 0) (-2, 0, 0) continuing"});
    }
}

// The frag starts and ends at (2, 0, 1), the corner between the first line and the arc. An empty
// log passes too; what must not appear is a point, line, arc or arrow head.
TEST(EvaToolpathFragDraw, FragOfNoLengthDrawsNothing)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey source = CreateTestFrag(database, kLineArcLine, 5076);
    CEntityKey point = kNoEntity;
    CreateFragAtPosition(point, database, source, FragPosition{1, {2, 0, 1}, 1});
    for (const std::int32_t mode : {3, 4, 5, 6})
        for (const std::string& call : Drawn(database, point, mode))
            EXPECT_TRUE(call == "end" || call.rfind("stipple", 0) == 0) << mode << ": " << call;
}
