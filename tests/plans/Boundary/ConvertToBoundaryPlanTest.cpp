/*
 * Converts curves and toolpath frags into boundaries and checks the points, their order and the
 * tool data stamped on the output collection. Each test gives the members to a source plan, sets
 * parameter texts before the convert plan is finished, runs it and reads the output. Rotation, the
 * tool stamp, an empty input and a missing input plan are tested apart from each other, in a new
 * database for each case.
 */
#include "plans/Boundary/ConvertToBoundaryPlan.h"

#include <gtest/gtest.h>

#include <numbers>

#include "Database/MemoryArchive.h"
#include "Support/FailureText.h"
#include "plans/Boundary/BoundaryPlanFixture.h"

namespace {
struct SConvertFixture : SBoundaryPlanFixture
{
    // A convert plan over a plan whose first output holds the members.
    CEntityKey Converter(const std::vector<CEntityKey>& members,
                         const std::function<void(CPlanBase&)>& change = {})
    {
        const CEntityKey source = Holding(Collection(members, kTypeTessCollection));
        return Make(kTypeConvertToBoundaryPlan, kParamTessellations, source, change);
    }
    // Copies of the stamped values, so that tests can compare them after the read hold on the
    // output has ended.
    struct SStamp
    {
        std::int32_t toolMode;
        CToolGeometry toolGeometry;
        double cRotation;
    };
    SStamp Output(CEntityKey plan)
    {
        CEntityHolderR<CTessBoundaryCollection> held(&database, OutputOf(plan));
        return {held->toolMode, held->toolGeometry, held->cRotation};
    }
};

void SetExpression(CPlanBase& plan, std::int32_t id, const char* text)
{
    // The text replaces the parameter's default, and the parameter must exist on the plan, since
    // the pointer is not checked.
    plan.FindParameter(id)->defaultText = text;
}
}  // namespace

TEST(CConvertToBoundaryPlan, CurvesAndFragsConvertInMemberOrder)
{
    SConvertFixture f;
    const CEntityKey curve = f.Curve({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    const CEntityKey frag = f.Loop(Rectangle(10, 10, 12, 11));
    const CEntityKey other = f.Collection({});  // neither a curve nor a frag
    // The curve was created first but stands last in the list. The output must follow the list, so
    // creation order would show up as swapped results below.
    const CEntityKey plan = f.Converter({frag, other, curve});
    ASSERT_TRUE(f.Run(plan));
    const std::vector<CEntityKey> made = f.Members(f.OutputOf(plan));
    // Three members go in and two boundaries come out: the empty collection is passed over without
    // an error line.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(f.BoundaryPoints(made[0]).front().x, 10, 1e-6);
    EXPECT_NEAR(f.BoundaryPoints(made[1]).front().x, 0, 1e-6);
    EXPECT_NEAR(f.BoundaryPoints(made[1])[1].x, 4, 1e-6);
    EXPECT_TRUE(f.ErrorLines().empty()) << f.ErrorLines().front();
}

TEST(CConvertToBoundaryPlan, EmptyInputLeavesAnEmptyStampedOutput)
{
    SConvertFixture f;
    const CEntityKey plan = f.Converter({});
    ASSERT_TRUE(f.Run(plan));
    EXPECT_TRUE(f.Members(f.OutputOf(plan)).empty());
    // No members is a success here, and the output is stamped all the same.
    EXPECT_EQ(f.Output(plan).toolMode, CTessBoundaryCollection::kModeRotationOnly);
}

TEST(CConvertToBoundaryPlan, RotationTurnsPointsUnlessTheInputsIsInherited)
{
    struct Case
    {
        const char* name;
        const char* a;
        bool inherit;
        const char* tolerance;
        bool turned;
    };
    // The inherited case also sets A to 90, so it proves that the plan's own angle is ignored when
    // the input's rotation is used. The last case sets a tolerance of 5, as long as each leg of
    // the curve; if it were applied, points could vanish, but three must remain.
    const Case cases[] = {
        {"no rotation", "0", false, "0.01", false},
        {"own A of 90 degrees", "90", false, "0.01", true},
        {"inherited rotation", "90", true, "0.01", false},
        {"linearisation tolerance is not read", "0", false, "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SConvertFixture f;
        const CEntityKey curve = f.Curve({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
        const CEntityKey plan = f.Converter({curve}, [&](CPlanBase& p) {
            SetExpression(p, kParamToolARotation, c.a);
            SetExpression(p, kParamUseInputToolRotation, c.inherit ? "true" : "false");
            SetExpression(p, 6811, c.tolerance);
        });
        ASSERT_TRUE(f.Run(plan));
        const std::vector<CEntityKey> made = f.Members(f.OutputOf(plan));
        ASSERT_EQ(made.size(), 1u);
        const std::vector<XYPoint> points = f.BoundaryPoints(made[0]);
        ASSERT_EQ(points.size(), 3u);
        // About X by 90 degrees, y turns into z.
        EXPECT_NEAR(points[1].x, 5.0, 1e-5);
        // A turn about X leaves x alone and takes y = 5 to 5 * cos 90 = 0. The absolute value
        // keeps the check independent of the sign of y.
        EXPECT_NEAR(std::abs(points[2].y), c.turned ? 0.0 : 5.0, 1e-5);
    }
}

TEST(CConvertToBoundaryPlan, StampCarriesToolOnlyWithAShaftRadius)
{
    for (const bool tool : {false, true}) {
        SCOPED_TRACE(tool);
        SConvertFixture f;
        // The input is empty, so the stamp must come from the plan's parameters and not from
        // converted members.
        const CEntityKey plan = f.Converter({}, [&](CPlanBase& p) {
            SetExpression(p, kParamToolCRotation, "30");
            if (tool) {
                SetExpression(p, 7275, "10");  // ToolCutterDiameter
                SetExpression(p, 6845, "1");   // ToolCornerRadius
            }
        });
        ASSERT_TRUE(f.Run(plan));
        const SConvertFixture::SStamp out = f.Output(plan);
        // The angle is entered in degrees and stored in radians: 30 * pi / 180 = pi / 6. It is
        // recorded with and without a tool.
        EXPECT_NEAR(out.cRotation, std::numbers::pi / 6, 1e-12);
        if (tool) {
            EXPECT_EQ(out.toolMode, CTessBoundaryCollection::kModeToolRecorded);
            // With cos 0 = 1 the corner term is zero, which leaves exactly 5, so the values can be
            // compared without a tolerance.
            EXPECT_EQ(out.toolGeometry.CutterRadius, 5.0);  // 10 / 2 + 1 * (1 - cos 0)
            EXPECT_EQ(out.toolGeometry.ToolCornerRadius, 1.0);
            EXPECT_EQ(out.toolGeometry.ToolCutterDiameter, 10.0);
        } else {
            EXPECT_EQ(out.toolMode, CTessBoundaryCollection::kModeRotationOnly);
            EXPECT_EQ(out.toolGeometry.CutterRadius, 0.0);
        }
    }
}

TEST(CConvertToBoundaryPlan, MissingInputPlanFailsTheRun)
{
    SConvertFixture f;
    // With no source plan there is nothing to read members from, and the run raises a failure. An
    // empty source, in contrast, succeeds.
    const CEntityKey plan = f.Make(kTypeConvertToBoundaryPlan, kParamTessellations, kNoEntity);
    EXPECT_EQ(FailureText([&] { f.Run(plan); }).rfind("Record is not of expected type.", 0), 0u);
}
