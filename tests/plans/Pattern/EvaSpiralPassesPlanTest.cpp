#include "plans/Pattern/EvaSpiralPassesPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Support/FailureText.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
SSpiralSpec Spiral(double close, double far, double tolerance = 0.01, bool clockwise = false)
{
    SSpiralSpec spec;
    spec.focal = {10, 20};
    spec.closeRadius = close;
    spec.farRadius = far;
    spec.stepover = 2;
    spec.tolerance = tolerance;
    spec.clockwise = clockwise;
    return spec;
}

// The deviation of the chord of the first step of the innermost turn.
double FirstChordDeviation(const SSpiralSpec& spec, std::int64_t n)
{
    const double g = spec.stepover / (2 * std::numbers::pi);
    auto at = [&](double theta) {
        const double r = spec.closeRadius + g * theta;
        return Cxy<double>{r * std::cos(theta), r * std::sin(theta)};
    };
    const double step = 2 * std::numbers::pi / static_cast<double>(n);
    const Cxy<double> a = at(0), b = at(step), m = at(step / 2);
    return std::hypot(m.x - (a.x + b.x) / 2, m.y - (a.y + b.y) / 2);
}

TEST(SpiralSamplesPerTurn, DoublesFromFourUntilTheInnermostChordIsWithinTolerance)
{
    for (const double tolerance : {5.0, 0.5, 0.01, 1e-4}) {
        SCOPED_TRACE(tolerance);
        const SSpiralSpec spec = Spiral(1, 10, tolerance);
        const std::int64_t n = SpiralSamplesPerTurn(spec);
        EXPECT_GE(n, 4);
        EXPECT_EQ(n & (n - 1), 0);
        EXPECT_LE(FirstChordDeviation(spec, n), tolerance);
        if (n > 4) {
            EXPECT_GT(FirstChordDeviation(spec, n / 2), tolerance);
        }
    }
    // A tolerance no sample count can meet within the cap fails clearly.
    const std::string text = FailureText([] { SpiralSamplesPerTurn(Spiral(1, 10, 1e-14)); });
    EXPECT_NE(text.find("SpiralLinearisationTolerance"), std::string::npos) << text;
}

TEST(MakeSpiral, OnePassATurnEachStartingWhereThePreviousEnded)
{
    TMsArray points(false);
    std::vector<TGridC> grids;
    const SSpiralSpec spec = Spiral(1, 8.5);
    MakeSpiral(spec, points, grids);
    // From radius 1 to 8.5 at 2 a turn: four turns, the last partial.
    ASSERT_EQ(grids.size(), 4u);
    for (std::size_t i = 0; i < grids.size(); ++i) {
        SCOPED_TRACE(i);
        FGridC view(grids[i]);
        const Cxyz<float> first = points.Point(GetGridPoint(view, 0).PointIndex());
        EXPECT_NEAR(std::hypot(first.x - 10.0, first.y - 20.0), 1 + 2.0 * double(i), 1e-4);
        EXPECT_NEAR(first.y, 20, 1e-4);
        EXPECT_GT(first.x, 10);  // anticlockwise starts on the +X side
        if (i + 1 < grids.size()) {
            FGridC next(grids[i + 1]);
            const Cxyz<float> last = points.Point(GetGridPoint(view, view.count - 1).PointIndex());
            const Cxyz<float> start = points.Point(GetGridPoint(next, 0).PointIndex());
            EXPECT_EQ(last, start);
        }
    }
    FGridC last(grids.back());
    const Cxyz<float> end = points.Point(GetGridPoint(last, last.count - 1).PointIndex());
    EXPECT_GE(std::hypot(end.x - 10.0, end.y - 20.0), 8.5 - 1e-4);
}

TEST(MakeSpiral, ClockwiseMirrorsInXThroughTheFocalPoint)
{
    TMsArray a(false), b(false);
    std::vector<TGridC> ga, gb;
    MakeSpiral(Spiral(1, 6), a, ga);
    MakeSpiral(Spiral(1, 6, 0.01, true), b, gb);
    ASSERT_EQ(a.PointCount(), b.PointCount());
    for (std::size_t i = 0; i < a.PointCount(); ++i) {
        EXPECT_NEAR(a.Point(i).x - 10.0, 10.0 - b.Point(i).x, 1e-4) << i;
        EXPECT_FLOAT_EQ(a.Point(i).y, b.Point(i).y) << i;
    }
}

TEST(MakeSpiral, NoPassesWhenTheInnerRadiusReachesTheOuter)
{
    for (const double close : {5.0, 6.0}) {
        TMsArray points(false);
        std::vector<TGridC> grids;
        MakeSpiral(Spiral(close, 5), points, grids);
        EXPECT_TRUE(grids.empty());
        EXPECT_EQ(points.PointCount(), 0u);
    }
}

// A spiral evaluator over the boundaries, for its gap joining.
struct SSpiralEngine : SPatternDatabase
{
    explicit SSpiralEngine(const char* joinGaps, std::initializer_list<FloatBox> boxes)
    {
        plan = MakeBallPlan(5144,
                            {{MachStepover, "2"},
                             {JoinGaps, joinGaps},
                             {RadialFocalPointX, "0"},
                             {RadialFocalPointY, "0"},
                             {RadialCloseRad, "1"},
                             {RadialFarRad, "7.5"},
                             {kParamSpiralClockwise, "false"}},
                            MakeBoundaries(boxes), MakeFlatSurfaces(0));
        engine = std::make_unique<EvaSpiralPassesPlan>(database, plan);
        engine->BuildPattern();
    }

    // The pieces as (pass, polyline count) of the built pattern.
    std::vector<std::size_t> PolylinesPerPass() const
    {
        std::vector<std::size_t> out;
        for (const PassPolylineList& pass : engine->PassPolylines)
            out.push_back(pass.size());
        return out;
    }

    CEntityKey plan = kNoEntity;
    std::unique_ptr<EvaSpiralPassesPlan> engine;
};

TEST(EvaSpiralPassesPlan, GapsJoinAcrossTurnsAndASpannedTurnBecomesWhole)
{
    // A strip along the x axis is outside: every turn leaves it just after
    // its start and meets it halfway round and again just before its end.
    const std::initializer_list<FloatBox> slotted = {
        SMachiningBaseDatabase::Box(-10, 10, 0.05f, 10),
        SMachiningBaseDatabase::Box(-10, 10, -10, -0.05f)};
    {
        SSpiralEngine apart("0", slotted);
        // Without joining, every whole turn is cut in two; the last quarter
        // turn meets the strip only where it starts.
        const std::vector<std::size_t> counts = apart.PolylinesPerPass();
        EXPECT_EQ(counts, (std::vector<std::size_t>{2, 2, 2, 1}));
    }
    SSpiralEngine joined("1", slotted);
    // Each turn is one piece: the gaps halfway are joined within the turn,
    // those at the turn starts through the turn boundary.
    for (const std::size_t n : joined.PolylinesPerPass())
        EXPECT_EQ(n, 1u);

    // A box over the innermost turn only: the turns between two pieces far
    // apart along the spiral are spanned whole when the gap is within reach.
    SSpiralEngine spanned("1000", {SMachiningBaseDatabase::Box(-1.5f, 1.5f, -1.5f, 1.5f),
                                   SMachiningBaseDatabase::Box(6.9f, 8, -1, 1)});
    ASSERT_EQ(spanned.engine->PassPolylines.size(), 4u);
    for (const std::size_t n : spanned.PolylinesPerPass())
        EXPECT_EQ(n, 1u);
}
}  // namespace
