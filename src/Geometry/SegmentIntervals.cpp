#include "Geometry/Segment2D.h"

#include <algorithm>
#include <cmath>

#include "Geometry/ArcSpan2D.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/SpanRegion.h"

// Coverage intervals of a measured segment: in closed form against a
// segment; against an arc, from the crossings of the segment's line with the
// boundary of the region within x of the arc, each tagged with its boundary
// piece so that junction duplicates can be told from real crossings.

namespace {
constexpr std::int32_t kLeaves = 1;         // direction bit of a crossing's code
constexpr std::int32_t kPieceMask = ~0xFF;  // the piece code without the direction bit

std::int32_t Piece(const SegmentCrossing& c)
{
    return c.second & kPieceMask;
}

std::int32_t DirectionBit(const SegmentCrossing& c)
{
    return c.second & kLeaves;
}

bool InRange(double v, double lo, double hi)
{
    return lo <= v && v <= hi;
}

bool SamePoint(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x == b.x && a.y == b.y;
}

double ProjectionOrMiddle(const Segment2D& s, const Cxy<double>& p)
{
    return LengthSquared(s.Direction()) == 0 ? 0.5 : s.ProjectionParameter(p);
}

void Erase(SegmentCrossingList& list, std::size_t i, std::size_t count = 1)
{
    const auto at = list.begin() + static_cast<std::ptrdiff_t>(i);
    list.erase(at, at + static_cast<std::ptrdiff_t>(count));
}

// Removes the duplicates that a line through a junction of the loop leaves
// and the records of a cusp grazed by the line.
void FilterCrossings(SegmentCrossingList& list, bool hasInner)
{
    // The loop is convex but for its inner arc, or without one the cusp
    // where the two caps meet: three crossings in a row off those pieces hold
    // a duplicate in the middle. (The cusp's caps must be kept too, or the gap
    // of a line passing just beyond the cusp would be filled.)
    const auto concave = [hasInner](const SegmentCrossing& c) {
        const std::int32_t piece = Piece(c);
        if (hasInner)
            return piece == kPieceInnerArc;
        return piece == kPieceEndCapSecond || piece == kPieceStartCapFirst;
    };
    for (std::size_t i = 2; i < list.size();) {
        if (!concave(list[i - 2]) && !concave(list[i - 1]) && !concave(list[i]))
            Erase(list, i - 1);
        else
            ++i;
    }

    for (;;) {
        bool removed = false;
        for (std::size_t i = 1; i < list.size(); ++i) {
            const std::int32_t a = Piece(list[i - 1]);
            const std::int32_t b = Piece(list[i]);
            if (a == b || (a & b) == 0)
                continue;
            // Two neighbouring pieces meet here. At a junction of the inner
            // arc the expected direction follows the record before.
            const bool innerJunction = (a | b) == 0xE00 || (a | b) == 0x1C00;
            const std::int32_t s =
                i >= 2 && DirectionBit(list[i - 2]) == 0 && innerJunction ? 1 : 0;
            if (DirectionBit(list[i - 1]) != s) {
                Erase(list, i - 1, 2);
                removed = true;
                break;
            }
        }
        if (removed)
            continue;
        if (!hasInner && list.size() == 4 && DirectionBit(list[1]) == 0) {
            const std::int32_t p1 = Piece(list[1]);
            const std::int32_t p2 = Piece(list[2]);
            if ((p1 == kPieceEndCapSecond && p2 == kPieceStartCapFirst) ||
                (p1 == kPieceStartCapFirst && p2 == kPieceEndCapSecond)) {
                Erase(list, 1, 2);
                continue;
            }
        }
        return;
    }
}
}  // namespace

