#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include <vector>

#include "Machining/Drilling/DrillingPointIndex.h"
#include "Machining/Drilling/DrillingPointsFile.h"
#include "plans/Framework/EvaPlan.h"

class CPlanBase;

// Runs a drilling data plan: gathers points from the holes of a detect holes
// plan, the point entities of the loaded geometry and a text file, in that
// order, and makes the output hold one drilling data entity per distinct
// point, all with the plan's tool axis and hole shape; a detected hole keeps
// its through flag. Each run starts from an empty output, so the result does
// not depend on earlier runs. One thread at a time, the queue's worker for a
// run.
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
    void CollectDetectedHoles(CEntityKey detectHolesPlan, DrillingPointList& points,
                              std::vector<bool>& through);
    void CollectGeometryPoints(LiveWorkUnit* workUnit, DrillingPointList& points);
    // Each point that the output does not hold yet becomes an item; through
    // gives the flags of the points, none for false throughout.
    void AddNewPoints(const DrillingPointList& points, const std::vector<bool>* through = nullptr);
    CEntityKey CreateItem(const Cxyz<double>& point, bool through);
    CEntityKey OutputKey() const;
    void ClearOutput();
    void MarkOutputPopulated();

    Cxyz<double> m_toolAxis;
    CEntityKey m_shape = kNoEntity;  // of this run
    CDrillingPointIndex m_made;      // the points of the items made by this run
};
