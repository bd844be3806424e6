/*
 * Shows a view as numbers on three pages (eye, target and scale; clipping plane; tool axis angles)
 * and writes edited numbers back to it. On each page UpdateFromView reads the view and marks what
 * changed, DoDataExchange moves values between fields and edits, and ApplyToView sends the fields
 * to the view. UpdateFromView has to run before LoadControls, because loading fills just the edits
 * it marked. The sheet saves the view's state in Open, applies the initialised pages in turn, and
 * puts the saved state back in OnCancel.
 */
#include "Dialogs/CustomViewDlg.h"

#include <cmath>
#include <numbers>

#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Dialogs/DialogsMessages.h"
#include "Dialogs/OptionsPage.h"

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegrees = 180.0 / std::numbers::pi;

double FloatLength(const Cxyz<float>& v)
{
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

Cxyz<double> ToDouble(const Cxyz<float>& v)
{
    return {v.x, v.y, v.z};
}

Cxyz<float> ToFloat(const Cxyz<double>& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

double SquaredDistance(const Cxyz<float>& a, const Cxyz<float>& b)
{
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    return x * x + y * y + z * z;
}

// A half-angle sine and cosine, the cosine exactly 0 at a half turn.
void HalfAngle(double angle, double& s, double& c)
{
    s = std::sin(angle / 2);
    // The double nearest to pi / 2 has a cosine of about 6e-17, not 0, and that residue would leak
    // into the quaternion of a half turn.
    c = s == 1.0 ? 0.0 : std::cos(angle / 2);
}

// Three edits from first on, saved into a copy that is taken only whole.
template <class Exchange>
bool ExchangeTriple(CDataExchange& exchange, int first, Cxyz<float>& value, Exchange exchangeOne)
{
    Cxyz<float> read = value;
    if (!exchangeOne(exchange, first, read.x) || !exchangeOne(exchange, first + 1, read.y) ||
        !exchangeOne(exchange, first + 2, read.z))
        return false;
    value = read;
    return true;
}

bool ExchangePlainFloat(CDataExchange& exchange, int controlId, float& value)
{
    return ExchangeReal(exchange, controlId, value, value);
}

bool ExchangeDistanceFloat(CDataExchange& exchange, int controlId, float& value)
{
    // The field stays in internal units, while the edit is given the value divided by the current
    // unit factor.
    return ExchangeLength(exchange, controlId, value, value / CurrentUnitFactor());
}

void Redraw(CCustomViewTarget& view)
{
    view.SetUpRenderingState();
    view.ClearRenderingMarker();
    view.InvalidateView(true);
}

// The new rotation goes through the view's constraint, then to the view.
void ApplyRotation(CCustomViewTarget& view, const Quaternion& q)
{
    view.CheckConstraint(q);
    view.SetOrientation(q);
}
}  // namespace

Cxyz<double> QuaternionThirdAxis(const Quaternion& q)
{
    // This is the third row of the rotation matrix and holds for a unit quaternion. The identity
    // gives (0, 0, 1).
    return {2 * (q.x * q.z - q.y * q.w), 2 * (q.y * q.z + q.x * q.w),
            1 - 2 * (q.x * q.x + q.y * q.y)};
}

// Inverts QuaternionThirdAxis. Only ratios enter atan2, so d need not have unit length. For (1, 0,
// 0), alpha and beta are both -pi/2 and the result is (-0.5, -0.5, -0.5, 0.5), whose third axis is
// (1, 0, 0) again. A direction does not determine the roll about itself, so a roll the view had
// before is not kept.
Quaternion QuaternionFromViewDirection(const Cxyz<double>& d)
{
    double alpha = 0;
    double beta = 0;
    // A direction along z has no azimuth, so beta stays 0. Both +z and the zero vector end as the
    // identity, and -z as a half turn about x.
    if (d.x != 0 || d.y != 0) {
        double phi = std::atan2(-d.y, d.x);
        double theta = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), d.z);
        if (phi < 0)
            phi += kTwoPi;
        if (theta < 0)
            theta += kTwoPi;
        alpha = -theta;
        beta = phi - kPi / 2;
        if (alpha >= kTwoPi)
            alpha -= kTwoPi;
        if (beta >= kTwoPi)
            beta -= kTwoPi;
    } else if (d.z < 0) {
        alpha = kPi;
    }
    double sa, ca, sb, cb;
    HalfAngle(alpha, sa, ca);
    HalfAngle(beta, sb, cb);
    return {sa * cb, -sa * sb, ca * sb, ca * cb};
}

