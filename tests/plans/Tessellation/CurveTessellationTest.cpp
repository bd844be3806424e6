/*
 * These tests run EvaCurveTessellationPlan and check the simple curves it puts in its
 * Tessellations output. Each builds a source first, either a geometry plan over IGES entries, a
 * surface tessellation plan that has been run or a boundary plan, then binds it to a curve plan,
 * runs that and reads the curves by their keys. Besides the shape of the curves they check
 * sharing: the same source under the same settings must lead to the same stored entity, which is
 * why many tests count entities as well as outputs.
 */
#include "plans/Tessellation/EvaCurveTessellationPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TessellationPlanFixture.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Boundary/BoundariesPlan.h"

namespace {
namespace P = TessellationParam;

// GoogleTest makes a new fixture object for each test, so the entity counts below start from that
// test's own database.
class CurveTessellationTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    // Tests that feed the plan from tessellated surfaces pass kNoEntity as the geometry and bind
    // the surface plan to EditSurfacesInput afterwards.
    CEntityKey CurvePlan(CEntityKey geometry, const ParameterTexts& texts = {})
    {
        return NewPlan(kTypeCurveTessellationPlan, texts, geometry);
    }
};

TEST_F(CurveTessellationTest, ACircleIsSampledWithinTheCurveTolerance)
{
    // The arc has its centre at the origin and starts and ends at (10, 0), which in IGES means a
    // full circle, here of radius 10. The second entry is a surface, which this plan must pass
    // over.
    const EntityList loaded =
        Load({{100, "100,0.,0.,0.,10.,0.,10.,0.;"}, {128, PatchParameters(0, 0, 1)}});
    const CEntityKey circle = loaded.Elements()[0];
    // Circle, surface, circle: three entries that should give two outputs with one key.
    EntityList twice;
    for (const CEntityKey key : {circle, loaded.Elements()[1], circle})
        twice.Add(key);
    const CEntityKey plan = CurvePlan(GeometryPlan(twice), {{P::CurveTolerance, "0.01"}});
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(plan));
    const std::vector<CEntityKey> curves = Output(plan, P::Tessellations);
    ASSERT_EQ(curves.size(), 2u) << "the surface gives nothing";
    EXPECT_EQ(curves[0], curves[1]) << "a curve listed twice is tessellated once";
    EXPECT_EQ(CountOfType(kTypeTessSimpleCurve), 1u);

    const auto curve = Read<CTessSimpleCurve>(curves[0]);
    EXPECT_EQ(curve->sourceKey, circle);
    const std::size_t n = curve->points.PointCount();
    // A loose lower bound. At radius 10 a chord error of 0.01 allows about 0.0894 radians a chord,
    // so a full turn needs at least 71 chords. The check also keeps n - 1 below from wrapping
    // round.
    ASSERT_GT(n, 10u);
    double worst = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Cxyz<float> a = curve->points.Point(i), b = curve->points.Point(i + 1);
        EXPECT_NEAR(std::hypot(a.x, a.y), 10, 1e-4);
        // The middle of a chord is where it lies deepest inside the circle, so the radius less its
        // distance from the centre is the chord's error.
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        worst = std::max(worst, 10 - std::hypot(mx, my));
    }
    // The small addition allows for the points being stored as floats.
    EXPECT_LE(worst, 0.01 + 1e-5);
    // A closed curve repeats its start as its last point, so both ends lie at (10, 0).
    for (const std::size_t end : {std::size_t{0}, n - 1}) {
        EXPECT_NEAR(curve->points.Point(end).x, 10, 1e-5);
        EXPECT_NEAR(curve->points.Point(end).y, 0, 1e-5);
    }
    EXPECT_TRUE(Output(plan, P::DatumPoints).empty());
}

TEST_F(CurveTessellationTest, EqualSettingsReuseTheSimpleCurves)
{
    const CEntityKey geometry =
        GeometryPlan(Load({{110, "110,0.,0.,0.,5.,0.,0.;"}, {110, "110,0.,1.,0.,5.,1.,0.;"}}));
    const CEntityKey first = CurvePlan(geometry);
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(first));
    const CEntityKey second = CurvePlan(geometry);
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(second));
    // The second plan must hand out the first plan's keys, in the same order, not equal copies.
    EXPECT_EQ(Output(second, P::Tessellations), Output(first, P::Tessellations));
    EXPECT_EQ(CountOfType(kTypeTessSimpleCurve), 2u);
    const CEntityKey finer = CurvePlan(geometry, {{P::CurveTolerance, "0.001"}});
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(finer));
    // Two old curves and two new ones. Straight lines gain nothing from a finer tolerance, yet the
    // curves are made again: reuse goes by the settings, not by the resulting points.
    EXPECT_EQ(CountOfType(kTypeTessSimpleCurve), 4u);
}

