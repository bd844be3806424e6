#pragma once
#include "plans/Pattern/EvaGridPassesPlan.h"

class CFragQueries;

// The pattern of one boundary: its vertices in order, each arc replaced by
// the chords of ArcSpan2D::SegmentCount within the tolerance, the last
// chord ending on the arc's end. Heights are dropped.
void AppendBoundaryPattern(const CFragQueries& boundary, double tolerance, TMsArray& points,
                           PatternPolyline& polyline);

// Boundary passes (5138): one whole pass along each drive boundary, not
// clipped and not linked to each other; the final trim cuts them to the
// constraint boundaries. Threads as the base.
class EvaBoundaryPassesPlan : public EvaGridPassesPlan
{
public:
    using EvaGridPassesPlan::EvaGridPassesPlan;

    void BuildPattern() override;
    void LinkPass(std::size_t) override {}
};

// UV fine finishing passes (5235): a parameter set whose run makes no
// passes; its passes collection stays empty.
class EvaUVFineFinishingPassesPlan : public EvaPlan
{
public:
    using EvaPlan::EvaPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
