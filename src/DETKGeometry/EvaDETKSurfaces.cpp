/*
 * Evaluates the DETK surface entities over a u and v range: planes, spheres, offset, swept,
 * trimmed and ruled surfaces, polynomial patches and B-splines. Constructors read the entity,
 * create evaluators for the curves or surfaces it refers to and set the ranges; the evaluation
 * methods combine their results and, in most classes, apply the entity's transformation. Surfaces
 * without natural limits are sized from the boundaries that trim them: a plane looks up its
 * trimming entities through an index kept by each thread, while a swept surface is told its
 * trimming entity through SetContextKey, which must run before its v range is used.
 */
#include "DETKGeometry/EvaDETKSurfaces.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "Core/MathConstants.h"
#include "Database/EntityDatabase.h"
#include "Database/TypeChangeCount.h"
#include "Evaluator/SubEvaluators.h"
#include "Geometry/GridC.h"

namespace {
// Radians in one degree, for the sphere, whose two parameters are in degrees.
const double kDegree = TwoPi / 360;
constexpr const char* kExtrusionSource = "DETKGeometry\\EvaDETKSurfaceOfLinearExtrusion";
constexpr const char* kRevolutionSource = "DETKGeometry\\EvaDETKSurfaceOfRevolution";

// An extent that grows with every value; empty until the first.
struct SExtent
{
    std::optional<SInterval> range;

    void Add(double value)
    {
        // The first value becomes both ends. Starting from 0 instead would pull the origin into
        // every extent.
        if (!range)
            range = SInterval{value, value};
        range->low = std::min(range->low, value);
        range->high = std::max(range->high, value);
    }
};

// The keys of the boundaries that the trimming entity puts on its surface.
std::vector<CEntityKey> BoundaryKeysOf(CEntityDatabase& database, CEntityKey trimming)
{
    // The two types keep their boundaries in different members. An entity of another type yields
    // an empty list, which callers treat as no boundaries.
    const std::int32_t type = database.GetEntityStore().GetEntityType(trimming);
    if (type == kTypeDETKCurveBoundedSurface) {
        CTypedDtbObjectPtrR<CDETKCurveBoundedSurface> bounded;
        bounded.Attach(&database, trimming);
        return bounded->boundaries;
    }
    if (type == kTypeDETKGenericFace) {
        CTypedDtbObjectPtrR<CDETKGenericFace> face;
        face.Attach(&database, trimming);
        return face->bounds;
    }
    return {};
}

// The segment keys of the distinct boundaries.
std::vector<CEntityKey> SegmentKeysOf(CEntityDatabase& database, std::vector<CEntityKey> bounds)
{
    // The list is taken by value because it is sorted here. Sorting brings equal keys together,
    // which unique needs, so a boundary named twice is read only once.
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    std::vector<CEntityKey> segments;
    for (const CEntityKey bound : bounds) {
        // An empty slot in the boundary list has no entity to attach.
        if (bound == kNoEntity)
            continue;
        CTypedDtbObjectPtrR<CDETKCompositeCurve> boundary;
        boundary.Attach(&database, bound);
        segments.insert(segments.end(), boundary->segments.begin(), boundary->segments.end());
    }
    return segments;
}

// The trimming entities of each surface: curve-bounded surfaces and, as the
// later files name planes as their surfaces too, faces. Made once while no
// entity of either type changes and kept by the thread, so that a plane
// finds its own without reading every trimming entity again. An entry is
// confirmed before it is used: the index may stem from another database.
struct STrimmingIndex
{
    // The database and change count for which bySurface was built; TrimmingsOf builds it anew when
    // either differs.
    const CEntityDatabase* database = nullptr;
    std::uint64_t changes = 0;
    std::unordered_map<CEntityKey, std::vector<CEntityKey>> bySurface;
};

// TrimmingChanges and the scan in TrimmingsOf both walk this list, so that the types counted are
// the types indexed. The type test on the indexed entries and BoundaryKeysOf name the same two
// types and have to be kept in step with it.
constexpr std::int32_t kTrimmingTypes[] = {kTypeDETKCurveBoundedSurface, kTypeDETKGenericFace};

// One number stands for both types, so a single comparison tells whether the index is stale. This
// relies on the counts only ever growing, as a rise in one could otherwise hide a fall in the
// other.
std::uint64_t TrimmingChanges()
{
    std::uint64_t changes = 0;
    for (const std::int32_t type : kTrimmingTypes)
        changes += TypeChangeCount(type);
    return changes;
}

// Finds the entities that trim the surface, first curve-bounded surfaces, then faces, each in
// store order. The first call on a thread, and each call after a change, reads every trimming
// entity once; the calls between cost a lookup and a check of the entries found.
std::vector<CEntityKey> TrimmingsOf(CEntityDatabase& database, CEntityKey surface)
{
    thread_local STrimmingIndex index;
    CEntityStore& store = database.GetEntityStore();
    // Read before the scan. A change counted while the scan runs leaves the stored number behind,
    // so that the next call builds the index again.
    const std::uint64_t changes = TrimmingChanges();
    if (index.database != &database || index.changes != changes) {
        index.bySurface.clear();
        for (const std::int32_t type : kTrimmingTypes) {
            const EntityList trimmings = store.GetKeysOfType(type);
            for (const CEntityKey trimming : trimmings.Elements()) {
                // Both types are read through their common base, whose key address leads to the
                // surface key the index is filed under.
                CTypedDtbObjectPtrR<CGeometryBase> entity;
                entity.Attach(&database, trimming);
                index.bySurface[*entity->GetKeyAddress()].push_back(trimming);
            }
        }
        // Stamped after the scan, once the index is filled.
        index.database = &database;
        index.changes = changes;
    }
    std::vector<CEntityKey> found;
    const auto listed = index.bySurface.find(surface);
    // A surface that nothing trims has no entry; find is used because operator[] would add an
    // empty one on every such call.
    if (listed == index.bySurface.end())
        return found;
    for (const CEntityKey trimming : listed->second) {
        // The type is tested before attaching, as a listed key may by now belong to another kind
        // of entity or to none.
        const std::int32_t type = store.GetEntityType(trimming);
        if (type != kTypeDETKCurveBoundedSurface && type != kTypeDETKGenericFace)
            continue;
        CTypedDtbObjectPtrR<CGeometryBase> entity;
        entity.Attach(&database, trimming);
        // The entity may have been given another surface, so the key is compared again.
        if (*entity->GetKeyAddress() == surface)
            found.push_back(trimming);
    }
    return found;
}

// A vector of length 0 is returned as it is, which avoids a division by zero.
Cxyz<double> Unit(const Cxyz<double>& v)
{
    const double length = Length(v);
    return length > 0 ? v / length : v;
}
}  // namespace

