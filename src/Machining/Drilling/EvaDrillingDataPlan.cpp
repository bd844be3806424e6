#include "Machining/Drilling/EvaDrillingDataPlan.h"

#include <algorithm>
#include <memory>
#include <set>

#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Drilling/DetectHolesPlan.h"
#include "Machining/Drilling/DrillingDataPlan.h"
#include "Machining/Drilling/DrillingMessages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr std::int32_t kTypeDetectTopSurfacesPlan = 5155;
constexpr std::int32_t kTypeSurfaceTessellationPlan = 5156;
constexpr std::int32_t kTypeTransformSurfaceTessellationPlan = 5197;
constexpr std::int32_t kTypeDetectTopEntitiesPlan = 5244;
constexpr std::int32_t kParamWorkplane = 6827;
constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamEntities = 6829;
constexpr std::int32_t kParamPoints = 7772;
// IGES, native database, CATIA and VDA-FS points.
constexpr std::int32_t kPointTypes[] = {116, 1009, 2005, 8116};

// Points nearer than 1e-6 mm are one hole.
constexpr double kSamePointSquared = 1e-12;  // mm^2
// Unit axes nearer than 1e-3 point the same way.
constexpr double kSameAxisSquared = 1e-6;

constexpr const char* kSource = "Machining\\EvaDrillingDataPlan";

double SquaredDistance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

CEntityKey InputKey(const CPlanBase& plan, std::int32_t id)
{
    for (const CPlanIORecord& input : plan.Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(id))
            return input.key;
    return kNoEntity;
}

void AddOutputMembers(CEntityDatabase& database, const CPlanBase& plan, std::int32_t id,
                      std::set<CEntityKey>& keys)
{
    CEntityHolderR<CEntityCollection> collection(&database, plan.FindOutputKey(id));
    for (const CEntityKey key : collection->GetMembers().Elements())
        keys.insert(key);
}

// The geometry that a detect top surfaces plan found in the plan it reads.
void AddTopSurfaceKeys(CEntityDatabase& database, CEntityKey detectTopSurfaces,
                       std::set<CEntityKey>& keys)
{
    CEntityHolderR<CPlanBase> plan(&database, detectTopSurfaces);
    CEntityHolderR<CPlanBase> source(&database, InputKey(*plan, kParamEntities));
    AddOutputMembers(database, *source, kParamGeometry, keys);
}

// The keys behind one input of the geometry plan, by the kind of its plan.
void AddInputPlanKeys(CEntityDatabase& database, CEntityKey inputKey, std::set<CEntityKey>& keys)
{
    CEntityHolderR<CPlanBase> plan(&database, inputKey);
    switch (plan->GetPlanType()) {
    case kTypeDetectTopSurfacesPlan:
        AddTopSurfaceKeys(database, inputKey, keys);
        break;
    case kTypeSurfaceTessellationPlan: {
        const CEntityKey geometry = InputKey(*plan, kParamGeometry);
        if (geometry == kNoEntity)
            break;
        const std::int32_t type = database.GetEntityStore().GetEntityType(geometry);
        if (type == kTypeDetectTopSurfacesPlan) {
            AddTopSurfaceKeys(database, geometry, keys);
        } else if (type == kTypeDetectTopEntitiesPlan) {
            CEntityHolderR<CPlanBase> topEntities(&database, geometry);
            AddOutputMembers(database, *topEntities, kParamPoints, keys);
        }
        break;
    }
    case kTypeDetectTopEntitiesPlan:
        AddOutputMembers(database, *plan, kParamPoints, keys);
        break;
    default:
        break;
    }
}

bool HasWorkplaneSteps(CEntityDatabase& database, CEntityKey planKey)
{
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
    RealList steps;
    return evaluator->GetRealListParameter(kParamWorkplane, steps) && !steps.IsEmpty();
}

