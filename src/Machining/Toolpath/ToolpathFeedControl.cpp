#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/MathConstants.h"
#include "Geometry/ArcSpan2D.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Machining/Toolpath/VariableFeed.h"

namespace {
using FragSeg = CToolpathBuffer::FragSeg;

// Heights that change less than this per unit of distance count as flat.
constexpr double kFlatSlope = 0.001;
// Arcs whose XY chord squared is no more than this get no factor of their own.
constexpr double kShortChordSquared = 1e-6;  // mm^2
// Corner points nearer than this are moved out to the cutter radius.
constexpr double kNearCornerDistance = 0.001;  // mm
constexpr double kShortSegment = 1e-6;         // mm

double SlopeOver(double dz, const Cxyz<double>& d)
{
    const double length = Length(d);
    return std::abs(dz) / (length == 0 ? 1.0 : length);
}

double Clamped(double factor, double lo, double hi)
{
    return factor < 0 ? factor : std::clamp(factor, lo, hi);
}

ArcSpan2D FlatSpan(const FragSeg& segment)
{
    const double radius =
        std::hypot(segment.start.x - segment.centre.x, segment.start.y - segment.centre.y);
    return {segment.centre.x, segment.centre.y, radius,        segment.start.x,
            segment.start.y,  segment.end.x,    segment.end.y, segment.clockwise};
}

// The point a cutter radius along an arc from its start, when the arc is
// longer than that; else the start.
Cxyz<double> PointAlongArc(const FragSeg& segment, double distance)
{
    const ArcSpan2D span = FlatSpan(segment);
    const double rise = segment.end.z - segment.start.z;
    const double length = std::hypot(rise, span.SweepAngle() * span.radius);
    if (length <= distance)
        return segment.start;
    const double t = distance / length;
    const Cxy<double> p = span.PointAtParameter(t);
    return {p.x, p.y, rise == 0 ? segment.start.z : segment.start.z + rise * t};
}

// A point nearer the corner than the judging distance gives no usable
// direction: it is moved out along its own direction to the cutter radius.
void MoveOutFromCorner(Cxyz<double>& p, const Cxyz<double>& corner, double radius)
{
    const double distance = Length(p - corner);
    if (distance > 0 && distance < kNearCornerDistance)
        p = corner + (p - corner) * (radius / distance);
}

double SegmentLength(const FragSeg& segment)
{
    if (segment.isLine || segment.radius <= 0)
        return Length(segment.end - segment.start);
    const Cxyz<double> a = segment.start - segment.centre;
    const Cxyz<double> b = segment.end - segment.centre;
    const double la = Length(a), lb = Length(b);
    if (la == 0 || lb == 0)
        return 0;
    const double cosine = std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0);
    return segment.radius * std::acos(cosine);
}

Cxyz<double> Interpolated(const Cxyz<double>& a, const Cxyz<double>& b, double t)
{
    return a + (b - a) * t;
}
}  // namespace

void CToolpathBuffer::ApplyPathShapeFactors(const FeedControlSettings& settings)
{
    if (settings.linkDirectionStyle != 0)
        return;
    const std::int32_t kind = settings.planType;
    const double radius = settings.cutterRadius;
    const double lo = settings.minimumPercent / 100;
    const double hi = settings.maximumPercent / 100;
    const bool toggle = settings.reverseDirection;
    TList<ListedSegment> listed;
    CollectSegments(listed);
    std::vector<FragSeg*> segments;
    segments.reserve(listed.size());
    for (const ListedSegment& entry : listed)
        segments.push_back(&*entry.second);

    for (FragSeg* segment : segments) {
        if (!segment->isCutting || !segment->isHorizontalArc)
            continue;
        if (SlopeOver(segment->start.z - segment->centre.z, segment->start - segment->centre) >=
                kFlatSlope ||
            SlopeOver(segment->end.z - segment->centre.z, segment->end - segment->centre) >=
                kFlatSlope)
            continue;
        const double dx = segment->end.x - segment->start.x;
        const double dy = segment->end.y - segment->start.y;
        double factor = kDegenerateFeedFactor;
        if (dx * dx + dy * dy > kShortChordSquared) {
            const bool inside = toggle ? segment->clockwise : !segment->clockwise;
            factor = Clamped(
                ComputeVariableFeedFactor(kind, radius, segment->radius, inside, settings.scale),
                lo, hi);
        }
        if (segment->isFullWidth)
            factor = std::min(factor, segment->feedFactor);
        segment->feedFactor = factor;
    }

    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        FragSeg& p = *segments[i];
        const FragSeg& l = *segments[i + 1];
        if (!p.isCutting || !l.isCutting)
            continue;
        Cxyz<double> a = p.isLine ? p.start : PointAlongArc(p, radius);
        const Cxyz<double> c = l.start;
        Cxyz<double> b = l.isLine ? l.end : PointAlongArc(l, radius);
        MoveOutFromCorner(a, c, radius);
        MoveOutFromCorner(b, c, radius);
        if (SlopeOver(b.z - c.z, b - c) >= kFlatSlope || SlopeOver(b.z - a.z, b - a) >= kFlatSlope)
            continue;
        double factor =
            Clamped(LinearFeedFactor(kind, radius, a, c, b, toggle, settings.scale), lo, hi);
        if (!p.isLine || p.isFullWidth)
            factor = std::min(factor, p.feedFactor);
        p.feedFactor = factor;
    }

    // The last cutting line before a move of another kind has no corner
    // ahead of it: it keeps the pace of the move before.
    for (std::size_t i = 1; i < segments.size(); ++i) {
        FragSeg& segment = *segments[i];
        const bool nextCutting = i + 1 < segments.size() && segments[i + 1]->isCutting;
        if (segment.isCutting && segment.isLine && segments[i - 1]->isCutting && !nextCutting)
            segment.feedFactor = segments[i - 1]->feedFactor;
    }

    double running = hi;
    for (FragSeg* segment : segments) {
        if (segment->feedFactor < 0)
            segment->feedFactor = running;
        running = segment->feedFactor;
    }
}

