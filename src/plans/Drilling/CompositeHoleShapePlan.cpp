/*
 * Gives a plan an empty collection as its output and stores the plan as a plain simple plan
 * record. Evaluation leaves the collection untouched and only reports completion.
 */
#include "plans/Drilling/CompositeHoleShapePlan.h"

#include "Core/LiveWorkUnit.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/SimplePlanRecord.h"
#include "plans/Framework/PlanWords.h"

void CCompositeHoleShapePlan::Save(EntityArchive& archive)
{
    WriteSimplePlan(archive, *this);
}

void CCompositeHoleShapePlan::Load(EntityArchive& archive)
{
    ReadSimplePlan(archive, *this);
}

bool CCompositeHoleShapePlan::CreateOutputs(EvaPlan&)
{
    CreateOutput(kParamCompositeHoleShape, kTypeEntityCollection, false,
                 PlanWords().undocumentedParameter);
    return true;
}

bool EvaCompositeHoleShapePlan::Evaluate(LiveWorkUnit* workUnit)
{
    if (workUnit)
        workUnit->SetProgress(1.0f);
    // Succeeds even when the collection is still empty.
    return true;
}
