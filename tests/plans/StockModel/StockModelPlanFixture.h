#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Pattern/PatternFixture.h"
#include "plans/StockModel/StockModelPlans.h"

// A progress record that stops the run once it has come to a percentage.
class CStoppingRecord : public IProgressRecord
{
public:
    explicit CStoppingRecord(std::int32_t percent) : m_percent(percent) {}
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { m_reached = percent; }
    bool WaitWhileSuspendedAndGoOn() override { return m_reached < m_percent; }

private:
    std::int32_t m_percent;
    std::int32_t m_reached = 0;
};

// Stock model plans over boundary boxes and toolpath collections made in
// code: each collection the first output of a plan of a kind (a linking
// plan unless told), gathered by a plan whose output is their collection.
struct SStockPlans : SPatternDatabase
{
    static constexpr std::int32_t kLinkedOutput = 6960;
    static constexpr std::int32_t kPlanCollectionOutput = 6778;

    // Level lines along x from x0 to x1 at height z, one at each y, cut by a
    // recorded cutter of the radii; the collection turned by a (radians)
    // about X.
    CEntityKey MakeLines(double radius, double corner, const std::vector<float>& ys, float x0,
                         float x1, float z, double a = 0)
    {
        std::vector<CEntityKey> frags;
        for (const float y : ys)
            frags.push_back(
                CreateTestFrag(database, {{{x0, y, z}, {x1, y, z}}, {0, 1}, {}, {}}, 5076));
        return MakeToolpaths(frags, radius, corner, a);
    }

    // A toolpath collection of the frags cut by a recorded cutter of the
    // radii, turned by a (radians) about X.
    CEntityKey MakeToolpaths(const std::vector<CEntityKey>& frags, double radius, double corner,
                             double a = 0)
    {
        const CEntityKey key =
            CreatePassesCollection(database, frags, a, 0, 0, kTypeTessToolpathCollection);
        CEntityHolderW<CTessBoundaryCollection> collection;
        collection.Attach(&database, key);
        collection->toolGeometry.CutterRadius = radius;
        collection->toolGeometry.ToolCornerRadius = corner;
        collection->toolGeometry.ToolCutterDiameter = 2 * radius;
        collection->toolMode = CTessBoundaryCollection::kModeToolRecorded;
        return key;
    }

    // A plan of the kind whose first output is the toolpath collection.
    CEntityKey MakeToolpathPlan(CEntityKey toolpaths, std::int32_t kind = kTypeRasterLinkingPlan)
    {
        const CEntityKey plan = Make([](CPlanBase&) {}, kind);
        Edit(plan, [&](CPlanBase& p) { p.BindOutput(kLinkedOutput, toolpaths, false, "Out."); });
        return plan;
    }

    // A plan whose first output is a plan collection of the plans.
    CEntityKey MakeFolder(const std::vector<CEntityKey>& plans)
    {
        CEntityKey members = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> collection(&database, kTypePlanCollection, members);
            EntityList keys(false);
            for (const CEntityKey plan : plans)
                keys.Add(plan);
            collection->AddKeys(keys);
        }
        database.GetEntityStore().CommitEntity(members);
        return MakeSourcePlan(kPlanCollectionOutput, members);
    }

    // A stock model plan of the kind over the boundary box and the folder
    // of toolpath plans, with its output made.
    CEntityKey MakeStockPlan(std::int32_t kind, const FloatBox& boundary, CEntityKey folder,
                             const std::vector<std::pair<std::int32_t, CString>>& texts)
    {
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no stock model plan");
        BindInput(plan, MachParam::ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries({boundary})));
        BindInput(plan, MachParam::MachiningPassesIn, folder);
        for (const std::int32_t id :
             {MachParam::ToolARotation, MachParam::ToolBRotation, MachParam::ToolCRotation})
            SetText(plan, id, "0");
        SetText(plan, MachParam::PosZLo, "0");
        SetText(plan, MachParam::PosZHi, "20");
        if (kind == kType2DStockModelPlan)
            SetText(plan, MachParam::ThinCurveTolerance, "0.002");
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        {
            // The stock plans make their output without reading the
            // evaluator, which may not hold the plan being changed.
            EvaPlan other(database, folder, EvaPlan::SInteractive{});
            Edit(plan, [&](CPlanBase& p) { p.CreateOutputs(other); });
        }
        return plan;
    }

    // Runs the evaluator of the plan until the progress reaches the
    // percentage: the run stops with no stock model left anywhere.
    template <class TEvaluator> void ExpectStopLeavesNoModel(CEntityKey plan, std::int32_t percent)
    {
        CStoppingRecord record(percent);
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit root(&record, &timing);
        TEvaluator evaluator(database, plan);
        EXPECT_THROW(evaluator.Evaluate(&root), CPlanTerminationException);
        EXPECT_EQ(evaluator.StockModelKey, kNoEntity);
        EXPECT_TRUE(database.GetEntityStore().GetKeysOfType(kTypeStockModel).IsEmpty());
        EXPECT_TRUE(Results(plan).empty());
    }

    // The members of the plan's Tessellations output.
    std::vector<CEntityKey> Results(CEntityKey plan)
    {
        CEntityKey output = kNoEntity;
        {
            CEntityHolderR<CPlanBase> read(&database, plan);
            output = read->FindOutputKey(kParamTessellations);
        }
        CEntityHolderR<CEntityCollection> collection(&database, output);
        return collection->GetMembers().Elements();
    }
};
