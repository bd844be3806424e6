/*
 * Checks the functions that turn points into and out of a rotated frame and those that split A, B
 * and C angles into three turns about two axes. Each case is built into a small script, since the
 * results arrive in out-parameters that only a script can pass on as text. Fixed angles are
 * compared first; then the turns are composed again to show that they carry the tool axis to the
 * same place.
 */
#include <gtest/gtest.h>

#include <string>

#include "PostTestSupport.h"

namespace {
// The three out-parameters that a call given up to them receives, rounded to
// six places, as "u v w".
std::string Triple(const std::string& callUpToOutputs, int places = 6)
{
    // The number of places goes into the script twice, for the rounding and for the formatting.
    // The call text must end in a comma, because the three output names and the closing bracket
    // are appended to it.
    const std::string n = std::to_string(places);
    SPostRun run("string r(real v) { return RealToString(round(v, " + n + "), " + n +
                 ", false, \".\", true, false); }\n"
                 "string f() { real u; real v; real w; " +
                 callUpToOutputs +
                 "u, v, w);"
                 " return r(u) + \" \" + r(v) + \" \" + r(w); }");
    const std::string text = run.Call("f", "string");
    // Strips the "[s: " in front and the "]" behind, five characters in all. A failure text has no
    // such start and is returned whole, so the comparison shows it.
    return text.starts_with("[s: ") ? text.substr(4, text.size() - 5) : text;
}

void ExpectTriples(std::initializer_list<std::pair<const char*, const char*>> cases)
{
    for (const auto& [call, triple] : cases) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Triple(call), triple);
    }
}
}  // namespace

TEST(PostRotationBuiltins, PointsIntoAndOutOfTheRotatedFrame)
{
    ExpectTriples({
        {"ppTransformPoint(1, 0, 0, 0, 0, 90, ", "0 -1 0"},
        {"ppInverseTransformPoint(1, 0, 0, 0, 0, 90, ", "0 1 0"},
        {"ppTransformPoint(0, 1, 0, 90, 0, 0, ", "0 0 -1"},
        {"ppTransformPoint(1, 2, 3, 0, 0, 0, ", "1 2 3"},
    });
    // Goes into the frame and back with the same angles, so the three differences should add up to
    // nothing. The six characters compared include the closing bracket, so a result such as 0.5
    // doesn't pass.
    SPostRun run("real f() { real x; real y; real z; real a; real b; real c;\n"
                 "  ppTransformPoint(1, 2, 3, 10, 20, 30, x, y, z);\n"
                 "  ppInverseTransformPoint(x, y, z, 10, 20, 30, a, b, c);\n"
                 "  return fabs(a - 1) + fabs(b - 2) + fabs(c - 3); }");
    EXPECT_EQ(run.Call("f", "real").substr(0, 6), "[r: 0]");
}

TEST(PostRotationBuiltins, DecomposesIntoTwoAxisTurns)
{
    // The flag chooses between two ways to list the turns. For 10, 20, 30 the first and last turns
    // swap places, but when the middle turn is zero the whole angle goes into the first one either
    // way, as with 30 0 0.
    ExpectTriples({
        {"ppABCtoABA(0, 0, 0, true, ", "0 0 0"},
        {"ppABCtoBCB(0, 0, 0, false, ", "0 0 0"},
        {"ppABCtoCBC(0, 0, 0, true, ", "0 0 0"},
        {"ppABCtoABA(30, 0, 0, true, ", "30 0 0"},
        {"ppABCtoABA(30, 0, 0, false, ", "30 0 0"},
        {"ppABCtoCAC(0, 0, 45, true, ", "45 0 0"},
        {"ppABCtoCAC(30, 0, 0, true, ", "0 30 0"},
        {"ppABCtoCBC(0, -30, 0, true, ", "0 -30 0"},
        {"ppABCtoABA(0, 180, 0, true, ", "0 -180 0"},
        {"ppABCtoABA(10, 20, 30, true, ", "53.947611 35.531348 -49.357658"},
        {"ppABCtoABA(10, 20, 30, false, ", "-49.357658 35.531348 53.947611"},
        {"ppABCtoCBC(180, 45, -90, true, ", "90 135 0"},
    });
    // Only the last turn is snapped to zero; the first keeps about 1e-6 degrees.
    EXPECT_EQ(Triple("ppABCtoCBC(180, 45, -90, false, ", 4), "0 135 90");
}

TEST(PostRotationBuiltins, EachAxisPairReproducesTheToolAxis)
{
    // The turns composed again about the fixed axes, last turn first, carry
    // the tool axis where A, B and C carry it.
    const char* const source =
        "point turn(string axis, real angle, point p) { real x; real y; real z;\n"
        "  real a = 0; real b = 0; real c = 0;\n"
        "  if (axis == \"A\") a = angle; if (axis == \"B\") b = angle; if (axis == \"C\") c = "
        "angle;\n"
        "  ppInverseTransformPoint(GetXPosition(p), GetYPosition(p), GetZPosition(p), a, b, c, x, "
        "y, z);\n"
        "  return MakePoint(x, y, z); }\n"
        "real gap(point p, point q) { return round(Distance(p, q), 9); }\n";
    struct Case
    {
        const char* pair;
        const char* call;
    };
    const Case cases[] = {
        {"ABA", "ppABCtoABA"}, {"ACA", "ppABCtoACA"}, {"BCB", "ppABCtoBCB"},
        {"BAB", "ppABCtoBAB"}, {"CAC", "ppABCtoCAC"}, {"CBC", "ppABCtoCBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        // The first letter serves for both outer turns, since each name begins and ends with the
        // same axis.
        const std::string p(1, c.pair[0]);
        const std::string q(1, c.pair[1]);
        // The innermost call applies the last turn to (0, 0, 1), then come the middle and the
        // first. For CAC and CBC that last turn is about C, which leaves this point in place, so
        // there the match rests on the other two.
        SPostRun run(std::string(source) +
                     "real f() { real first; real middle; real last; real x; real y; real z;\n"
                     "  " +
                     c.call +
                     "(10, 20, 30, true, first, middle, last);\n"
                     "  ppInverseTransformPoint(0, 0, 1, 10, 20, 30, x, y, z);\n"
                     "  point axis = turn(\"" +
                     p + "\", first, turn(\"" + q +
                     "\", middle,"
                     " turn(\"" +
                     p +
                     "\", last, MakePoint(0, 0, 1))));\n"
                     "  return gap(axis, MakePoint(x, y, z)); }");
        ASSERT_TRUE(run.compiled) << (run.sink.lines.empty() ? "" : run.sink.lines.front());
        // gap rounds to nine decimals, so the noise of repeated sines and cosines doesn't break
        // the exact text.
        EXPECT_EQ(run.Call("f", "real"), "[r: 0]");
    }
}
