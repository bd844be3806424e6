#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"

// The orientation constraints a graphics view can be held to: 0 none, 1 to 4
// a turn about the world Z axis that one expression of the orientation must
// not show, 5 and 6 a fixed orientation.
inline constexpr std::int32_t kViewConstraintNone = 0;
inline constexpr std::int32_t kViewConstraintLast = 6;

// atan2(y, x), but 0 for a vector too short to have a direction and for one
// along the negative x axis, so that an orientation already on its
// constraint is not turned by a half turn.
double SafeAtan2(double y, double x);

// The orientation the mode allows for q; q itself for mode 0, the identity for
// a mode outside 0 to 6.
Quaternion ConstrainOrientation(std::int32_t mode, const Quaternion& q);

// The model box of a graphics frame, in the frame's float coordinates.
struct SFrameModelBox
{
    bool hasBox = false;
    float xMin = 0, xMax = 0;
    float yMin = 0, yMax = 0;
    float zMin = 0, zMax = 0;
};

// What a graphics view holds for its constraint, with the view's own
// operations left to the view that derives from it.
class CConstrainedView
{
public:
    virtual ~CConstrainedView() = default;

    const Quaternion& GetOrientation() const { return m_orientation; }
    // The mode when it is 1 to 6, else 0.
    std::int32_t GetConstraintMode() const;
    void SetConstraintMode(std::int32_t mode) { m_constraintMode = mode; }
    bool IsCentreKnown() const { return m_centreKnown; }
    const Cxyz<float>& GetCentre() const { return m_centre; }

    // The midpoint of the frame's model box; nothing changes without a box.
    void ComputeViewCentre();
    // Puts the orientation on the current constraint and redraws.
    void ApplyConstraint();
    // Drops the constraint, and applies the free orientation, when the
    // requested orientation is 1e-5 or more from its form on the constraint.
    void CheckConstraint(const Quaternion& requested);

    // The view's own setter; the default only stores the orientation.
    virtual void SetOrientation(const Quaternion& q) { m_orientation = q; }
    virtual SFrameModelBox GetFrameModelBox() const = 0;
    virtual void SetUpRenderingState() = 0;
    // The one-byte marker of the active rendering state.
    virtual void ClearRenderingMarker() = 0;
    virtual void InvalidateView(bool eraseBackground) = 0;

protected:
    Quaternion m_orientation{0, 0, 0, 1};
    std::int32_t m_constraintMode = kViewConstraintNone;
    bool m_centreKnown = false;
    Cxyz<float> m_centre{};
};
