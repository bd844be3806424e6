/*
 * Runs the pencil pass evaluator over a V groove or a flat surface and checks its log line, the
 * passes it wrote and the cutter it built. MakeVGroove stores the same triangles twice, as
 * database surfaces for the plan and as plain ones in brute, so the passes can be held against an
 * independent drop of the ball. A test picks the surfaces, hands them to MakePlan, runs the
 * evaluator in a block of its own and then reads the output back through the plan's key. A test
 * that calls brute.Drop has to set brute.radius itself to the radius of the plan's cutter.
 */
#include "plans/Utility/EvaPencilPassesPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Support/FailureText.h"
#include "plans/Utility/MachiningUtilityFixture.h"
#include "plans/Utility/MachiningUtilityPlans.h"

using namespace MachParam;

namespace {
// MakeVGroove appends to brute on each call, so a fixture that makes several grooves holds as many
// copies there. The trimming test does so, but does not call Drop.
struct SPencilFixture : SMachiningUtilityDatabase
{
    // Two planes z = |y| meeting in a concave right angle along x, each a
    // surface of its own; the ball over them is brute-forced as well.
    CEntityKey MakeVGroove()
    {
        // Both quads are wound so that their normals, (0, 1, 1) and (0, -1, 1), point up into the
        // groove, and they share the edge y = 0, z = 0.
        const std::vector<Cxyz<float>> left = {{0, -25, 25}, {50, -25, 25}, {50, 0, 0}, {0, 0, 0}};
        const std::vector<Cxyz<float>> right = {{0, 0, 0}, {50, 0, 0}, {50, 25, 25}, {0, 25, 25}};
        CEntityKey key = kNoEntity;
        {
            // The holder is released at the end of this block, before the collection is committed
            // below.
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            for (const auto* quad : {&left, &right}) {
                collection->AddKey(MakeTriangulatedSurface(
                    database, *quad, {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}}));
                // The index of this quad's first vertex in brute: 0 for left and 4 for right,
                // which gives the triangles 4 5 6 and 4 6 7, the same diagonal split as the
                // surface above.
                const auto n = static_cast<std::uint32_t>(brute.vertices.size());
                brute.vertices.insert(brute.vertices.end(), quad->begin(), quad->end());
                brute.triangles.push_back({n, n + 1, n + 2});
                brute.triangles.push_back({n, n + 2, n + 3});
            }
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey MakePlan(CEntityKey surfaces,
                        std::vector<std::pair<std::int32_t, CString>> texts = {})
    {
        // The defaults go in front, so a caller's texts come after them in the list. A corner
        // radius of 5 on a diameter of 10 makes the cutter a ball.
        texts.insert(texts.begin(), {{kParamToolCutterDiameter, "10"},
                                     {ToolShaftRadius, "5"},
                                     {kParamToolCornerRadius, "5"},
                                     {PosSmoothEnabled, "false"},
                                     {EnableTrimToBoundaries, "false"}});
        // The boundary covers x 5 to 45 of a groove that runs from 0 to 50. With trimming to
        // boundaries off, the passes may run out of it.
        return MakeKindPlan(kTypePencilPassesPlan, texts, MakeBoundaries({Box(5, 45, -20, 20)}),
                            surfaces);
    }

    // Matches a part of a line, so the caller need not know what else the line says.
    bool Logged(const std::string& text)
    {
        for (const std::string& line : log.window.Texts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Filled by MakeVGroove, except for its radius.
    SBruteForceBall brute;
};

TEST(EvaPencilPassesPlan, FollowsTheBottomOfAConcaveVWithTheBallTouchingBothPlanes)
{
    SPencilFixture f;
    f.brute.radius = 5;
    const CEntityKey plan = f.MakePlan(f.MakeVGroove());
    // Read from the plan, so the checks follow its machining tolerance if that changes.
    const double tolerance = f.Real(plan, StepMachTolerance);
    {
        EvaPencilPassesPlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    EXPECT_TRUE(f.Logged("pencil chains 1"));
    const SPatternOutput out = f.Read(plan);
    ASSERT_EQ(out.passes.size(), 1u);
    EXPECT_EQ(out.passes[0].toolpathType, 5076);
    EXPECT_EQ(out.passes[0].toolpathNumber, 0);
    // A ball of radius 5 touching two planes at 45 degrees has its centre 5 * sqrt(2) = 7.071
    // above the bottom edge. The pass follows the ball's lowest point, 5 below that, at 2.071.
    const double expected = 5 * std::sqrt(2.0) - 5;
    // A pass without points would leave these values as they are and fail both checks after the
    // loop.
    double lo = 1e9, hi = -1e9;
    for (const Cxyz<double>& p : out.passes[0].points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        EXPECT_NEAR(p.y, 0, tolerance) << p.x;
        // Past the ends of the groove the ball rolls off them.
        if (p.x >= 5 && p.x <= 45) {
            EXPECT_NEAR(p.z, expected, tolerance) << p.x;
        }
        // Not into either plane, by the brute-force drop of the ball.
        EXPECT_GE(p.z, f.brute.Drop(p.x, p.y) - tolerance) << p.x;
    }
    // The pass goes beyond the boundary's x range at both ends, since nothing trims it.
    EXPECT_LT(lo, 5);
    EXPECT_GT(hi, 45);
}

TEST(EvaPencilPassesPlan, ANetWithoutChainsWritesNothingAndSucceeds)
{
    SPencilFixture f;
    // A single level plane has no concave edge for a pencil pass to follow.
    const CEntityKey plan = f.MakePlan(f.MakeFlatSurfaces(0));
    {
        EvaPencilPassesPlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    EXPECT_TRUE(f.Logged("pencil chains 0"));
    EXPECT_TRUE(f.Read(plan).passes.empty());
}

TEST(EvaPencilPassesPlan, TrimmingToSurfacesRunsOverProtectedSurfacesAndFailsWithout)
{
    SPencilFixture f;
    const CEntityKey unprotected = f.MakePlan(f.MakeVGroove(), {{EnableTrimToSurfaces, "true"}});
    // FailureText gives this text when nothing is thrown, so the check asks for an exception, not
    // for a false result.
    EXPECT_NE(FailureText([&] {
                  EvaPencilPassesPlan engine(f.database, unprotected);
                  engine.Evaluate(nullptr);
              }),
              "<no exception>")
        << "no protected surfaces: failed rather than every pass trimmed away";
    const CEntityKey plan =
        f.MakePlan(f.MakeVGroove(), {{EnableTrimToSurfaces, "true"}, {OverThickness, "0.5"}});
    // The protected groove is a second one at the same coordinates as the machined one, so the
    // ball that follows the bottom of one also touches the other.
    f.BindInput(plan, ProtectedSurfaces, f.MakeSourcePlan(kOutputTessellations, f.MakeVGroove()));
    EXPECT_EQ(FailureText([&] {
                  EvaPencilPassesPlan engine(f.database, plan);
                  EXPECT_TRUE(engine.Evaluate(nullptr));
              }),
              "<no exception>");
    EXPECT_FALSE(f.Read(plan).passes.empty()) << "the pencil passes touch the protected groove";
}

TEST(EvaPencilPassesPlan, AnOverthicknessGrowsBothRadiiOfThePencilCutter)
{
    for (const double overthickness : {0.0, 0.5}) {
        SCOPED_TRACE(overthickness);
        SPencilFixture f;
        const CEntityKey plan =
            f.MakePlan(f.MakeVGroove(), {{PencilOverthickness, overthickness == 0 ? "0" : "0.5"}});
        // Has no block of its own here, because the cutter is read from the evaluator after the
        // run.
        EvaPencilPassesPlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
        // Half the diameter of 10 plus the overthickness: 5, then 5.5. The corner radius grows by
        // the same amount, so the cutter stays a ball.
        EXPECT_DOUBLE_EQ(engine.PencilDropCutter().radius, 5 + overthickness);
        EXPECT_DOUBLE_EQ(engine.PencilDropCutter().cornerRadius, 5 + overthickness);
        EXPECT_EQ(engine.PencilOverthicknessIsZero(), overthickness == 0);
    }
}
}  // namespace
