// The built-ins that fill drilling plans: drilling data appended to a
// drilling data plan's holes, and a composite hole shape added to a
// Composite Holes plan; the macros that plans are written as call them. And
// the depth and diameter of a Composite Holes plan's shape, which the
// drilling data plan's defaults read, the depths and diameters of drilling
// cycles over the parts of a hole, and the names of the cycle types.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "Builtins/PlanBuiltinMessages.h"
#include "Builtins/PlanBuiltins.h"
#include "Core/DecimalSettings.h"
#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/ValueList.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "plans/Drilling/CompositeHoleShapePlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessellationMessages.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Reals of one hole: start point, axis, and above 0 for a through hole.
constexpr std::size_t kDrillingRecordReals = 7;
// Reals of one part of a hole: depth, start and end diameter.
constexpr std::size_t kHoleShapePartReals = 3;
// Reals of a hole given by its start point only.
constexpr std::size_t kPositionReals = 3;

// The one plan of the list argument, which must hold exactly one key.
CEntityKey OnlyPlanArgument(CMacroRuntimeContext& context, std::int64_t k)
{
    const auto& plans = ListArgument<EntityList>(context, k);
    if (plans.Size() != 1)
        ThrowMacroRuntimeException(nullptr, 0);
    return plans.Elements().front();
}

// Appends one new drilling data entity to the holes per record of the
// list, each filled by fill (entity, first value of its record) and
// committed before the next is made. A list that is not whole records is
// the run-time error.
template <class TFill>
void AppendHoles(CEntityDatabase& database, const CPlanBase& plan, const RealList& values,
                 std::size_t recordReals, TFill fill)
{
    if (values.Size() % recordReals != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    CTypedDtbObjectPtrW<CEntityCollection> holes;
    holes.Attach(&database, plan.FindOutputKey(kParamDrillingData));
    const std::vector<double>& v = values.Elements();
    for (std::size_t i = 0; i < v.size(); i += recordReals) {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CDrillingData> hole(&database, kTypeDrillingData, key);
            fill(*hole, &v[i]);
        }
        database.GetEntityStore().CommitEntity(key);
        holes->AddKey(key);
    }
}

// The version is taken and not used: there is one layout of the list.
void AddDrillingDataToPlanVersioned(CMacroRuntimeContext& context, MList*)
{
    const CEntityKey planKey = OnlyPlanArgument(context, 1);
    const auto& values = ListArgument<RealList>(context, 2);
    CEntityDatabase& database = DatabaseOf(context);
    CEntityHolderR<CPlanBase> plan(&database, planKey);
    const CEntityKey shape = FirstHoleShapeOfPlan(database, DrillingHoleShapePlanOf(*plan));
    AppendHoles(database, *plan, values, kDrillingRecordReals,
                [&](CDrillingData& hole, const double* r) {
                    hole.SetPosition({r[0], r[1], r[2]}, {r[3], r[4], r[5]}, r[6] > 0);
                    hole.shapeKey = shape;
                });
}

// Holes by position alone: blind, along +Z, all with the one shape of a
// single zero part. The names keep the millimetre values whatever the
// current unit, as plans written with this built-in expect. Every call also
// makes a collection of that shape and sets it as the plan's hole shape for
// the rest of the run (the stored plan keeps its own input).
void AddDrillingDataToPlan(CMacroRuntimeContext& context, MList*)
{
    const CEntityKey planKey = OnlyPlanArgument(context, 0);
    const auto& values = ListArgument<RealList>(context, 1);
    CEntityDatabase& database = DatabaseOf(context);
    CEntityHolderR<CPlanBase> plan(&database, planKey);
    const int decimals = DecimalPlaces.load();
    auto text = [&](double millimetres) {
        return FormatReal(millimetres, decimals, false, DecimalSymbol, true, false);
    };
    CEntityKey shape = kNoEntity;
    AppendHoles(database, *plan, values, kPositionReals, [&](CDrillingData& hole, const double* r) {
        hole.SetPosition({r[0], r[1], r[2]}, {0, 0, 1}, false);
        hole.SetShape(0, 0, 0);
        shape = hole.shapeKey;
        CEntityAttributesHolderW attributes(hole);
        attributes->SetName(MessageText(kMsgDrillingDataName, text(r[0]).c_str(),
                                        text(r[1]).c_str(), text(r[2]).c_str()));
    });
    CEntityKey shapes = kNoEntity;
    {
        CEntityHolderW<CEntityCollection> collection(&database, kTypeEntityCollection, shapes);
        if (shape != kNoEntity)
            collection->AddKey(shape);
        CEntityAttributesHolderW attributes(*collection);
        attributes->SetName(MessageText(kMsgCompositeHoleShape));
    }
    database.GetEntityStore().CommitEntity(shapes);
    GetPlanEvaluator(context, planKey).SetInputEntities(kParamDrillingHoleShape, shapes);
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
    shapes->AddKey(shape);
}

