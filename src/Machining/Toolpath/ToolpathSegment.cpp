/*
 * Copies the current segment of a frag walk into a self-contained record and measures such
 * records. The iterator supplies points, tool axes, feed factors and the kind word, and the kind
 * then decides which arc fields are filled and how the length is computed. Rotation is applied to
 * a finished record, so arc axes are always derived in the iterator's own frame.
 */
#include "Machining/Toolpath/ToolpathSegment.h"

#include <cmath>

#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"

Cxyz<double> VerticalArcAxis(const Cxyz<double>& start, const Cxyz<double>& centre,
                             const Cxyz<double>& end)
{
    // Opposite radii, as in a half circle, give a zero product, which is returned as zero instead
    // of being divided by its length.
    Cxyz<double> normal = Cross(start - centre, end - centre);
    const double length = Length(normal);
    if (length != 0)
        normal = normal / length;
    normal.z = 0;
    return normal;
}

Cxyz<double> VerticalArcAxisOfForm(const Cxyz<double>& start, const Cxyz<double>& centre,
                                   const Cxyz<double>& end, bool upper)
{
    Cxyz<double> across{end.x - start.x, end.y - start.y, 0};
    const double length = Length(across);
    if (length == 0)
        return VerticalArcAxis(start, centre, end);
    across = across / length;
    const Cxyz<double> up{0, 0, 1};
    // For a start at (0, 0, 0), an end at (2, 0, 0) and upper set, this gives (0, 1, 0), about
    // which a right-handed turn carries the start over the top.
    return upper ? Cross(up, across) : Cross(across, up);
}

void MakeToolpathSegment(ToolpathSegment& segment, CFragIterator& iterator)
{
    segment.start = iterator.start;
    segment.end = iterator.end;
    // The arc fields are reset first because a line returns early below, and a reused record would
    // otherwise keep the previous arc's values.
    segment.centre = {};
    segment.arcAxis = {0, 0, 1};
    segment.radius = 0;
    segment.startAxis = iterator.GetLowerVertexVector();
    segment.endAxis = iterator.GetUpperVertexVector();
    const CFragQueries* frag = iterator.GetFragEvaluator();
    segment.moveClass = frag ? frag->GetFrag().moveClass : 0;
    segment.startFeedFactor = iterator.GetStartFeedFactor();
    segment.endFeedFactor = iterator.GetEndFeedFactor();
    segment.toolpathType = iterator.GetToolpathType();
    segment.kind = iterator.kind;
    if (!IsAnyArcKind(segment.kind))
        return;
    segment.centre = iterator.centre;
    segment.radius = iterator.radius;
    if (IsHelicalKind(segment.kind))
        segment.arcAxis =
            iterator.IsHelixSegment() ? Cxyz<double>{0, 0, -1} : Cxyz<double>{0, 0, 1};
    else if (IsVerticalArcKind(segment.kind))
        segment.arcAxis = VerticalArcAxis(segment.start, segment.centre, segment.end);
}

void MakeRotatedToolpathSegment(ToolpathSegment& segment, CFragIterator& iterator,
                                const Quaternion& rotation)
{
    // Must come before the rotation: the arc axis is chosen from world z, which the turned points
    // no longer follow.
    MakeToolpathSegment(segment, iterator);
    segment.start = QuaternionRotate(rotation, segment.start);
    segment.end = QuaternionRotate(rotation, segment.end);
    segment.startAxis = QuaternionRotate(rotation, segment.startAxis);
    segment.endAxis = QuaternionRotate(rotation, segment.endAxis);
    if (!IsAnyArcKind(segment.kind))
        return;
    segment.centre = QuaternionRotate(rotation, segment.centre);
    segment.arcAxis = QuaternionRotate(rotation, segment.arcAxis);
}

double GetToolpathSegmentLength(const ToolpathSegment& segment)
{
    if (IsLineKind(segment.kind))
        return Length(segment.end - segment.start);
    if (!IsAnyArcKind(segment.kind))
        return 0;
    // All bits of kSegmentHelix must be set; a kind sharing only some of them is measured as
    // planar.
    const bool planar = (segment.kind & kSegmentHelix) != kSegmentHelix;
    const ArcSpan3D span(segment.start, segment.centre, segment.end, segment.radius,
                         segment.arcAxis, planar);
    // A helix climbs while it turns: its rise counts, as the frag measures
    // count it.
    const double plan = segment.radius * span.Sweep();
    const double rise = planar ? 0 : segment.end.z - segment.start.z;
    // A plan length of 4 with a rise of 3 or -3 gives 5.
    return rise == 0 ? plan : std::sqrt(plan * plan + rise * rise);
}
