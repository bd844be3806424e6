#include "Geometry/PointFunctions.h"

double PseudoAngle(const Cxy<double>& direction)
{
    return PseudoAngleOf(direction.x, direction.y);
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
