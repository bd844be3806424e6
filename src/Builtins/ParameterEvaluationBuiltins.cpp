// The built-ins that read plan parameters by id through the run's evaluator
// of each plan, with its value cache.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>
#include <set>
#include <typeinfo>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Database/EntityStore.h"
#include "Builtins/PlanBuiltins.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
// The parameters being read through these built-ins on this thread. A plan
// whose default reads another plan that reads it back (a conversion plan
// over its own toolpath, two plans naming each other) would otherwise open
// evaluators without end: a read already under way answers the fallback.
class CReadInProgress
{
public:
    // The insert's second value is true only when the pair was not yet in the set, so a nested
    // read of the same plan and id gets false while another id of that plan can still enter.
    CReadInProgress(CEntityKey plan, std::int32_t id) : m_key{plan, id}
    {
        m_entered = Reads().insert(m_key).second;
    }
    // Only the object that added the pair removes it. If a refused nested object erased it too,
    // the outer read would lose its mark and a further nested read would enter. Being a
    // destructor, it also clears the mark when the read throws.
    ~CReadInProgress()
    {
        if (m_entered)
            Reads().erase(m_key);
    }
    // A copy would carry m_entered along, and whichever object died first would end the read for
    // both.
    CReadInProgress(const CReadInProgress&) = delete;
    CReadInProgress& operator=(const CReadInProgress&) = delete;

    bool Entered() const { return m_entered; }

private:
    static std::set<std::pair<CEntityKey, std::int32_t>>& Reads()
    {
        // The set is created on a thread's first use and kept between calls, so a read on one
        // thread never blocks the same read on another.
        thread_local std::set<std::pair<CEntityKey, std::int32_t>> reads;
        return reads;
    }

    std::pair<CEntityKey, std::int32_t> m_key;
    bool m_entered = false;
};

// Getter is a pointer to the evaluator's member function for the type. The getter writes into a
// TValue, which then becomes the single element of a TList.
template <class TList, auto Getter, class TValue>
void EvaluateScalarBuiltin(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey plan = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    // Value-initialised, so the fallback for a missing plan or a read already under way is 0, 0.0,
    // false or an empty string, depending on TValue.
    TValue value{};
    // Declared at function scope so that the mark outlasts the getter call, during which nested
    // reads can happen.
    const CReadInProgress read(plan, id);
    if (plan != kNoEntity && read.Entered()) {
        EvaPlan& evaluator = GetPlanEvaluator(context, plan);
        ReadCachedParameter([&] { (evaluator.*Getter)(id, value); });
    }
    SetSingleValue<TList>(result, value);
}

// Unlike the scalar form, this fills the result list in place, and its fallback is an empty list.
template <class TList, auto Getter>
void EvaluateListBuiltin(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey plan = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    auto* typed = dynamic_cast<TList*>(result);
    // The cast gives null both for a null result and for a list of another type.
    if (!typed)
        ThrowMacroRuntimeException(nullptr, 0);
    // Clearing comes before the early return, so that a refused read leaves no elements of an
    // earlier result behind.
    typed->Clear();
    const CReadInProgress read(plan, id);
    if (plan == kNoEntity || !read.Entered())
        return;
    EvaPlan& evaluator = GetPlanEvaluator(context, plan);
    // The getter fills a separate list, so whatever it wrote before reporting failure never
    // reaches the result.
    TList values;
    bool found = false;
    ReadCachedParameter([&] { found = (evaluator.*Getter)(id, values); });
    if (found)
        typed->Take(values);
}

// Asks only whether the id is declared and reads no value, so it takes no read mark. The && keeps
// an evaluator from being requested for kNoEntity, which answers false.
void IsParameter(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey plan = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    const bool declared =
        plan != kNoEntity && GetPlanEvaluator(context, plan).IsParameterDeclared(id);
    SetSingleValue<BoolList>(result, declared);
}

// Walks the source chain from the plan until supply answers true. A chain
// that comes back to a plan it has passed ends there, as a chain without a
// supplier does.
template <class TSupply>
void WalkSourceChain(CMacroRuntimeContext& context, CEntityKey plan, TSupply supply)
{
    // With A leading to B and B back to A, the inserts of A and B succeed and the second insert of
    // A fails, which ends the loop after two plans.
    std::set<CEntityKey> passed;
    while (plan != kNoEntity && passed.insert(plan).second) {
        if (supply(GetPlanEvaluator(context, plan)))
            return;
        // The callback lets the chain step obtain evaluators through the same context as the loop.
        // An answer of kNoEntity ends the walk.
        plan = NextInSourceChain(DatabaseOf(context), plan, [&](CEntityKey key) -> EvaPlan& {
            return GetPlanEvaluator(context, key);
        });
    }
}

