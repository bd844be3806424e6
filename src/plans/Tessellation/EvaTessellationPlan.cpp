#include "plans/Tessellation/EvaTessellationPlan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaRuledSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/GridC.h"
#include "Tessellation/EntityAttributeCopy.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/EvaLengthCurve.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessWorkPlane.h"
#include "Tessellation/TessellationProvenance.h"
#include "Tessellation/Triangulator/TrimCurveSampler.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TessellationPlanMessages.h"

namespace {
namespace P = TessellationParam;

constexpr std::int32_t kCategoryCurvesOnSurfaces = 3;

std::vector<float> MatrixOf(CEntityDatabase& database, CEntityKey workPlaneKey)
{
    CEntityHolderR<CTessWorkPlane> plane(&database, workPlaneKey);
    std::vector<float> matrix;
    plane->transform.GetMatrix4x4(matrix);
    return matrix;
}

template <class T>
bool SameValue(EvaPlan& a, EvaPlan& b, std::int32_t id, T (EvaPlan::*get)(std::int32_t))
{
    return (a.*get)(id) == (b.*get)(id);
}

template <class L>
bool SameList(EvaPlan& a, EvaPlan& b, std::int32_t id, bool (EvaPlan::*get)(std::int32_t, L&))
{
    L first, second;
    (a.*get)(id, first);
    (b.*get)(id, second);
    return first.Elements() == second.Elements();
}

CEntityKey FirstKey(EvaPlan& plan, std::int32_t id)
{
    CEntityKey key = kNoEntity;
    plan.TryGetEntityKeyParameter(id, key);
    return key;
}

// The grid that entities keep, from the working one.
GridC PersistentGrid(const TGridC& grid)
{
    GridC out;
    out.passKind = grid.passKind;
    out.start = grid.start;
    out.count = grid.count;
    out.closed = grid.closed;
    out.run = grid.run;
    out.values.assign(grid.values.begin(), grid.values.end());
    return out;
}
}  // namespace

TessellationReuseMap::const_iterator TessellationReuseMap::FindInOrder(CEntityKey source) const
{
    if (m_lastFound != end()) {
        if (m_lastFound->first == source)
            return m_lastFound;
        const auto next = std::next(m_lastFound);
        if (next != end() && next->first == source)
            return m_lastFound = next;
    }
    const auto found = find(source);
    if (found != end())
        m_lastFound = found;
    return found;
}

bool IndexListHas(const IntList& list, int value)
{
    const std::vector<int>& e = list.Elements();
    if (list.IsSorted())
        return std::binary_search(e.begin(), e.end(), value);
    return std::find(e.begin(), e.end(), value) != e.end();
}

EvaTessellationPlan::EvaTessellationPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

EvaTessellationPlan::EvaTessellationPlan(CEntityDatabase& database, CEntityKey planKey,
                                         SInteractive interactive)
    : EvaPlan(database, planKey, interactive)
{
}

void EvaTessellationPlan::CheckSettings()
{
    RealList steps;
    GetRealListParameter(P::Workplane, steps);
    bool finite = true;
    for (const double value : steps.Elements())
        finite = finite && std::isfinite(value);
    if (steps.Size() % 5 != 0 || !finite)
        ThrowSourceLocationException(kMsgTessellationBadWorkPlane);
    for (const std::int32_t id : {P::Tolerance, P::CurveTolerance}) {
        const double tolerance = GetRealParameter(id);
        if (!(tolerance > 0) || !std::isfinite(tolerance))
            ThrowSourceLocationException(kMsgTessellationBadTolerance);
    }
}

