#pragma once
#include <cstdint>

#include "Display/EvaTessBaseCollection.h"

class CHoleDataCollection;

// The display evaluator of a hole data collection: the members draw
// themselves, each prepared in the drawing or the given mode, in every pass
// and never culled; the points of the collection are the hole tops alone,
// so that the extent of detected holes is that of the places to drill.
class EvaHoleDataCollection : public EvaTessBaseCollection
{
public:
    // An entity that is not a hole data collection raises 5726.
    EvaHoleDataCollection(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth);
    ~EvaHoleDataCollection() override;

    // Every member, made first when new, prepared for drawing and drawn.
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // Every member prepared in the mode and drawn, its pick name popped when
    // picking; the restart and the pass are not looked at. Answers 0.
    std::int32_t DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                             std::int32_t restart, std::int32_t pass) override;
    // Each member's position in single precision, members in order; a member
    // that is not drilling data raises 5726, one without an entity 5718.
    void VisitPoints(CPointVisitor& visitor) override;

private:
    const CHoleDataCollection* m_collection = nullptr;
};
