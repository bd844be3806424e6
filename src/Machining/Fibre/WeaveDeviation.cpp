/*
 * Measures how far the contours of two weaves lie apart, in squared distances with -1 for none
 * until Deviation takes the roots. One search takes the other weave's interval ends and looks for
 * the nearest boundary in this weave; the second takes gaps of this weave that the other one
 * covers. Both rest on NearestBoundaryDistance, which walks outward from a starting fibre in each
 * family. Fibres are paired by index, so the two weaves need matching layouts.
 */
#include <algorithm>
#include <cmath>

#include "Core/FloatCompare.h"
#include "Machining/Fibre/Weave.h"

namespace {
// The larger of two squared distances, -1 standing for none.
double Larger(double a, double b)
{
    return std::max(a, b);
}

// A plain minimum would take -1 for the shortest distance, so it is tested first: -1 and 4 give 4,
// and only two unknowns give -1.
double SmallerKnown(double a, double b)
{
    if (a == -1)
        return b;
    if (b == -1)
        return a;
    return std::min(a, b);
}
}  // namespace

float CWeave::Deviation(const CWeave& other, float allowance) const
{
    const double a = Larger(MaxEndDeviation(other.yFibres, other.xFibres, 1),
                            MaxEndDeviation(other.xFibres, other.yFibres, 0));
    const double g = Larger(MaxGapDeviation(*this, other, 1), MaxGapDeviation(*this, other, 0));
    // The allowance counts even when no gap differs: squared end distance 0.04, no gaps and
    // allowance 0.1 give max(0.2, 0.1) = 0.2.
    const double ends = a == -1 ? 0 : std::sqrt(a);
    const double gaps = g == -1 ? allowance : std::sqrt(g) + allowance;
    return static_cast<float>(std::max(ends, gaps));
}

double CWeave::MaxEndDeviation(const CFibreSet& s, const CFibreSet& t, std::int32_t mode) const
{
    double best = -1;
    for (std::int32_t i = 0; i < s.count; ++i) {
        const FibreIntervalList& fibre = s.Fibre(i);
        for (const SFibreInterval& iv : fibre) {
            for (const float v : {iv.low, iv.high}) {
                // An end at the limit of the cross range is where the fibre stops, not where the
                // contour crosses it, so it is not measured.
                if ((v == iv.low && EqualFloats(v, s.crossLo)) ||
                    (v == iv.high && EqualFloats(v, s.crossHi)))
                    continue;
                const double d =
                    NearestBoundaryDistance({fibre.position, v}, i, t.NearestFibre(v), mode, true);
                best = Larger(best, d);
            }
        }
    }
    return best;
}

// Mode 1 makes the Y fibres the family of index i and the X fibres that of j; any other mode swaps
// them. The search visits rings i - k, i + k, j - k, j + k and ends at the first ring that brings
// no improvement.
double CWeave::NearestBoundaryDistance(const Cxy<float>& point, std::int32_t i, std::int32_t j,
                                       std::int32_t mode, bool inGaps) const
{
    const CFibreSet& same = mode == 1 ? yFibres : xFibres;
    const CFibreSet& cross = mode == 1 ? xFibres : yFibres;
    const SFibreExtent sameExtent = same.Extent();
    const SFibreExtent crossExtent = cross.Extent();
    double best = -1;
    const std::int32_t limit = std::max(same.count, cross.count) - 1;
    const auto visit = [&](const CFibreSet& set, const SFibreExtent& extent, std::int32_t f,
                           float across, float along) {
        if (f < 0 || f >= set.count)
            return false;
        const FibreIntervalList& fibre = set.Fibre(f);
        const double d = static_cast<double>(fibre.position) - across;
        double sum = d * d;
        // The offset across to the fibre alone is a lower bound: a fibre 1.0 away cannot beat a
        // best of 0.64.
        if (best != -1 && !(sum < best))
            return false;
        const double before = best;
        fibre.AddNearestGapDistance(sum, extent, best, along, inGaps);
        return best != before;
    };
    for (std::int32_t k = 0; k == 0 || k + 1 < limit; ++k) {
        bool improved = false;
        for (const std::int32_t f : {i - k, i + k}) {
            improved |= visit(same, sameExtent, f, point.x, point.y);
            if (k == 0)
                break;
        }
        for (const std::int32_t f : {j - k, j + k}) {
            improved |= visit(cross, crossExtent, f, point.y, point.x);
            if (k == 0)
                break;
        }
        // A point on a boundary of this weave finds nothing in the first
        // ring and measures nothing.
        if (!improved)
            break;
        if (k + 1 >= limit)
            break;
    }
    return best;
}

double CWeave::MaxGapDeviation(const CWeave& a, const CWeave& b, std::int32_t mode)
{
    const CFibreSet& as = mode == 1 ? a.yFibres : a.xFibres;
    const CFibreSet& bs = mode == 1 ? b.yFibres : b.xFibres;
    const CFibreSet& crossing = mode == 1 ? b.xFibres : b.yFibres;
    double best = -1;
    const std::int32_t n = std::min(as.count, bs.count);
    for (std::int32_t i = 0; i < n; ++i) {
        const FibreIntervalList& fibre = as.Fibre(i);
        const float t = fibre.position;
        // n intervals leave n + 1 gaps: 2..4 and 6..9 on a range 0..10 give 0..2, 4..6 and 9..10.
        for (std::size_t k = 0; k <= fibre.size(); ++k) {
            const float from = k == 0 ? bs.crossLo : fibre[k - 1].high;
            const float to = k == fibre.size() ? bs.crossHi : fibre[k].low;
            if (EqualFloats(from, to))
                continue;
            const std::int32_t e = crossing.NearestFibre((from + to) / 2);
            // NearestFibre answers 0 for a set without fibres, which this test catches.
            if (e < 0 || e >= crossing.count)
                continue;
            const float f = crossing.Position(e);
            const FibreIntervalList& other = bs.Fibre(i);
            const bool inside =
                std::any_of(other.begin(), other.end(),
                            [f](const SFibreInterval& iv) { return iv.low <= f && f <= iv.high; });
            if (!inside)
                continue;
            const double l = a.NearestBoundaryDistance({t, f}, i, e, mode, true);
            // The point is uncovered in a but covered in b, so a is searched with inGaps set and b
            // without; the nearer boundary counts.
            const double o = b.NearestBoundaryDistance({t, f}, i, e, mode, false);
            best = Larger(best, SmallerKnown(l, o));
        }
    }
    return best;
}
