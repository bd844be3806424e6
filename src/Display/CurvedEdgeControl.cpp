/*
 * Finds where along an edge the tangent planes at its two ends meet, and how far in z that point
 * lies off the chord.
 */
#include "Display/CurvedEdgeControl.h"

#include <algorithm>
#include <cmath>

std::pair<double, double> CurvedEdgeControl(double limit, const Cxyz<float>& a,
                                            const Cxyz<float>& normalA, const Cxyz<float>& b,
                                            const Cxyz<float>& normalB)
{
    const Cxyz<double> e{double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const Cxyz<double> na{normalA.x, normalA.y, normalA.z};
    const Cxyz<double> nb{normalB.x, normalB.y, normalB.z};
    const double u = Dot(e, nb);
    const double w = Dot(e, na);
    const double q = na.z * u - nb.z * w;
    // Solves c1 == c2 for v; when q is 0 the ratio is not finite, fails the test below and leaves
    // v at 0.5.
    const double ratio = na.z * u / q;
    double v = 0.5;
    if (ratio > 0 && ratio < 1) {
        v = std::clamp(ratio, double(0.07f), double(0.93f));
        if (std::abs(v - 0.5) < double(0.021f))
            v = 0.5;
    }
    const double c1 = -v * w / na.z;
    const double c2 = (1 - v) * u / nb.z;
    double c = c1 != c2 ? (c1 + c2) / 2 : c1;
    const double plan = e.x * e.x + e.y * e.y;
    if (plan >= 2.220446049250313e-15) {
        const double k = std::sqrt(plan / (e.z * e.z + plan));
        // On a level edge k is 1, so with limit 0.01 an offset of 0.05 becomes 0.02.
        if (limit < std::abs(k * c / 2))
            c = std::copysign(2 * limit / k, c);
    }
    // Catches a normal with z of 0.
    if (!std::isfinite(c))
        c = 0;
    const double straight = a.z == b.z ? double(a.z) : (1 - v) * a.z + v * b.z;
    return {v, straight + c};
}
