/*
 * Shows an inspection vector as a line, with markers and a circle where the entity has them. The
 * constructor copies the two ends into a point list with a grid over it, and drawing and visiting
 * both walk that grid. Markers and circle are read from the held entity at each call instead.
 */
#include "Display/EvaInspectionVector.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/ParameterSpaceDrawing.h"
#include "Display/TessDisplayDrawBase.h"
#include "Tessellation/InspectionEntities.h"

namespace {
// Circles smaller than this have nothing to show.
constexpr double kSmallestCircleRadius = 0.001;  // mm
}  // namespace

EvaInspectionVector::EvaInspectionVector(CEntityDatabase& database, const CEntityKey& key,
                                         std::int32_t primaryMode, std::int32_t secondaryMode,
                                         std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_vector(HeldEntityAs<CInspectionVector>())
{
    m_points = {m_vector->start, m_vector->end};
    // The grid spans points 0 and 1 of m_points, so its count must stay equal to the number of
    // points stored above.
    m_grid.start = 0;
    m_grid.count = 2;
    m_grid.run = true;
}

void EvaInspectionVector::Draw(CTessDisplayDrawBase& context, float)
{
    DrawGridPolyline(context, CGridPointSource(m_points), m_grid);
    if (m_vector->hasMarkers) {
        const auto radius = static_cast<float>(m_vector->markerRadius);
        context.DrawMarker(m_vector->firstMarker, radius, 2);
        context.DrawMarker(m_vector->secondMarker, radius, 2);
        context.EndPrimitive();
    }
    // A radius of exactly 0.001 is still drawn; 0.0005 is not, nor is a NaN, which fails the
    // comparison.
    if (m_vector->onCircle && m_vector->circleRadius >= kSmallestCircleRadius) {
        const Cxyz<double>& axis = m_vector->circleAxis;
        context.DrawCircle(
            m_vector->circleCentre,
            {static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z)},
            static_cast<float>(m_vector->circleRadius), 1);
    }
}

void EvaInspectionVector::VisitPoints(CPointVisitor& visitor)
{
    VisitGridPolyline(visitor, CGridPointSource(m_points), m_grid);
    if (m_vector->hasMarkers) {
        // Only the marker's point is given, not its radius, so the extent does not allow for the
        // sphere around it.
        visitor.AddPoint(m_vector->firstMarker, 0);
        visitor.AddPoint(m_vector->secondMarker, 0);
    }
}
