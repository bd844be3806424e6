#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/Cxy.h"
#include "Geometry/FloatBox.h"

// The query of one pick: a line through the view and the best element found
// under it so far. The display evaluators hand it extents boxes to skip what
// the line does not come near, then the triangles, edges and vertices
// inside; each test records its element when it lies nearer than the best.
// The pick entry fills the line, the tolerance, the mode and the flags; the
// rotation, when on, turns every point the tests receive (never the line).
// A plain record used by one thread.
struct CPickQuery
{
    static constexpr std::uint32_t kModeAll = 0;
    static constexpr std::uint32_t kModeChosenEdges = 1;
    static constexpr std::uint32_t kModeFacesOnly = 2;
    static constexpr double kNoBest = -1;

    // Whether the line passes through the box or within the tolerance of it.
    bool TestBox(const FloatBox& box) const;
    void TestTriangle(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2);
    // The squared distance from the origin to where the line meets the
    // triangle, or -1 when it does not (a zero normal, or a triangle seen
    // edge-on, included).
    double IntersectTriangle(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2,
                             Cxyz<float>& nearestVertex, Cxyz<float>& facePoint) const;
    void TestVertex(const Cxyz<float>& p);
    // Records the segment's nearer end, and the point of the segment nearest
    // to the line when that lies within it.
    void TestSegment(const Cxyz<float>& a, const Cxyz<float>& b);
    // Angles about X, Y and Z (radians, fixed axes); (0, 0, 0) is no rotation.
    void SetRotation(float x, float y, float z);

    std::uint32_t mode = kModeAll;
    Cxyz<double> direction;  // unit
    Cxyz<double> axisU;      // unit, across the line
    Cxyz<double> axisV;      // unit, across the line and axisU
    Cxyz<double> origin;
    double radiusSquared = 0;  // of the tolerance of TestBox, mm^2
    double best = kNoBest;     // measure of the recorded element, -1 for none
    Cxyz<float> bestPoint;
    bool faceHit = false;
    Cxyz<float> facePoint;
    Cxyz<float> faceVertices[3];
    bool edgeHit = false;
    Cxyz<float> edgePoint;
    Cxyz<float> rotationAngles;
    Quaternion rotation{0, 0, 0, 1};
    bool noRotation = true;
    bool skipFaces = false;

private:
    Cxyz<float> Rotated(const Cxyz<float>& p) const;
    double DistanceSquaredToLine(const Cxyz<double>& p) const;
    // Sets best when none is recorded or the measure is smaller.
    bool Improves(double measure) const { return best == kNoBest || measure < best; }
};

// The parameter at which the line through point along direction meets the
// plane n.X + c = 0; false when it runs parallel to it.
bool LinePlaneParameter(const Cxyz<double>& direction, const Cxyz<double>& point,
                        const Cxyz<double>& n, double c, double& t);
// The side of the 2-D origin against the edge a-b, decided on the edge taken
// from its lower to its upper end, so that two triangles sharing an edge
// decide a line through it the same way and exactly one claims it.
bool EdgeSideOfOrigin(const Cxy<double>& a, const Cxy<double>& b);
// The third coordinate where the plane through the points meets the axis of
// the third coordinate; infinite when the plane contains that axis's
// direction.
float TrianglePlaneDepth(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2);