// ---- Page base

CCustomViewTarget* CCustomViewPage::View() const
{
    return m_sheet.TargetView();
}

void CCustomViewPage::OnInitDialog()
{
    initialised = true;
    if (!View())
        return;
    // Forcing marks every value as changed, so that the first load fills all the edits.
    UpdateFromView(true);
    LoadControls();
}

bool CCustomViewPage::SaveControls()
{
    controls.saving = true;
    controls.failed = false;
    controls.message.clear();
    return DoDataExchange(controls);
}

void CCustomViewPage::LoadControls()
{
    controls.saving = false;
    controls.failed = false;
    DoDataExchange(controls);
}

// ---- Eye

void CEyePage::UpdateFromView(bool force)
{
    CCustomViewTarget* view = View();
    if (!view)
        return;
    // The eye is read back as a unit direction, so a typed length is not kept: (0, 0, 5) comes
    // back as (0, 0, 1) if the view takes the rotation as given.
    const Cxyz<float> newEye = ToFloat(QuaternionThirdAxis(view->GetOrientation()));
    // The limit applies to the squared distance, so it means 1e-6 in length and absorbs rounding
    // on the way through the quaternion.
    eyeChanged = force || SquaredDistance(newEye, eye) > 1e-12;
    eye = newEye;
    const Cxyz<float>& t = view->GetTarget();
    targetChanged = force || t.x != target.x || t.y != target.y || t.z != target.z;
    target = t;
    scaleChanged = force || view->GetScale() != scale;
    scale = view->GetScale();
    // After a partial change the unmarked edits are not reloaded and may still hold text that has
    // not been applied, so the page stays modified.
    if (eyeChanged && targetChanged && scaleChanged)
        modified = false;
}

bool CEyePage::DoDataExchange(CDataExchange& exchange)
{
    if (exchange.saving || eyeChanged) {
        if (!ExchangeTriple(exchange, kCtrlEyeX, eye, ExchangePlainFloat))
            return false;
        // A zero vector has no direction to build a rotation from, so it is refused when saving.
        if (exchange.saving && !CheckGreaterThan(exchange, FloatLength(eye), 0))
            return false;
    }
    if ((exchange.saving || targetChanged) &&
        !ExchangeTriple(exchange, kCtrlTargetX, target, ExchangeDistanceFloat))
        return false;
    if (exchange.saving || scaleChanged) {
        float read = scale;
        if (!ExchangePlainFloat(exchange, kCtrlScale, read) ||
            (exchange.saving && !CheckGreaterThan(exchange, read, 0)))
            return false;
        scale = read;
    }
    return true;
}

void CEyePage::ApplyToView()
{
    CCustomViewTarget* view = View();
    if (!view)
        return;
    ApplyRotation(*view, QuaternionFromViewDirection(ToDouble(eye)));
    view->SetTarget(target);
    view->SetScale(scale);
    view->SetProjection();
    Redraw(*view);
}

// Serves the pages that do not override it. The active page saves its edits, applies them, and
// reloads what the view made of them; the closing save brings the fields in line with the edits.
// An inactive page just has its edits read and checked, and the view is not touched.
bool CCustomViewPage::OnApply(bool active)
{
    if (!View())
        return true;
    if (active) {
        if (!SaveControls())
            return false;
        modified = false;
        ApplyToView();
        UpdateFromView(false);
        LoadControls();
    }
    return SaveControls();
}

void CEyePage::OnReset()
{
    if (!View())
        return;
    scale = 1;
    // The zero eye takes the identity case of QuaternionFromViewDirection, so the forced update
    // below reads it back as (0, 0, 1).
    eye = {};
    target = {};
    ApplyToView();
    modified = false;
    UpdateFromView(true);
    LoadControls();
}

// ---- Clipping plane

