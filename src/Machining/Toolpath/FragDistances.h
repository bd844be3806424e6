#pragma once
#include <cstddef>

class CEntityDatabase;
class CFragIterator;
class CFragQueries;
class IFragSetMeasures;

// Nearness of two frags, measured segment by segment against a tool box set
// that holds frag b among its frags. Squared distances throughout; in XY only
// with planOnly. One thread; the set answers one query at a time.

// The smallest squared distance found from the rest of walk a to frag b
// (index bIndex of fragCount in the set; walk b runs over b's pass and is
// read, not walked). Each query looks within 1.1 sqrt(s); when nothing of b
// lies that near the answer is 1.21 s. Stops as soon as a distance below s
// is found.
double MinFragDistanceSquared(IFragSetMeasures& set, CFragIterator& a, CFragIterator& b,
                              std::size_t bIndex, std::size_t fragCount, bool planOnly, double s);
// The same over the whole of a and b, found in the set by their keys. A set
// that is not a set of frags raises "Entity wrong type in evaluator.".
double MinDistanceBetweenFrags(IFragSetMeasures& set, const CFragQueries& a, const CFragQueries& b,
                               double s, bool planOnly);
// Whether the frags come within sqrt(s) of each other: their boxes first,
// then the nearby pairs found from a's two ends, then (unless endsOnly) the
// closest distance through a tool box set over the two frags. Touching
// frags are within any limit, 0 included.
bool FragsWithinDistance(CEntityDatabase& database, const CFragQueries& a, const CFragQueries& b,
                         double s, bool planOnly, bool endsOnly);
