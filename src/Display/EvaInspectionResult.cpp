/*
 * Builds the texts that inspection results are labelled with, and the evaluator that keeps one
 * result's label and points. The free functions build on each other: the deviation label joins a
 * name to a formatted length.
 */
#include "Display/EvaInspectionResult.h"

#include "Core/DecimalSettings.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Tessellation/InspectionEntities.h"

CString InspectionAttributesText(CEntityDatabase& database, CEntityKey key)
{
    // Tested before the holder is opened, so that an entity without attributes gives an empty
    // text.
    if (database.GetEntityStore().GetAttributesKey(key) == kNoEntity)
        return {};
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    if (attributes->number != 0)
        return attributes->name + " (" + FormatInt(attributes->number) + ")";
    return attributes->name;
}

CString InspectionLength(double millimetres)
{
    return FormatLength(millimetres, ReducedDecimalPlaces.load(), DecimalSymbol);
}

CString InspectionDeviationLabel(const CString& text, double deviation)
{
    // Only the plus sign is added here: 0.05 follows "= +", while 0 follows "= " and a negative
    // value relies on the sign in its own number text.
    return text + (deviation > 0 ? "= +" : "= ") + InspectionLength(deviation);
}

EvaInspectionResult::EvaInspectionResult(CEntityDatabase& database, const CEntityKey& key,
                                         std::int32_t primaryMode, std::int32_t secondaryMode,
                                         std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_result(HeldEntityAs<CInspectionResult>())
{
    m_label =
        InspectionDeviationLabel(InspectionAttributesText(database, key), m_result->deviation);
}

void EvaInspectionResult::VisitPoints(CPointVisitor& visitor)
{
    visitor.AddPoint(m_result->shiftedNominalPoint, 0);
    visitor.AddPoint(m_result->displayPoint, 0);
}
