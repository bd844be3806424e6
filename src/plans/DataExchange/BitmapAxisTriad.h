#pragma once
#include <array>
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Display/GlyphOutlines.h"

class CRenderingState;

// The look of the axis triad, as the axes options page stores it under
// "Options\Axes"; the defaults stand for values absent from both hives.
struct SAxisTriadSettings
{
    std::int32_t origin = 0;  // 0 the model origin, 1 the picture centre
    std::int32_t depth = 2;   // 0 hidden by geometry, 1 over it, 2 hidden parts dashed
    bool fixedLength = false;
    float length = 20.0f;
    bool lettering = true;
    bool graticule = false;
    float graticuleDistance = 5.0f;

    // The seven values through the graphics application's settings.
    static SAxisTriadSettings Read();
};

// Where the triad is drawn: one call a GL step, so that a test can write the
// steps down. The GL target draws into the context current on the calling
// thread.
class IAxisTriadTarget
{
public:
    virtual ~IAxisTriadTarget() = default;

    virtual void Line(const Cxyz<float>& a, const Cxyz<float>& b) = 0;
    virtual void Triangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) = 0;
    // The letter's list at the position, scaled, facing the viewer of q and
    // centred by its black box.
    virtual void Letter(const Cxyz<float>& position, std::int32_t listId, float size,
                        const Quaternion& q, const SGlyphMetrics& metrics) = 0;
    // Saves the depth attributes, and with lines the line attributes, until
    // PopAttributes.
    virtual void PushAttributes(bool lines) = 0;
    virtual void PopAttributes() = 0;
    // A GL depth function: GL_ALWAYS, GL_GEQUAL.
    virtual void DepthFunction(std::uint32_t function) = 0;
    virtual void DepthWrites(bool on) = 0;
    // Switches stippled lines on with the factor and pattern.
    virtual void LineStipple(std::int32_t factor, std::uint16_t pattern) = 0;
    virtual bool HasLetterList(std::int32_t listId) = 0;
    // Makes the three lists of the letters; fills their metrics.
    virtual void BuildLetterLists(const std::array<char, 3>& letters,
                                  const std::array<std::int32_t, 3>& listIds,
                                  std::array<SGlyphMetrics, 3>& metrics) = 0;
};

// The GL steps into the rendering state's context; the letter lists are
// the label font's, recorded in the state so that they go with it.
class CGLAxisTriadTarget final : public IAxisTriadTarget
{
public:
    explicit CGLAxisTriadTarget(CRenderingState& state) : m_state(state) {}

    void Line(const Cxyz<float>& a, const Cxyz<float>& b) override;
    void Triangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) override;
    void Letter(const Cxyz<float>& position, std::int32_t listId, float size, const Quaternion& q,
                const SGlyphMetrics& metrics) override;
    void PushAttributes(bool lines) override;
    void PopAttributes() override;
    void DepthFunction(std::uint32_t function) override;
    void DepthWrites(bool on) override;
    void LineStipple(std::int32_t factor, std::uint16_t pattern) override;
    bool HasLetterList(std::int32_t listId) override;
    void BuildLetterLists(const std::array<char, 3>& letters,
                          const std::array<std::int32_t, 3>& listIds,
                          std::array<SGlyphMetrics, 3>& metrics) override;

private:
    CRenderingState& m_state;
};

// What one drawing of the triad knows of the picture: its size in pixels,
// the device's pixels per millimetre, the view scale, the view rotation q and
// the view translation (a model point P is seen at R (P + offset)).
struct SAxisTriadView
{
    std::int32_t width = 0, height = 0;
    float pixelsPerMmX = 1, pixelsPerMmY = 1;
    float scale = 1;
    Quaternion q{0, 0, 0, 1};
    Cxyz<float> offset{0, 0, 0};
};

// Three arrows along the model axes with their letters and ticks. The
// caller has set the colour and blending and switched lighting off.
class CAxisTriad
{
public:
    static constexpr std::array<std::int32_t, 3> kLetterLists{1, 2, 3};
    static constexpr std::int32_t kMaxTicks = 1001;
    static constexpr std::int32_t kStippleFactor = 4;
    static constexpr std::uint16_t kStipplePattern = 0xAAAA;

    CAxisTriad(const SAxisTriadSettings& settings, IAxisTriadTarget& target)
        : m_settings(settings), m_target(target)
    {
    }

    void Draw(const SAxisTriadView& view, const std::array<char, 3>& letters);

    float AxisLength(const SAxisTriadView& view) const;
    Cxyz<float> CentredOrigin(const SAxisTriadView& view) const;
    const std::array<SGlyphMetrics, 3>& LetterMetrics() const { return m_metrics; }

private:
    void DrawAxis(const Cxyz<float>& origin, const Cxyz<float>& direction, float length, float size,
                  std::size_t letter, const Quaternion& q, const Cxyz<float>& view);
    void DrawArrow(const Cxyz<float>& origin, const Cxyz<float>& tip, float size,
                   const Cxyz<float>& view);

    SAxisTriadSettings m_settings;
    IAxisTriadTarget& m_target;
    std::array<SGlyphMetrics, 3> m_metrics{};
};

// The vector over its length; a zero vector stays zero.
Cxyz<float> NormaliseFloatVector(const Cxyz<float>& v);
// The matrix that the GL model view multiplies for q (the transpose of
// QuaternionMatrix): its rows are the view's x, y and z in model coordinates.
SRotationMatrix ViewMatrixOf(const Quaternion& q);
// Its row 2: the viewing direction in model coordinates.
Cxyz<float> ViewDirectionOf(const Quaternion& q);
