#pragma once
#include <cstdint>

#include "Display/EvaTessBase.h"

class CCollisionPoint;

// The display evaluator of a collision point: a marker at the place, turned
// along the point's direction. Holds the point for reading; one thread.
class EvaCollisionPoint : public EvaTessBase
{
public:
    // An entity that is not a collision point raises 5726.
    EvaCollisionPoint(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                      std::int32_t secondaryMode, std::int32_t depth);

    // The marker, then the primitive is ended, so none is left open.
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    void VisitPoints(CPointVisitor& visitor) override;  // the position

private:
    const CCollisionPoint* m_point = nullptr;
};