// ---- elementary surfaces --------------------------------------------------

EvaDETKElementarySurface::EvaDETKElementarySurface(CEntityDatabase& database, const CEntityKey& key,
                                                   const CEntityKey& workPlaneKey,
                                                   std::int32_t depth)
    : EvaSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& surface =
        DETKEntityAs<CDETKElementarySurface>(*this, "DETKGeometry\\EvaDETKElementarySurface", 24);
    // Kept in the entity's own coordinates; EvaDETKPlane evaluates in it and transforms the
    // result.
    m_frame = ReadDETKFrame(database, surface.position, true);
}

// Sizes an unlimited plane from the curves that trim it. Each boundary segment of each trimming
// entity is sampled, and the x and y of the sampled points widen the u and v extents.
EvaDETKPlane::EvaDETKPlane(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKElementarySurface(database, key, workPlaneKey, depth)
{
    DETKEntityAs<CDETKPlane>(*this, "DETKGeometry\\EvaDETKPlane", 27);
    SExtent u, v;
    const std::vector<CEntityKey> trimmings = TrimmingsOf(database, key);
    for (const CEntityKey trimming : trimmings)
        for (const CEntityKey segment :
             SegmentKeysOf(database, BoundaryKeysOf(database, trimming))) {
            EvaluatorHolder<EvaCurve> curve = CreateCurveEvaluatorHolder(database, segment, -1);
            TArray<Cxyz<double>> points;
            CGrid grid;
            curve->AppendSamplesToGrid(points, grid);
            for (const Cxyz<double>& p : points) {
                u.Add(p.x);
                v.Add(p.y);
            }
        }
    // Without samples the unit square stands in, so an untrimmed plane runs from -10 to 11 in both
    // directions. The margin of 10 on each side applies in either case: samples from 2 to 8 give
    // the range -8 to 18. The boundaries thus stay clear of the edge of the plane.
    const SInterval uRange = u.range.value_or(SInterval{0, 1});
    const SInterval vRange = v.range.value_or(SInterval{0, 1});
    SetURange(uRange.low - 10, uRange.high + 10);
    SetVRange(vRange.low - 10, vRange.high + 10);
}

std::int32_t EvaDETKPlane::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaDETKPlane::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaDETKPlane::DerivativeU(double, double)
{
    return TransformVector(m_frame.x);
}

Cxyz<double> EvaDETKPlane::DerivativeV(double, double)
{
    return TransformVector(m_frame.y);
}

// One unit of u or v is one frame vector, so the derivatives are the frame vectors themselves, the
// same everywhere.
Cxyz<double> EvaDETKPlane::Position(double u, double v)
{
    return TransformPoint(m_frame.origin + m_frame.x * u + m_frame.y * v);
}

EvaDETKSphericalSurface::EvaDETKSphericalSurface(CEntityDatabase& database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaSphere(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& sphere =
        DETKEntityAs<CDETKSphericalSurface>(*this, "DETKGeometry\\EvaDETKSphericalSurface", 25);
    m_frame = ReadDETKFrame(database, sphere.position, false);
    // The third direction is derived from the other two, pointing to the pole at v = 90; it is
    // perpendicular to both.
    m_axis = Cross(m_frame.x, m_frame.y);
    // The centre and radius are members of the base class EvaSphere, so they must be filled for
    // its methods as well as for those below.
    centre = m_frame.origin;
    radius = sphere.radius;
}

// The angle u runs around the axis and v is the latitude, both in degrees. At u = 90 and v = 0 the
// point lies one radius along the frame's y; at v = 90 it is the pole, whatever u is.
Cxyz<double> EvaDETKSphericalSurface::Position(double u, double v)
{
    const double a = u * kDegree, b = v * kDegree;
    return TransformPoint(centre +
                          (m_frame.x * (std::cos(a) * std::cos(b)) +
                           m_frame.y * (std::sin(a) * std::cos(b)) + m_axis * std::sin(b)) *
                              radius);
}

// The factor cos(b) shrinks this vector towards nothing at the poles, where every u gives the same
// point.
Cxyz<double> EvaDETKSphericalSurface::DerivativeU(double u, double v)
{
    const double a = u * kDegree, b = v * kDegree;
    return TransformVector(
        (m_frame.x * (-std::sin(a) * std::cos(b)) + m_frame.y * (std::cos(a) * std::cos(b))) *
        radius);
}

// Towards the pole the part in the frame's plane turns inwards while the axis part fades: at v = 0
// the vector points along the axis.
Cxyz<double> EvaDETKSphericalSurface::DerivativeV(double u, double v)
{
    const double a = u * kDegree, b = v * kDegree;
    return TransformVector((m_frame.x * (-std::cos(a) * std::sin(b)) +
                            m_frame.y * (-std::sin(a) * std::sin(b)) + m_axis * std::cos(b)) *
                           radius);
}

// ---- offset ---------------------------------------------------------------

EvaDETKOffsetSurface::EvaDETKOffsetSurface(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& offset =
        DETKEntityAs<CDETKOffsetSurface>(*this, "DETKGeometry\\EvaDETKOffsetSurface", 21);
    m_distance = offset.distance;
    m_basis = CreateSurfaceEvaluatorHolder(database, offset.basisSurface, GetDepth());
    // Done before the basis ranges are copied, so that they are read from a fully prepared basis
    // evaluator.
    m_basis->BuildParameterWindows();
    SetURange(m_basis->GetUStart(), m_basis->GetUEnd());
    SetVRange(m_basis->GetVStart(), m_basis->GetVEnd());
}

// The offset shares the basis's parameters, so its breakpoints are the same.
std::int32_t EvaDETKOffsetSurface::GetBreakpointsU(TArray<double>& list)
{
    return m_basis->GetBreakpointsU(list);
}

std::int32_t EvaDETKOffsetSurface::GetBreakpointsV(TArray<double>& list)
{
    return m_basis->GetBreakpointsV(list);
}

// Gives the basis's own derivative. The normal is perpendicular to the surface and changes only
// within the tangent plane, so basis and offset have the same tangent plane at the same u and v.
Cxyz<double> EvaDETKOffsetSurface::DerivativeU(double u, double v)
{
    return TransformVector(m_basis->DerivativeU(u, v));
}

Cxyz<double> EvaDETKOffsetSurface::DerivativeV(double u, double v)
{
    return TransformVector(m_basis->DerivativeV(u, v));
}

// Moves the basis point along the unit normal, so the distance is a length in the coordinates the
// basis evaluator returns, before this entity's transformation. A negative distance moves to the
// other side.
Cxyz<double> EvaDETKOffsetSurface::Position(double u, double v)
{
    return TransformPoint(m_basis->Position(u, v) + m_basis->UnitNormal(u, v) * m_distance);
}

// ---- swept surfaces -------------------------------------------------------

EvaDETKSweptSurface::EvaDETKSweptSurface(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth,
                                         const char* source, int line)
    : EvaSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    // The source name and line come from the derived class, so that an error names the actual
    // surface type.
    const auto& swept = DETKEntityAs<CDETKSweptSurface>(*this, source, line);
    m_curve = CreateCurveEvaluatorHolder(database, swept.sweptCurve, GetDepth());
    // u is the parameter of the swept curve. The v range is left to the derived constructors,
    // since a virtual call from here would not reach their SetFreeVRange.
    SetURange(m_curve->GetStart(), m_curve->GetEnd());
}

std::int32_t EvaDETKSweptSurface::GetBreakpointsU(TArray<double>& list)
{
    list.clear();
    // The curve counts in 64 bits and the surface interface in 32.
    return static_cast<std::int32_t>(m_curve->GetBreakpoints(list));
}

std::int32_t EvaDETKSweptSurface::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

// Sets the v range from the entity that uses this surface. A rectangular trim gives its limits
// directly, a curve-bounded surface or a face gives the y extent of its boundary curves, and
// anything else, including no entity, restores the free range of the derived class.
void EvaDETKSweptSurface::SetContextKey(CEntityKey key)
{
    EvaSurface::SetContextKey(key);
    CEntityDatabase& database = GetDatabase();
    // No key means no store lookup; type 0 then leads to the free range.
    const std::int32_t type = key == kNoEntity ? 0 : database.GetEntityStore().GetEntityType(key);
    if (type == kTypeDETKRectangularTrimmedSurface) {
        CTypedDtbObjectPtrR<CDETKRectangularTrimmedSurface> trimmed;
        trimmed.Attach(&database, key);
        SetVRange(trimmed->v1, trimmed->v2);
        return;
    }
    if (type != kTypeDETKCurveBoundedSurface && type != kTypeDETKGenericFace) {
        SetFreeVRange();
        return;
    }
    // A face is sized from its boundaries as the curve-bounded surface is:
    // an unbounded direction left unset could not be triangulated.
    SExtent v;
    for (const CEntityKey segment : SegmentKeysOf(database, BoundaryKeysOf(database, key))) {
        EvaluatorHolder<EvaCurve> curve = CreateCurveEvaluatorHolder(database, segment, GetDepth());
        SInterval x{}, y{}, z{};
        curve->GetSampledExtents(x, y, z);
        // The sampled y of a boundary is taken as v. Both ends of each segment's extent are added,
        // so that the range covers all segments.
        v.Add(y.low);
        v.Add(y.high);
    }
    // Boundaries without segments leave the extent empty, and the range is then marked as unset.
    if (v.range)
        SetVRange(v.range->low, v.range->high);
    else
        SetVRange(kUnsetRangeStart, kUnsetRangeEnd);
}

EvaDETKSurfaceOfLinearExtrusion::EvaDETKSurfaceOfLinearExtrusion(CEntityDatabase& database,
                                                                 const CEntityKey& key,
                                                                 const CEntityKey& workPlaneKey,
                                                                 std::int32_t depth)
    : EvaDETKSweptSurface(database, key, workPlaneKey, depth, kExtrusionSource, 30)
{
    CTypedDtbObjectPtrR<CDETKVector> vector;
    vector.Attach(
        &database,
        DETKEntityAs<CDETKSurfaceOfLinearExtrusion>(*this, kExtrusionSource, 30).extrusionAxis);
    // The vector entity is needed only here; its orientation is copied and the pointer ends with
    // the constructor.
    m_direction = vector->orientation;
    SetFreeVRange();
}

void EvaDETKSurfaceOfLinearExtrusion::SetFreeVRange()
{
    SetVRange(0, 1);
}

// The extrusion shifts the curve without turning it, so the curve's tangent holds for every v.
Cxyz<double> EvaDETKSurfaceOfLinearExtrusion::DerivativeU(double u, double)
{
    return TransformVector(m_curve->Derivative(u, 0));
}

Cxyz<double> EvaDETKSurfaceOfLinearExtrusion::DerivativeV(double, double)
{
    return TransformVector(m_direction);
}

// v counts in multiples of m_direction: over the free range [0, 1] the curve moves by exactly that
// vector.
Cxyz<double> EvaDETKSurfaceOfLinearExtrusion::Position(double u, double v)
{
    return TransformPoint(m_curve->Position(u) + m_direction * v);
}

EvaDETKSurfaceOfRevolution::EvaDETKSurfaceOfRevolution(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       const CEntityKey& workPlaneKey,
                                                       std::int32_t depth)
    : EvaDETKSweptSurface(database, key, workPlaneKey, depth, kRevolutionSource, 29)
{
    m_axisEntity.Attach(
        &database,
        DETKEntityAs<CDETKSurfaceOfRevolution>(*this, kRevolutionSource, 29).axisPosition);
    m_location = m_axisEntity->location;
    m_axis = m_axisEntity->axis;
    // The axis is divided by its squared length in Rotate and DerivativeV, so it must not be 0.
    // The negated comparison also refuses an axis that is not a number.
    if (!(LengthSquared(m_axis) > 0))
        ThrowSourceLocationException(kRevolutionSource, 40, kMsgBadInputData);
    m_unitAxis = Unit(m_axis);
    SetFreeVRange();
}

// The free range is one full turn, as v is the angle of rotation in radians.
void EvaDETKSurfaceOfRevolution::SetFreeVRange()
{
    SetVRange(0, TwoPi);
}

void EvaDETKSurfaceOfRevolution::SetContextKey(CEntityKey key)
{
    EvaDETKSweptSurface::SetContextKey(key);
}

// Splits p into its foot on the axis and the radius vector r, then turns r about the foot.
// Dividing by the squared axis length lets the foot be found with an axis of any length, whereas
// the cross product needs the unit axis to keep the radius. With the axis (0, 0, 2) through the
// origin, p = (3, 0, 4) gives o = 2, foot (0, 0, 4) and r = (3, 0, 0); a quarter turn leads to (0,
// 3, 4).
Cxyz<double> EvaDETKSurfaceOfRevolution::Rotate(const Cxyz<double>& p, double angle) const
{
    const double o = Dot(p - m_location, m_axis) / Dot(m_axis, m_axis);
    const Cxyz<double> foot = m_location + m_axis * o;
    const Cxyz<double> r = p - foot;
    return foot + r * std::cos(angle) + Cross(m_unitAxis, r) * std::sin(angle);
}

Cxyz<double> EvaDETKSurfaceOfRevolution::Position(double u, double v)
{
    return TransformPoint(Rotate(m_curve->Position(u), v));
}

// The tangent is a direction, but Rotate works on points. The difference of two rotated points
// cancels the position of the axis and leaves the tangent turned by v. This is exact and not a
// finite difference, because a rotation maps differences linearly.
Cxyz<double> EvaDETKSurfaceOfRevolution::DerivativeU(double u, double v)
{
    const Cxyz<double> p = m_curve->Position(u);
    const Cxyz<double> t = m_curve->Derivative(u, 0);
    return TransformVector(Rotate(p + t, v) - Rotate(p, v));
}

// Differentiates the formula in Rotate by the angle. The foot does not depend on v and drops out;
// a curve point on the axis has r = 0 and gives the zero vector.
Cxyz<double> EvaDETKSurfaceOfRevolution::DerivativeV(double u, double v)
{
    const Cxyz<double> p = m_curve->Position(u);
    const double o = Dot(p - m_location, m_axis) / Dot(m_axis, m_axis);
    const Cxyz<double> r = p - (m_location + m_axis * o);
    return TransformVector(Cross(m_unitAxis, r) * std::cos(v) - r * std::sin(v));
}

// ---- rectangular trimmed and ruled ----------------------------------------

EvaDETKRectangularTrimmedSurface::EvaDETKRectangularTrimmedSurface(CEntityDatabase& database,
                                                                   const CEntityKey& key,
                                                                   const CEntityKey& workPlaneKey,
                                                                   std::int32_t depth)
    : EvaSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& trimmed = DETKEntityAs<CDETKRectangularTrimmedSurface>(
        *this, "DETKGeometry\\EvaDETKRectangularTrimmedSurface", 31);
    m_basis = CreateSurfaceEvaluatorHolder(database, trimmed.basisSurface, GetDepth());
    // The basis is told who trims it, so that a swept surface takes its v range from this entity.
    // This has to come before GetVEnd below, which reads that range back.
    m_basis->SetContextKey(key);
    double v2 = trimmed.v2;
    // For a basis of revolution v is an angle, and the trim is not allowed to reach past the end
    // the basis reports.
    if (database.GetEntityStore().GetEntityType(trimmed.basisSurface) ==
        kTypeDETKSurfaceOfRevolution)
        v2 = std::min(v2, m_basis->GetVEnd());
    SetURange(trimmed.u1, trimmed.u2);
    SetVRange(trimmed.v1, v2);
}

