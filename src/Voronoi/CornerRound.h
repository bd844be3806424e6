#pragma once
#include <cstdint>

#include "Geometry/Cxy.h"
#include "Voronoi/XoiDiagram.h"

// One corner of an offset loop at clearance g, where the loop crosses a
// diagram edge: sharp at the edge's point at g, or rounded by an arc about a
// centre moved up the edge, touching both offset sites at g. A corner
// covers the loop edges from RightIndex up to LeftIndex (one unless merged).
struct CornerRound
{
    CornerRound(const XoiEdge* edge, std::int32_t index, double g);

    // Moves the corner up to a (never down), capped at g + maxRadius unless
    // maxRadius is -1, and places its centre and tangent points.
    void SetClearance(double g, double a, double maxRadius);
    // Moves the corner up as far as its neighbours' tangent points, the cut
    // depth limit - g and the maximum radius allow.
    void Size(const CornerRound& prev, const CornerRound& next, double g, double limit,
              double maxRadius, double epsilon);

    const XoiEdge* Edge;
    double Clearance;
    Cxy<double> Centre;
    double Radius = 0;  // Clearance - g, 0 for a sharp corner
    std::int32_t LeftIndex;
    const XoiBEdge* LeftSite;
    double LeftParam;
    Cxy<double> LeftTangent;
    std::int32_t RightIndex;
    const XoiBEdge* RightSite;
    double RightParam;
    Cxy<double> RightTangent;
};
