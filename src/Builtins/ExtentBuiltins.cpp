// The built-ins that tell how large the geometry is that a plan or a macro
// works on: the extent coordinates of a plan's input without arguments,
// for parameter expressions and dialog entries, the box of tessellated
// collections along rotated axes, and the farthest XY distance from a point
// to toolpath and boundary segments.
#include "Core/EntityTypeNumbers.h"
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "Builtins/PlanBuiltinMessages.h"
#include "Core/Cxyz.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/FloatBox.h"
#include "plans/StockModel/SourcePassesPlans.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/CallingFrame.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanGroups.h"

namespace {
// The plan groups whose output collection holds geometry to size:
// tessellated surfaces and curves, passes, linked toolpaths, boundaries and
// drilling cycles.
constexpr std::int32_t kExtentGroups[] = {6, 7, 8, 9, 14, 20};
constexpr std::int32_t kGroupPassesPlans = 8;

// The input variables of a plan's parameter program that may name the plan
// whose geometry is sized, in the order they are tried.
constexpr const char* kExtentInputs[] = {"ekGeometry", "ekSurfaces"};

struct SExtentBox
{
    Cxyz<double> minimum, maximum;
};

// The first output of the first qualifying plan the input variables name.
CEntityKey ExtentCollectionOfInputs(CMacroRuntimeContext& context)
{
    for (const char* name : kExtentInputs) {
        const auto* keys = AsEntityList(context.FindGlobal(name));
        if (!keys || keys->IsEmpty() || keys->Elements().front() == kNoEntity)
            continue;
        CEntityDatabase& database = DatabaseOf(context);
        const CEntityKey planKey = keys->Elements().front();
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        const std::int32_t group = database.ResolvePlanGroup(planKey);
        if (std::find(std::begin(kExtentGroups), std::end(kExtentGroups), group) ==
                std::end(kExtentGroups) ||
            plan->Outputs().empty())
            continue;
        if (const CEntityKey output = plan->GetOutputKey(0); output != kNoEntity)
            return output;
    }
    return kNoEntity;
}

// The extent box of the geometry the plan works on, or none when no input
// names a plan with geometry; an empty collection has the zero box.
std::optional<SExtentBox> InputExtentBox(CMacroRuntimeContext& context)
{
    const CEntityKey collectionKey = ExtentCollectionOfInputs(context);
    if (collectionKey == kNoEntity)
        return std::nullopt;
    CEntityHolderR<CTessCollection> collection(&DatabaseOf(context), collectionKey);
    const FloatBox& box = collection->extent;
    if (box.count == 0)
        return SExtentBox{};
    return SExtentBox{{box.xmin, box.ymin, box.zmin}, {box.xmax, box.ymax, box.zmax}};
}

enum class EExtentValue
{
    kMinimum,
    kMaximum,
    kCentreShift,  // brings the box centre to zero
};

// One coordinate of the input's extent box. Where nothing can be sized the
// user would have been told in a box; the library has no one to show it to,
// so it becomes an error line, and the macro goes on with +infinity.
template <int Axis, EExtentValue Value>
void ExtentCoordinate(CMacroRuntimeContext& context, MList* result)
{
    static constexpr const char* kNames[3][3] = {
        {"mx()", "Mx()", "cx()"}, {"my()", "My()", "cy()"}, {"mz()", "Mz()", "cz()"}};
    const std::optional<SExtentBox> box = InputExtentBox(context);
    if (!box) {
        CLogFilePtr(kLogError, context.Database())
            .AppendString(
                MessageText(kMsgFunctionNotOnDialog, kNames[Axis][static_cast<int>(Value)]));
        SetSingleValue<RealList>(result, std::numeric_limits<double>::infinity());
        return;
    }
    const auto coordinate = [&](const Cxyz<double>& p) {
        return static_cast<float>(Axis == 0 ? p.x : Axis == 1 ? p.y : p.z);
    };
    const float minimum = coordinate(box->minimum);
    const float maximum = coordinate(box->maximum);
    double value = minimum;
    if (Value == EExtentValue::kMaximum)
        value = maximum;
    else if (Value == EExtentValue::kCentreShift)
        value = -0.5 * static_cast<double>(minimum + maximum);  // the sum in single precision
    SetSingleValue<RealList>(result, value);
}

// Plan collections stand for the first outputs of their plans (the null key
// for a plan without one); any other key stands for itself. The set is
// sorted, so every collection is measured once.
void AddKeySetOf(CEntityDatabase& database, CEntityKey key, EntityList& keys)
{
    if (database.GetEntityStore().GetEntityType(key) != kTypePlanCollection) {
        keys.Add(key);
        return;
    }
    CEntityHolderR<CEntityCollection> collection(&database, key);
    for (const CEntityKey member : collection->GetMembers().Elements()) {
        CEntityHolderR<CPlanBase> plan(&database, member);
        keys.Add(plan->GetOutputKey(0));
    }
}

void MergeExtentsOf(CEntityDatabase& database, CEntityKey key, const SAngleTriple& radians,
                    FloatBox& total)
{
    CEntityHolderR<CTessCollection> collection(&database, key);
    total.Merge(collection->GetExtents(radians.a, radians.b, radians.c));
}

// The merged extents of the set's collections; the null key a plan without
// output stands for is passed over.
FloatBox ExtentsOfKeySet(CEntityDatabase& database, const EntityList& keys,
                         const SAngleTriple& radians)
{
    FloatBox total;
    for (const CEntityKey key : keys.Elements())
        if (key != kNoEntity)
            MergeExtentsOf(database, key, radians, total);
    return total;
}

// The two corners, minimum first; two zero points when nothing was
// measured, which callers take as "no geometry".
void SetCorners(MList* result, const FloatBox& total)
{
    auto* list = dynamic_cast<PointList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    if (total.count == 0) {
        list->Add(Cxyz<double>{});
        list->Add(Cxyz<double>{});
        return;
    }
    list->Add(Cxyz<double>{total.xmin, total.ymin, total.zmin});
    list->Add(Cxyz<double>{total.xmax, total.ymax, total.zmax});
}

SAngleTriple RadiansOf(double a, double b, double c)
{
    const double f = RadiansPerDegree();
    return {a * f, b * f, c * f};
}

void GetExtents(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    const double a = context.GetRealArgument(1) * RadiansPerDegree();
    const double b = context.GetRealArgument(2) * RadiansPerDegree();
    const SAngleTriple radians = CompleteAngleTriple(a, b);
    CEntityDatabase& database = DatabaseOf(context);
    EntityList keys(true);
    AddKeySetOf(database, key, keys);
    SetCorners(result, ExtentsOfKeySet(database, keys, radians));
}

void GetExtentsEx(CMacroRuntimeContext& context, MList* result)
{
    const auto& plans = ListArgument<EntityList>(context, 0);
    const SAngleTriple radians = RadiansOf(context.GetRealArgument(1), context.GetRealArgument(2),
                                           context.GetRealArgument(3));
    CEntityDatabase& database = DatabaseOf(context);
    EntityList keys(true);
    for (const CEntityKey key : plans.Elements())
        if (key != kNoEntity)
            AddKeySetOf(database, key, keys);
    SetCorners(result, ExtentsOfKeySet(database, keys, radians));
}

// The passes of the plans a plan of plans collects; the key set is made
// before the angles are read.
void GetStockModelExtent(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey planKey = context.GetEntityArgument(0);
    CEntityDatabase& database = DatabaseOf(context);
    EntityList keys(true);
    CollectSourcePassesPlans(database, keys, planKey);
    const SAngleTriple radians = RadiansOf(context.GetRealArgument(1), context.GetRealArgument(2),
                                           context.GetRealArgument(3));
    FloatBox total;
    for (const CEntityKey key : keys.Elements()) {
        if (key == kNoEntity)
            continue;
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        if (PlanGroupOfType(type) != kGroupPassesPlans && type != kTypeLoadToolpathsPlan)
            continue;
        CEntityKey output = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&database, key);
            output = plan->GetOutputKey(0);
        }
        // A passes plan without its output raises here, as reading the null
        // key does.
        CEntityHolderR<CEntityCollection> passes(&database, output);
        MergeExtentsOf(database, output, radians, total);
    }
    SetCorners(result, total);
}

