// The built-ins that derive machining values from existing plans for the
// defaults of plan parameters: the vertical spacing of a plan's passes,
// whether its passes went through an edit-passes-to-surfaces plan, and the
// overthickness with which to trim passes against a stock model.
#include "Core/EntityTypeNumbers.h"
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "Builtins/PlanBuiltins.h"
#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kParamStepdown = 6874;
constexpr std::int32_t kParamMachiningPasses = 6832;

// A level: its points lie in a horizontal plane, at the plane's offset.
bool IsLevel(CEntityDatabase& database, CEntityKey toolpath)
{
    CEntityHolderR<CTessToolpath> held(&database, toolpath);
    return held->points.planar && held->points.HasZeroDirection();
}

// The mean step between the levels below each first level of the plan's
// passes, in the adjacency's running mean; 0 when a first toolpath is not
// a level or there is nothing to measure.
double StepDownOfPasses(CEntityDatabase& database, CEntityKey planKey)
{
    CEntityKey passesKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        passesKey = plan->FindOutputKey(kParamMachiningPasses);
    }
    CEntityHolderR<CMachiningPassesCollection> passes(&database, passesKey);
    CEntityKey adjacencyKey = passes->fragAdjacencyKey;
    Quaternion identity = IdentityOrientation();
    EvaluatorHolder<EvaFragAdjacency> adjacency;
    adjacency.Assign(CreateEvaluator(database, adjacencyKey, identity, 0));

    EntityList toolpaths(false);
    adjacency->FragsToToolpaths(passes->GetMembers(), toolpaths, true);
    adjacency->SetToolpaths(toolpaths);
    EntityList firstLevels(false);
    adjacency->KeepFirst(toolpaths, firstLevels);
    double a = -1;
    for (const CEntityKey toolpath : firstLevels.Elements()) {
        if (!IsLevel(database, toolpath))
            return 0;
        const double u = adjacency->AverageStepDown(toolpath);
        if (u > 0)
            a = a > 0 ? (a + u) * 0.5 : u;
    }
    return a > 0 ? a : 0;
}

// A plan's own step-down when it has one; else an estimate from its passes.
// A plan that yields no step-down at all has no levels to estimate from.
void ApproximateStepDown(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    CEntityDatabase& database = DatabaseOf(context);
    double stepDown = 0;
    bool found = false;
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
        ReadCachedParameter(
            [&] { found = evaluator->TryGetRealParameter(kParamStepdown, stepDown); });
    }
    if (!found)
        stepDown = 0;
    else if (stepDown < 0)
        stepDown = StepDownOfPasses(database, planKey);
    SetSingleValue<RealList>(result, stepDown);
}

// Follows the plan's source chain with evaluators of its own. A chain that
// comes back to a plan it has passed ends there, as one without such a plan.
void PassesTrimmedToSurface(CMacroRuntimeContext& context, MList* result)
{
    CEntityKey planKey = context.GetEntityArgument(0);
    CEntityDatabase& database = DatabaseOf(context);
    std::set<CEntityKey> passed;
    std::unique_ptr<EvaPlan> fresh;
    bool trimmed = false;
    while (passed.insert(planKey).second) {
        if (database.GetEntityStore().GetEntityType(planKey) == kTypeTrimPassesToSurfacePlan) {
            trimmed = true;
            break;
        }
        planKey = NextInSourceChain(database, planKey, [&](CEntityKey key) -> EvaPlan& {
            fresh = EvaPlan::EvaPlanInteractive(database, key);
            return *fresh;
        });
        if (planKey == kNoEntity)
            break;
    }
    SetSingleValue<BoolList>(result, trimmed);
}

// The least thickness any of the stock model's source plans leaves, or none
// when no member yields one.
std::optional<double> LeastSourceThickness(CMacroRuntimeContext& context, CEntityKey sourcesPlan,
                                           std::int32_t zId, std::int32_t xyId)
{
    CEntityDatabase& database = DatabaseOf(context);
    CEntityKey collectionKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, sourcesPlan);
        collectionKey = plan->GetOutputKey(0);
    }
    EntityList members(false);
    {
        CEntityHolderR<CEntityCollection> collection(&database, collectionKey);
        members = collection->GetMembers();
    }
    std::optional<double> least;
    for (const CEntityKey member : members.Elements()) {
        EvaPlan& evaluator = GetPlanEvaluator(context, member);
        for (const std::int32_t id : {zId, xyId}) {
            double thickness = 0;
            bool found = false;
            ReadCachedParameter([&] { found = evaluator.TryGetRealParameter(id, thickness); });
            if (found)
                least = std::min(least.value_or(thickness), thickness);
        }
    }
    return least;
}

// Passes left thicker than the thinnest source plan left the stock must be
// trimmed with at least the difference, plus the tolerance, of overthickness.
// Without sources to compare with, the default stands.
void TrimToSurfOverThickness(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    const std::int32_t passesId = context.GetIntArgument(1);
    const std::int32_t zId = context.GetIntArgument(2);
    const std::int32_t xyId = context.GetIntArgument(3);
    const double passesZ = context.GetRealArgument(4);
    const double passesXY = context.GetRealArgument(5);
    const double tolerance = context.GetRealArgument(6);
    double overthickness = context.GetRealArgument(7);
    if (planKey != kNoEntity) {
        CEntityDatabase& database = DatabaseOf(context);
        std::optional<CEntityKey> sources;
        {
            CEntityHolderR<CPlanBase> plan(&database, planKey);
            const std::int32_t type = plan->GetPlanType();
            if (type == kTypeStockModelPlan || type == kType2DStockModelPlan)
                for (const CPlanIORecord& input : plan->Inputs())
                    if (input.parameterId == static_cast<std::uint32_t>(passesId)) {
                        sources = input.key;
                        break;
                    }
        }
        if (sources) {
            const std::optional<double> least = LeastSourceThickness(context, *sources, zId, xyId);
            const double passes = std::max(passesZ, passesXY);
            if (least && passes != *least)
                overthickness = std::max(overthickness, passes - *least + tolerance);
        }
    }
    SetSingleValue<RealList>(result, overthickness);
}

const SSystemFunctionBinding kMachiningEstimateBuiltins[] = {
    {"ApproximateStepDown", ApproximateStepDown, nullptr},
    {"PassesTrimmedToSurface", PassesTrimmedToSurface, nullptr},
    {"TrimToSurfOverThickness", TrimToSurfOverThickness, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> MachiningEstimateBuiltinBindings()
{
    return kMachiningEstimateBuiltins;
}
