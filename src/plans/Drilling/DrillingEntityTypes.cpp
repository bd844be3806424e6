#include "plans/Drilling/DrillingEntityTypes.h"

#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5221, &CreateEntityOf<CDrillingDataPlan>},
    {5226, &CreateEntityOf<CDetectHolesPlan>},
    {5229, &CreateEntityOf<CCompositeHoleShapePlan>},
    {5230, &CreateEntityOf<CDrillingDataTopFolderPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DrillingEntityCreators()
{
    return kCreators;
}
