#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "Geometry/Cxy.h"

// A closed loop in the XY plane as the corners of its chords, in order; the
// last corner joins the first.
using FlatLoop = std::vector<Cxy<double>>;

// Pairs of the loops that lie on one another, each within tolerance of the
// other all along, whichever way each runs and wherever each starts: under
// the even-odd rule a point inside one is inside the other, so the two
// leave nothing inside. Loops pair in their order, each at most once: of a
// loop given three times the first two pair and the third stays. Each pair
// is (i, j) with i < j, by increasing i.
std::vector<std::pair<std::size_t, std::size_t>>
PairCoincidentLoops(const std::vector<FlatLoop>& loops, double tolerance);
