#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"

class CFragIterator;

// One segment of a toolpath copied out of a frag walk, so that its readers
// (post-processors, the combine plan, checkers) never touch grids, point
// codes or entities. A plain copyable record; any thread.
struct ToolpathSegment
{
    Cxyz<double> start;  // in walking order
    Cxyz<double> end;
    Cxyz<double> centre;  // zero for a line
    // (0, 0, -1) for a horizontal arc or helix turning clockwise seen from
    // above, else (0, 0, 1); a vertical arc's horizontal plane normal.
    Cxyz<double> arcAxis{0, 0, 1};
    double radius = 0;                // zero for a line
    Cxyz<double> startAxis{0, 0, 1};  // tool axis at the lower grid position
    Cxyz<double> endAxis{0, 0, 1};    // at the higher one
    std::int32_t moveClass = 0;       // of the frag walked; 0 without one
    double startFeedFactor = 0;
    double endFeedFactor = 0;
    std::int32_t toolpathType = 0;  // 0 when the walk holds no toolpath
    std::int32_t kind = 0;          // the iterator's kind word
};

// The horizontal unit normal of the plane of a vertical arc: the cross
// product of the radii, scaled to unit length unless it is zero, laid flat.
Cxyz<double> VerticalArcAxis(const Cxyz<double>& start, const Cxyz<double>& centre,
                             const Cxyz<double>& end);

// The same from the arc's stored form, which tells whether it passes over
// its centre's height (upper) or below it: the normal that turns the start
// through that side to the end, also over half a turn or across a half
// circle. Start and end above one another fall back to the radii's cross
// product.
Cxyz<double> VerticalArcAxisOfForm(const Cxyz<double>& start, const Cxyz<double>& centre,
                                   const Cxyz<double>& end, bool upper);
// Fills the record from the iterator's current segment.
void MakeToolpathSegment(ToolpathSegment& segment, CFragIterator& iterator);
// The same, then turned by the rotation: points and axes, and for an arc its
// centre and arc axis.
void MakeRotatedToolpathSegment(ToolpathSegment& segment, CFragIterator& iterator,
                                const Quaternion& rotation);
// Lines by their 3D length, arcs by radius times sweep, a helix along its
// climb: sqrt((radius sweep)^2 + rise^2).
double GetToolpathSegmentLength(const ToolpathSegment& segment);

inline std::int32_t GetSegmentMoveClass(const ToolpathSegment& segment)
{
    return segment.moveClass;
}
inline double GetSegmentValue(const ToolpathSegment& segment)
{
    return segment.endFeedFactor;
}
inline std::int32_t GetSegmentToolpathType(const ToolpathSegment& segment)
{
    return segment.toolpathType;
}
inline const Cxyz<double>& GetSegmentEndAxis(const ToolpathSegment& segment)
{
    return segment.endAxis;
}
inline const Cxyz<double>& GetSegmentCentrePoint(const ToolpathSegment& segment)
{
    return segment.centre;
}
inline const Cxyz<double>& GetSegmentArcAxis(const ToolpathSegment& segment)
{
    return segment.arcAxis;
}
inline double GetSegmentRadius(const ToolpathSegment& segment)
{
    return segment.radius;
}