// Lists the two ends and the whole numbers strictly between them: a range of 0.5 to 3 gives 0.5,
// 1, 2 and 3.
std::int32_t EvaDETKRectangularTrimmedSurface::GetBreakpointsU(TArray<double>& list)
{
    const double start = GetUStart(), end = GetUEnd();
    list.clear();
    list.push_back(start);
    // An empty range still reports a pair, so that there is one interval of length 0.
    if (start == end) {
        list.push_back(start);
        return 2;
    }
    // The strict comparisons keep a whole-numbered end from being listed twice, as it is added
    // after the loop.
    for (double i = std::floor(start) + 1; i <= std::floor(end); ++i)
        if (i > start && i < end)
            list.push_back(i);
    list.push_back(end);
    return static_cast<std::int32_t>(list.size());
}

std::int32_t EvaDETKRectangularTrimmedSurface::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

// Trimming changes the range and not the parameters, so the evaluation methods pass u and v on to
// the basis unchanged.
Cxyz<double> EvaDETKRectangularTrimmedSurface::DerivativeU(double u, double v)
{
    return m_basis->DerivativeU(u, v);
}

Cxyz<double> EvaDETKRectangularTrimmedSurface::DerivativeV(double u, double v)
{
    return m_basis->DerivativeV(u, v);
}

