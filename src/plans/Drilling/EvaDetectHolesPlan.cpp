/*
 * Finds drillable holes in tessellated surfaces and writes them as hole data collections, grouped
 * by direction and by blind or through. Evaluate drives the run: surfaces are queried for cylinder
 * and cone walls, partial walls are merged, walls on one axis are chained into stepped holes, and
 * a thin probe dropped from both sides decides which ends are open. PrepareDetection completes the
 * settings read in the constructor, so it must run before the filters. Walls pass between the
 * stages as SHoleShapeRecord, finished holes as entity keys.
 */
#include "plans/Drilling/EvaDetectHolesPlan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/ThreadDatabase.h"
#include "Core/RotationAngles.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "plans/Drilling/DetectHolesPlan.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Machining/Drilling/DrillingMessages.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/Tools/Cutter.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessWorkPlane.h"
#include "Tessellation/TessellationProvenance.h"
#include "plans/Framework/PlanBase.h"

namespace {

constexpr std::int32_t kParamTessellations = 6810;

// Plan chains deeper than this are taken for a fault rather than walked.
constexpr int kMaxWalkDepth = 64;
constexpr double kTinyLength = 2.220446049250313e-15;
constexpr double kUnset = -2e10;
// The single-precision 0.1 that colour components are compared within.
constexpr double kColourMatch = static_cast<double>(0.1f);

// Surface types by how their hole query is asked.
constexpr std::int32_t kTrimmedTypes[] = {
    // IGES
    kTypeIGESBoundedSurface, kTypeIGESTrimmedParametricSurface, kTypeIGESFace,
    // native database, Marlstone, CATIA, Parasolid, VDA-FS
    kTypeKVTrimmedSurface, kTypeMarlstoneFace, kTypeDETKCurveBoundedSurface, kTypeDETKGenericFace,
    kTypePKTrimmedSurface, kTypeVDABoundedSurface};
// A type in neither list is passed over by QuerySurface. The list also decides which evaluator
// class the result is cast to, and a wrong cast throws, so a type belongs in one list only.
constexpr std::int32_t kSurfaceTypes[] = {
    // IGES
    kTypeIGESParametricSplineSurface, kTypeIGESRuledSurface, kTypeIGESSurfaceofRevolution,
    kTypeIGESTabulatedCylinder, kTypeIGESRationalBSplineSurface, kTypeIGESOffsetSurface,
    kTypeIGESRightCircularCylindricalSurface, kTypeIGESRightCircularConicalSurface,
    // native database
    kTypeKVPolysurf, kTypeKVCylinder, kTypeKVCone, kTypeKVRevsurf, kTypeKVRulsurf,
    kTypeKVNurbSurface,
    // Marlstone
    kTypeMarlstoneBSplineSurface, kTypeMarlstoneCylinder, kTypeMarlstoneCone,
    // CATIA
    kTypeDETKParametricSurface, kTypeDETKParametricPatch, kTypeDETKUniformSurface,
    kTypeDETKOffsetSurface, kTypeDETKSurfaceOfLinearExtrusion, kTypeDETKSurfaceOfRevolution,
    kTypeDETKRectangularTrimmedSurface, kTypeDETKBSplineSurfaceWithKnots,
    kTypeDETKRationalBSplineSurfaceWithKnots, kTypeDETKRuledSurface,
    // Parasolid
    kTypePKRationalBSplineSurface,
    // VDA-FS
    kTypeVDASurface};

template <std::size_t N> bool IsOneOf(const std::int32_t (&types)[N], std::int32_t type)
{
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

double Dot(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Cxyz<double> Minus(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Cxyz<double> Scaled(const Cxyz<double>& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double SquaredLength(const Cxyz<double>& a)
{
    return Dot(a, a);
}
// a / |a|, or a itself divided by 1 when it has no length.
Cxyz<double> UnitOr(const Cxyz<double>& a)
{
    const double length = std::sqrt(SquaredLength(a));
    return Scaled(a, 1 / (length == 0 ? 1 : length));
}

double RoundTo3(double value)
{
    return std::round(value * 1000) / 1000;
}

CEntityKey FirstOutputKey(const CPlanBase& plan)
{
    return plan.Outputs().empty() ? kNoEntity : plan.Outputs().front().key;
}

std::vector<double> WorkplaneSteps(EvaPlan& evaluator)
{
    RealList list;
    std::vector<double> steps;
    if (evaluator.GetRealListParameter(kParamWorkplane, list))
        for (const double value : list.Elements())
            steps.push_back(value);
    return steps;
}

// One wall of a chain, with the way it is traversed.
struct SChainWall
{
    // Points into the axis group being assembled, so a chain must not outlive that group.
    const SHoleShapeRecord* wall;
    bool reversed;  // traversed from P1 to P0
    const Cxyz<double>& Start() const { return reversed ? wall->p1 : wall->p0; }
    const Cxyz<double>& End() const { return reversed ? wall->p0 : wall->p1; }
    double StartDiameter() const { return reversed ? wall->d2 : wall->d1; }
    double EndDiameter() const { return reversed ? wall->d1 : wall->d2; }
};

// Tells which ends of a hole are open from the two probe contacts: c1 came in from the entry side,
// c2 from the exit side, and m points into the hole. An end is closed when its contact lies
// outside it or within the tolerance of it. Returns 0 for both closed, 1 for only the entry open,
// 2 for only the exit open, 3 for both open; ProbeThrough adds 4 for a through hole.
int ClassifyHoleEnds(const Cxyz<double>& c1, const Cxyz<double>& c2, const Cxyz<double>& m,
                     const Cxyz<double>& entry, const Cxyz<double>& exit, double tSquared)
{
    // With m = (0, 0, -1), entry at z 0, exit at z -20, c1 at z -20 and c2 at z -50, the exit
    // gives 30 > 0 and is closed; the entry gives -20 at a distance of 20 and is open. The answer
    // is 1, a blind hole.
    const bool exitClosed =
        Dot(m, Minus(c2, exit)) > 0 || SquaredLength(Minus(c2, exit)) < tSquared;
    const bool entryClosed =
        Dot(m, Minus(entry, c1)) > 0 || SquaredLength(Minus(entry, c1)) < tSquared;
    if (!entryClosed)
        return exitClosed ? 1 : 3;
    return exitClosed ? 0 : 2;
}
}  // namespace

EvaDetectHolesPlan::EvaDetectHolesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
    ReadSettings();
}

EvaDetectHolesPlan::~EvaDetectHolesPlan() = default;

// The limits are widened by the point tolerance here, once, so the filters compare without adding
// it again: a diameter range of 10 to 12 with t = 0.01 is kept as 9.99 to 12.01. Depth limits are
// squared, as the filters receive squared lengths.
void EvaDetectHolesPlan::ReadSettings()
{
    SSettings& s = m_settings;
    const double t = GetRealParameter(kParamDetectHolesPointTolerance);
    s.tolerances.point = t;
    s.pointSquared = t * t;
    s.tolerances.angle = GetAngleParameter(kParamDetectHolesAngleTolerance);
    s.colourMode = GetIntParameter(kParamDetectByColour);
    s.depthOn = GetBoolParameter(kParamDetectByDepth);
    s.diameterOn = GetBoolParameter(kParamDetectByDiameter);
    s.axisMode = GetIntParameter(kParamDetectByAxes);
    s.axisRangeOn = GetBoolParameter(kParamDetectByAxisRange);
    s.rangeLow = GetRealParameter(kParamDetectRangeMin) - t;
    s.rangeHigh = GetRealParameter(kParamDetectRangeMax) + t;
    s.diameterLow = GetRealParameter(kParamDetectDiameterMinimum) - t;
    s.diameterHigh = GetRealParameter(kParamDetectDiameterMaximum) + t;
    const double depthLow = GetRealParameter(kParamDetectDepthMinimum) - t;
    const double depthHigh = GetRealParameter(kParamDetectDepthMaximum) + t;
    s.depthSquaredLow = depthLow * depthLow;
    s.depthSquaredHigh = depthHigh * depthHigh;
    s.colour[0] = GetRealParameter(kParamSelColorRed);
    s.colour[1] = GetRealParameter(kParamSelColorGreen);
    s.colour[2] = GetRealParameter(kParamSelColorBlue);
    s.partialConeTolerance = GetRealParameter(kParamDetectPartialConeTolerance);
}

// Adds what needs other entities or the detection frame. It can change axisMode, so it has to run
// before a filter is asked.
void EvaDetectHolesPlan::PrepareDetection()
{
    SSettings& s = m_settings;
    TryGetEntityKeyParameter(kParamBoundariesIn, s.boundariesKey);
    if (s.boundariesKey != kNoEntity) {
        // Boundaries are tested in the view along the detection direction, so that direction is
        // needed here and the axis test is switched on whatever the parameter said.
        s.axisMode = 1;
        s.boundaryTestOff = false;
        CEntityKey boundaries = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&Database(), s.boundariesKey);
            boundaries = FirstOutputKey(*plan);
        }
        Quaternion identity{0, 0, 0, 1};
        std::unique_ptr<EvaBase> made = CreateEvaluator(Database(), boundaries, identity, 0);
        // The unique_ptr keeps the evaluator until the cast has succeeded, so a wrong type is
        // freed when the throw unwinds. Only then does ownership pass to m_boundaries.
        auto* set = dynamic_cast<EvaToolBoxBoundaries*>(made.get());
        if (!set)
            ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
        made.release();
        m_boundaries.reset(set);
    }
    if (s.axisMode != 0) {
        const SAngleTriple angles{GetAngleParameter(kParamDetectDirectionA),
                                  GetAngleParameter(kParamDetectDirectionB),
                                  GetAngleParameter(kParamDetectDirectionC)};
        const Quaternion q = QuaternionFromEulerAngles(angles);
        s.detectRotation = q;
        // The third row of the rotation matrix of q, that is the model direction which the
        // rotation turns onto Z. The identity gives (0, 0, 1); a quarter turn about X, q =
        // (0.7071, 0, 0, 0.7071), gives (0, 1, 0).
        s.detectDirection = {2 * (q.x * q.z - q.y * q.w), 2 * (q.w * q.x + q.y * q.z),
                             1 - 2 * (q.x * q.x + q.y * q.y)};
        if (s.axisRangeOn)
            s.referencePoint = {GetRealParameter(kParamDrillingPlaneX),
                                GetRealParameter(kParamDrillingPlaneY),
                                GetRealParameter(kParamDrillingPlaneZ)};
    }
}

// Returns true whenever it returns; failures leave it as exceptions. A null workUnit is replaced
// by a detached one, so the stages need no test for it.
bool EvaDetectHolesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    PrepareDetection();
    m_unevaluableSurfaces = 0;
    m_areas = 0;
    m_wallSurfaces = 0;
    std::vector<SHoleShapeRecord> fullShapes;
    {
        LiveWorkUnit child(unit, 0.2);
        DetectInSurfacesInput(fullShapes, &child);
    }
    if (m_unevaluableSurfaces > 0)
        CLogFilePtr(kLogWarning, GetThreadLogContext())
            .AppendString(
                MessageText(kMsgHoleSurfacesNotEvaluable, static_cast<int>(m_unevaluableSurfaces)));