std::optional<SInterval> Segment2D::IntervalNearSegment(const Segment2D& q, double x,
                                                        bool flatStart) const
{
    const Cxy<double> p0 = P0();
    const Cxy<double> d = Direction();
    const Cxy<double> q0 = q.P0();
    const Cxy<double> e = q.Direction();
    const double lengthE = Length(e);

    // The measured line lies within x of q's line for t in [g, h]:
    // |cross(E, P0 + t D - Q0)| <= |E| x.
    const double c = Cross(e, d);
    const double f = Cross(e, q0 - p0);
    double g, h;
    if (c != 0) {
        const double a = (f - lengthE * x) / c;
        const double b = (f + lengthE * x) / c;
        g = std::min(a, b);
        h = std::max(a, b);
        if (h < 0 || g > 1)
            return std::nullopt;
    } else {
        if (f * f > lengthE * lengthE * x * x)
            return std::nullopt;
        g = -1;
        h = 2;
    }

    // Where along q the strip's ends fall.
    const double ee = LengthSquared(e);
    const double l = ee == 0 ? -1 : Dot(PointAt(g) - q0, e) / ee;
    const double m = ee == 0 ? -2 : Dot(PointAt(h) - q0, e) / ee;
    if (flatStart && !(l > 0) && !(m > 0))
        return std::nullopt;

    double r = 0, o = 0;
    if (!(l > 0 && m > 0)) {
        if (flatStart) {
            // The line through q's start square to q.
            const double de = Dot(d, e);
            if (de == 0)
                return std::nullopt;
            r = Dot(q0 - p0, e) / de;
        } else {
            const SChordParameters cap = ProjectWithRadius(q0, x);
            if (cap.halfChordSquared < 0)
                return std::nullopt;
            r = cap.t;
            o = std::sqrt(cap.halfChordSquared);
        }
    }
    double u = 0, w = 0;
    if (l >= 1 || m >= 1) {
        const SChordParameters cap = ProjectWithRadius(q.P1(), x);
        if (cap.halfChordSquared < 0)
            return std::nullopt;
        u = cap.t;
        w = std::sqrt(cap.halfChordSquared);
    }
    if (!(l > 0))
        g = r - o;
    else if (l >= 1)
        g = u - w;
    if (!(m > 0))
        h = r + o;
    else if (m >= 1)
        h = u + w;

    if (g > 1 || h < 0)
        return std::nullopt;
    g = std::max(g, 0.0);
    h = std::min(h, 1.0);
    if (g == 1 && h == 1)
        return std::nullopt;
    return SInterval{g, h};
}

bool Segment2D::CrossingsWithSegment(SegmentCrossingList& crossings, const Segment2D& boundary,
                                     int pieceCode) const
{
    const Cxy<double> d = Direction();
    const Cxy<double> q0 = boundary.P0();
    const Cxy<double> q1 = boundary.P1();
    const double a = Cross(d, q0 - P0());
    const double b = Cross(d, q1 - P0());
    if ((a > 0) == (b > 0))
        return false;
    const Cxy<double> crossing = SamePoint(q0, q1) ? q0 : q0 + (q1 - q0) * (a / (a - b));
    // A boundary piece running from left to right of this segment has the
    // region behind it.
    crossings.push_back({ProjectionOrMiddle(*this, crossing), pieceCode + (a > 0 ? kLeaves : 0)});
    return true;
}