Cxyz<double> EvaDETKRectangularTrimmedSurface::Position(double u, double v)
{
    return m_basis->Position(u, v);
}

EvaDETKRuledSurface::EvaDETKRuledSurface(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaRuledSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& ruled =
        DETKEntityAs<CDETKRuledSurface>(*this, "DETKGeometry\\EvaDETKRuledSurface", 26);
    SetFirstRail(ruled.curve1);
    SetSecondRail(ruled.curve2);
    sameDirection = ruled.flag1;
    // Six consecutive numbers become three pairs: entries 0 and 1, 2 and 3, 4 and 5.
    for (int i = 0; i < 3; ++i)
        parameterIntervals[i] = {ruled.ranges[2 * i], ruled.ranges[2 * i + 1]};
    // The surface itself always runs over the unit square; the parameter intervals read above are
    // kept apart from it.
    SetURange(0, 1);
    SetVRange(0, 1);
}

// ---- parametric patches ---------------------------------------------------

EvaDETKParametricPatch::EvaDETKParametricPatch(CEntityDatabase& database, const CEntityKey& key,
                                               const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    constexpr const char* kSource = "DETKGeometry\\EvaDETKParametricPatch";
    const auto& patch = DETKEntityAs<CDETKParametricPatch>(*this, kSource, 22);
    // A negative count is treated as 0, as the cast would make it a huge size.
    const auto nu = static_cast<std::size_t>(std::max(patch.uCoefficientCount, 0));
    const auto nv = static_cast<std::size_t>(std::max(patch.vCoefficientCount, 0));
    // Tests that the rows and columns named by the counts exist. Surplus entries are allowed and
    // are not copied below.
    const auto holds = [&](const std::vector<std::vector<double>>& rows) {
        if (rows.size() < nu)
            return false;
        for (std::size_t k = 0; k < nu; ++k)
            if (rows[k].size() < nv)
                return false;
        return true;
    };
    if (!holds(patch.coefficientsX) || !holds(patch.coefficientsY) || !holds(patch.coefficientsZ))
        ThrowSourceLocationException(kSource, 30, kMsgBadInputData);
    // The three coordinate tables are merged into one table of vectors, indexed by the power of u
    // and then the power of v, so that Evaluate makes a single pass.
    m_coefficients.assign(nu, std::vector<Cxyz<double>>(nv));
    for (std::size_t k = 0; k < nu; ++k)
        for (std::size_t i = 0; i < nv; ++i)
            m_coefficients[k][i] = {patch.coefficientsX[k][i], patch.coefficientsY[k][i],
                                    patch.coefficientsZ[k][i]};
    SetURange(0, 1);
    SetVRange(0, 1);
}

