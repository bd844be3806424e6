#pragma once
#include "Geometry/PickQuery.h"

// The pick query of the surface collections: the line of sight and the best
// element under it (the measures of CPickQuery), with the flag that offers
// only edges, set by the drawing collections in their border-edge modes. A
// plain record used by one thread.
struct CSurfacePick : CPickQuery
{
    // False for an unset box; else whether the line passes through it or
    // within the tolerance of it.
    bool MayHit(const FloatBox& box) const { return TestBox(box); }
    // Nothing in mode 2.
    void PickVertex(const Cxyz<float>& p) { TestVertex(p); }
    // An edge with equal ends is its first point.
    void PickEdge(const Cxyz<float>& a, const Cxyz<float>& b) { TestSegment(a, b); }
    void PickFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c)
    {
        TestTriangle(a, b, c);
    }

    bool edgesOnly = false;
};
