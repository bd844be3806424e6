/*
 * Lists how to create the four drilling plan classes from their type numbers, as a span over a
 * static table. A class added to this group needs its own row here.
 */
#include "plans/Drilling/DrillingEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeDrillingDataPlan, &CreateEntityOf<CDrillingDataPlan>},
    {kTypeDetectHolesPlan, &CreateEntityOf<CDetectHolesPlan>},
    {kTypeCompositeHoleShapePlan, &CreateEntityOf<CCompositeHoleShapePlan>},
    {kTypeDrillingDataTopFolderPlan, &CreateEntityOf<CDrillingDataTopFolderPlan>},
};
}  // namespace

std::span<const SEntityCreatorRow> DrillingEntityCreators()
{
    return kCreators;
}
