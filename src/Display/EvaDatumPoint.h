#pragma once
#include <cstdint>

#include "Display/EvaTessBase.h"

class CDatumPoint;

// The display evaluator of a datum point: its three axes as lines from the
// origin in element 1. One thread.
class EvaDatumPoint : public EvaTessBase
{
public:
    // An entity that is not a datum point raises 5726.
    EvaDatumPoint(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                  std::int32_t secondaryMode, std::int32_t depth);

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // The origin, then the X, Y and Z ends.
    void VisitPoints(CPointVisitor& visitor) override;

private:
    const CDatumPoint* m_datum = nullptr;
};