    std::set<CEntityKey> drillingData;
    std::vector<SHoleShapeRecord> singles;
    // At 0, walls are first joined into stepped holes and only the leftovers go on as single
    // holes. With another value no assembly takes place, and each full wall is classified on its
    // own, from fullShapes instead of singles.
    const int check = GetIntParameter(kParamCheckHoleTypes);
    {
        LiveWorkUnit child(unit, 0.25);
        if (check == 0)
            AssembleCompositeHoles(fullShapes, drillingData, singles);
        child.SetProgress(1.0f);
    }
    std::vector<SDirectedHole> directed;
    {
        LiveWorkUnit child(unit, 0.95);
        ClassifySingleHoles(check != 0 ? fullShapes : singles, directed, &child);
    }
    // Holes are told by the cylinder and cone walls of the surfaces; behind
    // the facets of a mesh there is no surface, and no filter could help.
    if (directed.empty() && drillingData.empty() && m_areas > 0 && m_wallSurfaces == 0)
        CLogFilePtr(kLogWarning, GetThreadLogContext())
            .AppendString(MessageText(kMsgHolesNotInMeshes));
    {
        LiveWorkUnit child(unit, 1.0);
        WriteHoleCollections(std::move(directed), drillingData);
        child.SetProgress(1.0f);
    }
    unit.SetProgress(1.0f);
    return true;
}

// ---- the input walk --------------------------------------------------------

void EvaDetectHolesPlan::DetectInSurfacesInput(std::vector<SHoleShapeRecord>& fullShapes,
                                               LiveWorkUnit* unit)
{
    // Chooses between two ways to the surfaces. When each area carries its surface and work plane
    // and the triangulation test agrees, the areas are used directly; otherwise the plans are
    // walked back to the tessellations, gathering transforms on the way.
    CEntityKey surfacesPlan = kNoEntity;
    TryGetEntityKeyParameter(kParamDetectHolesSurfaces, surfacesPlan);
    CEntityKey collectionKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), surfacesPlan);
        collectionKey = FirstOutputKey(*plan);
    }
    EntityList members(false);
    {
        CEntityHolderR<CTessCollection> collection(&Database(), collectionKey);
        for (const CEntityKey key : collection->GetMembers().Elements())
            members.Add(key);
    }
    // Areas read from mesh files have no surface behind them to walk to.
    bool allTriangulated = !members.IsEmpty();
    m_areas = static_cast<std::int64_t>(members.Size());
    for (const CEntityKey key : members.Elements()) {
        CEntityHolderR<CTessGeometryBase> area(&Database(), key);
        if (area->sourceKey == kNoEntity || area->workPlaneKey == kNoEntity) {
            allTriangulated = false;
            break;
        }
    }
    if (allTriangulated && AreAllSurfacesTriangulated(Database(), members, false)) {
        DetectInTessAreas(collectionKey, fullShapes, unit);
        return;
    }
    std::set<CEntityKey> walking;
    WalkSourcePlan({}, surfacesPlan, collectionKey, fullShapes, unit, walking, 0);
}

