/*
 * Turns stored analytic, NURB and trimmed surface records into evaluators for positions, first
 * derivatives and breakpoints. A constructor casts the evaluated entity to the class it expects
 * and hands the values on to members or the base class. The cone, cylinder and sphere share one
 * path: Evaluate forms a base point, a radius vector and a generator derivative for u, and the
 * rotator turns them by v. The trimmed surface builds sub-evaluators instead, first the surface
 * and then the loops that lie on it.
 */
#include "Kavrel/EvaKVSurfaces.h"

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/SubEvaluators.h"
#include "Kavrel/EvaKVCurves.h"
#include "Kavrel/EvaKVSupport.h"
#include "Kavrel/KVEntities.h"
#include "Templates/EntityHolder.h"

namespace {
// Within this of its largest u a surface of revolution takes the frame of
// an axis point from the generator's smaller side.
constexpr double kFarEndMargin = 0.01;
// The sphere's d'(u) grows without bound at the poles: the meridian
// direction there is taken this far inside.
constexpr double kPoleMargin = 1e-6;
constexpr double kSphereLargestU = 2.0;

TArray<double> HeapCopy(const std::vector<double>& values)
{
    return TArray<double>(values.begin(), values.end());
}
}  // namespace

// -- surfaces of revolution --

EvaKVRevolution::EvaKVRevolution(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                 const CEntityKey& placementKey, EShape shape, const char* source,
                                 int wrongTypeLine, int emptyLine)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey), m_shape(shape)
{
    const KVAnalyticBase* record = nullptr;
    switch (shape) {
    case EShape::kCone:
        record = &KVEntityOf<KVCone>(*this, source, wrongTypeLine);
        break;
    case EShape::kCylinder:
        record = &KVEntityOf<KVCylinder>(*this, source, wrongTypeLine);
        break;
    case EShape::kSphere:
        record = &KVEntityOf<KVSphere>(*this, source, wrongTypeLine);
        break;
    }
    if (record->rangeStart1 == record->rangeEnd1 || record->rangeStart2 == record->rangeEnd2)
        ThrowSourceLocationException(source, emptyLine, kMsgBadInputData);
    SetURange(record->rangeStart1, record->rangeEnd1);
    SetVRange(record->rangeStart2, record->rangeEnd2);
    // The turn is about D, while the base point moves along B - A; both start from A, so u = 0 on
    // a cone is the apex itself.
    m_rotator.SetAxis(record->A, record->D);
    m_origin = record->A;
    m_axis = record->B - record->A;
    m_radius = record->C - record->B;
    m_apexGenerator = record->C - record->A;
    m_largestU = shape == EShape::kSphere ? kSphereLargestU : 1.0;
}

