/*
 * Draws a drilled hole from its drilling data and, where there is one, the composite shape that
 * the data name by key. The constructor acquires the shape and turns its section lengths into
 * points down the axis; Draw and VisitPoints then only read those points. Draw picks section
 * circles, outlined cones or solid cones from the display mode, the scale and the registry
 * setting, which it reads again on each call.
 */
#include "Display/EvaDrillingData.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/TessDisplayDrawBase.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"

namespace {
constexpr std::int32_t kOutlineStyle = 1;
constexpr std::int32_t kSolidStyle = 2;
// The display mode that shows every hole as its section circles.
constexpr std::int32_t kCirclesMode = 14;
constexpr std::int32_t kConeSlices = 20;
// Circles smaller than this are drawn at it, so that a point of a hole shows.
constexpr double kSmallestCircleRadius = 0.1;  // mm
constexpr float kMarkerRadius = 0.5f;

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
}  // namespace

std::int32_t DrillingDataRenderStyle()
{
    const std::int32_t style = CRegistrySettings::Instance().ReadInt(
        RegistryKeys().graphicsOptions, "DrillingDataRenderStyle", kOutlineStyle);
    // Unknown values become 0, so Draw only has to tell 0, 1 and 2 apart.
    return style == kOutlineStyle || style == kSolidStyle ? style : 0;
}

EvaDrillingData::EvaDrillingData(CEntityDatabase& database, const CEntityKey& key,
                                 std::int32_t primaryMode, std::int32_t secondaryMode,
                                 std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_drillingData(HeldEntityAs<CDrillingData>())
{
    m_throughHole = m_drillingData->throughHole;
    // Drilling data without a shape are valid: m_sectionPoints stays empty, and Draw shows only
    // the axis line.
    if (m_drillingData->shapeKey == kNoEntity)
        return;
    m_shape.Acquire(&database, m_drillingData->shapeKey);
    m_sectionPoints.push_back(m_drillingData->position);
    // The axis points out of the hole, so each length is subtracted. From z 0 with axis (0, 0, 1),
    // lengths 5 and 10 give points at 0, -5 and -15: one more point than there are lengths.
    for (const double length : m_shape->lengths)
        m_sectionPoints.push_back(m_sectionPoints.back() - m_drillingData->axis * length);
}

// Defined here because the header only forward-declares the class that m_shape holds.
EvaDrillingData::~EvaDrillingData() = default;

void EvaDrillingData::Draw(CTessDisplayDrawBase& context, float scale)
{
    const std::int32_t style = DrillingDataRenderStyle();
    const std::int32_t element = m_throughHole ? 2 : 1;
    const CDrillingData& hole = *m_drillingData;
    const CCompositeHoleShape* shape = m_shape.Get();
    if (shape && shape->sectionCount > 0 && !shape->lengths.empty()) {
        // Dividing by the scale cancels the zoom: at scale 2 the radius is 0.25 in model units.
        context.DrawMarker(ToFloat(hole.position), kMarkerRadius / context.m_scale, element);
        const Cxyz<float> axis = ToFloat(hole.axis);
        // Both diameter lists are indexed up to this count, and m_sectionPoints up to one past it.
        const std::size_t sections = shape->lengths.size();
        // Tested before the style, so below scale 1 the sections show as circles even when the
        // style is 0.
        if (GetDisplayMode(scale) == kCirclesMode || scale < 1.0f) {
            for (std::size_t i = 0; i < sections; ++i) {
                const double top = std::max(shape->topDiameters[i] / 2, kSmallestCircleRadius);
                const double bottom =
                    std::max(shape->bottomDiameters[i] / 2, kSmallestCircleRadius);
                context.DrawCircle(ToFloat(m_sectionPoints[i]), axis, static_cast<float>(top),
                                   element);
                context.DrawCircle(ToFloat(m_sectionPoints[i + 1]), axis,
                                   static_cast<float>(bottom), element);
            }
        } else if (style != 0) {
            for (std::size_t i = 0; i < sections; ++i) {
                // A section without a top diameter is left out here, whereas the circles above
                // draw it at the smallest radius.
                if (!(shape->topDiameters[i] > 0))
                    continue;
                const double h = shape->topDiameters[i] / 2;
                const double bottom = shape->bottomDiameters[i] / 2;
                const Cxyz<double>& from = m_sectionPoints[i];
                if (shape->lengths[i] > 0) {
                    const Cxyz<double> d = m_sectionPoints[i + 1] - from;
                    const double l = Length(d);
                    if (!(l > 0))
                        continue;
                    // A section shorter than two stacks' worth still has one.
                    const auto stacks =
                        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::trunc(l * 0.5)));
                    // The cone takes a unit direction and the length apart. One stack covers two
                    // units of length: 7 gives 3 stacks, and 1.5 would give 0 but is raised to 1.
                    context.DrawSectionCone(style, from, d / l, l, h, bottom, kConeSlices, stacks,
                                            element);
                    // The discs close the two ends of the cone.
                    if (style == kSolidStyle) {
                        context.DrawSolidDisc(from, hole.axis, h, element);
                        context.DrawSolidDisc(m_sectionPoints[i + 1], hole.axis, bottom, element);
                    }
                } else if (style == kSolidStyle) {
                    // A section of no length has no wall, so only its top is drawn, as a disc or,
                    // when outlined, as a circle.
                    context.DrawSolidDisc(from, hole.axis, h, element);
                } else {
                    context.DrawCircle(ToFloat(from), axis, static_cast<float>(h), element);
                }
            }
        }
    }
    // Drawn with or without a shape; it runs 2 units from the top, away from the hole.
    context.DrawLine(ToFloat(hole.position), ToFloat(hole.position + hole.axis * 2.0), false,
                     element);
    context.EndPrimitive();
}

void EvaDrillingData::VisitPoints(CPointVisitor& visitor)
{
    visitor.AddPoint(ToFloat(m_drillingData->position), 0);
    const Cxyz<double> bottom =
        m_sectionPoints.size() > 1 ? m_sectionPoints.back() : Cxyz<double>{0, 0, 0};
    visitor.AddPoint(ToFloat(bottom), 0);
}