void EvaDetectHolesPlan::WalkSourcePlan(const std::vector<double>& transform, CEntityKey planKey,
                                        CEntityKey collectionKey,
                                        std::vector<SHoleShapeRecord>& fullShapes,
                                        LiveWorkUnit* unit, std::set<CEntityKey>& walking,
                                        int depth)
{
    // transform holds the steps of the plans already passed, and each plan puts its own in front:
    // transform T2 over T1 over a tessellation arrives there as [T1, T2], the order in which the
    // points went through them. collectionKey stays that of the detection input all the way down.
    if (planKey == kNoEntity)
        return;
    // The chain is walked recursively: a plan met again on its own path would
    // never end, and a chain past any sensible nesting is a fault too.
    if (walking.count(planKey))
        ThrowSourceLocationException(kMsgHolePlanChainCycle);
    if (depth >= kMaxWalkDepth)
        ThrowSourceLocationException(kMsgHolePlanChainTooDeep);
    std::int32_t kind = 0;
    std::vector<CEntityKey> inputs;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), planKey);
        // The plan's own kind: plans that stand for a source report the
        // source's plan type, but are walked through here.
        kind = plan->GetTypeNumber();
        for (const CPlanIORecord& input : plan->Inputs())
            inputs.push_back(input.key);
    }
    // The set holds the current path, not all plans seen. The erase at the end lets two branches
    // of a meta plan reach the same source; only a plan met again beneath itself is a cycle.
    walking.insert(planKey);
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(Database(), planKey);
    switch (kind) {
    case kTypeSurfaceTessellationPlan: {
        std::vector<double> steps = WorkplaneSteps(*evaluator);
        steps.insert(steps.end(), transform.begin(), transform.end());
        const CEntityKey workPlane = WorkPlaneFor(steps);
        // The input may mix areas of several tessellation plans, each reached with its own
        // transform, so a plan takes only the surfaces it tessellated itself.
        std::set<CEntityKey> made;
        {
            CEntityHolderR<CPlanBase> plan(&Database(), planKey);
            CEntityHolderR<CTessCollection> tessellations(&Database(),
                                                          plan->FindOutputKey(kParamTessellations));
            for (const CEntityKey key : tessellations->GetMembers().Elements()) {
                CEntityHolderR<CTessGeometryBase> area(&Database(), key);
                made.insert(area->sourceKey);
            }
        }
        // A set, since one surface can stand behind several areas and is to be queried once. One
        // area that passes the colour filter is enough.
        std::set<CEntityKey> chosen;
        std::vector<CEntityKey> members;
        {
            CEntityHolderR<CTessCollection> collection(&Database(), collectionKey);
            members = collection->GetMembers().Elements();
        }
        for (const CEntityKey key : members) {
            if (!PassesColourFilter(key))
                continue;
            CEntityHolderR<CTessGeometryBase> area(&Database(), key);
            if (made.count(area->sourceKey))
                chosen.insert(area->sourceKey);
        }
        DetectInSurfaces(workPlane, std::vector<CEntityKey>(chosen.begin(), chosen.end()),
                         collectionKey, fullShapes, unit);
        break;
    }
    case kTypeMetaPlan: {
        // Operation 0 walks every input; 1 and 2 follow just the source plan. Another value, or -1
        // when the parameter is absent, contributes no surfaces.
        int operation = -1;
        evaluator->TryGetIntParameter(kParamMetaOperation, operation);
        if (operation == 0) {
            for (const CEntityKey input : inputs)
                if (input != kNoEntity)
                    WalkSourcePlan(transform, input, collectionKey, fullShapes, unit, walking,
                                   depth + 1);
        } else if (operation == 1 || operation == 2) {
            CEntityKey source = kNoEntity;
            evaluator->TryGetEntityKeyParameter(kParamSourcePlan, source);
            WalkSourcePlan(transform, source, collectionKey, fullShapes, unit, walking, depth + 1);
        }
        break;
    }
    case kTypeTransformSurfaceTessellationPlan: {
        std::vector<double> steps = WorkplaneSteps(*evaluator);
        if (!steps.empty())
            steps.insert(steps.end(), transform.begin(), transform.end());
        else
            steps = transform;
        CEntityKey geometry = kNoEntity;
        evaluator->TryGetEntityKeyParameter(kParamGeometry, geometry);
        WalkSourcePlan(steps, geometry, collectionKey, fullShapes, unit, walking, depth + 1);
        break;
    }
    // A selection needs no handling of its own: collectionKey already names the areas of the
    // detection input, and the tessellation step picks its surfaces from those.
    case kTypeSelectPlan: {
        CEntityKey source = kNoEntity;
        evaluator->TryGetEntityKeyParameter(kParamSourcePlan, source);
        WalkSourcePlan(transform, source, collectionKey, fullShapes, unit, walking, depth + 1);
        break;
    }
    default:
        break;
    }
    walking.erase(planKey);
}

CEntityKey EvaDetectHolesPlan::WorkPlaneFor(const std::vector<double>& steps)
{
    // One work plane per frame and run: a rerun must not pile up planes.
    if (const auto found = m_workPlanes.find(steps); found != m_workPlanes.end())
        return found->second;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> workPlane(&Database(), kTypeTessWorkPlane, key);
        workPlane->SetTransform(CWorkPlaneTransform::FromRealList(steps), 1);
    }
    // The holder's block has ended by now: the entity is committed after its write access is
    // closed. Drilling data and hole collections keep the same order.
    Database().GetEntityStore().CommitEntity(key);
    m_workPlanes.emplace(steps, key);
    return key;
}

// Mode 0 takes all areas without reading their attributes, 1 keeps those of the chosen colour, 2
// keeps the rest, and another mode keeps none. Only the first colour of an area counts.
bool EvaDetectHolesPlan::PassesColourFilter(CEntityKey key)
{
    const int mode = m_settings.colourMode;
    if (mode == 0)
        return true;
    const CEntityKey attributesKey = Database().GetEntityStore().GetAttributesKey(key);
    CEntityHolderR<CEntityAttributes> attributes(&Database(), attributesKey);
    const CEntityKey colourKey =
        attributes->colours.IsEmpty() ? kNoEntity : attributes->colours.Elements().front();
    CEntityHolderR<CColorDefinition> colour(&Database(), colourKey);
    const float components[3] = {colour->red, colour->green, colour->blue};
    bool matches = true;
    // Each component must be within 0.1: a wanted red of 0.5 accepts 0.58 and refuses 0.61.
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(static_cast<double>(components[i]) - m_settings.colour[i]) < kColourMatch))
            matches = false;
    if (mode == 1)
        return matches;
    if (mode == 2)
        return !matches;
    return false;
}

// ---- recognition -------------------------------------------------------------

