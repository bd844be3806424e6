#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kParamCollectionOfPlansIn = 6775;
inline constexpr std::int32_t kParamCollectionOfPlansOut = 6778;

// A plan that stands for the plans of a plan collection: the queue holds it
// until every member has finished, and its plan list is its members'. It
// computes nothing. Locked like any entity.
class CPlanOfPlans : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    CPlanOfPlans();

    // Version 1 plans named a generic collection: loading one moves its
    // members into a new plan collection that input and output then name.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // raises 5712 for another class version
    // A collection that reaches this plan again, directly or through nested
    // plans of plans, is refused with an error line naming the plan: the
    // queue then holds the plan for none of its members, so that it fails
    // when it runs instead of waiting on itself, and the plan list raises.
    void CollectInputKeys(MSet<CEntityKey>& keys) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
    void AddOwnKey(MSet<CEntityKey>& keys) override;
    // Logs the error line when it answers true.
    bool ListsItself() const;

private:
    CEntityKey InputCollection() const;
    void ConvertCollection();
};

class EvaPlanOfPlans : public EvaPlan
{
public:
    EvaPlanOfPlans(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// The plans of a plan of plans, nested plans of plans expanded, in order.
EntityList MemberPlansOf(CEntityDatabase& database, CEntityKey planOfPlans);
// The same of the plan of plans that the evaluator's input names.
EntityList MemberPlansOfInput(EvaPlan& evaluator, std::int32_t inputId);
