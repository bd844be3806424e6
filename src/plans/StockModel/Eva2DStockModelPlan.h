#pragma once
#include <cstdint>
#include <vector>

#include "Machining/Fibre/ZProfileWeave.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "plans/StockModel/EvaStockModelPlan.h"

// The 2D stock model plan's evaluation: the stock left by the linked
// toolpaths as a stack of horizontal slices. The Z levels fall from the top
// of the plan's Z range to its bottom, preferring the heights at which the
// toolpaths move flat; one weave carried up the stack takes the cutters of
// every move below each level, and each group of its loops is written as one
// slice entity into Tessellations. One worker thread uses it for one run.
class Eva2DStockModelPlan : public EvaStockModelPlanBase
{
public:
    static constexpr std::int32_t kFirstLoopPassKind = 15;
    static constexpr std::int32_t kOtherLoopPassKind = 14;

    Eva2DStockModelPlan(CEntityDatabase& database, CEntityKey planKey);
    ~Eva2DStockModelPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // Fills ZLevels, highest first.
    void ComputeZLevels();
    // Passes becomes the loops of the group at height z, one pass a loop,
    // one-crossing spikes left out.
    void TraceLoopGroup(const CZProfileWeave& weave, const WeaveLoopGroup& group, double z);

    std::vector<float> ZLevels;
    CPipeThinSettings ThinSettings;
    CPipeThinToolpath Passes;
};