bool EvaDetectHolesPlan::QuerySurface(CEntityKey surface, CEntityKey workPlane, bool check,
                                      SWallAnswer& answer)
{
    // Asks one surface whether it is a cylinder or cone wall. False tells the caller to skip it:
    // unsupported type, no evaluator, not recognised, or no positive diameter; answer may be
    // partly filled then.
    const std::int32_t type = Database().GetEntityStore().GetEntityType(surface);
    const bool trimmed = IsOneOf(kTrimmedTypes, type);
    if (!trimmed && !IsOneOf(kSurfaceTypes, type))
        return false;
    // Counted before the evaluator test, so a model of surfaces that cannot be evaluated gets that
    // warning and not the one about meshes.
    ++m_wallSurfaces;
    // The surfaces of the outside kernels have no evaluator on this
    // platform: counted, so that such a model does not look hole-free.
    const CEvaluatorCreators* creators = CEvaluatorFactory::Instance()->Find(type);
    if (!creators || !creators->geometry) {
        ++m_unevaluableSurfaces;
        return false;
    }
    CEntityKey key = surface;
    // Asked in model space and mapped here: the surface inside a trimmed
    // surface answers its axis without the work plane of the outer one.
    CEntityKey plane = kNoEntity;
    CEntityKey placement = kNoEntity;
    CEvaluatorHolder holder;
    const std::unique_ptr<EvaBase> made = CreateGeometryEvaluator(
        Database(), key, plane, 0, false, holder, trimmed ? 1 : -1, placement);
    SAxisSegment axis{};
    bool straightIsU = false;
    bool exact = false;
    const double t = m_settings.tolerances.point, angle = m_settings.tolerances.angle;
    if (trimmed) {
        auto* query = dynamic_cast<EvaTrimmedSurface*>(made.get());
        if (!query)
            ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
        answer.kind = query->DetectCylinderOrCone(t, angle, check, axis, answer.d1, answer.d2,
                                                  straightIsU, exact);
    } else {
        auto* query = dynamic_cast<EvaSurface*>(made.get());
        if (!query)
            ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
        answer.kind = query->DetectCylinderOrCone(t, angle, check, axis, answer.d1, answer.d2,
                                                  straightIsU, exact);
    }
    // The query answers the larger diameter first at the axis start.
    answer.p0 = axis.start;
    answer.p1 = axis.end;
    if (workPlane != kNoEntity && answer.kind != 0) {
        CEntityHolderR<CTessWorkPlane> frame(&Database(), workPlane);
        answer.p0 = frame->TransformPoint(answer.p0);
        answer.p1 = frame->TransformPoint(answer.p1);
    }
    answer.extentKnown = exact;
    return answer.kind != 0 && (answer.d1 > 0 || answer.d2 > 0);
}

// Searches from the start on each call and opens the areas up to the match, so it is asked only
// for walls that must be measured. Of several areas of one surface the first is returned.
CEntityKey EvaDetectHolesPlan::FindArea(CEntityKey collectionKey, CEntityKey surface) const
{
    if (collectionKey == kNoEntity)
        return kNoEntity;
    CEntityHolderR<CTessCollection> collection(&Database(), collectionKey);
    for (const CEntityKey key : collection->GetMembers().Elements()) {
        CEntityHolderR<CTessGeometryBase> area(&Database(), key);
        if (area->sourceKey == surface)
            return key;
    }
    return kNoEntity;
}

// Turns the area so that the axis u stands on Z; the x and y extents are then its widths across
// the axis, which FileWall compares with the diameter.
SWallExtents EvaDetectHolesPlan::MeasureExtents(CEntityKey area, const Cxyz<double>& u) const
{
    if (area == kNoEntity)
        return {};
    // Measured in a collection of our own outside the database, so that a run
    // leaves no scratch collection per wall behind.
    CTessSurfaceCollection scratch;
    scratch.SetDatabase(&Database());
    scratch.AddKey(area);
    const Quaternion q = QuaternionFromTwoVectors({0, 0, 1}, u);
    const SAngleTriple angles = QuaternionToEulerAngles(q, 0);
    return scratch.GetExtents(angles.a, angles.b, angles.c);
}

// Checks a wall, or a whole chain, against the diameter, depth and axis settings. With the
// diameter filter on, its range replaces the basic test for a positive d1 and a depth above the
// tolerance. The larger diameter decides: a cone from 20 to 8 fails a range of 5 to 12.
bool EvaDetectHolesPlan::PassesShapeFilters(const Cxyz<double>& u, double depthSquared, double d1,
                                            double d2) const
{
    const SSettings& s = m_settings;
    const bool basic = d1 > 0 && depthSquared > s.pointSquared;
    if (s.diameterOn) {
        const double d = std::max(d1, d2);
        if (d < s.diameterLow || d > s.diameterHigh)
            return false;
    } else if (!basic) {
        return false;
    }
    if (s.depthOn && (depthSquared < s.depthSquaredLow || depthSquared > s.depthSquaredHigh))
        return false;
    if (s.axisMode == 1) {
        // Rounding can push the product of two unit vectors just past 1. acos would then give NaN,
        // both comparisons would fail and a perfectly aligned hole would be refused.
        const double c = std::clamp(Dot(u, s.detectDirection), -1.0, 1.0);
        const double angle = std::acos(c);
        return angle <= s.tolerances.angle || std::abs(M_PI - angle) <= s.tolerances.angle;
    }
    return true;
}

// Both ends must lie strictly inside the range, measured from the reference point along the
// detection direction. With limits of 0 and 50 and a tolerance of 0.01, a wall from 10 to 50
// passes and one from 10 to 60 is refused.
bool EvaDetectHolesPlan::PassesAxisRange(const Cxyz<double>& p0, const Cxyz<double>& p1) const
{
    const SSettings& s = m_settings;
    if (s.axisMode == 0 || !s.axisRangeOn)
        return true;
    for (const Cxyz<double>& end : {p0, p1}) {
        const double h = Dot(s.detectDirection, Minus(end, s.referencePoint));
        if (!(s.rangeLow < h && h < s.rangeHigh))
            return false;
    }
    return true;
}

// Looks along the detection direction: p0 is turned into that frame, its z is ignored, and a
// positive interior distance in x and y means inside. The other end is not tested.
bool EvaDetectHolesPlan::InsideBoundaries(const Cxyz<double>& p0) const
{
    if (m_settings.boundaryTestOff || !m_boundaries)
        return true;
    const Cxyz<double> local = QuaternionRotate(m_settings.detectRotation, p0);
    return MeasureInteriorDistance2D(local.x, local.y, 1, *m_boundaries) > 0;
}

