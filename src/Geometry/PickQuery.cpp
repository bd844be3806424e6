#include "Geometry/PickQuery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "Core/RotationAngles.h"
#include "Geometry/SegmentsClosestApproach.h"

namespace {
// A direction component below this runs parallel to the faces across its
// axis; dividing by it could overflow.
constexpr double kParallelComponent = 1e-12;

Cxyz<double> Widened(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

Cxyz<float> Rounded(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool SameFloats(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Cxyz<float> UnitOrSame(const Cxyz<float>& v)
{
    const float length = Length(v);
    return v / (length == 0 ? 1.0f : length);
}

struct SEdge
{
    Cxyz<double> from, to;
};

// The twelve edges of a box: four along each axis.
std::array<SEdge, 12> BoxEdges(const FloatBox& box)
{
    const double x[2] = {box.xmin, box.xmax};
    const double y[2] = {box.ymin, box.ymax};
    const double z[2] = {box.zmin, box.zmax};
    std::array<SEdge, 12> edges;
    std::size_t n = 0;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            edges[n++] = {{x[0], y[i], z[j]}, {x[1], y[i], z[j]}};
            edges[n++] = {{x[i], y[0], z[j]}, {x[i], y[1], z[j]}};
            edges[n++] = {{x[i], y[j], z[0]}, {x[i], y[j], z[1]}};
        }
    }
    return edges;
}

// Whether the whole line meets the box: the parameter ranges in which it
// lies between each pair of faces overlap.
bool LinePassesThrough(const FloatBox& box, const Cxyz<double>& origin,
                       const Cxyz<double>& direction)
{
    const double low[3] = {box.xmin, box.ymin, box.zmin};
    const double high[3] = {box.xmax, box.ymax, box.zmax};
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    bool anyDirection = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < kParallelComponent) {
            if (o[axis] < low[axis] || o[axis] > high[axis])
                return false;
            continue;
        }
        anyDirection = true;
        const double t1 = (low[axis] - o[axis]) / d[axis];
        const double t2 = (high[axis] - o[axis]) / d[axis];
        enter = std::max(enter, std::min(t1, t2));
        leave = std::min(leave, std::max(t1, t2));
    }
    return anyDirection && enter <= leave;
}
}  // namespace

bool CPickQuery::TestBox(const FloatBox& box) const
{
    if (box.count == 0)
        return false;
    double farthest = -1;
    for (const SEdge& edge : BoxEdges(box)) {
        double measure;
        if (edge.from == edge.to) {
            // The box has no extent along this edge's axis.
            measure = DistanceSquaredToLine(edge.from);
        } else {
            const SClosestApproach closest =
                SegmentsClosestApproach(edge.from, edge.to, origin, origin + direction);
            if (closest.s < 0 || closest.s > 1)
                continue;
            const double s = static_cast<float>(closest.s);
            measure = LengthSquared(edge.from + (edge.to - edge.from) * s -
                                    (origin + direction * closest.t));
        }
        if (measure <= radiusSquared)
            return true;
        farthest = std::max(farthest, measure);
    }
    // A line through the box comes nowhere farther from an edge than the
    // box's diagonal.
    const Cxyz<double> diagonal{double(box.xmax) - box.xmin, double(box.ymax) - box.ymin,
                                double(box.zmax) - box.zmin};
    if (farthest >= 0 && farthest > LengthSquared(diagonal))
        return false;
    return LinePassesThrough(box, origin, direction);
}

void CPickQuery::TestTriangle(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2)
{
    const Cxyz<float> q0 = Rotated(p0);
    const Cxyz<float> q1 = Rotated(p1);
    const Cxyz<float> q2 = Rotated(p2);
    Cxyz<float> nearest;
    Cxyz<float> point;
    const double d = IntersectTriangle(q0, q1, q2, nearest, point);
    if (!(d >= 0) || !Improves(d))
        return;
    best = d;
    bestPoint = nearest;
    facePoint = point;
    faceVertices[0] = q0;
    faceVertices[1] = q1;
    faceVertices[2] = q2;
    faceHit = true;
}

