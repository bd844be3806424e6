/*
 * Runs an along curve plan once in the fixture's constructor, puts a shaft profile plan over it
 * and checks what the second plan takes from the first. Creating the outputs mirrors the source's,
 * with a passes collection of its own and the trim boundaries shared. Evaluation then takes over
 * the source's frags and a copy of their order, or writes new frags when trimming changes them.
 * The source must be bound before the outputs are created, and they must exist before the
 * evaluator runs.
 */
#include "plans/Utility/EvaShaftProfilePlan.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "plans/Utility/EvaMachineAlongCurvePlan.h"
#include "plans/Utility/MachiningUtilityFixture.h"
#include "plans/Utility/MachiningUtilityPlans.h"

using namespace MachParam;

namespace {
// Closed by repeating the first point, and walked clockwise.
const std::vector<Cxyz<float>> kSquare = {
    {0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}};

struct SShaftProfileFixture : SMachiningUtilityDatabase
{
    // An along curve plan that ran over the square and a second, open
    // curve, with its trim boundaries output, linked 0 to 1 by hand.
    SShaftProfileFixture()
    {
        // The surfaces lie at -50, well below the curves at 0. The boundary ends at x = 60 and y =
        // 120, short of both curves, and the source does not trim to it, which leaves something
        // for the trimming test to cut away.
        source = MakeKindPlan(kTypeMachineAlongCurvePlan,
                              {{kParamToolCutterDiameter, "10"},
                               {ToolShaftRadius, "5"},
                               {kParamToolCornerRadius, "0"},
                               {PosSmoothEnabled, "false"},
                               {EnableTrimToBoundaries, "false"},
                               {kParamAlongCurveSide, "1"}},
                              MakeBoundaries({Box(-20, 60, -20, 120)}), MakeFlatSurfaces(-50));
        BindInput(source, kParamCurves,
                  MakeCurvesPlan({MakeCurve(kSquare), MakeCurve({{0, 150, 0}, {100, 150, 0}})}));
        trim = MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection);
        Edit(source, [&](CPlanBase& p) {
            // Appended after the outputs the plan already has, so the trim boundaries come second,
            // behind the passes.
            p.Outputs().push_back(
                {static_cast<std::uint32_t>(kOutputTrimBoundaries), kOutputKind, trim, true});
        });
        EvaMachineAlongCurvePlan engine(database, source);
        EXPECT_TRUE(engine.Evaluate(nullptr));
        // Needs at least two output frags. The link gives the source an order that a copy can be
        // compared with.
        engine.LinkFrags(engine.OutputFrags().Elements()[0], engine.OutputFrags().Elements()[1]);
    }

    // A shaft profile plan over the source with its outputs declared.
    CEntityKey MakeShaftProfilePlan(const std::vector<std::pair<std::int32_t, CString>>& texts,
                                    bool& created)
    {
        // The result of CreateOutputs goes back through created instead of being checked here,
        // since one test expects it to be false.
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(kTypeShaftProfilePlan, plan))
            throw std::runtime_error("no shaft profile plan");
        database.GetEntityStore().CommitEntity(plan);
        // Bound before CreateOutputs, which takes the outputs to declare from this source.
        BindInput(plan, SourcePlan, source);
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        // As a dialog declares them: its evaluator is of another plan.
        EvaPlan evaluator(database, source, EvaPlan::SInteractive{});
        Edit(plan, [&](CPlanBase& p) { created = p.CreateOutputs(evaluator); });
        return plan;
    }

    // Expects the passes collection to be the plan's first output, which holds for the source and
    // for the shaft profile plan.
    CEntityKey AdjacencyOf(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(&database, read->GetOutputKey(0));
        return passes->fragAdjacencyKey;
    }

    CEntityKey source = kNoEntity;
    CEntityKey trim = kNoEntity;
};

// The order matters: the trimming test switches on the entry at index 1, EnableTrimToBoundaries.
const std::vector<std::pair<std::int32_t, CString>> kNothingOn = {{ShaftProfileEnable, "false"},
                                                                  {EnableTrimToBoundaries, "false"},
                                                                  {EnableTrimToZRange, "false"},
                                                                  {EnableTrimToSurfaces, "false"}};

TEST(CShaftProfilePlan, StandsForItsSourceAndMirrorsItsOutputs)
{
    SShaftProfileFixture f;
    bool created = false;
    const CEntityKey plan = f.MakeShaftProfilePlan(kNothingOn, created);
    ASSERT_TRUE(created);
    CEntityHolderR<CPlanBase> read(&f.database, plan);
    // The entity was created as a shaft profile plan, yet it answers with its source's type. The
    // cast is there to call GetPlanType through a read holder.
    EXPECT_EQ(const_cast<CPlanBase&>(*read).GetPlanType(), kTypeMachineAlongCurvePlan);
    const std::vector<CPlanIORecord>& outputs = read->Outputs();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].parameterId, static_cast<std::uint32_t>(MachiningPasses));
    EXPECT_EQ(f.database.GetEntityStore().GetEntityType(outputs[0].key),
              kTypeMachiningPassesCollection);
    // The passes go into a collection of the plan's own, so writing them leaves the source's
    // output alone.
    EXPECT_NE(outputs[0].key, f.FindOutput(f.source, MachiningPasses));
    EXPECT_EQ(outputs[1].parameterId, static_cast<std::uint32_t>(kOutputTrimBoundaries));
    // The trim boundaries are not copied: both plans name the same collection.
    EXPECT_EQ(outputs[1].key, f.trim);
    EXPECT_TRUE(outputs[1].flag);
    // The tool comes from the source.
    EXPECT_DOUBLE_EQ(f.Real(plan, kParamToolCutterDiameter), 10);
}

