/*
 * Turns a tool geometry into three (radius, height) outlines with their boxes and two cutters,
 * then measures those outlines at a tool position. Build adjusts its own copy of the geometry
 * first, because the outlines and the cutters are made from the adjusted radius. MeasureExtent
 * sends each outline through MeasureOutline, which picks points by style and leaves the revolved
 * styles to MeasureToolOutline. The points of all three go into the one measure passed in.
 */
#include "Display/ToolShape.h"

#include <algorithm>
#include <cmath>

#include "Machining/Tools/CutterOutline.h"
#include "Tessellation/MeasureVectorRange.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
constexpr double kThicknessDifference = 1e-6;
constexpr double kRingRadiusFloor = 0.0001;
constexpr int kRingCount = 11;

Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// A circle about the Z axis reaches its X and Y extremes on those axes, so these four points give
// the box of the whole circle.
void AddTurnedPoint(FloatBox& box, double radius, double height)
{
    const auto r = static_cast<float>(radius);
    const auto h = static_cast<float>(height);
    box.Extend({r, 0, h});
    box.Extend({-r, 0, h});
    box.Extend({0, r, h});
    box.Extend({0, -r, h});
}

// The outline's widest radius at the height, 0 where no segment spans it.
double OutlineRadiusAt(const CutterOutline& outline, double height)
{
    double radius = 0;
    bool found = false;
    for (const CCutterOutlineSegment& s : outline) {
        const double low = std::min(s.y0, s.y1), high = std::max(s.y0, s.y1);
        // Both limits are inclusive, so a height at a joint is tested against both segments and
        // the wider one wins.
        if (height < low || height > high)
            continue;
        // A level segment would divide by zero, so its wider end is taken. Otherwise the radius is
        // interpolated: from (2, 0) to (4, 10), height 5 gives 3.
        const double r = high == low ? std::max(s.x0, s.x1)
                                     : s.x0 + (s.x1 - s.x0) * (height - s.y0) / (s.y1 - s.y0);
        radius = found ? std::max(radius, r) : r;
        found = true;
    }
    return radius;
}

// Two unit directions across the unit axis.
void AcrossAxis(const Cxyz<double>& axis, Cxyz<double>& u, Cxyz<double>& v)
{
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero and lose its direction.
    const Cxyz<double> helper =
        std::fabs(axis.x) < 0.9 ? Cxyz<double>{1, 0, 0} : Cxyz<double>{0, 1, 0};
    u = Cross(axis, helper);
    const double length = Length(u);
    u = u / (length == 0 ? 1.0 : length);
    v = Cross(axis, u);
}
}  // namespace

CToolShape::CToolShape()
{
    // OutlineBox only extends a box, so each one has to start from the empty range.
    m_bodyOutline.box = EmptyFloatRange();
    m_holderOutline.box = EmptyFloatRange();
    m_extraOutline.box = EmptyFloatRange();
}

CToolShape CToolShape::Build(const CToolGeometry& geometry, const RealList& extraDefinition)
{
    CToolShape shape;
    shape.m_toolGeometry = geometry;
    CToolGeometry& tool = shape.m_toolGeometry;
    // The difference is signed. With XY 0.5 and Z 0.2 it is 0.3, so a diameter of 10 becomes 9.4
    // and a radius of 5 becomes 4.7; with Z the larger, both grow.
    const double d = tool.ToolThicknessXY - tool.ToolThicknessZ;
    if (std::fabs(d) > kThicknessDifference) {
        tool.ToolCutterDiameter = std::max(tool.ToolCutterDiameter - 2 * d, 0.0);
        tool.CutterRadius = std::max(tool.CutterRadius - d, 0.0);
    }
    const auto build = [&](SToolOutline& outline, const RealList& second) {
        BuildCutterOutline(outline.segments, outline.cuttingSegmentCount, tool.CutterRadius,
                           tool.ToolCornerRadius, tool.ToolTaperAngle, tool.ToolFluteLength,
                           tool.ToolBodyDefinition, second);
    };
    build(shape.m_holderOutline, tool.ToolHolderDefinition);
    build(shape.m_extraOutline, extraDefinition);
    build(shape.m_bodyOutline, RealList());
    for (SToolOutline* outline :
         {&shape.m_bodyOutline, &shape.m_holderOutline, &shape.m_extraOutline})
        OutlineBox(outline->box, outline->segments);
    // Needs the holder outline built above; the offset cutter in turn is derived from this cutter,
    // so the order matters.
    shape.m_cutter.InitWithOutline(tool.CutterRadius, tool.ToolCornerRadius,
                                   shape.m_holderOutline.segments,
                                   shape.m_holderOutline.cuttingSegmentCount);
    shape.m_offsetCutter.InitOffset(shape.m_cutter, tool.ToolExtraValue, tool.ToolThicknessZ, 0);
    shape.m_valid = true;
    return shape;
}

