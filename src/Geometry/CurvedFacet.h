#pragma once
#include <utility>

#include "Core/Cxyz.h"
#include "Geometry/Cxy.h"

// A facet treated as a quadratic triangle: each edge Pi -> Pj has a control
// point that lies in plan on the straight edge at parameter 0.5 + offset, at
// the stored height, lifting the edge into a parabola fitted to the vertex
// normals. With barycentric (a, b) weighting P1 and P2 and c = 1 - a - b the
// patch is c^2 P0 + a^2 P1 + b^2 P2 + 2ac M01 + 2ab M12 + 2bc M20. A facet
// whose offsets are 0 and whose control heights are the edge midpoints'
// heights is flat. Pure functions; any thread.

struct SCurvedEdgeControl
{
    float offset = 0;  // along the edge, less 0.5
    float height = 0;
};

// The control of edge A -> B from its unit vertex normals: the position v
// along the edge (the stored offset is v - 0.5) and the control height. The
// offset across the edge is limited to twice limit.
std::pair<double, double> CurvedEdgeControl(double limit, const Cxyz<double>& a,
                                            const Cxyz<double>& na, const Cxyz<double>& b,
                                            const Cxyz<double>& nb);
// The control point of an edge from its ends and control value.
Cxyz<double> CurvedEdgeControlPoint(const Cxyz<double>& from, const Cxyz<double>& to,
                                    const SCurvedEdgeControl& control);

Cxyz<double> CurvedFacetPoint(double a, double b, const Cxyz<double>& p0, const Cxyz<double>& p1,
                              const Cxyz<double>& p2, const Cxyz<double>& m01,
                              const Cxyz<double>& m12, const Cxyz<double>& m20);
// Unit normal of the patch, turned as (P1 - P0) x (P2 - P0); zero where the
// patch has none. Controls of the edges P0 -> P1, P1 -> P2, P2 -> P0.
Cxyz<double> CurvedFacetNormal(double a, double b, const Cxyz<double> (&corners)[3],
                               const SCurvedEdgeControl (&controls)[3]);
// The plan barycentric coordinates of the point in the plan triangle;
// (-1, -1) for a triangle of no plan area.
std::pair<double, double> PlanarBarycentric(const Cxy<double>& point, const Cxyz<double>& p0,
                                            const Cxyz<double>& p1, const Cxyz<double>& p2);
// The (a, b) of the patch point whose plan position is the point's (within
// 0.002 mm), nearest the plan barycentrics and preferring one inside the
// facet; (-1, -1) when there is none.
std::pair<double, double> InvertCurvedFacet(const Cxy<double>& point, const Cxyz<double>& p0,
                                            const Cxyz<double>& p1, const Cxyz<double>& p2,
                                            const float (&offsets)[3]);
