/*
 * Converts polylines, curves lying on surfaces, parameter-space curves and geometric sets from
 * library records into database entities. A conversion generally turns the records it refers to
 * into keys first, then creates its own entity through Make and stores those keys in it. Null
 * records and kinds that are not accepted give kNoEntity rather than an error, while a record of
 * the wrong class is reported through Damaged. Records that can lead to others hold a CVisit while
 * their children are converted, which stops cycles and runaway nesting. Set elements and
 * representation items share one dispatcher, ConvertSelected, which differs between them by a
 * flag.
 */
#include <cstddef>
#include <vector>

#include "Core/Exceptions.h"
#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileSteps.h"
#include "DETKGeometry/DetkLibrary.h"

namespace {

// Kinds the dispatchers take that neither select accepts: the conic, the two
// wrappers and the ruled surface.
constexpr std::int32_t kConicKind = 110;
constexpr std::int32_t kNestedCurveKind = 119;
constexpr std::int32_t kRuledSurfaceKind = 213;
constexpr std::int32_t kNestedSurfaceKind = 251;
// Unlike the four kinds above, this one is accepted, but only as a set element.
constexpr std::int32_t kParametricSurfaceKind = 245;

// The range is half open: 100 and 199 are curves, 200 is not.
bool IsCurveKind(std::int32_t kind)
{
    return kind >= 100 && kind < 200;
}

// Takes 200 to 259; 260 is already outside.
bool IsSurfaceKind(std::int32_t kind)
{
    return kind >= 200 && kind < 260;
}

}  // namespace

// Stores the points as three parallel arrays, so index i in X, Y and Z is one point. No CVisit is
// needed because the points are copied as coordinates and no other record is converted.
CEntityKey CDETKFile::ConvertPolyline(const SDetkPolyline* record)
{
    if (!record)
        return kNoEntity;
    // Must precede the loop, which indexes points by the record's count and not by the vector's
    // size.
    CheckCount(record->kind, record->pointCount, record->points.size());
    return Make<CDETKPolyline>(record, [&](CDETKPolyline& e) {
        e.pointCount = record->pointCount;
        for (std::int32_t i = 0; i < record->pointCount; ++i) {
            const SDetkBarePoint* p = record->points[static_cast<std::size_t>(i)];
            // A missing point becomes 0, 0, 0 instead of being skipped, which keeps the arrays as
            // long as pointCount.
            const Cxyz<double> xyz = p ? p->xyz : Cxyz<double>{};
            e.pointsX.push_back(xyz.x);
            e.pointsY.push_back(xyz.y);
            e.pointsZ.push_back(xyz.z);
        }
    });
}

// Gives one key per segment in record order. It opens no CVisit itself; its callers hold one on
// the composite record while the segments are converted.
std::vector<CEntityKey> CDETKFile::ConvertSegments(const SDetkCompositeCurve& record)
{
    CheckCount(record.kind, record.segmentCount, record.segments.size());
    std::vector<CEntityKey> segments;
    segments.reserve(static_cast<std::size_t>(record.segmentCount));
    for (std::int32_t i = 0; i < record.segmentCount; ++i)
        segments.push_back(
            ConvertCompositeCurveSegment(record.segments[static_cast<std::size_t>(i)]));
    return segments;
}

CEntityKey CDETKFile::ConvertCompositeCurveOnSurface(const SDetkCompositeCurveOnSurface* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const std::vector<CEntityKey> segments = ConvertSegments(*record);
    // The index is valid because ConvertSegments has already checked the count against the array;
    // with no segments there is no last one.
    const SDetkCompositeCurveSegment* last =
        record->segmentCount > 0
            ? record->segments[static_cast<std::size_t>(record->segmentCount - 1)]
            : nullptr;
    return Make<CDETKCompositeCurveOnSurface>(record, [&](CDETKCompositeCurveOnSurface& e) {
        e.segments = segments;
        e.selfIntersect = record->selfIntersect;
        e.nSegments = record->segmentCount;
        // The curve counts as closed when its last segment has a transition to a following one.
        // Transitions 1, 1, 0 give an open curve and 1, 1, 1 a closed one; an empty curve is open.
        e.closedCurve = last && last->transition != 0;
        e.basisSurface = kNoEntity;
    });
}

