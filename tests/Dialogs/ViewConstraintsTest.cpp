/*
 * Checks view orientation constraints at two levels: the free functions that map a quaternion onto
 * a constraint, and CConstrainedView, which holds a mode and applies it. A fake view turns the
 * drawing side into a list of call names, so a test can see whether a redraw was asked for and in
 * what order. The usual path is to choose a mode, plant an orientation, call the check or apply
 * method, and compare mode, orientation and call list.
 */
#include "Dialogs/ViewConstraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/MathConstants.h"
#include "Core/RotationAngles.h"

namespace {

class CFakeView : public CConstrainedView
{
public:
    SFrameModelBox GetFrameModelBox() const override { return box; }
    // The base version still runs, so the tests see its real effect on the view and not just the
    // record.
    void SetOrientation(const Quaternion& q) override
    {
        CConstrainedView::SetOrientation(q);
        calls.push_back("orientation");
    }
    void SetUpRenderingState() override { calls.push_back("set up"); }
    void ClearRenderingMarker() override { calls.push_back("marker"); }
    void InvalidateView(bool erase) override { calls.push_back(erase ? "erase" : "keep"); }

    // Writes the member directly and so bypasses the recording override. An empty call list later
    // on then means that the method under test asked for nothing.
    void Place(const Quaternion& q) { m_orientation = q; }