void EvaTessellationPlan::CreateWorkPlane()
{
    RealList steps;
    GetRealListParameter(P::Workplane, steps);
    const CWorkPlaneTransform frame = CWorkPlaneTransform::FromRealList(steps.Elements());
    CTessWorkPlane wanted;
    wanted.SetTransform(frame, 1);
    std::vector<float> matrix;
    wanted.transform.GetMatrix4x4(matrix);
    // Every run would leave a plane bound to nothing: an earlier run's plane
    // of the same matrix, found through what it made, serves again.
    CEntityDatabase& database = Database();
    for (const CPlanIORecord& output : GetPlan().Outputs()) {
        if (output.key == kNoEntity)
            continue;
        EntityList members;
        {
            CEntityHolderR<CEntityCollection> collection(&database, output.key);
            members = collection->GetMembers();
        }
        for (const CEntityKey member : members.Elements()) {
            CEntityHolderR<CEntityBase> entity(&database, member);
            const auto* tess = dynamic_cast<const CTessGeometryBase*>(entity.Get());
            if (!tess || tess->workPlaneKey == kNoEntity ||
                database.GetEntityStore().GetEntityType(tess->workPlaneKey) != kTypeTessWorkPlane)
                continue;
            if (MatrixOf(database, tess->workPlaneKey) == matrix) {
                m_workPlaneKey = tess->workPlaneKey;
                return;
            }
        }
    }
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> plane(&database, kTypeTessWorkPlane, key);
        plane->SetTransform(frame, 1);
    }
    database.GetEntityStore().CommitEntity(key);
    m_workPlaneKey = key;
}

void EvaTessellationPlan::EmptyOutputs()
{
    EmptyOutputCollections(Database(), GetPlan());
}

namespace {
constexpr std::int32_t kComparedReals[] = {P::Tolerance,
                                           P::CurveTolerance,
                                           P::NewTessellationMaxCellSize,
                                           P::NewTessellationMaxCellAspectRatio,
                                           P::NewTessellationMinLengthForAspectCheck,
                                           P::NewTessellationTolAdjustAreaThreshold,
                                           P::NewTessellationTolAdjustAngleThreshold,
                                           P::NewTessellationEditSurfaceOffset,
                                           P::NewTessellationMaximumValidCoordinate};
constexpr std::int32_t kComparedInts[] = {P::TrimmingPreference,
                                          P::NewTessellationValue,
                                          P::NewTessellationMaxSplitsForCellSize,
                                          P::NewTessellationMaxSplitsForAspectRatio,
                                          P::NewTessellationMaxNumberGridLinesTrimmed,
                                          P::NewTessellationMaxNumberGridLinesUntrimmed};
constexpr std::int32_t kComparedBools[] = {
    P::NewTessellationAnalyse, P::NewTessellationAdjustGridCellSizes,
    P::NewTessellationEditTrimSurfaces, P::NewTessellationEditOffsetSurfaces};
}  // namespace

bool EvaTessellationPlan::HasSameTessellationSettings(EvaPlan& other)
{
    // The geometry first: most siblings tessellate another model.
    if (FirstKey(*this, P::Geometry) != FirstKey(other, P::Geometry))
        return false;
    for (const std::int32_t id : kComparedReals)
        if (!SameValue(*this, other, id, &EvaPlan::GetRealParameter))
            return false;
    for (const std::int32_t id : kComparedInts)
        if (!SameValue(*this, other, id, &EvaPlan::GetIntParameter))
            return false;
    for (const std::int32_t id : kComparedBools)
        if (!SameValue(*this, other, id, &EvaPlan::GetBoolParameter))
            return false;
    return SameList<RealList>(*this, other, P::Workplane, &EvaPlan::GetRealListParameter) &&
           SameList<IntList>(*this, other, P::NewTessellationEditTrimBoundaryList,
                             &EvaPlan::GetIntListParameter) &&
           GetStringParameter(P::NewTessellationSurface) ==
               other.GetStringParameter(P::NewTessellationSurface);
}

void EvaTessellationPlan::ReadComparedSettings()
{
    FirstKey(*this, P::Geometry);
    for (const std::int32_t id : kComparedReals)
        GetRealParameter(id);
    for (const std::int32_t id : kComparedInts)
        GetIntParameter(id);
    for (const std::int32_t id : kComparedBools)
        GetBoolParameter(id);
    RealList steps;
    GetRealListParameter(P::Workplane, steps);
    IntList boundaries;
    GetIntListParameter(P::NewTessellationEditTrimBoundaryList, boundaries);
    GetStringParameter(P::NewTessellationSurface);
}

