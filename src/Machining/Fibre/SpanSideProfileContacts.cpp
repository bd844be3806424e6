/*
 * Each call builds a fresh contact span for the cutter, adds one facet or edge to it, and on
 * contact turns the span into an interval along the chord, so no result carries over between
 * calls.
 */
#include "Machining/Fibre/SpanSideProfileContacts.h"

#include "Machining/Fibre/FibreContactSpan.h"

namespace {
void TakeBlocked(const SFibreContactSpan& span, const SSideProfileFrame& frame,
                 SContactInterval& blocked)
{
    const SFibreInterval interval =
        MakeFibreInterval(span, frame.chordRange, frame.normal, frame.direction);
    blocked = {interval.low, interval.high, interval.lowContact, interval.highContact};
}
}  // namespace

// On false, blocked is left as the caller passed it, so read it only after true; EdgeContact does
// the same.
bool CSpanSideProfileContacts::TriangleContact(const Cxyz<double> (&corners)[3],
                                               const CCutter& cutter,
                                               const SSideProfileFrame& frame,
                                               SContactInterval& blocked)
{
    SFibreContactSpan span(cutter);
    if (!span.AddFacet(corners[0], corners[1], corners[2]))
        return false;
    TakeBlocked(span, frame, blocked);
    return true;
}

bool CSpanSideProfileContacts::EdgeContact(const Cxyz<double>& a, const Cxyz<double>& b,
                                           const CCutter& cutter, const SSideProfileFrame& frame,
                                           SContactInterval& blocked)
{
    SFibreContactSpan span(cutter);
    if (!span.AddEdge(a, b))
        return false;
    TakeBlocked(span, frame, blocked);
    return true;
}

ISideProfileContacts& SpanSideProfileContacts()
{
    // Built on the first call, with initialisation guarded by the language; every caller shares
    // this one object.
    static CSpanSideProfileContacts contacts;
    return contacts;
}
