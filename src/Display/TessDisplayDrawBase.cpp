#include "Display/TessDisplayDrawBase.h"

#include <cmath>

namespace {
constexpr int kCircleArcPieces = 4;
// Half the head's width over its length: the head is 2 / 2.1 lengths wide.
constexpr double kArrowHalfWidth = 0.47619049781574513;

Cxyz<float> UnitOrSame(const Cxyz<float>& v)
{
    const float length = Length(v);
    return length > 0 ? v * (1.0f / length) : v;
}
}  // namespace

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
    const Cxyz<float> towardsViewer{static_cast<float>(2 * (q.x * q.z - q.y * q.w)),
                                    static_cast<float>(2 * (q.y * q.z + q.x * q.w)),
                                    static_cast<float>(1 - 2 * (q.x * q.x + q.y * q.y))};
    const Cxyz<float> side = UnitOrSame(Cross(to - from, towardsViewer));
    const Cxyz<float> back = UnitOrSame(Cross(towardsViewer, side)) * headSize;
    const Cxyz<float> half = side * static_cast<float>(headSize * kArrowHalfWidth);
    DrawTriangle(to, to - back - half, to - back + half, kGLTriangles, 0);
    EndPrimitive();
}
