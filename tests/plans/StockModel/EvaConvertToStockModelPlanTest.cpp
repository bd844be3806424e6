/*
 * Checks the conversion of a triangulated surface into a stock model, a grid of nodes that each
 * hold a height, a tool class and a packed normal. Surfaces are made from height functions, so the
 * expected value at a node can be computed from the same function. A case binds boundaries and
 * surfaces to a plan, creates its outputs, runs the evaluator and then walks the grid of the one
 * resulting model. Nodes outside the boundaries must have no stock, and nodes inside with no
 * surface over them take the bottom height.
 */
#include "plans/StockModel/EvaConvertToStockModelPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/StockModel/PackDirection.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "plans/StockModel/StockModelPlanFixture.h"

using namespace MachParam;

namespace {
constexpr double kSphereRadius = 30;

struct SConvertPlans : SStockPlans
{
    // A surface collection of the heights over the square [-w, w]^2 on a
    // grid of the step.
    CEntityKey HeightField(float w, float step, double (*height)(double, double))
    {
        return MakeHeightfield([height](double x, double y) { return height(x, y); }, -w, w, -w, w,
                               step);
    }

    // Builds a plan that is ready to run, with zero rotations, heights from -1 to 40 and a
    // resolution of 1 unless the texts say otherwise.
    CEntityKey Convert(std::initializer_list<FloatBox> boundaries, CEntityKey surfaces,
                       const std::vector<std::pair<std::int32_t, CString>>& texts)
    {
        CEntityKey plan = kNoEntity;
        // Throws instead of using a gtest ASSERT, which can only be used in functions returning
        // void.
        if (!database.CreateEntity(kTypeConvertToStockModelPlan, plan))
            throw std::runtime_error("no convert plan");
        BindInput(plan, ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries(boundaries)));
        BindInput(plan, Surfaces, MakeSourcePlan(kOutputTessellations, surfaces));
        for (const std::int32_t id : {ToolARotation, ToolBRotation, ToolCRotation})
            SetText(plan, id, "0");
        SetText(plan, PosZLo, "-1");
        SetText(plan, PosZHi, "40");
        SetText(plan, MachWeaveResolution, "1");
        // Applied after the defaults, so a case's own text replaces them: a PosZLo of "-3"
        // overrides the "-1" above.
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        {
            // The plan makes its output without reading the evaluator, which
            // may not hold the plan being changed.
            EvaPlan other(database, MakeSourcePlan(kOutputBoundaries, kNoEntity),
                          EvaPlan::SInteractive{});
            Edit(plan, [&](CPlanBase& p) { p.CreateOutputs(other); });
        }
        return plan;
    }

    CEntityKey Run(CEntityKey plan)
    {
        {
            // The evaluator is confined to this block, so it has ended before the results are
            // read.
            EvaConvertToStockModelPlan evaluator(database, plan);
            EXPECT_TRUE(evaluator.Evaluate(nullptr));
        }
        const std::vector<CEntityKey> results = Results(plan);
        EXPECT_EQ(results.size(), 1u);
        // The size check above doesn't stop the test, so an empty list has to be handled before
        // its first element is taken.
        return results.empty() ? kNoEntity : results[0];
    }
};

double Hemisphere(double x, double y)
{
    const double r2 = kSphereRadius * kSphereRadius - x * x - y * y;
    // Beyond the radius the root would be of a negative number, so the surface continues as a flat
    // floor at 0.
    return r2 > 0 ? std::sqrt(r2) : 0;
}
double Plane5(double, double)
{
    return 5;
}
}  // namespace

TEST(EvaConvertToStockModelPlan, AHemisphereGivesItsHeightsAndNormals)
{
    SConvertPlans f;
    const CEntityKey plan =
        f.Convert({SStockPlans::Box(-35, 35, -35, 35)}, f.HeightField(40, 0.5, Hemisphere), {});
    CEntityHolderR<CStockModel> model(&f.database, f.Run(plan));
    EXPECT_TRUE(model->IsComplete);
    // The conversion is expected to fill nodes only, with no extra samples along the grid edges.
    EXPECT_EQ(model->SampleListCount, 0);
    std::size_t checked = 0;
    for (std::int32_t j = 0; j < model->YCount(); ++j)
        for (std::int32_t i = 0; i < model->XCount(); ++i) {
            const double x = model->XSamples[i], y = model->YSamples[j];
            const SStockNode& node = model->Node(i, j);
            // Heights and normals are compared only within 25 of the centre, clear of the steep
            // rim at 30. Farther out, only nodes more than 0.01 beyond the boundary are checked,
            // so those on its edge are left open.
            if (std::hypot(x, y) > 25) {
                if (std::fabs(x) > 35.01 || std::fabs(y) > 35.01) {
                    EXPECT_EQ(node.Attribute.ToolClass(), NoStockClass) << x << " " << y;
                }
                continue;
            }
            EXPECT_EQ(node.Attribute.ToolClass(), kUncutStockClass);
            EXPECT_NEAR(node.Z, Hemisphere(x, y), 0.02) << x << " " << y;
            // On a sphere about the origin the unit normal is the position divided by the radius.
            // At the centre the height is 30, which gives (0, 0, 1).
            const auto want = PackDirection(
                {x / kSphereRadius, y / kSphereRadius, Hemisphere(x, y) / kSphereRadius});
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(node.Attribute.normal[k], want[k], 6) << x << " " << y << " " << k;
            ++checked;
        }
    // A disc of radius 25 holds about 1963 nodes at a spacing of 1, so the bound catches a loop
    // that skipped most of them.
    EXPECT_GT(checked, 1500u);
}

