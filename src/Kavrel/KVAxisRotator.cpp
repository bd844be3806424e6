#include "Kavrel/KVAxisRotator.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kQuarterTurn = std::numbers::pi / 2;
// How far along the generator the frame of a point on the axis is taken.
constexpr double kFrameStep = 0.01;  // mm
}  // namespace

Cxyz<double> NormalizeVector(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}

void KVAxisRotator::SetAxis(const Cxyz<double>& origin, const Cxyz<double>& direction)
{
    m_origin = origin;
    m_axis = NormalizeVector(direction);
}

void KVAxisRotator::SetAngle(double x)
{
    const double angle = x * kQuarterTurn;
    if (angle == m_angle)
        return;
    m_angle = angle;
    m_cos = std::cos(angle);
    m_sin = std::sin(angle);
}

Cxyz<double> KVAxisRotator::Foot(const Cxyz<double>& point) const
{
    return m_origin + m_axis * Dot(m_axis, point - m_origin);
}

Cxyz<double> KVAxisRotator::RotateOffset(double x, const Cxyz<double>& base,
                                         const Cxyz<double>& offset)
{
    SetAngle(x);
    // P = base + rho (n cos t + m sin t), m = k x n: the offset's axial part
    // is not kept.
    const double rho = Length(offset);
    const Cxyz<double> n = NormalizeVector(offset);
    const Cxyz<double> m = Cross(m_axis, n);
    return base + (n * m_cos + m * m_sin) * rho;
}

Cxyz<double> KVAxisRotator::RotatePoint(double x, const Cxyz<double>& point)
{
    const Cxyz<double> foot = Foot(point);
    return RotateOffset(x, foot, point - foot);
}

KVAxisRotator::SRotated KVAxisRotator::RotateOffsetWithDerivatives(double x,
                                                                   const Cxyz<double>& base,
                                                                   const Cxyz<double>& offset,
                                                                   bool atFarEnd,
                                                                   const Cxyz<double>& generator)
{
    SRotated result;
    result.position = RotateOffset(x, base, offset);
    double rho = Length(offset);
    Cxyz<double> n = NormalizeVector(offset);
    Cxyz<double> m = Cross(m_axis, n);
    result.derivative = (m * m_cos - n * m_sin) * (kQuarterTurn * rho);
    if (result.derivative == Cxyz<double>{}) {
        // On the axis: the frame of a point a little along the generator.
        const double step = atFarEnd ? -kFrameStep : kFrameStep;
        const Cxyz<double> q = result.position + NormalizeVector(generator) * step;
        const Cxyz<double> radial = q - Foot(q);
        rho = Length(radial);
        n = NormalizeVector(radial);
        m = Cross(m_axis, n);
        result.derivative = (m * m_cos - n * m_sin) * (kQuarterTurn * rho);
    }
    // g' = (g.k) k + (g.n)(n cos t + m sin t) + (g.m)(m cos t - n sin t)
    result.generator = m_axis * Dot(generator, m_axis) +
                       (n * m_cos + m * m_sin) * Dot(generator, n) +
                       (m * m_cos - n * m_sin) * Dot(generator, m);
    return result;
}

KVAxisRotator::SRotated KVAxisRotator::RotatePointWithDerivatives(double x,
                                                                  const Cxyz<double>& point,
                                                                  bool atFarEnd,
                                                                  const Cxyz<double>& generator)
{
    const Cxyz<double> foot = Foot(point);
    return RotateOffsetWithDerivatives(x, foot, point - foot, atFarEnd, generator);
}
