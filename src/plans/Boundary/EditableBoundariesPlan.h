#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/BoundariesPlan.h"

// Owns an editable boundary collection whose members its run does not
// compute: whatever edits put there stays. Plans of the first version bound
// an ordinary boundary collection, which loading moves into a new editable
// one. Locked like any entity.
class CEditableBoundariesPlan : public CBoundariesPlan
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    CEditableBoundariesPlan();

    void Save(EntityArchive& archive) override;
    // Versions 1 and 2, else 5712.
    void Load(EntityArchive& archive) override;

private:
    // The old output's members, settings and attributes move into a new,
    // committed editable collection that the output is bound to; the old
    // collection stays in the database.
    void ConvertVersion1Output(CEntityDatabase& database);
};

// Stamps the plan's tool or rotations on its collection; the members stay.
class EvaEditableBoundariesPlan : public EvaBoundariesPlan
{
public:
    using EvaBoundariesPlan::EvaBoundariesPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