// The first shape of the Composite Holes plan in argument 0, or null: for a
// null plan, without opening anything, and for a plan that holds no shape.
const CCompositeHoleShape* ShapeOfCompositeHolesPlan(CMacroRuntimeContext& context,
                                                     CEntityHolderR<CCompositeHoleShape>& shape)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    if (planKey == kNoEntity)
        return nullptr;
    CEntityDatabase& database = DatabaseOf(context);
    CEntityHolderR<CCompositeHoleShapePlan> plan(&database, planKey);
    const CEntityKey shapeKey = FirstHoleShapeOfPlan(database, planKey);
    if (shapeKey == kNoEntity)
        return nullptr;
    shape.Acquire(&database, shapeKey);
    return &*shape;
}

void GetDrillingDataDepth(CMacroRuntimeContext& context, MList* result)
{
    CEntityHolderR<CCompositeHoleShape> held;
    const CCompositeHoleShape* shape = ShapeOfCompositeHolesPlan(context, held);
    SetSingleValue<RealList>(result, shape ? shape->SumOfLengths() : context.GetRealArgument(1));
}

void GetDrillingDataDiameter(CMacroRuntimeContext& context, MList* result)
{
    CEntityHolderR<CCompositeHoleShape> held;
    const CCompositeHoleShape* shape = ShapeOfCompositeHolesPlan(context, held);
    const bool hasPart = shape && !shape->topDiameters.empty();
    SetSingleValue<RealList>(result,
                             hasPart ? shape->topDiameters.back() : context.GetRealArgument(1));
}

// A real parameter of the plan through an evaluator of its own: its value
// when the plan declares it and it is zero or more, else the default.
double PlanParameterOrDefault(CEntityDatabase& database, CEntityKey planKey, std::int32_t id,
                              double fallback)
{
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
    if (!evaluator->GetPlan().FindParameter(id))
        return fallback;
    double value = fallback;
    ReadCachedParameter([&] {
        if (!evaluator->TryGetRealParameter(id, value))
            value = fallback;
    });
    return value >= 0 ? value : fallback;
}

// The first shape of the hole shape plan that the drilling data plan names,
// or null when its collection is empty. A plan without a hole shape plan,
// and one whose plan has no shapes output, raise 5718.
const CCompositeHoleShape* ShapeOfDrillingDataPlan(CEntityDatabase& database, CEntityKey planKey,
                                                   CEntityHolderR<CCompositeHoleShape>& shape)
{
    CEntityHolderR<CDrillingDataPlan> plan(&database, planKey);
    const CEntityKey holesPlan = DrillingHoleShapePlanOf(*plan);
    CEntityHolderR<CCompositeHoleShapePlan> compositeHoles(&database, holesPlan);
    const CEntityKey shapeKey = FirstHoleShapeOfPlan(database, holesPlan);
    if (shapeKey == kNoEntity)
        return nullptr;
    shape.Acquire(&database, shapeKey);
    return &*shape;
}

// The depth of parts 0 to count - 1; a count of 0 or less sums none, one
// beyond the parts sums them all.
double DepthOfParts(const CCompositeHoleShape& shape, std::int32_t count)
{
    double depth = 0;
    for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < shape.lengths.size(); ++i)
        depth += shape.lengths[static_cast<std::size_t>(i)];
    return depth;
}