// Filters one wall and files it by kind: 1 and 2, full cylinder and cone, go to fullShapes; 3 and
// 4, their partial forms, wait in sets for MergePartials.
void EvaDetectHolesPlan::FileWall(int checkHoleTypes, CEntityKey surface, const SWallAnswer& given,
                                  CEntityKey measuredArea,
                                  std::vector<SHoleShapeRecord>& fullShapes, SRecordSets& sets)
{
    SWallAnswer answer = given;
    if (answer.kind == 0 || !(answer.d1 > 0 || answer.d2 > 0))
        return;
    const Cxyz<double> along = Minus(answer.p1, answer.p0);
    const Cxyz<double> u = UnitOr(along);
    // At 0 the shape filters wait until AssembleCompositeHoles: a short step may fail the depth
    // range on its own and still belong to a hole that passes.
    if (checkHoleTypes != 0 && !PassesShapeFilters(u, SquaredLength(along), answer.d1, answer.d2))
        return;
    if (!InsideBoundaries(answer.p0) || !PassesAxisRange(answer.p0, answer.p1))
        return;
    if (answer.kind == 3 || answer.kind == 4 || !answer.extentKnown) {
        answer.extents = MeasureExtents(measuredArea, u);
        // A wall whose tessellation does not span its diameter both ways
        // covers less than the full circle.
        const SWallExtents& e = answer.extents;
        const double x = static_cast<double>(e.xmax) - e.xmin;
        const double y = static_cast<double>(e.ymax) - e.ymin;
        const double T = m_settings.partialConeTolerance;
        // With a diameter of 10 and T = 0.1, widths of 9.95 and 9.98 count as full, while a half
        // shell of 10 by 5 becomes partial. A count of 0 leaves no widths to go by and is partial
        // too. The step only demotes: kinds 3 and 4 stay partial whatever is measured.
        if (e.count == 0 || std::abs(x - y) >= T ||
            std::abs(x - std::max(answer.d1, answer.d2)) >= T) {
            if (answer.kind == 1)
                answer.kind = 3;
            else if (answer.kind == 2)
                answer.kind = 4;
        }
    }
    const SHoleShapeRecord record =
        MakeHoleShapeRecord(m_settings.tolerances, surface, answer.queryFlag, answer.p0, answer.p1,
                            answer.d1, answer.d2, answer.extents);
    switch (answer.kind) {
    case 1:
    case 2:
        fullShapes.push_back(record);
        break;
    case 3:
        sets.partialCylinders.push_back(record);
        break;
    case 4:
        sets.partialCones.push_back(record);
        break;
    default:
        break;
    }
}

// Cylinder and cone pieces are grouped apart, and what they make up joins the full walls. sets is
// emptied at the end, so a second call cannot add the same pieces again.
void EvaDetectHolesPlan::MergePartials(SRecordSets& sets, std::vector<SHoleShapeRecord>& fullShapes)
{
    for (const auto& group : GroupPartialCylinders(sets.partialCylinders, m_settings.tolerances))
        MergePartialPieces(group, m_settings.tolerances, m_settings.partialConeTolerance,
                           fullShapes);
    for (const auto& group : GroupPartialCones(sets.partialCones, m_settings.tolerances))
        MergePartialPieces(group, m_settings.tolerances, m_settings.partialConeTolerance,
                           fullShapes);
    sets = {};
}

// Merging waits until the loop is done, as the pieces of one wall may come anywhere in the list.
// Pieces are joined only within one call, that is among the surfaces of one work plane.
void EvaDetectHolesPlan::DetectInSurfaces(CEntityKey workPlane,
                                          const std::vector<CEntityKey>& surfaces,
                                          CEntityKey collectionKey,
                                          std::vector<SHoleShapeRecord>& fullShapes,
                                          LiveWorkUnit* unit)
{
    const int check = GetIntParameter(kParamCheckHoleTypes);
    const bool flag = check == 0 || check == 1;
    SRecordSets sets;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        SWallAnswer answer;
        if (QuerySurface(surfaces[i], workPlane, flag, answer)) {
            // Repeats the condition in FileWall. If that one is widened and this is not, FileWall
            // gets no area to measure and can take full walls for partial ones.
            const bool measure = answer.kind == 3 || answer.kind == 4 || !answer.extentKnown;
            FileWall(check, surfaces[i], answer,
                     measure ? FindArea(collectionKey, surfaces[i]) : kNoEntity, fullShapes, sets);
        }
        if (unit)
            unit->SetProgress(i + 1, surfaces.size());
    }
    MergePartials(sets, fullShapes);
}

// Each area brings its own surface and work plane, so no plan chain is needed, and the area itself
// is what FileWall measures, without a search.
void EvaDetectHolesPlan::DetectInTessAreas(CEntityKey collectionKey,
                                           std::vector<SHoleShapeRecord>& fullShapes,
                                           LiveWorkUnit* unit)
{
    const int check = GetIntParameter(kParamCheckHoleTypes);
    const bool flag = check == 0 || check == 1;
    std::vector<CEntityKey> members;
    {
        CEntityHolderR<CTessCollection> collection(&Database(), collectionKey);
        members = collection->GetMembers().Elements();
    }
    SRecordSets sets;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (PassesColourFilter(members[i])) {
            CEntityKey source = kNoEntity, workPlane = kNoEntity;
            {
                CEntityHolderR<CTessGeometryBase> area(&Database(), members[i]);
                source = area->sourceKey;
                workPlane = area->workPlaneKey;
            }
            SWallAnswer answer;
            if (Database().GetEntityStore().GetEntityType(source) !=
                    kTypeTessStereoLithographySurface &&
                QuerySurface(source, workPlane, flag, answer))
                FileWall(check, source, answer, members[i], fullShapes, sets);
        }
        if (unit)
            unit->SetProgress(i + 1, members.size());
    }
    MergePartials(sets, fullShapes);
}

// ---- probing and assembly ----------------------------------------------------

std::unique_ptr<EvaBoxSet> EvaDetectHolesPlan::MakeProbeSet(const Quaternion& rotation)
{
    // Takes the tessellations of the input plan as they are. The colour filter has no say here, so
    // an area that was not chosen for detection can still block a hole.
    CEntityKey surfacesPlan = kNoEntity;
    TryGetEntityKeyParameter(kParamDetectHolesSurfaces, surfacesPlan);
    CEntityKey tessellations = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), surfacesPlan);
        tessellations = plan->FindOutputKey(kParamTessellations);
    }
    Quaternion q = rotation;
    std::unique_ptr<EvaBase> made = CreateEvaluator(Database(), tessellations, q, 0);
    auto* set = dynamic_cast<EvaBoxSet*>(made.get());
    if (!set)
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
    made.release();
    return std::unique_ptr<EvaBoxSet>(set);
}

// Drops a thin cutter along the hole axis twice, once against n and once along it, and leaves the
// contacts in contact1 and contact2, in model space. Returns 4, through, when contact2 lies
// further along n than contact1, so that the drops have passed each other; otherwise 0, and the
// caller judges the ends. On entry contact1 must hold a point on the axis; what contact2 holds is
// not read.
int EvaDetectHolesPlan::ProbeThrough(const Cxyz<double>& from, const Cxyz<double>& n, double rmin,
                                     double rmax, Cxyz<double>& contact2, Cxyz<double>& contact1)
{
    const Cxyz<double> entry = contact1;
    const Quaternion q1 = QuaternionFromTwoVectors({0, 0, 1}, n);
    const Quaternion q2 = QuaternionFromTwoVectors({0, 0, 1}, Scaled(n, -1));
    // Both contacts start as the same axis point, each in the frame of its own drop. x and y place
    // the cutter; z is overwritten by the height the drop finds.
    contact1 = QuaternionRotate(q1, entry);
    contact2 = QuaternionRotate(q2, entry);
    CCutter probe;
    // No wider than the narrowest wall, and at most 0.5 in radius, so that the probe fits down the
    // hole.
    probe.InitFromRadii(std::min(rmin, 0.5), 0);
    for (auto [q, contact] : {std::pair{q1, &contact1}, std::pair{q2, &contact2}}) {
        // The box set is framed once per direction: its rotation is fixed
        // once its cells are built.
        const std::unique_ptr<EvaBoxSet> set = MakeProbeSet(q);
        const Cxyz<double> at = QuaternionRotate(q, from);
        const float r = static_cast<float>(rmin);
        FloatBox box;
        box.count = 6;
        box.xmin = static_cast<float>(at.x) - r;
        box.xmax = static_cast<float>(at.x) + r;
        box.ymin = static_cast<float>(at.y) - r;
        box.ymax = static_cast<float>(at.y) + r;
        box.zmin = static_cast<float>(kUnset);
        box.zmax = 1e10f;
        set->BuildForCutter(static_cast<float>(kUnset), rmin, 0, box,
                            std::max(static_cast<float>(rmax), 0.001f));
        const SDropContact drop = set->DropCutter(contact->x, contact->y, kUnset, probe);
        contact->z = drop.tip.z;
    }
    // Until they are turned back the two contacts lie in different frames and cannot be compared.
    contact2 = QuaternionRotateBack(q2, contact2);
    contact1 = QuaternionRotateBack(q1, contact1);
    // In a plate from z 0 to z -20 with n = (0, 0, 1), a blind hole of depth 15 gives contact1 at
    // -15 and contact2 at -20. The difference of -5 is not above the tolerance, so the result is
    // 0.
    return Dot(Minus(contact2, contact1), n) > m_settings.tolerances.point ? 4 : 0;
}

