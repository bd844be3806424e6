#pragma once
#include <array>
#include <cstdint>

#include "Core/EntityKey.h"
#include "Tessellation/ColorDefinition.h"
#include "Display/GLPrimitives.h"
#include "Display/GlyphOutlines.h"
#include "Display/TessDisplayDrawBase.h"

class CEntityDatabase;

// The OpenGL drawing target with the colour scheme by colour-definition
// keys: element i takes the colour of m_colorKeys[i] (the last key for an
// element past the list; no colour change without keys or for a key that is
// no colour definition), dimmed by the colour factor. With m_twoSided, areas
// draw front faces in element 0 and back faces in element 1. Draws into the
// GL context current on the calling thread, which must stay current for the
// object's life; made on the stack for one drawing pass.
class CTessDisplay : public CTessDisplayDrawBase
{
public:
    // pixelSize is one pixel in model millimetres, the chord tolerance of
    // arcs. Without a picture, picks are culled by the boxes' projected
    // corners and labels keep their glyph lists in no state.
    explicit CTessDisplay(CEntityDatabase* database, const Quaternion& viewRotation = {0, 0, 0, 1},
                          float pixelSize = 1.0f);
    // The view of a picture (see InitView); backgroundColorKey may be null.
    CTessDisplay(const Quaternion& viewRotation, const Cxyz<float>& viewOffset, float scale,
                 CEntityDatabase* database, CRenderingState* view,
                 const CEntityKey* backgroundColorKey);
    ~CTessDisplay() override;
    CTessDisplay(const CTessDisplay&) = delete;
    CTessDisplay& operator=(const CTessDisplay&) = delete;

    void DrawLine(const Cxyz<float>& start, const Cxyz<float>& end, bool continuing,
                  std::int32_t element, const Cxyz<float>& startDirection,
                  const Cxyz<float>& endDirection) override;
    using CTessDisplayDrawBase::DrawLine;
    void DrawArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                 const Cxyz<float>& end, bool continuing, std::int32_t element,
                 const Cxyz<float>& startDirection, const Cxyz<float>& endDirection) override;
    void DrawVerticalArc(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                         const Cxyz<double>& end, bool continuing, std::int32_t element,
                         const Cxyz<double>& startDirection,
                         const Cxyz<double>& endDirection) override;
    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      std::uint32_t mode, std::int32_t element) override;
    void DrawTriangleWithNormals(const Cxyz<float>& a, const Cxyz<float>& normalA,
                                 const Cxyz<float>& b, const Cxyz<float>& normalB,
                                 const Cxyz<float>& c, const Cxyz<float>& normalC,
                                 std::uint32_t mode, std::int32_t element) override;
    // Always the element's colour, also when it is the one last applied.
    void GetElementColor(std::int32_t element, float& red, float& green, float& blue,
                         float& alpha) override;
    bool SelectElementColor(std::int32_t element) override { return SelectSchemeColor(element); }
    // Later selections show red, green and blue at max(factor, 0) x 0.3 + 0.7.
    void SetColorFactor(double factor) override { m_colorFactor = factor; }
    void SetDisplayStyle(std::int32_t style) override;
    void SetModelRotation(float a, float b, float c) override;
    bool IsBoxInView(const FloatBox& box) override;
    // One colour per element key.
    std::int32_t GetColorCount() const override
    {
        return static_cast<std::int32_t>(m_colorKeys.Size());
    }

    // The markers: style 0 draws nothing, 1 a wire frame unlit, 2 shaded in
    // the element's alpha, 3 shaded opaque; each keeps the GL state and
    // colour it found.
    // A lit sphere in the element's colour, opaque.
    void DrawElementSphere(const Cxyz<double>& centre, float radius, std::int32_t element) override;
    void DrawMarker(const Cxyz<float>& point, float radius, std::int32_t element) override;
    // DrawElementSphere of radius 1 in element 1 at the point lifted along
    // the direction.
    void DrawLiftedSphere(const Cxyz<double>& centre, const Cxyz<double>& direction) override;
    void DrawOrientedMarker(const Cxyz<float>& position, const Cxyz<float>& direction) override;
    // Four quarter arcs within a pixel in one strip; the caller ends any open
    // primitive first. Nothing for a zero or non-finite normal.
    void DrawElementCircle3D(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius,
                             std::int32_t element) override;
    void DrawCircle(const Cxyz<float>& centre, const Cxyz<float>& axis, float radius,
                    std::int32_t element) override;
    // Style 1 in slices and max(stacks, 1) stacks; 2 and 3 filled in 50 and 1.
    void DrawElementCylinder(std::int32_t style, const Cxyz<double>& base, const Cxyz<double>& axis,
                             double height, double baseRadius, double topRadius,
                             std::int32_t slices, std::int32_t stacks,
                             std::int32_t element) override;
    void DrawSectionCone(std::int32_t style, const Cxyz<double>& base, const Cxyz<double>& axis,
                         double height, double baseRadius, double topRadius, std::int32_t slices,
                         std::int32_t stacks, std::int32_t element) override
    {
        DrawElementCylinder(style, base, axis, height, baseRadius, topRadius, slices, stacks,
                            element);
    }
    // An annulus of style 2 from radius 0.
    void DrawSolidDisc(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius,
                       std::int32_t element) override;
    void DrawElementDisk(std::int32_t style, const Cxyz<double>& centre, const Cxyz<double>& normal,
                         double innerRadius, double outerRadius, std::int32_t element) override;
    // A torus section about the axis from the tube's bottom to the end angle
    // (degrees); style 1 in lines, leaving the polygon modes as they were.
    void DrawElementTorus(std::int32_t style, const Cxyz<double>& centre, const Cxyz<double>& axis,
                          double tubeRadius, double ringRadius, double endAngle,
                          std::int32_t element) override;
    // A loop of 50 points, unlit in element 0's colour.
    void DrawCircleMarker(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius);
    void DrawSphere(const Cxyz<double>& centre, double radius, float red, float green, float blue,
                    float alpha) override;
    void DrawDisk(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius, float red,
                  float green, float blue) override;
    // Translucent (alpha 0.2).
    void DrawCone(const Cxyz<double>& apex, const Cxyz<double>& axis, double endRadius,
                  double height, float red, float green, float blue) override;
    // UTF-8 text facing the viewer, textHeight model millimetres on screen at
    // scale 1, on two translucent plates; code points above 255 are left
    // out. The glyph lists 1000 to 1255 are built on the first label, in the
    // picture's context, and deleted with it.
    void DrawLabel(const Cxyz<double>& anchor, const std::string& text, double textHeight,
                   double borderSpace, double borderWidth, float red, float green,
                   float blue) override;
    // The inner and outer plate margins of a label in text heights; 1 each
    // for a label of height 0, which is scaled to nothing.
    struct SLabelMargins
    {
        double inner, outer;
    };
    static SLabelMargins LabelMargins(double textHeight, double borderSpace, double borderWidth);
    // The triangle in element 0 with the negated normals, or its facet
    // normal; showNormals draws them 2.5 long, unlit.
    virtual void DrawShadedTriangle(const Cxyz<float>& a, const Cxyz<float>& b,
                                    const Cxyz<float>& c, const Cxyz<float>& normalA,
                                    const Cxyz<float>& normalB, const Cxyz<float>& normalC,
                                    bool useNormals, bool showNormals);
    void DrawPoint(const Cxyz<float>& point, std::int32_t element) override;
    void SetLineStipple(bool on, std::int32_t factor, std::uint16_t pattern) override;
    void DrawArrowHead() override { DrawArrowHead(0.0f); }
    void EndPrimitive() override;
    void SetElementKeys(const EntityList& keys) override;
    // The colour keys, replaced; the colour last applied stays known.
    void SetColorKeys(const EntityList& keys) { SetElementKeys(keys); }
    void SetColorKey(CEntityKey key)
    {
        m_colorKeys.Clear();
        m_colorKeys.Add(key);
    }
    // The strip breaks at a hidden position or a code past the pairs; an
    // arc centre without both ends on the strip draws nothing.
    void DrawPlanarGridPolyline(std::span<const std::pair<double, double>> pairs, const CGrid& grid,
                                std::int32_t gridCount, std::int32_t gridIndex) override;

    // Appends one lifted vertex to the open line strip, opening one first.
    void LineTo(const Cxyz<float>& point, const Cxyz<float>& direction);
    void DrawArrowHead(float notch);
    void SetDirection(const Cxyz<float>& direction);
    Cxyz<float> LiftVector() const;

    CEntityDatabase* m_database = nullptr;
    EntityList m_colorKeys;
    CEntityKey m_backgroundColorKey = kNoEntity;
    bool m_twoSided = false;
    CEntityKey m_currentColorKey = kNoEntity;  // the colour last applied
    double m_colorFactor = 1.0;
    double m_appliedColorFactor = 1.0;  // in force when m_currentColorKey was applied
    bool m_fontListsBuilt = false;
    std::array<SGlyphMetrics, kGlyphCount> m_glyphMetrics{};

    // The first glyph list of the labels.
    static constexpr std::uint32_t kGlyphListBase = 1000;

