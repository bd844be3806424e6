#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"

class CEntityDatabase;

// Pass trimming by height and at cut points. A frag that survives whole
// keeps its key; every kept piece of a cut frag becomes a new frag over its
// range. Keys come out in the order their pieces are met. Any thread that
// may create entities in the database.

// An inclusive height range (low, high).
using HeightRange = std::pair<double, double>;

// The pieces of every frag whose height lies in [lo, hi].
EntityList TrimFragsToZRange(const EntityList& keys, CEntityDatabase& database, double lo,
                             double hi);
// For each key in order, for each range in order, the pieces in that range.
EntityList TrimFragsToZRanges(CEntityDatabase& database, const EntityList& keys,
                              const std::vector<HeightRange>& ranges);
// Appends the keys of the frag's pieces within the range.
void TrimFragToZRange(CEntityDatabase& database, CEntityKey key, const HeightRange& range,
                      EntityList& out);
// The frags taken as one run, cut at the points named by segment counters
// (counting the valid segments of the whole run from 0) and parameters
// along those segments; every second stretch between cuts is dropped.
// Counters that go down, or parameters outside [0, 1], raise
// "Bad input data.".
EntityList TrimFragsAtSegmentParameters(CEntityDatabase& database, const EntityList& keys,
                                        const IntList& counters, const RealList& parameters);
// The valid segments of the frags taken as one run: what the counters of
// TrimFragsAtSegmentParameters count.
std::int64_t CountRunSegments(CEntityDatabase& database, const EntityList& keys);
