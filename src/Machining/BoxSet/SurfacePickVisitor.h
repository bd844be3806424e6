#pragma once
#include "Display/SurfacePick.h"
#include "Machining/BoxSet/BoxSetFuncs.h"

// Offers the vertices, edges and facets of every area of a collection to a
// pick query: areas, grids and strips behind the query's box test (an unset
// box is never walked); an area with edge records its vertices from its
// patches and its edges and facets from the records (each facet once), by
// the query's mode (0 every edge, 1 open edges only, 2 none); an area
// without records only vertices and edges. With edgesOnly no vertex and no
// facet is offered. The query keeps its best candidate over every call.
void VisitAreasForPicking(EvaTessBaseCollection& collection, CSurfacePick& pick);