// Sums coefficient * u^k * v^i, or its first derivative. du and dv must each be 0 or 1: the loop
// starts at that power and multiplies by the exponent once. For du = 1 at u = 3, the terms c1 u +
// c2 u^2 contribute c1 * 1 and c2 * 2 * 3.
Cxyz<double> EvaDETKParametricPatch::Evaluate(double u, double v, int du, int dv) const
{
    Cxyz<double> sum{0, 0, 0};
    // Starts at 1 even when the loop starts at k = 1, so that it holds u^(k - 1), the power a
    // derivative needs. No transformation is applied here; the public methods do that.
    double uPower = 1;
    for (std::size_t k = static_cast<std::size_t>(du); k < m_coefficients.size(); ++k) {
        const double uFactor = du ? static_cast<double>(k) * uPower : uPower;
        double vPower = 1;
        const auto& row = m_coefficients[k];
        for (std::size_t i = static_cast<std::size_t>(dv); i < row.size(); ++i) {
            const double vFactor = dv ? static_cast<double>(i) * vPower : vPower;
            sum = sum + row[i] * (uFactor * vFactor);
            vPower *= v;
        }
        uPower *= u;
    }
    return sum;
}

std::int32_t EvaDETKParametricPatch::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaDETKParametricPatch::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaDETKParametricPatch::DerivativeU(double u, double v)
{
    return TransformVector(Evaluate(u, v, 1, 0));
}

