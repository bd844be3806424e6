#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Machining/FragOrder/LinkMovementBase.h"

// Steps through the pieces of a link path one at a time from one of its two
// anchors (the start node for the lead-out side, the end node for the
// lead-in side), towards the front of the list or towards its back, to
// measure lengths along a cut piece copied into the path and place lead arcs
// on it. An arc counts as one piece and is stood for by its centre node.
// Only reads the path; the move owns it and must not be edited while a
// walker is on it. One search, one thread.
class PathWalker
{
public:
    using Node = CLinkMovementBase::Node;

    // fromStart: the lead-out side; backwards: towards the front of the list.
    PathWalker(CLinkMovementBase& move, bool fromStart, bool backwards);

    // Back onto the anchor, stepped onto a following arc centre.
    void Reset();
    // On to the next piece; false at the last piece that may be walked.
    bool Advance();
    void LoadSegment();
    // Onto the node (a point, or the centre of an arc piece) and its piece.
    void PlaceOn(Node node);
    Cxyz<double> AnchorPoint() const;

    // The piece is an arc: a centre of either kind.
    bool IsArc() const;
    // The arc's stored sense (clockwise seen from +Z), in the terms of the
    // walk: inverted when exactly one of the side and backwards flags is set.
    // Meaningful only where IsArc answers true.
    bool IsClockwise() const;

    // The piece in walking order; for an arc its centre and radius too.
    Node Current() const { return m_current; }
    const Cxyz<double>& SegmentStart() const { return m_segmentStart; }
    const Cxyz<double>& SegmentEnd() const { return m_segmentEnd; }
    const Cxyz<double>& Centre() const { return m_centre; }
    double Radius() const { return m_radius; }
    bool FromStart() const { return m_fromStart; }
    bool Backwards() const { return m_backwards; }

private:
    Node Step(Node node) const;
    Node Anchor() const;

    CLinkMovementBase* m_move;
    bool m_fromStart;
    bool m_backwards;
    Node m_current;
    Node m_stop;  // the first node of the last piece that may be walked
    Cxyz<double> m_segmentStart{};
    Cxyz<double> m_segmentEnd{};
    Cxyz<double> m_centre{};
    double m_radius = 0;
};
