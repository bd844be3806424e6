#pragma once
#include <vector>

#include "Core/ValueList.h"

class CEntityDatabase;
class TGridC;
class TMsArray;

// The closed loops, in plan, of the area within the offset of any of the
// frags: a weave of the frags' segments at the fibre spacing, its loops
// thinned within the tolerance, one grid a loop over the points.
void BuildFragOutlineLoops(CEntityDatabase& database, const EntityList& frags, double offset,
                           double spacing, double tolerance, TMsArray& points,
                           std::vector<TGridC>& grids);
