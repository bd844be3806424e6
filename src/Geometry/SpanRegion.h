#pragma once
#include "Geometry/ArcSpan2D.h"
#include "Geometry/Segment2D.h"

// The boundary of the region within a distance x of a segment or an arc, as a
// closed loop of segments and arcs of at most a quarter turn traversed with
// the region on its right: the pieces that the interval queries cross. With
// a flat start the cap at the span's start is a straight line across it.

// Piece codes of the region around an arc: bits 8 to 13 name the six
// junctions of the loop, and a piece carries the bits of its two ends.
inline constexpr int kPieceOuterArc = 0x2100;
inline constexpr int kPieceEndCapFirst = 0x300;
inline constexpr int kPieceEndCapSecond = 0x600;
inline constexpr int kPieceEndCapFlat = 0x500;
inline constexpr int kPieceInnerArc = 0xC00;
inline constexpr int kPieceStartCapFirst = 0x1800;
inline constexpr int kPieceStartCapSecond = 0x3000;
inline constexpr int kPieceStartCapFlat = 0x2800;

struct SRegionPiece
{
    bool isArc;
    Segment2D segment;  // when not an arc
    ArcSpan2D arc;      // when an arc
    int code;           // 0 for the pieces of a segment's region
};

struct SRegionBoundary
{
    SRegionPiece pieces[8];
    int count = 0;
    // With a flat cap: the region lies where dot(capNormal, p) <= capOffset.
    bool flatCap = false;
    Cxy<double> capNormal{0, 0};
    double capOffset = 0;
};

// The segment must have length.
SRegionBoundary SegmentRegionBoundary(const Segment2D& segment, double x, bool flatStart);
// The flat start counts only when x is below the arc's radius; from that
// radius on the region has no inner arc and its caps meet in a cusp.
SRegionBoundary ArcRegionBoundary(const ArcSpan2D& arc, double x, bool flatStart);

// Whether an arc from start to end about centre, none of whose points crosses
// the boundary, lies on the region's side of a flat cap: decided by the start,
// then on the cap line by the end, then by the centre (an arc whose ends both
// lie on the line bulges away from its centre).
bool ArcOnRegionSideOfCap(const SRegionBoundary& boundary, const Cxy<double>& start,
                          const Cxy<double>& end, const Cxy<double>& centre);
