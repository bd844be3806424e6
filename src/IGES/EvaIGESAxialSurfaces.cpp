#include "IGES/EvaIGESAxialSurfaces.h"

#include <cmath>

#include "Core/MathConstants.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "Templates/EntityHolder.h"

namespace {
constexpr const char* kCylinderSource = "IGESGeometry\\EvaIGESRightCircularCylindricalSurface";
constexpr const char* kConeSource = "IGESGeometry\\EvaIGESRightCircularConicalSurface";
constexpr const char* kSphereSource = "IGESGeometry\\EvaIGESSphericalSurface";
constexpr const char* kTorusSource = "IGESGeometry\\EvaIGESToroidalSurface";
// A reference whose part across the axis is this small against its length
// (the sine of the angle between them) gives no direction to measure u from.
constexpr double kParallelReference = 1e-12;
constexpr double kTurn = 360.0;       // degrees
constexpr double kHalfTurn = 180.0;   // degrees
constexpr double kRightAngle = 90.0;  // degrees: a cone this open is a plane

// The location point, through the evaluator that the surface keeps.
Cxyz<double> LocationOf(CEntityDatabase& database, CEntityKey key, std::int32_t depth,
                        EvaluatorHolder<EvaIGESPoint>& location)
{
    location.Assign(CreateCurveEvaluatorHolder(database, key, depth));
    return location->Position(0);
}

// A direction's components as stored: its own matrix is not applied.
Cxyz<double> DirectionOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<IGESDirection> direction(&database, key);
    return {direction->X, direction->Y, direction->Z};
}

// Logs the record's error line and fails the evaluator.
[[noreturn]] void Refuse(const IGESBase& entity, const char* source, int line, int id)
{
    entity.LogMessage(kLogError, id, entity.sequenceNumber);
    ThrowSourceLocationException(source, line, kMsgBadInputData);
}

// The unit axis: a zero one would put every point on the location.
Cxyz<double> UnitAxisOf(const IGESBase& entity, const Cxyz<double>& axis, const char* source)
{
    if (LengthSquared(axis) == 0)
        Refuse(entity, source, 71, kMsgIGESZeroAxis);
    return UnitOrZero(axis);
}

struct SAxialFrame
{
    Cxyz<double> reference;
    Cxyz<double> x, y;  // u = 0 and u = 90 degrees
};

// The frame about the unit axis from the given reference (none in form 0):
// x its part across the axis, y = axis x x. A reference along the axis
// leaves no x, so the form-0 one stands in for it.
SAxialFrame FrameAbout(const IGESBase& entity, const Cxyz<double>& axis, const Cxyz<double>* given)
{
    SAxialFrame frame;
    frame.reference = given ? *given : DefaultAxialReference(axis);
    Cxyz<double> across = frame.reference - axis * Dot(frame.reference, axis);
    if (given && !(Length(across) > kParallelReference * Length(*given))) {
        entity.LogMessage(kLogWarning, kMsgIGESReferenceAlongAxis, entity.sequenceNumber);
        frame.reference = DefaultAxialReference(axis);
        across = frame.reference - axis * Dot(frame.reference, axis);
    }
    frame.x = UnitOrZero(across);
    frame.y = UnitOrZero(Cross(axis, frame.x));
    return frame;
}

// The frame of an entity of form 1 from its reference direction entity, of
// form 0 by the default rule.
SAxialFrame EntityFrame(CEntityDatabase& database, const IGESBase& entity, const Cxyz<double>& axis,
                        CEntityKey referenceKey)
{
    if (entity.formNumber != 1)
        return FrameAbout(entity, axis, nullptr);
    const Cxyz<double> reference = DirectionOf(database, referenceKey);
    return FrameAbout(entity, axis, &reference);
}

// The common set-up of cylinder and cone after their radii.
void SetConeFrame(EvaRightConicalSurfaceCommon& cone, const IGESBase& entity,
                  const Cxyz<double>& origin, const Cxyz<double>& axis, CEntityKey referenceKey)
{
    cone.Origin = origin;
    cone.Axis = axis;
    const SAxialFrame frame = EntityFrame(cone.GetDatabase(), entity, axis, referenceKey);
    cone.Reference = frame.reference;
    cone.FrameX = frame.x;
    cone.FrameY = frame.y;
    if (!cone.ScanTrimmingCurves(true, false, nullptr))
        LogNoTrimmingCurves();
    // The reference fixes where u starts: the trims do not move it.
    if (entity.formNumber == 1)
        cone.SetURange(0, kTurn);
}

std::int32_t RangeEnds(const EvaSurface& surface, bool u, TArray<double>& list)
{
    return u ? RangeEndBreakpoints(list, surface.GetUStart(), surface.GetUEnd())
             : RangeEndBreakpoints(list, surface.GetVStart(), surface.GetVEnd());
}
}  // namespace