void MeasureMaxDist(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    MeasureMaxDistance2D measure;
    measure.x = context.GetRealArgument(1);
    measure.y = context.GetRealArgument(2);
    CEntityDatabase& database = DatabaseOf(context);
    EntityList keys(true);
    AddKeySetOf(database, key, keys);
    double farthest = 0;
    for (CEntityKey member : keys.Elements()) {
        if (member == kNoEntity)
            continue;
        Quaternion identity = IdentityOrientation();
        EvaluatorHolder<ToolBoxSet> set;
        set.Assign(CreateEvaluator(database, member, identity, 0));
        measure.maxDistanceSquared = 0;
        set->VisitMeasure(measure);
        farthest = std::max(farthest, std::sqrt(measure.maxDistanceSquared));
    }
    SetSingleValue<RealList>(result, farthest);
}

const SSystemFunctionBinding kExtentBuiltins[] = {
    {"mx", ExtentCoordinate<0, EExtentValue::kMinimum>, nullptr},
    {"my", ExtentCoordinate<1, EExtentValue::kMinimum>, nullptr},
    {"mz", ExtentCoordinate<2, EExtentValue::kMinimum>, nullptr},
    {"Mx", ExtentCoordinate<0, EExtentValue::kMaximum>, nullptr},
    {"My", ExtentCoordinate<1, EExtentValue::kMaximum>, nullptr},
    {"Mz", ExtentCoordinate<2, EExtentValue::kMaximum>, nullptr},
    {"cx", ExtentCoordinate<0, EExtentValue::kCentreShift>, nullptr},
    {"cy", ExtentCoordinate<1, EExtentValue::kCentreShift>, nullptr},
    {"cz", ExtentCoordinate<2, EExtentValue::kCentreShift>, nullptr},
    {"GetExtents", GetExtents, nullptr},
    {"GetExtentsEx", GetExtentsEx, nullptr},
    {"GetStockModelExtent", GetStockModelExtent, nullptr},
    {"MeasureMaxDist", MeasureMaxDist, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ExtentBuiltinBindings()
{
    return kExtentBuiltins;
}