void EvaTessellationPlan::CollectReusableTessellations(TessellationReuseMap& map)
{
    CEntityDatabase& database = Database();
    const EntityList siblings = database.GetEntityStore().GetKeysOfType(GetPlan().GetTypeNumber());
    m_collected.clear();
    m_collectedNext = 0;
    m_lastKnownKey = kNoEntity;
    bool lent = false;
    for (const CEntityKey sibling : siblings.Elements()) {
        if (sibling == PlanKey())
            continue;
        // An evaluator costs far more than a look at the plan: a sibling
        // with nothing tessellated is passed over without one.
        CEntityKey first = kNoEntity;
        {
            const CEntityHolderR<CPlanBase> plan(&database, sibling);
            first = plan->GetOutputKey(0);
        }
        if (first == kNoEntity)
            continue;
        {
            const CEntityHolderR<CTessCollection> listed(&database, first);
            if (listed->GetMembers().IsEmpty())
                continue;
        }
        if (!lent) {
            // The siblings are compared with values read once: the program
            // that read them serves the siblings' evaluators in turn. A value
            // that cannot be read fails the comparison that reaches it, as
            // before, and the program stays.
            lent = true;
            try {
                ReadComparedSettings();
                ReadRunSettings();
                LendParameterProgram();
            } catch (const CException&) {
            }
        }
        const std::unique_ptr<EvaPlan> other = EvaPlan::EvaPlanInteractive(database, sibling);
        if (!HasSameTessellationSettings(*other))
            continue;
        IntList indices;
        other->GetIntListParameter(P::SurfaceIndices, indices);
        const bool restricted = other->GetBoolParameter(P::RedoTriangulation) &&
                                FirstKey(*other, P::Surfaces) != kNoEntity && !indices.IsEmpty();
        CEntityHolderR<CTessCollection> collection(&database, first);
        const std::vector<CEntityKey>& members = collection->GetMembers().Elements();
        const std::size_t before = m_collected.size();
        m_collected.reserve(before + members.size());
        for (std::size_t t = 0; t < members.size(); ++t) {
            if (restricted && !IndexListHas(indices, static_cast<int>(t)))
                continue;
            // Siblings that reused list the same tessellations: each is read
            // once, not once per sibling that lists it.
            if (FindCollected(members[t], before))
                continue;
            CEntityHolderR<CTessGeometryBase> member(&database, members[t]);
            m_collected.push_back(
                {members[t], {member->GetTypeNumber(), member->workPlaneKey, member->box}});
            // Members usually follow their sources' order: each entry goes
            // at the end, found without a search.
            const std::size_t entries = map.size();
            const auto entry = map.try_emplace(map.end(), member->sourceKey);
            if (map.size() != entries)
                entry->second.push_back(members[t]);
        }
        const auto byKey = [](const SCollectedTessellation& a, const SCollectedTessellation& b) {
            return a.key < b.key;
        };
        // A sibling's members are mostly made in key order already.
        const auto middle = m_collected.begin() + static_cast<std::ptrdiff_t>(before);
        if (!std::is_sorted(middle, m_collected.end(), byKey))
            std::sort(middle, m_collected.end(), byKey);
        std::inplace_merge(m_collected.begin(), middle, m_collected.end(), byKey);
    }
}

const EvaTessellationPlan::SCollectedTessellation*
EvaTessellationPlan::FindCollected(CEntityKey key, std::size_t count) const
{
    if (m_collectedNext < count && m_collected[m_collectedNext].key == key)
        return &m_collected[m_collectedNext++];
    const auto end = m_collected.begin() + static_cast<std::ptrdiff_t>(count);
    const auto found =
        std::lower_bound(m_collected.begin(), end, key,
                         [](const SCollectedTessellation& a, CEntityKey k) { return a.key < k; });
    if (found == end || found->key != key)
        return nullptr;
    m_collectedNext = static_cast<std::size_t>(found - m_collected.begin()) + 1;
    return &*found;
}

const EvaTessellationPlan::SKnownTessellation* EvaTessellationPlan::FindKnown(CEntityKey key) const
{
    // A result is looked up when found and again when handed to an output.
    if (key == m_lastKnownKey)
        return m_lastKnown;
    const SKnownTessellation* known = nullptr;
    if (const SCollectedTessellation* collected = FindCollected(key, m_collected.size())) {
        known = &collected->known;
    } else {
        const auto made = m_made.find(key);
        known = made != m_made.end() ? &made->second : nullptr;
    }
    m_lastKnownKey = key;
    m_lastKnown = known;
    return known;
}

