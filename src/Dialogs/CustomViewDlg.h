#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "Core/Cxyz.h"
#include "Core/DataExchange.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Dialogs/ResizablePropertySheet.h"
#include "Dialogs/ViewConstraints.h"

// What the custom view pages edit of a graphics view beside its orientation
// and constraint: the point it looks at, its scale and its clipping plane.
class CCustomViewTarget : public CConstrainedView
{
public:
    const Cxyz<float>& GetTarget() const { return m_target; }
    virtual void SetTarget(const Cxyz<float>& target) { m_target = target; }
    float GetScale() const { return m_scale; }
    virtual void SetScale(float scale) { m_scale = scale; }
    const Quaternion& GetClipRotation() const { return m_clipRotation; }
    void SetClipRotation(const Quaternion& q) { m_clipRotation = q; }
    // The plane passes through the centre.
    void SetCentre(const Cxyz<float>& centre)
    {
        m_centre = centre;
        m_centreKnown = true;
    }
    // The active rendering state's orthographic projection from the scale
    // and the depth range.
    virtual void SetProjection() = 0;

protected:
    Cxyz<float> m_target{};
    float m_scale = 1.0f;
    Quaternion m_clipRotation{0, 0, 0, 1};
};

// The third axis of a rotation: where the view looks from.
Cxyz<double> QuaternionThirdAxis(const Quaternion& q);
// The rotation whose third axis is the direction: Qx(alpha) Qz(beta) from the
// direction's spherical angles; the identity for a zero direction.
Quaternion QuaternionFromViewDirection(const Cxyz<double>& direction);

class CCustomViewDlg;

// A page of the custom view sheet. Its edits are the control texts it holds:
// the binding types into them, loading writes the groups that changed.
class CCustomViewPage
{
public:
    virtual ~CCustomViewPage() = default;
    CCustomViewPage(const CCustomViewPage&) = delete;
    CCustomViewPage& operator=(const CCustomViewPage&) = delete;

    virtual CString Caption() const = 0;
    virtual void UpdateFromView(bool force) = 0;
    virtual bool DoDataExchange(CDataExchange& exchange) = 0;
    // Answers false, with the message in controls, when the input is refused;
    // nothing is applied then. An active page applies its edits to the view
    // and shows what the view made of them.
    virtual bool OnApply(bool active);
    virtual void OnReset() = 0;
    virtual void ApplyToView() = 0;
    void OnInitDialog();

    // The texts of the page's edits; the message of the last refused input.
    CDataExchange controls;
    bool modified = false;
    bool initialised = false;

protected:
    explicit CCustomViewPage(CCustomViewDlg& sheet) : m_sheet(sheet) {}
    CCustomViewTarget* View() const;
    // Reads the edits; false when refused.
    bool SaveControls();
    void LoadControls();

private:
    CCustomViewDlg& m_sheet;
};

class CEyePage final : public CCustomViewPage
{
public:
    static constexpr int kCtrlEyeX = 631;
    static constexpr int kCtrlTargetX = 634;
    static constexpr int kCtrlScale = 809;

    explicit CEyePage(CCustomViewDlg& sheet) : CCustomViewPage(sheet) {}
    CString Caption() const override { return "Eye"; }
    void UpdateFromView(bool force) override;
    bool DoDataExchange(CDataExchange& exchange) override;
    void OnReset() override;
    void ApplyToView() override;

    bool eyeChanged = false;
    Cxyz<float> eye{};
    bool targetChanged = false;
    Cxyz<float> target{};
    bool scaleChanged = false;
    float scale = 0;
};

class CClipPlanePage final : public CCustomViewPage
{
public:
    static constexpr int kCtrlNormalX = 631;
    static constexpr int kCtrlOffset = 637;

    explicit CClipPlanePage(CCustomViewDlg& sheet) : CCustomViewPage(sheet) {}
    CString Caption() const override { return "Clipping Plane"; }
    void UpdateFromView(bool force) override;
    bool DoDataExchange(CDataExchange& exchange) override;
    bool OnApply(bool active) override;
    void OnReset() override;
    void ApplyToView() override;

    bool normalChanged = false;
    Cxyz<float> normal{};
    bool offsetChanged = false;
    float offset = 0;
};

class CCutterOrientationPage final : public CCustomViewPage
{
public:
    static constexpr int kCtrlABC = 885;
    static constexpr int kCtrlXYZ = 888;
    static constexpr int kPendingNone = 0;
    static constexpr int kPendingABC = 1;
    static constexpr int kPendingXYZ = 8;

    explicit CCutterOrientationPage(CCustomViewDlg& sheet) : CCustomViewPage(sheet) {}
    CString Caption() const override { return "Tool Axis"; }
    void UpdateFromView(bool force) override;
    bool DoDataExchange(CDataExchange& exchange) override;
    void OnReset() override;
    void ApplyToView() override;

    Quaternion rotation{0, 0, 0, 1};
    bool refreshed = false;
    int pendingInput = kPendingNone;
    SAngleTriple abc{};  // radians
    SAngleTriple xyz{};  // radians
    SAngleTriple entered{};
};

// The custom view sheet of one graphics view: eye, clipping plane and tool
// axis pages. Without a target view every page does nothing.
class CCustomViewDlg final : public CResizablePropertySheet
{
public:
    CCustomViewDlg();
    CCustomViewDlg(const CCustomViewDlg&) = delete;
    CCustomViewDlg& operator=(const CCustomViewDlg&) = delete;

    CString Caption() const;
    void SetTargetView(CCustomViewTarget* view) { m_view = view; }
    CCustomViewTarget* TargetView() const { return m_view; }

    // Opening: keeps the view's state for a cancel and initialises the pages.
    void Open();
    // Apply (or OK): every initialised page, the active one first told so.
    // False, staying open, when a page refuses its input.
    bool OnApply();
    // Cancel: the view goes back to the state it was opened with, and the
    // opened pages read it again.
    void OnCancel();
    void SetActivePage(int index);
    int ActivePage() const { return m_active; }

    CEyePage eye;
    CClipPlanePage clipPlane;
    CCutterOrientationPage toolAxis;
    std::array<CCustomViewPage*, 3> Pages() { return {&eye, &clipPlane, &toolAxis}; }

private:
    struct SViewState
    {
        Quaternion rotation;
        Cxyz<float> target;
        float scale;
        Quaternion clipRotation;
        Cxyz<float> centre;
        bool centreKnown;
        std::int32_t constraintMode;
    };

    CCustomViewTarget* m_view = nullptr;
    std::optional<SViewState> m_opened;
    int m_active = 0;
};
