#pragma once
#include <array>
#include <cstdint>

#include "Core/EntityKey.h"
#include "Display/TessDisplayDrawBase.h"

class CEntityDatabase;

// The OpenGL drawing target with the colour scheme by colour-definition
// keys: element i takes the colour of m_colorKeys[i] (the last key for an
// element past the list, opaque grey without keys). With m_twoSided, areas
// draw front faces in element 0 and back faces in element 1. Draws into the
// GL context current on the calling thread, which must stay current for the
// object's life; made on the stack for one drawing pass.
// Placeholder: the markers, labels, spheres, disks, cones, section cones,
// solid discs and planar nets (and the colour factor) belong to the markers part of the back end
// and draw nothing yet.
class CTessDisplay : public CTessDisplayDrawBase
{
public:
    // pixelSize is one pixel in model millimetres, the chord tolerance of
    // arcs.
    explicit CTessDisplay(CEntityDatabase* database, const Quaternion& viewRotation = {0, 0, 0, 1},
                          float pixelSize = 1.0f);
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
    bool SelectElementColor(std::int32_t element) override;
    void SetDisplayStyle(std::int32_t style) override;
    void SetModelRotation(float a, float b, float c) override;
    bool IsBoxInView(const FloatBox& box) override;
    // One colour per element key.
    std::int32_t GetColorCount() const override
    {
        return static_cast<std::int32_t>(m_colorKeys.Size());
    }

    void DrawMarker(const Cxyz<float>&, float, std::int32_t) override {}
    void DrawOrientedMarker(const Cxyz<float>&, const Cxyz<float>&) override {}
    void DrawCircle(const Cxyz<float>&, const Cxyz<float>&, float, std::int32_t) override {}
    void DrawSectionCone(std::int32_t, const Cxyz<double>&, const Cxyz<double>&, double, double,
                         double, std::int32_t, std::int32_t, std::int32_t) override
    {
    }
    void DrawSolidDisc(const Cxyz<double>&, const Cxyz<double>&, double, std::int32_t) override {}
    void DrawSphere(const Cxyz<double>&, double, float, float, float, float) override {}
    void DrawDisk(const Cxyz<double>&, const Cxyz<double>&, double, float, float, float) override {}
    void DrawCone(const Cxyz<double>&, const Cxyz<double>&, double, double, float, float,
                  float) override
    {
    }
    void DrawLabel(const Cxyz<double>&, const std::string&, double, double, double, float, float,
                   float) override
    {
    }
    void DrawPoint(const Cxyz<float>& point, std::int32_t element) override;
    void SetLineStipple(bool on, std::int32_t factor, std::uint16_t pattern) override;
    void DrawArrowHead() override { DrawArrowHead(0.0f); }
    void EndPrimitive() override;
    void SetElementKeys(const EntityList& keys) override;
    void DrawPlanarGridPolyline(std::span<const std::pair<double, double>>, const CGrid&,
                                std::int32_t, std::int32_t) override
    {
    }

    // Appends one lifted vertex to the open line strip, opening one first.
    void LineTo(const Cxyz<float>& point, const Cxyz<float>& direction);
    void DrawArrowHead(float notch);
    void SetDirection(const Cxyz<float>& direction);
    Cxyz<float> LiftVector() const;

    CEntityDatabase* m_database = nullptr;
    EntityList m_colorKeys;
    CEntityKey m_backgroundColorKey = kNoEntity;
    bool m_twoSided = false;

private:
    void Emit(const Cxyz<float>& p);
    void DrawDirectionTick(const Cxyz<float>& direction);
    // Steps 1 to 3 of every strip segment: the lifted start and a new strip
    // unless continuing in the same colour.
    void StartSegment(const Cxyz<float>& start, bool continuing, std::int32_t element,
                      const Cxyz<float>& direction, bool tick);
    void EmitTriangle(const Cxyz<float>* normals[3], const Cxyz<float>& a, const Cxyz<float>& b,
                      const Cxyz<float>& c, std::uint32_t mode);
    std::array<float, 4> ElementColor(std::int32_t element) const;

    Cxyz<float> m_previousVertex{0, 0, 0};
    Cxyz<float> m_lastVertex{0, 0, 0};
    Cxyz<float> m_direction{0, 0, 1};
    Quaternion m_directionRotation{0, 0, 0, 1};
    Cxyz<float> m_modelRotation{0, 0, 0};
    std::array<float, 4> m_currentColor{-1, -1, -1, -1};
};