TEST(EvaConvertToStockModelPlan, NoSurfaceUnderTheBoundaryAndNodesOnItsEdge)
{
    SConvertPlans f;
    // A small surface and a hole whose left edge runs along the grid's
    // middle column x = 0.
    const CEntityKey plan =
        f.Convert({SStockPlans::Box(-50, 50, -50, 50), SStockPlans::Box(0, 20, 0, 20)},
                  f.HeightField(5, 1, Plane5), {{PosZLo, "-3"}});
    // The surface covers only the square of 5 about the origin.
    CEntityHolderR<CStockModel> model(&f.database, f.Run(plan));
    const std::int32_t middle = model->XCount() / 2;
    // The comparison is exact because the test depends on this column running along the hole's
    // edge, not just near it.
    ASSERT_EQ(model->XSamples[middle], 0.0f);
    for (std::int32_t j = 0; j < model->YCount(); ++j) {
        const float y = model->YSamples[j];
        const SStockNode& node = model->Node(middle, j);
        // The hole spans y from 0 to 20. The margin of 0.5 keeps its corners out of the check.
        if (y > 0.5f && y < 19.5f) {
            EXPECT_EQ(node.Attribute.ToolClass(), NoStockClass) << y << " lies on the hole's edge";
        } else if (y < -6 && y > -49) {
            // These nodes are inside the outer boundary but past the surface's edge at -5, so they
            // are stock at the bottom height of -3.
            EXPECT_EQ(node.Attribute.ToolClass(), kUncutStockClass) << y;
            EXPECT_EQ(node.Z, -3.0f) << "no facet under " << y;
        }
    }
}

TEST(EvaConvertToStockModelPlan, RotationsTurnBoundariesAndSurfacesIntoTheToolFrame)
{
    SConvertPlans f;
    // A half turn about the X axis takes (x, y, z) to (x, -y, -z). The boundary's y range 0 to 20
    // becomes -20 to 0 and the plane at 5 becomes -5. That is below the default bottom of -1, so
    // the bottom is lowered to -20.
    const CEntityKey plan =
        f.Convert({SStockPlans::Box(0, 10, 0, 20)}, f.HeightField(40, 2, Plane5),
                  {{ToolARotation, "180"}, {PosZLo, "-20"}});
    CEntityHolderR<CStockModel> model(&f.database, f.Run(plan));
    std::size_t inside = 0;
    for (std::int32_t j = 0; j < model->YCount(); ++j)
        for (std::int32_t i = 0; i < model->XCount(); ++i) {
            const float x = model->XSamples[i], y = model->YSamples[j];
            const SStockNode& node = model->Node(i, j);
            if (x > 0.5f && x < 9.5f && y < -0.5f && y > -19.5f) {
                EXPECT_EQ(node.Attribute.ToolClass(), kUncutStockClass) << x << " " << y;
                EXPECT_NEAR(node.Z, -5, 1e-4) << x << " " << y;
                ++inside;
            } else if (y > 0.5f) {
                EXPECT_EQ(node.Attribute.ToolClass(), NoStockClass) << x << " " << y;
            }
        }
    // Nine columns by nineteen rows fit within the margins at a spacing of 1, which is 171 nodes.
    EXPECT_GT(inside, 100u);
    // The plan's text is in degrees, while the model keeps radians.
    EXPECT_NEAR(model->ToolARotation, M_PI, 1e-12);
}

TEST(EvaConvertToStockModelPlan, AStoppedRunLeavesNoHalfMadeModel)
{
    SConvertPlans f;
    const CEntityKey plan =
        f.Convert({SStockPlans::Box(-35, 35, -35, 35)}, f.HeightField(30, 1, Hemisphere), {});
    // During the side classification, after the grid is filled.
    f.ExpectStopLeavesNoModel<EvaConvertToStockModelPlan>(plan, 75);
}
