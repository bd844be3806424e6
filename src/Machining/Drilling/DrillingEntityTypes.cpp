#include "Machining/Drilling/DrillingEntityTypes.h"

#include "Machining/Drilling/CompositeHoleShapePlan.h"
#include "Machining/Drilling/DetectHolesPlan.h"
#include "Machining/Drilling/DrillingDataPlan.h"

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
