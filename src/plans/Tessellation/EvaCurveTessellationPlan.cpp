/*
 * Turns boundaries, trimming curves of tessellated surfaces or plain curves into simple curves and
 * lists them in the plan's tessellation output. Evaluate tries its sources in a fixed order: a
 * boundary or area detection plan as geometry input ends the run at once, edit surfaces come next,
 * and the members of the geometry plan are used only when there are no edit surfaces. The last two
 * sources share a reuse map that is filled before the first curve is asked for. Outputs are
 * emptied before any of them is filled, so a branch may simply add its list.
 */
#include "plans/Tessellation/EvaCurveTessellationPlan.h"

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/GeometryBase.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/EntityAttributeCopy.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessellationProvenance.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/Framework/PlanGroups.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/CompositeCurvesPlan.h"
#include "plans/Utility/DetectTopPlans.h"

namespace {
namespace P = TessellationParam;

constexpr std::int32_t kGroupBoundaryPlans = 14;
constexpr std::int32_t kGroupAreaDetectionPlans = 15;
constexpr std::int32_t kCategoryCurves = 2;
constexpr std::int32_t kCategoryCurvesOnSurfaces = 3;
const Quaternion kIdentity{0, 0, 0, 1};
}  // namespace

EvaCurveTessellationPlan::EvaCurveTessellationPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaTessellationPlan(database, planKey)
{
}

bool EvaCurveTessellationPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // A caller that wants no progress passes null. The local unit then takes the updates, and the
    // code below needs no null checks.
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CEntityDatabase& database = Database();
    CheckSettings();
    CreateWorkPlane();
    EmptyOutputs();
    CEntityKey geometryKey = kNoEntity;
    TryGetEntityKeyParameter(P::Geometry, geometryKey);
    if (geometryKey != kNoEntity) {
        const std::int32_t group = ResolvePlanGroupOf(database, geometryKey);
        if (group == kGroupBoundaryPlans || group == kGroupAreaDetectionPlans) {
            // This route makes a new curve for each boundary, so it returns before the reuse map
            // is collected.
            ConvertBoundariesToCurves(geometryKey);
            return true;
        }
    }
    TessellationReusePool pool;
    TessellationReuseMap map(&pool);
    CollectReusableTessellations(map);

    bool fromSurfaces = false;
    EntityList surfaces;
    if (ReadEditSurfaces(surfaces)) {
        TessellateSurfaceBoundaryCurves(surfaces, map, unit);
        fromSurfaces = true;
    }
    if (!fromSurfaces && geometryKey != kNoEntity) {
        const std::int32_t kind = database.GetEntityStore().GetEntityType(geometryKey);
        // Plans that detect top entities and composite curve plans have their curves read from
        // P::Curves; for other kinds the members come from P::Geometry.
        const EntityList members = ReadOutputMembers(
            geometryKey, kind == kTypeDetectTopEntitiesPlan || kind == kTypeCompositeCurvesPlan
                             ? P::Curves
                             : P::Geometry);
        const std::vector<CEntityKey>& keys = members.Elements();
        const std::size_t n = keys.size();
        if (n == 0)
            return true;
        EntityList curves;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t category = CDatabaseFactory::Instance().GetCategory(
                database.GetEntityStore().GetEntityType(keys[i]));
            // Members of other categories are passed over without a message but still count in the
            // progress, so four members of which one is a surface still end at 4/4.
            if (category == kCategoryCurves || category == kCategoryCurvesOnSurfaces) {
                const CEntityKey made = FindOrTessellateCurve(keys[i], m_workPlaneKey, map);
                if (made != kNoEntity)
                    curves.Add(made);
            }
            unit.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
        }
        GetPlan().AddKeysToOutputCollection(P::Tessellations, curves);
    }
    EntityList datumPoints;
    CreateDatumPoints(datumPoints);
    GetPlan().AddKeysToOutputCollection(P::DatumPoints, datumPoints);
    return true;
}

void EvaCurveTessellationPlan::ConvertBoundariesToCurves(CEntityKey geometryPlanKey)
{
    CEntityDatabase& database = Database();
    const EntityList members = ReadOutputMembers(geometryPlanKey, P::Boundaries);
    EntityList curves;
    for (const CEntityKey member : members.Elements()) {
        CEntityKey made = kNoEntity;
        {
            // Both the source and the new curve are held only inside this inner scope, so the
            // curve is released before CommitEntity gets its key.
            CEntityHolderR<CEntityBase> entity(&database, member);
            const auto* frag = dynamic_cast<const CToolpathFrag*>(entity.Get());
            if (!frag)
                ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
            // The shape comes from the toolpath that the fragment points at, while the attributes
            // further down are copied from the fragment itself.
            CEntityHolderR<CTessLinearBase> toolpath(&database, frag->toolpathKey);
            CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, made);
            curve->TransformFrom(*toolpath, m_workPlaneKey, m_workPlaneKey, 0.001, 0.001, kIdentity,
                                 kIdentity);
            CopyEntityAttributes(&database, member, *curve.Get());
        }
        database.GetEntityStore().CommitEntity(made);
        curves.Add(made);
    }
    GetPlan().AddKeysToOutputCollection(P::Tessellations, curves);
}

void EvaCurveTessellationPlan::TessellateSurfaceBoundaryCurves(const EntityList& surfaces,
                                                               TessellationReuseMap& map,
                                                               LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const std::vector<CEntityKey>& keys = surfaces.Elements();
    const std::size_t n = keys.size();
    EntityList curves;
    for (std::size_t i = 0; i < n; ++i) {
        CEntityKey source = kNoEntity, plane = kNoEntity;
        {
            CEntityHolderR<CTessAreaBase> surface(&database, keys[i]);
            source = surface->sourceKey;
            // Curves follow the work plane their surface was tessellated under, so that they lie
            // on its facets; the plan's own plane only stands in when the surface names none.
            plane = surface->workPlaneKey != kNoEntity ? surface->workPlaneKey : m_workPlaneKey;
        }
        MSet<CEntityKey> boundaries(kEntityType, false);
        {
            CEntityHolderR<CGeometryBase> geometry(&database, source);
            geometry->CollectBoundaryKeys(boundaries);
        }
        for (const CEntityKey boundary : boundaries.Elements()) {
            const CEntityKey made = FindOrTessellateCurve(boundary, plane, map);
            if (made != kNoEntity)
                curves.Add(made);
        }
        unit.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
    }
    GetPlan().AddKeysToOutputCollection(P::Tessellations, curves);
}
