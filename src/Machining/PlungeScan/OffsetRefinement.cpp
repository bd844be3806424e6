#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <iterator>

#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/ReferenceCandidates.h"
#include "Machining/PlungeScan/ScanPieces.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
// The crossing test's chord limit is 1.2 offsets, as a single-precision factor.
constexpr double kCrossingChordFactor = 1.2f;
// Where no crossing is estimated the gap is bisected.
constexpr double kMiddle = 0.5;
// The values are single precision: a chord is judged clear of the offset
// only beyond this.
constexpr double kValueSlack = 1e-5;  // mm

Cxyz<double> Tip(const BetweenScanPoint& p)
{
    return {p.x, p.y, p.z};
}

// The same contact but for the inside flag, which the decoders ignore.
bool SameContact(const SCutterContact& a, const SCutterContact& b)
{
    return std::bit_cast<std::uint32_t>(a.direction) == std::bit_cast<std::uint32_t>(b.direction) &&
           ((a.code ^ b.code) & ~kScanInsideFlag) == 0;
}

bool Finite(const BetweenScanPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The 3D distance within r less the offset; NaN where the position is not
// a finite point, so that it counts as outside.
double OffsetValue(const Cxyz<double>& p, double r, ToolBoxSet& reference,
                   const PlungeScanSettings& settings)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return std::nan("");
    return NearestSegmentDistance3D(p, r, reference, settings.heightScale) - settings.offset;
}

// Whether a chord whose ends lie vp and vn beyond the offset keeps clear
// of it all along: a point of the chord lies within the chord's length of
// both ends, so it is at least (vp + vn - length) / 2 beyond the offset.
bool StaysOutside(double vp, double vn, double chordSquared)
{
    return vp + vn - kValueSlack > std::sqrt(chordSquared);
}

// The same within: ends -vp and -vn inside the offset keep every point of
// the chord at least (-vp - vn - length) / 2 inside it, so the capsules of
// the reference hold the whole chord.
bool StaysInside(double vp, double vn, double chordSquared)
{
    return -vp - vn - kValueSlack > std::sqrt(chordSquared);
}

// The same from the two balls about the ends that the reference keeps out
// of: most gaps beside a contour are far shorter than their ends' values
// are large, and their chords keep deeper inside the balls' union than the
// chord's length alone allows.
bool ClearOfOffset(double vp, double vn, double chordSquared, double offset)
{
    return ChordClearance(vp + offset - kValueSlack, vn + offset - kValueSlack,
                          std::sqrt(chordSquared)) > offset + kValueSlack;
}