void CToolpathBuffer::ApplyLookahead()
{
    const double reach = cutter.radius;
    TList<ListedSegment> listedList;
    CollectSegments(listedList);
    std::vector<ListedSegment> listed(listedList.begin(), listedList.end());

    // The last cutter radius of a long line keeps the line's factor; the
    // rest becomes a piece of its own ahead of it, which the deceleration
    // below may slow without touching the end.
    for (const ListedSegment& entry : listed) {
        FragSeg& line = *entry.second;
        if (!line.isCutting || !line.isLine || line.isFullWidth)
            continue;
        const double h = Length(line.end - line.start);
        if (h <= reach)
            continue;
        const double u = 1 - reach / h;
        const Cxyz<double> p = Interpolated(line.start, line.end, u);
        const bool reversed = frags[entry.first].reversed;
        // The axes belong to grid positions: forwards the lower one is the
        // start, on a reversed frag the end.
        const Cxyz<double> startAxis = reversed ? line.endAxis : line.startAxis;
        const Cxyz<double> endAxis = reversed ? line.startAxis : line.endAxis;
        Cxyz<double> axisAtP = Interpolated(startAxis, endAxis, u);
        if (const double length = Length(axisAtP); length > 0)
            axisAtP = axisAtP / length;
        FragSeg head = line;
        head.end = p;
        head.risesNext = 0;
        (reversed ? head.startAxis : head.endAxis) = axisAtP;
        frags[entry.first].segments.insert(entry.second, head);
        line.start = p;
        (reversed ? line.endAxis : line.startAxis) = axisAtP;
    }

    // Runs of equal factors: each run's first segment says whether the
    // next run is faster.
    std::vector<std::size_t> runStarts;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (i == 0 || listed[i].second->feedFactor != listed[i - 1].second->feedFactor)
            runStarts.push_back(i);
    for (std::size_t r = 0; r < runStarts.size(); ++r) {
        FragSeg& first = *listed[runStarts[r]].second;
        if (r + 1 < runStarts.size())
            first.risesNext = first.feedFactor < listed[runStarts[r + 1]].second->feedFactor;
        else if (r > 0)
            first.risesNext = listed[runStarts[r - 1]].second->feedFactor >= first.feedFactor;
    }

    std::size_t n = listed.size();
    while (n > 1) {
        FragSeg& next = *listed[n - 1].second;
        std::size_t q = n - 2;
        if (!next.isCutting || !listed[q].second->isCutting || !next.risesNext) {
            n = q + 1;
            continue;
        }
        const double d = next.feedFactor;
        std::size_t s = q;
        double f = SegmentLength(*listed[s].second);
        for (;;) {
            FragSeg& current = *listed[s].second;
            if (f >= reach) {
                const double e = SegmentLength(current);
                const double t0 = e <= kShortSegment ? 0.0 : (f - reach) / e;
                SegmentList& list = frags[listed[s].first].segments;
                const bool atFront = listed[s].second == list.begin();
                const SegmentPosition before = atFront ? list.end() : std::prev(listed[s].second);
                const SegmentPosition tail = SplitSegment(listed[s].second, list, t0, 1);
                if (tail != list.end()) {
                    tail->feedFactor = d;
                    // The listed position was removed by the split: the
                    // piece that now begins the old segment stands for it.
                    listed[s].second = atFront ? list.begin() : std::next(before);
                }
                n = s + 1;
                break;
            }
            if (s == 0) {
                if (current.isCutting)
                    current.feedFactor = std::min(current.feedFactor, d);
                n = 0;
                break;
            }
            if (!current.isCutting || current.feedFactor <= d) {
                n = s + 1;
                break;
            }
            current.feedFactor = d;
            --s;
            const FragSeg& previous = *listed[s].second;
            if (previous.isCutting && previous.feedFactor > d)
                f += SegmentLength(previous);
        }
    }
}

void CToolpathBuffer::ApplyChangeThreshold(const FeedControlSettings& settings)
{
    const double lo = settings.minimumPercent / 100;
    const double hi = settings.maximumPercent / 100;
    const double threshold = settings.changeThresholdPercent / 100;
    bool first = true;
    double reference = 0;
    for (FragListEntry& entry : frags) {
        for (FragSeg& segment : entry.segments) {
            if (first) {
                reference = segment.feedFactor;
                first = false;
                continue;
            }
            const double change = std::abs(segment.feedFactor - reference);
            if (change == 0)
                continue;
            // A new factor at a limit always stands: holding it back would
            // keep the cutter off the slowest or fastest pace it was given.
            if (change > threshold || change == 1 || segment.feedFactor <= lo ||
                segment.feedFactor >= hi)
                reference = segment.feedFactor;
            else
                segment.feedFactor = reference;
        }
    }
}
