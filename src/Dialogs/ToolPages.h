#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Core/DataExchange.h"
#include "Core/ValueList.h"
#include "Dialogs/PlanPages.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Platform/CString.h"

class CMachiningBaseDlg;
class CCutterImageCtrl;

// The plan's tool as the dialog shows it. A value whose expression cannot be
// evaluated yet (an input still missing) leaves the definition empty, type 0,
// as an incomplete read does.
CCutterDefinition ReadShownCutter(EvaPlan& evaluator);
CHolderDefinition ReadShownHolder(EvaPlan& evaluator);
CToolDefinition ReadShownTool(EvaPlan& evaluator);
// A value the pages show: cached, else evaluated and cached; false, the value
// untouched, when it cannot be had.
bool ReadShownReal(EvaPlan& evaluator, std::int32_t id, double& value);
bool ReadShownInt(EvaPlan& evaluator, std::int32_t id, std::int32_t& value);
bool ReadShownBool(EvaPlan& evaluator, std::int32_t id, bool& value);
bool ReadShownString(EvaPlan& evaluator, std::int32_t id, CString& value);
bool ReadShownRealList(EvaPlan& evaluator, std::int32_t id, RealList& value);
bool ReadShownStringList(EvaPlan& evaluator, std::int32_t id, StringList& value);
bool ReadShownIntList(EvaPlan& evaluator, std::int32_t id, IntList& value);

// Where the cutter picture is drawn. The library has no window system, so it
// installs none: a host that shows the picture gives its own.
class ICutterPictureRenderer
{
public:
    virtual ~ICutterPictureRenderer() = default;
    virtual void Render(const CCutterImageCtrl& picture) = 0;
};

// The picture's extents: radii outward from the axis (the largest doubled to
// a diameter once the view is set up) and heights from the tip. Millimetres.
struct SCutterExtents
{
    double leastRadius = 99999.99;
    double largestRadius = -8.88888e28;
    double leastHeight = 99999.99;
    double largestHeight = -8.88888e28;
};

// The tool page's picture of the plan's cutter as a solid of revolution and,
// when the plan enables the shaft profile, of the tool its shaft profile
// requires with the body length that needs. What is computed here is the
// view: extents, rotation, zoom, pan and the required outline; drawing is
// left to the renderer. Over the page's evaluator (not owned); its outlines
// live on the private heap of the building thread, which uses it.
class CCutterImageCtrl
{
public:
    explicit CCutterImageCtrl(EvaPlan& evaluator);

    // The drawing area in pixels and the rendering state's pixels per unit.
    void SetDrawingArea(int width, int height, double pixelsPerUnit);
    void SetupView();
    // Reads the shaft profile's tool from the plan's source collection; a
    // source that is no boundary collection raises the read reference's
    // error.
    void ComputeRequiredOutline();
    // Sets the view up and hands the picture to the renderer, if any.
    void Prepare();
    void Render();
    // Each pans by one step and answers the divisor of the step.
    double StepLeft();
    double StepRight();
    double StepUp();
    double StepDown();
    void SetRenderer(ICutterPictureRenderer* renderer) { m_renderer = renderer; }

    const CToolDefinition& Tool() const { return m_tool; }
    const SCutterExtents& Extents() const { return m_extents; }
    const CutterOutline& Outline() const { return m_outline; }
    std::uint64_t CuttingSegmentCount() const { return m_cuttingSegments; }
    const CutterOutline& RequiredOutline() const { return m_requiredOutline; }
    bool IsRequiredLengthKnown() const { return m_requiredKnown; }
    double RequiredBodyLength() const { return m_requiredBodyLength; }
    // (x, y, z, w).
    const std::array<double, 4>& Rotation() const { return m_rotation; }
    const std::array<double, 3>& BaseTranslation() const { return m_base; }
    const std::array<double, 2>& Pan() const { return m_pan; }
    double Zoom() const { return m_zoom; }
    double FittedZoom() const { return m_fittedZoom; }

private:
    double StepDivisor() const;
    double WidthExtent() const;
    double HeightExtent() const;