EvaIGESRightCircularCylindricalSurface::EvaIGESRightCircularCylindricalSurface(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth, const CEntityKey& placementKey)
    : EvaRightConicalSurfaceCommon(database, key, workPlaneKey, depth, placementKey)
{
    const auto& cylinder =
        EvaluatedEntityAs<IGESRightCircularCylindricalSurface>(*this, kCylinderSource, 26);
    m_cylinder = true;
    const Cxyz<double> origin = LocationOf(database, cylinder.LocationKey, GetDepth(), m_location);
    const Cxyz<double> axis =
        UnitAxisOf(cylinder, DirectionOf(database, cylinder.AxisKey), kCylinderSource);
    // A cylinder of no radius is its axis: no normal anywhere.
    if (cylinder.Radius == 0)
        Refuse(cylinder, kCylinderSource, 40, kMsgIGESZeroRadius);
    BaseRadius = cylinder.Radius;
    RadiusSlope = 0;
    SetConeFrame(*this, cylinder, origin, axis, cylinder.ReferenceDirectionKey);
}

EvaIGESRightCircularConicalSurface::EvaIGESRightCircularConicalSurface(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth, const CEntityKey& placementKey)
    : EvaRightConicalSurfaceCommon(database, key, workPlaneKey, depth, placementKey)
{
    const auto& cone = EvaluatedEntityAs<IGESRightCircularConicalSurface>(*this, kConeSource, 27);
    const Cxyz<double> origin = LocationOf(database, cone.LocationKey, GetDepth(), m_location);
    const Cxyz<double> axis = UnitAxisOf(cone, DirectionOf(database, cone.AxisKey), kConeSource);
    // A cone may start at its apex, but not with no opening as well: that
    // is its axis. At a right angle or beyond it has no height to measure.
    if (cone.Radius == 0 && cone.SemiAngle == 0)
        Refuse(cone, kConeSource, 41, kMsgIGESZeroRadius);
    if (!(std::abs(cone.SemiAngle) < kRightAngle)) {
        cone.LogMessage(kLogError, kMsgIGESConeSemiAngle, cone.sequenceNumber, cone.SemiAngle);
        ThrowSourceLocationException(kConeSource, 45, kMsgBadInputData);
    }
    BaseRadius = cone.Radius;
    RadiusSlope = std::tan(cone.SemiAngle * (Pi / kHalfTurn));
    SetConeFrame(*this, cone, origin, axis, cone.ReferenceDirectionKey);
}

EvaIGESSphericalSurface::EvaIGESSphericalSurface(CEntityDatabase& database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                                 const CEntityKey& placementKey)
    : EvaUnParametricAxialSurface(database, key, workPlaneKey, depth, placementKey)
{
    const auto& sphere = EvaluatedEntityAs<IGESSphericalSurface>(*this, kSphereSource, 28);
    Centre = LocationOf(database, sphere.LocationKey, GetDepth(), m_location);
    if (sphere.Radius == 0)
        Refuse(sphere, kSphereSource, 42, kMsgIGESZeroRadius);
    Radius = sphere.Radius;
    SAxialFrame frame;
    if (sphere.formNumber == 1) {
        Axis = UnitAxisOf(sphere, DirectionOf(database, sphere.AxisKey), kSphereSource);
        frame = EntityFrame(database, sphere, Axis, sphere.ReferenceDirectionKey);
    } else {
        // The pole goes across the direction of the trims' middle, which
        // then lies on the equator, away from the poles' collapse.
        Cxyz<double> centroid;
        ScanTrimmingCurves(true, true, &centroid);
        const Cxyz<double> d = UnitOrZero(centroid - Centre);
        const Cxyz<double> auxiliary = DefaultAxialReference(d);
        Axis = UnitOrZero(auxiliary - d * Dot(auxiliary, d));
        frame = FrameAbout(sphere, Axis, nullptr);
    }
    Reference = frame.reference;
    FrameX = frame.x;
    FrameY = frame.y;
    if (sphere.formNumber == 1 || !ScanTrimmingCurves(true, true, nullptr)) {
        SetURange(0, kTurn);
        SetVRange(-kRightAngle, kRightAngle);
    }
}

std::int32_t EvaIGESSphericalSurface::GetBreakpointsU(TArray<double>& list)
{
    return RangeEnds(*this, true, list);
}

std::int32_t EvaIGESSphericalSurface::GetBreakpointsV(TArray<double>& list)
{
    return RangeEnds(*this, false, list);
}

Cxyz<double> EvaIGESSphericalSurface::Position(double u, double v)
{
    const double latitude = v * (Pi / kHalfTurn);
    return TransformPoint(Centre +
                          AngleDirection(FrameX, FrameY, u) * (Radius * std::cos(latitude)) +
                          Axis * (Radius * std::sin(latitude)));
}

