/*
 * Implements the parts of the drawing target that need no OpenGL calls: culling against the
 * visible range, setting up a view, and circles and arrows built from the virtual primitives.
 * InitView stores the view and derives the pixel size and two slabs, one across the screen and one
 * up it. SetRotation then turns a slab's direction when the model rotation changes, and Overlaps
 * tests boxes against the result. The circle and arrow methods end the primitive they open, so
 * nothing stays open after them.
 */
#include "Display/TessDisplayDrawBase.h"

#include <algorithm>
#include <cmath>

#include "Core/RotationAngles.h"
#include "Display/RenderingState.h"
#include "Geometry/GridVal.h"

namespace {
constexpr int kCircleArcPieces = 4;
// Half the head's width over its length: the head is 2 / 2.1 lengths wide.
constexpr double kArrowHalfWidth = 0.47619049781574513;

// A zero vector comes back unchanged, which avoids dividing by zero.
Cxyz<float> UnitOrSame(const Cxyz<float>& v)
{
    const float length = Length(v);
    return length > 0 ? v * (1.0f / length) : v;
}
}  // namespace

void ViewSlab::SetRotation(const Cxyz<float>& rotation)
{
    if (rotation == angles && sign != -1)
        return;
    angles = rotation;
    if (rotation.x == 0 && rotation.y == 0 && rotation.z == 0) {
        m = n;
    } else {
        // The model rotation draws p at R p, so n . (R p) = (R^T n) . p.
        const Quaternion q = QuaternionFromEulerAngles({rotation.x, rotation.y, rotation.z});
        const Cxyz<double> turned = QuaternionRotateBack(q, {n.x, n.y, n.z});
        m = {static_cast<float>(turned.x), static_cast<float>(turned.y),
             static_cast<float>(turned.z)};
    }
    // Must follow each change of m, because Overlaps passes both to the projection. For example, m
    // = (0.6, -0.8, 0) gives 4; a zero component counts as not positive.
    sign = 4 * (m.x > 0) + 2 * (m.y > 0) + (m.z > 0);
}

bool ViewSlab::Overlaps(const FloatBox& box) const
{
    if (sign == -1)
        return true;
    std::pair<float, float> extent;
    box.ProjectOnDirection(extent, m, sign);
    // A box that only touches an end of the range counts as in view.
    return extent.second >= low && extent.first <= high;
}

void CTessDisplayDrawBase::InitView(const Quaternion& viewRotation, const Cxyz<float>& viewOffset,
                                    float scale, CRenderingState* view)
{
    m_viewRotation = viewRotation;
    m_viewOffset = viewOffset;
    m_scale = scale;
    m_view = view;
    // The negated test also stops a NaN scale. The pixel size and slabs then keep their previous
    // values.
    if (!view || !(scale > 0))
        return;
    const float px = view->m_pixelsPerMm.x;
    const float py = view->m_pixelsPerMm.y;
    // The denser axis gives the smaller pixel: at scale 2 with 4 and 3 pixels per millimetre, 1 /
    // (2 * 4) = 0.125.
    const float perMm = std::max(px, py);
    if (perMm > 0)
        m_pixelSize = 1.0f / (scale * perMm);
    const Quaternion& q = viewRotation;
    const Cxyz<float> row0{static_cast<float>(1 - 2 * (q.y * q.y + q.z * q.z)),
                           static_cast<float>(2 * (q.x * q.y - q.z * q.w)),
                           static_cast<float>(2 * (q.x * q.z + q.y * q.w))};
    const Cxyz<float> row1{static_cast<float>(2 * (q.x * q.y + q.z * q.w)),
                           static_cast<float>(1 - 2 * (q.x * q.x + q.z * q.z)),
                           static_cast<float>(2 * (q.y * q.z - q.x * q.w))};
    // Visible points satisfy |row . (p + viewOffset)| <= half, solved here for row . p. With 800
    // pixels, 4 per millimetre and scale 2, half is 50; a row . viewOffset of 10 gives the range
    // -60 to 40.
    const auto slab = [&](ViewSlab& s, const Cxyz<float>& row, float pixels, float perAxis) {
        if (!(perAxis > 0))
            return;
        s.n = row;
        s.m = row;
        const float d = -Dot(row, viewOffset);
        const float half = pixels / perAxis / scale * 0.5f;
        s.low = d - half;
        s.high = d + half;
        s.angles = {0, 0, 0};
        s.sign = 4 * (row.x > 0) + 2 * (row.y > 0) + (row.z > 0);
    };
    slab(m_viewSlabX, row0, static_cast<float>(view->m_size.width), px);
    slab(m_viewSlabY, row1, static_cast<float>(view->m_size.height), py);
}

void CTessDisplayDrawBase::DrawCircleArc(const Cxyz<float>& centre, float radius, double startAngle,
                                         double endAngle)
{
    // An arc of the drawing interface bulges the right way only up to a half
    // turn, so the circle is drawn in quarters.
    const double step = (endAngle - startAngle) / kCircleArcPieces;
    const auto at = [&](double angle) {
        return Cxyz<float>{static_cast<float>(centre.x + radius * std::cos(angle)),
                           static_cast<float>(centre.y + radius * std::sin(angle)), centre.z};
    };
    for (int i = 0; i < kCircleArcPieces; ++i) {
        const double from = i == 0 ? startAngle : startAngle + i * step;
        // The last quarter takes endAngle itself, so rounding in step cannot shift the end.
        const double to = i == kCircleArcPieces - 1 ? endAngle : startAngle + (i + 1) * step;
        DrawArc(false, at(from), centre, at(to), i > 0, 0, {0, 0, 1}, {0, 0, 1});
    }
    EndPrimitive();
}

void CTessDisplayDrawBase::DrawArrow(const Cxyz<float>& from, const Cxyz<float>& to, float headSize)
{
    DrawLine(from, to, false, 0, {0, 0, 1}, {0, 0, 1});
    EndPrimitive();
    const Quaternion& q = m_viewRotation;
    // Third row of the view rotation's matrix: the screen normal in model coordinates.
    const Cxyz<float> towardsViewer{static_cast<float>(2 * (q.x * q.z - q.y * q.w)),
                                    static_cast<float>(2 * (q.y * q.z + q.x * q.w)),
                                    static_cast<float>(1 - 2 * (q.x * q.x + q.y * q.y))};
    const Cxyz<float> side = UnitOrSame(Cross(to - from, towardsViewer));
    // Points along the arrow as projected on the screen. If side is zero, this is too, and the
    // head collapses to the point `to`.
    const Cxyz<float> back = UnitOrSame(Cross(towardsViewer, side)) * headSize;
    const Cxyz<float> half = side * static_cast<float>(headSize * kArrowHalfWidth);
    DrawTriangle(to, to - back - half, to - back + half, kGLTriangles, 0);
    EndPrimitive();
}

bool CTessDisplayDrawBase::IsHiddenGridPosition(const CGridVal& code)
{
    // The shift binds before the mask, so this compares bits 28 to 31: 0x40000000 is hidden.
    return (code.code >> 28 & 0xF) == 4;
}
