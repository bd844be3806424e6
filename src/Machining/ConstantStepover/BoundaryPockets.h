#pragma once
#include <cstdint>
#include <vector>

class EvaToolBoxFrags;

// The pockets of a built boundary set, each the indices of its loops in the
// set's frag list, outer loop first; pockets without loops are left out.
std::vector<std::vector<std::uint64_t>> FindBoundaryPockets(EvaToolBoxFrags& boundaries);
