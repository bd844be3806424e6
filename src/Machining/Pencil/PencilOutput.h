#pragma once
#include "Machining/Pencil/PencilChain.h"

class CCutter;
class SampleSpacingTest;

// Whether a point is needed between the neighbouring items a and b: their
// records' locations pairwise (crosswise when flag equals whether they run
// the same way), else their nodes, the XY pair taken across the sides when
// flag is set.
bool ItemsNeedSplit(const SampleSpacingTest& test, const CCutter& cutter, const PencilChainItem& a,
                    const PencilChainItem& b, bool flag);
