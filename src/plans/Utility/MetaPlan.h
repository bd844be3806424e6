#pragma once
#include <cstdint>

#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kParamSourcePlanInput = 6841;
inline constexpr std::int32_t kParamDeltaPlan = 7246;
inline constexpr std::int32_t kParamMetaOperationId = 6843;
inline constexpr std::int32_t kParamOutputID = 6844;
inline constexpr std::int32_t kParamDeltaPlanOutputID = 7247;
inline constexpr std::int32_t kParamMetaIndices = 7299;

// The outputs of a plan that edits one output of its source plan: the
// output named by OutputID becomes a new entity of the source output's type,
// every other output is the source's own entity, shared.
bool CreateMirroredOutputs(CPlanBase& plan, EvaPlan& evaluator);

// The members of the plan's own output named by OutputID: emptied, given the
// source collection's settings, then the keys. An id that names no output
// raises 5718.
void FillMirroredOutput(EvaPlan& evaluator, std::int32_t outputId, CEntityKey sourceCollection,
                        const EntityList& keys);

// The collection a plan binds under the output id, read by key: 5718 for a
// plan or output that is missing, 5726 for a key that is not a plan.
CEntityKey FindPlanOutput(CEntityDatabase& database, CEntityKey planKey, std::int32_t outputId);

// A plan that stands for its source plan and fills one output mirrored
// from it: it reports the source's plan type, so plans that expect the
// source's kind take it in the source's place. Locked like any entity.
class CMirroredOutputPlan : public CSimplePlan
{
public:
    using CSimplePlan::CSimplePlan;

    std::int32_t GetPlanType() override;
    bool CreateOutputs(EvaPlan& evaluator) override;  // CreateMirroredOutputs
};

// An edited copy of one output of a source plan: members picked by position,
// the members of a delta plan's output added, combined with the source's
// members by union, subtraction or intersection.
class CMetaPlan : public CMirroredOutputPlan
{
public:
    CMetaPlan();
};

class EvaMetaPlan : public EvaPlan
{
public:
    EvaMetaPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
