#include "Geometry/PointFunctions.h"

double PseudoAngle(const Cxy<double>& direction)
{
    const double x = direction.x;
    const double y = direction.y;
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
    const double angle = 3 + x / (x - y);
    return angle == 4 ? 0 : angle;
}

bool PointsEqual(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool PointsEqual(const Cxy<float>& a, const Cxy<float>& b)
{
    return a.x == b.x && a.y == b.y;
}

bool PointsDiffer2D(const Cxy<double>& a, const Cxy<double>& b)
{
    return a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y;
}

bool PointsDiffer3D(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y || a.z < b.z || a.z > b.z;
}

Cxyz<double> LerpPoint(double t, const Cxyz<double>& a, const Cxyz<double>& b)
{
    if (!PointsDiffer3D(a, b))
        return a;
    return a * (1 - t) + b * t;
}

Cxyz<double> UnitVector(const Cxyz<double>& v)
{
    const double length = Length(v);
    return v / (length == 0 ? 1.0 : length);
}