CEntityKey EvaDetectHolesPlan::CreateDrillingData(const Cxyz<double>& position,
                                                  const Cxyz<double>& direction, bool through,
                                                  const std::vector<double>& lengths,
                                                  const std::vector<double>& starts,
                                                  const std::vector<double>& ends)
{
    // direction points out of the hole at position. lengths, starts and ends run in parallel, one
    // entry per section from position inwards, and form the key by which the shape is found.
    const CEntityKey shape = Database().FindCompositeHoleShape(HoleShapeKey(lengths, starts, ends));
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDrillingData> item(&Database(), kTypeDrillingData, key);
        item->SetPosition(position, direction, through);
        item->shapeKey = shape;
    }
    Database().GetEntityStore().CommitEntity(key);
    return key;
}

// Joins walls of one axis end to end into stepped holes. Chains of two or more walls become
// drilling data when their entry is open or they end in a point. Lone walls that pass the filters,
// and the walls of chains with a blocked entry, go to singles for ClassifySingleHoles.
void EvaDetectHolesPlan::AssembleCompositeHoles(const std::vector<SHoleShapeRecord>& walls,
                                                std::set<CEntityKey>& drillingData,
                                                std::vector<SHoleShapeRecord>& singles)
{
    const double t = m_settings.tolerances.point;
    const double t2 = m_settings.pointSquared;
    for (const std::vector<SHoleShapeRecord>& group : GroupByAxis(walls, m_settings.tolerances)) {
        const Cxyz<double> a = group.front().p0;
        const Cxyz<double> e = UnitOr(Minus(group.front().p0, group.front().p1));
        struct SPlaced
        {
            double u, k;
            const SHoleShapeRecord* wall;
        };
        std::vector<SPlaced> placed;
        for (const SHoleShapeRecord& wall : group)
            placed.push_back({std::min(Dot(Minus(wall.p0, a), e), Dot(Minus(wall.p1, a), e)),
                              std::min(wall.d1, wall.d2), &wall});
        // Descending position, then ascending smallest diameter; walls equal
        // on both within t count once.
        std::vector<std::vector<SPlaced>> ordered;
        GroupTolerant<SPlaced>(
            placed,
            {{[](const SPlaced& p) { return -p.u; }, t}, {[](const SPlaced& p) { return p.k; }, t}},
            [](const SPlaced& p, const SPlaced& q) { return RecordFieldsLess(*p.wall, *q.wall); },
            ordered);
        std::vector<std::vector<SChainWall>> chains;
        for (const std::vector<SPlaced>& equal : ordered) {
            const SHoleShapeRecord& r = *equal.front().wall;
            if (chains.empty()) {
                chains.push_back({{&r, false}});
                continue;
            }
            // Only the newest chain can grow, which is why the walls have to come in order along
            // the axis.
            std::vector<SChainWall>& chain = chains.back();
            SChainWall& q = chain.back();
            const bool first = chain.size() == 1;
            const auto touch = [&](const Cxyz<double>& p, const Cxyz<double>& s) {
                return SquaredLength(Minus(p, s)) < t2;
            };
            const Cxyz<double> qf = Minus(q.wall->p1, q.wall->p0);
            const Cxyz<double> rf = Minus(r.p1, r.p0);
            // Which ends meet decides the way both walls run; a wall that
            // meets the chain but turns back is left out of every chain.
            int joined = -1;  // -1 no contact, 0 turned back, 1 joined
            bool qReversed = q.reversed, rReversed = false;
            // Four pairs of ends can meet. If q runs from z 0 to -10 and r from -10 to -25, q.p1
            // meets r.p0, the vectors give 150 > 0 and both walls keep their way. If r ran from
            // -10 back to -4, the product would be -60: contact, but no continuation.
            if (touch(q.wall->p1, r.p0)) {
                joined = Dot(qf, rf) > 0;
                qReversed = false;
                rReversed = false;
            } else if (touch(q.wall->p0, r.p0)) {
                joined = Dot(Scaled(qf, -1), rf) > 0;
                qReversed = true;
                rReversed = false;
            } else if (touch(q.wall->p1, r.p1)) {
                joined = Dot(Scaled(qf, -1), rf) > 0;
                qReversed = false;
                rReversed = true;
            } else if (touch(q.wall->p0, r.p1)) {
                joined = Dot(qf, rf) > 0;
                qReversed = true;
                rReversed = true;
            }
            if (joined == 1) {
                // A later wall only extends the chain from its free end.
                if (first || qReversed == q.reversed) {
                    // The first wall takes its way from its first join; for later walls a contact
                    // at the end already used does not count. q refers into chain, so it is
                    // written before push_back, which may move the elements.
                    if (first)
                        q.reversed = qReversed;
                    chain.push_back({&r, rReversed});
                    continue;
                }
                joined = 0;
            }
            if (joined == 0)
                continue;
            chains.push_back({{&r, false}});
        }
        for (const std::vector<SChainWall>& chain : chains) {
            if (chain.size() == 1) {
                const SHoleShapeRecord& w = *chain.front().wall;
                if (PassesShapeFilters(w.direction, w.length * w.length, w.d1, w.d2))
                    singles.push_back(w);
                continue;
            }
            const Cxyz<double> F = chain.front().Start();
            const Cxyz<double> E = chain.back().End();
            const Cxyz<double> D = Minus(F, E);
            // Without a distance between its ends a chain has no direction to drill in and is
            // dropped; the division by dLength below relies on this.
            if (SquaredLength(D) < kTinyLength * kTinyLength)
                continue;
            // The wider end is taken for the entry: a bore of 20 over a hole of 10 is entered at
            // the 20. If the larger diameters agree within t, the smaller ones of the two end
            // walls decide; if those are equal too, the entry is E.
            double S = std::max(chain.front().wall->d1, chain.front().wall->d2);
            double U = std::max(chain.back().wall->d1, chain.back().wall->d2);
            if (std::abs(S - U) < t) {
                S = std::min(chain.front().wall->d1, chain.front().wall->d2);
                U = std::min(chain.back().wall->d1, chain.back().wall->d2);
            }
            const double dLength = std::sqrt(SquaredLength(D));
            const bool entryAtF = S > U;
            // n points out of the hole at the entry. D runs from E to F, so it is turned round
            // when the entry is E.
            const Cxyz<double> n = Scaled(D, (entryAtF ? 1 : -1) / dLength);
            // The hole is filtered as a whole: its depth is the distance from end to end, and its
            // diameters are those of the two end walls.
            if (!PassesShapeFilters(n, SquaredLength(D), S, U))
                continue;
            std::vector<SChainWall> fromEntry = chain;
            if (!entryAtF) {
                std::reverse(fromEntry.begin(), fromEntry.end());
                // Reversing the order alone would leave each wall running towards the entry, so
                // its own way has to flip with it.
                for (SChainWall& w : fromEntry)
                    w.reversed = !w.reversed;
            }
            std::vector<double> lengths, starts, ends;
            double smallest = 1e300, largest = 0;
            for (const SChainWall& w : fromEntry) {
                lengths.push_back(std::sqrt(SquaredLength(Minus(w.wall->p1, w.wall->p0))));
                starts.push_back(w.StartDiameter());
                ends.push_back(w.EndDiameter());
                smallest = std::min({smallest, w.wall->d1, w.wall->d2});
                largest = std::max({largest, w.wall->d1, w.wall->d2});
            }
            const Cxyz<double> x0 = fromEntry.front().Start();
            const Cxyz<double> x1 = fromEntry.back().End();
            const double rmin = static_cast<float>(smallest / 2);
            const double rmax = static_cast<float>(largest / 2);
            int code = 0;
            // Decided without probing: a cone down to 0, or a last wall that narrows towards its
            // end, such as 10 to 6, makes the hole blind.
            if (rmin < 1e-6 || ends.back() < starts.back() - 1e-6) {
                code = 1;  // it ends in a point
            } else {
                Cxyz<double> c2 = x1, c1 = x0;
                code = ProbeThrough(F, n, rmin, rmax, c2, c1);
                if (code == 0)
                    code = ClassifyHoleEnds(c1, c2, Scaled(n, -1), x0, x1, t2);
            }
            // The entry is blocked in both cases, so the steps are not reported as one hole. The
            // walls go on singly without being filtered one by one; the chain has passed the
            // filters as a whole.
            if (code == 0 || code == 2) {
                for (const SChainWall& w : chain)
                    singles.push_back(*w.wall);
                continue;
            }
            drillingData.insert(CreateDrillingData(x0, n, code == 4, lengths, starts, ends));
            // A through hole is drilled from its exit too only when that end
            // is wider than its narrowest part.
            if ((code == 3 || code == 4) && ends.back() / 2 > rmin + t) {
                // Seen from the exit the sections come in reverse, and start and end diameters
                // change places: 20 to 20 and 10 to 16 become 16 to 10 and 20 to 20. With rmin 5
                // and t 0.01 the exit radius of 8 is above 5.01.
                std::vector<double> rl(lengths.rbegin(), lengths.rend());
                std::vector<double> rs(ends.rbegin(), ends.rend());
                std::vector<double> re(starts.rbegin(), starts.rend());
                drillingData.insert(CreateDrillingData(x1, Scaled(n, -1), true, rl, rs, re));
            }
        }
    }
}

