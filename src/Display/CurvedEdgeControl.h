#pragma once
#include <utility>

#include "Core/Cxyz.h"
#include "Geometry/CurvedFacet.h"

// The smoothed midpoint of an area's edge A -> B, as the smoothing stores it:
// the curved-facet control value of the edge from its end points and unit
// vertex normals, which the area keeps in floats.
inline std::pair<double, double> SmoothEdgeMidpoint(double tolerance, const Cxyz<float>& a,
                                                    const Cxyz<float>& normalA,
                                                    const Cxyz<float>& b,
                                                    const Cxyz<float>& normalB)
{
    const auto wide = [](const Cxyz<float>& p) { return Cxyz<double>{p.x, p.y, p.z}; };
    return CurvedEdgeControl(tolerance, wide(a), wide(normalA), wide(b), wide(normalB));
}