// Shared by plain and outer boundaries, which differ only in the entity class T. The record is
// dereferenced at once, so callers must rule out null first. A boundary is marked closed without
// looking at its transitions, and it keeps the surface key the caller passes in.
template <class T>
CEntityKey CDETKFile::ConvertBoundary(const SDetkBoundaryCurve* record, CEntityKey surface)
{
    const CVisit visit(*this, record, record->kind);
    const std::vector<CEntityKey> segments = ConvertSegments(*record);
    return Make<T>(record, [&](T& e) {
        e.segments = segments;
        e.selfIntersect = record->selfIntersect;
        e.nSegments = record->segmentCount;
        e.closedCurve = true;
        e.basisSurface = surface;
    });
}

CEntityKey CDETKFile::ConvertBoundaryCurve(const SDetkBoundaryCurve* record, CEntityKey surface)
{
    if (!record)
        return kNoEntity;
    // An outer boundary is held in a record of its own. This visit guards the enclosing record
    // while ConvertBoundary opens a second one for the inner record, so a record naming itself as
    // its outer boundary is caught.
    if (record->subKind == detk::kOuterBoundaryCurve) {
        const CVisit visit(*this, record, record->kind);
        return ConvertOuterBoundaryCurve(record->outer, surface);
    }
    // A sub-kind of -1 is treated as a plain boundary curve; other unknown values give no entity.
    if (record->subKind != detk::kBoundaryCurve && record->subKind != -1)
        return kNoEntity;
    return ConvertBoundary<CDETKBoundaryCurve>(record, surface);
}

CEntityKey CDETKFile::ConvertOuterBoundaryCurve(const SDetkBoundaryCurve* record,
                                                CEntityKey surface)
{
    if (!record)
        return kNoEntity;
    return ConvertBoundary<CDETKOuterBoundaryCurve>(record, surface);
}

// Common body of the surface, seam and intersection curves, with T choosing the entity class.
// Callers check for null and hold the CVisit. Associated geometry is converted first, then the 3D
// curve, and only then is the entity made.
template <class T> CEntityKey CDETKFile::ConvertCurveOnSurfaces(const SDetkSurfaceCurve* record)
{
    CheckCount(record->kind, record->associatedCount, record->associated.size());
    std::vector<CEntityKey> associated;
    associated.reserve(static_cast<std::size_t>(record->associatedCount));
    for (std::int32_t i = 0; i < record->associatedCount; ++i)
        associated.push_back(
            ConvertPCurveOrSurface(record->associated[static_cast<std::size_t>(i)]));
    const CEntityKey curve3d = ConvertCurve(record->curve3d);
    return Make<T>(record, [&](T& e) {
        e.curve3d = curve3d;
        e.associatedGeometryCount = record->associatedCount;
        e.associatedGeometry = associated;
        e.masterRepresentation = record->masterRepresentation;
        e.spareKey = kNoEntity;
    });
}

// Sorts a surface curve by its sub-kind. Intersection and seam curves continue in the sub-record,
// which opens its own visit; sub-kind 0 is handled like a plain surface curve.
CEntityKey CDETKFile::ConvertSurfaceCurve(const SDetkSurfaceCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    if (record->subKind == detk::kIntersectionCurve)
        return ConvertIntersectionCurve(record->sub);
    if (record->subKind == detk::kSeamCurve)
        return ConvertSeamCurve(record->sub);
    if (record->subKind != 0 && record->subKind != detk::kSurfaceCurve)
        return kNoEntity;
    // Seam and intersection curves have returned by now, so they keep their own entity even with
    // no associated geometry. Only a plain surface curve can collapse to its 3D curve.
    if (record->associatedCount != 0)
        return ConvertCurveOnSurfaces<CDETKSurfaceCurve>(record);
    // With no associated geometry the 3D curve stands for the surface curve
    // and takes its name, colour and layer.
    const CEntityKey curve3d = ConvertCurve(record->curve3d);
    if (curve3d != kNoEntity && m_outputKeys) {
        // The 3D curve may already be among the output keys, for example when another record uses
        // it, so it is added only if absent. Without an output key set neither this nor the
        // attribute step takes place.
        if (!m_outputKeys->Contains(curve3d))
            AddOutputKey(curve3d);
        ApplyAttributes(curve3d, record->info);
    }
    return curve3d;
}

CEntityKey CDETKFile::ConvertSeamCurve(const SDetkSurfaceCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    return ConvertCurveOnSurfaces<CDETKSeamCurve>(record);
}

