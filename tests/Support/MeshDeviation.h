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

// The largest distance of the exact surface from the facets it is meshed
// by: position(u, v) at points spread over each triangle's (u, v) (corners
// excluded), against that triangle. Only the triangles marked inside when
// insideOnly is set.
template <class Position>
double SampledMeshDeviation(const PSMesh& mesh, Position position, bool insideOnly)
{
    constexpr int kSteps = 4;
    double worst = 0;
    for (const PSTriangle& t : mesh.Triangles) {
        if (insideOnly && t.Inside != kInsideTrimmed)
            continue;
        const PSVertex* v[3];
        Cxyz<double> p[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = &mesh.Vertices[static_cast<std::size_t>(t.Vertices[k])];
            p[k] = {v[k]->X, v[k]->Y, v[k]->Z};
        }
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j) {
                const double a = static_cast<double>(i) / kSteps;
                const double b = static_cast<double>(j) / kSteps;
                if (a == 1 || b == 1 || a + b == 0)
                    continue;
                const double c = 1 - a - b;
                const double u = c * v[0]->U + a * v[1]->U + b * v[2]->U;
                const double w = c * v[0]->V + a * v[1]->V + b * v[2]->V;
                worst = std::max(worst, PointTriangleDistance(position(u, w), p[0], p[1], p[2]));
            }
    }
    return worst;
}
