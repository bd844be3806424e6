#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Display/RenderingState.h"
#include "Geometry/ProfilesShape.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/ToolDefinitions.h"

// The tool pictures of the cutter and holder pages as a model without a
// window: the side view of the tool with the holder over it, rendered into
// an off-screen bitmap, and beside each point of the edited profile a height
// and a diameter label with row buttons, laid out in pixels with the hit
// rectangles a click would be tested against.

// The view of an off-screen tool picture: its size in pixels, its density,
// the zoom and the orthographic view down the rotation, model point p drawn
// at rotation * (p + offset).
struct SToolPictureView
{
    std::int32_t width, height;
    float pixelsPerMmX, pixelsPerMmY;
    float scale;
    Quaternion rotation;
    Cxyz<float> offset;
};

// The reason every tool picture gives when it cannot be drawn.
inline constexpr const char* kNoToolPictureContext =
    "The tool picture cannot be drawn: no off-screen OpenGL context could be made.";

// Makes the state's off-screen context for the view, lit as the tool
// pictures are, cleared to white, filled, the depth test always passing and
// back faces culled (culled tells whether they were before); false when no
// context can be made. EndToolPicture restores the culling and finishes the
// drawing.
bool BeginToolPicture(CRenderingState& state, const SToolPictureView& view, bool& culled);
void EndToolPicture(bool culled);

struct SPictureRect
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const SPictureRect&, const SPictureRect&) = default;
};

struct SPictureHit
{
    std::int64_t row = 0;
    SPictureRect rect;
};

// One profile row's labels and buttons, window y measured from the top.
struct SPictureLabelRow
{
    // 0 alone, 1 the lower point of a level step (moved down half a box), 2
    // its upper point (moved up).
    std::int32_t kind = 0;
    bool leaderLine = false;
    SPictureRect heightBox, diameterBox;
    std::string heightText, diameterText;
    bool hasDelete = false;  // "X"
    SPictureRect deleteBox;
    std::string rowButtonText;  // "+", "^" or empty for none
    SPictureRect rowButton;
    bool hasTopButton = false;  // "*"
    SPictureRect topButton;
};

// Width and height in pixels of a text in the label font.
class IPictureTextMeasure
{
public:
    virtual ~IPictureTextMeasure() = default;
    virtual void Measure(const std::string& utf8, std::int32_t& width, std::int32_t& height) = 0;
    // Draws the text in the colour (0x00BBGGRR) with its box's top left at
    // (left, top), window y from the top; a measure without glyphs draws
    // nothing.
    virtual void Paint(CMemoryBitmap&, const std::string&, std::int32_t, std::int32_t,
                       std::uint32_t)
    {
    }
};

// FreeType measure of the label font ("LabelFontFile"); a font that cannot
// be read measures 0.6 of the pixel height per character.
class CLabelFontMeasure : public IPictureTextMeasure
{
public:
    explicit CLabelFontMeasure(std::int32_t pixelHeight = 13);
    ~CLabelFontMeasure() override;
    void Measure(const std::string& utf8, std::int32_t& width, std::int32_t& height) override;
    void Paint(CMemoryBitmap& bitmap, const std::string& utf8, std::int32_t left, std::int32_t top,
               std::uint32_t colour) override;

private:
    struct SFont;
    std::unique_ptr<SFont> m_font;
    std::int32_t m_pixelHeight;
};

// The in-place edit of a label: what a key pressed in it does, and its
// width grown to its text.
class CDynamicEditModel
{
public:
    enum class EKeyAction
    {
        Ordinary,          // the ordinary pre-translation
        DispatchAndFit,    // Delete: handled at once, then the width fitted
        DispatchConsumed,  // Enter, Escape or any key with Ctrl: never reaches the dialog
        TabOut,            // Tab: handled, then the focus goes to the parent
    };
    static constexpr std::int32_t kKeyTab = 0x09;
    static constexpr std::int32_t kKeyEnter = 0x0D;
    static constexpr std::int32_t kKeyEscape = 0x1B;
    static constexpr std::int32_t kKeyDelete = 0x2E;

    EKeyAction KeyDown(std::int32_t virtualKey, bool control);
    // The new width for a text of the measured width; the old one for an
    // empty text or one that would fall below the minimum width.
    std::int32_t FitWidthToText(bool textEmpty, std::int32_t textWidth,
                                std::int32_t currentWidth) const;

    bool tabbedOut = false;
    std::int32_t minimumWidth = 0;
};

class CDesignPictureBase
{
public:
    CDesignPictureBase(const CToolDefinition& tool, bool holderPicture, bool drawCutter,
                       bool labels);
    virtual ~CDesignPictureBase();
    CDesignPictureBase(const CDesignPictureBase&) = delete;
    CDesignPictureBase& operator=(const CDesignPictureBase&) = delete;

    // The client area and the screen density the picture is drawn for.
    void SetPictureSize(std::int32_t width, std::int32_t height, float pixelsPerMmX = 96 / 25.4f,
                        float pixelsPerMmY = 96 / 25.4f);
    // Where the off-screen library comes from (tests give one that fails).
    void SetOffscreenSource(CRenderingState::OffscreenSource source) { m_source = source; }
    void SetTextMeasure(std::shared_ptr<IPictureTextMeasure> measure);

