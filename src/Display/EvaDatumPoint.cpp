/*
 * Draws a datum point as three lines from its origin and reports the origin and the line ends as
 * its points.
 */
#include "Display/EvaDatumPoint.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplayDrawBase.h"
#include "Tessellation/InspectionEntities.h"

EvaDatumPoint::EvaDatumPoint(CEntityDatabase& database, const CEntityKey& key,
                             std::int32_t primaryMode, std::int32_t secondaryMode,
                             std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_datum(HeldEntityAs<CDatumPoint>())
{
}

void EvaDatumPoint::Draw(CTessDisplayDrawBase& context, float)
{
    // The braced list holds its own copies of the ends until the loop finishes, so the reference
    // stays valid even if the getters return temporaries.
    for (const Cxyz<float>& end :
         {m_datum->GetXAxisEnd(), m_datum->GetYAxisEnd(), m_datum->GetZAxisEnd()})
        context.DrawLine(m_datum->origin, end, false, 1);
    context.EndPrimitive();
}

void EvaDatumPoint::VisitPoints(CPointVisitor& visitor)
{
    visitor.AddPoint(m_datum->origin, 0);
    visitor.AddPoint(m_datum->GetXAxisEnd(), 0);
    visitor.AddPoint(m_datum->GetYAxisEnd(), 0);
    visitor.AddPoint(m_datum->GetZAxisEnd(), 0);
}
