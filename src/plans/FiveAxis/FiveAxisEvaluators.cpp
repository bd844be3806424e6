/*
 * Evaluates a five-axis plan by committing its outputs and then failing with a message; the four
 * evaluator classes share that one body. A table pairs each plan type number with its evaluator's
 * name and creator.
 */
#include "plans/FiveAxis/FiveAxisEvaluators.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "plans/FiveAxis/FiveAxisMessages.h"
#include "plans/Framework/PlanBase.h"

bool EvaFiveAxisBasePlan::Evaluate(LiveWorkUnit*)
{
    // The failure below skips the run's own commit, and the outputs must
    // exist, empty, for whatever reads them.
    for (const CPlanIORecord& output : GetPlan().Outputs())
        Database().GetEntityStore().CommitEntity(output.key);
    // Must follow the loop: the throw leaves the function, so an output not committed by then
    // would stay uncommitted. No path returns a value.
    throw CPlanAbortException(kMsgFiveAxisEngineMissing);
}

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeFiveAxisMorphBetweenSurfacesPlan, "EvaFiveAxisMorphBetweenSurfacesPlan",
     &MakePlanEvaluator<EvaFiveAxisMorphBetweenSurfacesPlan>},
    {kTypeFiveAxisConversionPlan, "EvaFiveAxisConversionPlan",
     &MakePlanEvaluator<EvaFiveAxisConversionPlan>},
    {kTypeFiveAxisSwarfMachiningPlan, "EvaFiveAxisSwarfMachiningPlan",
     &MakePlanEvaluator<EvaFiveAxisSwarfMachiningPlan>},
    {kTypeFiveAxisParallelCutsPlan, "EvaFiveAxisParallelCutsPlan",
     &MakePlanEvaluator<EvaFiveAxisParallelCutsPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> FiveAxisEvaluatorCreators()
{
    return kCreators;
}
