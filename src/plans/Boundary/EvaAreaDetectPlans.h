#pragma once
#include "plans/Boundary/EvaAreaDetectPlan.h"

class LiveWorkUnit;

// The shallow areas: where the plain contact judgement (contact angle and
// Z limits) accepts the dropped cutter.
class EvaAreaDetectShallowPlan : public EvaAreaDetectPlan
{
public:
    using EvaAreaDetectPlan::EvaAreaDetectPlan;
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// The cutter contact areas: the plain judgement with the protected surfaces
// kept clear by the plan's cutter grown by ConstraintSurfaceThickness, and
// with BoundaryOffsetContactEnable, the contact point held inside the
// boundaries by BoundaryOffsetContact.
class EvaAreaDetectCutterContactPlan : public EvaAreaDetectPlan
{
public:
    EvaAreaDetectCutterContactPlan(CEntityDatabase& database, CEntityKey planKey);
    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    void PrepareProtectedSurfaces(CEntityKey protectedPlan, LiveWorkUnit& unit);
};

// The rest areas: where the judgement accepts a contact that the earlier
// toolpaths of MachiningPassesIn, their cutters grown by
// RestMinMaterialDepth, leave unmachined.
class EvaAreaDetectRestPlan : public EvaAreaDetectPlan
{
public:
    EvaAreaDetectRestPlan(CEntityDatabase& database, CEntityKey planKey);
    // An empty boundary region aborts with "No boundaries were provided for
    // the process."; a reference toolpath made along another tool axis than
    // the boundaries fails with message 1264.
    bool Evaluate(LiveWorkUnit* workUnit) override;

protected:
    // Message 38 when Tolerance is above RestMinMaterialDepth.
    void WarnOfCoarseTriangulation();

private:
    void ReadReferences();
    void GrowReferences();
    bool ReferenceAxesMatch();
};
