/*
 * Runs the plan that makes constant-stepover passes from source passes, checks the distances
 * between the passes in 3D, then checks the plan's archive and its outputs. A geometric test
 * builds a fresh database, makes the source before the plan that reads it, and requires Run to
 * return "<no exception>" before it looks at Passes. Index 0 of that list is the trimmed source,
 * and the later entries are measured against the source. Refused input is recognised by the text
 * Run returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Stepover/ConstantStepoverFixture.h"

using namespace MachParam;

namespace {
// The endpoint tolerance and smallest step of a stepover of 1 (0.002 and
// 0.0009), with slack for single precision.
constexpr double kStepTolerance = 0.004;
}  // namespace

// The source frags of positive length are the first pass, trimmed to the
// pocket; the next pass lies one stepover away in 3D from the first.
TEST(ConstantStepoverFromPasses, FirstPassIsTheSourceAndTheNextLiesOneStepoverAway)
{
    SStepoverDatabase plans;
    // The line reaches x = -15 and 15, beyond the pocket, so the bound of 10 checked below fails
    // unless trimming really cuts both ends.
    const CEntityKey line =
        CreateKindFrag(plans.database, {-15, 0, 0}, {15, 0, 0}, kTypeTessToolpathMill);
    // Both ends coincide, so this frag has no length and must not act as a source. A pass laid 1
    // around (3, 3) would lie 2 to 4 from the line y = 0 and fail the distance check.
    const CEntityKey point =
        CreateKindFrag(plans.database, {3, 3, 0}, {3, 3, 0}, kTypeTessToolpathMill);
    const CEntityKey plan = plans.MakePassesPlan({line, point}, {{MachConstStepoverHorizontal, "1"},
                                                                 {MachConstStepoverVertical, "1"},
                                                                 {MachConstNumberOfOffsets, "1"},
                                                                 {EnableTrimToBoundaries, "true"}});
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    const std::vector<SStepoverPass> passes = plans.Passes(plan);
    // Two passes are the least that proves anything: with the source alone, the distance loop
    // below would run zero times and pass.
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(passes[0].type, kTypeTessToolpathMill);
    ASSERT_GE(passes[0].points.size(), 2u);
    for (const Cxyz<double>& p : passes[0].points) {
        EXPECT_LE(std::fabs(p.x), 10 + 1e-4);
        EXPECT_NEAR(p.y, 0, 1e-6);
        EXPECT_NEAR(p.z, 0, 1e-6);
    }
    // Starts at 1 because the source is at distance 0 from itself.
    for (std::size_t i = 1; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(passes[i].type, kTypeTessToolpathMill);
        ASSERT_FALSE(passes[i].points.empty());
        for (const Cxyz<double>& p : passes[i].points)
            EXPECT_NEAR(PolylineDistance3D(p, passes[0].points), 1, kStepTolerance)
                << p.x << " " << p.y << " " << p.z;
    }
    // Each pair holds a pass and the pass it follows. With one offset asked for, every follower
    // must name index 0, the source.
    for (const auto& [next, previous] : plans.Follows())
        EXPECT_EQ(previous, 0) << next;
    // Without this, an empty list of pairs would satisfy the loop above.
    EXPECT_FALSE(plans.Follows().empty());
}

// A raster machined with a Z thickness lies that high over the model: the
// first pass is the raster as written, and the next pass lies one stepover
// in 3D from the raster lowered back onto the model, so 1 away across.
TEST(ConstantStepoverFromPasses, RasterSourceIsMeasuredLoweredByTheZThickness)
{
    // Must agree with the text "0.6" given to both plans below; changing one alone shifts the
    // lowered reference.
    constexpr double kThickness = 0.6;
    SStepoverDatabase plans;
    // Diameter 6 with corner radius 3 is a ball. The stepover of 5 is wider than the strip from y
    // = -1 to 1, which leaves room for the single pass asserted below.
    const StepoverTexts rasterTexts = {{ToolParam::ToolCutterDiameter, "6"},
                                       {ToolParam::ToolCornerRadius, "3"},
                                       {ToolParam::ToolThicknessZ, "0.6"},
                                       {MachStepover, "5"},
                                       {6872, "0"},
                                       {ThinCurveTolerance, "0"},
                                       {ThinSegmentLengthMin, "0"}};
    const CEntityKey raster = plans.MakeKindPlan(
        5124, rasterTexts, plans.MakeBoundaries({SMachiningBaseDatabase::Box(-15, 15, -1, 1)}),
        plans.MakeFlatSurfaces(0));
    {
        // The raster has to be evaluated before the next plan can read its passes. The block ends
        // the evaluator and its work unit before those passes are read.
        EvaRasterPassesPlan engine(plans.database, raster);
        LiveWorkUnit unit;
        ASSERT_TRUE(engine.Evaluate(&unit));
    }
    const std::vector<SStepoverPass> source = plans.Passes(raster);
    ASSERT_EQ(source.size(), 1u);
    std::vector<Cxyz<double>> lowered;
    for (const Cxyz<double>& p : source[0].points) {
        // The surface is flat at z = 0, so the raster lies at 0.6 and its lowered copy back at 0.
        ASSERT_NEAR(p.z, kThickness, 1e-4);
        lowered.push_back({p.x, p.y, p.z - kThickness});
    }

    const CEntityKey plan = plans.MakePassesPlanOver(raster, {{MachConstStepoverHorizontal, "1"},
                                                              {MachConstStepoverVertical, "1"},
                                                              {MachConstNumberOfOffsets, "1"},
                                                              {ToolParam::ToolThicknessZ, "0.6"},
                                                              {EnableTrimToBoundaries, "true"}});
    ASSERT_EQ(plans.Run(plan), "<no exception>");
    const std::vector<SStepoverPass> passes = plans.Passes(plan);
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(passes[0].type, kTypeTessToolpathMill);
    ASSERT_GE(passes[0].points.size(), 2u);
    for (const Cxyz<double>& p : passes[0].points) {
        EXPECT_LE(std::fabs(p.x), 10 + 1e-4);
        // Compared with the raster as written, not the lowered copy. Distance to the polyline is
        // used because trimming puts new end points between the raster's own points.
        EXPECT_LE(PolylineDistance3D(p, source[0].points), 1e-4) << p.x << " " << p.y << " " << p.z;
    }
    for (std::size_t i = 1; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(passes[i].points.empty());
        for (const Cxyz<double>& p : passes[i].points) {
            // The new pass is raised by the thickness too, so both sides are lowered before
            // measuring. A point 1 across from the raster gives 1; lowering only the raster would
            // give sqrt(1 + 0.36), about 1.17, far outside the tolerance.
            const Cxyz<double> contact{p.x, p.y, p.z - kThickness};
            EXPECT_NEAR(PolylineDistance3D(contact, lowered), 1, kStepTolerance)
                << p.x << " " << p.y << " " << p.z;
        }
    }
}

TEST(ConstantStepoverFromPasses, SourcePassThatIsNoNumberIsRefused)
{
    SStepoverDatabase plans;
    const float nan = std::nanf("");
    // Only one coordinate of one end is NaN, so looking at the start point alone would not reveal
    // it.
    const CEntityKey line =
        CreateKindFrag(plans.database, {-5, 0, 0}, {nan, 0, 0}, kTypeTessToolpathMill);
    const CEntityKey plan = plans.MakePassesPlan(
        {line}, {{MachConstStepoverHorizontal, "1"}, {MachConstStepoverVertical, "1"}});
    EXPECT_EQ(plans.Run(plan), "Bad input data.");
}

TEST(ConstantStepoverFromPasses, SourceWithoutPassesFailsTheEvaluator)
{
    SStepoverDatabase plans;
    const CEntityKey plan = plans.MakePassesPlan({}, {});
    // The source's output key is kNoEntity, so there is no collection at all, rather than an empty
    // one. Only the failure is required, not a particular text.
    plans.BindInput(plan, MachiningPassesIn, plans.MakeSourcePlan(6810, kNoEntity));
    EXPECT_NE(plans.Run(plan), "<no exception>");
}

TEST(ConstantStepoverFromPassesPlan, ArchiveIsVersionOneAndOutputsBothCollections)
{
    constexpr std::int32_t kind = kTypeConstantStepoverPassesFromPassesPlan;
    const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(kind);
    auto& plan = dynamic_cast<CPlanBase&>(*entity);
    // The defaults are compared as text, without evaluating them, so even a respelled equivalent
    // expression fails here.
    EXPECT_EQ(plan.FindParameter(MachConstLimitOffsets)->defaultText, "true");
    EXPECT_EQ(plan.FindParameter(MachConstNumberOfOffsets)->defaultText, "5");
    EXPECT_EQ(plan.FindParameter(Surfaces)->defaultText, "EvaluateE(MachiningPassesIn(), 6831)");
    std::int32_t version = 0;
    const std::vector<std::uint8_t> bytes = SavedPlan(plan, version);
    EXPECT_EQ(version, 1);
    // The same bytes are loaded under two version words: 1 is accepted, while 2 must be refused as
    // newer, whatever the bytes hold.
    for (const std::int32_t word : {1, 2}) {
        std::unique_ptr<CEntityBase> loaded;
        EXPECT_EQ(LoadVersion(kind, bytes, word, loaded),
                  word == 1 ? "<no exception>" : kArchiveNewerVersionText)
            << word;
    }

    SStepoverDatabase plans;
    const CEntityKey made = plans.MakePassesPlan({}, {});
    {
        EvaPlan evaluator(plans.database, plans.MakePassesPlan({}, {}), EvaPlan::SInteractive{});
        plans.Edit(made, [&](CPlanBase& p) {
            // Cleared first, so the two outputs counted below come from CreateOutputs alone.
            p.Outputs().clear();
            EXPECT_TRUE(p.CreateOutputs(evaluator));
        });
    }
    CEntityHolderR<CPlanBase> read(&plans.database, made);
    ASSERT_EQ(read->Outputs().size(), 2u);
    // Looked up by output id, so the order in which the outputs were created does not matter.
    EXPECT_EQ(plans.GetEntityType(read->FindOutputKey(MachiningPasses)), 5108);
    EXPECT_EQ(plans.GetEntityType(read->FindOutputKey(kOutputBoundaries)), 5103);
}