std::int32_t EvaKVRevolution::GetBreakpointsU(TArray<double>& list)
{
    // Whole numbers split a sphere at its equator, u = 1; the straight generators of the other two
    // shapes have no inner breakpoints.
    if (m_shape == EShape::kSphere)
        return static_cast<std::int32_t>(KVUnitStepBreakpoints(list, GetUStart(), GetUEnd()));
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaKVRevolution::GetBreakpointsV(TArray<double>& list)
{
    // A unit of v is a quarter turn, so a full turn from 0 to 4 is cut into four quarters.
    return static_cast<std::int32_t>(KVUnitStepBreakpoints(list, GetVStart(), GetVEnd()));
}

KVAxisRotator::SRotated EvaKVRevolution::Evaluate(double u, double v)
{
    // At v = 0 the radius is not turned, so all three shapes give C at u = 1: the base is A + (B -
    // A) = B and the radius is C - B.
    const Cxyz<double> base = m_origin + m_axis * u;
    Cxyz<double> radius = m_radius;
    Cxyz<double> generator = m_axis;
    switch (m_shape) {
    case EShape::kCone:
        radius = m_radius * u;
        generator = m_apexGenerator;
        break;
    case EShape::kCylinder:
        break;
    case EShape::kSphere: {
        // At u = 0.5 s is 0.75 and d about 0.866. Outside 0 to 2 s is negative and d becomes 0, so
        // no root of a negative number is taken.
        const double s = 2 * u - u * u;
        const double d = s > 0 ? std::sqrt(s) : 0.0;
        radius = m_radius * d;
        // The meridian: (B - A) + ((1 - u) / d) (C - B), with d held off the
        // poles so that it stays finite there.
        const double near = std::fmin(std::fmax(u, kPoleMargin), kSphereLargestU - kPoleMargin);
        // At a pole dNear is about 0.0014 and the factor on C - B about 707 in size. Only the
        // generator uses this value; base and radius keep the true u, so the pole's position is
        // not shifted.
        const double dNear = std::sqrt(2 * near - near * near);
        generator = m_axis + m_radius * ((1 - near) / dNear);
        break;
    }
    }
    // The flag matters only where the v derivative comes out zero. At the sphere's u = 2 the
    // meridian runs on through the axis, so a step forward would land on the opposite side and
    // reverse that derivative.
    const bool atFarEnd = u >= m_largestU - kFarEndMargin;
    return m_rotator.RotateOffsetWithDerivatives(v, base, radius, atFarEnd, generator);
}

Cxyz<double> EvaKVRevolution::DerivativeU(double u, double v)
{
    return TransformVector(Evaluate(u, v).generator);
}

// The derivative carries a factor of pi / 2 because v counts quarter turns: on a cylinder of
// radius 10 its length before the transform is about 15.7.
Cxyz<double> EvaKVRevolution::DerivativeV(double u, double v)
{
    return TransformVector(Evaluate(u, v).derivative);
}

Cxyz<double> EvaKVRevolution::Position(double u, double v)
{
    return TransformPoint(Evaluate(u, v).position);
}

EvaKVCone::EvaKVCone(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth,
                     const CEntityKey& placementKey)
    : EvaKVRevolution(database, key, workPlaneKey, depth, placementKey, EShape::kCone,
                      "Kavrel\\EvaKVCone", 23, 28)
{
}

EvaKVCylinder::EvaKVCylinder(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth,
                             const CEntityKey& placementKey)
    : EvaKVRevolution(database, key, workPlaneKey, depth, placementKey, EShape::kCylinder,
                      "Kavrel\\EvaKVCylinder", 23, 28)
{
}

EvaKVSphere::EvaKVSphere(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey)
    : EvaKVRevolution(database, key, workPlaneKey, depth, placementKey, EShape::kSphere,
                      "Kavrel\\EvaKVSphere", 24, 29)
{
}

// -- plane --

EvaKVPlane::EvaKVPlane(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey)
{
    const auto& plane = KVEntityOf<KVPlane>(*this, "Kavrel\\EvaKVPlane", 24);
    if (plane.rangeStart1 == plane.rangeEnd1 || plane.rangeStart2 == plane.rangeEnd2)
        ThrowSourceLocationException("Kavrel\\EvaKVPlane", 29, kMsgBadInputData);
    if (plane.A == plane.B && plane.B == plane.C)
        ThrowSourceLocationException("Kavrel\\EvaKVPlane", 33, kMsgBadInputData);
    SetURange(plane.rangeStart1, plane.rangeEnd1);
    SetVRange(plane.rangeStart2, plane.rangeEnd2);
    m_origin = plane.A;
    m_u = plane.B - plane.A;
    // v runs from B to C. With A (0,0,0), B (4,0,0) and C (4,3,0), u = v = 1 gives C, and u = 0, v
    // = 1 gives (0,3,0).
    m_v = plane.C - plane.B;
}

std::int32_t EvaKVPlane::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaKVPlane::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaKVPlane::DerivativeU(double, double)
{
    return TransformVector(m_u);
}

Cxyz<double> EvaKVPlane::DerivativeV(double, double)
{
    return TransformVector(m_v);
}

Cxyz<double> EvaKVPlane::Position(double u, double v)
{
    return TransformPoint(m_origin + m_u * u + m_v * v);
}

// -- NURB surface --

EvaKVNurbSurface::EvaKVNurbSurface(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth,
                                   const CEntityKey& placementKey)
    : EvaRationalBSplineSurface(database, key, workPlaneKey, depth, placementKey)
{
    const auto& s = KVEntityOf<KVNurbSurface>(*this, "Kavrel\\EvaKVNurbSurface", 21);
    SetSizes(s.uUpperIndex, s.uDegree, s.uSpanCount, s.vUpperIndex, s.vDegree, s.vSpanCount);
    SetControlPoints(HeapCopy(s.x), HeapCopy(s.y), HeapCopy(s.z));
    SetKnots(s.uKnots, s.vKnots);
    // A record read without weights has polynomial = 1 and weights that are all 1, so there is one
    // weight for each control point in both cases.
    SetWeights(s.polynomial == 1, HeapCopy(s.weights));
    SetParameterRange(s.rangeStart1, s.rangeEnd1, s.rangeStart2, s.rangeEnd2);
}

// -- trimmed surface --

EvaKVTrimmedSurface::EvaKVTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaTrimmedSurface(database, key, workPlaneKey, depth)
{
    const auto& trimmed = KVEntityOf<KVTrimmedSurface>(*this, "Kavrel\\EvaKVTrimmedSurface", 24);
    // The surface evaluator must exist before loop is called, because each p-curve evaluator is
    // given this same holder.
    surface = CreateSurfaceEvaluatorHolder(database, trimmed.surfaceKey, GetDepth());
    surface->SetContextKey(key);
    const auto loop = [&](CEntityKey boundary) {
        return CreatePCurveEvaluatorHolder(database, boundary, GetDepth(), surface, 0);
    };
    if (database.GetEntityStore().GetEntityType(trimmed.boundaryKey) == kTypeKVPCurve) {
        outerCount = 1;
        outer = loop(trimmed.boundaryKey);
        return;
    }
    // members refers into the held entity, so the holder has to stay alive until the loops are
    // built. Three members give outerCount 1 and otherCount 2.
    CEntityHolderR<KVBoundary> boundary(&database, trimmed.boundaryKey);
    const std::vector<CEntityKey>& members = boundary->members;
    if (members.empty())
        return;
    outerCount = 1;
    outer = loop(members.front());
    for (std::size_t i = 1; i < members.size(); ++i)
        boundaries.push_back(loop(members[i]));
    otherCount = static_cast<std::int32_t>(boundaries.size());
}
