#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Support/FailureText.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kGeneralPassKind = 25;

// The raster fixture: the tilted plane with its hemisphere under a 100 x 58
// boundary, a ball of radius 3, stepover 5, angle 0.
struct SRasterFixture : SPatternDatabase
{
    explicit SRasterFixture(std::vector<std::pair<std::int32_t, CString>> texts = {},
                            float spacing = 1.0f)
    {
        surfaces = MakeHeightfield(TiltedHemisphere, -10, 110, -10, 68, spacing, &brute);
        texts.insert(texts.begin(), {{MachStepover, "5"}, {kParamRasterAngle, "0"}});
        plan = MakeBallPlan(5124, texts, MakeBoundaries({Box(0, 100, 0, 58)}), surfaces);
    }

    bool Run()
    {
        EvaRasterPassesPlan engine(database, plan);
        LiveWorkUnit unit;
        const bool result = engine.Evaluate(&unit);
        drops = engine.DropCount();
        machTolerance = engine.StepControl().machTolerance;
        return result;
    }

    CEntityKey surfaces = kNoEntity;
    CEntityKey plan = kNoEntity;
    SBruteForceBall brute;
    std::uint64_t drops = 0;
    double machTolerance = 0;
};

TEST(EvaRasterPassesPlan, TwelvePassesFromPlusXStackedFromTheLowestYOnTheModel)
{
    // Each move alone: the written points are the drops themselves.
    SRasterFixture f({{ThinCurveTolerance, "0"}, {ThinSegmentLengthMin, "0"}});
    ASSERT_TRUE(f.Run());
    const SPatternOutput out = f.Read(f.plan);
    ASSERT_EQ(out.passes.size(), 12u);
    // StepMachTolerance, and the float rounding of the stored points.
    const double tolerance = f.machTolerance + 1e-4;
    for (std::size_t i = 0; i < out.passes.size(); ++i) {
        SCOPED_TRACE(i);
        const SWrittenPass& pass = out.passes[i];
        EXPECT_EQ(pass.toolpathType, kTypeTessToolpathMill);
        EXPECT_EQ(pass.passKind, kGeneralPassKind);
        ASSERT_GE(pass.points.size(), 2u);
        // The leftover of 58 over 5 is split equally: 1.5 at both sides.
        for (const Cxyz<double>& p : pass.points)
            EXPECT_NEAR(p.y, 1.5 + 5.0 * static_cast<double>(i), 1e-4);
        EXPECT_NEAR(pass.points.front().x, 100, 1e-3);
        EXPECT_NEAR(pass.points.back().x, 0, 1e-3);
        for (std::size_t k = 0; k < pass.points.size(); ++k) {
            const Cxyz<double>& p = pass.points[k];
            EXPECT_NEAR(p.z, f.brute.Drop(p.x, p.y), 1e-4) << "x " << p.x;
            if (k == 0)
                continue;
            const Cxyz<double>& q = pass.points[k - 1];
            EXPECT_LE(p.x, q.x);
            const double mid = f.brute.Drop((p.x + q.x) / 2, (p.y + q.y) / 2);
            EXPECT_NEAR(mid, (p.z + q.z) / 2, tolerance) << "between x " << q.x << " and " << p.x;
        }
    }
    EXPECT_EQ(out.follows, ChainPairs(12));
    EXPECT_TRUE(out.adjacencyCommitted);
}

TEST(EvaRasterPassesPlan, StaggeredLevelsLinkOnAcrossLevels)
{
    // Three bands of 10 down from 30, the middle one from the staggered set.
    SRasterFixture f({{PosZHi, "30"},
                      {PosZLo, "0"},
                      {Stepdown, "10"},
                      {kParamStaggerPassesBetweenLevels, "true"}},
                     2.0f);
    ASSERT_TRUE(f.Run());
    const SPatternOutput out = f.Read(f.plan);
    // A toolpath may hold several frags where parts of a pass leave its band:
    // the first frag of each toolpath gives the pass.
    std::vector<const SWrittenPass*> firsts;
    for (const SWrittenPass& pass : out.passes)
        if (firsts.empty() || firsts.back()->toolpathNumber != pass.toolpathNumber)
            firsts.push_back(&pass);
    ASSERT_EQ(firsts.size(), 12u + 11u + 12u);
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(firsts[i]->toolpathNumber, static_cast<std::int32_t>(i));
        const std::size_t level = i < 12 ? 0 : (i < 23 ? 1 : 2);
        const std::size_t k = level == 0 ? i : (level == 1 ? i - 12 : i - 23);
        const double y = level == 1 ? 4.0 + 5.0 * double(k) : 1.5 + 5.0 * double(k);
        EXPECT_NEAR(firsts[i]->points.front().y, y, 1e-4);
    }
    // Every point of a band lies at or above its floor.
    for (const SWrittenPass& pass : out.passes) {
        const std::int32_t n = pass.toolpathNumber;
        const double floor = n < 12 ? 20 : (n < 23 ? 10 : 0);
        for (const Cxyz<double>& p : pass.points)
            EXPECT_GE(p.z, floor - 1e-4) << n;
    }
    EXPECT_EQ(out.follows, ChainPairs(35));
    EXPECT_EQ(out.groupLinks, (std::map<std::int64_t, std::int64_t>{{0, 1}, {1, 2}}));
}

