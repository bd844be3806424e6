/*
 * Walks from a given plan back towards its tessellation and gathers the workplane steps met on the
 * way. Accumulate dispatches on the plan's type and AccumulateMeta picks the way through a meta
 * plan; they call each other until a tessellation plan, or a type that is not followed, ends the
 * walk. Both work on the one transform passed by reference. A visited set, made anew for each
 * outer call, catches a chain that closes on itself.
 */
#include "plans/Framework/PlanWorkPlane.h"

#include <set>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "Tessellation/TessWorkPlane.h"
#include "Tessellation/TessellationProvenance.h"

namespace {
// "MetaOperation": 0 combines the inputs, 1 and 2 forward "SourcePlan".
constexpr int kMetaCombine = 0;
constexpr int kMetaForward = 1;
constexpr int kMetaForwardAlso = 2;

bool Accumulate(CEntityDatabase& database, CEntityKey planKey, const EntityList& sourceKeys,
                CWorkPlaneTransform& transform, std::set<CEntityKey>& visited);

// The plan's "SourcePlan" (or other key parameter), cached or evaluated.
CEntityKey KeyParameter(EvaPlan& plan, std::int32_t id)
{
    CEntityKey key = kNoEntity;
    plan.TryGetEntityKeyParameter(id, key);
    return key;
}

// An empty keys list passes for any set, so without source keys a combining plan follows its first
// bound input.
bool ContainsAll(const EntityList& set, const EntityList& keys)
{
    for (const CEntityKey key : keys.Elements())
        if (!set.Contains(key))
            return false;
    return true;
}

bool AccumulateMeta(CEntityDatabase& database, CEntityKey planKey, const EntityList& sourceKeys,
                    CWorkPlaneTransform& transform, std::set<CEntityKey>& visited)
{
    const std::unique_ptr<EvaPlan> plan = EvaPlan::EvaPlanInteractive(database, planKey);
    int operation = 0;
    if (!plan->TryGetIntParameter(kParamMetaOperation, operation))
        return false;
    if (operation == kMetaForward || operation == kMetaForwardAlso)
        return Accumulate(database, KeyParameter(*plan, kParamSourcePlan), sourceKeys, transform,
                          visited);
    if (operation != kMetaCombine)
        return false;
    // The keys are copied in a block of their own, so the holder on the record is gone before the
    // inputs' plans are opened.
    std::vector<CEntityKey> inputs;
    {
        const CEntityHolderR<CPlanBase> record(&database, planKey);
        for (const CPlanIORecord& input : record->Inputs())
            if (input.key != kNoEntity)
                inputs.push_back(input.key);
    }
    // The first input whose sources cover all the requested keys decides, even if its branch then
    // contributes nothing. With inputs A {1, 2} and B {2, 3}, key 3 leads to B and key 2 to A,
    // while 1 and 3 together match neither.
    for (const CEntityKey input : inputs) {
        EntityList sources(true);
        CollectSourceKeys(database, GetFirstOutputMembers(database, input), sources);
        if (ContainsAll(sources, sourceKeys))
            return Accumulate(database, input, sourceKeys, transform, visited);
    }
    return false;
}

bool Accumulate(CEntityDatabase& database, CEntityKey planKey, const EntityList& sourceKeys,
                CWorkPlaneTransform& transform, std::set<CEntityKey>& visited)
{
    const std::int32_t type = database.GetEntityStore().GetEntityType(planKey);
    const auto follow = [&] {
        // Each plan leads on to at most one other, so a key already in the set means a loop, which
        // would otherwise recurse without end.
        if (!visited.insert(planKey).second)
            ThrowSourceLocationException(kMsgBadInputData);
    };
    switch (type) {
    case kTypeSurfaceTessellationPlan:
    case kTypeCurveTessellationPlan: {
        const std::unique_ptr<EvaPlan> plan = EvaPlan::EvaPlanInteractive(database, planKey);
        return ApplyPlanWorkplane(transform, *plan);
    }
    case kTypeMetaPlan:
        follow();
        return AccumulateMeta(database, planKey, sourceKeys, transform, visited);
    case kTypeTransformSurfaceTessellationPlan:
    case kTypeTransformCurveTessellationPlan: {
        follow();
        const std::unique_ptr<EvaPlan> plan = EvaPlan::EvaPlanInteractive(database, planKey);
        // The plan's own steps go in before the source's are put in front of them: from t, with a
        // here and s in the source, the transform becomes a, t and then s, a, t.
        const bool own = ApplyPlanWorkplane(transform, *plan);
        const bool source = Accumulate(database, KeyParameter(*plan, kParamGeometry), sourceKeys,
                                       transform, visited);
        // Both results are held in variables because joining the calls with || would skip the
        // source whenever the plan itself contributed.
        return own || source;
    }
    case kTypeSelectPlan: {
        follow();
        const std::unique_ptr<EvaPlan> plan = EvaPlan::EvaPlanInteractive(database, planKey);
        return Accumulate(database, KeyParameter(*plan, kParamSourcePlan), sourceKeys, transform,
                          visited);
    }
    default:
        return false;
    }
}
}  // namespace

bool ApplyPlanWorkplane(CWorkPlaneTransform& transform, EvaPlan& plan)
{
    if (plan.GetPlan().FindParameter(kParamWorkplane) == nullptr)
        return false;
    RealList reals;
    if (!plan.GetRealListParameter(kParamWorkplane, reals) || reals.IsEmpty())
        return false;
    // Built apart because the steps gathered so far must follow the plan's own; the early returns
    // leave transform untouched.
    CWorkPlaneTransform own = CWorkPlaneTransform::FromRealList(reals.Elements());
    own.AppendSteps(transform);
    transform = own;
    return true;
}

bool AccumulatePlanWorkPlane(CEntityDatabase& database, CEntityKey planKey,
                             const EntityList& sourceKeys, CWorkPlaneTransform& transform)
{
    std::set<CEntityKey> visited;
    return Accumulate(database, planKey, sourceKeys, transform, visited);
}
