/*
 * Holds a view's orientation to one of six constraints and drops the constraint when a requested
 * orientation departs from it. ConstrainOrientation is the pure arithmetic: modes 1 to 4 take out
 * a turn about the world Z axis, 5 and 6 return a fixed orientation. CConstrainedView keeps the
 * mode and orientation and calls its virtual functions to store and redraw. CheckConstraint may
 * clear the mode and then goes through ApplyConstraint, so a dropped constraint also causes a
 * redraw.
 */
#include "Dialogs/ViewConstraints.h"

#include <cmath>

#include "Core/RotationAngles.h"

namespace {

constexpr double kAtan2Guard = 1e-10;
constexpr double kConstraintTolerance = 1e-5;
const Cxyz<double> kZAxis{0, 0, 1};

Quaternion TurnAboutZ(double theta, const Quaternion& q)
{
    // R(theta) on the left: the turn is about the world axis, so applying
    // the constraint a second time finds nothing left to remove.
    return QuaternionMultiply(q, QuaternionFromAxisAngle(kZAxis, theta));
}

// The frame record of a normal (the view's Z axis) and a direction along the
// view's X axis; its Y axis is their cross product.
Quaternion FixedOrientation(const Cxyz<double>& normal, const Cxyz<double>& along)
{
    // The vectors are not normalised here, so the caller passes perpendicular unit vectors. With z
    // = (0,0,1) and x = (0,1,0), as in mode 6, y becomes (-1,0,0).
    SFrameAxes frame;
    frame.z = normal;
    frame.x = along;
    frame.y = {normal.y * along.z - normal.z * along.y, normal.z * along.x - normal.x * along.z,
               normal.x * along.y - normal.y * along.x};
    return QuaternionFromAxes(frame);
}

// Not-a-number counts as zero, so an angle that could not be computed never drops the constraint.
bool IsZeroAngle(double angle)
{
    return angle == 0 || std::isnan(angle);
}

}  // namespace

double SafeAtan2(double y, double x)
{
    if (std::abs(y) < kAtan2Guard && std::abs(x) < kAtan2Guard)
        return 0;
    // Negating both arguments turns the negative x axis into the positive one, where the angle is
    // near 0. For y = 0, x = -1 this returns 0 and not pi.
    if (std::abs(std::atan2(-y, -x)) < kAtan2Guard)
        return 0;
    return std::atan2(y, x);
}

Quaternion ConstrainOrientation(std::int32_t mode, const Quaternion& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    switch (mode) {
    case 0:
        return q;
    // In modes 1 to 4 the arguments are entries of the rotation matrix of q, which must have unit
    // length. A pure 30 degree turn about Z gives -0.5 and 0.866 here, so theta is -30 degrees and
    // the turn is removed.
    case 1:
        return TurnAboutZ(SafeAtan2(2 * (x * y - z * w), 1 - 2 * (z * z + x * x)), q);
    // For a pure turn about Z both arguments are 0, and SafeAtan2 then leaves q as it is; mode 4
    // behaves the same.
    case 2:
        return TurnAboutZ(SafeAtan2(2 * (x * z + y * w), 2 * (z * y - x * w)), q);
    case 3:
        return TurnAboutZ(SafeAtan2(-2 * (z * w + y * x), 1 - 2 * (y * y + z * z)), q);
    case 4:
        return TurnAboutZ(SafeAtan2(-2 * (z * y - x * w), 2 * (x * z + y * w)), q);
    case 5:
        return FixedOrientation({0, 0, 1}, {1, 0, 0});
    case 6:
        return FixedOrientation({0, 0, 1}, {0, 1, 0});
    default:
        return {0, 0, 0, 1};
    }
}

std::int32_t CConstrainedView::GetConstraintMode() const
{
    // SetConstraintMode stores any number, so the range is enforced on reading. ApplyConstraint
    // uses the stored number directly.
    if (m_constraintMode >= 1 && m_constraintMode <= kViewConstraintLast)
        return m_constraintMode;
    return kViewConstraintNone;
}

void CConstrainedView::ComputeViewCentre()
{
    // When there is no box, a centre found earlier and its flag stay valid.
    const SFrameModelBox box = GetFrameModelBox();
    if (!box.hasBox)
        return;
    m_centre = {(box.xMin + box.xMax) * 0.5f, (box.yMin + box.yMax) * 0.5f,
                (box.zMin + box.zMax) * 0.5f};
    m_centreKnown = true;
}

void CConstrainedView::ApplyConstraint()
{
    SetOrientation(ConstrainOrientation(m_constraintMode, m_orientation));
    SetUpRenderingState();
    ClearRenderingMarker();
    InvalidateView(true);
}

void CConstrainedView::CheckConstraint(const Quaternion& requested)
{
    const std::int32_t mode = m_constraintMode;
    if (mode == kViewConstraintNone)
        return;
    // Modes 1, 2 and 4 split the orientation with one pair of functions, 3, 5 and 6 with the
    // other. The rebuilding below must use the same choice, or the distance would measure the
    // difference in conventions.
    const bool fixedAxes = mode == 1 || mode == 2 || mode == 4;
    const SAngleTriple a = fixedAxes ? QuaternionToEulerAngles(requested, mode)
                                     : QuaternionToAnglesChoice(requested, mode);
    // The requested angles with the one the mode forbids set to 0.
    SAngleTriple kept;
    double tested;
    switch (mode) {
    case 1:
    case 3:
        tested = a.c;
        kept = {a.a, a.b, 0};
        break;
    case 2:
    case 5:
        tested = a.b;
        kept = {a.a, 0, a.c};
        break;
    case 4:
    case 6:
        tested = a.a;
        kept = {0, a.b, a.c};
        break;
    default:
        return;
    }
    if (IsZeroAngle(tested))
        return;
    const Quaternion rebuilt =
        fixedAxes ? QuaternionFromEulerAngles(kept) : QuaternionFromLocalEulerAngles(kept);
    // The mode is cleared first, so ApplyConstraint keeps m_orientation unchanged. The requested
    // orientation is only tested here, not stored.
    if (QuaternionDistance(rebuilt, requested) >= kConstraintTolerance) {
        m_constraintMode = kViewConstraintNone;
        ApplyConstraint();
    }
}