// From rStartFrom below the top of part iCycleStart to the bottom of part
// iCycleEnd - 1; without an end part, the plan's own drilling depth.
void GetDrillingCycleDepth(CMacroRuntimeContext& context, MList* result)
{
    const auto& plans = ListArgument<EntityList>(context, 0);
    const std::int32_t cycleStart = context.GetIntArgument(1);
    const std::int32_t cycleEnd = context.GetIntArgument(2);
    const double startFrom = context.GetRealArgument(3);
    double value = context.GetRealArgument(4);
    if (!plans.IsEmpty()) {
        CEntityDatabase& database = DatabaseOf(context);
        const CEntityKey planKey = plans.Elements().front();
        if (cycleEnd <= 0) {
            value = PlanParameterOrDefault(database, planKey, kParamDrillingDepth, value);
        } else {
            CEntityHolderR<CCompositeHoleShape> held;
            if (const CCompositeHoleShape* shape = ShapeOfDrillingDataPlan(database, planKey, held))
                value = RoundToDecimals(DepthOfParts(*shape, cycleEnd) -
                                            (startFrom + DepthOfParts(*shape, cycleStart)),
                                        DecimalPlaces.load());
        }
    }
    SetSingleValue<RealList>(result, value);
}

void GetDrillingCycleShankDiameter(CMacroRuntimeContext& context, MList* result)
{
    const auto& plans = ListArgument<EntityList>(context, 0);
    double value = context.GetRealArgument(1);
    if (!plans.IsEmpty())
        value = PlanParameterOrDefault(DatabaseOf(context), plans.Elements().front(),
                                       kParamDrillingDiameter, value);
    SetSingleValue<RealList>(result, value);
}

// A shape without parts has no diameter at all: 0, not the default.
void GetDrillingCycleHighestDiameter(CMacroRuntimeContext& context, MList* result)
{
    const auto& plans = ListArgument<EntityList>(context, 0);
    double value = context.GetRealArgument(1);
    if (!plans.IsEmpty()) {
        CEntityHolderR<CCompositeHoleShape> held;
        const CCompositeHoleShape* shape =
            ShapeOfDrillingDataPlan(DatabaseOf(context), plans.Elements().front(), held);
        if (shape && shape->topDiameters.empty())
            value = 0;
        else if (shape && shape->topDiameters.front() >= 0)
            value = shape->topDiameters.front();
    }
    SetSingleValue<RealList>(result, value);
}

constexpr std::int32_t kBoreMillingCycle = 8;

void IsBoreMilling(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<BoolList>(result, context.GetIntArgument(0) == kBoreMillingCycle);
}

// Cycle types without a name of their own, negative ones included, are
// named as spot drilling, the first type.
void DrillingCycleName(CMacroRuntimeContext& context, MList* result)
{
    static constexpr int kNames[] = {
        kMsgSpotDrillingCycle, kMsgDeepDrillingCycle,   kMsgChipBreakerCycle,
        kMsgReamingCycle,      kMsgRightTappingCycle,   kMsgLeftTappingCycle,
        kMsgBoringCycle,       kMsgOrientedBoringCycle, kMsgBoreMillingCycle,
    };
    const std::int32_t type = context.GetIntArgument(0);
    const bool named = type >= 0 && type < static_cast<std::int32_t>(std::size(kNames));
    SetSingleValue<StringList>(result, MessageText(named ? kNames[type] : kMsgSpotDrillingCycle));
}

const SSystemFunctionBinding kDrillingBuiltins[] = {
    {"AddDrillingDataToPlan", AddDrillingDataToPlan, nullptr},
    {"AddNewFormatDrillingDataToPlan", AddDrillingDataToPlan, nullptr},
    {"AddDrillingDataToPlanVersioned", AddDrillingDataToPlanVersioned, nullptr},
    {"AddHoleShapeToPlan", AddHoleShapeToPlan, nullptr},
    {"GetDrillingDataDepth", GetDrillingDataDepth, nullptr},
    {"GetDrillingDataDiameter", GetDrillingDataDiameter, nullptr},
    {"GetDrillingCycleDepth", GetDrillingCycleDepth, nullptr},
    {"GetDrillingCycleShankDiameter", GetDrillingCycleShankDiameter, nullptr},
    {"GetDrillingCycleHighestDiameter", GetDrillingCycleHighestDiameter, nullptr},
    {"IsBoreMilling", IsBoreMilling, nullptr},
    {"DrillingCycleName", DrillingCycleName, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> DrillingBuiltinBindings()
{
    return kDrillingBuiltins;
}