    // The first load of the definition, then the fit and the profile written
    // back and handed to the page.
    void Setup();
    // Fits the view to the picture; answers the label column.
    double FitView();
    // Setup and Draw; false, with the reason in error, when the off-screen
    // context cannot be made: no picture is then shown.
    bool Refresh(std::string& error);
    virtual bool Draw(std::string& error) = 0;
    void PanLeft();
    void PanRight();
    void PanUp();
    void PanDown();

    // Draws the picture; with collect, the label layout fills the hit lists.
    bool Render(bool collect, std::string& error);
    // The label layout of the current profile without any pixels: what
    // Render draws and, with collect, the hit lists.
    void LayoutLabels(bool collect);

    virtual void ApplyProfile() = 0;
    virtual bool LoadDefinition(const CToolDefinition& tool) = 0;
    virtual void WriteProfile() = 0;
    virtual double PictureWidth() const;
    virtual double PictureHeight() const;
    virtual bool LoadProfile(bool reset) = 0;
    virtual double ProfileBase() const = 0;

    // Model point (0, y, z) in window pixels, x from the left and y from the
    // top, as the last fit places it.
    void ProjectToWindow(double y, double z, double& x, double& windowY) const;

    const CMemoryBitmap* Picture() const { return m_state.get(); }
    const std::vector<SPictureLabelRow>& LabelRows() const { return m_rows; }
    const CProfilesShape& Shape() const { return m_shape; }
    CProfilesShape& Shape() { return m_shape; }
    const RealList& ProfileOutput() const { return m_profileOutput; }
    const CutterOutline& OutlineSegments() const { return m_segments; }
    const Cxyz<double>& ToolPosition() const { return m_toolPosition; }
    double ExtentX() const { return m_extents[1] - m_extents[0]; }
    double ExtentY() const { return m_extents[3] - m_extents[2]; }
    float Scale() const { return m_scale; }
    double BaseLine() const { return m_baseLine; }
    double PixelsPerUnitHeight() const { return m_pixelsPerUnitHeight; }
    // "ToolDesignRelativeHeights", read when the picture is made; not
    // consulted by the picture itself.
    bool RelativeHeights() const { return m_relativeHeights; }
    CDynamicEditModel& InPlaceEdit() { return m_edit; }

    std::vector<SPictureHit> heightLabelHits, diameterLabelHits, rowButtonHits, deleteButtonHits;
    SPictureHit topRow;

protected:
    void ClearHits();

    bool m_holderPicture;
    bool m_drawCutter;
    bool m_emphasis;
    bool m_labels;
    bool m_loaded = false;
    RealList m_profileInput;
    RealList m_profileOutput;
    CToolDefinition m_tool;
    std::uint64_t m_outlineSplit = 0;
    CutterOutline m_segments;
    CProfilesShape m_shape;
    // Empty until the first fit, so that nothing is drawn before it.
    double m_extents[4] = {99999.9921875, -8.888880207560043e28, 99999.9921875,
                           -8.888880207560043e28};
    Cxyz<double> m_toolPosition{};
    double m_labelColumn = 0;

private:
    bool m_relativeHeights = true;
    CDynamicEditModel m_edit;
    double HalfWidth() const;
    double HalfHeight() const;
    void PaintLabels();
    void PaintCentred(const std::string& text, const SPictureRect& box, std::uint32_t colour);

    std::unique_ptr<CRenderingState> m_state;
    CRenderingState::OffscreenSource m_source = nullptr;
    std::shared_ptr<IPictureTextMeasure> m_measure;
    std::int32_t m_width = 1, m_height = 1;
    float m_pixelsPerMmX = 96 / 25.4f, m_pixelsPerMmY = 96 / 25.4f;
    Quaternion m_rotation{0, 0, 0, 1};
    Cxyz<float> m_centre{};
    float m_scale = 1, m_scaleCopy = 1;
    float m_panX = 0, m_panY = 0;
    std::vector<SPictureLabelRow> m_rows;
    double m_pixelsPerUnitHeight = 1;
    double m_baseLine = 0;
};

// The cutter page's picture: edits the cutter body profile.
class CCutterDesignPicture : public CDesignPictureBase
{
public:
    using ProfileSink = std::function<void(const RealList& bodyDefinition)>;
    CCutterDesignPicture(const CToolDefinition& tool, bool labels, ProfileSink sink = {});

    bool Draw(std::string& error) override;
    void ApplyProfile() override;
    bool LoadDefinition(const CToolDefinition& tool) override;
    void WriteProfile() override;
    bool LoadProfile(bool reset) override;
    double ProfileBase() const override;

private:
    ProfileSink m_sink;
};

// The holder page's picture: edits the holder profile over the cutter.
class CHolderDesignPicture : public CDesignPictureBase
{
public:
    using ProfileSink = std::function<void(const RealList& holderDefinition, bool atTop)>;
    explicit CHolderDesignPicture(const CToolDefinition& tool, ProfileSink sink = {});

    bool Draw(std::string& error) override;
    void ApplyProfile() override;
    bool LoadDefinition(const CToolDefinition& tool) override;
    void WriteProfile() override;
    bool LoadProfile(bool reset) override;
    double ProfileBase() const override;
    bool HadOrigin() const { return m_hadOrigin; }

private:
    ProfileSink m_sink;
    bool m_hadOrigin = false;
};
