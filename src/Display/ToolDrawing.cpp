/*
 * Turns tool outlines, holder profiles and hole shapes into cones, disks, tori, circles and points
 * on a drawing target. DrawToolOutline walks the segments in one of two directions, choosing style
 * and element for each, and hands rising ones to DrawOutlineSegment and the tip to DrawToolTip.
 * The end radius of one segment is carried to the next so that the ring between them can be
 * closed. The marker takes its widths from OutlineRadiusAtHeight instead of drawing surfaces.
 */
#include "Display/ToolDrawing.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"
#include "Core/Quaternion.h"
#include "Display/TessDisplayDrawBase.h"

namespace {

constexpr std::int32_t kWireframe = 1;
constexpr std::int32_t kSolidSlices = 50;
constexpr std::int32_t kMarkerHeights = 10;
constexpr double kMarkerMinRadius = 0.0001;

Cxyz<double> AlongAxis(const Cxyz<double>& position, const Cxyz<double>& axis, double height)
{
    return position + axis * height;
}

Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool IsShaded(std::int32_t mode)
{
    return mode >= 2;
}

// The normal sets the side the disk faces and may oppose the axis. The circle marks the outer rim
// only, so a ring's inner edge gets none.
void DrawDiskWithOutline(CTessDisplayDrawBase& target, const SToolPartStyle& style,
                         std::int32_t element, const Cxyz<double>& centre,
                         const Cxyz<double>& normal, double inner, double outer,
                         const Cxyz<double>& axis)
{
    target.DrawElementDisk(style.mode, centre, normal, inner, outer, element);
    if (style.outline)
        target.DrawCircle(Single(centre), Single(axis), static_cast<float>(outer), element);
}

}  // namespace

double OutlineRadiusAtHeight(const CutterOutline& segments, double cornerRadius, double flatRadius,
                             double height)
{
    const double r = cornerRadius;
    if (segments.empty() || height <= segments.front().y0) {
        // Half the width of the corner circle, whose centre lies at height r: for r = 5 and height
        // 2 the square is 25 - 9 = 16, so the result is 4 plus the flat radius. A negative square,
        // outside the circle, leaves the flat radius alone.
        const double square = r * r - (r - height) * (r - height);
        return (square > 0 ? std::sqrt(square) : 0) + flatRadius;
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const CCutterOutlineSegment& s = segments[i];
        // Only rising segments count, which also keeps the division below from having a zero
        // divisor. Where two of them meet, the earlier one answers. From radius 4 at height 10 to
        // radius 6 at height 20, height 15 gives 5.
        if (s.y0 < s.y1 && s.y0 <= height && height <= s.y1) {
            if (s.x0 == s.x1)
                return s.x0;
            return s.x0 + (s.x1 - s.x0) * (height - s.y0) / (s.y1 - s.y0);
        }
        if (i + 1 < segments.size() && height >= s.y1 && height <= segments[i + 1].y0)
            return 0;
    }
    return segments.back().x1;
}

double DrawToolTip(CTessDisplayDrawBase& target, const SToolPartStyle& style, std::int32_t element,
                   double cornerRadius, double flatRadius, const CutterOutline& segments,
                   const Cxyz<double>& position, const Cxyz<double>& axis, bool tipFirst)
{
    const double r = cornerRadius;
    const double f = flatRadius;
    // Without segments the corner runs up to its widest point, since z0 = r makes q zero and the
    // sweep end at 360.
    const double z0 = segments.empty() ? r : segments.front().y0;
    if (r != 0) {
        // The tube's angle where the corner meets the first segment, in
        // degrees like the rest of the sweep: 270 is the tip, 360 the
        // corner's widest point.
        const double q = std::clamp((r - z0) / r, -1.0, 1.0);
        // For r = 5, a first segment at height 2.5 gives q = 0.5 and an end angle of 330; at
        // height 0 it gives 270, an empty sweep. The clamp keeps asin defined when the segment
        // starts beyond the corner's circle.
        const double endAngle = 360 - std::asin(q) * 180 / Pi;
        target.DrawElementTorus(style.mode, AlongAxis(position, axis, r), axis, r, f, endAngle,
                                element);
    }
    if (style.outline && !segments.empty() && segments.front().x0 <= r)
        target.DrawCircle(Single(AlongAxis(position, axis, z0)), Single(axis),
                          static_cast<float>(segments.front().x0), element);
    // The flat bottom faces away from the tool, hence the negated axis. Hidden parts never get
    // here from DrawToolOutline, so this means the shaded modes.
    if (style.mode != kWireframe)
        DrawDiskWithOutline(target, style, element, position, -axis, 0, f, axis);
    return tipFirst ? r + f : 0;
}

