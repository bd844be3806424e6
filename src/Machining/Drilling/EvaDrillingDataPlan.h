#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Machining/Drilling/DrillingPointsFile.h"
#include "plans/Framework/EvaPlan.h"

class CPlanBase;

// Runs a drilling data plan: gathers points from the holes of a detect holes
// plan, the point entities of the loaded geometry and a text file, in that
// order, and adds one drilling data entity per point that the output
// collection does not hold yet, all with the plan's tool axis and hole shape.
// Items already in the output stay. One thread at a time, the queue's worker
// for a run.
// Placeholder: the work plane steps of the tessellation plans behind the
// geometry are not applied (a plan with steps fails the run).
class EvaDrillingDataPlan : public EvaPlan
{
public:
    EvaDrillingDataPlan(CEntityDatabase& database, CEntityKey planKey);
    // Only to read the plan's parameters.
    EvaDrillingDataPlan(CEntityDatabase& database, CEntityKey planKey, SInteractive);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The unit axis out of the holes, from the plan's tool rotations.
    const Cxyz<double>& GetToolAxis() const { return m_toolAxis; }

private:
    Cxyz<double> ComputeToolAxis();
    // The first shape of the plan's Composite Holes plan; none without one.
    CEntityKey LookUpHoleShape();
    void CollectDetectedHoles(CEntityKey detectHolesPlan, DrillingPointList& points);
    void CollectGeometryPoints(LiveWorkUnit* workUnit, DrillingPointList& points);
    // Each point that the output does not hold yet becomes an item.
    void AddNewPoints(const DrillingPointList& points);
    bool IsPointPresent(const Cxyz<double>& point);
    CEntityKey CreateItem(const Cxyz<double>& point);
    CEntityKey OutputKey() const;
    void MarkOutputPopulated();

    Cxyz<double> m_toolAxis;
};
