#pragma once
#include "Machining/Fibre/SideProfileContacts.h"

// The side-profile probes answered by the fibre contact span solver: a chord
// is a fibre in the chord's frame, its range the chord's. Stateless; any
// thread.
class CSpanSideProfileContacts final : public ISideProfileContacts
{
public:
    bool TriangleContact(const Cxyz<double> (&corners)[3], const CCutter& cutter,
                         const SSideProfileFrame& frame, SContactInterval& blocked) override;
    bool EdgeContact(const Cxyz<double>& a, const Cxyz<double>& b, const CCutter& cutter,
                     const SSideProfileFrame& frame, SContactInterval& blocked) override;
};

// The one the composition root installs.
ISideProfileContacts& SpanSideProfileContacts();
