/*
 * Builds small curve entities in a database, draws them through their evaluators into a target
 * that logs its calls as text, and compares that text with the expected lines and arcs. Curve()
 * writes the shared points and one pass of point codes, and commits the entity before an evaluator
 * is made for it. The simple curve is checked for breaks, arcs and incomplete input, the parameter
 * curve for which of its two shapes a display mode picks.
 */
#include "Display/EvaTessSimpleCurve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Tessellation/MeasureVectorRange.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
// The flags sit above the point number, so a code is flag | index. kHelixCw | 1 makes point 1 the
// middle of an arc from the point before it to the point after it; kBreak | 1 starts a new strip
// at point 1.
constexpr std::uint64_t kBreak = 0x40000000;
constexpr std::uint64_t kHelixCw = 0x04000000, kHelixCcw = 0x05000000;
constexpr std::uint64_t kUpperArc = 0x06000000, kLowerArc = 0x07000000;

// Four x, y, z triples. Each x equals the point's own index, so a coordinate in an expected call
// names the point it came from.
const std::vector<float> kPoints = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 1};
const std::vector<DoublePair> kParameters = {{0, 0}, {0.5, 0}, {0.5, 0.5}, {1, 1}};

template <class T>
CEntityKey Curve(CEntityDatabase& database, std::int32_t type,
                 const std::vector<std::uint64_t>& codes,
                 const std::vector<DoublePair>& parameters = {})
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<T> curve(&database, static_cast<std::uint32_t>(type), key);
        curve->points.floats = kPoints;
        GridC pass;
        pass.run = false;
        pass.count = codes.size();
        for (const std::uint64_t code : codes)
            pass.values.push_back(CGridVal::FromCode(code));
        curve->passes = {pass};
        // Dropped at compile time for other curve types, which therefore need no surfaceParameters
        // member; a plain if would have to compile for them too.
        if constexpr (std::is_same_v<T, CTessPCurve>)
            curve->surfaceParameters = parameters;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Notes the arrow mode each line is drawn with.
struct SArrowRecorder : CRecordingDrawTarget
{
    using CRecordingDrawTarget::CRecordingDrawTarget;
    using CRecordingDrawTarget::DrawLine;
    // Overriding one overload hides the base's others, hence the second using declaration. The
    // mode is logged before the base call, so an "arrows" entry comes ahead of its line.
    void DrawLine(const Cxyz<float>& a, const Cxyz<float>& b, bool continuing, std::int32_t element,
                  const Cxyz<float>& da, const Cxyz<float>& db) override
    {
        Record("arrows " + std::to_string(m_arrowMode));
        CRecordingDrawTarget::DrawLine(a, b, continuing, element, da, db);
    }
};
}  // namespace