CEntityKey CDETKFile::ConvertIntersectionCurve(const SDetkSurfaceCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    return ConvertCurveOnSurfaces<CDETKIntersectionCurve>(record);
}

// Accepts just two kinds, a parameter-space curve or a reference to a surface, and gives kNoEntity
// for others.
CEntityKey CDETKFile::ConvertPCurveOrSurface(const SDetkSelect* select)
{
    if (!select || !select->record)
        return kNoEntity;
    if (select->kind == detk::kPCurve) {
        const auto* pcurve = RecordOf<SDetkPCurve>(select->kind, select->record);
        return ConvertPCurve(pcurve);
    }
    if (select->kind == detk::kSurface) {
        // The select names a reference record, whose inner select says which surface is meant;
        // that inner one goes to the dispatcher.
        const auto* surface = RecordOf<SDetkSurfaceReference>(select->kind, select->record);
        return ConvertSurface(&surface->select);
    }
    return kNoEntity;
}

CEntityKey CDETKFile::ConvertPCurve(const SDetkPCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey surface = ConvertSurface(record->basisSurface);
    const CEntityKey curve = ConvertDefinitionalRepresentation(record->reference);
    return Make<CDETKPCurve>(record, [&](CDETKPCurve& e) {
        e.basisSurface = surface;
        e.referenceToCurve = curve;
    });
}

// Yields either a representation entity or, for a single item, that item's own key. Callers
// therefore cannot rely on the type of entity behind the key.
CEntityKey
CDETKFile::ConvertDefinitionalRepresentation(const SDetkDefinitionalRepresentation* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // Comes before front() below, which needs an item to be there when the count says 1.
    CheckCount(record->kind, record->itemCount, record->items.size());
    // One item stands for the representation itself.
    if (record->itemCount == 1)
        return ConvertRepresentationItem(record->items.front());
    // Reached with no items or with several; no items still make an entity, with an empty list.
    std::vector<CEntityKey> items;
    items.reserve(static_cast<std::size_t>(record->itemCount));
    for (std::int32_t i = 0; i < record->itemCount; ++i)
        items.push_back(ConvertRepresentationItem(record->items[static_cast<std::size_t>(i)]));
    return Make<CDETKDefinitionalRepresentationItem>(record,
                                                     [&](CDETKDefinitionalRepresentationItem& e) {
                                                         e.itemCount = record->itemCount;
                                                         e.items = items;
                                                     });
}

CEntityKey CDETKFile::ConvertParametricRepresentationContext(
    const SDetkParametricRepresentationContext* record)
{
    if (!record)
        return kNoEntity;
    // Copies plain values only, so there are no child keys to prepare and no visit to open.
    return Make<CDETKParametricRepresentationContext>(record,
                                                      [&](CDETKParametricRepresentationContext& e) {
                                                          e.contextIdentifier = record->identifier;
                                                          e.contextType = record->type;
                                                          e.dimension = record->dimension;
                                                      });
}

// Dispatches on the select's kind for both callers. With setElement false, surface references,
// curve sets, set replicas and kind 245 are refused, while points, curves and whole geometric sets
// are accepted either way. RecordOf checks the record's class before it is used as the kind
// claims.
CEntityKey CDETKFile::ConvertSelected(const SDetkSelect* select, bool setElement)
{
    if (!select || !select->record)
        return kNoEntity;
    const std::int32_t kind = select->kind;
    const SDetkRecord* r = select->record;
    switch (kind) {
    case detk::kCartesianPoint:
        return ConvertCartesianPoint(RecordOf<SDetkCartesianPoint>(kind, r));
    case detk::kCurve:
        return ConvertCurve(&RecordOf<SDetkCurveReference>(kind, r)->select);
    case detk::kSurface:
        if (!setElement)
            return kNoEntity;
        return ConvertSurface(&RecordOf<SDetkSurfaceReference>(kind, r)->select);
    case detk::kGeometricCurveSet:
        if (!setElement)
            return kNoEntity;
        return ConvertGeometricCurveSet(RecordOf<SDetkGeometricCurveSet>(kind, r));
    case detk::kGeometricSetReplica:
        if (!setElement)
            return kNoEntity;
        return ConvertGeometricSetReplica(RecordOf<SDetkGeometricSetReplica>(kind, r));
    case detk::kGeometricSet:
        return ConvertGeometricSet(RecordOf<SDetkGeometricSet>(kind, r));
    case kParametricSurfaceKind:
        return setElement ? CDETKFile::ConvertSurface(select) : kNoEntity;
    // These cases must stand ahead of the range tests: 110 and 119 would otherwise pass as curves,
    // 213 and 251 as surfaces.
    case kConicKind:
    case kNestedCurveKind:
    case kRuledSurfaceKind:
    case kNestedSurfaceKind:
        return kNoEntity;
    default:
        break;
    }
    // The base reader's dispatchers, whatever a derived reader makes of its
    // own: a V5 file's sets still reach every kind.
    if (IsCurveKind(kind))
        return CDETKFile::ConvertCurve(select);
    if (IsSurfaceKind(kind))
        return CDETKFile::ConvertSurface(select);
    return kNoEntity;
}

