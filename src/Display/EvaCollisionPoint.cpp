/*
 * Draws a collision point as one oriented marker and reports its position as its only point, both
 * read straight from the held entity.
 */
#include "Display/EvaCollisionPoint.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplayDrawBase.h"
#include "Tessellation/CollisionPoint.h"

// The base is constructed before m_point, so the entity is already held when HeldEntityAs checks
// its class.
EvaCollisionPoint::EvaCollisionPoint(CEntityDatabase& database, const CEntityKey& key,
                                     std::int32_t primaryMode, std::int32_t secondaryMode,
                                     std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_point(HeldEntityAs<CCollisionPoint>())
{
}

void EvaCollisionPoint::Draw(CTessDisplayDrawBase& context, float)
{
    context.DrawOrientedMarker(m_point->position, m_point->direction);
    context.EndPrimitive();
}

void EvaCollisionPoint::VisitPoints(CPointVisitor& visitor)
{
    visitor.AddPoint(m_point->position, 0);
}
