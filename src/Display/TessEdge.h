#pragma once
#include <cstdint>

#include "Core/Cxyz.h"

class EvaTessArea;

// One undirected edge of an area's mesh. The up triangle runs along it from
// the lower to the upper vertex (lower and upper by position in the vertex
// array), the down triangle the other way; each next pointer is the edge
// that follows in that triangle, null on a border.
struct TessEdge
{
    const Cxyz<float>* lower = nullptr;
    const Cxyz<float>* upper = nullptr;
    TessEdge* downNext = nullptr;
    TessEdge* upNext = nullptr;
    EvaTessArea* owner = nullptr;
};

// Bits of an edge flag word. The low 28 bits belong to the triangle box set
// (its visit stamps) and are kept.
enum TessEdgeFlags : std::uint32_t
{
    EdgeFacesDown = 0x10000000,     // the up triangle's normal points down
    EdgeUpSmoothed = 0x20000000,    // a smoothed triangle on the up side
    EdgeDownSmoothed = 0x40000000,  // a smoothed triangle on the down side
    EdgeSmoothable = 0x80000000,    // the edge passed every smoothing test
};

// The two triangles of an edge: for each, its third vertex, the edge after
// this one, the edge after that (the third edge), whether each of those two
// runs downward (from its upper to its lower vertex) in the triangle, and
// the triangle's representative edge (the edge leaving its lowest vertex);
// all null or false for a missing triangle.
struct EdgeTriangles
{
    explicit EdgeTriangles(const TessEdge& edge);

    const Cxyz<float>* lower;
    const Cxyz<float>* upper;
    const Cxyz<float>* upThird = nullptr;
    const TessEdge* upNext = nullptr;
    const TessEdge* upThirdEdge = nullptr;
    bool upNextDownward = false;
    bool upThirdDownward = false;
    const TessEdge* upRepresentative = nullptr;
    const Cxyz<float>* downThird = nullptr;
    const TessEdge* downNext = nullptr;
    const TessEdge* downThirdEdge = nullptr;
    bool downNextDownward = false;
    bool downThirdDownward = false;
    const TessEdge* downRepresentative = nullptr;
};

// The end of the edge that is not the vertex.
inline const Cxyz<float>* OtherEnd(const TessEdge& edge, const Cxyz<float>* vertex)
{
    return edge.lower == vertex ? edge.upper : edge.lower;
}

// The edge after this one in the triangle in which it is traversed from the
// vertex: the up-next edge from its lower vertex, the down-next from its
// upper.
inline const TessEdge* NextFrom(const TessEdge& edge, const Cxyz<float>* from)
{
    return edge.lower == from ? edge.upNext : edge.downNext;
}
