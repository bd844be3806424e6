#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

namespace ConvertParam {
inline constexpr std::int32_t Tessellations = 6810;
inline constexpr std::int32_t Geometry = 6806;
inline constexpr std::int32_t SourcePlan = 6841;
inline constexpr std::int32_t OutputID = 6844;
}  // namespace ConvertParam

// Gathers the model-space boundary curves behind the trimmed and
// triangulated surfaces of another plan's first output into its Geometry.
// Locked like any entity.
class CConvertPCurveToTopCurvePlan : public CSimplePlan
{
public:
    CConvertPCurveToTopCurvePlan();

    bool CreateOutputs(EvaPlan& evaluator) override;
};

// One run, one thread. A source without outputs, a surface without a
// geometry key and a geometry naming a boundary by no key fail the plan.
class EvaConvertPCurveToTopCurvePlan : public EvaPlan
{
public:
    EvaConvertPCurveToTopCurvePlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// Exposes one output of its source plan as its own: under the id of the
// source's primary output when the entity types agree, else under its own
// id. It computes nothing, and answers its source's plan type. The edited
// passes kind is built on it. Locked like any entity.
class CConvertToPrimaryOutputPlan : public CSimplePlan
{
public:
    explicit CConvertToPrimaryOutputPlan(std::int32_t kind = kTypeConvertToPrimaryOutputPlan);

    // An unset or unknown SourcePlan raises 5718, one that is no plan 5726.
    std::int32_t GetPlanType() override;
    bool CreateOutputs(EvaPlan& evaluator) override;  // always true
};

// The chosen output of an edit plan as a plan of its own, with the tool of
// the passes plan behind that edit plan. Its archive part is a version word
// (1) in front of the simple plan record.
class CEditedPassesPlan final : public CConvertToPrimaryOutputPlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CEditedPassesPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;

private:
    // The cutter, tool data, catalogue and rotation groups, their defaults
    // read from the MachiningPassesIn of the source plan.
    void DeclareSourceToolParameters();
};

// Writes nothing: the outputs were bound when they were made.
class EvaConvertToPrimaryOutputPlan : public EvaPlan
{
public:
    EvaConvertToPrimaryOutputPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;  // always true
};
