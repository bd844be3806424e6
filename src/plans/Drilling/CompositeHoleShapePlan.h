#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kParamCompositeHoleShape = 7658;

// The plan a drilling data plan names as its hole shape: its output
// collection holds the composite hole shapes to drill. Nothing else of its
// own; running it computes nothing.
class CCompositeHoleShapePlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CCompositeHoleShapePlan() : CPlanBase(kTypeCompositeHoleShapePlan) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // raises 5712 for another class version
    // A new, empty entity collection for the shapes.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Computes nothing: the shapes are put into the output by whoever makes them.
class EvaCompositeHoleShapePlan : public EvaPlan
{
public:
    EvaCompositeHoleShapePlan(CEntityDatabase& database, CEntityKey planKey)
        : EvaPlan(database, planKey)
    {
    }

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
