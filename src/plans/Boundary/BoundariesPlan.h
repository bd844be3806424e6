#pragma once
#include <cstdint>

#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kTypeBoundariesPlan = 5159;
inline constexpr std::int32_t kParamBoundariesIn = 7010;
inline constexpr std::int32_t kParamBoundaries = 6980;

// The plan that lets an existing boundary collection take part in the plan
// graph with the cutter it was made for and that cutter's A, B and C
// rotations: its output "Boundaries" is the very collection its input
// "BoundariesIn" names. The base of the other boundary plan kinds, which
// share its two groups of parameters. Locked like any entity.
class CBoundariesPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CBoundariesPlan();

    // The cutter and holder the boundaries belong to, and their thickness.
    static void DeclareBoundaryToolParameters(CPlanBase& plan);
    // The displayed A, B, C rotations and the tool rotations built from them.
    static void DeclareDisplayRotationParameters(CPlanBase& plan);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // raises 5712 for another class version
    // This kind binds its input's collection; the derived kinds that use it
    // create a new boundary collection.
    bool CreateOutputs(EvaPlan& evaluator) override;

protected:
    explicit CBoundariesPlan(std::int32_t kind);
};

// Computes nothing: the output is the input collection.
class EvaBoundariesPlan : public EvaPlan
{
public:
    EvaBoundariesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
