/*
 * Walks a link path's node list piece by piece and loads the ends of each piece, and for an arc
 * its centre and radius, into members that the accessors read. The constructor fixes the side,
 * direction and stop node, then Reset takes the first piece and Advance the next ones. LoadSegment
 * has to follow each change of the current node, and end() stands for no node.
 */
#include "Machining/FragOrder/PathWalker.h"

#include <iterator>

PathWalker::PathWalker(CLinkMovementBase& move, bool fromStart, bool backwards)
    : m_move(&move), m_fromStart(fromStart), m_backwards(backwards), m_current(move.end()),
      m_stop(move.end())
{
    // With nodes P0, P1, P2, P3 the stop is P1 on the start side and P2 on the other. Shorter
    // paths keep end().
    if (move.size() >= 2)
        m_stop = fromStart ? std::next(move.begin()) : std::prev(move.end(), 2);
    Reset();
}

PathWalker::Node PathWalker::Step(Node node) const
{
    if (node == m_move->end())
        return node;
    if (m_backwards)
        return node == m_move->begin() ? m_move->end() : std::prev(node);
    return std::next(node);
}

PathWalker::Node PathWalker::Anchor() const
{
    if (m_fromStart)
        return m_backwards ? m_move->StartNode() : m_move->begin();
    return m_backwards ? std::prev(m_move->end()) : m_move->EndNode();
}

void PathWalker::Reset()
{
    m_current = m_move->empty() ? m_move->end() : Anchor();
    const Node next = Step(m_current);
    if (next != m_move->end() && next->IsArcCentre())
        m_current = next;
    LoadSegment();
}

bool PathWalker::Advance()
{
    if (m_current == m_move->end() || m_current == m_stop)
        return false;
    Node next = Step(m_current);
    if (next == m_move->end())
        return false;
    // An arc is entered at its centre: in P0, P1, C, P2 the step from P0 finds C behind P1 and
    // lands on C.
    const Node after = Step(next);
    if (after != m_move->end() && after->IsArcCentre())
        next = after;
    m_current = next;
    LoadSegment();
    return true;
}

void PathWalker::LoadSegment()
{
    // Cleared first, so that a line does not keep the radius of the arc before it; the centre is
    // left as it was.
    m_radius = 0;
    if (m_current == m_move->end())
        return;
    if (m_current->IsArcCentre()) {
        // The centre's neighbours in walking order.
        const Node s = m_backwards ? std::next(m_current) : std::prev(m_current);
        const Node e = Step(m_current);
        m_centre = m_current->Position();
        m_segmentStart = s->Position();
        m_segmentEnd = e != m_move->end() ? e->Position() : m_segmentStart;
        m_radius = Length(m_segmentStart - m_centre);
        return;
    }
    m_segmentStart = m_current->Position();
    const Node e = Step(m_current);
    m_segmentEnd = e != m_move->end() ? e->Position() : m_segmentStart;
}

void PathWalker::PlaceOn(Node node)
{
    m_current = node;
    LoadSegment();
}

Cxyz<double> PathWalker::AnchorPoint() const
{
    const Node anchor = Anchor();
    return anchor != m_move->end() ? anchor->Position() : Cxyz<double>{};
}

bool PathWalker::IsArc() const
{
    return m_current != m_move->end() && m_current->IsArcCentre();
}

bool PathWalker::IsClockwise() const
{
    const bool stored = m_current->IsClockwise();
    return stored != (m_fromStart != m_backwards);
}
