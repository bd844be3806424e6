#pragma once
#include <cstdint>

#include "Display/EvaTessArea.h"
#include "Display/TessEdge.h"

// What the profile kernels share of the box set's cells: the set's top, the
// stamps in the edge records' flag words and the facet a record stands for.

class EvaBoxSet;

// The height above which nothing of the set lies: its members' top, or the
// top of the range its grid was built over when that is higher.
double BoxSetTopHeight(const EvaBoxSet& set);

// Whether the record has not been visited under the stamp yet; it carries
// the stamp afterwards (low 28 bits, its flag bits kept). A record whose
// area keeps no flag word for it counts as unvisited every time: a repeat
// costs time, a missed element a gouge.
bool TakeRecordStamp(const TessEdge& record, std::int32_t stamp);

// The three vertices of the facet on the record's up side; false for a
// record on a border (no facet there).
bool RecordFacet(const TessEdge& record, const Cxyz<float>*& a, const Cxyz<float>*& b,
                 const Cxyz<float>*& c);
