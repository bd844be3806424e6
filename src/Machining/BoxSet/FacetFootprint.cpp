#include "Machining/BoxSet/FacetFootprint.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Geometry/Segment2D.h"

namespace {
// An edge whose plan lies farther than the margin and this from a strip
// line, across it, cannot come within the margin of it whatever the
// rounding of the near-segment test, in mm.
constexpr double kNearLineSlack = 1e-9;

// Whether the edge stays clear of the horizontal line at y: strictly to one
// side of it with no margin, as the crossing test finds it, or farther than
// the margin across it.
bool ClearOfLine(const Segment2D& edge, double y, double margin)
{
    const double low = std::min(edge.y0, edge.y1), high = std::max(edge.y0, edge.y1);
    if (margin == 0)
        return low > y || high < y;
    if (!(margin > 0))
        return false;
    return low - y > margin + kNearLineSlack || y - high > margin + kNearLineSlack;
}

// Grows extent where the strip line meets the edge, or meets the edge
// widened by margin.
void SegmentRowCrossing(SRowExtent& extent, const Segment2D& line, const Segment2D& edge,
                        double margin)
{
    if (margin != 0) {
        const std::optional<SInterval> within = line.IntervalNearSegment(edge, margin, false);
        if (!within)
            return;
        extent.Add(line.PointAt(within->low).x);
        extent.Add(line.PointAt(within->high).x);
        return;
    }
    if (line.x0 == line.x1 && line.y0 == line.y1)
        return;
    double t = 0;
    if (!line.Intersects(edge, &t) || t < 0 || t > 1)
        return;
    extent.Add(line.PointAt(t).x);
}

struct SRunningMax
{
    double z = 0;
    bool found = false;

    void Add(double value)
    {
        z = found ? std::max(z, value) : value;
        found = true;
    }
};

// Where the edge crosses the line u = at (u the first coordinate of the
// pair, v the other), when v lies in range; an edge on the line adds its
// larger end z when its v range meets the range.
void SegmentZAtLine(SRunningMax& max, double u0, double v0, double z0, double u1, double v1,
                    double z1, double at, const SRange& range)
{
    if (u0 == u1) {
        if (u0 == at && std::max(v0, v1) >= range.low && std::min(v0, v1) <= range.high)
            max.Add(std::max(z0, z1));
        return;
    }
    if ((at < u0 && at < u1) || (at > u0 && at > u1))
        return;
    const double t = (at - u0) / (u1 - u0);
    const double v = v0 + t * (v1 - v0);
    if (v >= range.low && v <= range.high)
        max.Add(z0 + t * (z1 - z0));
}

void SegmentMaxZInRect(SRunningMax& max, const Cxyz<double>& a, const Cxyz<double>& b,
                       const SRange& x, const SRange& y)
{
    SegmentZAtLine(max, a.x, a.y, a.z, b.x, b.y, b.z, x.low, y);
    SegmentZAtLine(max, a.x, a.y, a.z, b.x, b.y, b.z, x.high, y);
    SegmentZAtLine(max, a.y, a.x, a.z, b.y, b.x, b.z, y.low, x);
    SegmentZAtLine(max, a.y, a.x, a.z, b.y, b.x, b.z, y.high, x);
}
}  // namespace

bool TriangleRowExtent(SRowExtent& extent, double ylo, double yhi, const Cxyz<double>& p1,
                       const Cxyz<double>& p2, const Cxyz<double>& p3, double margin)
{
    const bool before = extent.found;
    extent.found = false;
    const double xlow = std::min({p1.x, p2.x, p3.x});
    const double xhigh = std::max({p1.x, p2.x, p3.x});
    const double l = margin + 1;
    const Segment2D lines[2] = {{xlow - l, ylo, xhigh + l, ylo}, {xlow - l, yhi, xhigh + l, yhi}};
    int inside = 0;
    for (const Cxyz<double>* p : {&p1, &p2, &p3})
        if (ylo <= p->y && p->y <= yhi) {
            extent.Add(p->x - margin);
            extent.Add(p->x + margin);
            ++inside;
        }
    if (inside < 3) {
        const Segment2D edges[3] = {
            {p1.x, p1.y, p2.x, p2.y}, {p1.x, p1.y, p3.x, p3.y}, {p2.x, p2.y, p3.x, p3.y}};
        // Most edges of a triangle stay clear of a strip line: the crossing
        // and near-segment tests are kept for the ones that reach it.
        for (const Segment2D& line : lines)
            for (const Segment2D& edge : edges)
                if (!ClearOfLine(edge, line.y0, margin))
                    SegmentRowCrossing(extent, line, edge, margin);
    }
    const bool grew = extent.found;
    extent.found = before || grew;
    return grew;
}

double TriangleMaxZInRect(const Cxyz<double>& p1, const Cxyz<double>& p2, const Cxyz<double>& p3,
                          const SRange& x, const SRange& y)
{
    // The triangle's highest corner inside the rectangle is the highest
    // point there: most triangles of a fine mesh lie in one cell or have
    // their top in it.
    const Cxyz<double>& top = p1.z >= p2.z ? (p1.z >= p3.z ? p1 : p3) : (p2.z >= p3.z ? p2 : p3);
    if (x.low <= top.x && top.x <= x.high && y.low <= top.y && top.y <= y.high)
        return top.z;
    SRunningMax max;
    for (const Cxyz<double>* p : {&p1, &p2, &p3})
        if (x.low <= p->x && p->x <= x.high && y.low <= p->y && p->y <= y.high)
            max.Add(p->z);
    SegmentMaxZInRect(max, p1, p2, x, y);
    SegmentMaxZInRect(max, p2, p3, x, y);
    SegmentMaxZInRect(max, p1, p3, x, y);
    const double ax = p2.x - p1.x, ay = p2.y - p1.y;
    const double bx = p3.x - p1.x, by = p3.y - p1.y;
    const double det = ax * by - ay * bx;
    if (det != 0) {
        for (const double cx : {x.low, x.high})
            for (const double cy : {y.low, y.high}) {
                const double dx = cx - p1.x, dy = cy - p1.y;
                const double u = (dx * by - dy * bx) / det;
                const double v = (ax * dy - ay * dx) / det;
                if (u >= 0 && v >= 0 && u + v <= 1)
                    max.Add(p1.z + u * (p2.z - p1.z) + v * (p3.z - p1.z));
            }
    }
    if (max.found)
        return max.z;
    // Reached only through the margin: the point nearest to the rectangle.
    const Cxyz<double>* nearest = &p1;
    double best = PointRectDistanceSquared(x, y, {p1.x, p1.y});
    for (const Cxyz<double>* p : {&p2, &p3}) {
        const double d = PointRectDistanceSquared(x, y, {p->x, p->y});
        if (d < best) {
            best = d;
            nearest = p;
        }
    }
    double z = nearest->z;
    const std::pair<const Cxyz<double>*, const Cxyz<double>*> edges[3] = {
        {&p1, &p2}, {&p2, &p3}, {&p1, &p3}};
    for (const auto& [a, b] : edges) {
        const SParameterDistance near = SegmentRectDistance(x, y, {a->x, a->y}, {b->x, b->y});
        if (near.distanceSquared < best && near.t >= 0 && near.t <= 1) {
            best = near.distanceSquared;
            z = a->z + near.t * (b->z - a->z);
        }
    }
    return z;
}