Cxyz<double> EvaDETKParametricPatch::DerivativeV(double u, double v)
{
    return TransformVector(Evaluate(u, v, 0, 1));
}

Cxyz<double> EvaDETKParametricPatch::Position(double u, double v)
{
    return TransformPoint(Evaluate(u, v, 0, 0));
}

EvaDETKParametricSurface::EvaDETKParametricSurface(CEntityDatabase& database, const CEntityKey& key,
                                                   const CEntityKey& workPlaneKey,
                                                   std::int32_t depth)
    : EvaSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    constexpr const char* kSource = "DETKGeometry\\EvaDETKParametricSurface";
    const auto& surface = DETKEntityAs<CDETKParametricSurface>(*this, kSource, 25);
    m_nu = surface.nUPatches;
    m_nv = surface.nVPatches;
    // Every patch the counts reach must be there.
    bool holds = m_nu >= 1 && m_nv >= 1 && surface.patches.size() >= static_cast<std::size_t>(m_nu);
    // The loop stops at the first short row, and since holds already covers the number of rows, no
    // missing row is indexed.
    for (std::int32_t i = 0; holds && i < m_nu; ++i)
        holds =
            surface.patches[static_cast<std::size_t>(i)].size() >= static_cast<std::size_t>(m_nv);
    if (!holds)
        ThrowSourceLocationException(kSource, 33, kMsgBadInputData);
    // Builds an evaluator for every listed patch. The outer index follows u and the inner one v,
    // which is the order Evaluate uses.
    for (const std::vector<CEntityKey>& row : surface.patches) {
        m_patches.emplace_back();
        for (const CEntityKey patch : row) {
            EvaluatorHolder<EvaDETKParametricPatch> holder;
            CEntityKey noWorkPlane = kNoEntity, noPlacement = kNoEntity, patchKey = patch;
            CEvaluatorHolder noSurface;
            holder.Assign(CreateGeometryEvaluator(database, patchKey, noWorkPlane, GetDepth(),
                                                  false, noSurface, -1, noPlacement));
            m_patches.back().push_back(std::move(holder));
        }
    }
    SetURange(surface.uStart, surface.uEnd);
    SetVRange(surface.vStart, surface.vEnd);
}

