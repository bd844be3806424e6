#include "Core/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "Core/MathConstants.h"

namespace {
// Below this squared length the sum of two vectors counts as zero: they are
// opposite and the half-way direction is undefined.
constexpr double kOppositeSum = 1e-12;
// Below this squared length a x Z is too short to serve as a half-turn axis.
constexpr double kShortAxis = 1e-12;

const Cxyz<double> kX{1, 0, 0};
const Cxyz<double> kY{0, 1, 0};
const Cxyz<double> kZ{0, 0, 1};

// The vector part axis sin(angle/2) with w = cos(angle/2), w exactly 0 when a
// component is exactly 1.
Quaternion HalfAngleQuaternion(const Cxyz<double>& v, double w)
{
    if (v.x == 1 || v.y == 1 || v.z == 1)
        w = 0;
    return {v.x, v.y, v.z, w};
}
}  // namespace

Quaternion QuaternionFromAxisAngle(const Cxyz<double>& u, double angle)
{
    const double s = std::sin(angle / 2);
    return HalfAngleQuaternion(u * s, std::cos(angle / 2));
}

Quaternion QuaternionMultiply(const Quaternion& p, const Quaternion& q)
{
    return {p.x * q.w + q.x * p.w + p.z * q.y - p.y * q.z,
            p.y * q.w + q.y * p.w + p.x * q.z - p.z * q.x,
            p.z * q.w + q.z * p.w + p.y * q.x - p.x * q.y,
            p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

SRotationMatrix QuaternionMatrix(const Quaternion& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
             {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
             {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}}};
}

Cxyz<double> QuaternionRotate(const Quaternion& q, const Cxyz<double>& v)
{
    const SRotationMatrix m = QuaternionMatrix(q);
    return {Dot(m.row[0], v), Dot(m.row[1], v), Dot(m.row[2], v)};
}

Cxyz<double> QuaternionRotateBack(const Quaternion& q, const Cxyz<double>& v)
{
    const SRotationMatrix m = QuaternionMatrix(q);
    return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z;
}

Quaternion QuaternionFromTwoVectors(const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> s = a + b;
    const double sumSquared = LengthSquared(s);
    if (sumSquared >= kOppositeSum) {
        // About a x b by twice the angle between a and the half-way direction.
        const Cxyz<double> n = s / std::sqrt(sumSquared);
        const Cxyz<double> v = Cross(a, n);
        return {v.x, v.y, v.z, Dot(a, n)};
    }
    if (a.x == 0 && a.y == 0 && a.z == 0)
        return {0, 0, 0, 1};
    // Opposite vectors: a half turn about any axis square to a. The axis is
    // made unit so that the result is a unit quaternion for any a.
    Cxyz<double> axis = Cross(a, kZ);
    if (LengthSquared(axis) < kShortAxis)
        axis = Cross(a, kY);
    const double length = Length(axis);
    axis = axis / (length == 0 ? 1.0 : length);
    return HalfAngleQuaternion(axis * std::sin(HalfPi), std::cos(HalfPi));
}

SAxisAngle QuaternionToAxisAngle(const Quaternion& q)
{
    // A w a rounding step beyond 1 still means no turn, not an undefined angle.
    const double angle = 2 * std::acos(std::clamp(q.w, -1.0, 1.0));
    const double s = std::sin(angle / 2);
    if (s == 0)
        return {kZ, angle};
    const Cxyz<double> v = Cxyz<double>{q.x, q.y, q.z} / s;
    const double length = Length(v);
    return {v / (length == 0 ? 1.0 : length), angle};
}

double QuaternionDistance(const Quaternion& p, const Quaternion& q)
{
    const double difference = std::max(
        {std::abs(p.x - q.x), std::abs(p.y - q.y), std::abs(p.z - q.z), std::abs(p.w - q.w)});
    const double sum = std::max(
        {std::abs(p.x + q.x), std::abs(p.y + q.y), std::abs(p.z + q.z), std::abs(p.w + q.w)});
    return std::min(difference, sum);
}

bool IsIdentityQuaternion(const Quaternion& q)
{
    return q.w == 1;
}

Quaternion StandardViewQuaternion(int view)
{
    const auto faa = QuaternionFromAxisAngle;
    const Cxyz<double> minusX{-1, 0, 0};
    // Views 6 to 9 look down from 30 degrees of elevation.
    const Quaternion elevated = faa(minusX, 2 * Pi / 6);
    switch (view) {
    case 0:
        return QuaternionMultiply(faa(kX, -HalfPi), faa(kY, HalfPi));
    case 1:
        return QuaternionMultiply(faa(kX, -HalfPi), faa(kY, -HalfPi));
    case 2:
        return faa(kX, -HalfPi);
    case 3:
        return QuaternionMultiply(faa(kX, -HalfPi), faa(kY, Pi));
    case 4:
        return {0, 0, 0, 1};
    case 5:
        return faa(kX, Pi);
    case 6:
        return QuaternionMultiply(faa(kZ, Pi / 4), elevated);
    case 7:
        return QuaternionMultiply(faa(kZ, -Pi / 4), elevated);
    case 8:
        return QuaternionMultiply(faa(kZ, -3 * Pi / 4), elevated);
    case 9:
        return QuaternionMultiply(faa(kZ, -5 * Pi / 4), elevated);
    default:
        return {0, 0, 0, 1};
    }
}
