#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CEntityDatabase;
class LiveWorkUnit;

// The planar patch plan (5180): closes the pockets of the boundaries of
// another plan with flat IGES trimmed surfaces at a height, its Geometry
// output, for later plans to tessellate and machine like imported surfaces.
// Saved as the simple plan record. Reached through the database's
// references only.
class CPlanarPatchPlan : public CSimplePlan
{
public:
    CPlanarPatchPlan();

    bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaPlanarPatchPlan : public EvaPlan
{
public:
    using EvaPlan::EvaPlan;

    // True, with an empty Geometry output for boundaries without pockets.
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// The patch worker: groups the boundaries of the collection into pockets
// and writes each as an IGES plane at the height trimmed by the pocket's
// loops, outer loop counter-clockwise and holes clockwise, every arc
// replaced by chords within the tolerance; when the rotations are not all
// zero the surfaces carry the matrix that places them in the model. Every
// entity it makes is committed at once; the trimmed surfaces' keys go into
// the output set. Made, run once and dropped by one plan run on its thread.
class CPlanarPatch
{
public:
    CPlanarPatch(CEntityDatabase& database, CEntityKey boundaries, double a, double b, double c,
                 double height, double tolerance, EntityList& output, LiveWorkUnit& unit);

    void Run();

private:
    CEntityKey MakeTransformation();
    CEntityKey MakeTrimmingCurve(CEntityKey frag, bool outer);

    CEntityDatabase& m_database;
    CEntityKey m_boundaries;
    double m_a, m_b, m_c;  // radians
    double m_height;       // mm
    double m_tolerance;    // mm
    EntityList& m_output;
    LiveWorkUnit& m_unit;
};
