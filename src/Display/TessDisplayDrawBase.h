#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Geometry/CurvedFacet.h"
#include "Geometry/FloatBox.h"

class CGrid;
class CGridVal;
class CRenderingState;

// OpenGL primitive and state numbers the drawing state keeps, so that
// callers need not include the GL headers.
inline constexpr std::uint32_t kNoPrimitive = 0x500;
inline constexpr std::uint32_t kGLPoints = 0x0000;
inline constexpr std::uint32_t kGLLineStrip = 0x0003;
inline constexpr std::uint32_t kGLTriangles = 0x0004;
inline constexpr std::uint32_t kGLTriangleStrip = 0x0005;
inline constexpr std::uint32_t kGLTriangleFan = 0x0006;
inline constexpr std::int32_t kGLFlat = 0x1D00;
inline constexpr std::int32_t kGLSmooth = 0x1D01;

// A visible range of the view across or up the screen: n is the screen
// direction in the model, m the same after the model rotation, and a box is
// in view when its extent along m meets [low, high]. Sign -1 is a slab never
// computed, which culls nothing.
struct ViewSlab
{
    Cxyz<float> n{0, 0, 0};
    Cxyz<float> m{0, 0, 0};
    float low = 99999.99f;
    float high = -8.88888e28f;
    std::int32_t sign = -1;  // 4 (m.x > 0) + 2 (m.y > 0) + (m.z > 0)
    Cxyz<float> angles{0, 0, 0};

    // Turns m to n under the inverse of the model rotation of the angles
    // (radians) when they changed.
    void SetRotation(const Cxyz<float>& rotation);
    // False when the box's extent along m misses the range.
    bool Overlaps(const FloatBox& box) const;
};

// The drawing target of the display evaluators: the primitives they draw
// with, in the model frame. Element kinds 1 and 2 name the colours of the
// entity's elements; lines are drawn as strips, which EndPrimitive closes.
// The fields are the drawing state that evaluators read and set directly.
// The OpenGL target (CTessDisplay) implements it; a target is used by one
// thread, the one whose GL context is current.
class CTessDisplayDrawBase
{
public:
    virtual ~CTessDisplayDrawBase() = default;

    // The colour of the element as four values in 0 to 1; a target without
    // colours writes nothing.
    virtual void GetElementColor(std::int32_t, float&, float&, float&, float&) {}
    // Dims later colour selections; a target without colours ignores it.
    virtual void SetColorFactor(double) {}