// Finds the patch by the whole parts of u and v and evaluates it at the remainders. With three
// patches along u, u = 2.25 uses patch 2 at 0.25, and u = 3 is clamped to patch 2 at 1. A joint
// such as u = 1 belongs to the patch that begins there. The shift by a whole number leaves
// derivatives unscaled.
Cxyz<double> EvaDETKParametricSurface::Evaluate(double u, double v, int du, int dv) const
{
    const double i = std::clamp(std::floor(u), 0.0, static_cast<double>(m_nu - 1));
    const double j = std::clamp(std::floor(v), 0.0, static_cast<double>(m_nv - 1));
    const auto& patch = *m_patches[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)].Get();
    // Calls the patch's Evaluate and not its Position, so that the callers here apply this
    // surface's transformation to raw polynomial values.
    return patch.Evaluate(u - i, v - j, du, dv);
}

namespace {
// Breaks the range at the patch joints, which lie at whole numbers. The range 0 to 2.5 gives 0, 1,
// 2 and 2.5.
std::int32_t IntegerSteps(TArray<double>& list, double start, double end)
{
    list.clear();
    list.push_back(start);
    for (double i = std::floor(start) + 1; i <= std::floor(end); ++i)
        list.push_back(i);
    // A whole-numbered end was already added by the loop.
    if (end - std::floor(end) > 0)
        list.push_back(end);
    return static_cast<std::int32_t>(list.size());
}
}  // namespace

std::int32_t EvaDETKParametricSurface::GetBreakpointsU(TArray<double>& list)
{
    return IntegerSteps(list, GetUStart(), GetUEnd());
}

