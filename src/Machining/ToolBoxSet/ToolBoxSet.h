#pragma once
#include "Evaluator/evaBase.h"

// The farthest XY distance from a point (x, y) to the points of the
// segments a tool box set holds: the largest squared distance visited so
// far, raised by every visited segment's points.
struct MeasureMaxDistance2D
{
    double x = 0, y = 0;
    double maxDistanceSquared = 0;  // mm^2
};

// The cell grid over toolpath and boundary segments that the distance,
// drop, chop and profile queries run over; an evaluator of the entities
// that hold such segments.
// Placeholder: only the farthest-distance visit is declared; the grid, its
// build, its pieces and every other query come with the tool box set itself.
class ToolBoxSet : public EvaBase
{
public:
    using EvaBase::EvaBase;

    // Visits every piece of the set segment by segment with the measure.
    virtual void VisitMeasure(MeasureMaxDistance2D& measure) const = 0;
};