CEntityKey CDETKFile::ConvertRepresentationItem(const SDetkSelect* select)
{
    return ConvertSelected(select, false);
}

CEntityKey CDETKFile::ConvertGeometricSetElement(const SDetkSelect* select)
{
    return ConvertSelected(select, true);
}

// Converts the elements shared by sets and curve sets. Refused elements keep their place as
// kNoEntity: three elements whose second is a conic of kind 110 give three keys with an empty one
// in the middle, so the result still matches elementCount.
std::vector<CEntityKey>
CDETKFile::ConvertSetElements(std::int32_t kind, std::int32_t count,
                              const std::vector<const SDetkSelect*>& elements)
{
    CheckCount(kind, count, elements.size());
    std::vector<CEntityKey> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        keys.push_back(ConvertGeometricSetElement(elements[static_cast<std::size_t>(i)]));
    return keys;
}

// A set may be only a shell around a curve set or a replica. The result is then the inner record's
// key, no entity is made for the shell, and an absent inner record gives kNoEntity.
CEntityKey CDETKFile::ConvertGeometricSet(const SDetkGeometricSet* record)
{
    if (!record)
        return kNoEntity;
    // Sets can contain sets, so this visit stays open through the elements and the inner record; a
    // set that contains itself is caught here on the second entry.
    const CVisit visit(*this, record, record->kind);
    if (record->subKind == detk::kGeometricCurveSet ||
        record->subKind == detk::kGeometricSetReplica) {
        if (!record->sub)
            return kNoEntity;
        if (record->subKind == detk::kGeometricCurveSet) {
            const auto* curves = RecordOf<SDetkGeometricCurveSet>(record->kind, record->sub);
            return ConvertGeometricCurveSet(curves);
        }
        const auto* replica = RecordOf<SDetkGeometricSetReplica>(record->kind, record->sub);
        return ConvertGeometricSetReplica(replica);
    }
    const std::vector<CEntityKey> elements =
        ConvertSetElements(record->kind, record->elementCount, record->elements);
    return Make<CDETKGeometricSet>(record, [&](CDETKGeometricSet& e) {
        e.elementCount = record->elementCount;
        e.elements = elements;
    });
}

CEntityKey CDETKFile::ConvertGeometricCurveSet(const SDetkGeometricCurveSet* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const std::vector<CEntityKey> elements =
        ConvertSetElements(record->kind, record->elementCount, record->elements);
    return Make<CDETKGeometricCurveSet>(record, [&](CDETKGeometricCurveSet& e) {
        e.elementCount = record->elementCount;
        e.elements = elements;
    });
}

// Keeps the replica as two keys, parent set and transformation; the parent's elements are not
// copied or moved here.
CEntityKey CDETKFile::ConvertGeometricSetReplica(const SDetkGeometricSetReplica* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey parent = ConvertGeometricSet(record->parentSet);
    CEntityKey transformation = kNoEntity;
    // A missing transformation is allowed and leaves its key empty. One that is present but of
    // another class is reported as damage, so the two cases stay distinct.
    if (record->transformation) {
        const auto* selected = dynamic_cast<const SDetkTransformation*>(record->transformation);
        if (!selected)
            Damaged(record->kind, "the transformation is not a transformation operator");
        transformation = ConvertCartesianTransformationOperator(selected);
    }
    return Make<CDETKGeometricSetReplica>(record, [&](CDETKGeometricSetReplica& e) {
        e.parentSet = parent;
        e.transformation = transformation;
    });
}
