/*
 * Turns passes of vertices and arc centres into passes of plain vertices, replacing each arc by
 * chords. FGridC::FlattenArcs walks the source codes once: a vertex goes straight to AppendVertex,
 * a centre goes with its two neighbours to one of the arc helpers. The helpers append only what
 * follows the start, so they rely on the walk having put the start in the output already.
 * FlattenArcPasses repeats the walk for each pass in turn, and all the passes append to one
 * growing point array.
 */
#include "Geometry/FlattenArcs.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/ChordCount.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/VerticalArc.h"

namespace {
Cxyz<double> ToDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Appends one point and its plain code, so that output indices stay
// consecutive and the output grid stays in run form.
void AppendVertex(TGridC& output, TMsArray& outputPoints, const Cxyz<float>& p)
{
    // The count is read before the append, so it is the index that the new point is about to get.
    output.Append(CGridVal(outputPoints.PointCount()));
    outputPoints.AppendPoint(p);
}

// The height runs evenly from start to end over the chords: with n = 4 and heights 0 and 2 the
// inner points lie at 0.5, 1 and 1.5. With n = 1 only the end is added.
void AppendPlanarArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                     const Cxyz<float>& end, double tolerance, TGridC& output,
                     TMsArray& outputPoints)
{
    const double radius = std::hypot(double(start.x) - centre.x, double(start.y) - centre.y);
    const ArcSpan2D arc{centre.x, centre.y, radius, start.x, start.y, end.x, end.y, clockwise};
    const int n = arc.SegmentCount(tolerance);
    const double startHeight = start.z;
    const double endHeight = end.z;
    for (int j = 1; j < n; ++j) {
        const double t = static_cast<double>(j) / n;
        const Cxy<double> p = arc.PointAtParameter(t);
        const double height =
            startHeight == endHeight ? startHeight : (1 - t) * startHeight + t * endHeight;
        AppendVertex(output, outputPoints, ToFloat({p.x, p.y, height}));
    }
    // The end is copied from the source, not computed, so the next span starts exactly where this
    // one stops.
    AppendVertex(output, outputPoints, end);
}

void AppendVerticalArc(bool upper, const Cxyz<float>& start, const Cxyz<float>& centre,
                       const Cxyz<float>& end, double tolerance, TGridC& output,
                       TMsArray& outputPoints)
{
    const VerticalArc arc =
        MakeVerticalArc(ToDouble(start), ToDouble(centre), ToDouble(end), upper);
    // The turn keeps its sign, so one loop steps through rising or falling angles; only the chord
    // count takes its size.
    const double turn = arc.clampedEndAngle - arc.clampedStartAngle;
    const int n = SegmentCountForArc(arc.radius, std::abs(turn), tolerance);
    for (int j = 1; j < n; ++j) {
        const double angle = arc.clampedStartAngle + static_cast<double>(j) / n * turn;
        AppendVertex(output, outputPoints, ToFloat(arc.PointAtAngle(angle)));
    }
    AppendVertex(output, outputPoints, end);
}
}  // namespace

void FGridC::FlattenArcs(const FMsArray& points, double planarTolerance, double verticalTolerance,
                         TGridC& output, TMsArray& outputPoints)
{
    // A kind that the caller has already set on the output is kept.
    if (output.passKind == 0)
        output.passKind = passKind;
    for (std::uint64_t p = 0; p < count;) {
        const CGridVal code = GetGridPoint(*this, p);
        if (!code.IsPlanarArcCentre() && !code.IsVerticalArcCentre()) {
            AppendVertex(output, outputPoints, GetArrayPoint(points, code.PointIndex()));
            ++p;
            continue;
        }
        // An arc stands between its start and end vertices; a pass that
        // begins or ends with a centre is corrupt.
        if (p == 0 || p + 1 >= count)
            ThrowSourceLocationException(kMsgBadInputData);
        const Cxyz<float> start = GetArrayPoint(points, GetGridPoint(*this, p - 1).PointIndex());
        const Cxyz<float> centre = GetArrayPoint(points, code.PointIndex());
        const Cxyz<float> end = GetArrayPoint(points, GetGridPoint(*this, p + 1).PointIndex());
        if (code.IsPlanarArcCentre())
            AppendPlanarArc(code.Kind() == 4, start, centre, end, planarTolerance, output,
                            outputPoints);
        else
            AppendVerticalArc(code.Kind() == 6, start, centre, end, verticalTolerance, output,
                              outputPoints);
        // Steps over the end vertex too, since the arc helper has appended it. For vertex, centre,
        // vertex, centre, vertex the walk visits positions 0, 1 and 3, and the second arc finds
        // its start at position 2.
        p += 2;
    }

    // A closed pass closes its copy without repeating the first point. One
    // position is never closed: its only point would go with the repeat.
    if (count < 2)
        return;
    const Cxyz<float> first = GetArrayPoint(points, GetGridPoint(*this, 0).PointIndex());
    const Cxyz<float> last = GetArrayPoint(points, GetGridPoint(*this, count - 1).PointIndex());
    if (!PointsEqual(first, last))
        return;
    // The repeated point is dropped only when it is the last one in the shared array, so no other
    // point's index shifts.
    const std::uint64_t lastIndex = output.GetGridVal(output.count - 1).PointIndex();
    if (PointsEqual(GetArrayPoint(outputPoints, output.GetGridVal(0).PointIndex()),
                    GetArrayPoint(outputPoints, lastIndex)) &&
        lastIndex + 1 == outputPoints.PointCount())
        outputPoints.RemoveLastPoint();
    output.closed = true;
}

void FlattenArcPasses(FArray<const GridC> passes, const FMsArray& points, double planarTolerance,
                      double verticalTolerance, TArray<TGridC>& output, TMsArray& outputPoints)
{
    // Passes already in the output stay, and the new ones follow them in source order.
    output.reserve(output.size() + passes.size());
    for (const GridC& pass : passes) {
        FGridC view(pass);
        TGridC flattened;
        flattened.passKind = pass.passKind;
        view.FlattenArcs(points, planarTolerance, verticalTolerance, flattened, outputPoints);
        output.push_back(std::move(flattened));
    }
}
