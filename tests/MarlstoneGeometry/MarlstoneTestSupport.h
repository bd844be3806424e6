#pragma once
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Support/EvaluatorFixture.h"

// The evaluator fixture with the frames and straight curves the kernel
// part tests build on.
class CMarlstoneFixture : public CEvaluatorFixture
{
public:
    // A straight degree-1 curve from a at t0 to b at t1.
    CEntityKey Line(const Cxyz<double>& a, const Cxyz<double>& b, double t0 = 0, double t1 = 1)
    {
        return Make<CMarlstoneBSplineCurve>(kTypeMarlstoneBSplineCurve,
                                            [&](CMarlstoneBSplineCurve& c) {
                                                c.degree = 1;
                                                c.controlPoints = {a, b};
                                                c.knots = {t0, t0, t1, t1};
                                            });
    }

    CEntityKey Frame(const Cxyz<double>& origin, const Cxyz<double>& x, const Cxyz<double>& y,
                     const Cxyz<double>& z)
    {
        return Make<CMarlstoneCoordinateSystem>(kTypeMarlstoneCoordinateSystem,
                                                [&](CMarlstoneCoordinateSystem& f) {
                                                    f.origin = origin;
                                                    f.xAxis = x;
                                                    f.yAxis = y;
                                                    f.zAxis = z;
                                                });
    }
};
