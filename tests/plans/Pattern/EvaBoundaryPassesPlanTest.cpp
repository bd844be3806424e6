/*
 * Checks how boundary toolpaths become pattern passes, first for a single boundary and then
 * through whole plan evaluations. PatternOf reduces a boundary to x, y pairs, so the line and arc
 * tests can compare plain coordinates. The plan tests set up a plan in a fixture database, run an
 * evaluator on it and read the passes back from that database by the plan's key.
 */
#include "plans/Pattern/EvaBoundaryPassesPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Support/TestToolpaths.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
const Quaternion kIdentity{0, 0, 0, 1};

// The polyline holds indices into the point array, so the two are filled together and the indices
// are resolved here. The pairs stay floats, which lets a caller compare exactly when its
// coordinates are small whole numbers.
std::vector<std::pair<float, float>> PatternOf(CEntityDatabase& database, CEntityKey frag,
                                               double tolerance)
{
    EvaluatorHolder<EvaToolpathFrag> evaluator(database, frag, kIdentity, 0);
    TMsArray points(true, 0, 0, 0);
    PatternPolyline polyline;
    AppendBoundaryPattern(*evaluator.Get(), tolerance, points, polyline);
    std::vector<std::pair<float, float>> out;
    for (const std::uint32_t index : polyline) {
        const Cxyz<float> p = points.Point(index);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

TEST(AppendBoundaryPattern, ABoundaryOfLinesGivesItsVerticesInOrder)
{
    SPatternDatabase db;
    const CEntityKey frag = CreateTestFrag(
        db.database, {{{0, 0, 1}, {10, 0, 2}, {10, 5, 3}, {0, 5, 4}, {0, 0, 1}}, {0, 1, 2, 3, 4}},
        5076);
    const std::vector<std::pair<float, float>> pattern = PatternOf(db.database, frag, 0.01);
    // The boundary is closed by repeating its first vertex, so four corners give five entries.
    const std::vector<std::pair<float, float>> expected = {
        {0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}};
    EXPECT_EQ(pattern, expected);
}

TEST(AppendBoundaryPattern, AnArcBecomesChordsWithinTheToleranceEndingOnItsEnd)
{
    struct SCase
    {
        const char* name;
        double radius;
        double tolerance;
        std::size_t chords;
    };
    // A chord over the angle s leaves a gap of r * (1 - cos(s / 2)) to the arc. For radius 10, 36
    // chords of 5 degrees leave about 0.0095, within 0.01, while 35 chords would leave about
    // 0.0101, so 36 is the least count that fits.
    const SCase cases[] = {
        {"half circle of radius 10", 10, 0.01, 36},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPatternDatabase db;
        const auto r = static_cast<float>(c.radius);
        // The middle point is the centre of the arc, marked by the flag on its index, and must not
        // appear in the pattern itself.
        const CEntityKey frag = CreateTestFrag(
            db.database, {{{r, 0, 0}, {0, 0, 0}, {-r, 0, 0}}, {0, kAnticlockwiseArc | 1, 2}}, 5076);
        const std::vector<std::pair<float, float>> pattern =
            PatternOf(db.database, frag, c.tolerance);
        ASSERT_EQ(pattern.size(), c.chords + 1);
        // Compared exactly: the last point has to be the given end point, not one computed from an
        // angle with rounding.
        EXPECT_EQ(pattern.back(), std::make_pair(-r, 0.0f));
        for (std::size_t i = 1; i < pattern.size(); ++i) {
            const auto [ax, ay] = pattern[i - 1];
            const auto [bx, by] = pattern[i];
            EXPECT_NEAR(std::hypot(bx, by), c.radius, 1e-5) << i;
            // Anticlockwise over the upper half.
            EXPECT_GE(by, -1e-6) << i;
            // A chord is farthest from its arc at the midpoint, so this one place bounds the error
            // of the whole chord.
            const double mx = (ax + bx) / 2.0, my = (ay + by) / 2.0;
            EXPECT_LE(c.radius - std::hypot(mx, my), c.tolerance + 1e-6) << i;
        }
    }
}

struct SBoundaryPassesFixture : SPatternDatabase
{
    explicit SBoundaryPassesFixture(std::initializer_list<FloatBox> drives)
    {
        plan = MakeBallPlan(5138, {}, MakeBoundaries({Box(-50, 50, -50, 50)}), MakeFlatSurfaces(0));
        // The drive boundaries come from a plan of their own, bound as an input, and are separate
        // from the 100 by 100 box given to the ball plan.
        BindInput(plan, kParamDriveBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries(drives)));
    }

    CEntityKey plan = kNoEntity;
};

TEST(EvaBoundaryPassesPlan, OnePassABoundaryNeverLinked)
{
    SBoundaryPassesFixture f(
        {SMachiningBaseDatabase::Box(0, 10, 0, 10), SMachiningBaseDatabase::Box(20, 30, 0, 10)});
    {
        EvaBoundaryPassesPlan engine(f.database, f.plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    const SPatternOutput out = f.Read(f.plan);
    ASSERT_EQ(out.passes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        for (const Cxyz<double>& p : out.passes[i].points) {
            EXPECT_NEAR(p.z, 0, 1e-6);
            EXPECT_GE(p.x, i == 0 ? -1e-4 : 20 - 1e-4);
            EXPECT_LE(p.x, i == 0 ? 10 + 1e-4 : 30 + 1e-4);
        }
    }
    // Each pass index is paired with -1 on both sides, and no pair holds both 0 and 1, so neither
    // pass follows the other.
    const std::vector<std::pair<std::int32_t, std::int32_t>> open = {
        {0, -1}, {-1, 0}, {1, -1}, {-1, 1}};
    EXPECT_EQ(out.follows, open);
}

TEST(EvaBoundaryPassesPlan, AnEmptyCollectionSucceedsWithoutPasses)
{
    SBoundaryPassesFixture f({});
    {
        EvaBoundaryPassesPlan engine(f.database, f.plan);
        EXPECT_TRUE(engine.Evaluate(nullptr));
    }
    EXPECT_TRUE(f.Read(f.plan).passes.empty());
}

TEST(EvaUVFineFinishingPassesPlan, RunsAtOnceAndWritesNoPasses)
{
    // The plan gets no boundary at all, and the evaluation must succeed both with a work unit and
    // with null.
    SPatternDatabase db;
    const CEntityKey plan = db.MakeBallPlan(5235, {}, kNoEntity, db.MakeFlatSurfaces(0));
    EvaUVFineFinishingPassesPlan engine(db.database, plan);
    LiveWorkUnit unit;
    EXPECT_TRUE(engine.Evaluate(&unit));
    EXPECT_TRUE(engine.Evaluate(nullptr));
    EXPECT_TRUE(db.Read(plan).passes.empty());
}
}  // namespace
