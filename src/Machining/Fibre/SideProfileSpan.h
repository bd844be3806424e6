#pragma once
#include <cstdint>
#include <vector>

#include "Geometry/Cxy.h"
#include "Machining/Fibre/SideProfileSegment.h"
#include "Machining/Tools/CutterContact.h"

class EvaBoxSet;

// One end of a blocked stretch of a span probe's line: its parameter along
// the line, its XY point and the cutter contact there.
struct SSideProfileSpanContact
{
    float parameter = 0;
    Cxy<double> point{0, 0};
    SCutterContact contact;
};

// A side-profile probe across the straight span between two neighbouring
// loop points of a weave: a sweep whose reference is the span (parameter 0
// at the first point, 1 at the second), clipped to the fibres that bound
// the two points, its line running away from the material as the points'
// contact normals tell. Profiling lists where the cutter, moved along the
// line at the slice height, is blocked; the far end of a stretch that
// starts blocked is where the cutter touches the wall. Built on the stack
// of one thread and reused along its span.
struct SideProfileSpan : SSideProfileSweep
{
    // The span from loop element a to loop element b of the weave, with the
    // contact normals the caller decoded at the two (zero without contact);
    // fibres outside the weave raise "Generic algorithm failure.".
    SideProfileSpan(const CWeave& weave, const SWeaveCrossing& a, const SWeaveCrossing& b,
                    const Cxy<double>& normalA, const Cxy<double>& normalB);

    void SetParameter(float t) { SetFraction(t); }
    // Adds the ends of the blocked stretches at the current parameter, in
    // order along the line, to the results; the caller empties them.
    void Profile(EvaBoxSet& set);
    Cxy<double> PointAt(float t) const { return lineFoot + direction * double(t); }

    double spanLength = 0;
    std::vector<SSideProfileSpanContact> results;
};