std::int32_t EvaDETKParametricSurface::GetBreakpointsV(TArray<double>& list)
{
    return IntegerSteps(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaDETKParametricSurface::DerivativeU(double u, double v)
{
    return TransformVector(Evaluate(u, v, 1, 0));
}

Cxyz<double> EvaDETKParametricSurface::DerivativeV(double u, double v)
{
    return TransformVector(Evaluate(u, v, 0, 1));
}

Cxyz<double> EvaDETKParametricSurface::Position(double u, double v)
{
    return TransformPoint(Evaluate(u, v, 0, 0));
}

// ---- B-spline surfaces ----------------------------------------------------

namespace {
constexpr const char* kBSplineSurfaceSource = "DETKGeometry\\EvaDETKBSplineSurface";

// Copies row by row and keeps each row's own length.
TArray<TArray<double>> Rows(const std::vector<std::vector<double>>& rows)
{
    TArray<TArray<double>> out;
    for (const std::vector<double>& row : rows)
        out.emplace_back(row.begin(), row.end());
    return out;
}
}  // namespace

EvaDETKBSplineSurface::EvaDETKBSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                                             const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaRationalBSplineSurface(database, key, workPlaneKey, depth, kNoEntity)
{
    const auto& surface = DETKEntityAs<CDETKBSplineSurface>(*this, kBSplineSurfaceSource, 22);
    m_nu = surface.uControlPointCount;
    m_pu = surface.uDegree;
    m_nv = surface.vControlPointCount;
    m_pv = surface.vDegree;
    // For each direction the highest control point index, the degree and the number of knot spans:
    // four points of degree 3 give 3, 3 and 1.
    SetSizes(m_nu - 1, m_pu, m_nu - m_pu, m_nv - 1, m_pv, m_nv - m_pv);
    SetControlPointGrid(Rows(surface.controlPointsX), Rows(surface.controlPointsY),
                        Rows(surface.controlPointsZ));
    // Uniform knots and unit weights make the base a complete surface by itself; derived
    // constructors run afterwards and replace what their entity specifies.
    SetUniformKnots();
    SetUnitWeights();
    SetKnotRange();
}

void EvaDETKBSplineSurface::SetKnotsFrom(const SDETKSurfaceKnots& knots)
{
    // Each direction needs as many knots as control points plus degree plus one, so four points of
    // degree 3 need eight. The sums are formed in 64 bits to avoid overflow, and both directions
    // are tested before either is replaced.
    if (!KnotsExpandTo(knots.uMultiplicities, knots.uKnots.size(), std::int64_t{m_nu} + m_pu + 1) ||
        !KnotsExpandTo(knots.vMultiplicities, knots.vKnots.size(), std::int64_t{m_nv} + m_pv + 1))
        ThrowSourceLocationException(kBSplineSurfaceSource, 60, kMsgBadInputData);
    // The offsets number the knots from minus the degree, as in the curve classes, so that knot 0
    // is where the valid range begins.
    SetKnots(KnotVector{ExpandKnots(knots.uKnots, knots.uMultiplicities), -m_pu},
             KnotVector{ExpandKnots(knots.vKnots, knots.vMultiplicities), -m_pv});
    // The ranges set by the base constructor belong to the uniform knots and have to follow the
    // new ones.
    SetKnotRange();
}

EvaDETKUniformSurface::EvaDETKUniformSurface(CEntityDatabase& database, const CEntityKey& key,
                                             const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaDETKBSplineSurface(database, key, workPlaneKey, depth)
{
    // Only the class is checked, as the uniform knots from the base constructor are kept.
    DETKEntityAs<CDETKUniformSurface>(*this);
}

EvaDETKBSplineSurfaceWithKnots::EvaDETKBSplineSurfaceWithKnots(CEntityDatabase& database,
                                                               const CEntityKey& key,
                                                               const CEntityKey& workPlaneKey,
                                                               std::int32_t depth)
    : EvaDETKBSplineSurface(database, key, workPlaneKey, depth)
{
    SetKnotsFrom(DETKEntityAs<CDETKBSplineSurfaceWithKnots>(
        *this, "DETKGeometry\\EvaDETKBSplineSurfaceWithKnots", 24));
}

EvaDETKRationalBSplineSurfaceWithKnots::EvaDETKRationalBSplineSurfaceWithKnots(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth)
    : EvaDETKBSplineSurface(database, key, workPlaneKey, depth)
{
    const auto& surface = DETKEntityAs<CDETKRationalBSplineSurfaceWithKnots>(
        *this, "DETKGeometry\\EvaDETKRationalBSplineSurfaceWithKnots", 24);
    SetKnotsFrom(surface);
    // Replaces the unit weights with the entity's own, arranged in rows like the control points.
    SetWeightGrid(Rows(surface.weightsData));
}
