#include "Machining/Fibre/SideProfileSegment.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/FloatBox.h"
#include "Machining/BoxSet/BoxCellBounds.h"
#include "Machining/Fibre/SideProfileContacts.h"
#include "Machining/Fibre/SideProfileSpan.h"
#include "Machining/ZLevel/WeaveContactRef.h"

namespace {
// Where the line P(t) = t u + e n crosses the band low <= coordinate <= high
// of one axis: o and d are that axis's components of e n and u. A line
// parallel to the band (d = 0) has no crossing and is left out.
struct SSlab
{
    bool crosses = false;
    double entry = 0, exit = 0;
};

SSlab Slab(std::pair<float, float> band, double o, double d)
{
    if (d == 0)
        return {};
    const double a = (band.first - o) / d;
    const double b = (band.second - o) / d;
    return {true, std::min(a, b), std::max(a, b)};
}

std::pair<float, float> OrderedBand(float a, float b)
{
    return {std::min(a, b), std::max(a, b)};
}

float FibreCoordinate(const CFibreSet& set, std::int32_t index)
{
    if (index < 0 || index >= set.count)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return set.Position(index);
}

// The band between fibre index - 1 and fibre index of a set.
std::pair<float, float> CellBand(const CFibreSet& set, std::int32_t index)
{
    return OrderedBand(FibreCoordinate(set, index - 1), FibreCoordinate(set, index));
}

Cxy<double> Unit(const Cxy<double>& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    return v / (length == 0 ? 1.0 : length);
}

double DotXY(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x * b.x + a.y * b.y;
}

Cxy<double> AsDouble(const Cxy<float>& p)
{
    return {p.x, p.y};
}

// Distance from v to the range, 0 inside; single precision like the cells.
float DistanceOutside(float v, const std::pair<float, float>& range)
{
    if (v < range.first)
        return range.first - v;
    if (v > range.second)
        return v - range.second;
    return 0;
}
}  // namespace

SSideProfileSegment::SSideProfileSegment() : chordRange(kNoExtent) {}

void SSideProfileSegment::ClearChord()
{
    chordRange = kNoExtent;
    chordStart = chordEnd = chordMid = normal * lineOffset;
    reachCutter = cutter;
}

void SSideProfileSegment::SetChord(double t0, double t1, const Cxy<double>& start,
                                   const Cxy<double>& end)
{
    chordStart = start;
    chordEnd = end;
    chordRange = {static_cast<float>(t0), static_cast<float>(t1)};
    chordMid = start.x == end.x && start.y == end.y ? start : (start + end) * 0.5;
    // A line that misses the cell has no chord to cover.
    const double half = std::max(t1 - t0, 0.0) / 2;
    reachCutter.InitOffset(cutter, 0, 0, half);
}

SSideProfileSegment::SSideProfileSegment(const CWeave& weave, const Cxy<float>& a,
                                         const Cxy<float>& b, std::int32_t i, std::int32_t j)
    : SSideProfileSegment()
{
    cutter = weave.cutter;
    sliceHeight = weave.sliceHeight;
    const std::pair<float, float> cellX = CellBand(weave.xFibres, i);
    const std::pair<float, float> cellY = CellBand(weave.yFibres, j);
    direction = Unit(AsDouble(b) - AsDouble(a));
    normal = {-direction.y, direction.x};
    lineOffset = DotXY(normal, AsDouble(a));

    const Cxy<double> foot = normal * lineOffset;
    const SSlab x = Slab(cellX, foot.x, direction.x);
    const SSlab y = Slab(cellY, foot.y, direction.y);
    if (!x.crosses && !y.crosses) {
        ClearChord();
        return;
    }
    // Entry through the slab entered later, exit through the one left
    // earlier; the crossed boundary takes the fibre's coordinate exactly.
    const bool entersX = x.crosses && (!y.crosses || x.entry > y.entry);
    const bool exitsX = x.crosses && (!y.crosses || x.exit < y.exit);
    const double t0 = entersX ? x.entry : y.entry;
    const double t1 = exitsX ? x.exit : y.exit;
    if (t0 > t1) {
        ClearChord();
        return;
    }
    Cxy<double> start = foot + direction * t0;
    Cxy<double> end = foot + direction * t1;
    if (entersX)
        start.x = direction.x > 0 ? cellX.first : cellX.second;
    else
        start.y = direction.y > 0 ? cellY.first : cellY.second;
    if (exitsX)
        end.x = direction.x > 0 ? cellX.second : cellX.first;
    else
        end.y = direction.y > 0 ? cellY.second : cellY.first;
    SetChord(DotXY(start, direction), DotXY(end, direction), start, end);
}

