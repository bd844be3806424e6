/*
 * Links three waterline levels, passes them through a transform plan, links the copy and expects
 * the same points from both linkings. The plans form a chain in the one database of the run: the
 * transform takes the passes plan as its geometry, and the second linking takes the transform plan
 * as its passes. Each plan is evaluated before the next one reads its output. The test sets no
 * transformation of its own, so the points are compared without any shift.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LinkerRunFixture.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/Linking/ZLevelLinkingPlans.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/Tessellation/EvaTransformationPlans.h"
#include "plans/Tessellation/TransformationPlans.h"

namespace {
// Three levels of one open pass each, 60 long along x, numbered from the top.
// Their point arrays are not marked planar: copies of toolpaths never are,
// and the linker ramps into planar levels otherwise.
std::vector<CEntityKey> Levels(SLinkerRun& run)
{
    std::vector<CEntityKey> frags;
    for (int i = 0; i < 3; ++i) {
        // The heights are 10, 7 and 4, so a higher toolpath number lies lower.
        const float z = 10.0f - 3.0f * static_cast<float>(i);
        const CEntityKey toolpath =
            CreateTestToolpath(run.database, {{{0, 0, z}, {60, 0, z}}, {0, 1}, {}, {}});
        {
            // The block closes the write holder, so the number is in place before a frag is made
            // over the toolpath.
            CEntityHolderW<CTessToolpath> held;
            held.Attach(&run.database, toolpath);
            held->toolpathNumber = i;
        }
        frags.push_back(CreateWholePassFrag(run.database, toolpath, kTypeTestToolpath));
    }
    return frags;
}

// The points of every linked frag, in the order of the output.
std::vector<Cxyz<float>> LinkedPoints(SLinkerRun& run, CEntityKey linking)
{
    std::vector<Cxyz<float>> points;
    for (const CEntityKey key : run.Output(linking)) {
        CEntityHolderR<CToolpathFrag> frag(&run.database, key);
        CEntityHolderR<CTessLinearBase> toolpath(&run.database, frag->toolpathKey);
        for (std::size_t i = 0; i < toolpath->points.PointCount(); ++i)
            points.push_back(GetArrayPoint(toolpath->points, i));
    }
    return points;
}
}  // namespace

TEST(CLinkerEngine, ATransformedCopyOfLevelsIsLinkedAsTheLevelsAre)
{
    SLinkerRun run;
    // The pairs chain the levels from the top down, with -1 for no level at either end: 0 comes
    // after none, 1 after 0, 2 after 1, and none after 2.
    const std::vector<std::pair<std::int32_t, std::int32_t>> pairs = {
        {0, -1}, {1, 0}, {2, 1}, {-1, 2}};
    const CEntityKey adjacency = run.Adjacency(pairs);
    const CEntityKey passes = run.Passes(kTypeWaterlinePassesPlan, Levels(run), adjacency);
    const CEntityKey linking = run.Linked(kTypeWaterlineLinkingPlan, passes);
    {
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
    }

    CEntityKey moved = kNoEntity;
    ASSERT_TRUE(run.database.CreateEntity(kTypeTransformToolpathPlan, moved));
    run.BindInput(moved, TransformationParam::Geometry, passes);
    {
        EvaPlan evaluator(run.database, passes, EvaPlan::SInteractive{});
        // The outputs are made from an evaluator over the input passes, and must exist before the
        // transform is committed and evaluated.
        run.Edit(moved, [&](CPlanBase& p) { ASSERT_TRUE(p.CreateOutputs(evaluator)); });
    }
    run.database.GetEntityStore().CommitEntity(moved);
    {
        EvaTransformToolpathFragPlan transform(run.database, moved);
        ASSERT_TRUE(transform.EvaluateAndCommit(nullptr));
    }
    const CEntityKey copyLinking = run.MakeLinking(kTypeWaterlineLinkingPlan, moved);
    {
        EvaPlan evaluator(run.database, moved, EvaPlan::SInteractive{});
        run.Edit(copyLinking, [&](CPlanBase& p) { ASSERT_TRUE(p.CreateOutputs(evaluator)); });
    }
    {
        EvaGeneralLinkerPlan linker(run.database, copyLinking);
        ASSERT_TRUE(linker.Evaluate(nullptr));
    }
    // Two empty lists would compare equal, so the first linking must have given points for the
    // next check to mean anything.
    EXPECT_FALSE(LinkedPoints(run, linking).empty());
    EXPECT_EQ(LinkedPoints(run, copyLinking), LinkedPoints(run, linking));
    // Transforming and linking the copy must leave the adjacency of the source passes as it was.
    CEntityHolderR<CFragAdjacency> kept(&run.database, adjacency);
    EXPECT_EQ(kept->followPairs, pairs);
}
