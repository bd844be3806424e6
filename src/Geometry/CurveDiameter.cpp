#include "Geometry/CurveDiameter.h"

#include <algorithm>
#include <cmath>

#include "Core/HeapContainers.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/GridC.h"
#include "Geometry/KernelWarning.h"
#include "Geometry/MsArray.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/ProfileHull.h"

namespace {
// Normal ranges this close still face each other.
constexpr double kFacingTolerance = 1e-4;  // pseudo-angle units
// Centres this close are one centre.
constexpr double kConcentric = 1e-12;  // mm^2

constexpr double kNoMeasure = -1;

using Node = CProfileHull::Node;

Cxy<double> Unit(const Cxy<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

// A hull vertex or arc with the pseudo-angles of the outward normals at
// which it touches a supporting line: from start over range.
struct SCaliper
{
    bool isArc;
    Cxy<double> point;  // of a vertex
    ArcSpan2D arc;      // of an arc
    double start;
    double range;
    double opposite;
};

// Whether v lies in [lower, upper]; an upper end of 4 or more wraps past 0.
bool InRange(double v, double lower, double upper)
{
    if (upper >= 4)
        return (v >= lower && v < 4) || (v >= 0 && v <= upper - 4 + kFacingTolerance);
    return lower <= v && v <= upper;
}

bool Facing(const SCaliper& i, const SCaliper& j)
{
    return InRange(i.start, j.opposite - kFacingTolerance,
                   j.opposite + j.range + kFacingTolerance) ||
           InRange(j.opposite, i.start - kFacingTolerance, i.start + i.range + kFacingTolerance);
}

bool OnBulgeSide(const ArcSpan2D& arc, const Cxy<double>& p)
{
    return Dot(p - arc.Centre(), arc.BulgeVector()) > 0;
}

bool WithinArc(const ArcSpan2D& arc, const Cxy<double>& p)
{
    const double position = arc.AngularPosition(p);
    return arc.AngularPosition(arc.Start()) <= position &&
           position <= arc.AngularPosition(arc.End());
}

// The point of the arc's circle farthest from x.
Cxy<double> FarPoint(const ArcSpan2D& arc, const Cxy<double>& x)
{
    return arc.Centre() + arc.radius * Unit(arc.Centre() - x);
}

bool OnArc(const ArcSpan2D& arc, const Cxy<double>& p)
{
    return WithinArc(arc, p) && OnBulgeSide(arc, p);
}

double PointArcSquared(const Cxy<double>& q, const ArcSpan2D& arc)
{
    if (q.x == arc.centreX && q.y == arc.centreY)
        return arc.radius * arc.radius;
    const Cxy<double> f = FarPoint(arc, q);
    if (OnArc(arc, f))
        return LengthSquared(f - q);
    if (arc.AngularPosition(f) >= arc.AngularPosition(arc.Start()))
        return LengthSquared(arc.End() - q);
    return LengthSquared(arc.Start() - q);
}

// With the far point of `other` from the given end of `arc`, when that point
// lies on `other`.
double WithFarPointFrom(double endpoints, const Cxy<double>& end, const ArcSpan2D& other)
{
    const Cxy<double> g = FarPoint(other, end);
    return OnArc(other, g) ? std::max(endpoints, LengthSquared(end - g)) : endpoints;
}

double ArcArcSquared(const ArcSpan2D& a1, const ArcSpan2D& a2)
{
    const Cxy<double> s1 = a1.Start(), e1 = a1.End(), s2 = a2.Start(), e2 = a2.End();
    const Cxy<double> o1 = a1.Centre(), o2 = a2.Centre();
    const double endpoints = std::max({LengthSquared(s1 - s2), LengthSquared(s1 - e2),
                                       LengthSquared(e1 - s2), LengthSquared(e1 - e2)});
    const Cxy<double> b1 = a1.BulgeVector();
    const Cxy<double> b2 = a2.BulgeVector();
    if (Dot(b1, b2) > 0)
        return endpoints;
    if (LengthSquared(o1 - o2) < kConcentric) {
        const Cxy<double> fromStart = FarPoint(a2, s1);
        const Cxy<double> fromEnd = FarPoint(a2, e1);
        const double ps = a2.AngularPosition(fromStart);
        const double pe = a2.AngularPosition(fromEnd);
        const double start2 = a2.AngularPosition(s2);
        const double end2 = a2.AngularPosition(e2);
        const bool straddles =
            (OnBulgeSide(a2, fromStart) && OnBulgeSide(a2, fromEnd) && ps < start2 && pe > end2) ||
            (pe < start2 && ps > end2);
        if (OnArc(a2, fromStart) || OnArc(a2, fromEnd) || straddles)
            return (a1.radius + a2.radius) * (a1.radius + a2.radius);
        return endpoints;
    }
    if (Dot(o2 - o1, b2) < 0 || Dot(o1 - o2, b1) < 0)
        return endpoints;
    const Cxy<double> f1 = o1 + a1.radius * Unit(o1 - o2);
    const Cxy<double> f2 = o2 + a2.radius * Unit(o2 - o1);
    const bool valid1 = OnArc(a1, f1);
    const bool valid2 = OnArc(a2, f2);
    if (valid1 && valid2)
        return LengthSquared(f1 - f2);
    if (valid2) {
        const bool beyondStart = a1.AngularPosition(f1) >= a1.AngularPosition(s1);
        return WithFarPointFrom(endpoints, beyondStart ? e1 : s1, a2);
    }
    if (valid1) {
        const bool beyondStart = a2.AngularPosition(f2) >= a2.AngularPosition(s2);
        return WithFarPointFrom(endpoints, beyondStart ? e2 : s2, a1);
    }
    return endpoints;
}

double PairSquared(const SCaliper& i, const SCaliper& j)
{
    if (!i.isArc && !j.isArc)
        return LengthSquared(i.point - j.point);
    if (!i.isArc)
        return PointArcSquared(i.point, j.arc);
    if (!j.isArc)
        return PointArcSquared(j.point, i.arc);
    return ArcArcSquared(i.arc, j.arc);
}

// The hull's active nodes in order, the closing repeat last, with the
// outward normals of its pieces.
class CHullWalk
{
public:
    explicit CHullWalk(const CProfileHull& hull) : m_hull(hull)
    {
        for (const Node& node : hull.Nodes()) {
            if (CProfileHull::IsActive(node))
                m_nodes.push_back(&node);
        }
    }

    std::size_t Size() const { return m_nodes.size(); }
    bool IsCentre(std::size_t k) const { return CProfileHull::IsArcCentre(*m_nodes[k]); }
    Cxy<double> Point(std::size_t k) const { return m_hull.PointOf(*m_nodes[k]); }
    // Before the first comes the node before the closing one; after the
    // closing one the node after the first.
    std::size_t Before(std::size_t k) const { return k == 0 ? Size() - 2 : k - 1; }
    std::size_t After(std::size_t k) const { return k + 1 == Size() ? 1 : k + 1; }

    ArcSpan2D Arc(std::size_t centre) const
    {
        const Cxy<double> o = Point(centre);
        const Cxy<double> s = Point(centre - 1);
        const Cxy<double> e = Point(centre + 1);
        return {o.x, o.y, Length(s - o), s.x, s.y, e.x, e.y, m_nodes[centre]->second.Kind() == 4};
    }
    // Of the straight piece from p to q.
    Cxy<double> LineNormal(std::size_t p, std::size_t q) const
    {
        const Cxy<double> d = Point(q) - Point(p);
        return Unit(m_hull.IsClockwise() ? RotatedLeft(d) : RotatedRight(d));
    }
    // Of the piece that ends at vertex v, or that starts there.
    Cxy<double> NormalBefore(std::size_t v) const
    {
        const std::size_t before = Before(v);
        return IsCentre(before) ? Unit(Point(v) - Point(before)) : LineNormal(before, v);
    }
    Cxy<double> NormalAfter(std::size_t v) const
    {
        const std::size_t after = After(v);
        return IsCentre(after) ? Unit(Point(v) - Point(after)) : LineNormal(v, after);
    }

private:
    const CProfileHull& m_hull;
    TArray<const Node*> m_nodes;
};

SCaliper MakeCaliper(bool clockwise, const Cxy<double>& before, const Cxy<double>& after)
{
    const Cxy<double>& first = clockwise ? after : before;
    const Cxy<double>& second = clockwise ? before : after;
    SCaliper caliper{};
    caliper.start = PseudoAngle(first);
    caliper.range = PseudoAngle(second) - caliper.start;
    if (caliper.range < 0)
        caliper.range += 4;
    caliper.opposite = caliper.start >= 2 ? caliper.start - 2 : caliper.start + 2;
    return caliper;
}

double Unmeasured()
{
    KernelWarning().AppendText("MeasureCurveDiameter: Unable to calculate diameter");
    return kNoMeasure;
}
}  // namespace

double MeasureCurveDiameter(const FMsArray& points, FGridC& grid)
{
    if (grid.count == 3) {
        const Cxyz<float> d = GetArrayPoint(points, GetGridPoint(grid, 0).PointIndex()) -
                              GetArrayPoint(points, GetGridPoint(grid, 1).PointIndex());
        return std::sqrt(LengthSquared(d));
    }
    const CProfileHull hull(points, grid);
    const CHullWalk walk(hull);
    const std::size_t m = walk.Size();

    if (hull.NodeCount() <= 4) {
        // Too few nodes for calipers: every pair of vertices, arcs aside.
        double best = 0;
        for (std::size_t i = 0; i < m; ++i) {
            if (walk.IsCentre(i))
                continue;
            for (std::size_t j = i; j < m; ++j) {
                if (!walk.IsCentre(j))
                    best = std::max(best, Length(walk.Point(i) - walk.Point(j)));
            }
        }
        return best;
    }

    const bool clockwise = hull.IsClockwise();
    TArray<SCaliper> calipers;
    TArray<std::size_t> nodeOf;  // the walk position of each caliper's node
    const auto addVertex = [&](std::size_t v, std::size_t p, std::size_t n) {
        SCaliper caliper = MakeCaliper(clockwise, walk.LineNormal(p, v), walk.LineNormal(v, n));
        caliper.point = walk.Point(v);
        calipers.push_back(caliper);
        nodeOf.push_back(v);
    };
    if (!walk.IsCentre(1) && !walk.IsCentre(m - 2))
        addVertex(0, m - 2, 1);
    for (std::size_t k = 1; k + 1 < m; ++k) {
        if (walk.IsCentre(k)) {
            SCaliper caliper =
                MakeCaliper(clockwise, walk.NormalBefore(k - 1), walk.NormalAfter(k + 1));
            caliper.isArc = true;
            caliper.arc = walk.Arc(k);
            // An arc with its corners can turn the normal a full turn (a half
            // disc whose flat side is split), which the wrap of the range
            // would make nothing: the range holds at least the arc's own.
            const Cxy<double> centre = caliper.arc.Centre();
            const SCaliper own = MakeCaliper(clockwise, Unit(caliper.arc.Start() - centre),
                                             Unit(caliper.arc.End() - centre));
            if (caliper.range + kFacingTolerance < own.range)
                caliper.range += 4;
            calipers.push_back(caliper);
            nodeOf.push_back(k);
        } else if (!walk.IsCentre(k - 1) && !walk.IsCentre(k + 1)) {
            addVertex(k, k - 1, k + 1);
        }
    }

    if (calipers.empty())
        return Unmeasured();
    if (calipers.size() == 1) {
        const std::size_t k = nodeOf[0];
        return Length(walk.Point(k == 0 ? k : k - 1) - walk.Point(k + 1));
    }
    double best = kNoMeasure;
    for (std::size_t i = 0; i < calipers.size(); ++i) {
        // An arc faces itself across its own normals.
        for (std::size_t j = calipers[i].isArc ? i : i + 1; j < calipers.size(); ++j) {
            if (Facing(calipers[i], calipers[j]))
                best = std::max(best, PairSquared(calipers[i], calipers[j]));
        }
    }
    if (best < 0)
        return Unmeasured();
    return std::sqrt(best);
}
