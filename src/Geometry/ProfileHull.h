#pragma once
#include <cstdint>
#include <utility>

#include "Core/HeapContainers.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"

class FGridC;

// The convex hull of a curve of points and arcs in the XY plane. Arcs stay
// arcs; where a hull edge leaves or meets an arc its tangent point becomes a
// point of the hull's own. An open curve is first closed by walking it back.
// The hull is read by walking the active nodes in order: vertices and arc
// centres of the hull, the last repeating the first. Built, read and
// destroyed on one thread, on whose private heap its nodes live; it must not
// outlive the points it was built over.
class CProfileHull
{
public:
    // The tag says where a node's point is: in the point array, among the
    // hull's own points, or nowhere (a removed node, skipped by every walk).
    static constexpr int kTagArrayPoint = 1;
    static constexpr int kTagHullPoint = -1;
    static constexpr int kTagRemoved = 0;

    using Node = std::pair<int, CGridVal>;
    using NodeList = TList<Node>;

    // The grid's cursor moves.
    CProfileHull(const FMsArray& points, FGridC& grid);

    const NodeList& Nodes() const { return m_nodes; }
    static bool IsActive(const Node& node) { return node.first != kTagRemoved; }
    static bool IsArcCentre(const Node& node) { return node.second.IsPlanarArcCentre(); }
    Cxy<double> PointOf(const Node& node) const;
    bool IsClockwise() const { return m_clockwise; }
    // Active nodes, arc centres and the closing node included.
    int NodeCount() const { return m_nodeCount; }

private:
    using Iterator = NodeList::iterator;
    enum class ECorner
    {
        kUnchanged,
        kChanged,
        kRemovedB
    };

    Iterator FirstActive();
    Iterator NextActive(Iterator it);
    // End when no active node lies before it.
    Iterator PreviousActive(Iterator it);
    Cxy<double> PointAt(Iterator it) const { return PointOf(*it); }
    bool IsCentreAt(Iterator it) const { return it != m_nodes.end() && IsArcCentre(*it); }
    // The arc around centre from start to end; its radius reaches the start.
    ArcSpan2D ArcOf(Iterator centre, Iterator start, Iterator end) const;
    bool OnBulgeSide(const ArcSpan2D& arc, const Cxy<double>& p) const;

    void CloseByWalkingBack();
    void DropConcaveArcs();
    bool RunPass();
    void TakeC();  // C, and the centre before it, after B
    ECorner HandleCorner();
    ECorner LineLineCorner();
    // A line on one side of B and an arc on the other.
    ECorner LineAndArcCorner(bool arcAfterB);
    ECorner ArcArcCorner();
    // The leaving tangent from C to the first arc; kUnchanged when it gives
    // no outcome.
    ECorner TangentFromC(const ArcSpan2D& first, double s1, double e1);
    ECorner RemoveAllThree();

    void Remove(Iterator it);
    void BecomeHullPoint(Iterator it, const Cxy<double>& p);
    bool WithinPointTolerance(const Cxy<double>& a, const Cxy<double>& b) const;

    // The walking window: A, the centre between A and B, B, the centre
    // between B and C, C.
    Iterator m_a, m_abCentre, m_b, m_bcCentre, m_c;
    bool m_arcAB = false;
    bool m_arcBC = false;
    double m_pointTolerance;    // squared distance, mm^2
    double m_angularTolerance;  // on dot and cross products of unit vectors
    FMsArray m_points;
    NodeList m_nodes;
    TArray<Cxy<double>> m_hullPoints;
    bool m_clockwise = false;
    std::int32_t m_changes = 0;
    std::int32_t m_nodeCount = 0;
};
