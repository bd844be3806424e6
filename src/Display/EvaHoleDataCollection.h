#pragma once
#include <cstdint>

#include "Display/EvaTessBaseCollection.h"

class CHoleDataCollection;

// The display evaluator of a hole data collection: the members draw
// themselves, and the points of the collection are the hole tops alone, so
// that the extent of detected holes is that of the places to drill.
// Placeholder: its own drawing, which prepares each member in the drawing
// or given mode before it draws and pops the member's pick name after it in
// picking, needs the drawing back end; until then the members draw as the
// base lets them, in every pass.
class EvaHoleDataCollection : public EvaTessBaseCollection
{
public:
    // An entity that is not a hole data collection raises 5726.
    EvaHoleDataCollection(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth);
    ~EvaHoleDataCollection() override;

    // Each member's position in single precision, members in order; a member
    // that is not drilling data raises 5726, one without an entity 5718.
    void VisitPoints(CPointVisitor& visitor) override;

private:
    const CHoleDataCollection* m_collection = nullptr;
};
