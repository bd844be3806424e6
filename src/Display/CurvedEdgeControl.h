#pragma once
#include <utility>

#include "Core/Cxyz.h"

// The control value of a curved facet's edge A -> B from its end points and
// unit vertex normals: (v, height) with v the control point's position along
// the edge in [0.07, 0.93] (0.5 when the tangent planes give no position
// inside) and its height, the lift across the edge held to twice the limit.
// Negating both normals gives the same answer. A normal without height gives
// no finite lift: the edge then stays straight.
std::pair<double, double> CurvedEdgeControl(double limit, const Cxyz<float>& a,
                                            const Cxyz<float>& normalA, const Cxyz<float>& b,
                                            const Cxyz<float>& normalB);

// The smoothed midpoint of an area's edge, as the smoothing stores it.
inline std::pair<double, double> SmoothEdgeMidpoint(double tolerance, const Cxyz<float>& a,
                                                    const Cxyz<float>& normalA,
                                                    const Cxyz<float>& b,
                                                    const Cxyz<float>& normalB)
{
    return CurvedEdgeControl(tolerance, a, normalA, b, normalB);
}
