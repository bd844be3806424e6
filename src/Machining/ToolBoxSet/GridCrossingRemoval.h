#pragma once
#include <cstdint>

class CPipeThinPass;
class ToolBoxSet;

// Splits, sweep after sweep, every thin segment of the pass whose chord meets
// a segment of the set (the other grids the toolpath was written to) until a
// sweep splits nothing; answers the number of splits. Here rather than on
// the pass because the pass's layer cannot reach tool box sets.
std::int32_t RemoveCrossingsWithGrids(CPipeThinPass& pass, ToolBoxSet& set);
