#pragma once
#include "Core/Cxyz.h"

// A rotation as a unit quaternion: vector part x, y, z, then scalar w;
// {0, 0, 0, 1} is the identity and q and -q are the same rotation. Nothing
// here normalises its input.
//
// M(q), the matrix QuaternionRotate applies, has the rows
//   1 - 2(y^2 + z^2), 2(xy + zw),       2(xz - yw)
//   2(xy - zw),       1 - 2(x^2 + z^2), 2(yz + xw)
//   2(xz + yw),       2(yz - xw),       1 - 2(x^2 + y^2)
// For the quaternion of angle a about u, M is the rotation by -a about u:
// QuaternionRotate expresses a vector in a frame turned by a, and
// QuaternionRotateBack turns the vector by a. Pure functions; any thread.
struct Quaternion
{
    double x, y, z, w;
};

struct SAxisAngle
{
    Cxyz<double> axis;  // unit
    double angle;       // radians, [0, 2 pi]
};

// (u sin(a/2), cos(a/2)), u not normalised. A half turn about a positive
// world axis is exact: w becomes 0 when a component comes out exactly 1.
Quaternion QuaternionFromAxisAngle(const Cxyz<double>& u, double angle);
// M(p q) = M(p) M(q): rotating by the product is rotating by q, then by p.
Quaternion QuaternionMultiply(const Quaternion& p, const Quaternion& q);
Cxyz<double> QuaternionRotate(const Quaternion& q, const Cxyz<double>& v);
Cxyz<double> QuaternionRotateBack(const Quaternion& q, const Cxyz<double>& v);
// The shortest-arc rotation with QuaternionRotateBack(q, a) = b for unit a
// and b; a half turn about a unit axis across a for opposite vectors, the
// identity when a is zero.
Quaternion QuaternionFromTwoVectors(const Cxyz<double>& a, const Cxyz<double>& b);
// The identity gives axis Z and angle 0; angles above pi are not reduced.
SAxisAngle QuaternionToAxisAngle(const Quaternion& q);
// The smaller of the largest component difference of p - q and of p + q, so
// that q and -q are at distance 0.
double QuaternionDistance(const Quaternion& p, const Quaternion& q);
bool IsIdentityQuaternion(const Quaternion& q);  // w exactly 1

inline constexpr int kStandardViewCount = 10;
// The orientation of standard view 0 to 9 (the four sides, top, bottom and
// four diagonal views from 30 degrees above); any other number the identity.
Quaternion StandardViewQuaternion(int view);

// Rows of M(q).
struct SRotationMatrix
{
    Cxyz<double> row[3];
};
SRotationMatrix QuaternionMatrix(const Quaternion& q);
