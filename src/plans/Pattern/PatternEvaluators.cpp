#include "plans/Pattern/PatternEvaluators.h"

#include "plans/Pattern/EvaBoundaryPassesPlan.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/EvaMorphedPassesPlan.h"
#include "plans/Pattern/EvaSpiralPassesPlan.h"

namespace {
constexpr SEvaluatorCreatorRow kCreators[] = {
    {5124, "EvaRasterPassesPlan", &MakePlanEvaluator<EvaRasterPassesPlan>},
    {5138, "EvaBoundaryPassesPlan", &MakePlanEvaluator<EvaBoundaryPassesPlan>},
    {5143, "EvaRadialPassesPlan", &MakePlanEvaluator<EvaRadialPassesPlan>},
    {5144, "EvaSpiralPassesPlan", &MakePlanEvaluator<EvaSpiralPassesPlan>},
    {5171, "EvaMorphedPassesPlan", &MakePlanEvaluator<EvaMorphedPassesPlan>},
    {5235, "EvaUVFineFinishingPassesPlan", &MakePlanEvaluator<EvaUVFineFinishingPassesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> PatternEvaluatorCreators()
{
    return kCreators;
}
