#pragma once
#include <cstdint>

#include "Display/EvaTessBase.h"
#include "Platform/CString.h"

class CInspectionResult;

// The name of an entity's attributes, "name (number)" when they carry a
// number; empty for an entity without attributes.
CString InspectionAttributesText(CEntityDatabase& database, CEntityKey key);
// "text= +deviation" for a deviation above 0, else "text= deviation", the
// deviation as a length to the reduced decimal count.
CString InspectionDeviationLabel(const CString& text, double deviation);
// A length as the inspection labels show it.
CString InspectionLength(double millimetres);

// The display evaluator of one inspection result. The results collection
// draws the results, so this one draws nothing; its points are the
// calibrated nominal point and the display point. Its label is made once,
// from the result's attributes and deviation. One thread.
class EvaInspectionResult : public EvaTessBase
{
public:
    // An entity that is not an inspection result raises 5726.
    EvaInspectionResult(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                        std::int32_t secondaryMode, std::int32_t depth);

    void VisitPoints(CPointVisitor& visitor) override;

    const CString& GetLabel() const { return m_label; }
    const CInspectionResult& GetResult() const { return *m_result; }

private:
    const CInspectionResult* m_result = nullptr;
    CString m_label;
};