    EvaPlan& m_evaluator;
    CToolDefinition m_tool;
    SCutterExtents m_extents;
    std::uint64_t m_cuttingSegments = 0;
    CutterOutline m_outline;
    double m_requiredCornerRadius = 0;
    double m_requiredFluteLength = 0;
    double m_requiredToolBodyLength = 0;
    CCutter m_requiredCutter;
    std::uint64_t m_requiredCuttingSegments = 0;
    CutterOutline m_requiredOutline;
    bool m_requiredKnown = false;
    double m_requiredBodyLength = 0;
    std::array<double, 4> m_rotation = {0, 0, 0, 1};
    std::array<double, 3> m_base = {0, 0, 0};
    std::array<double, 2> m_pan = {0, 0};  // horizontal, vertical
    double m_zoom = 1;
    double m_fittedZoom = 1;
    int m_width = 0;
    int m_height = 0;
    double m_pixelsPerUnit = 0;
    ICutterPictureRenderer* m_renderer = nullptr;
};

// What the tool and cutter pages share: the body length and shank diameter
// they derive from the plan and show in edits of their own, each taking part
// in a data exchange only while marked, and the edits a page that is not
// selectable makes read-only. Typing into either edit marks it, so that the
// next saving exchange hands the value to the dialog.
class CToolBodyPage : public CPlanBasePage
{
public:
    CToolBodyPage(EvaPlan& evaluator, std::uint32_t templateId, std::int32_t toolKind,
                  bool selectable);

    // What the user types into the page's own edits.
    void EditBodyLength(const CString& text);
    void EditShankDiameter(const CString& text);
    // The page's own controls' exchange: on saving a marked value below the
    // flute length (string 70) or not above 0 (string 68) fails, and a
    // changed one goes to the dialog; loading shows the values.
    CDataExchange ExchangeBodyValues(bool saving);
    bool OnApply(CPlanBaseDlg& dialog) override;
    // The last failed own exchange's message; empty after one that passed.
    const CString& ExchangeMessage() const { return m_exchangeMessage; }

    void MarkEdits();
    bool IsBodyLengthMarked() const { return m_bodyLengthMarked; }
    bool IsShankDiameterMarked() const { return m_shankDiameterMarked; }
    double BodyLength() const { return m_bodyLength; }
    double ShankDiameter() const { return m_shankDiameter; }
    // What a control of the page's own shows.
    CString OwnText(std::int32_t controlId) const;
    bool IsReadOnly(std::int32_t controlId) const { return m_readOnly.count(controlId) != 0; }
    bool IsSelectable() const { return m_selectable; }
    std::int32_t GetToolKind() const { return m_toolKind; }
    bool IsInitialised() const { return m_initialised; }

protected:
    CMachiningBaseDlg* MachiningDialog() const;
    // The dialog the page is being prepared for, before the base knows it.
    void AttachDialog(CPlanBaseDlg& dialog);
    // Reads the plan's body values; false, nothing read, for a cutter
    // without a tool type.
    bool ReadBodyValues();
    // Makes the name edit and the template's four geometry edits read-only
    // when the page is not selectable.
    void LockEdits(std::int32_t nameId);
    virtual void LoadOwnTexts();

    std::map<std::int32_t, CString> m_texts;  // the page's own controls
    bool m_initialised = false;

private:
    CMachiningBaseDlg* m_owner = nullptr;
    std::int32_t m_toolKind;
    bool m_selectable;
    double m_shankDiameter = 0;
    double m_bodyLength = 0;
    bool m_bodyLengthMarked = true;
    bool m_shankDiameterMarked = true;
    std::set<std::int32_t> m_readOnly;
    CString m_exchangeMessage;
};

// The first page of every machining dialog, "Tool": the tool's name,
// geometry, body and holder, its picture, and the recent tools to take one
// from.
class CToolPage : public CToolBodyPage
{
public:
    CToolPage(EvaPlan& evaluator, std::int32_t toolKind, bool selectable);

