#pragma once
#include <array>
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/FloatBox.h"

// The small GL drawings that the drawing interface, the tool pictures and
// the hole-shape images share. Each draws into the context current on the
// calling thread. The quadrics are drawn here rather than by a GLU library,
// whose calls need not reach the off-screen context.

// GLU's draw-style numbers, which callers hand on.
inline constexpr std::int32_t kGLULine = 100011;
inline constexpr std::int32_t kGLUFill = 100012;

// How a quadric is drawn: its outline (kGLULine) or its faces (kGLUFill),
// with outward normals.
struct SQuadric
{
    std::int32_t drawStyle = kGLUFill;
};

// glMultMatrixf of the rotation of q.
void MultGLMatrix(const Quaternion& q);
// Turns +Z onto the direction (a zero direction is divided by 1).
void ApplyOrientation(const Cxyz<double>& direction);

// A sphere of 10 slices and 10 stacks; nothing without a quadric.
void DrawSphereAt(const Cxyz<float>& centre, float radius, const SQuadric* quadric);
void DrawConeAt(const SQuadric& quadric, const Cxyz<float>& apex, const Cxyz<double>& axis,
                double baseRadius, double height);
void DrawCylinderAt(const SQuadric& quadric, const Cxyz<float>& base, const Cxyz<double>& axis,
                    double baseRadius, double topRadius, double height, std::int32_t slices,
                    std::int32_t stacks);
// An annulus of 50 slices and 1 loop facing along the normal.
void DrawDiskAt(const SQuadric& quadric, const Cxyz<double>& centre, const Cxyz<double>& normal,
                double innerRadius, double outerRadius);
// A loop of 50 points about the normal.
void DrawCircleAt(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius);
// 50 ring steps of a torus about the axis, each a strip across the tube
// from 270 degrees to the end angle (degrees) in tubeSteps steps.
void DrawTorusSection(const Cxyz<double>& centre, const Cxyz<double>& axis, double tubeRadius,
                      double ringRadius, double endAngle, std::int32_t tubeSteps);
void DrawBoxEdges(const FloatBox& box);
// glVertex3f of the chord points of the arc within the tolerance (mm),
// without the first when skipFirst; opens no primitive.
void EmitArcChords(const Cxyz<double>& start, const Cxyz<double>& end, const Cxyz<double>& centre,
                   const Cxyz<double>& axis, double radius, double tolerance, bool skipFirst);

void PopGLMatrix();
void PopGLAttribIf(bool pop);
void RestorePolygonMode(std::int32_t front, std::int32_t back);
struct SCullFaceState
{
    bool enabled;
    std::int32_t face;
};
void ApplyCullFace(const SCullFaceState& saved);

// The material of a marker, for the life of the object: every attribute is
// pushed, then the colour is set unlit or as a lit material; Restore (or
// the destructor, once) pops them and brings back the colour before it.
class MarkerMaterial
{
public:
    MarkerMaterial(float red, float green, float blue, float alpha, bool unlit);
    ~MarkerMaterial();
    MarkerMaterial(const MarkerMaterial&) = delete;
    MarkerMaterial& operator=(const MarkerMaterial&) = delete;
    void Restore();

private:
    bool m_unlit;
    bool m_restored = false;
    std::array<float, 4> m_savedColor{};
    std::array<float, 4> m_diffuse{};
};
