/*
 * Traces tessellated surfaces back to the geometry and the plan they came from.
 * AreAllSurfacesTriangulated checks that the surfaces in a list know their origin, and for
 * triangulated surfaces it also asks FindTessellationPlan for a plan. That search uses the
 * recorded key first, then the plans' outputs, then their geometry inputs. The last two functions
 * read a plan's first output and turn tessellated members into source keys.
 */
#include "Tessellation/TessellationProvenance.h"

#include "Database/DatabaseServices.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TriangulatedSurface.h"

namespace {
bool IsTriangulatedArea(std::int32_t type)
{
    switch (type) {
    case kTypeTessUntrimmedSurface:
    case kTypeTessTrimmedSurface:
    case kTypeTessStereoLithographySurface:
    case kTypeTessRawSurface:
    case kTypeTessBadTrimmedSurface:
    case kTypeTessUnparametrizedUntrimmedSurfQuad:
    case kTypeTessUnparametrizedUntrimmedSurfTria:
        return true;
    default:
        return false;
    }
}

// A source is required in either case; the flag only waives the work plane.
bool KnowsItsOrigin(const CTessGeometryBase& area, bool allowMissingWorkPlane)
{
    return area.sourceKey != kNoEntity && (allowMissingWorkPlane || area.workPlaneKey != kNoEntity);
}

// The collection under key holds member; a key of none names nothing, as a
// plan that has not run leaves its outputs.
template <class Collection>
bool CollectionHolds(CEntityDatabase& database, CEntityKey key, CEntityKey member)
{
    if (key == kNoEntity)
        return false;
    const CEntityHolderR<Collection> collection(&database, key);
    return collection->GetMembers().Contains(member);
}
}  // namespace

// Stops at the first surface that fails. Entities of other types are passed over, so an empty
// list, or one without any surfaces, gives true.
bool AreAllSurfacesTriangulated(CEntityDatabase& database, const EntityList& keys,
                                bool allowMissingWorkPlane)
{
    for (const CEntityKey key : keys.Elements()) {
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        if (key == kNoEntity || IsTriangulatedArea(type)) {
            const CEntityHolderR<CTessAreaBase> area(&database, key);
            if (!KnowsItsOrigin(*area, allowMissingWorkPlane))
                return false;
        } else if (type == kTypeTriangulatedSurface || type == kTypeBadTriangulatedSurface) {
            CEntityHolderR<CTriangulatedSurface> surface(&database, key);
            if (!KnowsItsOrigin(*surface, allowMissingWorkPlane) ||
                surface->FindTessellationPlan() == kNoEntity)
                return false;
        }
    }
    return true;
}

// Returns the first match, or none. The result is not stored in tessellationPlanKey, so a surface
// without a recorded plan is searched for anew at each call.
CEntityKey CTriangulatedSurface::FindTessellationPlan() const
{
    if (tessellationPlanKey != kNoEntity)
        return tessellationPlanKey;
    CEntityDatabase& database = *GetDatabase();
    const IDatabaseServices& services = DatabaseServices();
    const EntityList plans = database.GetEntityStore().GetKeysOfType(kTypeSurfaceTessellationPlan);
    // This loop finishes before the next one starts, so a plan that really holds this surface wins
    // over an earlier plan that merely shares its geometry.
    for (const CEntityKey plan : plans.Elements())
        if (CollectionHolds<CTessCollection>(
                database, services.FindPlanFirstOutputKey(database, plan), GetKey()))
            return plan;
    for (const CEntityKey plan : plans.Elements()) {
        CEntityKey geometryPlan = kNoEntity;
        // Only the first geometry record counts. Its key names the plan that produced the
        // geometry, whose output collection is then searched for this surface's source.
        for (const auto& [id, key] : services.GetPlanInputRecords(database, plan)) {
            if (id == kParamGeometry) {
                geometryPlan = key;
                break;
            }
        }
        if (geometryPlan == kNoEntity)
            continue;
        const CEntityKey geometry =
            services.FindPlanOutputKey(database, geometryPlan, kParamGeometry);
        if (CollectionHolds<CEntityCollection>(database, geometry, sourceKey))
            return plan;
    }
    return kNoEntity;
}

// The list is returned by value, so it does not depend on the holder, which ends with this
// function. For a plan without an output no collection is opened.
EntityList GetFirstOutputMembers(CEntityDatabase& database, CEntityKey planKey)
{
    const CEntityKey output = DatabaseServices().FindPlanFirstOutputKey(database, planKey);
    if (output == kNoEntity)
        return EntityList(true);
    const CEntityHolderR<CEntityCollection> collection(&database, output);
    return collection->GetMembers();
}

// out is cleared before members is read, so the two must be different lists. Members of other
// types add nothing, so positions in out need not match those in members.
void CollectSourceKeys(CEntityDatabase& database, const EntityList& members, EntityList& out)
{
    out.Clear();
    for (const CEntityKey member : members.Elements()) {
        switch (database.GetEntityStore().GetEntityType(member)) {
        case kTypeTessUntrimmedSurface:
        case kTypeTessTrimmedSurface:
        case kTypeTessBadTrimmedSurface:
        case kTypeTriangulatedSurface:
        case kTypeBadTriangulatedSurface: {
            const CEntityHolderR<CTessGeometryBase> tessellation(&database, member);
            out.Add(tessellation->sourceKey);
            break;
        }
        case kTypeTessStereoLithographySurface:
        case kTypeTessRawSurface:
            out.Add(member);  // read from a file: it is its own source
            break;
        default:
            break;
        }
    }
}
