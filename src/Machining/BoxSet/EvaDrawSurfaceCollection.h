#pragma once
#include <cstdint>
#include <span>

#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"

// The display evaluator of a surface collection: a triangle box set that
// draws its members, takes the collection's rotation angles once it has
// members, gives its members the smoothing display defaults in the smoothed
// mode and answers picks through the box set's area walk. One thread.
class EvaDrawSurfaceCollection : public EvaBoxSet
{
public:
    // The entity reference is released at once; UpdateMembers takes it again.
    EvaDrawSurfaceCollection(CEntityDatabase& database, const CEntityKey& key,
                             std::int32_t primaryMode, std::int32_t secondaryMode,
                             std::int32_t depth);
    ~EvaDrawSurfaceCollection() override;

    // With primary 12 a secondary 14 or 15 becomes 12, and every member gets
    // the smoothing display defaults (set ones are kept).
    bool SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode) override;
    // The members, then, the first time the collection has any, its
    // rotation angles.
    void UpdateMembers(bool release) override;
    // Edges only in the border-edge modes 14 and 15.
    void AddPickCandidates(CSurfacePick& pick) override;

    bool IsRotationTaken() const { return m_rotationTaken; }

private:
    bool m_rotationTaken = false;
};

// The factory's creators of the box set and the drawing collection.
std::span<const SEvaluatorCreatorRow> BoxSetEvaluatorCreators();
