#pragma once
#include <cstdint>
#include <span>

#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "Machining/Tools/Cutter.h"

class CTessDisplayDrawBase;

// Drawing a cutting tool through a drawing target: a cutter as the solid of
// revolution of its outline segments (radius, height from the tip) with its
// corner and flat tip, a holder from its (diameter, height) profile, the
// stacked cones of a hole shape and the light marker of a cutter at a
// toolpath position. Display modes: 0 hidden, 1 wireframe, 2 shaded in the
// colour's alpha, 3 shaded opaque. They keep no state.

// Elements of the tool's parts: tip, cutting part, shank part in wireframe;
// the same plus kToolShadedElementOffset in the shaded modes.
inline constexpr std::int32_t kToolTipElement = 0;
inline constexpr std::int32_t kToolCuttingElement = 1;
inline constexpr std::int32_t kToolShankElement = 2;
inline constexpr std::int32_t kToolShadedElementOffset = 3;
inline constexpr std::int32_t kHolderElement = 5;
inline constexpr std::int32_t kHoleShapeElement = 4;

struct SToolPartStyle
{
    std::int32_t mode = 0;
    bool outline = false;  // circles at the part's disks
};

// Segments below splitIndex form the cutting part. Walked from the top
// segment down, or from the tip up when tipFirst is set; slices and stacks
// apply to wireframe.
void DrawToolOutline(CTessDisplayDrawBase& target, const SToolPartStyle& cutting,
                     const SToolPartStyle& shank, double cornerRadius, double flatRadius,
                     std::uint64_t splitIndex, const CutterOutline& segments,
                     const Cxyz<double>& position, const Cxyz<double>& axis, bool tipFirst,
                     std::int32_t slices, std::int32_t stacks);

// The corner (a torus section of tube radius r about a circle of radius f,
// up to the first segment's start height) and the flat bottom; answers the
// radius that a segment drawn after it from the tip closes onto, r + f, or 0
// when walking top first.
double DrawToolTip(CTessDisplayDrawBase& target, const SToolPartStyle& style, std::int32_t element,
                   double cornerRadius, double flatRadius, const CutterOutline& segments,
                   const Cxyz<double>& position, const Cxyz<double>& axis, bool tipFirst);

struct SOutlineSegmentDraw
{
    SToolPartStyle style;
    std::int32_t element = 0;
    bool topmost = false;
    bool tipFirst = false;
    // The end radius of the segment drawn just before: the inner radius of
    // this one's lower disk unless it is the topmost.
    double previousEndRadius = 0;
    std::int32_t slices = 50;
    std::int32_t stacks = 1;
};

// The truncated cone of one rising segment with its closing disks.
void DrawOutlineSegment(CTessDisplayDrawBase& target, const SOutlineSegmentDraw& draw,
                        const CCutterOutlineSegment& segment, const Cxyz<double>& position,
                        const Cxyz<double>& axis);

// One truncated cone about +Z for every rise of the (d, z) profile, from the
// position raised by the lower height; nothing for fewer than four values.
void DrawHolderProfile(CTessDisplayDrawBase& target, std::int32_t mode, const RealList& profile,
                       const Cxyz<double>& position);

// Filled cones about +Z hanging from the top height, one per segment of
// positive length; the lists are read up to the shortest one.
void DrawStackedCones(CTessDisplayDrawBase& target, double topHeight,
                      std::span<const double> lengths, std::span<const double> topDiameters,
                      std::span<const double> bottomDiameters);

// Points in element 0 at eleven heights from the tip to the corner radius
// above the outline's top: four around the axis, or one on it where the
// cutter has no width.
void EmitCutterMarker(CTessDisplayDrawBase& target, double cornerRadius, double flatRadius,
                      const CutterOutline& segments, const Cxyz<double>& position,
                      const Cxyz<double>& axis);

// The cutter's radius at height h: the corner's below the first segment,
// 0 in a gap between segments (its upper end included), else the segment's,
// and above the outline its last end radius.
double OutlineRadiusAtHeight(const CutterOutline& segments, double cornerRadius, double flatRadius,
                             double height);
