#include "Tessellation/GeometrySink.h"

#include <algorithm>
#include <cmath>

#include "Geometry/ArcSpan2D.h"
#include "Geometry/ChordCount.h"
#include "Geometry/VerticalArc.h"

namespace {
// A huge radius from a damaged toolpath must not become millions of points.
constexpr int kMaxChords = 256;

int ChordCount(double radius, double sweep)
{
    return radius > 0 ? std::min(SegmentCountForArc(radius, sweep, PolylineSink::kChordTolerance),
                                 kMaxChords)
                      : 1;
}
}  // namespace

void PolylineSink::AddHelix(CGeometrySink& sink, bool clockwise, const Cxyz<double>& start,
                            const Cxyz<double>& centre, const Cxyz<double>& end, bool notFirst,
                            std::uint64_t tag)
{
    if (!notFirst)
        sink.AddPoint(start, tag);
    const double radius = std::hypot(end.x - centre.x, end.y - centre.y);
    const ArcSpan2D arc{centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
    // A degenerate arc (no radius, or ends on one vertical) is its chord.
    const int chords = ChordCount(radius, arc.SweepAngle());
    for (int i = 1; i < chords; ++i) {
        const double t = static_cast<double>(i) / chords;
        const Cxy<double> p = arc.PointAtParameter(t);
        sink.AddPoint({p.x, p.y, start.z == end.z ? start.z : start.z + t * (end.z - start.z)},
                      tag);
    }
    sink.AddPoint(end, tag);
}

void PolylineSink::AddVerticalArc(CGeometrySink& sink, bool upper, const Cxyz<double>& start,
                                  const Cxyz<double>& centre, const Cxyz<double>& end,
                                  bool notFirst, std::uint64_t tag)
{
    if (!notFirst)
        sink.AddPoint(start, tag);
    const VerticalArc arc = MakeVerticalArc(start, centre, end, upper);
    const double s = arc.clampedStartAngle;
    const double e = arc.clampedEndAngle;
    const int chords = ChordCount(arc.radius, std::abs(e - s));
    for (int i = 1; i < chords; ++i)
        sink.AddPoint(arc.PointAtAngle(s + (e - s) * i / chords), tag);
    sink.AddPoint(end, tag);
}