// The range's bottom holds the points where the ball touches the model, not
// its tip: on the hemisphere's flank the tip under a contact at the bottom
// runs lower, by less than the ball's radius.
TEST(EvaRasterPassesPlan, TheRangesBottomHoldsTheContactsAndTheTipRunsBelowItOnASlope)
{
    constexpr double kBottom = 12;
    SRasterFixture f({{PosZLo, "12"}});
    ASSERT_TRUE(f.Run());
    const SPatternOutput out = f.Read(f.plan);
    ASSERT_FALSE(out.passes.empty());
    double lowest = 1e9;
    for (const SWrittenPass& pass : out.passes)
        for (const Cxyz<double>& p : pass.points)
            lowest = std::min(lowest, p.z);
    EXPECT_LT(lowest, kBottom - 0.5);
    EXPECT_GE(lowest, kBottom - f.brute.radius - f.machTolerance - 1e-4);
}

TEST(EvaRasterPassesPlan, OneBandRaisesNoHeight)
{
    SRasterFixture f({{kParamStaggerPassesBetweenLevels, "true"}}, 2.0f);
    ASSERT_TRUE(f.Run());
    const SPatternOutput out = f.Read(f.plan);
    ASSERT_EQ(out.passes.size(), 12u);
    // The first pass runs over the plane z = 0.1 x, below any band floor
    // but the plan's own.
    for (const Cxyz<double>& p : out.passes.front().points)
        EXPECT_NEAR(p.z, f.brute.Drop(p.x, p.y), 1e-3);
    EXPECT_TRUE(out.groupLinks.empty());
}

TEST(EvaRasterPassesPlan, APassOutsideTheBoundariesIsSkippedAndTheNumberingRunsOn)
{
    SPatternDatabase db;
    const CEntityKey surfaces = db.MakeFlatSurfaces(0);
    // Two strips with a gap between them that three lines fall into.
    const CEntityKey plan =
        db.MakeBallPlan(5124, {{MachStepover, "5"}},
                        db.MakeBoundaries({SMachiningBaseDatabase::Box(0, 40, -1, 11),
                                           SMachiningBaseDatabase::Box(0, 40, 22, 31)}),
                        surfaces);
    EvaRasterPassesPlan engine(db.database, plan);
    ASSERT_TRUE(engine.Evaluate(nullptr));
    const SPatternOutput out = db.Read(plan);
    // Lines at 0, 5, ..., 30 over y -1..31: those at 15 and 20 cross nothing.
    std::vector<double> ys;
    for (const SWrittenPass& pass : out.passes)
        ys.push_back(std::round(pass.points.front().y * 1000) / 1000);
    EXPECT_EQ(ys, (std::vector<double>{0, 5, 10, 25, 30}));
    EXPECT_EQ(out.follows, ChainPairs(5));
}

TEST(EvaRasterPassesPlan, FailuresOfTheConstraintAndBoundaries)
{
    struct SCase
    {
        const char* name;
        int which;
        std::string text;
    };
    const SCase cases[] = {
        {"no constraint plan", 0, "Record is not of expected type."},
        {"a constraint that is no plan", 1, "Record is not of the expected type."},
        {"a plan without boundaries", 2, "No boundaries were provided for the process."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPatternDatabase db;
        const CEntityKey plan =
            db.MakeBallPlan(5124, {{MachStepover, "5"}}, kNoEntity, db.MakeFlatSurfaces(0));
        db.SetText(plan, EnableTrimToBoundaries, "true");
        if (c.which == 0)
            db.BindInput(plan, ConstraintBoundaries, kNoEntity);
        else if (c.which == 1)
            db.BindInput(plan, ConstraintBoundaries, db.MakeFlatSurfaces(0));
        else
            db.BindInput(plan, ConstraintBoundaries,
                         db.MakeSourcePlan(kOutputBoundaries, db.MakeBoundaries({})));
        const std::string text = FailureText([&] {
            EvaRasterPassesPlan engine(db.database, plan);
            engine.Evaluate(nullptr);
        });
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST(EvaRasterPassesPlan, AStepoverThatIsNotPositiveFailsClearly)
{
    for (const char* stepover : {"0", "-1", "sqrt(-1)"}) {
        SCOPED_TRACE(stepover);
        SPatternDatabase db;
        const CEntityKey plan =
            db.MakeBallPlan(5124, {{MachStepover, stepover}}, kNoEntity, db.MakeFlatSurfaces(0));
        const std::string text = FailureText([&] {
            EvaRasterPassesPlan engine(db.database, plan);
            engine.Evaluate(nullptr);
        });
        EXPECT_NE(text.find("MachStepover"), std::string::npos) << text;
    }
}
}  // namespace
