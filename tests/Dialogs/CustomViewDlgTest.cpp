/*
 * Tests the custom view sheet and its eye, clipping plane and tool axis pages against a fake view.
 * The usual path is SetTargetView, then Open, which fills the pages from the view and keeps its
 * state for Cancel; then texts are typed into the controls, and OnApply checks them and writes to
 * the view. OnCancel goes back to the state at Open. Rotations are compared as quaternions or
 * through their third axis, which for the eye page is the direction towards the eye.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Core/NumberText.h"
#include "Core/Quaternion.h"
#include "Dialogs/CustomViewDlg.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Stands in for the real view. Orientation, scale, target, clipping and constraint mode are kept
// by the base class; this class adds a fixed model box and counts the calls that a real view would
// answer by drawing.
class CFakeView final : public CCustomViewTarget
{
public:
    SFrameModelBox GetFrameModelBox() const override { return box; }
    void SetUpRenderingState() override { ++updates; }
    void ClearRenderingMarker() override {}
    void InvalidateView(bool) override { ++repaints; }
    void SetProjection() override { ++projections; }

    SFrameModelBox box{true, -10, 30, 0, 20, 0, 5};
    int updates = 0;
    int repaints = 0;
    int projections = 0;
};

// Multiplies in the usual Hamilton order. QuaternionMultiply takes its operands the other way
// round, hence the swap; without it the expected value for the eye on +X would be a different
// rotation.
Quaternion Times(const Quaternion& hamiltonLeft, const Quaternion& right)
{
    return QuaternionMultiply(right, hamiltonLeft);
}

void ExpectSameRotation(const Quaternion& a, const Quaternion& b)
{
    EXPECT_LT(QuaternionDistance(a, b), 1e-9) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

// Fills three controls with consecutive ids, starting at first. It changes the texts alone, so
// nothing reaches the view before OnApply.
void Type(CCustomViewPage& page, int first, const char* x, const char* y, const char* z)
{
    page.controls.controlTexts[first] = x;
    page.controls.controlTexts[first + 1] = y;
    page.controls.controlTexts[first + 2] = z;
}
}  // namespace

TEST(CustomView, EyeDirectionsAndTheirRotations)
{
    struct Case
    {
        Cxyz<double> eye;
        Quaternion expected;
    };
    const Quaternion qx = QuaternionFromAxisAngle({1, 0, 0}, -kPi / 2);
    const Quaternion qz = QuaternionFromAxisAngle({0, 0, 1}, -kPi / 2);
    // For the eye on +X, undoing qx takes Z to -Y and undoing qz takes -Y to +X, so the third axis
    // of the product is (1, 0, 0). A zero eye has no direction and gives the identity, like the
    // top view.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0, 1}},
        {{0, 0, -1}, {1, 0, 0, 0}},
        {{1, 0, 0}, Times(qx, qz)},
        {{0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Quaternion q = QuaternionFromViewDirection(c.eye);
        ExpectSameRotation(q, c.expected);
        const double length = std::sqrt(c.eye.x * c.eye.x + c.eye.y * c.eye.y + c.eye.z * c.eye.z);
        // The zero eye has no unit vector to compare with, and dividing by its length would give
        // NaN.
        if (length > 0) {
            const Cxyz<double> axis = QuaternionThirdAxis(q);
            EXPECT_NEAR(axis.x, c.eye.x / length, 1e-12);
            EXPECT_NEAR(axis.y, c.eye.y / length, 1e-12);
            EXPECT_NEAR(axis.z, c.eye.z / length, 1e-12);
        }
    }
    // A half turn is exact: its cosine is taken as 0.
    EXPECT_EQ(QuaternionFromViewDirection({0, 0, -1}).w, 0.0);
}

TEST(CustomView, EyePageShowsAndAppliesTheView)
{
    CFakeView view;
    CCustomViewDlg sheet;
    sheet.SetTargetView(&view);
    sheet.Open();
    // The fake view starts with the identity orientation, which is an eye at (0, 0, 1).
    EXPECT_EQ(sheet.eye.controls.controlTexts[CEyePage::kCtrlEyeX + 2], "1");
    EXPECT_EQ(sheet.eye.controls.controlTexts[CEyePage::kCtrlEyeX], "0");
    Type(sheet.eye, CEyePage::kCtrlEyeX, "0", "0", "-1");
    sheet.eye.controls.controlTexts[CEyePage::kCtrlScale] = "2.5";
    Type(sheet.eye, CEyePage::kCtrlTargetX, "1", "2", "3");
    ASSERT_TRUE(sheet.OnApply()) << sheet.eye.controls.message;
    ExpectSameRotation(view.GetOrientation(), {1, 0, 0, 0});
    // 2.5 is exact in binary, so the float can be compared without a tolerance.
    EXPECT_EQ(view.GetScale(), 2.5f);
    EXPECT_EQ(view.GetTarget().z, 3.0f);
    EXPECT_GE(view.projections, 1);
    EXPECT_GE(view.repaints, 1);
}

TEST(CustomView, RefusedInputAppliesNothing)
{
    struct Case
    {
        const char* what;
        int control;
        const char* x;
        const char* y;
        const char* z;
        const char* scale;
    };
    const Case cases[] = {
        {"zero eye", CEyePage::kCtrlEyeX, "0", "0", "0", "1"},
        {"zero scale", CEyePage::kCtrlEyeX, "1", "0", "0", "0"},
        {"negative scale", CEyePage::kCtrlEyeX, "1", "0", "0", "-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeView view;
        CCustomViewDlg sheet;
        sheet.SetTargetView(&view);
        sheet.Open();
        Type(sheet.eye, c.control, c.x, c.y, c.z);
        sheet.eye.controls.controlTexts[CEyePage::kCtrlScale] = c.scale;
        // Taken after Open, so repaints caused by the opening don't count; only those from the
        // refused OnApply would.
        const int repaints = view.repaints;
        EXPECT_FALSE(sheet.OnApply());
        EXPECT_EQ(sheet.eye.controls.message, "Please enter a number greater than 0");
        // The identity and scale 1 are the start values. In the scale cases the eye (1, 0, 0) is
        // itself valid, so this also shows that a bad scale holds back a good direction.
        ExpectSameRotation(view.GetOrientation(), {0, 0, 0, 1});
        EXPECT_EQ(view.GetScale(), 1.0f);
        EXPECT_EQ(view.repaints, repaints);
    }
    // A zero normal on the clipping plane page likewise.
    CFakeView view;
    CCustomViewDlg sheet;
    sheet.SetTargetView(&view);
    sheet.Open();
    Type(sheet.clipPlane, CClipPlanePage::kCtrlNormalX, "0", "0", "0");
    EXPECT_FALSE(sheet.OnApply());
    // The sheet turns to the page that refused the input; index 1 is the clipping plane page.
    EXPECT_EQ(sheet.ActivePage(), 1);
    ExpectSameRotation(view.GetClipRotation(), {0, 0, 0, 1});
}

TEST(CustomView, ClipOffsetBeyondTheShownDecimalsIsNoChange)
{
    CFakeView view;
    CCustomViewDlg sheet;
    sheet.SetTargetView(&view);
    sheet.Open();
    EXPECT_TRUE(view.IsCentreKnown());  // from the frame's model box
    CClipPlanePage& page = sheet.clipPlane;
    page.controls.controlTexts[CClipPlanePage::kCtrlOffset] = "typed";
    // One unit of the last decimal shown in the edit fields. With three decimals it would be
    // 0.001: the first shift of 0.0001 is not a change, while the second brings the total to
    // 0.0051 and is.
    const float step = static_cast<float>(PowerOfTen(-EditDecimals.load()));
    Cxyz<float> centre = view.GetCentre();
    centre.z += step / 10;
    view.SetCentre(centre);
    page.UpdateFromView(false);
    EXPECT_FALSE(page.offsetChanged);
    // Added to the earlier shift, so the centre is now 5.1 steps from where it was at Open.
    centre.z += 5 * step;
    view.SetCentre(centre);
    page.UpdateFromView(false);
    EXPECT_TRUE(page.offsetChanged);
}

TEST(CustomView, ConstraintIsDroppedByTheEyeOnlyWhenBroken)
{
    struct Case
    {
        const char* what;
        const char* x;
        const char* y;
        const char* z;
        std::int32_t mode;
    };
    // The last column is the mode expected after applying; 0 means the constraint was dropped.
    const Case cases[] = {
        {"a tilted eye breaks mode 1", "1", "0", "1", 0},
        {"the top view keeps it", "0", "0", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeView view;
        view.SetConstraintMode(1);
        CCustomViewDlg sheet;
        sheet.SetTargetView(&view);
        sheet.Open();
        Type(sheet.eye, CEyePage::kCtrlEyeX, c.x, c.y, c.z);
        ASSERT_TRUE(sheet.OnApply()) << sheet.eye.controls.message;
        EXPECT_EQ(view.GetConstraintMode(), c.mode);
        const Cxyz<double> axis = QuaternionThirdAxis(view.GetOrientation());
        // The eye must be applied whether or not the mode survives. The y text is "0" in both
        // cases, so the length needs x and z alone: (1, 0, 1) gives 1 / 1.4142 = 0.7071, the top
        // view 0.
        EXPECT_NEAR(axis.x, std::atof(c.x) / std::hypot(std::atof(c.x), std::atof(c.z)), 1e-6);
    }
    // The clipping plane page never touches the mode.
    CFakeView view;
    view.SetConstraintMode(1);
    CCustomViewDlg sheet;
    sheet.SetTargetView(&view);
    sheet.Open();
    sheet.SetActivePage(1);
    // The same tilt that drops mode 1 when it is typed as an eye.
    Type(sheet.clipPlane, CClipPlanePage::kCtrlNormalX, "1", "0", "1");
    ASSERT_TRUE(sheet.OnApply());
    EXPECT_EQ(view.GetConstraintMode(), 1);
    const Cxyz<double> normal = QuaternionThirdAxis(view.GetClipRotation());
    EXPECT_NEAR(normal.x, std::sqrt(0.5), 1e-6);
}

TEST(CustomView, CancelRestoresTheViewOfTheOpening)
{
    CFakeView view;
    const Quaternion opened = QuaternionFromAxisAngle({0, 1, 0}, 0.3);
    // Orientation and scale are set away from the start values before Open, so a cancel that
    // merely reset the view to its defaults would fail.
    view.SetOrientation(opened);
    view.SetTarget({4, 5, 6});
    view.SetScale(3);
    view.SetClipRotation(QuaternionFromAxisAngle({1, 0, 0}, 0.2));
    view.SetCentre({1, 1, 1});
    view.SetConstraintMode(2);
    CCustomViewDlg sheet;
    sheet.SetTargetView(&view);
    sheet.Open();
    Type(sheet.eye, CEyePage::kCtrlEyeX, "1", "1", "0");
    sheet.eye.controls.controlTexts[CEyePage::kCtrlScale] = "9";
    Type(sheet.clipPlane, CClipPlanePage::kCtrlNormalX, "0", "1", "0");
    ASSERT_TRUE(sheet.OnApply());
    // Makes sure that the apply did change the view; otherwise the checks after OnCancel would
    // prove nothing.
    ASSERT_EQ(view.GetScale(), 9.0f);
    // Cancel reaches back past a successful apply, to the state held since Open.
    sheet.OnCancel();
    ExpectSameRotation(view.GetOrientation(), opened);
    EXPECT_EQ(view.GetTarget().y, 5.0f);
    EXPECT_EQ(view.GetScale(), 3.0f);
    ExpectSameRotation(view.GetClipRotation(), QuaternionFromAxisAngle({1, 0, 0}, 0.2));
    EXPECT_EQ(view.GetCentre().x, 1.0f);
    EXPECT_EQ(view.GetConstraintMode(), 2);
    // The page's own value must follow the view, or it would still hold the 9 that was applied.
    EXPECT_EQ(sheet.eye.scale, 3.0f);
}

TEST(CustomView, ToolAxisAnglesAppliedAsShownKeepTheView)
{
    // Either set of texts, ABC or XYZ, must describe the orientation it was filled from, so
    // applying it unedited leads back to the same view.
    for (const int pending :
         {CCutterOrientationPage::kPendingABC, CCutterOrientationPage::kPendingXYZ}) {
        SCOPED_TRACE(pending);
        CFakeView view;
        const Quaternion start =
            Times(QuaternionFromAxisAngle({1, 0, 0}, 0.4), QuaternionFromAxisAngle({0, 0, 1}, 0.9));
        view.SetOrientation(start);
        CCustomViewDlg sheet;
        sheet.SetTargetView(&view);
        sheet.Open();
        sheet.SetActivePage(2);
        CCutterOrientationPage& page = sheet.toolAxis;
        // Tells OnApply which set of texts to read. It is set by hand because no control reports
        // an edit here; a successful apply clears it again.
        page.pendingInput = pending;
        // The texts as shown carry the edit decimals only.
        ASSERT_TRUE(sheet.OnApply()) << page.controls.message;
        // Far looser than the 1e-9 used for exact rotations, because the angles went through
        // rounded text.
        EXPECT_LT(QuaternionDistance(view.GetOrientation(), start), 1e-4);
        EXPECT_EQ(page.pendingInput, CCutterOrientationPage::kPendingNone);
    }
    // Typed angles: 90 degrees of A turns the view's third axis onto -Y or +Y.
    CFakeView view;
    CCustomViewDlg sheet;
    sheet.SetTargetView(&view);
    sheet.Open();
    sheet.SetActivePage(2);
    sheet.toolAxis.pendingInput = CCutterOrientationPage::kPendingABC;
    Type(sheet.toolAxis, CCutterOrientationPage::kCtrlABC, "90", "0", "0");
    ASSERT_TRUE(sheet.OnApply());
    EXPECT_NEAR(std::fabs(QuaternionThirdAxis(view.GetOrientation()).y), 1.0, 1e-9);
}

TEST(CustomView, WithoutAViewNothingHappens)
{
    CCustomViewDlg sheet;
    EXPECT_EQ(sheet.Caption(), "Custom View");
    EXPECT_EQ(sheet.PageTree().size(), 3u);
    sheet.Open();
    // With no target there is nothing to refuse, so applying counts as success.
    EXPECT_TRUE(sheet.OnApply());
    sheet.OnCancel();
    sheet.eye.OnReset();
    // Neither Open nor OnReset may fill the controls when there is no view to read from.
    EXPECT_TRUE(sheet.eye.controls.controlTexts.empty());
}