void CToolShape::OutlineBox(FloatBox& box, const CutterOutline& outline)
{
    box.Extend({0, 0, 0});
    const CCutterOutlineSegment* previous = nullptr;
    for (const CCutterOutlineSegment& s : outline) {
        if (!previous || previous->x1 != s.x0 || previous->y1 != s.y0)
            AddTurnedPoint(box, s.x0, s.y0);
        AddTurnedPoint(box, s.x1, s.y1);
        previous = &s;
    }
}

void CToolShape::MeasureExtent(CMeasureVectorRange& measure, std::int32_t bodyStyle,
                               std::int32_t holderStyle, std::int32_t extraStyle,
                               const Cxyz<double>& position, const Cxyz<double>& axis) const
{
    // Reset once here and not per outline, so that the points of all three accumulate.
    measure.SetRotation(0, 0, 0);
    measure.count = 0;
    MeasureOutline(measure, bodyStyle, m_bodyOutline, position, axis);
    MeasureOutline(measure, holderStyle, m_holderOutline, position, axis);
    MeasureOutline(measure, extraStyle, m_extraOutline, position, axis);
}

void CToolShape::MeasureOutline(CMeasureVectorRange& measure, std::int32_t style,
                                const SToolOutline& outline, const Cxyz<double>& position,
                                const Cxyz<double>& axis) const
{
    const Cxyz<float> p = Single(position);
    switch (style) {
    case kStylePosition:
        measure.AddPoint(p, 0);
        break;
    case kStyleCross:
        for (const Cxyz<float>& offset :
             {Cxyz<float>{m_crossSize, 0, 0}, Cxyz<float>{-m_crossSize, 0, 0},
              Cxyz<float>{0, m_crossSize, 0}, Cxyz<float>{0, -m_crossSize, 0}})
            measure.AddPoint(p + offset, 0);
        break;
    case 11:
    case 13:
    case 14:
    case 17:
        MeasureToolOutline(measure, m_toolGeometry.ToolCornerRadius, outline.segments, position,
                           axis);
        break;
    default:
        break;
    }
}

void MeasureToolOutline(CMeasureVectorRange& measure, double cornerRadius,
                        const CutterOutline& outline, const Cxyz<double>& position,
                        const Cxyz<double>& axis)
{
    const double lastHeight = outline.empty() ? 0.0 : outline[outline.size() - 1].y1;
    // With corner radius 2 and last height 48 the step is 5 and the last ring lies at 50, above
    // the outline's end. If no segment spans that height, the radius is 0 and the ring shrinks to
    // a point on the axis.
    const double step = (cornerRadius + lastHeight) / 10;
    const double axisLength = Length(axis);
    const Cxyz<double> a = axisLength == 0 ? Cxyz<double>{0, 0, 1} : axis / axisLength;
    Cxyz<double> u, v;
    AcrossAxis(a, u, v);
    for (int ring = 0; ring < kRingCount; ++ring) {
        const double height = ring * step;
        const Cxyz<double> centre = position + a * height;
        const double radius = OutlineRadiusAt(outline, height);
        // Negated so that a radius that is not a number also takes this branch.
        if (!(radius >= kRingRadiusFloor)) {
            measure.AddPoint(Single(centre), 0);
            continue;
        }
        for (const Cxyz<double>& across : {u, u * -1.0, v, v * -1.0})
            measure.AddPoint(Single(centre + across * radius), 0);
    }
}
