#pragma once
#include "Geometry/OffsetSpan.h"

// Crossings of two spans of any kinds: 0, 1 or 2 written to out (tA on a, tB
// on b), -2 for parallel lines; 0 when b is missing or either radius is
// negative. Bounded, only crossings inside both spans count and the junction
// of two neighbours never does; the hints order the results and bring arc
// parameters near theirs.
int IntersectSpans(const COffsetSpan& a, const COffsetSpan* b, bool unbounded,
                   const OffsetPoint* hintA, const OffsetPoint* hintB, SSpanCrossings& out);

// Whether some point of one span lies closer than distance - tol to the
// other, as far as the end and nearest-point tests see.
bool SpanComesWithin(const COffsetSpan* span, const COffsetSpan* other, double distance,
                     double tol);