// Decides from which ends each wall can be drilled and creates drilling data for each usable end.
// The probe is dropped once per axis, for the first wall, and its two contacts are judged against
// the ends of the other walls there; probing each wall would build two box sets every time.
void EvaDetectHolesPlan::ClassifySingleHoles(const std::vector<SHoleShapeRecord>& walls,
                                             std::vector<SDirectedHole>& directed,
                                             LiveWorkUnit* workUnit)
{
    const double t = m_settings.tolerances.point;
    const double t2 = m_settings.pointSquared;
    std::size_t handled = 0;
    const auto rounded = [](const Cxyz<double>& d) {
        return Cxyz<double>{RoundTo3(d.x), RoundTo3(d.y), RoundTo3(d.z)};
    };
    for (const std::vector<SHoleShapeRecord>& group : GroupByAxis(walls, m_settings.tolerances)) {
        // Walls of one axis, by their upper ends; equal ones count once.
        std::vector<std::vector<SHoleShapeRecord>> byUpperEnd;
        GroupTolerant<SHoleShapeRecord>(
            group,
            {{[](const SHoleShapeRecord& r) { return std::max(r.p0.z, r.p1.z); }, t},
             {[](const SHoleShapeRecord& r) { return std::max(r.p0.y, r.p1.y); }, t},
             {[](const SHoleShapeRecord& r) { return std::max(r.p0.x, r.p1.x); }, t}},
            &RecordFieldsLess, byUpperEnd);
        std::vector<SHoleShapeRecord> unique;
        for (const auto& equal : byUpperEnd)
            unique.push_back(equal.front());
        if (workUnit)
            workUnit->SetProgress(handled, std::max<std::size_t>(walls.size(), 1));
        handled += group.size();
        const SHoleShapeRecord& w = unique.front();
        // A cone that runs to a point may miss 0 by rounding, so a radius below 0.001 is taken as
        // 0. If the first wall has no positive radius, the whole axis is skipped.
        double rs = std::min(w.d1, w.d2) / 2;
        if (std::abs(rs) < 0.001)
            rs = 0;
        const double rl = std::max(w.d1, w.d2) / 2;
        if (!(rs >= 0 && rl > 0))
            continue;
        const Cxyz<double> n = UnitOr(Minus(w.p1, w.p0));
        Cxyz<double> c2 = w.p0, c1 = w.p0;
        const int code = ProbeThrough(w.p0, n, rs, rl, c2, c1);
        for (const SHoleShapeRecord& v : unique) {
            // out0 and out1 point away from the wall at p0 and p1. Walls of a group may run either
            // way along the axis, so each is compared with n first.
            const bool alongN = Dot(n, Minus(v.p1, v.p0)) >= 0;
            const Cxyz<double> out0 = alongN ? Scaled(n, -1) : n;
            const Cxyz<double> out1 = Scaled(out0, -1);
            const bool p0IsTop = Dot(v.p0, n) > Dot(v.p1, n);
            // An end is covered when the contact from its side lies on it or further out. For p0
            // at z 0 with out0 = (0, 0, 1), a contact at z 5 closes the end and one at z -15
            // leaves it open.
            const auto closed = [&](const Cxyz<double>& end, const Cxyz<double>& out,
                                    const Cxyz<double>& contact) {
                return SquaredLength(Minus(contact, end)) < t2 || Dot(out, Minus(contact, end)) > 0;
            };
            // c1 is the contact from the side n points to, so it belongs to the end that lies
            // further along n, and c2 to the other.
            const bool p0Open = !closed(v.p0, out0, p0IsTop ? c1 : c2);
            const bool p1Open = !closed(v.p1, out1, p0IsTop ? c2 : c1);
            const auto make = [&](const Cxyz<double>& at, const Cxyz<double>& out, bool through) {
                const double length = std::sqrt(SquaredLength(Minus(v.p0, v.p1)));
                // The rounded direction serves for grouping in WriteHoleCollections; the drilling
                // data gets the exact one.
                directed.push_back(
                    {rounded(out), CreateDrillingData(at, out, through, {length}, {v.d1}, {v.d2})});
            };
            // A through cylinder of 10 gives two entries, one from each end; a through cone from
            // 20 to 10 gives one, from its wide end p0.
            if (code == 4) {
                make(v.p0, out0, true);
                if (!(v.d2 < v.d1))
                    make(v.p1, out1, true);
            } else if (p0Open) {
                make(v.p0, out0, false);
            } else if (p1Open && v.d2 >= v.d1) {
                make(v.p1, out1, false);
            }
        }
    }
}