// The plan whose inputs name the geometry: a transform tessellation plan
// stands for the plan it transforms.
CEntityKey GeometryPlanOf(CEntityDatabase& database, CEntityKey sourcePlan)
{
    std::int32_t planType = 0;
    {
        CEntityHolderR<CPlanBase> plan(&database, sourcePlan);
        planType = plan->GetPlanType();
    }
    if (planType == kTypeSurfaceTessellationPlan) {
        if (HasWorkplaneSteps(database, sourcePlan))
            ThrowSourceLocationException(kSource, 121, kMsgDrillingWorkPlaneStepsNotAvailable);
        return sourcePlan;
    }
    if (planType != kTypeTransformSurfaceTessellationPlan)
        return sourcePlan;
    CEntityKey transformed = kNoEntity;
    {
        const std::unique_ptr<EvaPlan> evaluator =
            EvaPlan::EvaPlanInteractive(database, sourcePlan);
        evaluator->TryGetEntityKeyParameter(kParamGeometry, transformed);
    }
    CEntityHolderR<CPlanBase> checked(&database, transformed);
    if (HasWorkplaneSteps(database, sourcePlan) || HasWorkplaneSteps(database, transformed))
        ThrowSourceLocationException(kSource, 135, kMsgDrillingWorkPlaneStepsNotAvailable);
    return transformed;
}

CEntityKey CommitNewWorkPlane(CEntityDatabase& database)
{
    CEntityKey key = kNoEntity;
    {
        // The identity frame: no steps are applied.
        CEntityHolderW<CTessWorkPlane> workPlane(&database, kTypeTessWorkPlane, key);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// The position of a point entity in output space, through the work plane.
Cxyz<double> PointInOutputSpace(CEntityDatabase& database, CEntityKey key, CEntityKey workPlane)
{
    CEntityKey entity = key;
    CEntityKey plane = workPlane;
    CEntityKey placement = kNoEntity;
    CEvaluatorHolder surface;
    const std::unique_ptr<EvaBase> evaluator =
        CreateGeometryEvaluator(database, entity, plane, 0, false, surface, 0, placement);
    auto* point = dynamic_cast<EvaPoint*>(evaluator.get());
    if (!point)
        ThrowSourceLocationException(kSource, 162, kMsgEntityWrongTypeInEvaluator);
    return point->TransformToOutput(point->Position(0));
}
}  // namespace

EvaDrillingDataPlan::EvaDrillingDataPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey), m_toolAxis(ComputeToolAxis())
{
}

EvaDrillingDataPlan::EvaDrillingDataPlan(CEntityDatabase& database, CEntityKey planKey,
                                         SInteractive interactive)
    : EvaPlan(database, planKey, interactive), m_toolAxis(ComputeToolAxis())
{
}

bool EvaDrillingDataPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const bool loadPoints = GetBoolParameter(kParamDrillingLoadPointData);
    const bool loadFile = GetBoolParameter(kParamDrillingLoadFromTextFile);
    CEntityKey detectHolesPlan = kNoEntity;
    TryGetEntityKeyParameter(kParamDetectHolesPlan, detectHolesPlan);
    if (detectHolesPlan != kNoEntity) {
        DrillingPointList points;
        CollectDetectedHoles(detectHolesPlan, points);
        AddNewPoints(points);
    }
    if (loadPoints) {
        DrillingPointList points;
        CollectGeometryPoints(workUnit, points);
        AddNewPoints(points);
    }
    if (loadFile) {
        DrillingPointList points;
        ReadDrillingPointsFile(GetStringParameter(kParamDrillingFilename), points);
        AddNewPoints(points);
    }
    // A wrong hole shape input fails the run even when no point was added.
    LookUpHoleShape();
    // Every finished run marks the output, also one whose sources held only
    // points it had already: the collection is complete for its readers.
    MarkOutputPopulated();
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

Cxyz<double> EvaDrillingDataPlan::ComputeToolAxis()
{
    const SAngleTriple angles{GetAngleParameter(kParamDrillingToolARotation),
                              GetAngleParameter(kParamDrillingToolBRotation),
                              GetAngleParameter(kParamDrillingToolCRotation)};
    const Quaternion q = QuaternionFromEulerAngles(angles);
    // The unit Z axis turned by the inverse of the rotation.
    return {2 * (q.x * q.z - q.y * q.w), 2 * (q.y * q.z + q.x * q.w),
            1 - 2 * (q.x * q.x + q.y * q.y)};
}

CEntityKey EvaDrillingDataPlan::LookUpHoleShape()
{
    return FirstHoleShapeOfPlan(Database(), DrillingHoleShapePlanOf(GetPlan()));
}