TEST_F(CurveTessellationTest, TrimmingCurvesOfTessellatedSurfacesAreTessellatedOnce)
{
    const EntityList loaded = Load(TrimmedCircleEntries());
    const CEntityKey surfaces = SurfacePlan(GeometryPlan(loaded));
    ASSERT_TRUE(RunPlan(surfaces));
    ASSERT_EQ(Output(surfaces, P::Tessellations).size(), 2u);
    const CEntityKey plan = CurvePlan(kNoEntity);
    Bind(plan, P::EditSurfacesInput, surfaces);
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(plan));
    const std::vector<CEntityKey> curves = Output(plan, P::Tessellations);
    // Two surfaces come in, but only the trimmed one has a boundary to tessellate.
    ASSERT_EQ(curves.size(), 1u) << "the base surface has no boundary";
    EXPECT_EQ(Read(curves[0])->workPlaneKey,
              Read(Output(surfaces, P::Tessellations)[0])->workPlaneKey);
}

TEST_F(CurveTessellationTest, EachBoundaryOfABoundaryPlanBecomesASimpleCurve)
{
    CEntityKey boundaries = kNoEntity;
    {
        CEntityHolderW<CTessBoundaryCollection> collection(&database, kTypeTessBoundaryCollection,
                                                           boundaries);
        // The boxes start at x = 0, 20 and 40 and are 10 wide, so the least x of a curve tells
        // which box it came from.
        for (const float x : {0.0f, 20.0f, 40.0f}) {
            FloatBox box;
            box.count = 6;
            box.xmin = x;
            box.xmax = x + 10;
            box.ymin = 0;
            box.ymax = 5;
            collection->AddKey(CreateBoxBoundary(database, box, false));
        }
    }
    database.GetEntityStore().CommitEntity(boundaries);
    const CEntityKey source = NewPlan(kTypeBoundariesPlan, {});
    // The source plan is not run. Its outputs are replaced by the finished collection, which the
    // curve plan then finds as the boundaries.
    Edit(source, [&](CPlanBase& p) {
        p.Inputs().front().key = boundaries;
        p.Outputs().clear();
        p.BindOutput(kParamBoundaries, boundaries, true, "");
    });
    const CEntityKey plan = CurvePlan(source);
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(plan));
    const std::vector<CEntityKey> curves = Output(plan, P::Tessellations);
    ASSERT_EQ(curves.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TypeOf(curves[i]), kTypeTessSimpleCurve);
        // The curves must follow the order of the collection: 0, 20, 40.
        EXPECT_FLOAT_EQ(Read(curves[i])->box.xmin, 20.0f * static_cast<float>(i));
    }
    EXPECT_TRUE(Output(plan, P::DatumPoints).empty());
}
}  // namespace

namespace {
TEST_F(CurveTessellationTest, APointLikeCurveIsLoggedAndGivesOnePoint)
{
    // A spline whose parameter range is one value.
    const EntityList loaded =
        Load({{126, "126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,1.,2.,0.,3.,2.,0.,0.,0.,0.,0.,1.;"}});
    {
        CEntityAttributesHolderW names;
        names.Acquire(&database, loaded.Elements()[0], true);
        names->name = "Stub";
        // The expected log line has the bare name, with no number after it.
        names->showNumber = false;
    }
    const CEntityKey plan = CurvePlan(GeometryPlan(loaded));
    // A degenerate curve does not fail the run; it is logged once and still gives an output.
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(plan));
    const std::vector<CEntityKey> curves = Output(plan, P::Tessellations);
    ASSERT_EQ(curves.size(), 1u);
    const auto curve = Read<CTessSimpleCurve>(curves[0]);
    ASSERT_EQ(curve->points.PointCount(), 1u);
    EXPECT_FLOAT_EQ(curve->points.Point(0).y, 2.0f);
    EXPECT_EQ(LinesWith("Curve Stub is degenerate.").size(), 1u);
}

TEST_F(CurveTessellationTest, ABoundarySharedByTwoSurfacesIsTessellatedOnce)
{
    std::vector<SIGESTestEntry> entries = TrimmedCircleEntries();
    entries.push_back({144, "144,1,1,0,5;"});  // on the same patch, by the same boundary
    const CEntityKey surfaces = SurfacePlan(GeometryPlan(Load(entries)));
    ASSERT_TRUE(RunPlan(surfaces));
    ASSERT_EQ(Output(surfaces, P::Tessellations).size(), 3u);
    const CEntityKey plan = CurvePlan(kNoEntity);
    Bind(plan, P::EditSurfacesInput, surfaces);
    ASSERT_TRUE(RunPlan<EvaCurveTessellationPlan>(plan));
    const std::vector<CEntityKey> curves = Output(plan, P::Tessellations);
    // Without this check an empty output would pass the loop below unnoticed.
    ASSERT_FALSE(curves.empty());
    for (const CEntityKey key : curves)
        EXPECT_EQ(key, curves[0]);
    // How often the output lists the curve is left open; what counts is that a single one is
    // stored.
    EXPECT_EQ(CountOfType(kTypeTessSimpleCurve), 1u);
}
}  // namespace