void CClipPlanePage::UpdateFromView(bool force)
{
    CCustomViewTarget* view = View();
    if (!view)
        return;
    // The offset below is computed from the centre, so the centre has to exist first.
    if (!view->IsCentreKnown())
        view->ComputeViewCentre();
    const Cxyz<float> newNormal = ToFloat(QuaternionThirdAxis(view->GetClipRotation()));
    normalChanged = force || SquaredDistance(newNormal, normal) >= 1e-12;
    // An unchanged normal keeps its old digits, so repeated updates do not add rounding drift.
    if (normalChanged)
        normal = newNormal;
    const Cxyz<float>& c = view->GetCentre();
    // The dot product is the signed distance of the plane from the origin along the normal: normal
    // (1, 0, 0) and centre (5, 2, 0) give 5.
    const float newOffset = newNormal.x * c.x + newNormal.y * c.y + newNormal.z * c.z;
    // Compared as shown: a difference the edit cannot show is no change.
    const int decimals = EditDecimals.load();
    const double factor = CurrentUnitFactor();
    const double shownNew = RoundToDecimals(newOffset / factor, decimals);
    const double shownOld = RoundToDecimals(offset / factor, decimals);
    // With two decimals, 1.201 and 1.203 both show as 1.20 and count as equal, while 1.20 against
    // 1.23 exceeds the limit of 0.01.
    offsetChanged = force || std::fabs(shownNew - shownOld) > PowerOfTen(-decimals);
    if (offsetChanged)
        offset = newOffset;
    if (normalChanged && offsetChanged)
        modified = false;
}

bool CClipPlanePage::DoDataExchange(CDataExchange& exchange)
{
    if (exchange.saving || normalChanged) {
        if (!ExchangeTriple(exchange, kCtrlNormalX, normal, ExchangePlainFloat))
            return false;
        if (exchange.saving && !CheckGreaterThan(exchange, FloatLength(normal), 0))
            return false;
    }
    if (exchange.saving || offsetChanged)
        return ExchangeDistanceFloat(exchange, kCtrlOffset, offset);
    return true;
}

void CClipPlanePage::ApplyToView()
{
    CCustomViewTarget* view = View();
    if (!view)
        return;
    const Quaternion q = QuaternionFromViewDirection(ToDouble(normal));
    view->SetClipRotation(q);
    // The centre becomes the plane's point nearest the origin. With normal (1, 0, 0) and offset 5,
    // a centre of (5, 2, 0) moves to (5, 0, 0): the plane is the same, but the sideways part is
    // dropped.
    view->SetCentre(ToFloat(QuaternionThirdAxis(q) * static_cast<double>(offset)));
    Redraw(*view);
    UpdateFromView(false);
    LoadControls();
}

// The flag is ignored, so this page reaches the view even when another page is active. ApplyToView
// already refreshes the edits here, so only the final save follows.
bool CClipPlanePage::OnApply(bool)
{
    if (!View())
        return true;
    if (!SaveControls())
        return false;
    modified = false;
    ApplyToView();
    return SaveControls();
}

void CClipPlanePage::OnReset()
{
    CCustomViewTarget* view = View();
    if (!view)
        return;
    normal = {1, 0, 0};
    offset = 0;
    const SFrameModelBox box = view->GetFrameModelBox();
    // The reset plane cuts the box halfway along x, so 10 to 30 gives 20. An inverted range falls
    // back to xMin, and without a box the plane passes through the origin.
    if (box.hasBox)
        offset = box.xMax < box.xMin ? box.xMin : (box.xMin + box.xMax) / 2;
    ApplyToView();
    modified = false;
    UpdateFromView(true);
    LoadControls();
}

// ---- Tool axis

void CCutterOrientationPage::UpdateFromView(bool force)
{
    CCustomViewTarget* view = View();
    refreshed = false;
    if (!view)
        return;
    const Quaternion& q = view->GetOrientation();
    const bool differs =
        q.x != rotation.x || q.y != rotation.y || q.z != rotation.z || q.w != rotation.w;
    // Typed angles still waiting to be applied survive a rotation of the view; without them any
    // difference in the rotation triggers a refresh.
    if (!force && !(pendingInput == kPendingNone && differs))
        return;
    const std::int32_t mode = view->GetConstraintMode();
    abc = QuaternionToEulerAngles(q, mode);
    xyz = QuaternionToAnglesChoice(q, mode);
    rotation = q;
    modified = false;
    pendingInput = kPendingNone;
    refreshed = true;
}

