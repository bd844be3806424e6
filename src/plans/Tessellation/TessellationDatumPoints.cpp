/*
 * Makes a datum point entity for every committed datum or Cartesian operator in the geometry
 * behind a detect-top plan. The path runs upstream: the tessellation plan's first input is the
 * detect-top plan, that plan's first input is the loader, and the loader's geometry output holds
 * the members. Each frame is narrowed to single precision, stored in a new committed entity, and
 * its key is added to the caller's list.
 */
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "DETKGeometry/DETKEntities.h"
#include "Database/SourceEntity.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Tessellation/EntityAttributeCopy.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/InspectionEntities.h"
#include "plans/Tessellation/EvaTessellationPlan.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Utility/DetectTopPlans.h"

namespace {

Cxyz<float> Single(const Cxyz<double>& v, double factor = 1)
{
    return {static_cast<float>(v.x * factor), static_cast<float>(v.y * factor),
            static_cast<float>(v.z * factor)};
}

CEntityKey FirstInputKey(const CPlanBase& plan)
{
    return plan.Inputs().empty() ? kNoEntity : plan.Inputs().front().key;
}
}  // namespace

void EvaTessellationPlan::CreateDatumPoints(EntityList& keys)
{
    CEntityDatabase& database = Database();
    CEntityStore& store = database.GetEntityStore();
    const CEntityKey topKey = FirstInputKey(GetPlan());
    const std::int32_t topType = store.GetEntityType(topKey);
    // With another kind of plan as first input there are no datum points to make, and keys is left
    // as it came.
    if (topType != kTypeDetectTopCurvesPlan && topType != kTypeDetectTopSurfacesPlan &&
        topType != kTypeDetectTopEntitiesPlan)
        return;
    // Copying the members out lets all three holders go before the loop opens entities of its own.
    EntityList members;
    {
        CEntityHolderR<CPlanBase> top(&database, topKey);
        CEntityHolderR<CPlanBase> loader(&database, FirstInputKey(*top));
        CEntityHolderR<CEntityCollection> geometry(
            &database, loader->FindOutputKey(TessellationParam::Geometry));
        members = geometry->GetMembers();
    }
    for (const CEntityKey member : members.Elements()) {
        if (!store.IsCommitted(member))
            continue;
        const std::int32_t type = store.GetEntityType(member);
        if (type != kTypeMarlstoneDatum && type != kTypeDETKCartesianTransformationOperator3D)
            continue;
        CDatumPoint frame;
        if (type == kTypeMarlstoneDatum) {
            CEntityHolderR<CMarlstoneDatum> datum(&database, member);
            CEntityHolderR<CSourceEntity> source(&database, datum->GetSourceKey());
            // Only the origin takes the source's scale; the axes are directions and keep their
            // length. With a scale of 25.4, an origin x of 2 becomes 50.8 while an x axis of (1,
            // 0, 0) is unchanged.
            frame.origin = Single(datum->origin, source->scale);
            frame.xAxis = Single(datum->xAxis);
            frame.yAxis = Single(datum->yAxis);
            frame.zAxis = Single(datum->zAxis);
        } else {
            CEntityHolderR<CDETKCartesianTransformationOperator3D> datum(&database, member);
            frame.origin = Single(datum->localOrigin);
            frame.xAxis = Single(datum->axis1);
            frame.yAxis = Single(datum->axis2);
            frame.zAxis = Single(datum->axis3);
        }
        // Declared outside the block because the commit needs it after the write holder has gone.
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CDatumPoint> point(&database, kTypeDatumPoint, key);
            point->origin = frame.origin;
            point->xAxis = frame.xAxis;
            point->yAxis = frame.yAxis;
            point->zAxis = frame.zAxis;
            CopyEntityAttributes(&database, member, *point.Get());
        }
        store.CommitEntity(key);
        keys.Add(key);
    }
}
