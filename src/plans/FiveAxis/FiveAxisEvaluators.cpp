#include "plans/FiveAxis/FiveAxisEvaluators.h"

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
    throw CPlanAbortException(kMsgFiveAxisEngineMissing);
}

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5233, "EvaFiveAxisMorphBetweenSurfacesPlan",
     &MakePlanEvaluator<EvaFiveAxisMorphBetweenSurfacesPlan>},
    {5242, "EvaFiveAxisConversionPlan", &MakePlanEvaluator<EvaFiveAxisConversionPlan>},
    {5245, "EvaFiveAxisSwarfMachiningPlan", &MakePlanEvaluator<EvaFiveAxisSwarfMachiningPlan>},
    {5251, "EvaFiveAxisParallelCutsPlan", &MakePlanEvaluator<EvaFiveAxisParallelCutsPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> FiveAxisEvaluatorCreators()
{
    return kCreators;
}