void EvaDrillingDataPlan::CollectDetectedHoles(CEntityKey detectHolesPlan,
                                               DrillingPointList& points)
{
    const CEntityKey shape = LookUpHoleShape();
    const bool through = GetBoolParameter(kParamDrillingThroughHole);
    m_toolAxis = ComputeToolAxis();
    CEntityKey holeData = kNoEntity;
    {
        CEntityHolderR<CDetectHolesPlan> plan(&Database(), detectHolesPlan);
        holeData = plan->FindOutputKey(kParamHoleData);
    }
    CEntityHolderR<CTessCollection> directions(&Database(), holeData);
    for (const CEntityKey member : directions->GetMembers().Elements()) {
        CEntityHolderR<CHoleDataCollection> holes(&Database(), member);
        const std::vector<CEntityKey>& items = holes->GetMembers().Elements();
        if (items.empty())
            continue;
        // A collection holds one direction and one kind of hole: its first
        // item speaks for all.
        {
            CEntityHolderR<CDrillingData> first(&Database(), items.front());
            const Cxyz<double>& axis = first->axis;
            const double dot =
                axis.x * m_toolAxis.x + axis.y * m_toolAxis.y + axis.z * m_toolAxis.z;
            if (SquaredDistance(axis, m_toolAxis) >= kSameAxisSquared || dot <= 0 ||
                first->throughHole != through)
                continue;
        }
        for (const CEntityKey key : items) {
            CEntityHolderR<CDrillingData> hole(&Database(), key);
            if (hole->shapeKey == shape)
                points.push_back(hole->position);
        }
    }
}

void EvaDrillingDataPlan::CollectGeometryPoints(LiveWorkUnit* workUnit, DrillingPointList& points)
{
    CEntityKey sourcePlan = kNoEntity;
    TryGetEntityKeyParameter(kParamSurfaces, sourcePlan);
    // A null key raises here: loading points needs the geometry.
    {
        CEntityHolderR<CPlanBase> checked(&Database(), sourcePlan);
    }
    const CEntityKey geometryPlan = GeometryPlanOf(Database(), sourcePlan);
    // Made with the first point entity, not before: the work plane cannot be
    // archived yet, and a run that finds no point should not keep a project
    // from being saved.
    CEntityKey workPlane = kNoEntity;

    std::set<CEntityKey> keys;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), geometryPlan);
        for (const CPlanIORecord& input : plan->Inputs())
            if (input.key != kNoEntity)
                AddInputPlanKeys(Database(), input.key, keys);
    }
    CEntityStore& store = Database().GetEntityStore();
    std::uint64_t done = 0;
    for (const CEntityKey key : keys) {
        if (store.IsCommitted(key) &&
            std::ranges::find(kPointTypes, store.GetEntityType(key)) != std::end(kPointTypes)) {
            if (workPlane == kNoEntity)
                workPlane = CommitNewWorkPlane(Database());
            points.push_back(PointInOutputSpace(Database(), key, workPlane));
        }
        if (workUnit)
            workUnit->SetProgress(++done, keys.size());
    }
}

void EvaDrillingDataPlan::AddNewPoints(const DrillingPointList& points)
{
    for (const Cxyz<double>& point : points) {
        if (IsPointPresent(point))
            continue;
        CTypedDtbObjectPtrW<CDrillingDataCollection> output;
        output.Attach(&Database(), OutputKey());
        output->completed = true;
        output->AddKey(CreateItem(point));
    }
}

bool EvaDrillingDataPlan::IsPointPresent(const Cxyz<double>& point)
{
    CEntityHolderR<CDrillingDataCollection> output(&Database(), OutputKey());
    for (const CEntityKey member : output->GetMembers().Elements()) {
        CEntityHolderR<CDrillingData> item(&Database(), member);
        if (SquaredDistance(item->position, point) < kSamePointSquared)
            return true;
    }
    return false;
}

CEntityKey EvaDrillingDataPlan::CreateItem(const Cxyz<double>& point)
{
    const CEntityKey shape = LookUpHoleShape();
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDrillingData> item(&Database(), kTypeDrillingData, key);
        item->SetPosition(point, m_toolAxis, false);
        item->shapeKey = shape;
    }
    Database().GetEntityStore().CommitEntity(key);
    return key;
}

CEntityKey EvaDrillingDataPlan::OutputKey() const
{
    return GetPlan().FindOutputKey(kParamDrillingData);
}

void EvaDrillingDataPlan::MarkOutputPopulated()
{
    CTypedDtbObjectPtrW<CDrillingDataCollection> output;
    output.Attach(&Database(), OutputKey());
    output->completed = true;
}
