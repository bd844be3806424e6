#include "plans/Drilling/EvaDrillingDataPlan.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <memory>
#include <set>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Machining/Drilling/DrillingMessages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr std::int32_t kParamWorkplane = 6827;
constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamEntities = 6829;
constexpr std::int32_t kParamPoints = 7772;
// IGES, native database, CATIA and VDA-FS points.
constexpr std::int32_t kPointTypes[] = {kTypeIGESPoint, kTypeKVPoint, kTypeDETKCartesianPoint,
                                        kTypeVDAPoint};

// Unit axes nearer than 1e-3 point the same way.
constexpr double kSameAxisSquared = 1e-6;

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

CWorkPlaneTransform WorkplaneOf(CEntityDatabase& database, CEntityKey planKey)
{
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
    RealList steps;
    evaluator->GetRealListParameter(kParamWorkplane, steps);
    // A list that is no whole number of steps, or holds a value that is not
    // finite, is refused by the tessellation plan that owns it; so here.
    bool finite = true;
    for (const double value : steps.Elements())
        finite = finite && std::isfinite(value);
    if (steps.Size() % 5 != 0 || !finite)
        ThrowSourceLocationException(kMsgDrillingBadWorkPlane);
    return CWorkPlaneTransform::FromRealList(steps.Elements());
}

// The plan whose inputs name the geometry, and the frame its points are put
// in: a transform tessellation plan stands for the plan it transforms, its
// own steps following those of that plan.
CEntityKey GeometryPlanOf(CEntityDatabase& database, CEntityKey sourcePlan,
                          CWorkPlaneTransform& frame)
{
    std::int32_t planType = 0;
    {
        CEntityHolderR<CPlanBase> plan(&database, sourcePlan);
        // The plan's own kind: a transform plan reports its source's type.
        planType = plan->GetTypeNumber();
    }
    if (planType == kTypeSurfaceTessellationPlan) {
        frame = WorkplaneOf(database, sourcePlan);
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
    {
        CEntityHolderR<CPlanBase> checked(&database, transformed);
    }
    frame = WorkplaneOf(database, transformed);
    frame.AppendSteps(WorkplaneOf(database, sourcePlan));
    return transformed;
}

// A committed work plane of the frame, made when the database holds none:
// a run again over the same geometry adds no plane.
CEntityKey FindOrCommitWorkPlane(CEntityDatabase& database, const CWorkPlaneTransform& frame)
{
    std::vector<double> wanted;
    frame.ToRealList(wanted);
    CEntityStore& store = database.GetEntityStore();
    const EntityList planes = store.GetKeysOfType(kTypeTessWorkPlane);
    for (const CEntityKey key : planes.Elements()) {
        if (!store.IsCommitted(key))
            continue;
        CEntityHolderR<CTessWorkPlane> plane(&database, key);
        std::vector<double> steps;
        plane->transform.ToRealList(steps);
        if (steps == wanted)
            return key;
    }
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> workPlane(&database, kTypeTessWorkPlane, key);
        workPlane->SetTransform(frame, 1);
    }
    store.CommitEntity(key);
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
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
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
    // A wrong hole shape input fails the run before anything is made.
    m_shape = LookUpHoleShape();
    // Every source is read before the output changes: a run that fails
    // leaves the last run's items.
    DrillingPointList detected;
    std::vector<bool> through;
    if (detectHolesPlan != kNoEntity)
        CollectDetectedHoles(detectHolesPlan, detected, through);
    DrillingPointList geometry;
    if (loadPoints)
        CollectGeometryPoints(workUnit, geometry);
    DrillingPointList file;
    if (loadFile)
        ReadDrillingPointsFile(GetStringParameter(kParamDrillingFilename), file);
    // A plan with no source holds the holes a job listed for it by hand
    // (AddDrillingDataToPlan): its run keeps them, as a run of a plan read
    // back from a written job must. A plan with sources gives what they
    // hold now.
    if (detectHolesPlan != kNoEntity || loadPoints || loadFile)
        ClearOutput();
    AddNewPoints(detected, &through);
    AddNewPoints(geometry);
    AddNewPoints(file);
    // Every finished run marks the output, also one whose sources held no
    // point: the collection is complete for its readers.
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
                                               DrillingPointList& points,
                                               std::vector<bool>& through)
{
    const CEntityKey shape = m_shape;
    const bool wantThrough = GetBoolParameter(kParamDrillingThroughHole);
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
                first->throughHole != wantThrough)
                continue;
        }
        // Without a hole shape of its own the plan takes the holes of every
        // shape: detection gives each depth of hole a shape of its own, and
        // a filter for none would drill nothing.
        for (const CEntityKey key : items) {
            CEntityHolderR<CDrillingData> hole(&Database(), key);
            if (shape == kNoEntity || hole->shapeKey == shape) {
                points.push_back(hole->position);
                through.push_back(hole->throughHole);
            }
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
    CWorkPlaneTransform frame;
    const CEntityKey geometryPlan = GeometryPlanOf(Database(), sourcePlan, frame);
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
                workPlane = FindOrCommitWorkPlane(Database(), frame);
            points.push_back(PointInOutputSpace(Database(), key, workPlane));
        }
        if (workUnit)
            workUnit->SetProgress(++done, keys.size());
    }
}

void EvaDrillingDataPlan::AddNewPoints(const DrillingPointList& points,
                                       const std::vector<bool>* through)
{
    EntityList made(false);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Cxyz<double>& point = points[i];
        if (m_made.Contains(point))
            continue;
        m_made.Add(point);
        made.Add(CreateItem(point, through && (*through)[i]));
    }
    if (made.IsEmpty())
        return;
    CTypedDtbObjectPtrW<CDrillingDataCollection> output;
    output.Attach(&Database(), OutputKey());
    output->completed = true;
    output->AddKeys(made);
}

CEntityKey EvaDrillingDataPlan::CreateItem(const Cxyz<double>& point, bool through)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDrillingData> item(&Database(), kTypeDrillingData, key);
        item->SetPosition(point, m_toolAxis, through);
        item->shapeKey = m_shape;
    }
    Database().GetEntityStore().CommitEntity(key);
    return key;
}

CEntityKey EvaDrillingDataPlan::OutputKey() const
{
    return GetPlan().FindOutputKey(kParamDrillingData);
}

void EvaDrillingDataPlan::ClearOutput()
{
    m_made.Clear();
    CTypedDtbObjectPtrW<CDrillingDataCollection> output;
    output.Attach(&Database(), OutputKey());
    output->Clear();
}

void EvaDrillingDataPlan::MarkOutputPopulated()
{
    CTypedDtbObjectPtrW<CDrillingDataCollection> output;
    output.Attach(&Database(), OutputKey());
    output->completed = true;
}
