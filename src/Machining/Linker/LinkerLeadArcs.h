#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"
#include "Geometry/Segment2D.h"

class CPipeThinToolpath;

// The geometry of horizontal lead circles: pure, stateless, never failing.
// A sense is true for a clockwise arc seen from above (the angle about the
// centre decreasing along it).

// The height a lead arc of the given slope (tan of its ramp angle) gains
// from start to end about the centre in the sense; 0 when the ends meet.
double RampedArcRise(double slope, const Cxy<double>& start, const Cxy<double>& centre,
                     const Cxy<double>& end, bool sense);

struct SHelicalLeadStart
{
    Cxy<double> start;
    std::int32_t turns = 0;
};

// Where a lead-in of the slope on the circle must start so that it falls
// from startHeight to endHeight on reaching the frag point, and its whole
// turns on the way.
SHelicalLeadStart HelicalLeadInStart(double slope, double startHeight, const Cxy<double>& centre,
                                     const Cxy<double>& fragPoint, double endHeight, double radius,
                                     bool sense);

// The point of the circle where a line from the outside point touches it,
// the one the arc from the frag point reaches first in its sense; the frag
// point itself when the circle is a point or the outside point is not
// outside it.
Cxy<double> TangentPointFromPoint(const Cxy<double>& outside, const Cxy<double>& fragPoint,
                                  const Cxy<double>& centre, double radius, bool sense);

// The common tangent of two lead circles for their senses; when there is
// none, the points where the line of centres meets each circle nearest the
// other circle, and false.
bool CommonTangentWithFallback(Cxy<double>& onFirst, Cxy<double>& onSecond, const SCircle2D& first,
                               bool firstSense, const SCircle2D& second, bool secondSense,
                               bool touching);

// A ramped arc as arc points of one pass: past a half turn (or for a full
// turn, when the ends meet) through the point opposite the end, its height
// in proportion to the angle swept.
void AppendRampedArc(CPipeThinToolpath& toolpath, const Cxyz<double>& start,
                     const Cxyz<double>& end, const Cxy<double>& centre, double radius, bool sense);

// A lead along the circle through the end point that descends as much as it
// advances and arrives at the end point from the rise above it, whole turns
// first; answers where it starts.
Cxyz<double> AppendHelicalLeadIn(CPipeThinToolpath& toolpath, const Cxyz<double>& end,
                                 const Cxy<double>& centre, double radius, bool sense, double rise);