    SFrameModelBox box;
    std::vector<std::string> calls;
};

// The length is the divisor, so the input must not be all zero. The squares of the first sample
// add up to 1.02, so its components are divided by about 1.01.
Quaternion Normalised(const Quaternion& q)
{
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Orientations with every component non-zero, and two near the poles.
const Quaternion kSamples[] = {
    Normalised({0.3, -0.2, 0.5, 0.8}),
    Normalised({-0.6, 0.4, 0.1, 0.3}),
    Normalised({0.1, 0.7, -0.4, -0.2}),
    QuaternionFromEulerAngles({0.4, -1.1, 2.5}),
    QuaternionFromLocalEulerAngles({-2.0, 0.7, 0.3}),
};

}  // namespace

TEST(ViewConstraints, SafeAtan2)
{
    struct Case
    {
        double y, x, expected;
    };
    // These values pin where SafeAtan2 departs from std::atan2: with x = -1, a y of 0 or 1e-12
    // gives 0 where atan2 gives about pi, while a y of 1e-3 gives the ordinary result.
    for (const Case& c :
         {Case{0, -1, 0}, Case{1, 0, HalfPi}, Case{1e-11, 1e-11, 0}, Case{1e-12, -1, 0},
          Case{1e-3, -1, std::atan2(1e-3, -1)}, Case{-1, -1, std::atan2(-1, -1)}, Case{0, 1, 0}})
        EXPECT_DOUBLE_EQ(SafeAtan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
}

TEST(ViewConstraints, ModeZeroLeavesOrientationAndOthersAnswerIdentity)
{
    const Quaternion q = kSamples[0];
    const Quaternion same = ConstrainOrientation(0, q);
    // Comparing with exactly 0 means that mode 0 may not even add a rounding error.
    EXPECT_EQ(QuaternionDistance(same, q), 0);
    for (const std::int32_t mode : {-1, 7, 100}) {
        const Quaternion r = ConstrainOrientation(mode, q);
        EXPECT_TRUE(IsIdentityQuaternion(r)) << mode;
    }
}

// The constrained orientation keeps the mode (the view's own check finds
// nothing to remove) and a second mapping changes nothing.
TEST(ViewConstraints, EachModeMapsOntoItsConstraintOnce)
{
    for (std::int32_t mode = 1; mode <= 6; ++mode) {
        for (const Quaternion& q : kSamples) {
            const Quaternion once = ConstrainOrientation(mode, q);
            const Quaternion twice = ConstrainOrientation(mode, once);
            EXPECT_LT(QuaternionDistance(once, twice), 1e-9) << "mode " << mode;

            CFakeView view;
            view.SetConstraintMode(mode);
            view.Place(once);
            view.CheckConstraint(once);
            EXPECT_EQ(view.GetConstraintMode(), mode) << "mode " << mode;
            // The list also covers SetConstraintMode, which must not cause a redraw by itself.
            EXPECT_TRUE(view.calls.empty());
        }
    }
}

TEST(ViewConstraints, TurnsAboutZOnlyForModesOneToFour)
{
    // The world Z axis as the view sees it does not move.
    for (std::int32_t mode = 1; mode <= 4; ++mode) {
        for (const Quaternion& q : kSamples) {
            const Quaternion r = ConstrainOrientation(mode, q);
            const Cxyz<double> before = QuaternionRotate(q, {0, 0, 1});
            const Cxyz<double> after = QuaternionRotate(r, {0, 0, 1});
            // Two rotations that send Z to the same vector can differ only by a turn about the
            // world Z axis, so comparing this one vector is enough.
            EXPECT_NEAR(before.x, after.x, 1e-12) << mode;
            EXPECT_NEAR(before.y, after.y, 1e-12) << mode;
            EXPECT_NEAR(before.z, after.z, 1e-12) << mode;
        }
    }
    // Modes 5 and 6 answer one orientation whatever they are given.
    for (const std::int32_t mode : {5, 6})
        EXPECT_LT(QuaternionDistance(ConstrainOrientation(mode, kSamples[0]),
                                     ConstrainOrientation(mode, kSamples[2])),
                  1e-12);
    // Without this check, modes 5 and 6 could share a single fixed orientation and still pass the
    // one above.
    EXPECT_GT(QuaternionDistance(ConstrainOrientation(5, kSamples[0]),
                                 ConstrainOrientation(6, kSamples[0])),
              0.1);
}

TEST(ViewConstraints, CheckKeepsCloseOrientationsAndDropsFarOnes)
{
    for (std::int32_t mode = 1; mode <= 6; ++mode) {
        const Quaternion on = ConstrainOrientation(mode, kSamples[1]);
        // A turn about the view's own axis moves the orientation off every
        // constraint by the angle's size.
        for (const double angle : {1e-7, 1e-2}) {
            // The axis has unit length, since 1/9 + 4/9 + 4/9 = 1, and it lies along none of the
            // coordinate axes.
            const Quaternion off = QuaternionMultiply(
                on, QuaternionFromAxisAngle(Cxyz<double>{1.0 / 3, 2.0 / 3, 2.0 / 3}, angle));
            CFakeView view;
            view.SetConstraintMode(mode);
            view.Place(off);
            view.CheckConstraint(off);
            // The 1e-5 just tells the two angles of the loop apart. What the view has to do is
            // tolerate a turn of 1e-7 and reject one of 1e-2.
            if (angle < 1e-5) {
                EXPECT_EQ(view.GetConstraintMode(), mode) << mode;
                EXPECT_TRUE(view.calls.empty());
            } else {
                EXPECT_EQ(view.GetConstraintMode(), 0) << mode;
                EXPECT_EQ(view.calls,
                          (std::vector<std::string>{"orientation", "set up", "marker", "erase"}));
                // Without a constraint the orientation is set as it stands.
                EXPECT_EQ(QuaternionDistance(view.GetOrientation(), off), 0);
            }
        }
    }
}

TEST(ViewConstraints, ModeZeroChecksNothing)
{
    CFakeView view;
    view.CheckConstraint(kSamples[0]);
    EXPECT_TRUE(view.calls.empty());
    view.SetConstraintMode(9);
    EXPECT_EQ(view.GetConstraintMode(), 0);
}

TEST(ViewConstraints, ApplyPutsOrientationOnConstraint)
{
    CFakeView view;
    view.SetConstraintMode(2);
    // ApplyConstraint takes no argument and works from the stored orientation, so the sample has
    // to be in place first.
    view.Place(kSamples[0]);
    view.ApplyConstraint();
    EXPECT_LT(QuaternionDistance(view.GetOrientation(), ConstrainOrientation(2, kSamples[0])),
              1e-15);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"orientation", "set up", "marker", "erase"}));
}

TEST(ViewConstraints, CentreOfModelBox)
{
    CFakeView view;
    view.ComputeViewCentre();
    EXPECT_FALSE(view.IsCentreKnown());

    // The numbers are bounds in pairs, one pair an axis: (-2 + 6) / 2 = 2, (1 + 3) / 2 = 2 and
    // (-10 + 0) / 2 = -5. The default box used before this yields no centre.
    view.box = {true, -2, 6, 1, 3, -10, 0};
    view.ComputeViewCentre();
    EXPECT_TRUE(view.IsCentreKnown());
    EXPECT_EQ(view.GetCentre(), (Cxyz<float>{2, 2, -5}));
}
