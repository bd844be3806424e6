/*
 * Builds the outline of everything within a distance of a segment or arc by appending pieces in
 * loop order, each starting where the previous one ended and the last closing on the first. Each
 * round cap is split at its tip into two arcs about the span's end. When a flat start is kept, the
 * boundary also stores a half-plane, which ArcOnRegionSideOfCap tests arcs against.
 */
#include "Geometry/SpanRegion.h"

#include <cmath>

namespace {
void AddSegment(SRegionBoundary& boundary, const Cxy<double>& from, const Cxy<double>& to, int code)
{
    // The array holds eight pieces and the builders below append at most six.
    SRegionPiece& piece = boundary.pieces[boundary.count++];
    piece.isArc = false;
    piece.segment = {from.x, from.y, to.x, to.y};
    piece.arc = {};
    piece.code = code;
}

void AddArc(SRegionBoundary& boundary, const Cxy<double>& centre, double radius,
            const Cxy<double>& from, const Cxy<double>& to, bool clockwise, int code)
{
    SRegionPiece& piece = boundary.pieces[boundary.count++];
    piece.isArc = true;
    piece.segment = {};
    piece.arc = {centre.x, centre.y, radius, from.x, from.y, to.x, to.y, clockwise};
    piece.code = code;
}

Cxy<double> ScaledTo(const Cxy<double>& v, double length)
{
    const double l = Length(v);
    // A zero vector has no direction to scale, so it comes back as zero.
    return v * (length / (l == 0 ? 1.0 : l));
}
}  // namespace

SRegionBoundary SegmentRegionBoundary(const Segment2D& segment, double x, bool flatStart)
{
    SRegionBoundary boundary;
    const Cxy<double> p0 = segment.P0();
    const Cxy<double> p1 = segment.P1();
    const Cxy<double> d = segment.Direction();
    const double length = Length(d);
    // The division is why the segment must have length. From (0,0) to (10,0) with x = 2, left is
    // (0,2) and ahead is (2,0): the loop runs along y = 2, turns through (12,0) and returns along
    // y = -2.
    const Cxy<double> left = RotatedLeft(d) * (x / length);
    const Cxy<double> ahead = d * (x / length);
    AddSegment(boundary, p0 + left, p1 + left, 0);
    AddArc(boundary, p1, x, p1 + left, p1 + ahead, true, 0);
    AddArc(boundary, p1, x, p1 + ahead, p1 - left, true, 0);
    AddSegment(boundary, p1 - left, p0 - left, 0);
    if (flatStart) {
        AddSegment(boundary, p0 - left, p0 + left, 0);
        boundary.flatCap = true;
        boundary.capNormal = -d;
        boundary.capOffset = Dot(-d, p0);
    } else {
        AddArc(boundary, p0, x, p0 - left, p0 - ahead, true, 0);
        AddArc(boundary, p0, x, p0 - ahead, p0 + left, true, 0);
    }
    return boundary;
}

SRegionBoundary ArcRegionBoundary(const ArcSpan2D& arc, double x, bool flatStart)
{
    SRegionBoundary boundary;
    const Cxy<double> centre = arc.Centre();
    // The loop runs clockwise about the centre: from a (the start of a
    // clockwise arc) along the outside to b, round b's cap, back inside.
    const Cxy<double> a = arc.clockwise ? arc.Start() : arc.End();
    const Cxy<double> b = arc.clockwise ? arc.End() : arc.Start();
    const Cxy<double> ra = ScaledTo(a - centre, x);
    const Cxy<double> rb = ScaledTo(b - centre, x);
    const Cxy<double> outerA = a + ra;
    const Cxy<double> outerB = b + rb;
    const bool hasInner = x < arc.radius;
    Cxy<double> innerA = a - ra;
    Cxy<double> innerB = b - rb;
    if (!hasInner) {
        // The caps' circles meet on the inner side of the chord.
        const Cxy<double> chord = b - a;
        const double chordSquared = LengthSquared(chord);
        if (chordSquared > 0) {
            const Cxy<double> middle = (a + b) * 0.5;
            // The rotated chord is as long as the chord, hence the division by its square: with
            // ends 6 apart and x = 5, across is sqrt(16 / 36) = 2/3 and the meeting point lies 4
            // from the middle.
            const double across =
                std::sqrt(std::max(0.0, (x * x - chordSquared / 4) / chordSquared));
            innerA = innerB = middle + RotatedRight(chord) * across;
        } else {
            innerB = innerA;
        }
    }
    const bool flat = flatStart && hasInner;

    AddArc(boundary, centre, arc.radius + x, outerA, outerB, true, kPieceOuterArc);
    // Codes follow the place in the loop, not the span's direction: a counterclockwise arc starts
    // at b, so its flat start carries an end cap code.
    if (flat && !arc.clockwise) {
        AddSegment(boundary, outerB, innerB, kPieceEndCapFlat);
    } else {
        const Cxy<double> tip = b + RotatedRight(rb);
        AddArc(boundary, b, x, outerB, tip, true, kPieceEndCapFirst);
        AddArc(boundary, b, x, tip, innerB, true, kPieceEndCapSecond);
    }
    if (hasInner)
        AddArc(boundary, centre, arc.radius - x, innerB, innerA, false, kPieceInnerArc);
    if (flat && arc.clockwise) {
        AddSegment(boundary, innerA, outerA, kPieceStartCapFlat);
    } else {
        const Cxy<double> tip = a + RotatedLeft(ra);
        AddArc(boundary, a, x, innerA, tip, true, kPieceStartCapFirst);
        AddArc(boundary, a, x, tip, outerA, true, kPieceStartCapSecond);
    }
    if (flat) {
        // Square to the cap, pointing out of the region.
        const Cxy<double> along = arc.clockwise ? outerA - innerA : innerB - outerB;
        boundary.flatCap = true;
        // For a clockwise arc starting at (0,10) about the origin with x = 2, along is (0,4) and
        // the normal (-4,0), against the direction of travel.
        boundary.capNormal = RotatedLeft(along);
        boundary.capOffset = Dot(boundary.capNormal, arc.clockwise ? outerA : outerB);
    }
    return boundary;
}

bool ArcOnRegionSideOfCap(const SRegionBoundary& boundary, const Cxy<double>& start,
                          const Cxy<double>& end, const Cxy<double>& centre)
{
    if (!boundary.flatCap)
        return true;
    const Cxy<double>& n = boundary.capNormal;
    const double k = boundary.capOffset;
    const double s = Dot(n, start);
    // The comparison is exact: only a start precisely on the cap line passes the decision on to
    // the end.
    if (s != k)
        return s < k;
    const double e = Dot(n, end);
    if (e != k)
        return e < k;
    return !(Dot(n, centre) < k);
}