void DrawOutlineSegment(CTessDisplayDrawBase& target, const SOutlineSegmentDraw& draw,
                        const CCutterOutlineSegment& segment, const Cxyz<double>& position,
                        const Cxyz<double>& axis)
{
    const bool shaded = IsShaded(draw.style.mode);
    // Inner radius 0 makes the topmost segment's lower disk a full one. Otherwise it is a ring:
    // after an end radius of 5, a segment starting at 8 is closed from 5 to 8.
    const double inner = draw.topmost ? 0 : draw.previousEndRadius;
    const auto lowerDisk = [&] {
        if (shaded)
            DrawDiskWithOutline(target, draw.style, draw.element,
                                AlongAxis(position, axis, segment.y0), -axis, inner, segment.x0,
                                axis);
    };
    // The lower disk comes before the cone on the way up and after it on the way down, so drawing
    // follows the walk. Order matters where surfaces are blended by alpha.
    if (draw.tipFirst)
        lowerDisk();
    // Shaded cones ignore the caller's slices and stacks; wireframe ones get at least one stack.
    target.DrawSectionCone(draw.style.mode, AlongAxis(position, axis, segment.y0), axis,
                           segment.y1 - segment.y0, segment.x0, segment.x1,
                           shaded ? kSolidSlices : draw.slices,
                           shaded ? 1 : std::max(draw.stacks, 1), draw.element);
    if (!draw.tipFirst)
        lowerDisk();
    if (shaded && draw.topmost)
        DrawDiskWithOutline(target, draw.style, draw.element, AlongAxis(position, axis, segment.y1),
                            axis, 0, segment.x1, axis);
}

// Needs at least one segment: with an empty outline the loop never runs and the tip is not drawn
// either.
void DrawToolOutline(CTessDisplayDrawBase& target, const SToolPartStyle& cutting,
                     const SToolPartStyle& shank, double cornerRadius, double flatRadius,
                     std::uint64_t splitIndex, const CutterOutline& segments,
                     const Cxyz<double>& position, const Cxyz<double>& axis, bool tipFirst,
                     std::int32_t slices, std::int32_t stacks)
{
    const std::size_t count = segments.size();
    double previousEnd = 0;
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = tipFirst ? step : count - 1 - step;
        const SToolPartStyle& style = i < splitIndex ? cutting : shank;
        // Skipping a hidden segment leaves previousEnd at the last drawn one, and a hidden segment
        // 0 takes the tip with it.
        if (style.mode == 0)
            continue;
        // Segment 0 is the tip element whatever splitIndex says, though its style still depends on
        // splitIndex. Shaded cutting and shank parts come to 1 + 3 = 4 and 2 + 3 = 5, the same
        // numbers as the hole shape and holder elements.
        const std::int32_t base = i == 0           ? kToolTipElement
                                  : i < splitIndex ? kToolCuttingElement
                                                   : kToolShankElement;
        const std::int32_t element = base + (IsShaded(style.mode) ? kToolShadedElementOffset : 0);
        // Going up, the tip must be drawn before segment 0, whose lower ring starts at the radius
        // returned here.
        if (i == 0 && tipFirst)
            previousEnd = DrawToolTip(target, style, element, cornerRadius, flatRadius, segments,
                                      position, axis, true);
        const CCutterOutlineSegment& s = segments[i];
        if (s.y1 > s.y0) {
            SOutlineSegmentDraw draw;
            draw.style = style;
            draw.element = element;
            draw.topmost = i == count - 1;
            draw.tipFirst = tipFirst;
            draw.previousEndRadius = previousEnd;
            draw.slices = slices;
            draw.stacks = stacks;
            DrawOutlineSegment(target, draw, s, position, axis);
        } else if (style.mode != kWireframe) {
            // A segment that does not rise becomes a flat ring at its start height. It may run
            // inward or outward, so the radii are sorted: 8 to 5 and 5 to 8 both give the ring
            // from 5 to 8.
            const Cxyz<double> centre = AlongAxis(position, axis, s.y0);
            target.DrawElementDisk(style.mode, centre, axis, std::min(s.x0, s.x1),
                                   std::max(s.x0, s.x1), element);
            if (style.outline)
                target.DrawCircle(Single(centre), Single(axis),
                                  static_cast<float>(std::max(s.x0, s.x1)), element);
        }
        previousEnd = s.x1;
        // Going down, the tip closes the walk, and its result is not needed because no segment
        // follows.
        if (i == 0 && !tipFirst)
            DrawToolTip(target, style, element, cornerRadius, flatRadius, segments, position, axis,
                        false);
    }
}

