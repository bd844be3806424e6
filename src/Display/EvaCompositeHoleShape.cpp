/*
 * Accepts a composite hole shape and adds no drawing of its own.
 */
#include "Display/EvaCompositeHoleShape.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Tessellation/CompositeHoleShape.h"

EvaCompositeHoleShape::EvaCompositeHoleShape(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth)
{
    // Called only for its class check; the result is not needed.
    HeldEntityAs<CCompositeHoleShape>();
}
