/*
 * Gathers the surroundings of an edge by following next pointers, leaving a side without a
 * triangle at its defaults.
 */
#include "Display/TessEdge.h"

EdgeTriangles::EdgeTriangles(const TessEdge& edge) : lower(edge.lower), upper(edge.upper)
{
    if (edge.upNext) {
        upNext = edge.upNext;
        upThird = OtherEnd(*upNext, upper);
        upNextDownward = upNext->upper == upper;
        upThirdEdge = NextFrom(*upNext, upper);
        upThirdDownward = upThirdEdge && upThirdEdge->upper == upThird;
        // The up triangle runs lower, upper, third. Since lower precedes upper, its lowest vertex
        // is lower, which this edge leaves, or the third, which the third edge leaves.
        upRepresentative = lower < upThird ? &edge : upThirdEdge;
    }
    if (edge.downNext) {
        downNext = edge.downNext;
        downThird = OtherEnd(*downNext, lower);
        downNextDownward = downNext->upper == lower;
        downThirdEdge = NextFrom(*downNext, lower);
        downThirdDownward = downThirdEdge && downThirdEdge->upper == downThird;
        downRepresentative = lower < downThird ? downNext : downThirdEdge;
    }
}
