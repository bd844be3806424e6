#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plans/Stepover/ConstantStepoverFixture.h"

using namespace MachParam;

namespace {
constexpr std::int32_t k2D = CConstantStepoverPassesFrom2DBoundariesPlan::kKind;
constexpr std::int32_t k3D = CConstantStepoverPassesFrom3DBoundariesPlan::kKind;
constexpr std::int32_t kTypeToolpathMill = 5076;
// The endpoint tolerance of a stepover of 2 with slack for single precision.
constexpr double kOutlineTolerance = 0.01;
constexpr const char* kBadInput = "Bad input data.";

StepoverTexts Limited(int offsets)
{
    return {{MachConstStepoverHorizontal, "2"},
            {MachConstStepoverVertical, "2"},
            {MachConstLimitOffsets, "true"},
            {MachConstNumberOfOffsets, std::to_string(offsets).c_str()}};
}

// The dumbbell: two 16 x 8 lobes joined by a bar 1 wide.
std::vector<Cxy<float>> Dumbbell()
{
    return {{-10, -4}, {-2, -4}, {-2, -0.5f}, {2, -0.5f}, {2, -4}, {10, -4},
            {10, 4},   {2, 4},   {2, 0.5f},   {-2, 0.5f}, {-2, 4}, {-10, 4}};
}
}  // namespace

// The outline dropped onto the model, then the squares inset by 2, 4 and 6,
// each toolpath following the one before.
TEST(ConstantStepoverFrom2DBoundaries, SquareGivesTheOutlineThenItsInsetSquares)
{
    SStepoverDatabase plans;
    const CEntityKey drive = plans.MakeBoundaries({SMachiningBaseDatabase::Box(-10, 10, -10, 10)});
    const CEntityKey plan = plans.MakeStepoverPlan(k2D, drive, Limited(3));
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    const std::vector<SStepoverPass> passes = plans.Passes(plan);
    ASSERT_EQ(passes.size(), 4u);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(passes[i].type, kTypeToolpathMill);
        EXPECT_EQ(passes[i].number, static_cast<std::int32_t>(i));
        ASSERT_GE(passes[i].points.size(), 4u);
        const double half = 10 - 2.0 * static_cast<double>(i);
        for (const Cxyz<double>& p : passes[i].points) {
            EXPECT_LE(SquareOutlineDistance(p, 0, 0, half), kOutlineTolerance) << p.x << " " << p.y;
            EXPECT_NEAR(p.z, 0, kOutlineTolerance);
        }
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> follows = {{1, 0}, {2, 1}, {3, 2}};
    EXPECT_EQ(plans.Follows(), follows);
    EXPECT_EQ(plans.LinesWith("Possible spawning offset pockets: "), 0u);
    EXPECT_EQ(plans.LinesWith("  SbspS list contains "), 1u);
    EXPECT_EQ(plans.LinesWith("Exceeded cell subdivision "), 0u);
}

// With no offsets allowed every scan ends after its first step: the outline.
TEST(ConstantStepoverFrom2DBoundaries, NoOffsetsEndEveryScanAfterItsFirstStep)
{
    SStepoverDatabase plans;
    const CEntityKey drive = plans.MakeBoundaries({SMachiningBaseDatabase::Box(-10, 10, -10, 10),
                                                   SMachiningBaseDatabase::Box(20, 30, 20, 30)});
    const CEntityKey plan = plans.MakeStepoverPlan(k2D, drive, Limited(0));
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    const std::vector<SStepoverPass> passes = plans.Passes(plan);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(plans.Follows().empty());
}

TEST(ConstantStepoverFrom2DBoundaries, NoBoundariesGiveAnEmptyCommittedCollection)
{
    SStepoverDatabase plans;
    const CEntityKey plan = plans.MakeStepoverPlan(k2D, plans.MakeBoundaries({}), Limited(3));
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    EXPECT_TRUE(plans.Passes(plan).empty());
    EXPECT_EQ(plans.LinesWith("  SbspS list contains "), 1u);
}

// A stepover that cannot move a pass would repeat it without end.
TEST(ConstantStepoverFrom2DBoundaries, StepoverOfNoLengthIsRefused)
{
    for (const char* stepover : {"0", "-1", "sqrt(-1)"}) {
        SCOPED_TRACE(stepover);
        SStepoverDatabase plans;
        const CEntityKey drive =
            plans.MakeBoundaries({SMachiningBaseDatabase::Box(-10, 10, -10, 10)});
        StepoverTexts texts = Limited(3);
        texts.front().second = stepover;
        const CEntityKey plan = plans.MakeStepoverPlan(k2D, drive, texts);
        EXPECT_EQ(plans.Run(plan), kBadInput);
    }
}

// The bar vanishes at the first offset: the step logs two regions and each
// lobe is offset on to its centre in a scan of its own.
TEST(ConstantStepoverFrom2DBoundaries, DumbbellSpawnsAScanForItsSecondLobe)
{
    SStepoverDatabase plans;
    const CEntityKey drive = plans.Collection({plans.Polygon(Dumbbell())});
    StepoverTexts texts = Limited(0);
    texts[2].second = "false";
    const CEntityKey plan = plans.MakeStepoverPlan(k2D, drive, texts);
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    EXPECT_EQ(plans.LinesWith("Possible spawning offset pockets: 2"), 1u);
    const std::vector<SStepoverPass> passes = plans.Passes(plan);
    // The outline, then per lobe the loops inset by 2 (half width 2 left).
    ASSERT_GE(passes.size(), 3u);
    bool left = false, right = false;
    for (const SStepoverPass& pass : passes) {
        bool allLeft = true, allRight = true;
        for (const Cxyz<double>& p : pass.points) {
            allLeft = allLeft && p.x < 0;
            allRight = allRight && p.x > 0;
        }
        if (allLeft)
            left = left || SquareOutlineDistance(pass.points.front(), -6, 0, 2) < 0.5;
        if (allRight)
            right = right || SquareOutlineDistance(pass.points.front(), 6, 0, 2) < 0.5;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// From a boundary lying on the model the first pass is its offset by the
// first radius that yields one; the offsets then follow at the stepover.
TEST(ConstantStepoverFrom3DBoundaries, FirstPassIsTheBoundaryOffsetByTheTolerance)
{
    SStepoverDatabase plans;
    const CEntityKey drive = plans.MakeBoundaries({SMachiningBaseDatabase::Box(-10, 10, -10, 10)});
    StepoverTexts texts = Limited(2);
    const CEntityKey plan = plans.MakeStepoverPlan(k3D, drive, texts);
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    const std::vector<SStepoverPass> passes = plans.Passes(plan);
    // The first offset counts as one here: two offsets, two passes.
    ASSERT_EQ(passes.size(), 2u);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        const double half = 10 - 0.1 - 2.0 * static_cast<double>(i);
        for (const Cxyz<double>& p : passes[i].points)
            EXPECT_LE(SquareOutlineDistance(p, 0, 0, half), kOutlineTolerance) << p.x << " " << p.y;
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> follows = {{1, 0}};
    EXPECT_EQ(plans.Follows(), follows);
    EXPECT_EQ(plans.LinesWith("First offset failed."), 0u);
    EXPECT_EQ(plans.LinesWith("All first offset attempts failed"), 0u);
}