// The third argument is the answer when no plan in the chain declares the id. With a default of
// 1.0, a first plan lacking the id and a second one supplying 2.5, the result is 2.5.
void EvaluateRRecursively(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey plan = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    double value = context.GetRealArgument(2);
    WalkSourceChain(context, plan, [&](EvaPlan& evaluator) {
        if (!evaluator.IsParameterDeclared(id))
            return false;
        ReadCachedParameter([&] { evaluator.TryGetRealParameter(id, value); });
        // Declaration alone settles the search: the walk stops here whatever the read did, and
        // plans further along are not asked.
        return true;
    });
    SetSingleValue<RealList>(result, value);
}

// The integer counterpart of EvaluateRRecursively, with the same stopping rule and the default
// taken as an int.
void EvaluateIRecursively(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey plan = context.GetEntityArgument(0);
    const std::int32_t id = context.GetIntArgument(1);
    std::int32_t value = context.GetIntArgument(2);
    WalkSourceChain(context, plan, [&](EvaPlan& evaluator) {
        if (!evaluator.IsParameterDeclared(id))
            return false;
        ReadCachedParameter([&] { evaluator.TryGetIntParameter(id, value); });
        return true;
    });
    SetSingleValue<IntList>(result, value);
}

// A plan supplies the value only if it declares both ids and its own condition reads true; the
// condition of one plan never admits the value of another. Otherwise the walk moves on, and the
// fourth argument stands if no plan qualifies.
void EvaluateConditionalRRecursively(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey plan = context.GetEntityArgument(0);
    const std::int32_t condition = context.GetIntArgument(1);
    const std::int32_t id = context.GetIntArgument(2);
    double value = context.GetRealArgument(3);
    WalkSourceChain(context, plan, [&](EvaPlan& evaluator) {
        if (!evaluator.IsParameterDeclared(condition) || !evaluator.IsParameterDeclared(id))
            return false;
        // Set afresh for each plan, so a true condition cannot carry over, and a read that leaves
        // it untouched counts as false.
        bool applies = false;
        ReadCachedParameter([&] { evaluator.TryGetBoolParameter(condition, applies); });
        if (!applies)
            return false;
        ReadCachedParameter([&] { evaluator.TryGetRealParameter(id, value); });
        return true;
    });
    SetSingleValue<RealList>(result, value);
}

// EvaluateR and EvaluateA share one instantiation and so behave identically. The template
// arguments must agree: the getter has to accept a TValue, or a TList in the list form.
const SSystemFunctionBinding kParameterEvaluation[] = {
    {"IsParameter", IsParameter, nullptr},
    {"EvaluateB", EvaluateScalarBuiltin<BoolList, &EvaPlan::TryGetBoolParameter, bool>, nullptr},
    {"EvaluateI", EvaluateScalarBuiltin<IntList, &EvaPlan::TryGetIntParameter, int>, nullptr},
    {"EvaluateR", EvaluateScalarBuiltin<RealList, &EvaPlan::TryGetRealParameter, double>, nullptr},
    {"EvaluateA", EvaluateScalarBuiltin<RealList, &EvaPlan::TryGetRealParameter, double>, nullptr},
    {"EvaluateS", EvaluateScalarBuiltin<StringList, &EvaPlan::TryGetStringParameter, CString>,
     nullptr},
    {"EvaluateE", EvaluateScalarBuiltin<EntityList, &EvaPlan::TryGetEntityKeyParameter, CEntityKey>,
     nullptr},
    {"EvaluateRL", EvaluateListBuiltin<RealList, &EvaPlan::GetRealListParameter>, nullptr},
    {"EvaluateIL", EvaluateListBuiltin<IntList, &EvaPlan::GetIntListParameter>, nullptr},
    {"EvaluateSL", EvaluateListBuiltin<StringList, &EvaPlan::GetStringListParameter>, nullptr},
    {"EvaluateRRecursively", EvaluateRRecursively, nullptr},
    {"EvaluateConditionalRRecursively", EvaluateConditionalRRecursively, nullptr},
    {"EvaluateIRecursively", EvaluateIRecursively, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ParameterEvaluationBuiltinBindings()
{
    // The span points into a constant array of static storage, so it stays valid for callers that
    // keep it.
    return kParameterEvaluation;
}
