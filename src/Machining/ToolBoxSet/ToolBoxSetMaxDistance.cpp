/*
 * Finds how far the set reaches from a query point in the xy plane, ignoring heights. The element
 * walk hands segments to the visitor, whose candidate points go through Raise into the caller's
 * measure.
 */
#include <algorithm>
#include <cmath>

#include "Geometry/ArcSpan2D.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

namespace {
// The farthest points of the walked segments: every end, and on an arc the
// point opposite the query point when the sweep passes it.
struct FarthestPointWalk
{
    MeasureMaxDistance2D* measure;

    void Raise(double x, double y)
    {
        const double dx = x - measure->x, dy = y - measure->y;
        // The value stays squared and only grows, so whatever the caller stored beforehand acts as
        // a floor.
        measure->maxDistanceSquared = std::max(measure->maxDistanceSquared, dx * dx + dy * dy);
    }
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&)
    {
        Raise(start.x, start.y);
        Raise(end.x, end.y);
    }
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag&)
    {
        Raise(start.x, start.y);
        Raise(end.x, end.y);
        const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
        const double dx = centre.x - measure->x, dy = centre.y - measure->y;
        const double d = std::hypot(dx, dy);
        // With the query point at the centre, the whole arc is equally far and its ends already
        // count.
        if (radius <= 0 || d <= 0)
            return;
        // For query (0, 0), centre (3, 4) and radius 5, d is 5 and this gives (6, 8), at distance
        // 10.
        const Cxy<double> far{centre.x + radius * dx / d, centre.y + radius * dy / d};
        const ArcSpan2D arc{centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
        const double t = arc.ParameterOfPoint(far);
        // Coinciding ends are taken as a full circle, which passes the far point whatever t says.
        if ((t >= 0 && t <= 1) || (start.x == end.x && start.y == end.y))
            Raise(far.x, far.y);
    }
};
}  // namespace

void ToolBoxSet::VisitMeasure(MeasureMaxDistance2D& measure) const
{
    FarthestPointWalk walk{&measure};
    VisitToolBoxSetElements(const_cast<ToolBoxSet&>(*this), walk, Quaternion{0, 0, 0, 1});
}
