/*
 * Macro builtins turn three rotation angles into a label or into another triple, and the tests
 * check the results. Different triples can describe the same rotation, so most converted angles
 * are not compared one by one: Triple evaluates the macro expression, StandardFrame or GlobalFrame
 * builds a matrix from the angles, and ExpectSameFrame compares the matrices. The last test sets
 * the rotation of a boundaries plan and looks for the same label at the end of its default name.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "Builtins/BuiltinTestSupport.h"
#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
using Matrix = std::array<std::array<double, 3>, 3>;

// Rotation tolerance: the triple is found from the rotation's matrix entries.
constexpr double kAngleTolerance = 1e-9;

// The sums are added onto m, so it has to start at zero. With column vectors r acts first and l
// second.
Matrix Multiply(const Matrix& l, const Matrix& r)
{
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += l[i][k] * r[k][j];
    return m;
}

// The right-handed rotation by degrees about world axis 0, 1 or 2, acting on
// column vectors.
Matrix Turn(int axis, double degrees)
{
    const double t = degrees * std::acos(-1.0) / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    // Taking the other two axes in cyclic order gives the right signs for all three. For axis 1, u
    // is 2 and v is 0, which puts -s in m[2][0] and s in m[0][2].
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    Matrix m{};
    m[axis][axis] = 1;
    m[u][u] = c;
    m[u][v] = -s;
    m[v][u] = s;
    m[v][v] = c;
    return m;
}

// Turns by a about X first, then by b about Y and last by c about Z, all about the fixed axes.
Matrix StandardFrame(double a, double b, double c)
{
    return Multiply(Turn(2, c), Multiply(Turn(1, b), Turn(0, a)));
}

// The same three turns in the opposite order, C first. With only one angle other than 0 both
// orders give the same frame.
Matrix GlobalFrame(double a, double b, double c)
{
    return Multiply(Turn(0, a), Multiply(Turn(1, b), Turn(2, c)));
}

// The three reals of a real-list expression.
std::array<double, 3> Triple(const std::string& expression)
{
    SBuiltinRun run("realList f() { return " + expression + "; }");
    EXPECT_TRUE(run.compiled);
    RealList result;
    EXPECT_TRUE(run.context->CallFunction("f", &result, {}));
    std::array<double, 3> angles{};
    EXPECT_EQ(result.Size(), 3u);
    // A list that is too short has already failed the check above; the bound keeps the loop inside
    // it and leaves the missing angles at 0.
    for (std::size_t i = 0; i < 3 && i < result.Size(); ++i)
        angles[i] = result.Elements()[i];
    return angles;
}

void ExpectSameFrame(const Matrix& expected, const Matrix& actual)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], kAngleTolerance) << i << "," << j;
}
}  // namespace

TEST(RotationDisplayBuiltins, LabelWritesTheTripleInTheOrderOfItsComposition)
{
    // The last argument adds a leading space and brackets, and a triple of zeros then gives no
    // label at all. Rounding to two places turns -0.001 into 0 without a minus sign.
    const SValueCase cases[] = {
        {"string", R"(ABCRotationLabel(0, 0, 0, false, "", 2, ".", true))", "[s: ]"},
        {"string", R"(ABCRotationLabel(0, 0, 0, true, "CB", 2, ".", true))", "[s: ]"},
        {"string", R"(ABCRotationLabel(10, 0, -30, false, "", 2, ".", false))", "[s: A10 B0 C-30]"},
        {"string", R"(ABCRotationLabel(10, 0, -30, false, "", 2, ".", true))",
         "[s:  [A10 B0 C-30]]"},
        {"string", R"(ABCRotationLabel(12.5, -0.001, 1.234, false, "", 2, ",", false))",
         "[s: A12,5 B0 C1,23]"},
        // Global: the chosen standard triple, C first.
        {"string", R"(ABCRotationLabel(0, 0, 90, true, "", 3, ".", true))", "[s:  [C90 B0 A0]]"},
    };
    ExpectValues(cases);
}

TEST(RotationDisplayBuiltins, WithoutGlobalRotationTheAnglesComeBackUnchanged)
{
    const SValueCase cases[] = {
        {"realList", "GetABCRotation(170, 10, -5, false)", "[r: 170, 10, -5]"},
        {"realList", R"(GetDisplayRotation(170, 10, -5, false, "CB"))", "[r: 170, 10, -5]"},
    };
    ExpectValues(cases);
}

TEST(RotationDisplayBuiltins, GlobalRotationBecomesTheStandardTripleOfTheSameFrame)
{
    const std::array<double, 3> aboutZ = Triple("GetABCRotation(0, 0, 90, true)");
    EXPECT_NEAR(aboutZ[0], 0, kAngleTolerance);
    EXPECT_NEAR(aboutZ[1], 0, kAngleTolerance);
    EXPECT_NEAR(aboutZ[2], 90, kAngleTolerance);

    struct Case
    {
        double a, b, c;
    };
    // The global triple (90, 90, 0), for example, is the frame of the standard triple (90, 0, 90).
    // Comparing frames accepts any standard triple that describes the same rotation.
    for (const Case& c : {Case{90, 90, 0}, Case{30, -40, 75}, Case{-120, 10, 200}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        const std::array<double, 3> t =
            Triple("GetABCRotation(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ", " +
                   std::to_string(c.c) + ", true)");
        ExpectSameFrame(GlobalFrame(c.a, c.b, c.c), StandardFrame(t[0], t[1], t[2]));
    }
}

// The triples (170, 10, 0) and (-10, 170, 180) are the same rotation. Only "CB" among these models
// picks the second; lower case "ac" and the unknown "XY" keep the first.
TEST(RotationDisplayBuiltins, DisplayRotationPicksTheTwinTheModelPrefers)
{
    struct Case
    {
        const char* model;
        double a, b;
    };
    const Case cases[] = {
        {"CB", -10, 170}, {"AC", 170, 10}, {"BA", 170, 10}, {"ac", 170, 10}, {"XY", 170, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::array<double, 3> t =
            Triple(std::string("GetDisplayRotation(170, 10, 0, true, \"") + c.model + "\")");
        EXPECT_NEAR(t[0], c.a, 1e-7);
        EXPECT_NEAR(t[1], c.b, 1e-7);
        // A turn by 180 and one by -180 are equal, so the sign of C is left open.
        EXPECT_NEAR(std::abs(t[2]), c.a == 170 ? 0 : 180, 1e-7);
        // The given angles count as a standard triple here even though the global flag is true,
        // unlike in GetABCRotation.
        ExpectSameFrame(StandardFrame(170, 10, 0), StandardFrame(t[0], t[1], t[2]));
    }
}

TEST(RotationDisplayBuiltins, BoundariesPlanLabelCarriesItsToolRotation)
{
    SPlanFixture f;
    const CEntityKey plan = f.Create(kTypeBoundariesPlan);
    EvaPlan evaluator(f.database, plan, EvaPlan::SInteractive{});
    CString label;
    ASSERT_TRUE(evaluator.TryGetStringParameter(kParamDefaultEntityLabel, label));
    EXPECT_EQ(label.find(" ["), CString::npos) << label;
    for (const std::int32_t rotation : {7614, 7615, 7616})
        ASSERT_TRUE(evaluator.SetParameterExpression(rotation, rotation == 7614 ? "15" : "0"));
    // The label has been read once already, so the kept values are dropped to have it worked out
    // again from the new angles.
    evaluator.ClearParameterCache();
    ASSERT_TRUE(evaluator.TryGetStringParameter(kParamDefaultEntityLabel, label));
    EXPECT_TRUE(label.ends_with(" [A15 B0 C0]")) << label;
    EXPECT_TRUE(f.ErrorLines().empty()) << f.ErrorLines().front();
}