void EvaTessellationPlan::RememberMade(CEntityKey key, const SKnownTessellation& made)
{
    m_made.insert_or_assign(key, made);
    m_lastKnownKey = kNoEntity;
}

bool EvaTessellationPlan::SameMatrix(CEntityKey plane, CEntityKey other)
{
    if (plane == other)
        return true;
    // Most candidates were made in the plane the one before was made in.
    if (m_lastPlanes.first != plane || m_lastPlanes.second != other) {
        m_lastPlanesSame = CachedMatrix(plane) == CachedMatrix(other);
        m_lastPlanes = {plane, other};
    }
    return m_lastPlanesSame;
}

const std::vector<float>& EvaTessellationPlan::CachedMatrix(CEntityKey workPlaneKey)
{
    // Nearly every lookup of a run names the run's own plane.
    if (m_lastMatrix && workPlaneKey == m_lastMatrixKey)
        return *m_lastMatrix;
    auto found = m_matrices.find(workPlaneKey);
    if (found == m_matrices.end())
        found = m_matrices.emplace(workPlaneKey, MatrixOf(Database(), workPlaneKey)).first;
    m_lastMatrixKey = workPlaneKey;
    m_lastMatrix = &found->second;
    return found->second;
}

CString EvaTessellationPlan::DisplayName(CEntityKey key) const
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&Database(), key, true);
    return attributes->GetDisplayName();
}

bool EvaTessellationPlan::MatchesSurfaceLabel(CEntityKey key, CString& label)
{
    label = DisplayName(key);
    const CString wanted = GetStringParameter(P::NewTessellationSurface);
    return wanted.empty() || wanted == label;
}

CEntityKey EvaTessellationPlan::FindReusableTessellation(CEntityKey sourceKey,
                                                         CEntityKey workPlaneKey,
                                                         std::int32_t typeNumber,
                                                         const TessellationReuseMap& map)
{
    const auto entry = map.FindInOrder(sourceKey);
    if (entry == map.end() || workPlaneKey == kNoEntity)
        return kNoEntity;
    CEntityDatabase& database = Database();
    // The given plane is read whatever the candidates, as a bad one must fail.
    CachedMatrix(workPlaneKey);
    for (const CEntityKey key : entry->second) {
        // A key's type never changes: what this run read of it serves.
        const SKnownTessellation* known = FindKnown(key);
        if ((known ? known->typeNumber : database.GetEntityStore().GetEntityType(key)) !=
            typeNumber)
            continue;
        CEntityKey plane = kNoEntity;
        if (known) {
            plane = known->workPlaneKey;
        } else {
            CEntityHolderR<CTessGeometryBase> tess(&database, key);
            plane = tess->workPlaneKey;
        }
        if (plane != kNoEntity && SameMatrix(workPlaneKey, plane))
            return key;
    }
    return kNoEntity;
}

