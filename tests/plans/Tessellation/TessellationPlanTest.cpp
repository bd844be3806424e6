/*
 * Checks what tessellation plans declare before any geometry is involved: defaults derived from
 * the tolerance, the check on the work plane list, the outputs of each kind, and the saved form.
 * The plans have no source, and no test here runs one; evaluators are made in interactive mode
 * only to read and validate parameters. The archive test does without the database and works on
 * plain plan objects.
 */
#include "plans/Tessellation/TessellationPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "TessellationPlanFixture.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
namespace P = TessellationParam;

class TessellationPlanTest : public ::testing::Test, protected STessellationDatabase
{
};

TEST_F(TessellationPlanTest, DefaultsFollowTheTolerance)
{
    // The curve tolerance is a third of the tolerance, so 0.01 gives about 0.00333. The cell size
    // goes in steps with it: 10 at 0.001, 50 at 0.01 and 100 at 0.02.
    const struct
    {
        const char* tolerance;
        double curveTolerance;
        double maxCellSize;
    } cases[] = {{"0.02", 0.02 / 3, 100}, {"0.001", 0.001 / 3, 10}, {"0.01", 0.01 / 3, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        const CEntityKey plan = SurfacePlan(kNoEntity, {{P::Tolerance, c.tolerance}});
        EvaPlan evaluator(database, plan, EvaPlan::SInteractive{});
        EXPECT_DOUBLE_EQ(evaluator.GetRealParameter(P::CurveTolerance), c.curveTolerance);
        EXPECT_DOUBLE_EQ(evaluator.GetRealParameter(P::NewTessellationMaxCellSize), c.maxCellSize);
        // The default aspect ratio is one over the sine of 1 degree, about 57.3.
        EXPECT_NEAR(evaluator.GetRealParameter(P::NewTessellationMaxCellAspectRatio),
                    1 / std::sin(M_PI / 180), 1e-9);
        EXPECT_TRUE(evaluator.ValidateParameters());
    }
}

TEST_F(TessellationPlanTest, AWorkPlaneListMustHoldWholeSteps)
{
    // A step takes five numbers: kind, three vector components and a value. Lists of 0 and 5
    // numbers pass, and 7 leaves a remainder of 2.
    const struct
    {
        const char* list;
        bool valid;
    } cases[] = {
        {"[r: ]", true}, {"[r: 1, 0, 0, 5, 0]", true}, {"[r: 1, 0, 0, 5, 0, 1, 2]", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const CEntityKey plan = SurfacePlan(kNoEntity, {{P::Workplane, c.list}});
        EvaPlan evaluator(database, plan, EvaPlan::SInteractive{});
        EXPECT_EQ(evaluator.ValidateParameters(), c.valid);
    }
}

TEST_F(TessellationPlanTest, OutputsOfBothKinds)
{
    // Offsetting adds a fourth output to a surface plan. A curve plan keeps its two, even with the
    // same text set to "true".
    const struct
    {
        std::int32_t kind;
        const char* offset;
        std::vector<std::int32_t> types;
    } cases[] = {
        {kTypeSurfaceTessellationPlan,
         "false",
         {kTypeTessSurfaceCollection, kTypeTessSurfaceCollection, kTypeTessCollection}},
        {kTypeSurfaceTessellationPlan,
         "true",
         {kTypeTessSurfaceCollection, kTypeTessSurfaceCollection, kTypeTessCollection,
          kTypeTessSurfaceCollection}},
        {kTypeCurveTessellationPlan, "true", {kTypeTessCollection, kTypeTessCollection}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const CEntityKey plan = NewPlan(c.kind, {{P::NewTessellationEditOffsetSurfaces, c.offset}});
        std::vector<std::int32_t> types;
        for (const CEntityKey key : OutputKeys(plan))
            types.push_back(TypeOf(key));
        EXPECT_EQ(types, c.types);
    }
}

TEST_F(TessellationPlanTest, SavesTwoVersionWordsAndRefusesOthers)
{
    CSurfaceTessellationPlan plan;
    plan.FindParameter(P::Tolerance)->defaultText = "0.005";
    CMemoryEntityArchive archive;
    plan.Save(archive);
    std::uint32_t first = 0, second = 0;
    archive.ReadUInt32(first).ReadUInt32(second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 1u);
    // Reading the two words has used up the start of the first archive, so the load gets a fresh
    // one. It goes into a curve plan on purpose: both kinds share one record layout.
    CMemoryEntityArchive again;
    plan.Save(again);
    CCurveTessellationPlan loaded;
    loaded.Load(again);
    EXPECT_EQ(loaded.FindParameter(P::Tolerance)->defaultText, "0.005");

    // Either word above 1 is refused. These archives hold nothing else, so the versions must be
    // checked before the rest of the record is read.
    for (const auto& words : {std::pair{2u, 1u}, {1u, 2u}}) {
        CMemoryEntityArchive bad;
        bad.WriteUInt32(words.first).WriteUInt32(words.second);
        CSurfaceTessellationPlan refused;
        EXPECT_EQ(FailureText([&] { refused.Load(bad); }), kArchiveNewerVersionText);
    }
}
}  // namespace
