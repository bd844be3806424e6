#include "Machining/Toolpath/FragMeasures.h"

#include <cmath>

#include "Core/MathConstants.h"
#include "Geometry/VerticalArc.h"
#include "Machining/Toolpath/FragIterator.h"

namespace {
// Into [0, 2 pi); NaN counts as below 0.
double NormalizedAngle(double a)
{
    if (!(a >= 0))
        a += TwoPi;
    if (a >= TwoPi)
        a -= TwoPi;
    return a;
}

// The XY length of the current helical arc, by its sweep in walking order.
double HelicalArcPlanLength(CFragIterator& walk)
{
    double a0 = NormalizedAngle(std::atan2(walk.start.y - walk.centre.y, walk.start.x - walk.centre.x));
    double a1 = NormalizedAngle(std::atan2(walk.end.y - walk.centre.y, walk.end.x - walk.centre.x));
    if (walk.IsHelixSegment()) {
        a0 = TwoPi - a0;
        a1 = TwoPi - a1;
    }
    if (a1 < a0)
        a1 += TwoPi;
    return (a1 - a0) * walk.radius;
}
}  // namespace

double MeasureFragLength(CFragIterator& walk, bool planOnly)
{
    double length = 0;
    do {
        if (!walk.loaded)
            continue;
        if (IsHelicalKind(walk.kind)) {
            const double plan = HelicalArcPlanLength(walk);
            const double dz = walk.end.z - walk.start.z;
            length += planOnly || !(plan > 0 && dz != 0) ? plan : std::sqrt(plan * plan + dz * dz);
        } else if (IsVerticalArcKind(walk.kind)) {
            const VerticalArc arc =
                MakeVerticalArc(walk.start, walk.centre, walk.end, walk.IsVerticalArcOfKind6());
            length += std::abs(arc.clampedEndAngle - arc.clampedStartAngle) * arc.radius;
        } else if (IsLineKind(walk.kind)) {
            const Cxyz<double> d = walk.end - walk.start;
            length += planOnly ? std::hypot(d.x, d.y) : Length(d);
        }
    } while (walk.Next());
    return length;
}
