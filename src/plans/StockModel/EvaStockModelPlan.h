#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/EntityKey.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/StockModel/StockEdgeSampling.h"
#include "Machining/StockModel/StockModel.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/Machining/EvaMachBoundaryBasePlan.h"

class EvaBoxSet;
class LiveWorkUnit;

// The evaluator base of the stock model plans: the plan's rotations and Z
// range, and one tool box set per linked toolpath collection behind
// MachiningPassesIn, each with a tool class shared by the sets of equal
// cutters. One worker thread uses it for one run.
class EvaStockModelPlanBase : public EvaMachBoundaryBasePlan
{
public:
    // Heights or a resolution that are not numbers, or a resolution not
    // above 0, abort the plan.
    EvaStockModelPlanBase(CEntityDatabase& database, CEntityKey planKey);
    ~EvaStockModelPlanBase() override;

    bool Evaluate(LiveWorkUnit* workUnit) override = 0;

    // Builds and checks the tool sets; false when a toolpath runs along
    // another tool axis than the boundaries (logged).
    bool PrepareToolSets(LiveWorkUnit& unit);

    std::vector<EvaluatorHolder<ToolBoxSet>> ToolSets;
    // The sets as the chop reads them, filled by PrepareToolSets.
    std::vector<SStockToolSet> ChopSets;
    double ToolARotation = 0, ToolBRotation = 0, ToolCRotation = 0;  // radians
    float PosZLo = 0, PosZHi = 0;
    float Resolution = 1;
};

// The stock model plan's evaluation: the stock block inside the boundary,
// lowered at every grid node by the tool sets, its grid edges sampled where
// the surface breaks, written as one stock model into Tessellations.
class EvaStockModelPlan : public EvaStockModelPlanBase
{
public:
    EvaStockModelPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaStockModelPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    void InitialiseGrid();
    void ChopNodes(LiveWorkUnit& unit);
    void SampleEdges(LiveWorkUnit& unit);

    CWeave Weave;
    EvaluatorHolder<EvaBoxSet> BaseStockBoxSet;
    CEntityKey StockModelKey = kNoEntity;
    std::unique_ptr<CEntityHolderW<CStockModel>> StockModel;
    std::int32_t NormalChangeLimit = 0;
    std::int64_t ChopRow = 0;
    bool HasBaseStockModel = false;

private:
    // Uncut stock at (x, y): PosZHi, or the base model's height there.
    float StartHeight(float x, float y);
    // A new sample at (x, y), inside the stock when the fibre holds the
    // position along it.
    SStockEdgeSample MakeSample(const FibreIntervalList& fibre, float along, float x, float y);
};

// The grid of the weave's fibres, its draw blocks of blockSize and its box
// at top; fill sets each node, told whether the fibre of its row holds it.
// Nodes over budget bytes raise 5970, naming the grid, before anything is
// sized.
using StockNodeFill = std::function<void(SStockNode& node, float x, float y, bool inFibre)>;
void LayOutStockGrid(CStockModel& model, const CWeave& weave, float top, float blockSize,
                     std::uint64_t budget, const ILogContext* log, const StockNodeFill& fill);

// The attribute of a node: the packed normal, the class, no diagonal.
SampleAttribute StockAttribute(std::uint8_t toolClass, const Cxyz<double>& normal = {0, 0, 1});

// Fails the plan with 5970, naming the grid, when the weave that the
// spacing lays over the region would need more than budget bytes of nodes.
void CheckStockGridBudget(const FloatBox& region, float spacing, std::uint64_t budget,
                          const ILogContext* log);

// The last step of a stock model's build: marks it complete in the tool's
// frame (radians), then sorts its sides and measures its block.
void CompleteStockModel(CStockModel& model, double toolA, double toolB, double toolC,
                        LiveWorkUnit& unit);

// Lets go of a stock model that a stopped or failed run left half made and
// erases it; the key becomes kNoEntity.
void DiscardStockModel(CEntityDatabase& database,
                       std::unique_ptr<CEntityHolderW<CStockModel>>& model, CEntityKey& key);

// Fails the plan with 5971 when the boundary's region has no area.
void RequireStockRegion(const FloatBox& region, const ILogContext* log);