    // The window's initialisation.
    void PrepareValues(CPlanBaseDlg& dialog) override;
    void UpdateControls(bool force) override;
    void RefreshControls() override;
    void ResetToDefaults() override;

    void UpdateBodyValues();
    void LockToolEdits() { LockEdits(7144); }
    // Choosing an entry of the recent list applies its tool at once.
    void SelectRecentTool(int index);
    void ApplyRecentTool();

    const std::vector<std::pair<CString, std::int64_t>>& RecentTools() const { return m_recent; }
    int RecentSelection() const { return m_recentSelection; }
    bool IsRecentListEnabled() const { return m_recentEnabled; }
    bool IsRequiredLengthShown() const { return m_requiredShown; }
    CCutterImageCtrl& Picture() { return m_picture; }

private:
    void LoadOwnTexts() override;

    CCutterImageCtrl m_picture;
    std::vector<std::pair<CString, std::int64_t>> m_recent;
    int m_recentSelection = -1;
    bool m_recentEnabled = false;
    bool m_requiredShown = false;
};

// The cutter page, "Tool::Cutter" (or the hole tool's own caption): the
// cutter's name, geometry and body, edited in its design picture too.
class CCutterPage : public CToolBodyPage
{
public:
    CCutterPage(EvaPlan& evaluator, std::int32_t toolKind, bool selectable);

    void PrepareValues(CPlanBaseDlg& dialog) override;
    void UpdateControls(bool force) override;
    void RefreshControls() override;
    void ResetToDefaults() override;

    void UpdateBodyValues() { ReadBodyValues(); }
    void LockCutterEdits() { LockEdits(7146); }
    void RefreshPicture();
    // The body profile changed in the design picture.
    void OnBodyDefinitionEdited(const RealList& body);

    // The tool the design picture shows.
    const CToolDefinition& PictureTool() const { return m_pictureTool; }

private:
    CToolDefinition m_pictureTool;
};

// The holder page, "Tool::Holder": the holder's name, profile and clearance,
// the profile edited in its design picture too.
class CHolderPage : public CPlanBasePage
{
public:
    explicit CHolderPage(EvaPlan& evaluator);

    void PrepareValues(CPlanBaseDlg& dialog) override;
    void UpdateControls(bool force) override;
    void RefreshPicture();
    // The holder profile changed in the design picture; with the bottom flag
    // the holder becomes the empty list.
    void OnHolderDefinitionEdited(const RealList& profile, bool bottom);

    const CToolDefinition& PictureTool() const { return m_pictureTool; }
    // The picture's bottom-thickness state, which the check box shows.
    bool IsBottomThicknessChecked() const { return m_bottomThickness; }
    bool IsInitialised() const { return m_initialised; }

private:
    CToolDefinition m_pictureTool;
    bool m_bottomThickness = false;
    bool m_initialised = false;
};

// The technology page, "Tool::Cutter::Advanced": feeds, speeds, steps,
// thicknesses and coolant, with the cutting feed rate and cutting speed it
// computes from them. The two computed values only show: they are never
// checked on saving, so that a spindle speed of 0 does not hold the user on
// the page.
class CToolTechnologyPage : public CPlanBasePage
{
public:
    CToolTechnologyPage(EvaPlan& evaluator, std::int32_t toolKind);

    void PrepareValues(CPlanBaseDlg& dialog) override;
    void UpdateControls(bool force) override;
    void UpdateFeedrate();
    void UpdateCuttingSpeed();
    void SetTitle(const CString& title) { SetOwnTitle(title); }

    double CuttingFeedrate() const { return m_feedrate; }
    double CuttingSpeed() const { return m_speed; }
    // The computed values as the page shows them, in the current unit.
    CString FeedrateText() const;
    CString CuttingSpeedText() const;
    bool IsToolTypeHidden() const { return true; }

private:
    double m_feedrate = 0;
    double m_speed = 0;
};