bool Segment2D::CrossingsWithArc(SegmentCrossingList& crossings, const ArcSpan2D& boundary,
                                 int pieceCode) const
{
    const Cxy<double> p0 = P0();
    const Cxy<double> p1 = P1();
    const Cxy<double> bs = boundary.Start();
    const Cxy<double> be = boundary.End();
    const Cxy<double> d = Direction();
    const bool p0Shared = SamePoint(p0, bs) || SamePoint(p0, be);
    const bool p1Shared = SamePoint(p1, bs) || SamePoint(p1, be);
    const bool shared = p0Shared || p1Shared;
    const double startSide = Cross(d, bs - p0);
    const bool sameSide = (startSide <= 0) == (Cross(d, be - p0) <= 0);

    const SChordParameters chord = ProjectWithRadius(boundary.Centre(), boundary.radius);
    if (chord.halfChordSquared <= 0 && sameSide && !shared)
        return false;
    const double w = chord.halfChordSquared > 0 ? std::sqrt(chord.halfChordSquared) : 0.0;
    double t1 = chord.t - w;  // the line enters the arc's circle
    double t2 = chord.t + w;  // and leaves it
    const double b1 = boundary.AngularPosition(PointAt(t1));
    const double b2 = boundary.AngularPosition(PointAt(t2));
    const double ps = boundary.AngularPosition(bs);
    const double pe = boundary.AngularPosition(be);
    bool in1 = InRange(b1, ps, pe);
    bool in2 = InRange(b2, ps, pe);
    // Entering a counterclockwise arc's circle leaves the region outside it.
    const std::int32_t code1 = pieceCode + (boundary.clockwise ? 0 : kLeaves);
    const std::int32_t code2 = pieceCode + (boundary.clockwise ? kLeaves : 0);
    const std::size_t before = crossings.size();

    if (shared) {
        // An end of this segment lies on the arc's end: the crossing nearer
        // that end is put exactly on it.
        const double at = p0Shared ? 0.0 : 1.0;
        if (t1 == t2) {
            crossings.push_back({at, code1});
            return true;
        }
        const bool moveSecond =
            p0Shared ? std::abs(t2) <= std::abs(t1) : !(std::abs(1 - t1) < std::abs(1 - t2));
        if (moveSecond) {
            t2 = at;
            in2 = true;
        } else {
            t1 = at;
            in1 = true;
        }
        if (in1)
            crossings.push_back({t1, code1});
        if (in2 && !(in1 && t2 == t1))
            crossings.push_back({t2, code2});
        return crossings.size() > before;
    }

    if (!sameSide) {
        // The arc's ends lie on either side of the line: one crossing.
        bool first;
        if (in1 != in2) {
            first = in1;
        } else {
            const double middle = ps == pe ? ps : (ps + pe) / 2;
            first = std::abs(b1 - middle) < std::abs(b2 - middle);
        }
        crossings.push_back(first ? SegmentCrossing{t1, code1} : SegmentCrossing{t2, code2});
        return true;
    }

    if (in1 && in2) {
        crossings.push_back({t1, code1});
        crossings.push_back({t2, code2});
        return true;
    }
    if ((!in1 && !in2) || b1 == -1 || b1 == 1 || b2 == -1 || b2 == 1)
        return false;
    // Both ends on one side but one crossing off the arc: rounding has pushed
    // it past an end, which stands in for it.
    const auto nearerEnd = [&](double position) {
        return std::abs(position - ps) < std::abs(position - pe) ? bs : be;
    };
    if (startSide > 0) {
        if (!in1)
            t2 = ProjectionOrMiddle(*this, nearerEnd(b2));
        if (!in2)
            t1 = ProjectionOrMiddle(*this, nearerEnd(b1));
    } else {
        if (!in1)
            t1 = ProjectionOrMiddle(*this, b1 >= ps ? be : bs);
        if (!in2)
            t2 = ProjectionOrMiddle(*this, b2 >= ps ? be : bs);
    }
    crossings.push_back({std::min(t1, t2), code1});
    crossings.push_back({std::max(t1, t2), code2});
    return true;
}

void Segment2D::IntervalsNearArc(IntervalList& out, const ArcSpan2D& arc, double x,
                                 bool flatStart) const
{
    const SRegionBoundary boundary = ArcRegionBoundary(arc, x, flatStart);
    SegmentCrossingList crossings;
    for (int i = 0; i < boundary.count; ++i) {
        const SRegionPiece& piece = boundary.pieces[i];
        if (piece.isArc)
            CrossingsWithArc(crossings, piece.arc, piece.code);
        else
            CrossingsWithSegment(crossings, piece.segment, piece.code);
    }

    const double reach = x * x;
    if (crossings.empty()) {
        if (!(arc.NearestPointClamped(P0()).distanceSquared < reach))
            return;
        if (boundary.flatCap && Dot(boundary.capNormal, P0()) >= boundary.capOffset &&
            !(arc.NearestPointClamped(P1()).distanceSquared < reach &&
              Dot(boundary.capNormal, P1()) < boundary.capOffset))
            return;
        out.push_back({0, 1});
        return;
    }

    std::sort(crossings.begin(), crossings.end());
    FilterCrossings(crossings, x < arc.radius);
    if (crossings.empty())
        return;

    // Pair the records: a first record that leaves opens at the start.
    std::size_t i = 0;
    double lo;
    if (DirectionBit(crossings[0]) == kLeaves) {
        lo = 0;
    } else {
        lo = std::max(crossings[0].first, 0.0);
        i = 1;
    }
    for (;;) {
        const double hi = i < crossings.size() ? std::min(crossings[i].first, 1.0) : 1.0;
        if (lo < hi)
            out.push_back({lo, hi});
        if (i + 1 >= crossings.size())
            return;
        lo = std::max(crossings[i + 1].first, 0.0);
        i += 2;
    }
}