// The squared chord as the values measure distance, heights scaled.
double MeasuredChordSquared(const Cxyz<double>& a, const Cxyz<double>& b, double heightScale)
{
    const double dz = heightScale == 1 ? a.z - b.z : (a.z - b.z) * heightScale;
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

void BetweenScanPieces::RefineOffsetGaps(ScanWallEvents& events, bool alongY, double fixed,
                                         PlungeScanClassConstStep& engine,
                                         const PlungeScanSettings& settings, ToolBoxSet& reference)
{
    RequireMinHorizontalStep(settings);
    if (size() < 2)
        return;
    const double step = settings.minHorizontalStep;
    const bool offsetMode = settings.offset != -1;
    const double tol = settings.fibreOffsetEndpointTolerance;
    ScanPointPool& pool = engine.Pool();
    auto p = EffectiveFirst();
    const auto last = EffectiveLast();
    // Two points both standing in for the other end leave no gap to walk.
    // Each stands at most one point in from its end: their places follow
    // without a walk along the piece.
    const std::size_t firstAt = p == begin() ? 0 : 1;
    const std::size_t lastAt = last == std::prev(end()) ? size() - 1 : size() - 2;
    if (firstAt > lastAt)
        return;
    std::int64_t budget =
        ScanSampleBudget(ScanCoordinate(*last, alongY) - ScanCoordinate(*p, alongY), size(), step);
    std::int32_t c = 0;
    // The far point of one gap is the near point of the next: its normal is
    // kept for it. Nodes stay where they are for the whole walk.
    // A gap that is bisected queries inside its own box from then on.
    CReferenceCandidates candidates;
    const BetweenScanPoint* decoded = nullptr;
    Cxyz<float> decodedNormal{};
    auto normalOf = [&](const BetweenScanPoint& q) {
        if (&q != decoded) {
            decodedNormal = engine.ContactNormal(q.contact);
            decoded = &q;
        }
        return decodedNormal;
    };
    while (p != last) {
        const auto n = std::next(p);
        PrefetchNode(std::next(n), end());
        const double sp = ScanCoordinate(*p, alongY), sn = ScanCoordinate(*n, alongY);
        const double ds = sn - sp, dz = p->z - n->z;
        const double vp = p->value, vn = n->value;
        const bool pIn = IsInside(*p), nIn = IsInside(*n);
        const bool differ = pIn != nIn;
        const Cxyz<double> a = Tip(*p), b = Tip(*n);
        const double dx = a.x - b.x, dy = a.y - b.y;
        const double chord = dx * dx + dy * dy + dz * dz;
        const bool finite = Finite(*p) && Finite(*n);
        // Decoding two contact normals costs more than every other test of
        // the gap: asked only where no other flag has decided already.
        auto normalFlag = [&] {
            if (!offsetMode || settings.chordChangeSquared == -1)
                return false;
            // One contact decodes to one normal: no change to decode.
            if (SameContact(p->contact, n->contact))
                return 0 > settings.chordChangeSquared;
            const Cxyz<float> np = normalOf(*p);
            return SquaredNormalChange(np, normalOf(*n)) > settings.chordChangeSquared;
        };
        const bool stepFlag = offsetMode && (differ || ds > settings.offset) &&
                              std::fabs(dz) > settings.maxVerticalStep;
        // Both measures stopped at the search radius over a gap longer than
        // the segment radius: the surface between may reach the contour
        // where the chord does not, so the gap is bisected. Gaps between
        // neighbouring fibres are never this long.
        const double capped = settings.searchRadius - settings.offset - tol;
        const bool blindFlag =
            offsetMode && ds > settings.segmentRadius && vp >= capped && vn >= capped;

        // Across a change of side, ends farther from the offset than the
        // tolerance, or a chord too long, decide the crossing test before
        // the intervals are known.
        const double crossingLimit = kCrossingChordFactor * settings.offset;
        const bool endOverrun = (pIn && vp >= 0) || (nIn && vn >= 0);
        const bool crossingDecided =
            differ && !endOverrun &&
            (tol < std::min(std::fabs(vp), std::fabs(vn)) || chord > crossingLimit * crossingLimit);
        // The second bisection in a row takes the middle: when it is due
        // whatever the intervals say, nothing reads them.
        const bool middleDue = ds >= step && budget > 0 && c >= 1 && (stepFlag || crossingDecided);

        IntervalList inside;
        // A blind gap is bisected whatever its chord meets: no query.
        if (offsetMode && finite && !blindFlag && !middleDue) {
            const double vmax = std::max(vp, vn);
            // The values are distances with heights scaled: a bound from
            // the ends must take the chord as long as they measure it, and
            // heights scaled up make it longer than in the model.
            const double measured = MeasuredChordSquared(a, b, settings.heightScale);
            const double reach = std::max(chord, measured);
            if (vp >= 0 && vn >= 0 && reach <= vmax * vmax) {
                // Both ends farther than the chord: the segment stays outside.
            } else if (vp >= 0 && vn >= 0 &&
                       (StaysOutside(vp, vn, reach) ||
                        ClearOfOffset(vp, vn, measured, settings.offset))) {
                // No point of the chord is nearer than the offset: the query
                // would find nothing.
            } else if (vp <= 0 && vn <= 0 &&
                       (reach <= vmax * vmax || StaysInside(vp, vn, measured))) {
                // Wholly inside: the query would give the whole chord.
                inside.push_back({0, 1});
            } else {
                MeasureRadSegs3D m(a, b, settings.offset, settings.heightScale, &inside);
                candidates.MeasureCapsule(reference, m);
            }
        }
        IntervalList crossings;
        if ((!offsetMode || settings.useCrossings) && finite) {
            IntervalList outlines;
            if (dx != 0 || dy != 0)
                MeasureRadialSegments2D(outlines, {a.x, a.y}, {b.x, b.y}, 0, 0, reference);
            crossings = ComplementIntervals(outlines);
            if (!offsetMode)
                inside = crossings;
        }

        bool crossingFlag = false;
        if (differ) {
            if (crossingDecided) {
                crossingFlag = true;
            } else if (endOverrun) {
                crossingFlag = false;
            } else if (offsetMode) {
                double kc;
                if (!pIn)
                    kc = inside.empty() ? 1 : inside.front().low;
                else
                    kc = inside.empty() ? 0 : inside.back().high;
                const double w = std::fabs(vn) <= std::fabs(vp) ? (1 - kc) * (1 - kc) : kc * kc;
                crossingFlag = tol * tol < w * chord;
            }
        }

        double k = kMiddle;
        bool j = false;
        if (!pIn && !nIn) {
            double widest = -1;
            for (const SInterval& i : inside) {
                if (i.low <= 0 || i.high >= 1)
                    continue;
                if (i.high - i.low > widest) {
                    widest = i.high - i.low;
                    k = (i.low + i.high) / 2;
                    j = true;
                }
            }
            if (!j && offsetMode && settings.useCrossings) {
                double nearest = -1;
                auto offer = [&](double t) {
                    if (nearest < 0 || std::fabs(t - kMiddle) < nearest) {
                        nearest = std::fabs(t - kMiddle);
                        k = t;
                        j = true;
                    }
                };
                for (const SInterval& g : crossings) {
                    if (g.low != 0)
                        offer(g.low);
                    if (g.high != 1)
                        offer(g.high);
                }
            }
        } else if (pIn && nIn) {
            double widest = -1;
            for (std::size_t i = 1; i < inside.size(); ++i) {
                const double w = inside[i].low - inside[i - 1].high;
                if (w > widest) {
                    widest = w;
                    k = w > 0 ? (inside[i - 1].high + inside[i].low) / 2 : inside[i - 1].high;
                    j = true;
                }
            }
        } else if (pIn) {
            k = inside.empty() ? kMiddle : inside.front().high;
        } else {
            k = inside.empty() ? kMiddle : inside.back().low;
        }

        if (ds < step) {
            if (crossingFlag || stepFlag || j)
                events.push_back({n, inside});
            --c;
            p = n;
        } else if (budget > 0 && (crossingFlag || stepFlag || j || blindFlag || normalFlag())) {
            --budget;
            if (c < 1) {
                c = 2;
            } else {
                c = 0;
                k = kMiddle;
            }
            const double u = PlaceScanSample(sp, sn, k, step);
            InsertPoint(
                n, engine.ScanPoint(ScanLinePoint(alongY, fixed, u), settings, &reference, false),
                pool);
        } else {
            --c;
            p = n;
        }
    }
}

bool BetweenScanPieces::RefineClosestApproach(bool startInside, bool endInside, bool alongY,
                                              double fixed, PlungeScanClassConstStep& engine,
                                              const PlungeScanSettings& settings,
                                              ToolBoxSet& reference)
{
    RequireMinHorizontalStep(settings);
    if (empty())
        return startInside && endInside;
    if (IsInside(front()) == startInside && IsInside(back()) == endInside)
        return true;
    if (settings.offset == -1 || IsInside(front()) || IsInside(back()))
        return true;
    const double step = settings.minHorizontalStep;
    const double r = settings.segmentRadius;
    ScanPointPool& pool = engine.Pool();
    bool reached = false;
    for (auto p = begin(), n = std::next(p); n != end(); p = n, n = std::next(p)) {
        const double sp = ScanCoordinate(*p, alongY), sn = ScanCoordinate(*n, alongY);
        if (!(sn - sp >= step) || IsInside(*p) || IsInside(*n) || !Finite(*p) || !Finite(*n))
            continue;
        double k =
            LineToSegmentsDistance3D(Tip(*p), Tip(*n), r, reference, settings.heightScale).lam;
        if (!(k > 0 && k < 1))
            k = LineToSegmentsDistance2D(Tip(*p), Tip(*n), r, reference).lam;
        if (!(k > 0 && k < 1))
            continue;
        const double u = PlaceScanSample(sp, sn, k, step);
        BetweenScanPoint sample = engine.DropPoint(ScanLinePoint(alongY, fixed, u));
        const double value = OffsetValue(Tip(sample), r, reference, settings);
        sample.value = static_cast<float>(value);
        SetInside(sample, value < 0);
        reached = reached || value < 0;
        InsertPoint(n, sample, pool);
    }
    return reached || (startInside && endInside);
}

void BetweenScanPieces::CutAtNearestPoint(bool startInside, bool endInside, ScanWallEvents& events,
                                          bool alongY, const PlungeScanSettings& settings,
                                          ToolBoxSet& reference)
{
    if (empty())
        return;
    const double r = settings.segmentRadius;
    const double tol = settings.fibreOffsetEndpointTolerance;
    const double remeasure = settings.searchRadius - settings.offset - tol;
    for (BetweenScanPoint& p : *this)
        if (p.value > remeasure)
            p.value = static_cast<float>(OffsetValue(Tip(p), r, reference, settings));

    auto q = end();
    const auto lastPoint = std::prev(end());
    for (auto it = begin(); it != end(); ++it) {
        if (it == begin() && !startInside)
            continue;
        if (it == lastPoint && it != begin() && !endInside)
            continue;
        if (q == end() || it->value < q->value)
            q = it;
    }

    auto nearestGap = end();
    double nearest = 0, tNearest = 0;
    for (auto p = begin(), n = std::next(p); n != end(); p = n, n = std::next(p)) {
        if (!Finite(*p) || !Finite(*n))
            continue;
        const SDistanceLam d =
            LineToSegmentsDistance3D(Tip(*p), Tip(*n), r, reference, settings.heightScale);
        if (!(d.lam > 0 && d.lam < 1))
            continue;
        if (nearestGap == end() || d.dist < nearest) {
            nearestGap = n;
            nearest = d.dist;
            tNearest = d.lam;
        }
    }

    if (nearestGap != end() && q != end()) {
        const double ds =
            ScanCoordinate(*nearestGap, alongY) - ScanCoordinate(*std::prev(nearestGap), alongY);
        if (ds < settings.minHorizontalStep && q->value >= nearest - settings.offset + tol) {
            IntervalList at;
            at.push_back({tNearest, tNearest});
            events.push_back({nearestGap, at});
            return;
        }
    }
    if (q == end())
        return;
    SetInside(*q, true);
    if (q == begin()) {
        start.kind = ScanEndCut;
        start.partner = nullptr;
    }
    if (q == lastPoint) {
        finish.kind = ScanEndCut;
        finish.partner = nullptr;
    }
}
