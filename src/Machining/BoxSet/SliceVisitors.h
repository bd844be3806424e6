#pragma once
#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/BoxGrid.h"
#include "Machining/BoxSet/BoxSetFuncs.h"

// The facet walks that cut the part at heights or along fibres: the
// flat-height finder of the Z-level passes, the weave's waterline slice and
// the inclined cutter projection. Each hands the facets (and, for the
// finder, the vertices and edges) of every area, grid and strip its box
// reaches to a target of its own subsystem, whose rules decide what they
// become. Points arrive rotated by the area's rotation and rounded to float.
//
// A target has AddTriangle(a, b, c) and may have AddPoint(p) and
// AddSegment(a, b); vertices and edges are walked only for targets that
// take them.

// How a box test treats an area, grid or strip whose box is unset.
enum class EUnsetBox
{
    kVisited,
    kSkipped,
};

template <class Target> class TSliceVisitor
{
public:
    TSliceVisitor(Target& target, const FloatBox& box, EUnsetBox unset)
        : m_target(target), m_box(box), m_unset(unset)
    {
    }

    // Closed bounds on every axis; a bound that is not a number misses.
    bool AreaInReach(const FloatBox& box) const
    {
        if (box.count == 0)
            return m_unset == EUnsetBox::kVisited;
        return BoxesOverlap(box, m_box);
    }

    void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                  const Quaternion* rotation)
    {
        m_target.AddTriangle(RotateFacetPoint(a, rotation), RotateFacetPoint(b, rotation),
                             RotateFacetPoint(c, rotation));
    }

    void AddVertex(const Cxyz<float>& p, const Quaternion* rotation) requires requires(Target& t)
    {
        t.AddPoint(p);
    }
    {
        m_target.AddPoint(RotateFacetPoint(p, rotation));
    }

    void AddEdge(const Cxyz<float>& a, const Cxyz<float>& b, const Quaternion* rotation) requires
        requires(Target& t)
    {
        t.AddSegment(a, b);
    }
    {
        m_target.AddSegment(RotateFacetPoint(a, rotation), RotateFacetPoint(b, rotation));
    }

private:
    Target& m_target;
    FloatBox m_box;
    EUnsetBox m_unset;
};

// The flat-height finder's walk: only areas whose box is set and overlaps
// the finder's box; with facetsOnly no vertex and no edge. A root work unit
// of its own.
template <class Finder>
void VisitFlatHeights(Finder& finder, EvaTessBaseCollection& collection, const FloatBox& box,
                      bool facetsOnly)
{
    TSliceVisitor<Finder> visitor(finder, box, EUnsetBox::kSkipped);
    LiveWorkUnit unit;
    VisitSurfaceCollection(visitor, collection, unit, SWalkParts{!facetsOnly, !facetsOnly, true});
}

// The weave's slice and the inclined projection's walk: facets of every
// area, grid and strip whose box is unset or overlaps the target's box.
template <class Target>
void VisitSliceFacets(Target& target, EvaTessBaseCollection& collection, LiveWorkUnit& unit,
                      const FloatBox& box)
{
    TSliceVisitor<Target> visitor(target, box, EUnsetBox::kVisited);
    VisitSurfaceCollection(visitor, collection, unit, SWalkParts{false, false, true});
}
