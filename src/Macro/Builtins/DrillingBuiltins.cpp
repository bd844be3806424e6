// The built-ins that fill drilling plans: drilling data appended to a
// drilling data plan's holes, and a composite hole shape added to a
// Composite Holes plan. The macros that plans are written as call them.
#include <cstdint>
#include <iterator>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Macro/Builtins/BuiltinArguments.h"
#include "Macro/Builtins/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kParamDrillingData = 7531;
constexpr std::int32_t kParamDrillingHoleShape = 7662;
// Reals of one hole: start point, axis, and above 0 for a through hole.
constexpr std::size_t kDrillingRecordReals = 7;
// Reals of one part of a hole: depth, start and end diameter.
constexpr std::size_t kHoleShapePartReals = 3;

// The first shape of the Composite Holes plan that a drilling data plan
// reads, or none when it reads none.
CEntityKey HoleShapeOfPlan(CEntityDatabase& database, const CPlanBase& plan)
{
    CEntityKey shapesPlanKey = kNoEntity;
    for (const CPlanIORecord& input : plan.Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(kParamDrillingHoleShape)) {
            shapesPlanKey = input.key;
            break;
        }
    if (shapesPlanKey == kNoEntity)
        return kNoEntity;
    CEntityHolderR<CPlanBase> shapesPlan(&database, shapesPlanKey);
    CEntityHolderR<CEntityCollection> shapes(&database, shapesPlan->GetOutputKey(0));
    return shapes->GetMembers().IsEmpty() ? kNoEntity : shapes->GetMembers().Elements().front();
}

void AddOneMember(CEntityCollection& collection, CEntityKey key)
{
    EntityList one(false);
    one.Add(key);
    AddCollectionMembers(collection, one);
}

// The version is taken and not used: there is one layout of the list.
void AddDrillingDataToPlanVersioned(CMacroRuntimeContext& context, MList*)
{
    const auto& plans = ListArgument<EntityList>(context, 1);
    const auto& values = ListArgument<RealList>(context, 2);
    if (plans.Size() != 1)
        ThrowMacroRuntimeException(nullptr, 0);
    CEntityDatabase& database = DatabaseOf(context);
    CEntityHolderR<CPlanBase> plan(&database, plans.Elements().front());
    const CEntityKey shape = HoleShapeOfPlan(database, *plan);
    if (values.Size() % kDrillingRecordReals != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    CTypedDtbObjectPtrW<CEntityCollection> holes;
    holes.Attach(&database, plan->FindOutputKey(kParamDrillingData));
    const std::vector<double>& v = values.Elements();
    for (std::size_t i = 0; i < v.size(); i += kDrillingRecordReals) {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CDrillingData> hole(&database, kTypeDrillingData, key);
            hole->SetPosition({v[i], v[i + 1], v[i + 2]}, {v[i + 3], v[i + 4], v[i + 5]}, v[i + 6] > 0);
            hole->shapeKey = shape;
        }
        database.GetEntityStore().CommitEntity(key);
        AddOneMember(*holes, key);
    }
}

// The version is taken and not used: there is one layout of the list. The
// shape is found or made before the plan is looked at, and stays.
void AddHoleShapeToPlan(CMacroRuntimeContext& context, MList*)
{
    const auto& plans = ListArgument<EntityList>(context, 1);
    const auto& values = ListArgument<RealList>(context, 2);
    if (values.Size() % kHoleShapePartReals != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    std::vector<double> depths, startDiameters, endDiameters;
    const std::vector<double>& v = values.Elements();
    for (std::size_t i = 0; i < v.size(); i += kHoleShapePartReals) {
        depths.push_back(v[i]);
        startDiameters.push_back(v[i + 1]);
        endDiameters.push_back(v[i + 2]);
    }
    CEntityDatabase& database = DatabaseOf(context);
    const CEntityKey shape =
        database.FindCompositeHoleShape(HoleShapeKey(depths, startDiameters, endDiameters));
    if (plans.IsEmpty())
        ThrowMacroRuntimeException(nullptr, 0);
    CEntityHolderR<CPlanBase> plan(&database, plans.Elements().front());
    CTypedDtbObjectPtrW<CEntityCollection> shapes;
    shapes.Attach(&database, plan->GetOutputKey(0));
    AddOneMember(*shapes, shape);
}

const SSystemFunctionBinding kDrillingBuiltins[] = {
    {"AddDrillingDataToPlanVersioned", AddDrillingDataToPlanVersioned, nullptr},
    {"AddHoleShapeToPlan", AddHoleShapeToPlan, nullptr},
};

const CSystemFunctionRegistration kRegistration(kDrillingBuiltins, std::size(kDrillingBuiltins));
}  // namespace