protected:
    // The colour scheme's selection, which the drawing calls reach without
    // passing a caller's override of SelectElementColor.
    virtual bool SelectSchemeColor(std::int32_t element);
    // The key that element i takes (the last for any beyond), or none.
    CEntityKey ElementKey(std::int32_t element) const;
    // The colour definition's material, or none for a key that is no colour
    // definition.
    bool ReadMaterial(CEntityKey key, CColorDefinition::SMaterial& material) const;
    void BuildFontLists();

private:
    void Emit(const Cxyz<float>& p);
    void DrawDirectionTick(const Cxyz<float>& direction);
    // Steps 1 to 3 of every strip segment: the lifted start and a new strip
    // unless continuing in the same colour.
    void StartSegment(const Cxyz<float>& start, bool continuing, std::int32_t element,
                      const Cxyz<float>& direction, bool tick);
    void EmitTriangle(const Cxyz<float>* normals[3], const Cxyz<float>& a, const Cxyz<float>& b,
                      const Cxyz<float>& c, std::uint32_t mode);
    // The element's colour with the marker style's alpha; false for style 0.
    bool MarkerColor(std::int32_t style, std::int32_t element, std::array<float, 4>& color);
    // The chords of an arc over a half turn: quarter turns, each halved to
    // the pixel size.
    int QuarteredChordCount(double sweep, float radius) const;
    // The inner points of equal chords from a (at the start angle) over the
    // sweep, then the end; heights and directions interpolated.
    void EmitArcPoints(const Cxyz<float>& a, const Cxyz<float>& centre, const Cxyz<float>& end,
                       double startAngle, double sweep, float radius, int chords,
                       const Cxyz<float>& startDirection, const Cxyz<float>& endDirection);

    Cxyz<float> m_previousVertex{0, 0, 0};
    Cxyz<float> m_lastVertex{0, 0, 0};
    Cxyz<float> m_direction{0, 0, 1};
    Quaternion m_directionRotation{0, 0, 0, 1};
    Cxyz<float> m_modelRotation{0, 0, 0};
    SQuadric m_sphereQuadric;
    SQuadric m_shapeQuadric;
};