void DrawHolderProfile(CTessDisplayDrawBase& target, std::int32_t mode, const RealList& profile,
                       const Cxyz<double>& position)
{
    const std::vector<double>& values = profile.Elements();
    const std::size_t count = values.size();
    if (count < 4)
        return;
    const Cxyz<double> up{0, 0, 1};
    // Consecutive pairs overlap, so each point ends one cone and starts the next: six values give
    // two cones. An odd value at the end is ignored.
    for (std::size_t k = 0; k + 3 < count; k += 2) {
        const double d0 = values[k], z0 = values[k + 1];
        const double d1 = values[k + 2], z1 = values[k + 3];
        // Steps at equal or falling height draw nothing, not even a disk.
        if (z1 <= z0)
            continue;
        target.DrawSectionCone(mode, position + up * z0, up, z1 - z0, d0 / 2, d1 / 2, kSolidSlices,
                               1, kHolderElement);
    }
}

void DrawStackedCones(CTessDisplayDrawBase& target, double topHeight,
                      std::span<const double> lengths, std::span<const double> topDiameters,
                      std::span<const double> bottomDiameters)
{
    const std::size_t count =
        std::min({lengths.size(), topDiameters.size(), bottomDiameters.size()});
    const Cxyz<double> up{0, 0, 1};
    double top = topHeight;
    for (std::size_t i = 0; i < count; ++i) {
        const double length = lengths[i];
        if (length > 0)
            target.DrawSectionCone(2, up * (top - length), up, length, bottomDiameters[i] / 2,
                                   topDiameters[i] / 2, kSolidSlices, 1, kHoleShapeElement);
        // The top moves down also when no cone was drawn. From top height 0, lengths 10 and 5 give
        // cones from -10 to 0 and from -15 to -10.
        top -= length;
    }
    // Ends the primitive itself, which the other drawing functions here leave to their caller.
    target.EndPrimitive();
}

void EmitCutterMarker(CTessDisplayDrawBase& target, double cornerRadius, double flatRadius,
                      const CutterOutline& segments, const Cxyz<double>& position,
                      const Cxyz<double>& axis)
{
    target.SelectElementColor(0);
    const double top = cornerRadius + (segments.empty() ? 0 : segments.back().y1);
    // Offsets are laid out with the height along +Z and then turned to the tool's axis, so the
    // outline lookup can work in plain heights.
    const Quaternion turn = QuaternionFromTwoVectors({0, 0, 1}, axis);
    const auto emit = [&](double x, double y, double h) {
        target.DrawPoint(Single(position + QuaternionRotateBack(turn, {x, y, h})), 0);
    };
    for (int i = 0; i <= kMarkerHeights; ++i) {
        // With a top of 20 the heights are 0, 2, 4 and so on up to 20, both ends included.
        const double h = i * top / kMarkerHeights;
        const double radius = OutlineRadiusAtHeight(segments, cornerRadius, flatRadius, h);
        // Below the minimum radius the four points would practically coincide, so one on the axis
        // stands for them, as at the tip of a cutter with no flat radius.
        if (radius >= kMarkerMinRadius) {
            emit(radius, 0, h);
            emit(0, -radius, h);
            emit(-radius, 0, h);
            emit(0, radius, h);
        } else {
            emit(0, 0, h);
        }
    }
}