double CPickQuery::IntersectTriangle(const Cxyz<float>& p0, const Cxyz<float>& p1,
                                     const Cxyz<float>& p2, Cxyz<float>& nearestVertex,
                                     Cxyz<float>& point) const
{
    const Cxyz<float> normal = Cross(p0 - p1, p0 - p2);
    if (!(LengthSquared(normal) > 0))
        return -1;
    const Cxyz<float>* vertices[3] = {&p0, &p1, &p2};
    Cxy<double> across[3];
    Cxyz<float> local[3];
    for (int i = 0; i < 3; ++i) {
        const Cxyz<double> r = Widened(*vertices[i]) - origin;
        across[i] = {Dot(axisU, r), Dot(axisV, r)};
        local[i] = Rounded({across[i].x, across[i].y, Dot(direction, r)});
    }
    const bool side = EdgeSideOfOrigin(across[1], across[2]);
    if (EdgeSideOfOrigin(across[0], across[1]) != side ||
        EdgeSideOfOrigin(across[2], across[0]) != side)
        return -1;
    const float t = TrianglePlaneDepth(local[0], local[1], local[2]);
    // Seen edge-on the plane may hold the line or never meet it.
    if (!std::isfinite(t))
        return -1;
    point = Rounded(origin + direction * double(t));
    int nearest = 0;
    float nearestSquared = LengthSquared(p0 - point);
    for (int i = 1; i < 3; ++i) {
        const float squared = LengthSquared(*vertices[i] - point);
        if (squared < nearestSquared) {
            nearest = i;
            nearestSquared = squared;
        }
    }
    nearestVertex = *vertices[nearest];
    return LengthSquared(Widened(point) - origin);
}

void CPickQuery::TestVertex(const Cxyz<float>& p)
{
    if (mode == kModeFacesOnly)
        return;
    const Cxyz<float> q = Rotated(p);
    const double d = DistanceSquaredToLine(Widened(q));
    if (!Improves(d))
        return;
    best = d;
    bestPoint = q;
}

void CPickQuery::TestSegment(const Cxyz<float>& a, const Cxyz<float>& b)
{
    if (SameFloats(a, b)) {
        TestVertex(a);
        return;
    }
    const Cxyz<double> p = Widened(Rotated(a));
    const Cxyz<double> q = Widened(Rotated(b));
    const SClosestApproach closest = SegmentsClosestApproach(p, q, origin, origin + direction);
    const Cxyz<double>& nearer = closest.s >= 0.5 ? q : p;
    const double d = LengthSquared(nearer - (origin + direction * closest.t));
    if (!Improves(d))
        return;
    best = d;
    bestPoint = Rounded(nearer);
    if (closest.s >= 0 && closest.s <= 1) {
        edgePoint = Rounded(p == q ? p : p + (q - p) * closest.s);
        edgeHit = true;
    }
}

void CPickQuery::SetRotation(float x, float y, float z)
{
    if (x == rotationAngles.x && y == rotationAngles.y && z == rotationAngles.z)
        return;
    // Written as "neither below nor above" so that NaN counts as 0.
    const auto zero = [](float angle) { return !(angle < 0 || angle > 0); };
    if (zero(x) && zero(y) && zero(z)) {
        rotation = {0, 0, 0, 1};
        noRotation = true;
    } else {
        rotation = QuaternionFromEulerAngles({x, y, z});
        noRotation = false;
    }
    rotationAngles = {x, y, z};
}

Cxyz<float> CPickQuery::Rotated(const Cxyz<float>& p) const
{
    return noRotation ? p : Rounded(QuaternionRotate(rotation, Widened(p)));
}

double CPickQuery::DistanceSquaredToLine(const Cxyz<double>& p) const
{
    const Cxyz<double> foot = origin + direction * Dot(p - origin, direction);
    return LengthSquared(p - foot);
}

bool LinePlaneParameter(const Cxyz<double>& direction, const Cxyz<double>& point,
                        const Cxyz<double>& n, double c, double& t)
{
    const double e = Dot(n, direction);
    if (!(e < 0 || e > 0))
        return false;
    t = (-Dot(n, point) - c) / e;
    return true;
}

bool EdgeSideOfOrigin(const Cxy<double>& a, const Cxy<double>& b)
{
    if (a.x == b.x && a.y == b.y)
        return false;
    const bool aIsLower = a.y < b.y || (a.y == b.y && a.x < b.x);
    const Cxy<double>& low = aIsLower ? a : b;
    const Cxy<double>& high = aIsLower ? b : a;
    const double lengths = Length(low) * Length(high - low);
    // The sine of the angle from low-to-origin to low-to-high.
    const double s =
        (-low.x * (high.y - low.y) + low.y * (high.x - low.x)) / (lengths == 0 ? 1.0 : lengths);
    return aIsLower ? !(s > 0) : s > 0;
}

float TrianglePlaneDepth(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2)
{
    const Cxyz<float> e1 = UnitOrSame(p1 - p0);
    const Cxyz<float> e2 = UnitOrSame(p2 - p0);
    const Cxyz<float> n = UnitOrSame(Cross(e1, e2));
    if (n.z == 0)
        return std::numeric_limits<float>::infinity();
    return Dot(n, p0) / n.z;
}