bool CCutterOrientationPage::DoDataExchange(CDataExchange& exchange)
{
    bool ok = true;
    if (exchange.saving) {
        SAngleTriple read = entered;
        // Just the group named by pendingInput is read. With nothing pending first is 0, no edit
        // is read and entered stays as it is.
        const int first = pendingInput == kPendingABC   ? kCtrlABC
                          : pendingInput == kPendingXYZ ? kCtrlXYZ
                                                        : 0;
        if (first != 0) {
            ok = ExchangeReal(exchange, first, read.a, read.a) &&
                 ExchangeReal(exchange, first + 1, read.b, read.b) &&
                 ExchangeReal(exchange, first + 2, read.c, read.c);
            // Angles are kept in radians, so 90 typed becomes about 1.5708. A failure in any of
            // the three edits leaves entered unchanged.
            if (ok)
                entered = {read.a / kDegrees, read.b / kDegrees, read.c / kDegrees};
        }
    } else if (refreshed) {
        const double shown[6] = {abc.a, abc.b, abc.c, xyz.a, xyz.b, xyz.c};
        for (int i = 0; i < 6; ++i) {
            double degrees = shown[i] * kDegrees;
            ExchangeReal(exchange, (i < 3 ? kCtrlABC : kCtrlXYZ) + i % 3, degrees, degrees);
        }
    }
    // The mark serves one exchange, so loading again without a new update leaves the edits alone.
    refreshed = false;
    return ok;
}

void CCutterOrientationPage::ApplyToView()
{
    CCustomViewTarget* view = View();
    if (!view)
        return;
    Quaternion q = view->GetOrientation();
    // Each kind of angles goes back through the builder that inverts the
    // conversion it is shown with, so angles applied as shown keep the view.
    if (pendingInput == kPendingABC)
        q = QuaternionFromEulerAngles(entered);
    else if (pendingInput == kPendingXYZ)
        q = QuaternionFromLocalEulerAngles(entered);
    // OnApply calls UpdateFromView next, and that refreshes the angles only when nothing is
    // pending.
    pendingInput = kPendingNone;
    entered = {};
    modified = false;
    ApplyRotation(*view, q);
    view->SetProjection();
    Redraw(*view);
}

// Unlike the other two pages, this reset leaves the view alone: it drops the typed angles and
// shows the current rotation again.
void CCutterOrientationPage::OnReset()
{
    if (!View())
        return;
    pendingInput = kPendingNone;
    entered = {};
    modified = false;
    UpdateFromView(true);
    LoadControls();
}

// ---- Sheet

CCustomViewDlg::CCustomViewDlg()
    : CResizablePropertySheet(true, kMsgCustomViewCaption), eye(*this), clipPlane(*this),
      toolAxis(*this)
{
    const CString captions[] = {eye.Caption(), clipPlane.Caption(), toolAxis.Caption()};
    BuildPageTree(captions);
}

CString CCustomViewDlg::Caption() const
{
    return MessageText(kMsgCustomViewCaption);
}

void CCustomViewDlg::Open()
{
    // Clearing first means that opening without a view leaves no old state for OnCancel to
    // restore.
    m_opened.reset();
    if (m_view)
        m_opened =
            SViewState{m_view->GetOrientation(),   m_view->GetTarget(), m_view->GetScale(),
                       m_view->GetClipRotation(),  m_view->GetCentre(), m_view->IsCentreKnown(),
                       m_view->GetConstraintMode()};
    for (CCustomViewPage* page : Pages())
        page->OnInitDialog();
}

void CCustomViewDlg::SetActivePage(int index)
{
    if (index < 0 || index >= static_cast<int>(Pages().size()))
        return;
    m_active = index;
    CCustomViewPage* page = Pages()[static_cast<std::size_t>(index)];
    if (!page->initialised)
        page->OnInitDialog();
}

bool CCustomViewDlg::OnApply()
{
    const auto pages = Pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]->initialised)
            continue;
        // The first page that fails becomes the active one and the later pages are not run. What
        // earlier pages applied to the view stays applied.
        if (!pages[i]->OnApply(static_cast<int>(i) == m_active)) {
            m_active = static_cast<int>(i);
            return false;
        }
    }
    return true;
}

void CCustomViewDlg::OnCancel()
{
    // The state of the opening comes back whole; a reset would throw away
    // the view the user had before opening the sheet.
    if (!m_view || !m_opened)
        return;
    const SViewState& state = *m_opened;
    m_view->SetConstraintMode(state.constraintMode);
    // The saved rotation is set directly, not through ApplyRotation, so CheckConstraint does not
    // see it.
    m_view->SetOrientation(state.rotation);
    m_view->SetTarget(state.target);
    m_view->SetScale(state.scale);
    m_view->SetClipRotation(state.clipRotation);
    if (state.centreKnown)
        m_view->SetCentre(state.centre);
    m_view->SetProjection();
    Redraw(*m_view);
    // Reinitialising forces a full update from the restored view, which replaces whatever was
    // typed on these pages.
    for (CCustomViewPage* page : Pages())
        if (page->initialised)
            page->OnInitDialog();
}
