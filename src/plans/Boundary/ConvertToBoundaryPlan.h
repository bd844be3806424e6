#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/BoundariesPlan.h"

// Turns the tessellated curves and toolpath frags of another plan's first
// output collection into boundaries of a new boundary collection, expressed
// in the frame of the plan's own tool rotation unless it inherits the input
// plan's. Locked like any entity.
class CConvertToBoundaryPlan : public CBoundariesPlan
{
public:
    CConvertToBoundaryPlan();

    void Save(EntityArchive& archive) override;  // version 1, then the boundaries plan's record
    void Load(EntityArchive& archive) override;  // two versions of 1, else 5712
};

// One boundary per curve or frag member, in member order; other members are
// skipped. The output is stamped last.
class EvaConvertToBoundaryPlan : public EvaBoundariesPlan
{
public:
    using EvaBoundariesPlan::EvaBoundariesPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// The key bound to the plan's input of that id; null when none.
CEntityKey InputKey(const CPlanBase& plan, std::int32_t id);
// The parameter id of the plan's first output, "Boundaries" when it has none.
std::int32_t FirstOutputId(const CPlanBase& plan);
// The first output collection of the plan that the input names: its members.
// A null or missing key raises 5718, another class 5726.
EntityList ReadInputPlanMembers(CEntityDatabase& database, const CPlanBase& plan,
                                std::int32_t inputId);
