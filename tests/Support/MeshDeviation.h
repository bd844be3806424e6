#pragma once
#include <algorithm>
#include <cmath>

#include "Core/Cxyz.h"
#include "Tessellation/Triangulator/PSMesh.h"

// Distance from p to the triangle a, b, c in 3-D, worked out here rather
// than taken from the triangulator's own geometry: the closest point is
// inside the triangle or on one of its sides.
inline double PointTriangleDistance(const Cxyz<double>& p, const Cxyz<double>& a,
                                    const Cxyz<double>& b, const Cxyz<double>& c)
{
    const auto dot = [](const Cxyz<double>& x, const Cxyz<double>& y) {
        return x.x * y.x + x.y * y.y + x.z * y.z;
    };
    const auto segment = [&](const Cxyz<double>& s, const Cxyz<double>& e) {
        const Cxyz<double> d = e - s;
        const double length2 = dot(d, d);
        const double t = length2 > 0 ? std::clamp(dot(p - s, d) / length2, 0.0, 1.0) : 0.0;
        const Cxyz<double> q = s + d * t - p;
        return std::sqrt(dot(q, q));
    };
    const Cxyz<double> e0 = b - a, e1 = c - a, w = p - a;
    // p - a = s e0 + t e1 + h n, solved by the normal equations.
    const double d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1);
    const double det = d00 * d11 - d01 * d01;
    if (det > 0) {
        const double w0 = dot(w, e0), w1 = dot(w, e1);
        const double s = (d11 * w0 - d01 * w1) / det;
        const double t = (d00 * w1 - d01 * w0) / det;
        if (s >= 0 && t >= 0 && s + t <= 1) {
            const Cxyz<double> q = a + e0 * s + e1 * t - p;
            return std::sqrt(dot(q, q));
        }
    }
    return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

// Calls sample(corners, a, b) at points spread over each triangle, a and b
// the weights of its second and third corner (the corners are the vertices,
// (u, v) and point). Only the triangles marked inside when insideOnly is set.
template <class Sample> void ForEachFacetSample(const PSMesh& mesh, bool insideOnly, Sample sample)
{
    constexpr int kSteps = 4;
    for (const PSTriangle& t : mesh.Triangles) {
        if (insideOnly && t.Inside != kInsideTrimmed)
            continue;
        const PSVertex* corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = &mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j)
                sample(corners, static_cast<double>(i) / kSteps, static_cast<double>(j) / kSteps);
    }
}

inline Cxyz<double> PointOf(const PSVertex& v)
{
    return {v.X, v.Y, v.Z};
}

// The largest distance of the exact surface from the facets it is meshed
// by: position(u, v) at points spread over each triangle's (u, v), against
// that triangle.
template <class Position>
double SampledMeshDeviation(const PSMesh& mesh, Position position, bool insideOnly)
{
    double worst = 0;
    ForEachFacetSample(mesh, insideOnly, [&](const PSVertex* const(&v)[3], double a, double b) {
        const double c = 1 - a - b;
        const double u = c * v[0]->U + a * v[1]->U + b * v[2]->U;
        const double w = c * v[0]->V + a * v[1]->V + b * v[2]->V;
        worst = std::max(worst, PointTriangleDistance(position(u, w), PointOf(*v[0]),
                                                      PointOf(*v[1]), PointOf(*v[2])));
    });
    return worst;
}

// The largest distance from the facets to the exact surface: distance(p)
// of points spread over each triangle, for surfaces whose distance has a
// closed form.
template <class Distance>
double SampledFacetDeviation(const PSMesh& mesh, Distance distance, bool insideOnly)
{
    double worst = 0;
    ForEachFacetSample(mesh, insideOnly, [&](const PSVertex* const(&v)[3], double a, double b) {
        worst = std::max(worst, distance(PointOf(*v[0]) * (1 - a - b) + PointOf(*v[1]) * a +
                                         PointOf(*v[2]) * b));
    });
    return worst;
}