TEST(EvaTessSimpleCurve, WalksLinesBreaksAndArcs)
{
    CEntityDatabase database;
    COffscreenContext gl;
    // An arc needs a start, a middle and an end. With {0, kHelixCw | 1} the end is missing, and in
    // "arc to a break" point 2 opens a new strip instead, so neither draws an arc. Index 9 with
    // four points adds no line. A pass without codes does not even log "end".
    const struct
    {
        const char* name;
        std::vector<std::uint64_t> codes;
        std::vector<std::string> calls;
    } cases[] = {
        {"empty", {}, {}},
        {"one point", {0}, {"end"}},
        {"two lines",
         {0, 1, 2},
         {"line (0, 0, 0) (1, 0, 0) e0", "line (1, 0, 0) (2, 0, 0) continuing e0", "end"}},
        {"break at 1", {0, kBreak | 1, 2}, {"line (1, 0, 0) (2, 0, 0) e0", "end"}},
        {"clockwise helix", {0, kHelixCw | 1, 2}, {"arc cw (0, 0, 0) (1, 0, 0) (2, 0, 0)", "end"}},
        {"anticlockwise helix",
         {0, kHelixCcw | 1, 2, 3},
         {"arc ccw (0, 0, 0) (1, 0, 0) (2, 0, 0)", "line (2, 0, 0) (3, 0, 1) continuing e0",
          "end"}},
        {"upper arc",
         {0, kUpperArc | 1, 2},
         {"vertical arc + (0, 0, 0) (1, 0, 0) (2, 0, 0)", "end"}},
        {"lower arc",
         {0, kLowerArc | 1, 2},
         {"vertical arc - (0, 0, 0) (1, 0, 0) (2, 0, 0)", "end"}},
        {"arc to a break",
         {0, kHelixCw | 1, kBreak | 2, 3},
         {"line (2, 0, 0) (3, 0, 1) e0", "end"}},
        {"arc without an end", {0, kHelixCw | 1}, {"end"}},
        {"code past the points", {0, 9}, {"end"}},
    };
    for (const auto& c : cases) {
        CEntityKey key = Curve<CTessSimpleCurve>(database, kTypeTessSimpleCurve, c.codes);
        const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
        auto* curve = dynamic_cast<EvaTessSimpleCurve*>(evaluator.get());
        ASSERT_NE(curve, nullptr);
        CRecordingDrawTarget target(&database);
        curve->Draw(target, 1.0f);
        std::vector<std::string> drawn;
        for (const std::string& call : target.calls)
            if (call.rfind("select", 0) != 0)
                drawn.push_back(call);
        EXPECT_EQ(drawn, c.calls) << c.name;
    }

    // Visits take each line's start only where a strip begins.
    CEntityKey key = Curve<CTessSimpleCurve>(database, kTypeTessSimpleCurve, {0, 1, kBreak | 2, 3});
    EvaTessSimpleCurve curve(database, key, 1, 1, 0);
    CMeasureVectorRange along({1, 0, 0});
    curve.VisitPoints(along);
    EXPECT_EQ(along.count, 4);  // 0 and 1, then 2 and 3 past the break
    EXPECT_EQ(along.max, 3);
}

TEST(EvaTessPCurve, DrawsTheSpaceOrTheParameterCurveByMode)
{
    CEntityDatabase database;
    COffscreenContext gl;
    CEntityKey key = Curve<CTessPCurve>(database, kTypeTessPCurve, {0, 1, 2}, kParameters);
    // Mode 9 serves scale 1 and mode 4 scale 0.5. Mode 9 draws the pairs as (u, v, 0), so its
    // first line ends at (0.5, 0, 0) and not at the space point (1, 0, 0).
    EvaTessPCurve curve(database, key, 9, 4, 0);

    SArrowRecorder target(&database);
    curve.Draw(target, 1.0f);
    EXPECT_EQ(target.CallsStartingWith("line"),
              (std::vector<std::string>{"line (0, 0, 0) (0.5, 0, 0) e0",
                                        "line (0.5, 0, 0) (0.5, 0.5, 0) continuing e0"}));
    EXPECT_EQ(target.CallsStartingWith("arrows"),
              (std::vector<std::string>{"arrows 2", "arrows 2"}));
    // The lines went out in arrow mode 2; left set, it would carry over into whatever is drawn
    // next in this target.
    EXPECT_EQ(target.m_arrowMode, 0);

    target.calls.clear();
    curve.Draw(target, 0.5f);  // mode 4: the curve in space
    EXPECT_EQ(target.CallsStartingWith("line").back(), "line (1, 0, 0) (2, 0, 0) continuing e0");

    // In parameter space an arc that is not a helix is left out: the strip
    // goes on from the arc's start.
    CEntityKey arc =
        Curve<CTessPCurve>(database, kTypeTessPCurve, {0, kUpperArc | 1, 2, 3}, kParameters);
    EvaTessPCurve arcCurve(database, arc, 11, 11, 0);
    target.calls.clear();
    arcCurve.Draw(target, 1.0f);
    EXPECT_EQ(target.CallsStartingWith("line"),
              std::vector<std::string>{"line (0.5, 0.5, 0) (1, 1, 0) continuing e0"});
    EXPECT_TRUE(target.CallsStartingWith("vertical").empty());

    CEntityKey bare = Curve<CTessPCurve>(database, kTypeTessPCurve, {0, 1, 2});
    EvaTessPCurve bareCurve(database, bare, 9, 9, 0);
    target.calls.clear();
    bareCurve.Draw(target, 1.0f);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(target.m_arrowMode, 0);
}