Cxyz<double> EvaIGESSphericalSurface::DerivativeU(double u, double v)
{
    const double latitude = v * (Pi / kHalfTurn);
    return TransformVector(AngleTangent(FrameX, FrameY, u) * (Radius * std::cos(latitude)));
}

Cxyz<double> EvaIGESSphericalSurface::DerivativeV(double u, double v)
{
    const double latitude = v * (Pi / kHalfTurn);
    return TransformVector(AngleDirection(FrameX, FrameY, u) * (-Radius * std::sin(latitude)) +
                           Axis * (Radius * std::cos(latitude)));
}

double EvaIGESSphericalSurface::UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                                         const Cxyz<double>& p)
{
    return UnwrapAngle(FrameCoordinates(previous, Centre, FrameX, FrameY), turns,
                       FrameCoordinates(p, Centre, FrameX, FrameY));
}

double EvaIGESSphericalSurface::VOfPoint(const Cxyz<double>&, std::int32_t&, const Cxyz<double>& p)
{
    const double h = Dot(p - Centre, Axis);
    const double rho = Length(p - Centre - Axis * h);
    return std::atan2(h, rho) * (kHalfTurn / Pi);
}

EvaIGESToroidalSurface::EvaIGESToroidalSurface(CEntityDatabase& database, const CEntityKey& key,
                                               const CEntityKey& workPlaneKey, std::int32_t depth,
                                               const CEntityKey& placementKey)
    : EvaUnParametricAxialSurface(database, key, workPlaneKey, depth, placementKey)
{
    const auto& torus = EvaluatedEntityAs<IGESToroidalSurface>(*this, kTorusSource, 28);
    Centre = LocationOf(database, torus.LocationKey, GetDepth(), m_location);
    Axis = UnitAxisOf(torus, DirectionOf(database, torus.AxisKey), kTorusSource);
    // No tube: the torus is a circle.
    if (torus.MinorRadius == 0)
        Refuse(torus, kTorusSource, 44, kMsgIGESZeroRadius);
    MajorRadius = torus.MajorRadius;
    MinorRadius = torus.MinorRadius;
    const SAxialFrame frame = EntityFrame(database, torus, Axis, torus.ReferenceDirectionKey);
    Reference = frame.reference;
    FrameX = frame.x;
    FrameY = frame.y;
    if (torus.formNumber == 1 || !ScanTrimmingCurves(true, true, nullptr)) {
        SetURange(0, kTurn);
        SetVRange(0, kTurn);
    }
}

std::int32_t EvaIGESToroidalSurface::GetBreakpointsU(TArray<double>& list)
{
    return RangeEnds(*this, true, list);
}

std::int32_t EvaIGESToroidalSurface::GetBreakpointsV(TArray<double>& list)
{
    return RangeEnds(*this, false, list);
}

Cxyz<double> EvaIGESToroidalSurface::Position(double u, double v)
{
    const double tube = u * (Pi / kHalfTurn);
    return TransformPoint(
        Centre + AngleDirection(FrameX, FrameY, v) * (MajorRadius + MinorRadius * std::cos(tube)) +
        Axis * (MinorRadius * std::sin(tube)));
}

Cxyz<double> EvaIGESToroidalSurface::DerivativeU(double u, double v)
{
    const double tube = u * (Pi / kHalfTurn);
    return TransformVector(AngleDirection(FrameX, FrameY, v) * (-MinorRadius * std::sin(tube)) +
                           Axis * (MinorRadius * std::cos(tube)));
}

Cxyz<double> EvaIGESToroidalSurface::DerivativeV(double u, double v)
{
    const double tube = u * (Pi / kHalfTurn);
    return TransformVector(AngleTangent(FrameX, FrameY, v) *
                           (MajorRadius + MinorRadius * std::cos(tube)));
}

double EvaIGESToroidalSurface::UOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                                        const Cxyz<double>& p)
{
    // (distance from the tube's centre circle outwards, height along the axis)
    const auto inTube = [&](const Cxyz<double>& q) {
        const double h = Dot(q - Centre, Axis);
        const double rho = Length(q - Centre - Axis * h);
        return Cxy<double>{rho - MajorRadius, h};
    };
    return UnwrapAngle(inTube(previous), turns, inTube(p));
}

double EvaIGESToroidalSurface::VOfPoint(const Cxyz<double>& previous, std::int32_t& turns,
                                        const Cxyz<double>& p)
{
    return UnwrapAngle(FrameCoordinates(previous, Centre, FrameX, FrameY), turns,
                       FrameCoordinates(p, Centre, FrameX, FrameY));
}
