#pragma once

#include "plans/Tessellation/EvaTessellationPlan.h"

// The evaluator of the curve tessellation plan: the boundaries of a
// boundary plan, the trimming curves of tessellated surfaces, or the curves
// of a geometry plan become simple curves.
class EvaCurveTessellationPlan : public EvaTessellationPlan
{
public:
    EvaCurveTessellationPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
    void ConvertBoundariesToCurves(CEntityKey geometryPlanKey);
    void TessellateSurfaceBoundaryCurves(const EntityList& surfaces, TessellationReuseMap& map,
                                         LiveWorkUnit& unit);
};
