#pragma once
#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"

// Small pure functions on points shared by the geometry code. Float points are
// those read from point arrays; their arithmetic stays single precision.

// Orders directions without trigonometry: a value in [0, 4) growing with the
// counterclockwise angle from +X, one unit a quarter turn, 2 between opposite
// directions. The zero direction gives 0. Arithmetic stays in T.
template <class T> T PseudoAngleOf(T x, T y)
{
    // Written as "neither below nor above" so that NaN counts as zero.
    if (!(x < 0 || x > 0) && !(y < 0 || y > 0))
        return 0;
    if (y >= 0) {
        if (x >= 0)
            return y / (x + y);
        return 1 - x / (y - x);
    }
    if (x < 0)
        return 2 - y / (-x - y);
    // A direction a hair below +X rounds up to 4, which is the start again.
    const T angle = 3 + x / (x - y);
    return angle == 4 ? 0 : angle;
}

double PseudoAngle(const Cxy<double>& direction);

// Exact equality of every coordinate; false when any coordinate is NaN.
bool PointsEqual(const Cxyz<float>& a, const Cxyz<float>& b);
bool PointsEqual(const Cxy<float>& a, const Cxy<float>& b);

// True when some coordinate compares strictly less or greater, so a NaN
// coordinate never makes two points differ.
bool PointsDiffer2D(const Cxy<double>& a, const Cxy<double>& b);
bool PointsDiffer3D(const Cxyz<double>& a, const Cxyz<double>& b);

// Equality of 2-D double points in which NaN counts as equal.
inline bool PointsMatch2D(const Cxy<double>& a, const Cxy<double>& b)
{
    return !PointsDiffer2D(a, b);
}

// a when a and b match (NaN counting as equal), else (1 - t) a + t b.
Cxyz<double> LerpPoint(double t, const Cxyz<double>& a, const Cxyz<double>& b);

// The vector divided by its length; a zero vector stays zero.
Cxyz<double> UnitVector(const Cxyz<double>& v);

// low <= v <= high; false on NaN.
inline bool InClosedInterval(double low, double high, double v)
{
    return low <= v && v <= high;
}

// The first when it is >= the second, else the second.
inline const double& LargerOf(const double& a, const double& b)
{
    return a >= b ? a : b;
}

inline double Square(double x)
{
    return x * x;
}

inline double LengthSquared3D(const Cxyz<double>& v)
{
    return LengthSquared(v);
}