bool SSideProfileSegment::MayTouchCell(const SBoxCellBounds& cell) const
{
    if (cell.count == 0)
        return true;
    const float reach =
        reachCutter.profile.empty() ? 0.0f : static_cast<float>(reachCutter.profile.back().radius);
    const float dx = DistanceOutside(static_cast<float>(chordMid.x), cell.x);
    const float dy = DistanceOutside(static_cast<float>(chordMid.y), cell.y);
    return dx <= reach && dy <= reach && static_cast<float>(sliceHeight) <= cell.topHeight;
}

namespace {
Cxyz<double> ToFrame(const SSideProfileSegment& s, const Cxyz<float>& p)
{
    const Cxy<double> xy{p.x, p.y};
    return {DotXY(s.direction, xy), DotXY(s.normal, xy) - s.lineOffset, p.z - s.sliceHeight};
}

SSideProfileFrame FrameOf(const SSideProfileSegment& s)
{
    return {s.chordRange,
            {static_cast<float>(s.direction.x), static_cast<float>(s.direction.y)},
            {static_cast<float>(s.normal.x), static_cast<float>(s.normal.y)}};
}
}  // namespace

void SSideProfileSegment::AddTriangle(const Cxyz<float>& p, const Cxyz<float>& q,
                                      const Cxyz<float>& r)
{
    const Cxyz<double> corners[3] = {ToFrame(*this, p), ToFrame(*this, q), ToFrame(*this, r)};
    SContactInterval blocked;
    if (SideProfileContacts().TriangleContact(corners, cutter, FrameOf(*this), blocked) &&
        blocked.low < blocked.high)
        intervals.Add(blocked);
}

void SSideProfileSegment::AddEdge(const Cxyz<float>& a, const Cxyz<float>& b)
{
    const Cxyz<double> la = ToFrame(*this, a);
    const Cxyz<double> lb = ToFrame(*this, b);
    if (la.z <= 0 && lb.z <= 0)
        return;
    SContactInterval blocked;
    if (SideProfileContacts().EdgeContact(la, lb, cutter, FrameOf(*this), blocked) &&
        blocked.low < blocked.high)
        intervals.Add(blocked);
}

SSideProfileSweep::SSideProfileSweep(const CWeave& weave, const WeaveContactRef& a,
                                     const WeaveContactRef& b, std::span<const Segment2D> segments)
{
    cutter = weave.cutter;
    sliceHeight = weave.sliceHeight;
    const std::int32_t j = a.firstSet != a.atEnd ? a.fibre + 1 : a.fibre;
    const std::int32_t firstIndex = a.firstSet ? j : a.neighbourFibre;
    const std::int32_t secondIndex = a.firstSet ? a.neighbourFibre : j;
    cellX = CellBand(weave.xFibres, firstIndex);
    cellY = CellBand(weave.yFibres, secondIndex);

    Cxy<double> start, end;
    if (a.segment != -1) {
        if (a.segment < 0 || static_cast<std::size_t>(a.segment) >= segments.size())
            ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
        const Segment2D& s = segments[static_cast<std::size_t>(a.segment)];
        start = s.P0();
        end = s.P1();
    } else {
        start = AsDouble(a.GetPoint(weave));
        end = AsDouble(b.GetPoint(weave));
    }
    referenceVector = end - start;
    referenceLength = std::sqrt(DotXY(referenceVector, referenceVector));
    const Cxy<double> v = Unit(referenceVector);
    normal = v;
    direction = {v.y, -v.x};
    referenceStart = DotXY(start, v);
    referenceStartAcross = DotXY(start, direction);
    SetFraction(0);
}

