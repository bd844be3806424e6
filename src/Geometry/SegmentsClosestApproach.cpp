/*
 * Finds the parameters at which two 3D lines come closest, dealing with zero-length inputs first
 * so that no later division meets a zero squared length, then choosing between the normal
 * equations and a projection for parallel lines.
 */
#include "Geometry/SegmentsClosestApproach.h"

#include <algorithm>
#include <cmath>

SClosestApproach SegmentsClosestApproach(const Cxyz<double>& a0, const Cxyz<double>& a1,
                                         const Cxyz<double>& b0, const Cxyz<double>& b1)
{
    const Cxyz<double> d1 = a1 - a0;
    const Cxyz<double> d2 = b1 - b0;
    const double a = LengthSquared(d1);
    const double c = LengthSquared(d2);
    if (a == 0 && c == 0)
        return {0.5, 0.5};
    if (c == 0)
        return {Dot(d1, b0 - a0) / a, 0.5};
    if (a == 0)
        return {0.5, Dot(d2, a0 - b0) / c};

    // Minimise |a0 + s d1 - b0 - t d2|^2 through the normal equations.
    const Cxyz<double> w0 = a0 - b0;
    const double k = Dot(d1, d2);
    const double det = a * c - k * k;
    const double cosine = k / (std::sqrt(a) * std::sqrt(c));
    if (std::abs(cosine) != 1 && det != 0) {
        const double p = Dot(d1, w0);
        const double q = Dot(d2, w0);
        return {(k * q - p * c) / det, (a * q - k * p) / det};
    }

    const double u0 = Dot(d1, b0 - a0) / a;
    const double u1 = Dot(d1, b1 - a0) / a;
    const double low = std::min(u0, u1);
    const double high = std::max(u0, u1);
    double s;
    if (high < 0)
        s = high;
    else if (low > 1)
        s = low;
    else {
        // With projected ends at 0.4 and 1.6 the range is cut to 0.4 to 1 and s becomes 0.7; t
        // then comes from projecting that point onto the second line.
        const double from = std::max(low, 0.0);
        const double to = std::min(high, 1.0);
        s = from == to ? from : (from + to) / 2;
    }
    return {s, Dot(d2, a0 + d1 * s - b0) / c};
}