TEST(EvaShaftProfilePlan, WithEverythingOffItTakesTheSourcesFragsAndACopyOfItsOrder)
{
    SShaftProfileFixture f;
    bool created = false;
    const CEntityKey plan = f.MakeShaftProfilePlan(kNothingOn, created);
    ASSERT_TRUE(created);
    {
        EvaShaftProfilePlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    // The same frag keys, so the frags are shared and not duplicated.
    EXPECT_EQ(f.OutputFrags(plan, MachiningPasses), f.OutputFrags(f.source, MachiningPasses));
    const CEntityKey own = f.AdjacencyOf(plan);
    const CEntityKey theirs = f.AdjacencyOf(f.source);
    ASSERT_NE(own, kNoEntity);
    // The order is a separate entity with equal content, so a change to one plan's order does not
    // reach the other.
    EXPECT_NE(own, theirs);
    EXPECT_EQ(f.Read(plan).follows, f.Read(f.source).follows);
    // Written out as well, because two empty orders would also compare equal.
    EXPECT_EQ(f.Read(plan).follows, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                        {0, -1}, {-1, 0}, {1, 0}, {-1, 1}}));

    // Running it again leaves the source's order as it was.
    {
        EvaShaftProfilePlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    EXPECT_EQ(f.AdjacencyOf(f.source), theirs);
    // Still the four entries from before; a run that added to the source's order would have made
    // it longer.
    EXPECT_EQ(f.Read(f.source).follows.size(), 4u);
}

TEST(EvaShaftProfilePlan, TrimsTheSourcesPassesToItsBoundaries)
{
    SShaftProfileFixture f;
    std::vector<std::pair<std::int32_t, CString>> texts = kNothingOn;
    // Index 1 of kNothingOn is the trimming to boundaries; the rest stays off.
    texts[1].second = "true";
    bool created = false;
    const CEntityKey plan = f.MakeShaftProfilePlan(texts, created);
    {
        EvaShaftProfilePlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    const SPatternOutput out = f.Read(plan);
    ASSERT_FALSE(out.passes.empty());
    for (const SWrittenPass& pass : out.passes)
        for (const Cxyz<double>& p : pass.points) {
            // The square reaches x = 100 and the open curve y = 150, so both limits cut something.
            // The lower sides of the box, at -20, lie outside the curves, which start at 0.
            EXPECT_LE(p.x, 60 + 1e-3);
            EXPECT_LE(p.y, 120 + 1e-3);
        }
    // Trimming writes other frags than the source's, unlike the run with everything off.
    EXPECT_NE(f.OutputFrags(plan, MachiningPasses), f.OutputFrags(f.source, MachiningPasses));
}

TEST(EvaShaftProfilePlan, ASourceWithoutOutputsIsRefused)
{
    SShaftProfileFixture f;
    f.Edit(f.source, [](CPlanBase& p) { p.Outputs().clear(); });
    // Starts as true, so the false below has to come from CreateOutputs.
    bool created = true;
    const CEntityKey plan = f.MakeShaftProfilePlan(kNothingOn, created);
    EXPECT_FALSE(created);
    // CreateOutputs refused, so the plan is given a passes output by hand. The source is still
    // without outputs when the evaluator runs.
    f.Edit(plan, [&](CPlanBase& p) {
        p.Outputs().push_back(
            {static_cast<std::uint32_t>(MachiningPasses), kOutputKind,
             f.MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection), true});
    });
    EXPECT_NE(FailureText([&] {
                  EvaShaftProfilePlan engine(f.database, plan);
                  engine.Evaluate(nullptr);
              }).find("Record is not of expected type."),
              std::string::npos);
}

TEST(EvaShaftProfilePlan, TheShaftCheckRunsByDefaultOverTheTakenPasses)
{
    SShaftProfileFixture f;
    bool created = false;
    // No texts are set, so the plan runs on its default values.
    const CEntityKey plan = f.MakeShaftProfilePlan({}, created);
    ASSERT_TRUE(created);
    EXPECT_TRUE(f.Bool(plan, ShaftProfileEnable));
    {
        EvaShaftProfilePlan engine(f.database, plan);
        ASSERT_TRUE(engine.Evaluate(nullptr));
    }
    // Nothing of the model comes near the shaft: every pass stays.
    EXPECT_EQ(f.Read(plan).passes.size(), f.Read(f.source).passes.size());
}
}  // namespace
