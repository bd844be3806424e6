#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "Geometry/CurvedFacet.h"

class CGrid;

// The drawing target of the display evaluators: the primitives they draw
// with, in the model frame. Element kinds 1 and 2 name the colours of the
// entity's elements; lines are drawn as strips, which EndPrimitive closes.
// The OpenGL target implements it; a target is used by one thread.
class CTessDisplayDrawBase
{
public:
    virtual ~CTessDisplayDrawBase() = default;

    // Begins a strip unless continuing one.
    virtual void DrawLine(const Cxyz<float>& start, const Cxyz<float>& end, bool continuing,
                          std::int32_t element) = 0;
    virtual void DrawMarker(const Cxyz<float>& point, float radius, std::int32_t element) = 0;
    // A marker turned along the direction, in element colour 1.
    virtual void DrawOrientedMarker(const Cxyz<float>& position, const Cxyz<float>& direction) = 0;
    // In the plane normal to the axis; nothing for a radius below 0.001.
    virtual void DrawCircle(const Cxyz<float>& centre, const Cxyz<float>& axis, float radius,
                            std::int32_t element) = 0;
    virtual void DrawSphere(const Cxyz<double>& centre, double radius, float red, float green,
                            float blue, float alpha) = 0;
    virtual void DrawDisk(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius,
                          float red, float green, float blue) = 0;
    virtual void DrawCone(const Cxyz<double>& apex, const Cxyz<double>& axis, double endRadius,
                          double height, float red, float green, float blue) = 0;
    virtual void DrawLabel(const Cxyz<double>& anchor, const std::string& text, double textHeight,
                           double borderSpace, double borderWidth, float red, float green,
                           float blue) = 0;
    virtual void DrawArrowHead() = 0;
    // Ends the open strip, with an arrow head when the strip asked for one.
    virtual void EndPrimitive() = 0;
    // The keys whose colours the elements drawn from now on take.
    virtual void SetElementKeys(const EntityList& keys) = 0;
    // One grid of a planar net through (x, y) pairs: each position names a
    // pair, arc codes draw arcs and hidden positions break the strip; the
    // segment ending at position k is picked as gridIndex + k * gridCount.
    virtual void DrawPlanarGridPolyline(std::span<const std::pair<double, double>> pairs,
                                        const CGrid& grid, std::int32_t gridCount,
                                        std::int32_t gridIndex) = 0;
    // One filled triangle, corners in order.
    virtual void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) = 0;

    // A curved facet (corners P0, P1, P2, then the control points of
    // P0-P1, P1-P2, P2-P0) as the triangle of its corners.
    void DrawCurvedFacet(const Cxyz<double> (&p)[6])
    {
        const auto at = [&p](double a, double b) {
            const Cxyz<double> q = CurvedFacetPoint(a, b, p[0], p[1], p[2], p[3], p[4], p[5]);
            return Cxyz<float>{static_cast<float>(q.x), static_cast<float>(q.y),
                               static_cast<float>(q.z)};
        };
        DrawTriangle(at(0, 0), at(1, 0), at(0, 1));
    }
};