// ---- collections ---------------------------------------------------------------

void EvaDetectHolesPlan::WriteHoleCollections(std::vector<SDirectedHole> directed,
                                              const std::set<CEntityKey>& drillingData)
{
    // Composite holes join the single ones here, so both are grouped by direction together. Their
    // axis is not rounded; the grouping tolerance of 0.001 absorbs the difference.
    for (const CEntityKey key : drillingData) {
        CEntityHolderR<CDrillingData> item(&Database(), key);
        directed.push_back({item->axis, key});
    }
    const bool global = GetBoolParameter(kParamDisplayGlobalRotation);
    const int model =
        RotationModelFromText(GetStringParameter(kParamPreferredRotationModel).c_str());
    const int restrictedAxis = GetIntParameter(kParamDetectHolesRestrictedAxis);
    const int axisRange = GetIntParameter(kParamDetectHolesRestrictedAxisRange);
    std::vector<std::vector<SDirectedHole>> orientations;
    // Opposite directions are different orientations: (0, 0, 1) and (0, 0, -1) differ by 2 in z
    // and get collections of their own.
    GroupTolerant<SDirectedHole>(
        directed,
        {{[](const SDirectedHole& h) { return h.direction.z; }, 0.001},
         {[](const SDirectedHole& h) { return h.direction.x; }, 0.001},
         {[](const SDirectedHole& h) { return h.direction.y; }, 0.001}},
        [](const SDirectedHole& a, const SDirectedHole& b) { return a.key < b.key; }, orientations);
    const CEntityKey output = GetPlan().FindOutputKey(kParamHoleData);
    for (const std::vector<SDirectedHole>& orientation : orientations) {
        struct SMember
        {
            std::shared_ptr<CCompositeHoleShape> shape;  // a copy of the profile
            CEntityKey key;
            Cxyz<double> axis;
        };
        std::vector<SMember> blind, through;
        for (const SDirectedHole& hole : orientation) {
            CEntityHolderR<CDrillingData> item(&Database(), hole.key);
            CEntityHolderR<CCompositeHoleShape> shape(&Database(), item->shapeKey);
            auto copy = std::make_shared<CCompositeHoleShape>();
            // The sort below compares these copies after the holders have closed; a field that
            // Less reads has to be copied here too.
            copy->sectionCount = shape->sectionCount;
            copy->lengths = shape->lengths;
            copy->topDiameters = shape->topDiameters;
            copy->bottomDiameters = shape->bottomDiameters;
            (item->throughHole ? through : blind).push_back({copy, hole.key, item->axis});
        }
        for (const bool isThrough : {false, true}) {
            std::vector<SMember>& members = isThrough ? through : blind;
            if (members.empty())
                continue;
            std::stable_sort(members.begin(), members.end(),
                             [](const SMember& a, const SMember& b) {
                                 // Holes of equal shape end up side by side, and the key settles
                                 // their order.
                                 if (a.shape->Less(*b.shape))
                                     return true;
                                 if (b.shape->Less(*a.shape))
                                     return false;
                                 return a.key < b.key;
                             });
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CHoleDataCollection> collection(&Database(), kTypeHoleDataCollection,
                                                               key);
                for (const SMember& m : members)
                    collection->AddKey(m.key);
                collection->completed = true;
                const CString text =
                    OrientationText(members.front().axis, global, model, restrictedAxis, axisRange);
                CEntityAttributesHolderW attributes(*collection.Get());
                attributes->SetName(
                    MessageText(isThrough ? kMsgThroughHolesName : kMsgBlindHolesName,
                                static_cast<int>(members.size()), text.c_str()));
            }
            Database().GetEntityStore().CommitEntity(key);
            CTypedDtbObjectPtrW<CTessCollection> holeData;
            holeData.Attach(&Database(), output);
            holeData->AddKey(key);
        }
    }
}

CString EvaDetectHolesPlan::OrientationText(const Cxyz<double>& direction, bool global, int model,
                                            int restrictedAxis, int axisRange) const
{
    return FormatHoleOrientation(global, model, restrictedAxis, axisRange, direction);
}

// Two angle triples can describe the same tool axis; this picks the one on the wanted side of the
// restricted angle. axisRange 0 turns a negative angle, 1 a positive one. Another value leaves the
// angles alone, as does a model outside 1 to 6.
SAngleTriple NormaliseHoleOrientation(int model, int restrictedAxis, int axisRange,
                                      const SAngleTriple& angles)
{
    if (model < 1 || model > 6)
        return angles;
    // The tested angle: the model's first axis, or its second when the
    // restricted axis is not 0.
    static const char kAxes[7][2] = {{0, 0},     {'A', 'B'}, {'A', 'C'}, {'B', 'A'},
                                     {'B', 'C'}, {'C', 'A'}, {'C', 'B'}};
    // Model 3 is B then A: restrictedAxis 0 tests B, another value tests A. Row 0 only fills the
    // table.
    const char axis = kAxes[model][restrictedAxis == 0 ? 0 : 1];
    const double tested = axis == 'A' ? angles.a : axis == 'B' ? angles.b : angles.c;
    // In radians, about 0.06 degrees, so rounding noise around 0 causes no turn. With axisRange 0,
    // -30 degrees is -0.5236 and is turned.
    const double limit = 0.001;
    const bool turn = (axisRange == 0 && tested < -limit) || (axisRange == 1 && tested > limit);
    if (!turn)
        return angles;
    // A half turn about Z first: the same tool axis, reached the other way.
    const Quaternion q = QuaternionFromEulerAngles(angles);
    // The direction formula in PrepareDetection gives the same result for this quaternion as for
    // q: its first term becomes 2 * (-y * w + x * z), and the other two agree likewise.
    return QuaternionToEulerAngles({-q.y, q.x, q.w, -q.z}, model);
}

// Makes the orientation text of the collection names. Both forms start from the normalised angles;
// with global set they are converted once more and the triple is printed under C, B, A.
CString FormatHoleOrientation(bool global, int model, int restrictedAxis, int axisRange,
                              const Cxyz<double>& direction)
{
    const SAngleTriple angles = NormaliseHoleOrientation(model, restrictedAxis, axisRange,
                                                         ToolAxisToAngles(direction, model));
    const auto degrees = [](double radians) {
        return FormatReal(radians * 180 / M_PI, 1, false, ".", true, false);
    };
    if (!global)
        return "A" + degrees(angles.a) + " B" + degrees(angles.b) + " C" + degrees(angles.c);
    const Quaternion q = QuaternionFromEulerAngles(angles);
    const SAngleTriple chosen = QuaternionToAnglesChoice(q, model);
    return "C" + degrees(chosen.a) + " B" + degrees(chosen.b) + " A" + degrees(chosen.c);
}