CEntityKey EvaTessellationPlan::TessellateCurve(CEntityKey curveKey, CEntityKey workPlaneKey,
                                                TessellationReuseMap& map, bool filter)
{
    CString label;
    if (!MatchesSurfaceLabel(curveKey, label) && filter)
        return kNoEntity;
    const double tolerance = GetRealParameter(P::CurveTolerance);
    CEntityDatabase& database = Database();
    const std::int32_t type = database.GetEntityStore().GetEntityType(curveKey);
    CEntityKey key = curveKey;
    CEntityKey plane = workPlaneKey;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    const std::int32_t preference =
        CDatabaseFactory::Instance().GetCategory(type) == kCategoryCurvesOnSurfaces
            ? GetIntParameter(P::TrimmingPreference)
            : -1;
    EvaluatorHolder<EvaCurve> curve;
    curve.Assign(CreateGeometryEvaluator(database, key, plane, 0, false, noSurface, preference,
                                         noPlacement));
    if (auto* onSurface = dynamic_cast<EvaPCurve*>(curve.Get());
        onSurface && onSurface->GetSurface()) {
        TessellateRuledSurfaceRails(*onSurface->GetSurface(), workPlaneKey, map);
        onSurface->GetSurface()->BuildParameterWindows();
    }
    TrimCurveSampler sampler(*curve.Get(), tolerance, false);
    sampler.Sample();
    TArray<Cxyz<double>> points;
    TArray<double> parameters;
    TGridC grid;
    sampler.ToGrid(points, parameters, grid);
    if (points.size() == 1) {
        CString text;
        LoadMessageText(text, kMsgCurveDegenerate, label.c_str());
        CLogFilePtr(kLogWarning, &database).AppendString(text);
    }
    CEntityKey made = kNoEntity;
    {
        CEntityHolderW<CTessSimpleCurve> simple(&database, kTypeTessSimpleCurve, made);
        simple->SetCurve(points.data(), points.size(), parameters.data(), parameters.size(),
                         PersistentGrid(grid), curveKey, workPlaneKey);
        CopyEntityAttributes(&database, curveKey, *simple.Get());
    }
    database.GetEntityStore().CommitEntity(made);
    return made;
}

CEntityKey EvaTessellationPlan::FindOrTessellateCurve(CEntityKey curveKey, CEntityKey workPlaneKey,
                                                      TessellationReuseMap& map, bool filter)
{
    const CEntityKey found =
        FindReusableTessellation(curveKey, workPlaneKey, kTypeTessSimpleCurve, map);
    if (found != kNoEntity)
        return found;
    const CEntityKey made = TessellateCurve(curveKey, workPlaneKey, map, filter);
    if (made != kNoEntity)
        map[curveKey].push_back(made);
    return made;
}

void EvaTessellationPlan::TessellateRuledSurfaceRails(EvaSurface& surface, CEntityKey workPlaneKey,
                                                      TessellationReuseMap& map)
{
    auto* ruled = dynamic_cast<EvaRuledSurface*>(&surface);
    if (!ruled || !ruled->arcLength)
        return;
    const std::int32_t type = Database().GetEntityStore().GetEntityType(surface.GetEntityKey());
    if (type != kTypeIGESRuledSurface && type != kTypeDETKRuledSurface)
        return;
    // The rails are never filtered by label: the surface was chosen, and a
    // rail without its tessellation could not be measured.
    const CEntityKey first = ruled->GetFirstRailKey();
    const CEntityKey second = ruled->GetSecondRailKey();
    const CEntityKey firstTess = FindOrTessellateCurve(first, workPlaneKey, map, false);
    const CEntityKey secondTess = FindOrTessellateCurve(second, workPlaneKey, map, false);
    const CEvaluatorHolder firstLength(
        CreateLengthCurveEvaluator(Database(), first, ruled->GetFirstRailHolder(), firstTess));
    ruled->ReplaceFirstRail(firstLength);
    const CEvaluatorHolder secondLength(
        CreateLengthCurveEvaluator(Database(), second, ruled->GetSecondRailHolder(), secondTess));
    ruled->ReplaceSecondRail(secondLength);
}

void EvaTessellationPlan::ShowWarning(const CString& text) const
{
    UserInterfaceService().MessageBox(&Database(), text, kMessageBoxOkOnly | 0x30);
}

EntityList EvaTessellationPlan::ReadOutputMembers(CEntityKey planKey, std::int32_t outputId) const
{
    CEntityHolderR<CPlanBase> plan(&Database(), planKey);
    CEntityHolderR<CEntityCollection> collection(&Database(), plan->FindOutputKey(outputId));
    return collection->GetMembers();
}

bool EvaTessellationPlan::ReadEditSurfaces(EntityList& keys)
{
    CEntityKey editKey = kNoEntity;
    TryGetEntityKeyParameter(P::EditSurfacesInput, editKey);
    if (editKey == kNoEntity)
        return false;
    CEntityKey first = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), editKey);
        first = plan->GetOutputKey(0);
    }
    {
        CEntityHolderR<CTessCollection> collection(&Database(), first);
        keys = collection->GetMembers();
    }
    return AreAllSurfacesTriangulated(Database(), keys, true);
}
