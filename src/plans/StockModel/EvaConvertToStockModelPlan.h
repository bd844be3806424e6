#pragma once
#include <memory>

#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/StockModel/StockModel.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"

class EvaBoxSet;

// The convert plan's evaluation: the grid over the constraint boundaries,
// turned into the tool's frame, at the height of the surfaces under each
// node inside them and at PosZLo outside, written as one stock model into
// Tessellations. One worker thread for one run.
class EvaConvertToStockModelPlan : public EvaPlan
{
public:
    // Heights or a resolution that are not numbers, or a resolution not
    // above 0, abort the plan.
    EvaConvertToStockModelPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaConvertToStockModelPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    void BuildWeaveFromBoundaries(LiveWorkUnit& unit);
    void InitialiseGridFromSurfaces();

    CWeave Weave;
    EvaluatorHolder<EvaBoxSet> SurfaceBoxSet;
    EvaluatorHolder<EvaToolBoxBoundaries> BoundaryToolSet;
    CEntityKey StockModelKey = kNoEntity;
    std::unique_ptr<CEntityHolderW<CStockModel>> StockModel;
    float PosZLo = 0, PosZHi = 0;

private:
    float m_resolution = 1;
};
