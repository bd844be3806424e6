#pragma once
#include "Core/Cxyz.h"

// Turns points and offsets about an axis by parameters that count quarter
// turns (x gives the angle x pi / 2), keeping the cosine and sine of the
// last angle. A value held by one evaluator; one thread.
class KVAxisRotator
{
public:
    struct SRotated
    {
        Cxyz<double> position;
        Cxyz<double> derivative;  // along x
        Cxyz<double> generator;   // the generator derivative turned with the point
    };

    // The direction is normalised; a zero one stays zero.
    void SetAxis(const Cxyz<double>& origin, const Cxyz<double>& direction);

    // base + the offset's part across the axis turned by x.
    Cxyz<double> RotateOffset(double x, const Cxyz<double>& base, const Cxyz<double>& offset);
    Cxyz<double> RotatePoint(double x, const Cxyz<double>& point);
    // Where the offset is zero (an apex, a pole) the derivative is taken in
    // the frame of a point 0.01 along the generator: towards smaller
    // parameters at the far end, larger ones elsewhere.
    SRotated RotateOffsetWithDerivatives(double x, const Cxyz<double>& base,
                                         const Cxyz<double>& offset, bool atFarEnd,
                                         const Cxyz<double>& generator);
    SRotated RotatePointWithDerivatives(double x, const Cxyz<double>& point, bool atFarEnd,
                                        const Cxyz<double>& generator);

    const Cxyz<double>& Origin() const { return m_origin; }
    const Cxyz<double>& Axis() const { return m_axis; }

private:
    void SetAngle(double x);
    // The foot of the point on the axis.
    Cxyz<double> Foot(const Cxyz<double>& point) const;

    Cxyz<double> m_origin{};
    Cxyz<double> m_axis{};
    double m_angle = 0;
    double m_cos = 1;
    double m_sin = 0;
};

// v / |v|, or v itself when it is zero.
Cxyz<double> NormalizeVector(const Cxyz<double>& v);
