#pragma once
#include <cstdint>
#include <vector>

#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "plans/Boundary/EvaAreaDetectPlans.h"

class EvaToolpathFrag;
class LiveWorkUnit;

// The rest areas a larger reference cutter would leave, without an earlier
// toolpath: the pencil passes of the reference cutter become the rest
// reference, the fillets that cutter leaves become the second box set, and
// the base scan outlines where the plan's cutter touches that material.
// With a pencil passes plan as MachiningPassesIn, points near its passes
// are judged by WppHorizAreasReq as well. The reference passes collection
// and its toolpaths are the run's own and are erased when it ends; the work
// plane and the fillet surface collection stay. One run on the plan's
// worker thread.
class EvaAreaDetectTheoreticalRestPlan : public EvaAreaDetectRestPlan, public IPencilNetOwner
{
public:
    EvaAreaDetectTheoreticalRestPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaAreaDetectTheoreticalRestPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // The reference cutter, its pencil passes as rest reference, the
    // theoretical fillet surfaces as second box set.
    void BuildTheoreticalReferences(LiveWorkUnit& unit);
    // Whether the point (a tool position raised by ToolThicknessZ) lies near
    // a pass of the input pencil plan: nearer than the limit the two corner
    // radii give, at an interior place or at a place where two passes meet.
    // Without any pass nothing is near.
    bool IsNearPencilPass(const Cxyz<double>& point);
    bool RejectedByPencilPasses(const SCutterLocation& location) override;

    // The reference net drops the protected cutter and accepts every place
    // it finds: the fillets a larger cutter leaves do not depend on the
    // plan's own limits.
    ToolBoxSet& PencilToolBoxSet() override { return BoundaryToolBoxSet(); }
    EvaBoxSet& PencilSurfaces() override { return Surfaces(); }
    const CCutter& PencilDropCutter() const override { return positioningCutter; }
    const CCutter& PencilCutter() const override { return positioningCutter; }
    bool PencilOverthicknessIsZero() const override { return true; }
    std::int32_t AdjustContactPoint(CSCutL&) override { return 0; }
    bool NodeInRange(const CSCutLB&) override { return true; }

    const EntityList& PencilPassKeys() const { return m_pencilPassKeys; }
    // The reference passes written by the last run (erased with it).
    std::int32_t ReferencePassCount() const { return m_referencePasses; }
    CEntityKey FilletCollection() const { return m_filletCollection; }

private:
    void EraseTemporaries();

    std::uint64_t m_lastPencilHit = 0;
    EntityList m_pencilPassKeys{true};
    double m_toolCornerRadius = 0;       // mm
    double m_referenceCornerRadius = 0;  // mm
    bool m_pencilInput = false;
    bool m_wantNearPencil = false;
    std::vector<EvaluatorHolder<EvaToolpathFrag>> m_pencilFrags;
    EntityList m_temporaries{true};
    std::int32_t m_referencePasses = 0;
    CEntityKey m_filletCollection = kNoEntity;
};