void SSideProfileSweep::SetFraction(float f)
{
    fraction = f;
    lineOffset = f * referenceLength + referenceStart;
    lineFoot = normal * lineOffset;
    const SSlab x = Slab(cellX, lineFoot.x, direction.x);
    const SSlab y = Slab(cellY, lineFoot.y, direction.y);
    if (!x.crosses && !y.crosses) {
        // A reference of no length gives no line to slide.
        ClearChord();
        return;
    }
    double t0 = x.crosses ? x.entry : y.entry;
    double t1 = x.crosses ? x.exit : y.exit;
    if (x.crosses && y.crosses) {
        t0 = std::max(x.entry, y.entry);
        t1 = std::min(x.exit, y.exit);
    }
    // The range is kept as found, also when the line misses the cell.
    SetChord(t0, t1, lineFoot + direction * t0, lineFoot + direction * t1);
}

namespace {
// The bands (index - 1, index) of one fibre set that can hold a crossing:
// on a fibre of the set both bands beside it, else the band it crosses.
std::pair<std::int32_t, std::int32_t> BandsOf(const SWeaveCrossing& c, bool firstSet)
{
    if (c.onFirstSet == firstSet)
        return {c.fibre, c.fibre + 1};
    return {c.cross, c.cross};
}

// The band of the set between the fibres bounding both crossings: those
// both can lie in, or when they share none, all either can.
std::pair<float, float> SpanBand(const CFibreSet& set, const SWeaveCrossing& a,
                                 const SWeaveCrossing& b, bool firstSet)
{
    for (const SWeaveCrossing* c : {&a, &b})
        if (c->onFirstSet == firstSet)
            (void)FibreCoordinate(set, c->fibre);
    const auto ba = BandsOf(a, firstSet), bb = BandsOf(b, firstSet);
    std::int32_t lo = std::max(ba.first, bb.first), hi = std::min(ba.second, bb.second);
    if (lo > hi) {
        lo = std::min(ba.first, bb.first);
        hi = std::max(ba.second, bb.second);
    }
    lo = std::clamp(lo - 1, 0, set.count - 1);
    hi = std::clamp(hi, 0, set.count - 1);
    return OrderedBand(FibreCoordinate(set, lo), FibreCoordinate(set, hi));
}
}  // namespace

SideProfileSpan::SideProfileSpan(const CWeave& weave, const SWeaveCrossing& ca,
                                 const SWeaveCrossing& cb, const Cxy<double>& normalA,
                                 const Cxy<double>& normalB)
{
    cutter = weave.cutter;
    sliceHeight = weave.sliceHeight;
    cellX = SpanBand(weave.xFibres, ca, cb, true);
    cellY = SpanBand(weave.yFibres, ca, cb, false);
    for (const SWeaveCrossing* c : {&ca, &cb}) {
        const CFibreSet& set = c->onFirstSet ? weave.xFibres : weave.yFibres;
        if (c->interval < 0 || static_cast<std::size_t>(c->interval) >= set.Fibre(c->fibre).size())
            ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    }
    const Cxy<double> start = AsDouble(weave.CrossingPoint(ca));
    referenceVector = AsDouble(weave.CrossingPoint(cb)) - start;
    referenceLength = std::sqrt(DotXY(referenceVector, referenceVector));
    spanLength = referenceLength;
    const Cxy<double> v = Unit(referenceVector);
    normal = v;
    direction = {v.y, -v.x};
    // The contact normals point from the wall to the cutter: the line runs
    // that way, out of the material.
    if (DotXY(direction, normalA + normalB) < 0)
        direction = direction * -1.0;
    referenceStart = DotXY(start, v);
    referenceStartAcross = DotXY(start, direction);
    SetFraction(0);
}

void SideProfileSpan::Profile(EvaBoxSet& set)
{
    intervals.clear();
    if (!HasChord())
        return;
    SSideProfileSegment::Profile(set);
    for (const SContactInterval& blocked : intervals) {
        results.push_back({blocked.low, PointAt(blocked.low), blocked.lowContact});
        results.push_back({blocked.high, PointAt(blocked.high), blocked.highContact});
    }
}