    // Begins a strip unless continuing one (or the element colour changed);
    // each end is lifted by m_liftDistance along its direction.
    virtual void DrawLine(const Cxyz<float>& start, const Cxyz<float>& end, bool continuing,
                          std::int32_t element, const Cxyz<float>& startDirection,
                          const Cxyz<float>& endDirection) = 0;
    void DrawLine(const Cxyz<float>& start, const Cxyz<float>& end, bool continuing,
                  std::int32_t element)
    {
        DrawLine(start, end, continuing, element, {0, 0, 1}, {0, 0, 1});
    }
    // An arc parallel to XY whose height runs linearly from start to end (at
    // most a half turn).
    virtual void DrawArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                         const Cxyz<float>& end, bool continuing, std::int32_t element,
                         const Cxyz<float>& startDirection, const Cxyz<float>& endDirection) = 0;
    // The segment of a walk (double points) into the open strip: DrawLine of
    // single-precision copies.
    void DrawLineSegment(const Cxyz<double>& start, const Cxyz<double>& end, bool continuing,
                         std::int32_t element, const Cxyz<double>& startDirection,
                         const Cxyz<double>& endDirection)
    {
        DrawLine(Single(start), Single(end), continuing, element, Single(startDirection),
                 Single(endDirection));
    }
    // A helical arc of a walk: DrawArc (the helical arc of the drawing
    // interface) of single-precision copies of the five points.
    void DrawHelicalArcSingle(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
                              const Cxyz<double>& end, bool continuing, std::int32_t element,
                              const Cxyz<double>& startDirection, const Cxyz<double>& endDirection)
    {
        DrawArc(clockwise, Single(start), Single(centre), Single(end), continuing, element,
                Single(startDirection), Single(endDirection));
    }
    // An arc about a horizontal axis, signed by the sense flag.
    virtual void DrawVerticalArc(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                                 const Cxyz<double>& end, bool continuing, std::int32_t element,
                                 const Cxyz<double>& startDirection,
                                 const Cxyz<double>& endDirection) = 0;
    // mode is a triangle primitive; an open strip or fan is continued.
    virtual void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                              std::uint32_t mode, std::int32_t element) = 0;
    virtual void DrawTriangleWithNormals(const Cxyz<float>& a, const Cxyz<float>& normalA,
                                         const Cxyz<float>& b, const Cxyz<float>& normalB,
                                         const Cxyz<float>& c, const Cxyz<float>& normalC,
                                         std::uint32_t mode, std::int32_t element) = 0;
    // Answers true when the colour changed (the open primitive is then
    // ended).
    virtual bool SelectElementColor(std::int32_t element) = 0;
    // Polygon mode and shade model of a display mode; every code is kept.
    virtual void SetDisplayStyle(std::int32_t style) = 0;
    // Angles in radians; the matching GL rotation is pushed.
    virtual void SetModelRotation(float a, float b, float c) = 0;
    // False only while picking, for a box outside the pick region.
    virtual bool IsBoxInView(const FloatBox& box) = 0;
    // The number of element colours the target has keys for; 0 when it
    // keeps none.
    virtual std::int32_t GetColorCount() const { return 0; }

    virtual void DrawMarker(const Cxyz<float>& point, float radius, std::int32_t element) = 0;
    // A marker turned along the direction, in element colour 1.
    virtual void DrawOrientedMarker(const Cxyz<float>& position, const Cxyz<float>& direction) = 0;
    // In the plane normal to the axis; nothing for a radius below 0.001.
    virtual void DrawCircle(const Cxyz<float>& centre, const Cxyz<float>& axis, float radius,
                            std::int32_t element) = 0;
    // The solid of a hole section: a cone from the base along the unit
    // direction, with the two radii at its ends, in slices around and stacks
    // along; kind 1 draws its lines, kind 2 fills it.
    virtual void DrawSectionCone(std::int32_t kind, const Cxyz<double>& base,
                                 const Cxyz<double>& direction, double length, double baseRadius,
                                 double endRadius, std::int32_t slices, std::int32_t stacks,
                                 std::int32_t element) = 0;
    // A filled disc normal to the axis in the element's colour; the colour
    // drawn before it is the colour after it.
    virtual void DrawSolidDisc(const Cxyz<double>& centre, const Cxyz<double>& normal,
                               double radius, std::int32_t element) = 0;
    // An annulus normal to the axis between the radii, and a torus section
    // about the axis from the tube's bottom (270 degrees) to the end angle
    // (degrees), by marker style: 0 nothing, 1 lines, 2 shaded in the
    // element's alpha, 3 shaded opaque. A target without solids draws
    // nothing.
    virtual void DrawElementDisk(std::int32_t, const Cxyz<double>&, const Cxyz<double>&, double,
                                 double, std::int32_t)
    {
    }
    virtual void DrawElementTorus(std::int32_t, const Cxyz<double>&, const Cxyz<double>&, double,
                                  double, double, std::int32_t)
    {
    }
    // A lit sphere in the element's colour, opaque; a lifted one sits at the
    // centre lifted along the direction, radius 1, in element colour 1. A
    // cylinder (or cone) from the base along the axis by marker style: 1 its
    // lines in the slices and max(stacks, 1) stacks, 2 and 3 filled. A
    // circle about the normal in the element's colour as four quarter arcs,
    // nothing for a radius below 0.001. A target without solids draws
    // nothing.
    virtual void DrawElementSphere(const Cxyz<double>&, float, std::int32_t) {}
    virtual void DrawLiftedSphere(const Cxyz<double>&, const Cxyz<double>&) {}
    virtual void DrawElementCylinder(std::int32_t, const Cxyz<double>&, const Cxyz<double>&, double,
                                     double, double, std::int32_t, std::int32_t, std::int32_t)
    {
    }
    virtual void DrawElementCircle3D(const Cxyz<double>&, const Cxyz<double>&, double, std::int32_t)
    {
    }
    virtual void DrawSphere(const Cxyz<double>& centre, double radius, float red, float green,
                            float blue, float alpha) = 0;
    virtual void DrawDisk(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius,
                          float red, float green, float blue) = 0;
    virtual void DrawCone(const Cxyz<double>& apex, const Cxyz<double>& axis, double endRadius,
                          double height, float red, float green, float blue) = 0;
    virtual void DrawLabel(const Cxyz<double>& anchor, const std::string& text, double textHeight,
                           double borderSpace, double borderWidth, float red, float green,
                           float blue) = 0;
    // One point in the element's colour into the open point list; a point
    // list is opened when none is (any other open primitive is ended first).
    virtual void DrawPoint(const Cxyz<float>& point, std::int32_t element) = 0;
    // Dashed lines from now on (on), by the GL stipple factor and 16-bit
    // pattern, or solid lines again; the open primitive is ended first.
    virtual void SetLineStipple(bool on, std::int32_t factor, std::uint16_t pattern) = 0;
    // An arrow head (no notch) at the end of the open line strip.
    virtual void DrawArrowHead() = 0;
    // Ends the open strip, with an arrow head when the strip asked for one.
    virtual void EndPrimitive() = 0;
    // A circular arc parallel to XY at the centre's height, counter-clockwise
    // from the start to the end angle (radians), as four arcs of equal angle
    // in one strip, which is then ended.
    virtual void DrawCircleArc(const Cxyz<float>& centre, float radius, double startAngle,
                               double endAngle);
    // The segment from -> to, then a filled head at `to`: one head size
    // long, 2 / 2.1 head sizes wide, in the screen plane.
    virtual void DrawArrow(const Cxyz<float>& from, const Cxyz<float>& to, float headSize);
    // The keys whose colours the elements drawn from now on take.
    virtual void SetElementKeys(const EntityList& keys) = 0;
    // One grid of a planar net through (x, y) pairs: each position names a
    // pair, arc codes draw arcs and hidden positions break the strip; the
    // segment ending at position k is picked as gridIndex + k * gridCount.
    virtual void DrawPlanarGridPolyline(std::span<const std::pair<double, double>> pairs,
                                        const CGrid& grid, std::int32_t gridCount,
                                        std::int32_t gridIndex) = 0;
    // A position of a planar net off the path: the segment ending there is
    // not drawn.
    static bool IsHiddenGridPosition(const CGridVal& code);
    // A curved facet (corners P0, P1, P2, then the control points of
    // P0-P1, P1-P2, P2-P0) as the triangle of its corners.
    void DrawCurvedFacet(const Cxyz<double> (&p)[6])
    {
        const auto at = [&p](double a, double b) {
            const Cxyz<double> q = CurvedFacetPoint(a, b, p[0], p[1], p[2], p[3], p[4], p[5]);
            return Cxyz<float>{static_cast<float>(q.x), static_cast<float>(q.y),
                               static_cast<float>(q.z)};
        };
        DrawTriangle(at(0, 0), at(1, 0), at(0, 1), kGLTriangles, 0);
    }

    Quaternion m_viewRotation{0, 0, 0, 1};
    std::int32_t m_shadeModel = kNoPrimitive;  // not set yet
    float m_liftDistance = 0;
    std::uint32_t m_currentPrimitive = kNoPrimitive;
    std::int32_t m_arrowMode = 0;  // 0 none, 1 at a strip's end, 2 after every segment
    float m_tickLength = 0;
    float m_pixelSize = 1;  // model millimetres
    // The view's zoom, screen millimetres a model millimetre: a size divided
    // by it keeps its size on screen.
    float m_scale = 1;
    // Model point p is drawn at m_viewRotation * (p + m_viewOffset).
    Cxyz<float> m_viewOffset{0, 0, 0};
    // The picture drawn into; null for a target made without one.
    CRenderingState* m_view = nullptr;
    ViewSlab m_viewSlabX;
    ViewSlab m_viewSlabY;
    std::int32_t m_displayStyle = 0;
    // A value of the element drawn now (a toolpath segment's feed factor),
    // that a colour scheme may show.
    double m_elementValue = 0;

protected:
    // The view of a picture: the fields above, the pixel size
    // 1 / (scale x the state's larger pixels per millimetre) and the slabs
    // of the state's width and height.
    void InitView(const Quaternion& viewRotation, const Cxyz<float>& viewOffset, float scale,
                  CRenderingState* view);

    static Cxyz<float> Single(const Cxyz<double>& p)
    {
        return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    }
};
