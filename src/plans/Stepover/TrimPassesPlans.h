#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

namespace TrimPlanParam {
inline constexpr std::int32_t TrimmedOutPasses = 7346;
}  // namespace TrimPlanParam

// The plans that edit the finished passes of another plan, named by
// MachiningPassesIn. They answer that plan's kind as their own, so that
// plans downstream take edited passes for the passes they came from. Their
// archive part is a version word (1) in front of the machining plan record.
class CTrimPassesBasePlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    explicit CTrimPassesBasePlan(std::int32_t kind) : CMachiningBasePlan(kind) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // The kind of the plan named by MachiningPassesIn, asked of that plan;
    // an unbound source raises 5718.
    std::int32_t GetPlanType() override;
    bool CreateOutputs(EvaPlan& evaluator) override;  // the passes collection
};

// The two plans that trim passes to surfaces after the fact: the source,
// its constraint boundaries and surfaces, the protected surfaces and the
// machining parameters of the kind. Besides the passes their output holds
// what the trimming removes.
class CTrimPassesPlan : public CTrimPassesBasePlan
{
public:
    explicit CTrimPassesPlan(std::int32_t kind);

    void Save(EntityArchive& archive) override;
    // Two version words, each 1, then the machining plan record.
    void Load(EntityArchive& archive) override;
    // MachiningPasses, then TrimmedOutPasses; true only when both were made.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Trims the passes to the protected surfaces or a stock model.
class CTrimPassesToSurfacePlan : public CTrimPassesPlan
{
public:
    CTrimPassesToSurfacePlan() : CTrimPassesToSurfacePlan(kTypeTrimPassesToSurfacePlan) {}

    void Save(EntityArchive& archive) override;
    // Archives of software 4.0 lack this class's version word.
    void Load(EntityArchive& archive) override;

protected:
    explicit CTrimPassesToSurfacePlan(std::int32_t kind);
};

// Keeps the passes that another tool holder can still reach.
class CTrimPassesToHolderPlan final : public CTrimPassesToSurfacePlan
{
public:
    CTrimPassesToHolderPlan() : CTrimPassesToSurfacePlan(kTypeTrimPassesToHolderPlan) {}
};

// Trims the passes again to boundaries, a Z range and segment positions;
// one output, which shares the source's frag adjacency.
class CToolpathEditingPlan final : public CTrimPassesBasePlan
{
public:
    CToolpathEditingPlan();

    void Save(EntityArchive& archive) override;
    // Two version words, each 1, then the machining plan record.
    void Load(EntityArchive& archive) override;
};
